// The message display on the change map menu's dialog and on "Chat_Test" (on a test clock): the
// lines that give way by their line counts, their expiry at the update after it, the shared log,
// the chat history's newest entry shown as typed, the notices of players who left, the panel round
// the lines and the open chat line (read back), and the defaults of missing numbers.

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
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "base/usererror.hpp"

#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& changeMapDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Change_Map_Menu");
}

// Returns a copy, so that a result can still be compared after the display has changed.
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
        // The log is shared by the displays and outlives them, so a line left in it would turn up
        // at the refresh further down.
        VLGuiMessageDisplay::clearMessageLog();
        {
            // The inner block ends this display while its lines stay in the log. The next display
            // can then be shown to take them over, and the top display to be none in between.
            VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
            EXPECT_EQ(VLGuiMessageDisplay::topDisplay(), &display);
            // An empty text is refused and uses up no line: after three more messages exactly the
            // last two are shown.
            EXPECT_FALSE(display.addMessage(""));
            // The dialog keeps two lines.
            for (const char* line : {"one", "two", "three"})
                EXPECT_TRUE(display.addMessage(line));
            EXPECT_EQ(shown(display), "two\nthree");
        }
        EXPECT_EQ(VLGuiMessageDisplay::topDisplay(), nullptr);

        VLGuiMultiplayerDataStore store;
        VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
        // A new display does not show the log's lines by itself; refresh brings them in, still cut
        // to the two lines of this dialog.
        display.refresh();
        EXPECT_EQ(shown(display), "two\nthree") << "the previous screen's lines";
        display.attachChatHistory(store);
        store.addChatText(string("<b>Jo"), string("first"));
        store.addChatText(string("Jo"), string("second"));
        // The chat entries reach the display with this notification. Two were added before it, and
        // only the newer becomes a line, so "first" must be missing from the text.
        store.notifyChanged();
        const std::string lines = shown(display);
        EXPECT_EQ(lines.find("first"), std::string::npos) << lines;
        // The markers round the text make the display show it as typed, so markup in a player's
        // message has no effect.
        EXPECT_NE(lines.find(std::string(1, GuiW4dText::PLAIN_BEGIN) + "second" + GuiW4dText::PLAIN_END),
                  std::string::npos)
            << "the text as typed: " << lines;
        store.notifyChanged();
        EXPECT_EQ(shown(display), lines) << "no new entry, no new line";
        app.frames(2);
        screentest::picture("message_display");

        // Notices: none for a normal leave or the local player, one for a lost connection.
        string notice("unchanged");
        // Reason 0 gives no notice, and the output string must then keep what it held; the check
        // for "unchanged" relies on that.
        EXPECT_FALSE(VLGuiMessageDisplay::makePlayerLeftNotice(NetPlayerInfo(string("Bo"), 9, 0, false, false), 0,
                                                               false, &notice));
        EXPECT_EQ(notice.view(), "unchanged");
        // Uses reason 1, which does give a notice for Bo below, so the missing notice here comes
        // from the player being the local one and not from the reason.
        EXPECT_FALSE(VLGuiMessageDisplay::makePlayerLeftNotice(
            NetPlayerInfo(string("Me"), NetNetwork::instance().localPlayerId(), 0, true, false), 1, false, &notice));
        ASSERT_TRUE(VLGuiMessageDisplay::makePlayerLeftNotice(NetPlayerInfo(string("Bo"), 9, 0, false, false), 1,
                                                              false, &notice));
        EXPECT_NE(notice.view().find("System"), std::string_view::npos) << notice;
        EXPECT_NE(notice.view().find("lost the connection"), std::string_view::npos) << notice;

        // The chat line opens with its command and the focus, and closes on clear.
        display.createChatLine(*pGroup, store);
        // The display makes the chat line only in createChatLine, so the pointer is followed after
        // that call. The new line starts closed.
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
        // Clearing a line that is already closed must leave it closed.
        line.clear();
        EXPECT_FALSE(line.isOpen());
    });
}

namespace
{
const VLGuiDialogData& chatDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Chat_Test");
}

