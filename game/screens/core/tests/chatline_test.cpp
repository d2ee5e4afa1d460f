// The chat line on the "Chat_Test" dialog, driven by its keys (F2 previous, F3 next, F4
// everybody) through the window's pump: the ring of recipients over the store's players and the
// shared dispositions, what Enter does with a recipient that left, and the state that passes to
// the next screen's line.

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "gui/w4dtext.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
using Mode = VLGuiChatLine::Mode;

const VLGuiDialogData& chatDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Chat_Test");
}

// The network as a session of the local player 5 with Bo (3) and Jo (7) shows it; the store with
// their records and a computer player (2), which the ring skips.
void sessionOfThree(VLGuiMultiplayerDataStore& store)
{
    NetNetworkImpl& network = NetNetwork::instance().impl();
    network.dpid_ = 5;
    network.players_ = {NetPlayerInfo(string("Bo"), 3, 0, false, true), NetPlayerInfo(string("Me"), 5, 0, true, false),
                        NetPlayerInfo(string("Jo"), 7, 0, false, false)};
    for (const std::uint32_t id : {3u, 5u, 7u})
        store.setPlayer(VLGuiMultiplayerPlayerData(id));
    VLGuiMultiplayerPlayerData computer(2);
    computer.isAI = 1;
    store.setPlayer(computer);
    store.notifyChanged();
}

std::string prompt(const VLGuiChatLine& line)
{
    return std::string(line.promptText().view());
}

std::string lastChat(const VLGuiMultiplayerDataStore& store)
{
    return store.chatHistory().empty() ? std::string() : std::string(store.chatHistory().back().text().view());
}

// A screen of the dialog: its scaffold, and its display with the chat line.
struct ChatScreen
{
    explicit ChatScreen(VLGuiMultiplayerDataStore& store)
        : pGroup(new VLGuiKeyListenerCommandGroup()),
          scaffold(chatDialog(), pGroup, true),
          display(chatDialog(), chatDialog().itemData("Messages"), scaffold)
    {
        new VLGuiDialogArt(chatDialog().itemData("Backdrop"), scaffold.root());
        display.createChatLine(*pGroup, store);
    }
    VLGuiChatLine& line() const { return *display.chatLine(); }

    VLGuiKeyListenerCommandGroup* pGroup;
    VLGuiDialogScaffold scaffold;
    VLGuiMessageDisplay display;
};
} // namespace

