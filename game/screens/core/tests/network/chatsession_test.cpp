// The chat line of a hosting screen in a session on 127.0.0.1 with two joiners, each a process of
// its own: a text sent to one joiner reaches that joiner only, and shows in the host's display.

#include "game/screens/core/tests/network/brokersession.hpp"

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "network/network.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace brokertest;
using screentest::ScreenApp;

TEST(VLGuiChatLine, ATextToOneJoinerReachesItAndNotTheOther)
{
    // Here and in the screen's process: the joiners read the demo's data in the working folder.
    useDemoData();
    screentest::runScreen([](ScreenApp& app) {
        setWizardsAvailable(1);
        VLGuiMultiplayerDataStore store;
        ASSERT_TRUE(hostSession(store));
        Joiner ann("ann", "Ann"), bo("bo", "Bo");
        ASSERT_TRUE(ann.ready());
        ASSERT_TRUE(bo.ready());
        ASSERT_TRUE(pumpUntil([&] { return store.players().size() == 3; }));
        store.notifyChanged();

        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Chat_Test");
        auto* pGroup = new VLGuiKeyListenerCommandGroup();
        VLGuiDialogScaffold scaffold(dialog, pGroup, true);
        new VLGuiDialogArt(dialog.itemData("Backdrop"), scaffold.root());
        VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
        display.attachChatHistory(store);
        display.createChatLine(*pGroup, store);
        VLGuiChatLine& line = *display.chatLine();
        const auto frames = [&app](int n) {
            for (int i = 0; i < n; ++i)
            {
                NetNetwork::instance().processMessages();
                app.frame();
            }
        };

        // F3 round the ring to Ann.
        for (int i = 0; i < 6 && !(line.isOpen() && line.recipientId() == ann.id()); ++i)
        {
            app.tap(SDL_SCANCODE_F3);
            frames(2);
        }
        ASSERT_EQ(line.recipientId(), ann.id());
        app.text("hi");
        frames(2);
        app.tap(SDL_SCANCODE_RETURN);
        frames(2);
        EXPECT_FALSE(line.isOpen());
        EXPECT_TRUE(hasChatLine(store, "hi")) << "the host's own history";
        EXPECT_NE(display.shownText().view().find("hi"), std::string_view::npos) << display.shownText();
        screentest::picture("chat_sent_to_ann");

        const State annSees = ann.run("waitchat hi");
        EXPECT_EQ(annSees.count("timeout"), 0u) << "Ann has the text";
        // Everything the host sent before the mark has reached Bo once Bo shows the mark.
        store.messageBroker().sendChatToAll(string("mark"));
        const State boSees = bo.run("waitchat mark");
        ASSERT_EQ(boSees.count("timeout"), 0u);
        EXPECT_EQ(bo.run("haschat hi")["has"], "0") << "Bo never had it";
    });
}