// A text of the words that wraps to two lines of the Chat_Test display.
std::string twoLines(const std::string& first)
{
    // Each round adds 15 characters, so "first" grows to 5 + 5 * 15 = 80. The test below checks
    // that this really wraps to two lines, since its arithmetic depends on it.
    std::string text = first;
    for (int i = 0; i < 5; ++i)
        text += " wrapping words";
    return text;
}

// Tells the panel from the backdrop by the pixel's lowest byte, its blue: 109 counts as panel, 110
// does not. It works only on a screen that shows the blue backdrop art.
bool isPanel(std::uint32_t pixel)
{
    // The dark plate over the backdrop's blue.
    return (pixel & 0xFF) < 110;
}
} // namespace

TEST(VLGuiMessageDisplay, LinesGiveWayByTheirLineCountAndGoAtTheFirstUpdateAfterTheyExpire)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClock clock;
        // The clock has to be set before the display is made. The same call is refused once the
        // display exists, as the check below shows.
        ASSERT_TRUE(VLGuiMessageDisplay::useClockSource(clock));
        VLGuiDialogScaffold scaffold(chatDialog(), true);
        new VLGuiDialogArt(chatDialog().itemData("Backdrop"), scaffold.root());
        // Held by pointer so that the test can end this display midway and hand its lines to the
        // next one.
        auto pDisplay = std::make_unique<VLGuiMessageDisplay>(chatDialog(), chatDialog().itemData("Messages"), scaffold);
        EXPECT_FALSE(VLGuiMessageDisplay::useClockSource(clock)) << "the clock has started";
        VLGuiMessageDisplay& display = *pDisplay;
        VLGuiMessageDisplay::clearMessageLog();

        // MaxLines 5: the third message of two lines takes the first one's place.
        for (const char* first : {"first", "second", "third"})
        {
            // Lines are counted, not messages: 2 + 2 = 4 fit into the 5, and the third message
            // would make 6. The first goes as a whole, which leaves two messages of four lines.
            ASSERT_TRUE(display.addMessage(twoLines(first)));
            ASSERT_EQ(display.messages().back().lineCount(), 2u) << display.messages().back().displayText();
        }
        ASSERT_EQ(display.messages().size(), 2u);
        EXPECT_TRUE(std::string(display.shownText().view()).starts_with("second")) << display.shownText();
        app.frames(2);
        screentest::picture("message_display_two_messages");

        // At 0.5 s a line of 10 s: it outlives the others by half a second, then stays until the
        // update at 11 s, since the display looks once a second.
        const auto at = [&clock, &app](double seconds) {
            // Times are offsets from 100, so at(0.5) sets the clock to 100.5 and then runs one
            // frame, in which the display can notice the new time.
            clock.now = 100.0 + seconds;
            app.frame();
        };
        at(0.5);
        // One line on top of the four makes exactly 5, so nothing is pushed out and three messages
        // are held. A smaller number in the loop below therefore means that a message has expired.
        ASSERT_TRUE(display.addMessage(std::string_view("late")));
        double othersGone = 0.0, lateGone = 0.0;
        // Steps of 0.25 are exact in binary, so the times found can be compared with EXPECT_EQ. A
        // value of 0.0 means not gone yet, and the loop ends as soon as the last message has gone.
        for (double t = 0.75; t <= 12.0 && lateGone == 0.0; t += 0.25)
        {
            at(t);
            // Records only the first time at which the count falls below three; later rounds must
            // not overwrite it.
            if (othersGone == 0.0 && display.messages().size() < 3)
                othersGone = t;
            if (display.messages().empty())
                lateGone = t;
        }
        EXPECT_EQ(othersGone, 10.0);
        // The late line was due at 10.5. Had the display looked in every frame, the loop would
        // have found it gone at 10.5 or 10.75, so 11.0 shows the wait for the next update.
        EXPECT_EQ(lateGone, 11.0);

        // The next screen's display shows what is left of this one's.
        at(12.0);
        display.addMessage(std::string_view("carried"));
        // Destroys the display but not the log. The line "carried" survives there with its own
        // expiry time.
        pDisplay.reset();
        VLGuiMessageDisplay next(chatDialog(), chatDialog().itemData("Messages"), scaffold);
        // The new display is empty until it is refreshed, even though the log already holds a
        // line.
        EXPECT_TRUE(next.shownText().empty());
        next.refresh();
        EXPECT_EQ(std::string(next.shownText().view()), "carried");
        // "carried" was added at 12 and lasts 10 s, so it is due at 22. At 22.5 a refresh must
        // leave it out instead of showing it again.
        at(22.5);
        next.refresh();
        EXPECT_TRUE(next.shownText().empty()) << "expired in the log";
    });
}