TEST(VLGuiChatLine, TheKeysStepRoundThePlayersTheDispositionsWithMembersAndEverybody)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiMultiplayerDataStore store;
        ChatScreen screen(store);
        VLGuiChatLine& line = screen.line();
        const auto press = [&app](SDL_Scancode key) {
            app.tap(key);
            app.frames(2);
        };

        // Nobody else: the next recipient of a closed line is everybody.
        EXPECT_FALSE(line.isOpen());
        press(SDL_SCANCODE_F3);
        EXPECT_TRUE(line.isOpen());
        EXPECT_TRUE(line.hasFocus());
        EXPECT_EQ(line.recipientMode(), Mode::EVERYBODY);
        EXPECT_EQ(prompt(line), "To Everyone: ");
        screentest::picture("chat_line_to_everyone");
        line.clear();
        EXPECT_FALSE(line.isOpen());

        sessionOfThree(store);
        EXPECT_EQ(VLGuiChatLine::chatDispositions(),
                  (VLGuiChatLine::Dispositions{{3, Disposition::ENEMY}, {7, Disposition::ENEMY}}))
            << "the remote humans, as enemies";

        // From everybody round the ring twice over, forward and back.
        press(SDL_SCANCODE_F4);
        struct Step
        {
            SDL_Scancode key;
            std::int32_t mode;
            std::uint32_t id;
            const char* prompt;
        };
        const string bo = GuiW4dText::plain("Bo"), jo = GuiW4dText::plain("Jo");
        const std::vector<Step> steps = {
            {SDL_SCANCODE_F3, Mode::ONE_PLAYER, 3, nullptr}, {SDL_SCANCODE_F3, Mode::ONE_PLAYER, 7, nullptr},
            {SDL_SCANCODE_F3, Mode::ENEMIES, 0, "To Enemies: "}, {SDL_SCANCODE_F3, Mode::EVERYBODY, 0, "To Everyone: "},
            {SDL_SCANCODE_F3, Mode::ONE_PLAYER, 3, nullptr}, {SDL_SCANCODE_F2, Mode::EVERYBODY, 0, "To Everyone: "},
            {SDL_SCANCODE_F2, Mode::ENEMIES, 0, "To Enemies: "}, {SDL_SCANCODE_F2, Mode::ONE_PLAYER, 7, nullptr}};
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            press(steps[i].key);
            EXPECT_EQ(line.recipientMode(), steps[i].mode) << "step " << i;
            EXPECT_EQ(line.recipientId(), steps[i].id) << "step " << i;
            const std::string expected =
                steps[i].prompt ? steps[i].prompt : "To " + std::string((steps[i].id == 3 ? bo : jo).view()) + ": ";
            EXPECT_EQ(prompt(line), expected) << "step " << i;
        }
        screentest::picture("chat_line_to_jo");

        // Jo an ally who left: the allies are skipped and Jo's entry goes.
        VLGuiChatLine::chatDispositions()[7] = Disposition::ALLY;
        store.removePlayer(7);
        press(SDL_SCANCODE_F2);
        ASSERT_EQ(line.recipientMode(), Mode::EVERYBODY) << "none before a player that left";
        press(SDL_SCANCODE_F2);
        EXPECT_EQ(line.recipientMode(), Mode::ENEMIES) << "the allies had only Jo";
        EXPECT_EQ(VLGuiChatLine::chatDispositions().count(7), 0u);

        // Enter to Jo after Jo left: the line says so and closes.
        store.setPlayer(VLGuiMultiplayerPlayerData(7));
        press(SDL_SCANCODE_F4);
        press(SDL_SCANCODE_F3);
        press(SDL_SCANCODE_F3);
        ASSERT_EQ(line.recipientId(), 7u);
        app.text("hi");
        app.frames(2);
        store.removePlayer(7);
        press(SDL_SCANCODE_RETURN);
        EXPECT_EQ(lastChat(store), "That player cannot be reached.");
        EXPECT_FALSE(line.isOpen());
        EXPECT_TRUE(line.editBox().text().empty());
    });
}

TEST(VLGuiChatLine, TheNextScreensLineTakesTheTextAndRecipientOpenWithTheFocusOnlyWhenTheLineHadIt)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiMultiplayerDataStore store;
        sessionOfThree(store);
        const auto typeTo = [&app](VLGuiChatLine& line, const char* text) {
            app.tap(SDL_SCANCODE_F3);
            app.frames(2);
            app.tap(SDL_SCANCODE_F3);
            app.frames(2);
            app.text(text);
            app.frames(2);
            ASSERT_EQ(line.recipientId(), 3u);
        };
        {
            ChatScreen screen(store);
            typeTo(screen.line(), "half");
            screen.line().saveState();
        }
        {
            // Restored with command 3: to everybody, with the text and the focus.
            ChatScreen screen(store);
            screen.line().restoreState(3, false);
            app.frames(2);
            EXPECT_TRUE(screen.line().isOpen());
            EXPECT_TRUE(screen.line().hasFocus());
            EXPECT_EQ(screen.line().recipientMode(), Mode::EVERYBODY);
            EXPECT_EQ(std::string(screen.line().editBox().text().view()), "half");
            screentest::picture("chat_line_restored_to_everyone");

            // To Bo; the pointer takes the focus to the name box and the line stays open.
            app.tap(SDL_SCANCODE_F3);
            app.frames(2);
            ASSERT_EQ(screen.line().recipientId(), 3u);
            auto* pNameBox = new VLGuiEditBox(chatDialog(), chatDialog().itemData("Name_Box"), screen.scaffold);
            app.frames(2);
            app.moveMouse(140, 440);
            app.frames(2);
            ASSERT_TRUE(pNameBox->hasFocus());
            ASSERT_FALSE(screen.line().hasFocus());
            screen.line().saveState();
            delete pNameBox;
        }
        for (const bool boStays : {true, false})
        {
            if (!boStays)
                store.removePlayer(3);
            ChatScreen screen(store);
            screen.line().restoreState(2, false);
            app.frames(2);
            EXPECT_EQ(screen.line().isOpen(), boStays);
            EXPECT_FALSE(screen.line().hasFocus());
            EXPECT_EQ(std::string(screen.line().editBox().text().view()), boStays ? "half" : "") << boStays;
            if (boStays)
                screentest::picture("chat_line_restored_without_focus");
        }
    });
}
