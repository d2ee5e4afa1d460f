// The set-up screens' message display and chat line on the change map menu's dialog: the lines
// that give way, the shared log, the chat history's newest entry, the notices of players who
// left, and a chat line opened by its command, sent by Enter and closed.

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"

#include <gtest/gtest.h>

#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& changeMapDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Change_Map_Menu");
}

std::string shown(const VLGuiMessageDisplay& display)
{
    return std::string(display.shownText().view());
}
} // namespace

TEST(VLGuiMessageDisplay, OldLinesGiveWayTheLogCarriesOverAndOnlyTheNewestChatEntryShows)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& dialog = changeMapDialog();
        auto* pGroup = new VLGuiKeyListenerCommandGroup();
        VLGuiDialogScaffold scaffold(dialog, pGroup, true);
        VLGuiMessageDisplay::clearMessageLog();
        {
            VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
            EXPECT_EQ(VLGuiMessageDisplay::topDisplay(), &display);
            EXPECT_FALSE(display.addMessage(""));
            // The dialog keeps two lines.
            for (const char* line : {"one", "two", "three"})
                EXPECT_TRUE(display.addMessage(line));
            EXPECT_EQ(shown(display), "two\nthree");
        }
        EXPECT_EQ(VLGuiMessageDisplay::topDisplay(), nullptr);

        VLGuiMultiplayerDataStore store;
        VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
        display.refresh();
        EXPECT_EQ(shown(display), "two\nthree") << "the previous screen's lines";
        display.attachChatHistory(store);
        store.addChatText(string("<b>Jo"), string("first"));
        store.addChatText(string("Jo"), string("second"));
        store.notifyChanged();
        const std::string lines = shown(display);
        EXPECT_EQ(lines.find("first"), std::string::npos) << lines;
        EXPECT_NE(lines.find(std::string(1, GuiW4dText::PLAIN_BEGIN) + "second" + GuiW4dText::PLAIN_END),
                  std::string::npos)
            << "the text as typed: " << lines;
        store.notifyChanged();
        EXPECT_EQ(shown(display), lines) << "no new entry, no new line";
        app.frames(2);
        screentest::picture("message_display");

        // Notices: none for a normal leave or the local player, one for a lost connection.
        string notice("unchanged");
        EXPECT_FALSE(VLGuiMessageDisplay::makePlayerLeftNotice(NetPlayerInfo(string("Bo"), 9, 0, false, false), 0,
                                                               false, &notice));
        EXPECT_EQ(notice.view(), "unchanged");
        EXPECT_FALSE(VLGuiMessageDisplay::makePlayerLeftNotice(
            NetPlayerInfo(string("Me"), NetNetwork::instance().localPlayerId(), 0, true, false), 1, false, &notice));
        ASSERT_TRUE(VLGuiMessageDisplay::makePlayerLeftNotice(NetPlayerInfo(string("Bo"), 9, 0, false, false), 1,
                                                              false, &notice));
        EXPECT_NE(notice.view().find("System"), std::string_view::npos) << notice;
        EXPECT_NE(notice.view().find("lost the connection"), std::string_view::npos) << notice;

        // The chat line opens with its command and the focus, and closes on clear.
        display.createChatLine(*pGroup, store);
        VLGuiChatLine& line = *display.chatLine();
        EXPECT_FALSE(line.isOpen());
        app.tap(SDL_SCANCODE_F4);
        app.frames(2);
        EXPECT_TRUE(line.isOpen());
        EXPECT_TRUE(line.hasFocus());
        app.text("hi");
        app.frames(2);
        EXPECT_TRUE(line.hasText());
        screentest::picture("chat_line_open");
        // Enter without a session: the line closes and says the text was not sent.
        app.tap(SDL_SCANCODE_RETURN);
        app.frames(2);
        EXPECT_FALSE(line.isOpen());
        EXPECT_FALSE(store.chatHistory().empty());
        line.clear();
        EXPECT_FALSE(line.isOpen());
    });
}