// A line of the wide Chat_Test display carried to a display 150 wide (as the portmanteau's):
// refreshed, it is wrapped as that display wraps it itself, not as the screen before did.
TEST(VLGuiMessageDisplay, TheLogsLinesTakeTheWidthOfTheDisplayThatShowsThem)
{
    screentest::runScreen([](ScreenApp& app) {
        // The narrow dialog allows 3 lines and a duration of 30 s, so neither the line limit nor
        // the expiry can interfere with a text that wraps to two lines.
        screentest::readDialogs("dialog Narrow_Messages\n{\n    viewport_rect 0 0 640 480\n"
                                "    item Messages\n    {\n        MessageDisplayItemTag Text\n    }\n"
                                "    item Text\n    {\n        position 480 100\n        depth 2.5\n"
                                "        font gui/fonts/caption_idle.fnt\n        halign left\n        Width 150\n"
                                "        MaxLines 3\n        MessageDuration 30\n        UpdateInterval 1\n"
                                "        WidthBorder 0\n    }\n}\n");
        const VLGuiDialogData& narrowDialog = VLGuiDialogDataRepository::instance().dialogData("Narrow_Messages");
        const std::string_view text = "Hana joined the game: welcome";
        VLGuiDialogScaffold wideScaffold(chatDialog(), true);
        VLGuiDialogScaffold scaffold(narrowDialog, true);
        // Leaves exactly one line in the log, wrapped by the wide display. That display ends with
        // the call, so only the log carries the line on. The check for one line makes sure that
        // the wide wrapping differs from the narrow one.
        const auto wideLine = [&] {
            VLGuiMessageDisplay::clearMessageLog();
            VLGuiMessageDisplay wide(chatDialog(), chatDialog().itemData("Messages"), wideScaffold);
            ASSERT_TRUE(wide.addMessage(text));
            EXPECT_EQ(wide.messages().back().lineCount(), 1u) << wide.shownText();
        };
        // How the narrow display wraps the text it is given.
        std::string ownWrap;
        wideLine();
        {
            VLGuiMessageDisplay narrow(narrowDialog, narrowDialog.itemData("Messages"), scaffold);
            // Removes the line that the wide display left, so the text shown below is one that
            // this display wrapped itself.
            VLGuiMessageDisplay::clearMessageLog();
            narrow.addMessage(text);
            ownWrap = shown(narrow);
        }
        // Without a break here both displays would show a single line, and the comparison below
        // would pass without any new wrapping.
        ASSERT_NE(ownWrap.find('\n'), std::string::npos) << "the fixture wraps there: " << ownWrap;

        wideLine();
        VLGuiMessageDisplay narrow(narrowDialog, narrowDialog.itemData("Messages"), scaffold);
        narrow.refresh();
        EXPECT_EQ(shown(narrow), ownWrap);
        // The carried line stays one message with two lines; wrapping it again must not split it
        // into two messages.
        ASSERT_EQ(narrow.messages().size(), 1u);
        EXPECT_EQ(narrow.messages().front().lineCount(), 2u);
        app.frames(2);
        screentest::picture("message_display_carried_narrower");
    });
}

TEST(VLGuiMessageDisplay, ThePanelCoversTheLinesAndTheOpenChatLineAndHidesWithNothingToShow)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& dialog = chatDialog();
        auto* pGroup = new VLGuiKeyListenerCommandGroup();
        VLGuiDialogScaffold scaffold(dialog, pGroup, true);
        // The backdrop is needed for the measurements: isPanel finds the panel by its being darker
        // than the backdrop's blue.
        new VLGuiDialogArt(dialog.itemData("Backdrop"), scaffold.root());
        VLGuiMultiplayerDataStore store;
        VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
        display.attachChatHistory(store);
        display.createChatLine(*pGroup, store);
        // Draws two frames, then counts the panel's pixels in a strip one pixel wide at x = 430.
        // The count is thus the panel's height in rows, and heights can be subtracted from each
        // other.
        const auto panelRows = [&app] {
            app.frames(2);
            const rentest::Frame frame = rentest::readBack();
            return frame.count(430, 20, 431, 200, isPanel);
        };
        EXPECT_FALSE(display.isBackgroundShown());
        EXPECT_EQ(panelRows(), 0);

        // Two entries between notifications: one line, the newer, its name and text as typed.
        store.addChatHistoryEntry(VLGuiChatHistoryEntry(string("Bo"), string("older")));
        // The third argument is a colour that goes in front of the line as working markup. The
        // name and the text hold markup as well, but these must come out as plain text, as the
        // expected string below spells out.
        store.addChatHistoryEntry(VLGuiChatHistoryEntry(string("<b>Jo"), string("a <colour:red> b"), string("<colour:red>")));
        store.notifyChanged();
        ASSERT_EQ(display.messages().size(), 1u);
        EXPECT_EQ(std::string(display.messages().back().text().view()),
                  "<colour:red>" + std::string(GuiW4dText::plain("<b>Jo").view()) + ": " +
                      std::string(GuiW4dText::plain("a <colour:red> b").view()));
        EXPECT_TRUE(display.isBackgroundShown());
        // Kept as the height of one line with its border; the later heights are measured against
        // it.
        const int linesOnly = panelRows();
        EXPECT_GT(linesOnly, 12) << "the line and its border";

        // The open line under the lines: the panel grows by its height.
        app.tap(SDL_SCANCODE_F4);
        app.text("typed");
        // The two frames drawn by panelRows also come before the next check, so the line has had
        // time to open.
        const int withLine = panelRows();
        ASSERT_TRUE(display.chatLine()->isOpen());
        EXPECT_NEAR(withLine - linesOnly, display.chatLine()->height(), 2.0);
        screentest::picture("message_display_with_chat_line");

        // Clearing the line closes it although it holds text, and the panel must shrink back to
        // exactly its earlier height.
        display.chatLine()->clear();
        EXPECT_EQ(panelRows(), linesOnly);

        // A peer's longest text keeps within the display's lines.
        std::string flood;
        // Makes 200 * 9 = 1800 characters, far more than the display's five lines can hold.
        for (int i = 0; i < 200; ++i)
            flood += "flooding ";
        store.addChatText(string("Bo"), string(std::string_view(flood)));
        store.notifyChanged();
        // The long text is cut to 5 - 1 = 4 lines, so Jo's single line still fits beside it and is
        // not pushed out.
        ASSERT_EQ(display.messages().size(), 2u) << "one line and four make five";
        EXPECT_EQ(display.messages().back().lineCount(), 4u) << "at most one line fewer than MaxLines";
        // Five lines share one border, while five times the earlier height would count that border
        // five times. The flooded panel must therefore stay below that product.
        EXPECT_LT(panelRows(), 5 * linesOnly);
        const rentest::Frame flooded = screentest::picture("message_display_flooded");
        // Takes a pixel as red when its red is above 150 and its green below 80; blue is not
        // looked at.
        const auto red = [](std::uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 80; };
        EXPECT_GT(flooded.count(36, 38, 440, 56, red), 0) << "Jo's line in Jo's colour";
        // The rows below the first line hold only Bo's text, so any red there would mean that Jo's
        // colour runs on into the next message.
        EXPECT_EQ(flooded.count(36, 58, 440, 120, red), 0) << "Bo's line without colour";
    });
}

TEST(VLGuiMessageDisplay, NoticesNameThePlayerAsTypedAndOnlyForTheirReasons)
{
    screentest::runScreen([](ScreenApp&) {
        // The name holds markup on purpose: the notices have to quote it as plain text.
        const NetPlayerInfo bo(string("<b>Bo"), 9, 0, false, false);
        const std::string name(GuiW4dText::plain("<b>Bo").view());
        struct Case
        {
            // Chooses between the two functions under test: the dropped notice when true, the left
            // notice when false. The same reason number can give different texts in the two.
            bool dropped;
            std::uint32_t reason;
            bool flag;
            std::string text; // empty: no notice
        };
        // One notice does not name the player, the one for a dropped player with reason 3 and the
        // flag set: it speaks of the session's connection as a whole.
        const Case cases[] = {{false, 0, false, ""},
                              {false, 1, false, "System: " + name + " lost the connection."},
                              {false, 2, true, "System: " + name + " left when the session ended."},
                              {false, 3, false, "System: " + name + " was removed by the host."},
                              {false, 4, false, ""},
                              {true, 3, true, "System: The connection to the session is lost."},
                              {true, 2, false, "System: " + name + " has dropped out."},
                              {true, 0, false, ""}};
        for (const Case& c : cases)
        {
            // Filled beforehand, so that the cases without a notice can show that the message is
            // left untouched.
            VLGuiDisplayMessage message(std::string_view("unchanged"));
            const bool made = c.dropped ? VLGuiDisplayMessage::makePlayerDroppedNotice(bo, c.reason, c.flag, &message)
                                        : VLGuiDisplayMessage::makePlayerLeftNotice(bo, c.reason, c.flag, &message);
            // An empty expected text stands for two things: the function returns false, and the
            // message still reads "unchanged".
            EXPECT_EQ(made, !c.text.empty()) << c.dropped << " " << c.reason;
            EXPECT_EQ(std::string(message.text().view()), c.text.empty() ? "unchanged" : c.text) << c.reason;
        }
    });
}

TEST(VLGuiMessageDisplay, MissingOrWrongNumbersTakeTheirDefaultsWithAWarningEach)
{
    screentest::runScreen([](ScreenApp&) {
        // Covers both ways to a default: entries left out, such as MaxLines, and entries that are
        // no number, such as "soon". "1e400x" has a trailing letter and would also exceed the
        // range of a double.
        screentest::readDialogs("dialog Bare_Messages\n{\n    item Messages\n    {\n"
                                "        MessageDisplayItemTag Text\n        MessageDisplayBackgroundItemTag Back\n"
                                "    }\n    item Text\n    {\n        font gui/fonts/caption_idle.fnt\n"
                                "        MessageDuration soon\n        WidthBorder 1e400x\n    }\n"
                                "    item Back\n    {\n    }\n}\n");
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Bare_Messages");
        VLGuiDialogScaffold scaffold(dialog, true);
        std::ostringstream errors;
        // The stream is set only while the display is made, so the warnings collected are those of
        // its constructor. It is reset afterwards because the string stream is local to this test.
        BaseUserError::instance().setStream(&errors);
        VLGuiMessageDisplay display(dialog, dialog.itemData("Messages"), scaffold);
        BaseUserError::instance().setStream(nullptr);
        // The warnings give the item and dialog names in lower case, although the dialog text
        // above writes them with capitals.
        for (const char* warning :
             {"The item 'text' of the dialog 'bare_messages' gives no number for 'MessageDuration': 10 is used",
              "The item 'text' of the dialog 'bare_messages' lacks 'MaxLines': 5 is used",
              "The item 'text' of the dialog 'bare_messages' lacks 'UpdateInterval': 1 is used",
              "The item 'back' of the dialog 'bare_messages' lacks 'SafeMeshAlpha': 1 is used",
              "The item 'text' of the dialog 'bare_messages' lacks 'Width': 0 is used",
              "The item 'text' of the dialog 'bare_messages' gives no number for 'WidthBorder': 0 is used"})
            EXPECT_NE(errors.str().find(warning), std::string::npos) << warning << "\nin\n" << errors.str();
        // Read before the message is added, so the difference is the default of 10 s plus the
        // little time between the two calls; the tolerance of 1 s covers that.
        const double now = VLGuiMessageDisplay::clockTime();
        ASSERT_TRUE(display.addMessage(std::string_view("x")));
        EXPECT_NEAR(display.messages().back().expiryTime() - now, 10.0, 1.0);
    });
}
