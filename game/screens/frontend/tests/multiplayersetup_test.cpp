// The multiplayer set-up's first screens driven through the window: the connection type menu's
// checks and what it stores, the game selection menu's timed refresh, session list and popups, and
// a host and a joiner, each a process of its own, meeting on 127.0.0.1.

#include "game/screens/campaign/portmanteau.hpp"
#include "game/screens/campaign/qbmpcharactermenucontext.hpp"
#include "game/screens/campaign/qbmpportmanteaucontext.hpp"
#include "game/screens/campaign/quickbattlecharactermenu.hpp"
#include "game/screens/frontend/changemapmenu.hpp"
#include "game/screens/frontend/qbmpchangemapmenucontext.hpp"
#include "game/screens/frontend/qbmpconntypemenu.hpp"
#include "game/screens/frontend/qbmpconntypemenucontext.hpp"
#include "game/screens/frontend/qbmpcreategamepopup.hpp"
#include "game/screens/frontend/qbmpgameselectmenu.hpp"
#include "game/screens/frontend/loadingscreenplayerslot.hpp"
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/qbmpoptionsmenu.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"
#include "game/screens/frontend/qbmpplayerslot.hpp"
#include "game/screens/frontend/qbmptcpipparameterspopup.hpp"
#include "game/screens/frontend/quickbattlemenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"

#include "game/screens/core/editbox.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"

#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

namespace ft = frontendtest;
using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
using namespace std::chrono_literals;

namespace
{
// The longest any wait lasts: a loaded machine of two cores is slow, not stuck.
constexpr auto patience = 90s;

// Window points of the dialogs of tools/gui/multiplayer.py (a plate left of its caption).
constexpr Spot NAME_BOX{230, 136}, CONNECTION_OK{70, 410}, CONNECTION_BACK{330, 410};
// These points belong to the game selection menu itself. SELECTION_BACK is also clicked while a
// popup is up, where the click must not reach the menu, so the point has to stay on the button or
// that check would pass without testing anything.
constexpr Spot LIST_GAMES{420, 180}, JOIN{420, 234}, CREATE{420, 288}, SELECTION_BACK{420, 396};
// Window coordinates again, not offsets within the popup: the create popup's box and its two
// buttons are hit where they stand on the screen, and HOST_BOX and HOST_CANCEL of the address
// popup follow the same rule. Moving a popup in its layout means changing these numbers as well.
constexpr Spot GAME_NAME_BOX{320, 234}, CREATE_OK{200, 290}, CREATE_CANCEL{340, 290};
constexpr Spot HOST_BOX{320, 214}, HOST_CANCEL{340, 308};
// The OK button of a "Big_Message_Popup" (tools/gui/core.py).
constexpr Spot MESSAGE_OK{290, 290};

// The registry key whose values "Connection" and "Player Name" the connection type test writes
// before the menu opens and reads back afterwards, both under the current user.
constexpr const char* PREFERENCES = "Multiplayer Preferences";

// The three frames after the click give the screens time to act on it, so callers can check for an
// opened or closed popup on the very next line. Results that depend on another process or on the
// session still need framesUntil or framesWhile.
void click(ScreenApp& app, Spot spot)
{
    app.click(spot.x, spot.y);
    app.frames(3);
}

// The pointer onto the edit box, its text deleted and the text typed, a character a frame.
void typeInto(ScreenApp& app, Spot box, const std::string& text)
{
    // The pointer has to rest on the box for the keys to reach it, and it stays there afterwards.
    // Tests that take a picture or go on to something else therefore move it away first.
    app.moveMouse(box.x, box.y);
    app.frames(2);
    // End puts the caret behind the last character, so that the backspaces that follow eat the
    // whole text. Forty of them empty a box of up to forty characters; surplus ones find nothing
    // to delete. A longer stored text would keep its beginning, and the loop would need a higher
    // count.
    app.tap(SDL_SCANCODE_END);
    for (int i = 0; i < 40; ++i)
        app.tap(SDL_SCANCODE_BACKSPACE);
    app.frame();
    // An empty text skips this loop, which makes typeInto with "" the way to clear a box. Each
    // char goes out as a string of its own, so the text must consist of single-byte characters: a
    // longer UTF-8 sequence would be torn apart.
    for (const char c : text)
    {
        const char one[2] = {c, '\0'};
        app.text(one);
        app.frame();
    }
}

// Frames until the condition holds, at most for the patience; whether it held.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition)
{
    // The limit is set on the steady clock, so a change of the system time during a slow run
    // neither cuts the wait short nor stretches it.
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition() && std::chrono::steady_clock::now() < end)
    {
        app.frame();
        // The short sleep leaves processor time to the other process of a two-process test, which
        // has to draw frames and answer messages for the awaited condition to come true at all.
        std::this_thread::sleep_for(2ms);
    }
    // The condition is asked once more after the loop, so one that came true in the last frame
    // before the deadline still counts. It also means that a condition is run at least twice, with
    // no frame in between on success; a condition that stores something must give the same result
    // both times.
    return condition();
}

// The number of dialogs on the shared stack: 1 with a menu alone, 2 with a message over it. The
// tests use the difference to tell whether a message is up.
std::size_t stackSize()
{
    return VLGuiDialogScaffoldStack::instance().size();
}

// The entries' names, each shown as plain text.
std::string listed(const VLGuiListBox& list)
{
    // The names are joined by commas, so a list of A and B gives "A,B" and an empty list gives "".
    // One string compares both the names and their order, and a failed check prints the whole
    // list.
    std::string names;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        // An entry is expected between the two plain text marks, which are cut off here. The size
        // is looked at first because front and back of an empty view are undefined. An entry
        // without the marks fails the test but is still added as it stands, so the failure shows
        // what the list held.
        std::string_view text = list.itemText(i).view();
        if (text.size() >= 2 && text.front() == GuiW4dText::PLAIN_BEGIN && text.back() == GuiW4dText::PLAIN_END)
            text = text.substr(1, text.size() - 2);
        else
            ADD_FAILURE() << "entry " << i << " is not plain text";
        names += (i ? "," : "") + std::string(text);
    }
    return names;
}

// Two unchecked casts: the caller must already know which context is current, which is why an
// assertion on the context's name comes before it in the flows. The screen belongs to its context,
// so the reference must not be used once the flow has moved on; fetch it again after each change
// of screen.
template <class Screen>
const Screen& screenOf(const GuiContext* pContext)
{
    return static_cast<const Screen&>(*static_cast<const VLGuiMenuContext*>(pContext)->screen());
}

// The connection type menu's context, run until its screen finished; then the next context.
std::unique_ptr<GuiContext> chooseConnection(ScreenApp& app, const std::string& player)
{
    // This runs the one context directly, without a Flow. The next context is created while this
    // one still exists, and this one is destroyed on return. The caller owns the result: it either
    // keeps the pointer and drives the screen itself or hands it to a Flow through release().
    auto pContext = std::make_unique<VLGuiQBMPConnTypeMenuContext>();
    app.frames(2);
    typeInto(app, NAME_BOX, player);
    click(app, CONNECTION_OK);
    // Entering the set-up needs the context's own finish, not just the click, since
    // createNextContext below depends on what the finished menu decided.
    EXPECT_TRUE(framesUntil(app, [&] { return pContext->isFinished(); }));
    return std::unique_ptr<GuiContext>(pContext->createNextContext());
}

// Builds a session answer in the game's own string type, which is not std::string, so that the
// update steps below can be written as plain lists of names.
std::vector<string> names(std::initializer_list<const char*> texts)
{
    std::vector<string> result;
    for (const char* pText : texts)
        result.emplace_back(pText);
    return result;
}
} // namespace

// Two passes over one registry. The first ends with Back and must leave "Hana" and 1 as they were;
// the second ends with Return and must replace them by "Jo" and 0. The stored 1 lies past a list
// of one entry, so the menu shows entry 0 selected, yet the 1 remains stored until the menu is
// accepted.
TEST(VLGuiQBMPConnTypeMenu, SelectsTheStoredConnectionChecksTheNameAndStoresOnlyOnOk)
{
    screentest::runScreen([](ScreenApp& app) {
        SysRegistry& registry = SysRegistry::instance();
        registry.setIntegerValue(PREFERENCES, "Connection", 1, SysRegistry::CURRENT_USER);
        registry.setStringValue(PREFERENCES, "Player Name", "Hana", SysRegistry::CURRENT_USER);
        ASSERT_EQ(NetNetwork::instance().connections().size(), 1u) << "the session layer offers TCP/IP alone";
        {
            // The flow lives in a block of its own, so its contexts and screens are gone before
            // the registry is read below and before the second flow builds its screens.
            Flow flow(new VLGuiQuickBattleMenuContext(), app);
            app.frames(2);
            app.click(frontendtest::MULTIPLAYER.x, frontendtest::MULTIPLAYER.y);
            ASSERT_TRUE(flow.runUntil("VLGuiQBMPConnTypeMenuContext", 10)) << "Multiplayer leads to the set-up";
            // The pointer leaves the plate it has just clicked, and the frames let that take
            // effect, so the picture does not show a button under the pointer.
            app.moveMouse(600, 20);
            app.frames(3);
            screentest::picture("connection_type_menu");
            const auto& menu = screenOf<VLGuiQBMPConnTypeMenu>(flow.sequencer().context());
            EXPECT_EQ(menu.editBox().text().view(), "Hana");
            ASSERT_EQ(menu.listBox().size(), 1u);
            EXPECT_EQ(menu.listBox().itemText(0).view(), "TCP/IP");
            EXPECT_EQ(menu.listBox().selectedIndex(), 0u) << "index 1 beyond the list selects the first entry";

            // An empty name: the message, nothing stored, the menu stays.
            typeInto(app, NAME_BOX, "");
            click(app, CONNECTION_OK);
            EXPECT_EQ(stackSize(), 2u) << "the message is up";
            screentest::picture("connection_type_no_name");
            // Back lies outside the message and belongs to the menu below. If the message let the
            // click through, the menu would finish here and the flow would leave; instead the
            // message has to be answered with its own OK first.
            click(app, CONNECTION_BACK);
            EXPECT_FALSE(menu.isFinished()) << "the menu takes no clicks under the message";
            click(app, MESSAGE_OK);
            EXPECT_EQ(stackSize(), 1u);
            EXPECT_FALSE(menu.isFinished());

            // Typed, then Back: nothing stored.
            typeInto(app, NAME_BOX, "Zed");
            screentest::picture("connection_type_typed");
            click(app, CONNECTION_BACK);
            ASSERT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10));
        }
        EXPECT_EQ(registry.queryStringValue(PREFERENCES, "Player Name", SysRegistry::CURRENT_USER).view(), "Hana");
        EXPECT_EQ(registry.queryIntegerValue(PREFERENCES, "Connection", SysRegistry::CURRENT_USER), 1u);

        // Return in the name box acts as OK: the name and the connection are stored.
        {
            // The second pass starts at the connection type menu itself. The registry still holds
            // "Hana" and 1 from the first pass, so the values checked at the end can only come
            // from this pass.
            Flow flow(new VLGuiQBMPConnTypeMenuContext(), app);
            app.frames(2);
            typeInto(app, NAME_BOX, "Jo");
            app.tap(SDL_SCANCODE_RETURN);
            ASSERT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 10));
            const auto* pContext = static_cast<const VLGuiQBMPGameSelectMenuContext*>(flow.sequencer().context());
            EXPECT_EQ(pContext->dataStore()->playerName().view(), "Jo");
            // The data store receives the index of the entry that is really selected, 0, and not
            // the 1 that was read from the registry.
            EXPECT_EQ(pContext->dataStore()->connectionType(), 0);
            EXPECT_EQ(NetNetwork::instance().protocol(), NetProtocol::TCPIP);
        }
        EXPECT_EQ(registry.queryStringValue(PREFERENCES, "Player Name", SysRegistry::CURRENT_USER).view(), "Jo");
        EXPECT_EQ(registry.queryIntegerValue(PREFERENCES, "Connection", SysRegistry::CURRENT_USER), 0u);
    });
}

// The menu is built over a bare data store and is given its session answers by hand through
// updateSessionList, so neither a connection nor a second process is needed. The steps build on
// one another: each answer meets the list and the count of empty answers that the earlier ones
// left.
TEST(VLGuiQBMPGameSelectMenu, KeepsTheListAndItsSelectionUnlessTheNamesChangeAndIgnoresOneEmptyAnswer)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiMultiplayerDataStore store;
        VLGuiQBMPGameSelectMenu menu(store);
        app.frames(2);
        VLGuiListBox& list = menu.listBox();
        EXPECT_EQ(list.size(), 0u) << "nothing is listed before a connection";

        // One answer of the session search with what the list must hold after it. For an empty
        // list the selection is expected to equal the list's size, 0, which stands for no
        // selection.
        struct Step
        {
            std::vector<string> answer;
            std::string shown;
            std::size_t selected; // the list's size: none
        };
        // The first run shows that one empty answer is forgiven and a second in a row empties the
        // list: "A,B", "A,B", "". The second run shows that names in between start the count
        // afresh: after them a single empty answer is forgiven again, which the selection check
        // below the loop relies on.
        const std::vector<std::vector<Step>> runs = {
            {{names({"A", "B"}), "A,B", 0}, {{}, "A,B", 0}, {{}, "", 0}},
            {{names({"A", "B"}), "A,B", 0}, {{}, "A,B", 0}, {names({"A", "B"}), "A,B", 0}},
        };
        for (const auto& run : runs)
            for (const Step& step : run)
            {
                menu.updateSessionList(step.answer);
                SCOPED_TRACE("after an answer of " + std::to_string(step.answer.size()) + " names");
                EXPECT_EQ(listed(list), step.shown);
                EXPECT_EQ(list.selectedIndex(), step.shown.empty() ? 0u : step.selected);
            }

        // The list untouched: a selection of B holds through one empty answer and the same names.
        list.select(1);
        // The last answer held names, so this empty one is the first in a row and must leave the
        // list alone. Had the list been rebuilt by it or by the same names after it, the selection
        // would have fallen back to index 0.
        menu.updateSessionList({});
        menu.updateSessionList(names({"A", "B"}));
        EXPECT_EQ(list.selectedIndex(), 1u);

        // The selected name stays selected where it moved; gone, the first entry is.
        menu.updateSessionList(names({"A", "B", "C"}));
        list.select(1);
        // The selection follows the name, not the position: A, which stood first, is gone and C
        // has moved up, and B must still be the selected entry. The next answer lacks B, so the
        // selection goes to index 0.
        menu.updateSessionList(names({"C", "B"}));
        EXPECT_EQ(listed(list), "C,B");
        EXPECT_EQ(list.selectedIndex(), 1u);
        menu.updateSessionList(names({"A", "C"}));
        EXPECT_EQ(listed(list), "A,C");
        EXPECT_EQ(list.selectedIndex(), 0u);
        app.frames(2);
        screentest::picture("game_selection_listed");

        // A host's markup shows as typed, control characters dropped.
        menu.updateSessionList(names({"<colour:red>Red\x01"}));
        // The name was given with markup and a trailing control character. The markup has to
        // survive as visible text and the control character has to be gone. The helper also fails
        // the test if the plain text marks are missing from the entry.
        EXPECT_EQ(listed(list), "<colour:red>Red");

        // A long list scrolls.
        ASSERT_NE(list.slider(), nullptr);
        EXPECT_TRUE(list.slider()->isDisabled()) << "two entries fit";
        std::vector<string> many;
        for (int i = 0; i < 30; ++i)
            many.emplace_back(std::string_view("Game " + std::to_string(i)));
        // Thirty names are more than the box shows, so the slider that was off for the short list
        // has to come on with this update.
        menu.updateSessionList(many);
        EXPECT_FALSE(list.slider()->isDisabled());
        app.frames(2);
        screentest::picture("game_selection_long_list");
    });
}

// Time comes from a clock that the test moves itself, so the number of refreshes does not depend
// on how fast frames are drawn. The first part counts refreshes for two intervals; the second
// checks that a popup blocks the menu's clicks but not its refresh.
TEST(VLGuiQBMPGameSelectMenu, RefreshesOnTheRegistryIntervalAlsoUnderAPopupWhoseOwnerTakesNoClicks)
{
    screentest::runScreen([](ScreenApp& app) {
        SysRegistry& registry = SysRegistry::instance();
        constexpr const char* key = "GameSelectMenu";
        constexpr const char* value = "updateInterval (ms)";
        // Worked through: 4 steps of 0.25 s at 250 ms give 4 refreshes, and 7 steps of 0.5 s are
        // 3.5 s, which at 1000 ms give 3. Both steps are exact in binary, so adding them up brings
        // no rounding that could move a refresh to the next step.
        struct Case
        {
            std::uint32_t stored; // 0: missing (the first case, on a fresh registry)
            double step;
            int steps;
            int refreshes;
        };
        // The case without a stored value has to come first, because the second stores 1000 and
        // nothing removes it again. That 1000 also holds for the part after the loop.
        for (const Case c : {Case{0, 0.25, 4, 4}, Case{1000, 0.5, 7, 3}})
        {
            SCOPED_TRACE("interval " + std::to_string(c.stored));
            if (c.stored)
                registry.setIntegerValue(key, value, c.stored, SysRegistry::CURRENT_USER);
            // The clock and the store are declared before the menu, which works with both, so they
            // are destroyed after it.
            widgettest::TestClock clock;
            VLGuiMultiplayerDataStore store;
            VLGuiQBMPGameSelectMenu menu(store, &clock);
            // With nothing stored, the registry answers 250 once the menu has been built; a stored
            // value must come through the building unchanged.
            EXPECT_EQ(registry.queryIntegerValue(key, value, SysRegistry::CURRENT_USER), c.stored ? c.stored : 250u);
            for (int i = 0; i < c.steps; ++i)
            {
                // The clock moves before the frame, so each frame sees exactly one step of new
                // time.
                clock.now += c.step;
                app.frame();
            }
            EXPECT_EQ(menu.timedRefreshes(), c.refreshes);
        }

        // A popup up: the menu's buttons take no clicks, the refresh goes on.
        widgettest::TestClock clock;
        VLGuiMultiplayerDataStore store;
        store.setGameName(string("old"));
        VLGuiQBMPGameSelectMenu menu(store, &clock);
        app.moveMouse(600, 20);
        app.frames(2);
        screentest::picture("game_selection_menu");
        click(app, CREATE);
        ASSERT_NE(menu.createGamePopup(), nullptr);
        EXPECT_EQ(menu.createGamePopup()->text().view(), "old") << "the store's game name to start with";
        typeInto(app, GAME_NAME_BOX, "new");
        EXPECT_EQ(menu.createGamePopup()->text().view(), "new") << "the popup's box takes the keys";
        screentest::picture("create_game_popup");
        // Back of the menu under the popup: the click must go nowhere, since a finished menu here
        // would mean that the popup does not hold its owner's buttons.
        click(app, SELECTION_BACK);
        EXPECT_FALSE(menu.isFinished());
        const int before = menu.timedRefreshes();
        // One second is exactly one interval of the 1000 ms stored in the loop above. Two frames
        // follow, but the clock stands still between them, so the count may rise by just one.
        clock.now += 1.0;
        app.frames(2);
        EXPECT_EQ(menu.timedRefreshes(), before + 1);
        // The box holds "new" at this point. Cancel must drop it: the store keeps "old", no
        // session is opened and the menu stays.
        click(app, CREATE_CANCEL);
        EXPECT_EQ(menu.createGamePopup(), nullptr);
        EXPECT_EQ(store.gameName().view(), "old") << "the create popup cancelled changes nothing";
        EXPECT_FALSE(NetNetwork::instance().isSessionOpen());
        EXPECT_FALSE(menu.isFinished());
    });
}

TEST(VLGuiQBMPGameSelectMenu, CancellingTheAddressOrTheMenuBeforeAConnectionChangesNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        NetNetwork& network = NetNetwork::instance();
        // release() hands the game selection context over to the flow, which from here on runs it
        // and the contexts that follow it.
        Flow flow(chooseConnection(app, "Hana").release(), app);
        // After the data, which give the demo's port.
        network.setConnectionOptions({string("far.example"), string("2350")});
        ASSERT_EQ(flow.current(), "VLGuiQBMPGameSelectMenuContext");
        const auto& menu = screenOf<VLGuiQBMPGameSelectMenu>(flow.sequencer().context());
        app.frames(2);
        click(app, LIST_GAMES);
        ASSERT_NE(menu.tcpipPopup(), nullptr) << "TCP/IP asks for the host's address";
        EXPECT_EQ(menu.tcpipPopup()->text().view(), "far.example");
        typeInto(app, HOST_BOX, "127.0.0.9");
        EXPECT_EQ(menu.tcpipPopup()->text().view(), "127.0.0.9");
        screentest::picture("tcpip_popup");
        click(app, HOST_CANCEL);
        EXPECT_EQ(menu.tcpipPopup(), nullptr);
        EXPECT_EQ(network.connectionOptions().first.view(), "far.example");
        EXPECT_EQ(network.connectionOptions().second.view(), "2350");
        EXPECT_FALSE(network.isConnectionInitialised());

        // Back without a connection leads one screen back, to the connection type menu. The
        // connection state is read again there, after the game selection has been left.
        click(app, SELECTION_BACK);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPConnTypeMenuContext", 10));
        EXPECT_FALSE(network.isConnectionInitialised()) << "no connection was opened, none shut down";
    });
}

TEST(VLGuiQBMPGameSelectMenu, AnAddressGivenAgainReopensTheConnectionOnTheChosenProvider)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<GuiContext> pContext = chooseConnection(app, "Hana");
        ASSERT_NE(pContext, nullptr);
        NetNetwork& network = NetNetwork::instance();
        // The address is emptied so that the one found after the first round can only have come
        // from the popup.
        network.setConnectionOptions({string(""), string("")});
        const auto& menu = screenOf<VLGuiQBMPGameSelectMenu>(pContext.get());
        app.frames(2);
        // Twice: the second time the open connection is shut down, which forgets the provider.
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));
            // In round 0 the menu opens its first connection. In round 1 one is already open and
            // is replaced, so the provider has to be chosen again on the way; if that were left
            // out, the protocol check below would hold in round 0 and break in round 1.
            click(app, LIST_GAMES);
            ASSERT_NE(menu.tcpipPopup(), nullptr);
            typeInto(app, HOST_BOX, "127.0.0.1");
            app.tap(SDL_SCANCODE_RETURN);
            app.frames(3);
            EXPECT_EQ(menu.tcpipPopup(), nullptr);
            EXPECT_TRUE(network.isConnectionInitialised());
            EXPECT_EQ(network.protocol(), NetProtocol::TCPIP);
            EXPECT_EQ(network.connectionOptions().first.view(), "127.0.0.1");
        }
        EXPECT_EQ(listed(menu.listBox()), "") << "no host offers a game";
        // The connection from round 1 is still open here, so this is the counterpart of leaving
        // without one: Back has to shut it down. The context is held by the test and not by a
        // flow, so the finished menu can still be asked.
        click(app, SELECTION_BACK);
        EXPECT_TRUE(menu.isFinished());
        EXPECT_FALSE(network.isConnectionInitialised()) << "Back leaves the connection";
    });
}

namespace
{
// The name of the environment variable that marks a process as the joiner. The host's test sets it
// for the process it starts; without it the joiner's test skips itself, so an ordinary run of all
// tests does not play half a game.
constexpr const char* JOINER_ROLE = "VL2_QBMP_JOINER";

// No port in place of the demo data's: the host takes the first free port of this program's
// session range, the search asks every port of it.
void useSessionPortRange()
{
    // Both sides must call this, or they would look for each other on different ports. Its callers
    // do so after the connection type menu, because the loaded data bring a port of their own that
    // would replace an earlier call.
    NetNetwork::instance().setConnectionOptions({string(""), string("")});
}

// The joiner's side: "Jo", the host's address, the game "demo" listed, Join.
void joinAsJo(ScreenApp& app)
{
    // The joiner's half of the host and join test. An ASSERT returns from here and so ends the
    // child's screen early; the child then exits with a failure, which the host reports together
    // with its output.
    std::unique_ptr<GuiContext> pContext = chooseConnection(app, "Jo");
    ASSERT_NE(pContext, nullptr);
    useSessionPortRange();
    const auto& menu = screenOf<VLGuiQBMPGameSelectMenu>(pContext.get());
    app.frames(2);
    click(app, LIST_GAMES);
    ASSERT_NE(menu.tcpipPopup(), nullptr);
    typeInto(app, HOST_BOX, "127.0.0.1");
    // Return in the box acts as OK.
    app.tap(SDL_SCANCODE_RETURN);
    app.frames(3);
    EXPECT_EQ(menu.tcpipPopup(), nullptr);
    EXPECT_TRUE(NetNetwork::instance().isConnectionInitialised());
    // The time from the opened connection to the listed game is measured here and left in the
    // meeting file, from which the host prints it.
    const auto start = std::chrono::steady_clock::now();
    // The game may be listed only after several rounds of the menu's timed refresh, so the list is
    // polled over frames. The comparison is with the whole list: a second session on the same
    // ports would not match "demo".
    ASSERT_TRUE(framesUntil(app, [&] { return listed(menu.listBox()) == "demo"; })) << listed(menu.listBox());
    const double listedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(menu.listBox().selectedIndex(), 0u);
    app.frames(2);
    screentest::picture("joiner_listed");
    click(app, JOIN);
    ASSERT_TRUE(framesUntil(app, [&] { return menu.isFinished(); }));
    EXPECT_EQ(menu.exitCode(), VLGuiQBMPGameSelectMenu::JOINED);
    EXPECT_TRUE(NetNetwork::instance().isSessionOpen());
    EXPECT_FALSE(NetNetwork::instance().isHost());
    // Written whole: the host reads it once the file is there.
    const std::filesystem::path joined = testsupport::meetingFile("qbmp-joined");
    // The number goes into a neighbouring ".part" file first and is then renamed. The host looks
    // for the file's final name, so it finds either no file or a complete one, but not a file that
    // is still being written.
    testsupport::writeFile(joined.string() + ".part", std::to_string(listedAfter));
    std::filesystem::rename(joined.string() + ".part", joined);
    // In the session until the host has seen it.
    const auto end = std::chrono::steady_clock::now() + patience;
    // The menu has finished, so this loop serves the network itself instead of drawing frames.
    // Leaving at once could take "Jo" out of the session before the host has found both names in
    // its player list.
    while (!testsupport::hasMeeting("qbmp-end") && std::chrono::steady_clock::now() < end)
    {
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(5ms);
    }
}
} // namespace

TEST(QBMPJoinerChild, Run)
{
    // The test is part of the same program as the host's test, so it is also met in ordinary runs,
    // where the variable is missing and it steps aside.
    if (!std::getenv(JOINER_ROLE))
        GTEST_SKIP() << "runs as the joiner of the host and join test";
    screentest::runScreen(joinAsJo);
}

// The host's half. It creates the session first and only then starts the joiner, which is this
// same program with a filter for one test. The two sides meet through files: "qbmp-joined" from
// the joiner, "qbmp-end" from the host.
TEST(VLGuiQBMPGameSelectMenu, AHostCreatesDemoAndAJoinerInAProcessOfItsOwnListsAndJoinsIt)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<GuiContext> pContext = chooseConnection(app, "Hana");
        ASSERT_NE(pContext, nullptr);
        useSessionPortRange();
        const auto& menu = screenOf<VLGuiQBMPGameSelectMenu>(pContext.get());
        // A second pointer to the same context in its real type, needed to reach its data store;
        // the ownership stays with pContext.
        auto* pSelection = static_cast<VLGuiQBMPGameSelectMenuContext*>(pContext.get());
        app.frames(2);
        click(app, CREATE);
        ASSERT_NE(menu.createGamePopup(), nullptr);
        typeInto(app, GAME_NAME_BOX, "demo");
        screentest::picture("host_create_game_popup");
        click(app, CREATE_OK);
        ASSERT_TRUE(framesUntil(app, [&] { return menu.isFinished(); }));
        // The menu finishes first and its context follows within the next frames, so the context
        // is asked only after these two.
        app.frames(2);
        EXPECT_TRUE(pContext->isFinished()) << "the options menu follows";
        EXPECT_EQ(menu.exitCode(), VLGuiQBMPGameSelectMenu::HOSTING);
        NetNetwork& network = NetNetwork::instance();
        EXPECT_TRUE(network.isSessionOpen());
        EXPECT_TRUE(network.isHost());
        EXPECT_EQ(pSelection->dataStore()->gameName().view(), "demo");

        // The joiner: settings of its own, the same session port range.
        const std::filesystem::path own = testsupport::testRoot() / "joiner";
        for (const char* folder : {"config", "cache", "data"})
            std::filesystem::create_directories(own / folder);
        const std::vector<std::string> environment = {
            std::string(JOINER_ROLE) + "=1", "VL2_TEST_CHILD=1", "VELMORA2_CONFIG_DIR=" + (own / "config").string(),
            "VELMORA2_CACHE_DIR=" + (own / "cache").string(), "VELMORA2_DATA_DIR=" + (own / "data").string()};
        // runProgram returns when the child has ended, so it runs on a thread of its own while
        // this one goes on serving the session the child wants to join. The environment is
        // captured by value and the output is local to the thread, so the two threads share
        // nothing. "/proc/self/exe" is Linux's name for the running program.
        auto joiner = std::async(std::launch::async, [environment] {
            std::string out;
            const int code =
                testsupport::runProgram({"/proc/self/exe", "--gtest_filter=QBMPJoinerChild.Run"}, environment, &out);
            return std::make_pair(code, out);
        });
        // Asking this question also does the host's work: it handles the waiting messages and
        // renews the player list before reading it. The polling loop below has an empty body for
        // that reason, and the joiner could not get in if the loop only slept.
        const auto hasPlayers = [&] {
            network.processMessages();
            network.enumeratePlayers();
            bool hana = false, jo = false;
            for (const NetPlayerInfo& player : network.players())
            {
                hana = hana || player.name().view() == "Hana";
                jo = jo || player.name().view() == "Jo";
            }
            return hana && jo && testsupport::hasMeeting("qbmp-joined");
        };
        // Twice the patience, 180 s, because the child has to start up and go through its own
        // menus before it can join.
        const auto end = std::chrono::steady_clock::now() + 2 * patience;
        // Waiting 5 ms for the child serves as the pause between two polls and as the check that
        // it is still running. A child that ends early breaks the loop at once instead of letting
        // the host sit out the whole time.
        while (!hasPlayers() && std::chrono::steady_clock::now() < end &&
               joiner.wait_for(5ms) != std::future_status::ready)
        {
        }
        EXPECT_TRUE(hasPlayers()) << "the host's player list holds both names";
        // Without the joiner's success there is no file to read, so its presence is checked before
        // the time is printed.
        if (testsupport::hasMeeting("qbmp-joined"))
            std::cout << "the joiner listed the game " << testsupport::readFile(testsupport::meetingFile("qbmp-joined"))
                      << " s after opening its connection" << std::endl;
        // The signal must come before get(), which blocks until the child has ended: the child
        // stays in the session until it sees the signal, and without it both would wait until its
        // patience has run out.
        testsupport::signalMeeting("qbmp-end");
        const auto [code, output] = joiner.get();
        EXPECT_EQ(code, 0) << output;
        pContext.reset();
    });
}

// The lobby: the options menu of the host and of a client.
namespace
{
// This string is the name of the child's environment variable and, in startLobbyChild, also the
// name of its settings folder. The roles must therefore differ from one another and be fit for
// both uses.
constexpr const char* LOBBY_CLIENT_ROLE = "VL2_QBMP_LOBBY_CLIENT";
// The eight slots stand in two rows of four. The columns are window coordinates, while the rows
// are counted from the bottom of the 480 high dialog and are turned round in portraitOf and
// lockOf.
constexpr int SLOT_COLUMNS[] = {50, 150, 250, 350};
constexpr int SLOT_ROWS[] = {425, 290};
constexpr Spot LOBBY_CANCEL{470, 258}, LOBBY_PROCEED{470, 218};

// The remainder by 4 picks the column and the quotient the row, so the slot must be 0 to 7. Slot 2
// is column 250 and row 425, hence the window point {250, 55}; slot 5 is {150, 190}.
Spot portraitOf(int slot)
{
    return {SLOT_COLUMNS[slot % 4], 480 - SLOT_ROWS[slot / 4]};
}

// The lock sits 46 to the right of the portrait's point and 34 above it, which in window
// coordinates means a smaller y. Slot 2 gives {296, 21}.
Spot lockOf(int slot)
{
    return {SLOT_COLUMNS[slot % 4] + 46, 480 - (SLOT_ROWS[slot / 4] + 34)};
}

// Valid only while the flow stands on the options menu. A visit to the map screen builds a new
// options menu on the way back, so callers must fetch the reference again afterwards.
const VLGuiQBMPOptionsMenu& lobbyOf(const Flow& flow)
{
    return screenOf<VLGuiQBMPOptionsMenu>(flow.sequencer().context());
}

// The context must be the options menu's, as the cast is not checked. Unlike the screen, the store
// is handed on from context to context: tests keep this reference through the map screen and into
// the set-up and still read current values from it.
VLGuiMultiplayerDataStore& storeOf(const Flow& flow)
{
    return *static_cast<const VLGuiQBMPOptionsMenuContext*>(flow.sequencer().context())->dataStore();
}

// Searches all the records, because they are keyed by player id and not by slot. A free slot gives
// null. The pointer leads into the store, so it is asked for anew after a click that may have
// removed or replaced the record.
const VLGuiMultiplayerPlayerData* recordInSlot(const VLGuiMultiplayerDataStore& store, std::uint32_t slot)
{
    for (const auto& [id, record] : store.players())
        if (record.playerSlotDesignation == slot)
            return &record;
    return nullptr;
}

bool contains(const string& text, std::string_view part)
{
    return text.view().find(part) != std::string_view::npos;
}

// From the connection type menu to hosting "demo": the flow stands on the host's options menu.
void hostDemo(ScreenApp& app, Flow& flow)
{
    // The assertions in here leave only this function, not the test that called it. Callers
    // therefore check the current context or HasFatalFailure right afterwards, before they cast
    // the context to the options menu's.
    ASSERT_EQ(flow.current(), "VLGuiQBMPGameSelectMenuContext");
    useSessionPortRange();
    const auto& menu = screenOf<VLGuiQBMPGameSelectMenu>(flow.sequencer().context());
    app.frames(2);
    click(app, CREATE);
    ASSERT_NE(menu.createGamePopup(), nullptr);
    typeInto(app, GAME_NAME_BOX, "demo");
    click(app, CREATE_OK);
    // The bound is far above the 10 used between plain menus, since a session has to be opened on
    // the way here.
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPOptionsMenuContext", 600));
    app.moveMouse(630, 240);
    app.frames(3);
}
} // namespace

// Goes through the host's slots without any second process: a computer player added, a lock
// toggled, a locked slot filled and a computer player removed by its lock, then out by way of the
// question. Proceed has to stay disabled throughout, as no second human ever arrives.
TEST(VLGuiQBMPOptionsMenu, AHostAloneAddsAndRemovesComputerPlayersCannotStartAndLeavesOnYes)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        EXPECT_TRUE(lobby.isHost());
        ASSERT_EQ(store.players().size(), 1u) << "the host's own record arrived while the screen was built";
        EXPECT_EQ(store.players().begin()->second.preplayStatus, 1u) << "the host counts as ready";
        const string& hostName = lobby.slot(0).nameText();
        EXPECT_TRUE(contains(hostName, "<colour:green>")) << hostName;
        EXPECT_TRUE(contains(hostName, "Hana")) << hostName;
        EXPECT_TRUE(lobby.proceedButton().isDisabled());
        // The same text number as in the test with a client that is not ready yet; with a ready
        // client the host's button shows 10248. The number thus tells the blocked state from the
        // startable one, along with the button being disabled.
        EXPECT_EQ(lobby.proceedText(), 10252u);
        EXPECT_EQ(lobby.currentMapText().view(), "Broadfield Homesteads") << "the set-up's default map";
        EXPECT_TRUE(contains(lobby.messageDisplay().shownText(), "Welcome")) << lobby.messageDisplay().shownText();
        screentest::picture("lobby_host_alone");

        // An empty open slot: a computer player, ready; still nobody to start with.
        click(app, portraitOf(2));
        const VLGuiMultiplayerPlayerData* pComputer = recordInSlot(store, 2);
        ASSERT_NE(pComputer, nullptr);
        EXPECT_EQ(pComputer->isAI, 1u);
        EXPECT_EQ(pComputer->preplayStatus, 1u);
        EXPECT_NE(lobby.slot(2).player(), nullptr);
        EXPECT_TRUE(contains(lobby.slot(2).nameText(), "(CPU)")) << lobby.slot(2).nameText();
        EXPECT_TRUE(lobby.proceedButton().isDisabled()) << "computer players alone cannot start a game";

        // An empty slot's lock only toggles it; a click on a locked slot unlocks it with a player.
        click(app, lockOf(3));
        // The click on the lock of an empty slot changes its state and adds nobody. The click on
        // the closed slot's portrait after it does two things at once: it opens the slot and puts
        // a computer player in.
        EXPECT_EQ(store.slotState(3), VLGuiMultiplayerDataStore::SLOT_CLOSED);
        EXPECT_EQ(recordInSlot(store, 3), nullptr);
        EXPECT_EQ(lobby.slot(3).lockKey().view(), "qb_lock_locked");
        click(app, portraitOf(3));
        EXPECT_EQ(store.slotState(3), VLGuiMultiplayerDataStore::SLOT_OPEN);
        ASSERT_NE(recordInSlot(store, 3), nullptr);
        EXPECT_EQ(recordInSlot(store, 3)->isAI, 1u);
        screentest::picture("lobby_host_computer_players");

        // The lock of a computer player's slot removes it and locks the slot.
        click(app, lockOf(2));
        // For an occupied slot the lock does both steps: the record goes and the slot closes, so
        // the same click that only toggles an empty slot also throws out a player here.
        EXPECT_EQ(recordInSlot(store, 2), nullptr);
        EXPECT_EQ(store.slotState(2), VLGuiMultiplayerDataStore::SLOT_CLOSED);
        EXPECT_EQ(lobby.slot(2).player(), nullptr);

        // Escape asks; Yes leaves for the game selection with the computer players gone.
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(3);
        ASSERT_NE(lobby.popup(), nullptr);
        EXPECT_FALSE(lobby.isFinished());
        screentest::picture("lobby_host_leave_question");
        // The computer player in slot 3 is still in the store at this moment. Yes has to take it
        // out on leaving, which the loop over the records checks once the game selection is back.
        click(app, frontendtest::YES);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 60));
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised()) << "the network is shut down";
        const auto* pSelection = static_cast<const VLGuiQBMPGameSelectMenuContext*>(flow.sequencer().context());
        for (const auto& [id, record] : pSelection->dataStore()->players())
            EXPECT_EQ(record.isAI, 0u) << "computer player " << id << " stayed";
    });
}

// A store that has lost the local player's record, with two other players ready: the host's
// Proceed starts the set-up, which finds no record to make a character from and leaves the session
// for the game selection.
TEST(VLGuiQBMPOptionsMenu, ProceedWithoutARecordOfTheLocalPlayerLeavesTheSessionForTheGameSelection)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        // The id is read before the record goes and then serves as the base for the invented ones,
        // so that they cannot collide with the local player's. With slots 1 and 2 the ids are
        // local + 101 and local + 102.
        const std::uint32_t local = NetNetwork::instance().localPlayerId();
        store.removePlayer(local);
        for (const std::uint32_t slot : {1u, 2u})
        {
            // The two records differ in race (2 and 3) and in wizard (0 and 1), and both carry
            // status 1, so they do not clash and Proceed becomes available.
            VLGuiMultiplayerPlayerData other(local + 100 + slot);
            other.race = slot + 1;
            other.wizardMesh = std::uint8_t(slot - 1);
            other.preplayStatus = 1;
            other.playerSlotDesignation = slot;
            store.setPlayer(other);
        }
        // The records were put in by hand and not by a message, so the notification that makes the
        // lobby read the store again has to be given by hand as well.
        store.notifyChanged();
        app.frames(3);
        ASSERT_FALSE(lobbyOf(flow).proceedButton().isDisabled()) << "two players, both ready";
        click(app, LOBBY_PROCEED);
        // The set-up has no local record to work with and gives up by itself; no further click is
        // needed to come back to the game selection.
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 60));
        EXPECT_FALSE(NetNetwork::instance().isSessionOpen()) << "the session is left";
        const auto* pSelection = static_cast<const VLGuiQBMPGameSelectMenuContext*>(flow.sequencer().context());
        EXPECT_FALSE(pSelection->dataStore()->castOfCharacters().hasPcCharacter()) << "no character was made";
        app.frames(2);
        screentest::picture("set_up_without_the_local_record");
    });
}

namespace
{
// The client's side: "Jo" joins "demo"; in its options menu it marks itself ready, and once the
// host has removed it, its message closes by itself and the game selection follows.
// From the game selection to the client's options menu of "demo", both slots shown.
void joinDemo(ScreenApp& app, Flow& flow)
{
    // Shared by all the clients that run a flow. Its assertions leave only this function, so
    // callers test HasFatalFailure or the current context before they use the options menu.
    useSessionPortRange();
    const auto& menu = screenOf<VLGuiQBMPGameSelectMenu>(flow.sequencer().context());
    app.frames(2);
    click(app, LIST_GAMES);
    ASSERT_NE(menu.tcpipPopup(), nullptr);
    typeInto(app, HOST_BOX, "127.0.0.1");
    app.tap(SDL_SCANCODE_RETURN);
    app.frames(3);
    // The host may still be starting when the client searches, so the list is polled until the
    // game appears.
    ASSERT_TRUE(framesUntil(app, [&] { return listed(menu.listBox()) == "demo"; }));
    click(app, JOIN);
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPOptionsMenuContext", 3000));
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    // The menu can be up before all the records have arrived. Waiting for slots 0 and 1, the
    // host's and this client's, lets the callers read names and buttons without a further wait.
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.slot(0).player() && lobby.slot(1).player(); }));
}

// The client's half of the ready and remove test. It tells the host when it has finished looking
// at its ready state, and again when it is back in the game selection, so that the removal cannot
// come in the middle of the checks.
void lobbyClient(ScreenApp& app)
{
    Flow flow(chooseConnection(app, "Jo").release(), app);
    joinDemo(app, flow);
    // A failed assertion in joinDemo returns here and not out of the test; going on would cast
    // whatever context is current to the options menu's.
    if (::testing::Test::HasFatalFailure())
        return;
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    EXPECT_FALSE(lobby.isHost());
    app.moveMouse(630, 240);
    app.frames(3);
    // The colour in front of a name carries its status: green for the host, who counts as ready,
    // and red for this client until it has clicked Proceed.
    EXPECT_TRUE(contains(lobby.slot(0).nameText(), "<colour:green>")) << lobby.slot(0).nameText();
    EXPECT_TRUE(contains(lobby.slot(0).nameText(), "Hana")) << lobby.slot(0).nameText();
    EXPECT_TRUE(contains(lobby.slot(1).nameText(), "<colour:red>")) << lobby.slot(1).nameText();
    // On a client the same button marks it ready, so it is enabled from the start, unlike the
    // host's. Its text number goes from 10560 to 10249 once the mark has taken effect, which is
    // what the wait below looks for.
    EXPECT_EQ(lobby.proceedText(), 10560u);
    EXPECT_FALSE(lobby.proceedButton().isDisabled());
    EXPECT_TRUE(lobby.list(VLGuiQBMPOptionsMenu::MAGIC_ITEMS_LIST).isDisabled());
    EXPECT_TRUE(lobby.slot(0).portraitButton().isDisabled()) << "the host's slot is not the client's to change";
    EXPECT_FALSE(lobby.slot(1).portraitButton().isDisabled()) << "its own slot is";
    EXPECT_TRUE(lobby.slot(2).portraitButton().isDisabled()) << "an empty slot";
    screentest::picture("lobby_client_not_ready");

    click(app, LOBBY_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.proceedText() == 10249u; }));
    EXPECT_TRUE(contains(lobby.slot(1).nameText(), "<colour:green>")) << lobby.slot(1).nameText();
    app.frames(2);
    screentest::picture("lobby_client_ready");
    // The host holds back its click on the lock until this signal, so the checks and the picture
    // above are done while the client is still in the session.
    testsupport::signalMeeting("lobby-client-ready");

    // Removed by the host: the message, closing by itself, then the game selection.
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.errorPopup() != nullptr; }));
    app.frames(2);
    screentest::picture("lobby_client_removed");
    // Nothing is clicked here: the flow can only reach the game selection if the message goes away
    // by itself.
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 3000));
    EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised());
    testsupport::signalMeeting("lobby-client-left");
}

using ChildRun = std::future<std::pair<int, std::string>>;

// The other process of a lobby test, with settings of its own and the same session port range.
ChildRun startLobbyChild(const char* role, const std::string& test)
{
    // The role names the folder, so two children of different roles do not share settings. Folders
    // that exist already are left as they are.
    const std::filesystem::path own = testsupport::testRoot() / role;
    for (const char* folder : {"config", "cache", "data"})
        std::filesystem::create_directories(own / folder);
    const std::vector<std::string> environment = {
        std::string(role) + "=1", "VL2_TEST_CHILD=1", "VELMORA2_CONFIG_DIR=" + (own / "config").string(),
        "VELMORA2_CACHE_DIR=" + (own / "cache").string(), "VELMORA2_DATA_DIR=" + (own / "data").string()};
    // The future of std::async waits for its thread when it is destroyed. A test that returns
    // early is therefore held up until the child has ended, which is why several failure branches
    // first give the signal the child is waiting for.
    return std::async(std::launch::async, [environment, test] {
        std::string out;
        const int code = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=" + test}, environment, &out);
        return std::make_pair(code, out);
    });
}

// Frames until the condition holds, the other process ends or a generous bound passes.
bool framesWhile(ScreenApp& app, ChildRun& child, const std::function<bool()>& condition)
{
    // The bound is three times the patience, 270 s. It seldom matters, because the loop also ends
    // as soon as the child does, so a child that fails shows up quickly and its output can be
    // printed.
    const auto end = std::chrono::steady_clock::now() + 3 * patience;
    while (!condition() && std::chrono::steady_clock::now() < end && child.wait_for(2ms) != std::future_status::ready)
        app.frame();
    // Asked again because the child may have met the condition as its last act, for example by
    // giving a signal and then ending. The future must still be valid, so this function cannot be
    // used after get(); waits that follow a get() go through framesUntil.
    return condition();
}
} // namespace

TEST(QBMPLobbyClientChild, Run)
{
    if (!std::getenv(LOBBY_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the lobby test";
    screentest::runScreen(lobbyClient);
}

// The host's half. Each step waits for the record or the signal that shows the client has got
// there: joined, ready, removed, gone. The same Proceed button is followed from disabled to
// enabled and back to disabled.
TEST(VLGuiQBMPOptionsMenu, AClientInAProcessOfItsOwnMarksItselfReadyAndTheHostMayThenStartOrRemoveIt)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        VLGuiMultiplayerDataStore& store = storeOf(flow);

        auto client = startLobbyChild(LOBBY_CLIENT_ROLE, "QBMPLobbyClientChild.Run");
        const auto waitFor = [&](const std::function<bool()>& condition) { return framesWhile(app, client, condition); };

        ASSERT_TRUE(waitFor([&] { return lobby.slot(1).player() != nullptr; })) << "the client's record";
        EXPECT_TRUE(contains(lobby.slot(1).nameText(), "<colour:red>")) << lobby.slot(1).nameText();
        EXPECT_TRUE(contains(lobby.slot(1).nameText(), "Jo")) << lobby.slot(1).nameText();
        EXPECT_TRUE(lobby.proceedButton().isDisabled());
        EXPECT_EQ(lobby.proceedText(), 10252u);
        EXPECT_TRUE(lobby.slot(1).portraitButton().isDisabled()) << "the client's wizard is the client's";
        app.frames(2);
        screentest::picture("lobby_host_client_not_ready");

        // The client's ready record enables Proceed at the notification that follows it.
        EXPECT_TRUE(waitFor([&] { return !lobby.proceedButton().isDisabled(); }));
        EXPECT_EQ(lobby.proceedText(), 10248u);
        EXPECT_TRUE(waitFor([] { return testsupport::hasMeeting("lobby-client-ready"); }));
        app.frames(2);
        screentest::picture("lobby_host_client_ready");

        // The lock on the client's slot removes the client.
        const std::uint32_t clientId = lobby.slot(1).player()->id;
        click(app, lockOf(1));
        EXPECT_TRUE(waitFor([&] { return store.players().count(clientId) == 0; }));
        EXPECT_EQ(store.slotState(1), VLGuiMultiplayerDataStore::SLOT_CLOSED);
        EXPECT_TRUE(waitFor([&] { return lobby.proceedButton().isDisabled(); }));
        // The client's last signal comes when it is back in its game selection, so the host keeps
        // drawing frames, and with them serving the session, until the client has got through its
        // message.
        EXPECT_TRUE(waitFor([] { return testsupport::hasMeeting("lobby-client-left"); }));
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

namespace
{
// The third entry of the magic items list.
constexpr Spot LOBBY_CHANGE_MAP{520, 120};
// The second entry of the magic items list: random items.
Spot randomItemsEntry()
{
    // Entries count from 0, so 1 is the second one. The point comes from the dialog's own layout
    // by name, which spares this list the fixed coordinates used for the buttons.
    return ft::listEntrySpot("Quick_Battle_Options_Menu", "Magic_Items_List_Box_Frame", 1);
}
// Change Map, the cycle button until the map of the index shows (the default is the last map),
// Select: the battles of these tests are greenvale's, whose scenario needs no prop models.
void chooseMap(ScreenApp& app, Flow& flow, std::uint32_t index);
constexpr Spot MAP_CYCLE{440, 140}, MAP_SELECT{400, 456}, MAP_CANCEL{240, 456}, PLACES_OF_POWER_HIGH_END{432, 310};

// Used for the host's map screen as well as for the client's view of the maps, whose contexts have
// different names but both show this menu.
const VLGuiChangeMapMenu& mapMenuOf(const Flow& flow)
{
    return screenOf<VLGuiChangeMapMenu>(flow.sequencer().context());
}

void chooseMap(ScreenApp& app, Flow& flow, std::uint32_t index)
{
    click(app, LOBBY_CHANGE_MAP);
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPChangeMapMenuContext", 60));
    // Three clicks are enough to go once round the three multiplayer maps. From the default, index
    // 2, the button leads to 0 and then to 1, so index 0 takes one click and index 1 two. The
    // limit makes an index that is not offered fail at the assertion below instead of cycling for
    // ever.
    for (std::size_t cycles = 0; cycles < 3 && std::uint32_t(mapMenuOf(flow).mapIndex()) != index; ++cycles)
        click(app, MAP_CYCLE);
    ASSERT_EQ(std::uint32_t(mapMenuOf(flow).mapIndex()), index);
    click(app, MAP_SELECT);
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPOptionsMenuContext", 60));
}
} // namespace

// The random seed serves as the witness of sending throughout: it changes with each change that
// goes out to the session, so a new value means "sent" and an unchanged one "nothing sent". No
// second process is needed for that.
TEST(VLGuiQBMPOptionsMenu, AHostsSettingsTakeEffectAtOnceTheChatKeepsEscapeAndTheMapScreenSendsOnlyChanges)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        {
            const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
            VLGuiMultiplayerDataStore& store = storeOf(flow);
            using Menu = VLGuiQBMPOptionsMenu;

            // In character (the default) the magic items slider and the three talisman sliders are
            // off; random items bring them on.
            const Menu::Slider itemSliders[] = {Menu::MAGIC_ITEMS, Menu::CHAOS_TALISMANS, Menu::NEUTRAL_TALISMANS,
                                                Menu::LAW_TALISMANS};
            EXPECT_EQ(store.magicItemsType(), 2u);
            for (const Menu::Slider off : itemSliders)
                EXPECT_TRUE(lobby.slider(off).isDisabled()) << off;
            EXPECT_FALSE(lobby.slider(Menu::MANA_LEVEL).isDisabled()) << "fixed statistics keep their sliders";
            // Taken just before the click, so that a different value afterwards can only stem from
            // the choice of random items.
            const std::uint32_t seed = store.randomSeed();
            click(app, randomItemsEntry());
            EXPECT_EQ(store.magicItemsType(), 1u);
            EXPECT_NE(store.randomSeed(), seed) << "the change went to everybody";
            for (const Menu::Slider on : itemSliders)
                EXPECT_FALSE(lobby.slider(on).isDisabled()) << on;
            app.moveMouse(630, 240);
            app.frames(2);
            screentest::picture("lobby_host_random_items");

            // Escape with the chat line focused closes the line only.
            app.tap(SDL_SCANCODE_F4);
            app.frames(1);
            // The pointer moves while the chat line is open, and the line must keep the focus all
            // the same; the Escape below is meant for a focused line.
            app.moveMouse(630, 230);
            app.frames(2);
            EXPECT_TRUE(lobby.messageDisplay().chatLine()->isOpen());
            ASSERT_TRUE(lobby.messageDisplay().chatLine()->hasFocus());
            screentest::picture("lobby_host_chat_open");
            app.tap(SDL_SCANCODE_ESCAPE);
            app.frames(2);
            EXPECT_FALSE(lobby.messageDisplay().chatLine()->isOpen());
            EXPECT_EQ(lobby.popup(), nullptr) << "no question while the chat line had the focus";
            EXPECT_FALSE(lobby.isFinished());
        }

        // Change Map: a slider move is in the store and sent at once; Select without another map
        // sends nothing more.
        click(app, LOBBY_CHANGE_MAP);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPChangeMapMenuContext", 60));
        // The options menu's context has been left, so the store is reached through the map
        // screen's context. The reference is used further after the flow has gone back to the
        // options.
        VLGuiMultiplayerDataStore& store =
            *static_cast<const VLGuiQBMPChangeMapMenuContext*>(flow.sequencer().context())->dataStore();
        {
            const VLGuiChangeMapMenu& maps = mapMenuOf(flow);
            EXPECT_EQ(maps.mode(), VLGuiChangeMapMenu::MULTIPLAYER_HOST);
            EXPECT_EQ(maps.mapsList().size(), 3u) << "the multiplayer maps";
            EXPECT_FALSE(maps.selectButton().isDisabled());
            // Both values are read before the click on the slider. The store's own number must
            // rise and the seed must change already now, without Select.
            const std::uint32_t places = store.placesOfPower();
            const std::uint32_t seed = store.randomSeed();
            click(app, PLACES_OF_POWER_HIGH_END);
            EXPECT_GT(store.placesOfPower(), places);
            EXPECT_NE(store.randomSeed(), seed) << "sent at once";
            app.moveMouse(630, 240);
            app.frames(2);
            screentest::picture("change_map_host");
            // The seed as it stands after the slider's sending. Select has no new map to report,
            // so this value must still be there back in the options menu.
            const std::uint32_t sentSeed = store.randomSeed();
            click(app, MAP_SELECT);
            ASSERT_TRUE(flow.runUntil("VLGuiQBMPOptionsMenuContext", 60));
            EXPECT_EQ(store.randomSeed(), sentSeed) << "Select without another map sends nothing";
        }

        // Another map: sent on Select, and the options show it.
        click(app, LOBBY_CHANGE_MAP);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPChangeMapMenuContext", 60));
        click(app, MAP_CYCLE);
        EXPECT_EQ(mapMenuOf(flow).mapIndex(), 0) << "from the last map round to the first";
        // Read after the button has been cycled and before Select, so the comparison below covers
        // Select alone.
        const std::uint32_t seed = store.randomSeed();
        click(app, MAP_SELECT);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPOptionsMenuContext", 60));
        EXPECT_EQ(store.scenarioIndex(), 0u);
        EXPECT_NE(store.randomSeed(), seed);
        EXPECT_EQ(lobbyOf(flow).currentMapText().view(), "Greenvale Crossing");
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("lobby_host_second_map");
    });
}

namespace
{
// The two sides played by children in the next two tests; each is the name of the environment
// variable that its child's test looks for.
constexpr const char* VIEW_CLIENT_ROLE = "VL2_QBMP_VIEW_CLIENT";
constexpr const char* DYING_HOST_ROLE = "VL2_QBMP_DYING_HOST";
// The two ends of the lives slider's trough (third of the first column).
// Near the two ends of the lives slider's groove.
Spot livesEnd(bool high)
{
    // The points lie 4 percent inside the ends of the groove. The caller picks the end away from
    // the current value, so that the click is bound to change it.
    return ft::sliderSpot("Quick_Battle_Options_Menu", "Lives_Slider", high ? 0.96f : 0.04f);
}

// The client of the host's changes: it sees a host's slider move, views the maps while the host
// picks another, marks itself ready and asks to leave, which the host's start overtakes.
// The portmanteau's "Proceed_Button" (tools/make-portmanteau-art.py).
constexpr Spot PORTMANTEAU_PROCEED{575, 450};

// The character menu or the portmanteau that the start of the set-up leads to.
bool inSetUp(const Flow& flow)
{
    // Which of the two follows depends on the statistics setting: fixed statistics lead straight
    // to the portmanteau, bought ones to the character menu first. Tests that do not care which it
    // is ask here.
    const std::string current = flow.current();
    return current == "VLGuiQBMPCharacterMenuContext" || current == "VLGuiQBMPPortmanteauContext";
}

// Whether the store holds the count of human records, each with the status.
bool humansAt(const VLGuiMultiplayerDataStore& store, std::uint32_t status, std::size_t count)
{
    // Computer players are passed over. One human with another status makes the answer false at
    // once, and the number must match exactly: humansAt(store, 3, 2) holds for two humans at
    // status 3, and not while one is still at 1. Status 2 is used for the character menu and 3 for
    // the portmanteau.
    std::size_t humans = 0;
    for (const auto& [id, record] : store.players())
        if (record.isAI == 0)
        {
            if (record.preplayStatus != status)
                return false;
            ++humans;
        }
    return humans == count;
}

// Ends this process as a kill would, without a word to the session.
[[noreturn]] void killSelf()
{
    // SIGKILL leaves no time for anything, so the buffered output is written out first; otherwise
    // the parent would lose what the child had reported.
    std::fflush(nullptr);
    // The signal cannot be caught, so no destructor and no leave message runs and the others see
    // nothing but a broken link. The parent gets -1 as the exit code. The line after it only keeps
    // the promise that this function does not return.
    std::raise(SIGKILL);
    std::_Exit(1);
}

// In the battle, the races of the host's computer player, the local human and the other human:
// the host runs the computer player with its class, a client only mirrors it, without one.
void expectRaces(const Flow& flow, bool host)
{
    const VLLogGameData& game =
        static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context())->ingame().gameData();
    // With one computer player and two humans, the host must count one each of PC, PC_REMOTE and
    // AI, and the client one each of PC, PC_REMOTE and AI_REMOTE. Races of other types are not
    // counted.
    int pc = 0, pcRemote = 0, ai = 0, aiRemote = 0;
    for (const VLLogRaceData* pRace : VLLogScenarioImpl::instance().logicalRaces())
    {
        // The class is looked up by race number in the game data. An empty name means no class,
        // which is right only for the mirrored computer player.
        const std::string className(game.raceWizardClass(int(pRace->raceNumber())).view());
        switch (pRace->raceType())
        {
        case VLLogRaceType::PC:
            ++pc;
            EXPECT_FALSE(className.empty()) << "the local human's class";
            break;
        case VLLogRaceType::PC_REMOTE:
            ++pcRemote;
            break;
        case VLLogRaceType::AI:
            ++ai;
            EXPECT_FALSE(className.empty()) << "the computer player's class on the host";
            break;
        case VLLogRaceType::AI_REMOTE:
            ++aiRemote;
            EXPECT_TRUE(className.empty()) << "no class for a mirrored computer player: " << className;
            break;
        }
    }
    EXPECT_EQ(pc, 1);
    EXPECT_EQ(pcRemote, 1);
    EXPECT_EQ(ai, host ? 1 : 0);
    EXPECT_EQ(aiRemote, host ? 0 : 1);
}

// The client's half of the map view test, in step with the host through signals: "view-joined"
// lets the host move the slider, "view-open" lets it change the map, "view-asking" lets it start.
// Later this side waits for "host-waiting" before it proceeds, and for "view-end" before it
// leaves.
void viewingClient(ScreenApp& app)
{
    Flow flow(chooseConnection(app, "Jo").release(), app);
    joinDemo(app, flow);
    if (::testing::Test::HasFatalFailure())
        return;
    using Menu = VLGuiQBMPOptionsMenu;
    {
        const Menu& lobby = lobbyOf(flow);
        const VLGuiMultiplayerDataStore& store = storeOf(flow);
        // Read before the signal is given. The host moves its slider as soon as it sees the
        // signal, and if the new value were taken for the starting one, the wait below would not
        // see a change.
        const std::uint32_t lives = store.lives();
        testsupport::signalMeeting("view-joined");
        // The host's move shows in the frame that brings its message.
        bool shownAtOnce = true;
        // The slider is compared inside the condition, at the first look that finds the store
        // changed. Comparing after the wait would be as good here, but any further frame in
        // between would hide a slider that lags behind the store.
        ASSERT_TRUE(framesUntil(app, [&] {
            if (store.lives() == lives)
                return false;
            shownAtOnce = lobby.slider(Menu::LIVES).value() == static_cast<int>(store.lives());
            return true;
        }));
        EXPECT_TRUE(shownAtOnce) << "lives " << store.lives() << " shown as " << lobby.slider(Menu::LIVES).value();
        EXPECT_TRUE(lobby.slider(Menu::LIVES).isDisabled());
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("lobby_client_host_moved_lives");
    }

    click(app, LOBBY_CHANGE_MAP);
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPViewMapsMenuContext", 60));
    {
        const VLGuiChangeMapMenu& maps = mapMenuOf(flow);
        EXPECT_EQ(maps.mode(), VLGuiChangeMapMenu::MULTIPLAYER_VIEW);
        EXPECT_TRUE(maps.selectButton().isDisabled());
        for (std::size_t i = 0; i < VLGuiChangeMapMenu::nLevels; ++i)
            EXPECT_TRUE(maps.slider(i).isDisabled()) << i;
        EXPECT_EQ(maps.mapIndex(), 2) << "the default map";
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("view_maps_client");
        // Given only once the view is open and its default map, index 2, has been checked, so that
        // the host's choice arrives while the maps are being looked at.
        testsupport::signalMeeting("view-open");
        ASSERT_TRUE(framesUntil(app, [&] { return maps.mapIndex() == 1; })) << "the host's new map";
        EXPECT_EQ(maps.mapsList().selectedIndex(), 1u);
        app.frames(2);
        screentest::picture("view_maps_client_host_changed");
    }
    app.tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(flow.runUntil("VLGuiQBMPOptionsMenuContext", 60));
    const Menu& lobby = lobbyOf(flow);
    EXPECT_EQ(lobby.currentMapText().view(), "Greenvale Ford");
    app.frames(2);
    screentest::picture("lobby_client_back_from_maps");
    click(app, LOBBY_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.proceedText() == 10249u; }))
        << lobby.proceedText() << " disabled " << lobby.proceedButton().isDisabled() << " status "
        << storeOf(flow).players().at(NetNetwork::instance().localPlayerId()).preplayStatus;
    app.moveMouse(630, 240);
    app.frames(2);
    // The question is opened and left unanswered. The signal after it tells the host to start, and
    // the set-up must then follow without a Yes or No from this side.
    app.tap(SDL_SCANCODE_ESCAPE);
    app.frames(2);
    ASSERT_NE(lobby.popup(), nullptr) << "the leave question";
    screentest::picture("lobby_client_leave_question");
    testsupport::signalMeeting("view-asking");
    // The start overtakes the question: the set-up follows.
    ASSERT_TRUE(framesUntil(app, [&] { return inSetUp(flow); })) << flow.current();
    app.frames(2);
    screentest::picture("setup_client");
    testsupport::signalMeeting("view-started");
    // The host proceeds first and waits; then this side proceeds, and both enter the battle.
    ASSERT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("host-waiting"); }));
    click(app, PORTMANTEAU_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiQBMPInGameContext"; })) << flow.current();
    app.frames(2);
    screentest::picture("battle_client");
    expectRaces(flow, false);
    testsupport::signalMeeting("client-in-battle");
    // In the session until the host has seen it.
    const auto end = std::chrono::steady_clock::now() + patience;
    // Frames go on so that the session is served while the host finishes its own checks; leaving
    // now would change the battle the host is looking at.
    while (!testsupport::hasMeeting("view-end") && std::chrono::steady_clock::now() < end)
        app.frame();
}

// A host that ends without a word once the client has joined.
void dyingHost(ScreenApp& app)
{
    // The host's half of the lost host test. It waits for the client's record and then for the
    // signal that the client's options menu is up, so that the loss hits the client in the lobby
    // and not on its way there.
    Flow flow(chooseConnection(app, "Hana").release(), app);
    hostDemo(app, flow);
    if (::testing::Test::HasFatalFailure())
        return;
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.slot(1).player() != nullptr; }));
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!testsupport::hasMeeting("host-may-die") && std::chrono::steady_clock::now() < end)
        app.frame();
    // _Exit runs no destructors and no exit handlers, so the session is not left in an orderly
    // way, and it flushes nothing, hence the flush before it. Unlike killSelf, the process ends
    // with code 0, which the parent expects.
    std::fflush(nullptr);
    std::_Exit(0);
}
} // namespace

TEST(QBMPViewClientChild, Run)
{
    if (!std::getenv(VIEW_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the map view test";
    screentest::runScreen(viewingClient);
}

TEST(QBMPDyingHostChild, Run)
{
    if (!std::getenv(DYING_HOST_ROLE))
        GTEST_SKIP() << "runs as the host of the lost host test";
    screentest::runScreen(dyingHost);
}

TEST(VLGuiQBMPOptionsMenu, TheHostsChangesReachAClientViewingTheMapsAndTheStartOvertakesItsLeaveQuestion)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        // A computer player of the host's, in slot 2; the client takes slot 1.
        click(app, portraitOf(2));
        ASSERT_NE(recordInSlot(storeOf(flow), 2), nullptr);
        auto client = startLobbyChild(VIEW_CLIENT_ROLE, "QBMPViewClientChild.Run");
        const auto waitFor = [&](const std::function<bool()>& condition) { return framesWhile(app, client, condition); };
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        {
            const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
            ASSERT_TRUE(waitFor([&] { return lobby.slot(1).player() && testsupport::hasMeeting("view-joined"); }));
            const std::uint32_t lives = store.lives();
            // A value below 5 is sent to the high end and any other to the low end, so the number
            // of lives changes whatever the default is.
            click(app, livesEnd(lives < 5));
            EXPECT_NE(store.lives(), lives);
            ASSERT_TRUE(waitFor([] { return testsupport::hasMeeting("view-open"); }));
        }
        // From the default, index 2, this takes two clicks on the cycle button. The client is
        // watching the maps by now and waits for index 1, the chosen one.
        chooseMap(app, flow, 1);
        EXPECT_EQ(store.scenarioIndex(), 1u);
        // Coming back from the map screen made a new options menu, so the lobby is fetched again;
        // the reference in the block above belonged to the old one.
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        // Both halves are needed: the signal says that the client has its leave question open, the
        // enabled button that its ready record has arrived here. In the failure branch the end
        // signal goes out first, because get() then waits for the child to finish.
        if (!waitFor([&] { return testsupport::hasMeeting("view-asking") && !lobby.proceedButton().isDisabled(); }))
        {
            testsupport::signalMeeting("view-end");
            const VLGuiMultiplayerPlayerData* pClient = recordInSlot(store, 1);
            ADD_FAILURE() << "the client asking, ready; its status here " << (pClient ? pClient->preplayStatus : 99)
                          << ", dropped " << store.messageBroker().droppedCount() << ": " << client.get().second;
            return;
        }
        EXPECT_EQ(lobby.proceedText(), 10248u);
        click(app, LOBBY_PROCEED);
        EXPECT_TRUE(waitFor([&] { return inSetUp(flow); })) << flow.current();
        app.frames(2);
        screentest::picture("setup_host");
        EXPECT_TRUE(waitFor([] { return testsupport::hasMeeting("view-started"); }));
        // Both in the portmanteau, as the host's records say.
        EXPECT_TRUE(waitFor([&] { return humansAt(store, 3, 2); }));
        click(app, PORTMANTEAU_PROCEED);
        ASSERT_TRUE(waitFor([&] { return flow.current() == "VLGuiQBMPGameLoadingContext"; })) << flow.current();
        {
            const VLGuiQBMPGameLoadingScreen& loading =
                *static_cast<const VLGuiQBMPGameLoadingContext*>(flow.sequencer().context())->screen();
            // The client is held back by the missing "host-waiting" signal, so this state lasts
            // for as long as the checks take: both slots are shown, and a portrait appears only
            // for the side that has loaded.
            EXPECT_TRUE(loading.waited()) << "the client is still in its portmanteau";
            EXPECT_EQ(std::string(loading.dialogName().c_str()), "Quick_Battle_Multiplayer_Game_Loading_Screen_Even");
            EXPECT_TRUE(loading.slot(0).isShowing());
            EXPECT_TRUE(loading.slot(1).isShowing());
            EXPECT_TRUE(loading.slot(0).portraitVisible()) << "the host has loaded";
            EXPECT_FALSE(loading.slot(1).portraitVisible()) << "the client has not";
            app.frames(2);
            screentest::picture("loading_host_waiting");
        }
        // From here the client proceeds as well, and the host's loading screen can go on to the
        // battle.
        testsupport::signalMeeting("host-waiting");
        EXPECT_TRUE(waitFor([&] { return flow.current() == "VLGuiQBMPInGameContext"; })) << flow.current();
        app.frames(2);
        screentest::picture("battle_host");
        expectRaces(flow, true);
        EXPECT_TRUE(waitFor([] { return testsupport::hasMeeting("client-in-battle"); }));
        testsupport::signalMeeting("view-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

TEST(VLGuiQBMPOptionsMenu, AHostThatEndsLeavesTheClientWithAMessageThatClosesByItselfThenTheGameSelection)
{
    screentest::runScreen([](ScreenApp& app) {
        // The roles are swapped here: the child is the host, and this process is the client whose
        // reaction to the loss is tested.
        auto host = startLobbyChild(DYING_HOST_ROLE, "QBMPDyingHostChild.Run");
        Flow flow(chooseConnection(app, "Jo").release(), app);
        // The host's game is listed once it is up.
        joinDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        testsupport::signalMeeting("host-may-die");
        // A loop of its own and not framesWhile: the child's end is the very event under test, and
        // framesWhile would stop at it, before the client had noticed the loss and put up its
        // message.
        const auto end = std::chrono::steady_clock::now() + 3 * patience;
        while (!lobby.errorPopup() && std::chrono::steady_clock::now() < end)
            app.frame();
        ASSERT_NE(lobby.errorPopup(), nullptr) << "the session lost";
        app.frames(2);
        screentest::picture("lobby_client_host_gone");
        // The message is left alone, so arriving at the game selection shows that it needs no
        // click.
        EXPECT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 3000)) << "the message closed by itself";
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised());
        const auto [code, output] = host.get();
        EXPECT_EQ(code, 0) << output;
    });
}

namespace
{
constexpr const char* KILLED_CLIENT_ROLE = "VL2_QBMP_KILLED_CLIENT";

// A client that is killed in its portmanteau while the host waits for it on the loading screen.
void killedClient(ScreenApp& app)
{
    // The client's half of the loading test. It marks itself ready, follows the host into the
    // set-up and then does nothing there, so that the host ends up waiting for it.
    Flow flow(chooseConnection(app, "Jo").release(), app);
    joinDemo(app, flow);
    if (::testing::Test::HasFatalFailure())
        return;
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    click(app, LOBBY_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.proceedText() == 10249u; }));
    ASSERT_TRUE(framesUntil(app, [&] { return inSetUp(flow); })) << flow.current();
    // The signal comes from the host's loading screen. Dying before it would end the client's part
    // in an earlier screen, which is not what the host's test is about.
    ASSERT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("host-waiting"); }));
    app.frames(2);
    screentest::picture("setup_client_before_kill");
    killSelf();
}
} // namespace

TEST(QBMPKilledClientChild, Run)
{
    if (!std::getenv(KILLED_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client killed in the loading test";
    screentest::runScreen(killedClient);
}

TEST(VLGuiQBMPGameLoading, AClientKilledWhileTheHostWaitsLeavesAMessageLineItsSlotClearsAndTheHostEntersTheBattle)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        auto client = startLobbyChild(KILLED_CLIENT_ROLE, "QBMPKilledClientChild.Run");
        const auto waitFor = [&](const std::function<bool()>& condition) { return framesWhile(app, client, condition); };
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        // The client marks itself ready by itself, so an enabled Proceed is enough to wait for. On
        // failure the signal is given first, so that a client still waiting for it does not hold
        // up get() below.
        if (!waitFor([&] { return lobby.slot(1).player() && !lobby.proceedButton().isDisabled(); }))
        {
            testsupport::signalMeeting("host-waiting");
            ADD_FAILURE() << "the client ready: " << client.get().second;
            return;
        }
        // Kept for later: after the kill the id is needed to show that the client's record has
        // gone from the battle's store, when no slot can name it any more.
        const std::uint32_t clientId = lobby.slot(1).player()->id;
        click(app, LOBBY_PROCEED);
        ASSERT_TRUE(waitFor([&] { return inSetUp(flow); })) << flow.current();
        EXPECT_TRUE(waitFor([&] { return humansAt(store, 3, 2); })) << "both in the portmanteau";
        click(app, PORTMANTEAU_PROCEED);
        ASSERT_TRUE(waitFor([&] { return flow.current() == "VLGuiQBMPGameLoadingContext"; })) << flow.current();
        const VLGuiQBMPGameLoadingScreen& loading =
            *static_cast<const VLGuiQBMPGameLoadingContext*>(flow.sequencer().context())->screen();
        ASSERT_TRUE(loading.waited());
        ASSERT_NE(loading.chat(), nullptr);
        EXPECT_EQ(loading.slot(1).playerId(), clientId);
        app.frames(2);
        screentest::picture("loading_host_before_kill");
        testsupport::signalMeeting("host-waiting");
        // get() blocks until the child is dead and no frame is drawn meanwhile. The host therefore
        // learns of the loss only in the frames below, where the loading screen is watched.
        const auto [code, output] = client.get();
        EXPECT_EQ(code, -1) << "killed: " << output;

        // The lost link ends the client's part: the loading screen clears its slot and says so
        // in a message line, then the battle follows.
        bool cleared = false;
        std::string notice;
        // The loading screen is gone once the battle starts, so it is read only while its context
        // is current, and the last values seen are kept. The wait is framesUntil because the
        // child's future has been used up by get().
        EXPECT_TRUE(framesUntil(app, [&] {
            if (flow.current() == "VLGuiQBMPGameLoadingContext")
            {
                cleared = !loading.slot(1).isShowing();
                notice = std::string(loading.chat()->display()->shownText().view());
            }
            return flow.current() == "VLGuiQBMPInGameContext";
        })) << flow.current();
        EXPECT_TRUE(cleared) << "the client's slot";
        EXPECT_NE(notice.find("Jo"), std::string::npos) << notice;
        const auto& battle = *static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context());
        EXPECT_EQ(battle.dataStore().players().count(clientId), 0u);
        app.frames(2);
        screentest::picture("battle_host_client_killed");
    });
}

namespace
{
constexpr const char* CHARACTER_HOST_ROLE = "VL2_QBMP_CHARACTER_HOST";
// The second entry of the statistics list: statistics bought in the character menu.
// The statistics list's second entry: configurable.
Spot boughtStatisticsEntry()
{
    // Entry 1 of this list, counted from 0, which the store then holds as statisticsAndTalisman 1.
    // It is the setting that puts the character menu in front of the portmanteau.
    return ft::listEntrySpot("Quick_Battle_Options_Menu", "Statistics_And_Talisman_List_Box_Frame", 1);
}

// A host of bought statistics: once both are in the character menu, as its records say, it is
// killed.
void characterHost(ScreenApp& app)
{
    // The host's half of the character menu test. It changes the statistics before it waits for a
    // ready client, goes into the character menu and dies there when the client's test says so.
    Flow flow(chooseConnection(app, "Hana").release(), app);
    hostDemo(app, flow);
    if (::testing::Test::HasFatalFailure())
        return;
    VLGuiMultiplayerDataStore& store = storeOf(flow);
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    click(app, boughtStatisticsEntry());
    ASSERT_EQ(store.statisticsAndTalisman(), 1u);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.slot(1).player() && !lobby.proceedButton().isDisabled(); }));
    click(app, LOBBY_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiQBMPCharacterMenuContext"; }))
        << flow.current();
    // Status 2 on both human records means that the client, too, has reached the character menu as
    // far as the host knows. The signal further down rests on this.
    ASSERT_TRUE(framesUntil(app, [&] { return humansAt(store, 2, 2); })) << "both in the character menu";
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture("character_menu_host");
    // A notice longer than the chat's width keeps all of its words, wrapped.
    const std::string notice = "System: Jo lost the connection to the session while the others bought.";
    // The notice is looked for at the end of the shown text, since other lines may stand before
    // it. A cut or a lost word at a line break would break the match.
    const std::string shown = frontendtest::shownNotice(app, notice);
    EXPECT_TRUE(shown.ends_with(notice)) << shown;
    screentest::picture("character_menu_host_long_notice");
    // Plain EXPECT failures count here as well. If the process killed itself after one, the parent
    // would see the expected -1 and miss the failure; returning instead lets the child end with a
    // failed test, and the missing signal makes the parent print its output.
    if (::testing::Test::HasFailure())
        return;
    testsupport::signalMeeting("host-saw-character-menus");
    ASSERT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("host-may-die"); }));
    killSelf();
}
} // namespace

TEST(QBMPCharacterHostChild, Run)
{
    if (!std::getenv(CHARACTER_HOST_ROLE))
        GTEST_SKIP() << "runs as the host killed in the character menu test";
    screentest::runScreen(characterHost);
}

TEST(VLGuiQBMPCharacterMenu, BoughtStatisticsTakeBothToTheCharacterMenuAndAKilledHostsPopupClosesByItselfAndEndsTheSession)
{
    screentest::runScreen([](ScreenApp& app) {
        // The child is the host again; this process plays the client that survives it.
        auto host = startLobbyChild(CHARACTER_HOST_ROLE, "QBMPCharacterHostChild.Run");
        Flow flow(chooseConnection(app, "Jo").release(), app);
        joinDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        {
            const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
            // The client waits until the host's setting has arrived before it marks itself ready.
            // Its Proceed is what lets the host start, so the start cannot come before both sides
            // have the same statistics setting.
            ASSERT_TRUE(framesWhile(app, host, [&] { return storeOf(flow).statisticsAndTalisman() == 1; }));
            click(app, LOBBY_PROCEED);
            ASSERT_TRUE(framesWhile(app, host, [&] { return lobby.proceedText() == 10249u; }));
        }
        ASSERT_TRUE(framesWhile(app, host, [&] { return flow.current() == "VLGuiQBMPCharacterMenuContext"; }))
            << flow.current();
        const auto& menuContext = *static_cast<const VLGuiQBMPCharacterMenuContext*>(flow.sequencer().context());
        // The setting is in minutes and the remaining time in seconds, hence the factor 60. The 10
        // s allow for the time that has run off since the menu opened.
        EXPECT_NEAR(menuContext.screen()->timeRemaining(), menuContext.dataStore()->selectionTime() * 60.0, 10.0)
            << "the full selection time";
        // The host did not get as far as its signal. It may still be waiting to be allowed to die,
        // so that is granted first; then its output tells what its records said.
        if (!framesWhile(app, host, [] { return testsupport::hasMeeting("host-saw-character-menus"); }))
        {
            testsupport::signalMeeting("host-may-die");
            ADD_FAILURE() << "the host's records: " << host.get().second;
            return;
        }
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("character_menu_client");
        testsupport::signalMeeting("host-may-die");
        const auto [code, output] = host.get();
        EXPECT_EQ(code, -1) << "killed: " << output;

        // The lost host's popup; it closes by itself, the network goes and the game selection follows.
        VLGuiSessionPopup& session = *menuContext.screen()->sessionPopup();
        ASSERT_TRUE(framesUntil(app, [&] { return session.popup() != nullptr; })) << "the session's popup";
        const std::uint32_t shown = session.shownStringId();
        EXPECT_TRUE(shown == 10015u || shown == 10491u) << shown;
        app.frames(2);
        screentest::picture("character_menu_client_host_gone");
        // Starts at -1, so a menu that was left without the code being seen fails the comparison
        // below. The code is read in the frames between the finish of the menu and the change of
        // context; the context's name is checked first because the menu goes with its context.
        int exitCode = -1;
        EXPECT_TRUE(framesUntil(app, [&] {
            if (flow.current() == "VLGuiQBMPCharacterMenuContext" && menuContext.screen()->isFinished())
                exitCode = menuContext.screen()->exitCode();
            return flow.current() == "VLGuiQBMPGameSelectMenuContext";
        })) << flow.current();
        EXPECT_EQ(exitCode, VLGuiQuickBattleCharacterMenu::NETWORK_POPUP_CLOSED);
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised()) << "the network is shut down";
        app.frames(2);
        screentest::picture("game_selection_client_after_host_gone");
    });
}

namespace
{
constexpr const char* PORTMANTEAU_HOST_ROLE = "VL2_QBMP_PORTMANTEAU_HOST";

// A host of fixed statistics: once both are in the portmanteau, as its records say, it is killed.
void portmanteauHost(ScreenApp& app)
{
    // The host's half of the portmanteau test. It leaves the settings alone: fixed statistics,
    // value 0, are the default and lead both sides to the portmanteau without a character menu.
    Flow flow(chooseConnection(app, "Hana").release(), app);
    hostDemo(app, flow);
    if (::testing::Test::HasFatalFailure())
        return;
    VLGuiMultiplayerDataStore& store = storeOf(flow);
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    ASSERT_EQ(store.statisticsAndTalisman(), 0u);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.slot(1).player() && !lobby.proceedButton().isDisabled(); }));
    click(app, LOBBY_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiQBMPPortmanteauContext"; })) << flow.current();
    ASSERT_TRUE(framesUntil(app, [&] { return humansAt(store, 3, 2); })) << "both in the portmanteau";
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture("portmanteau_host");
    // As in the character menu's host: a failure found so far must end this process as a failed
    // test and not as the kill that the parent expects.
    if (::testing::Test::HasFailure())
        return;
    testsupport::signalMeeting("host-saw-portmanteaus");
    ASSERT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("host-may-die"); }));
    killSelf();
}
} // namespace

TEST(QBMPPortmanteauHostChild, Run)
{
    if (!std::getenv(PORTMANTEAU_HOST_ROLE))
        GTEST_SKIP() << "runs as the host killed in the portmanteau test";
    screentest::runScreen(portmanteauHost);
}

// The same loss one screen further on. The client needs no wait for a setting here, since the host
// keeps the defaults, and marks itself ready as soon as it has joined.
TEST(VLGuiQBMPPortmanteau, AHostKilledWhileTheClientsPortmanteauShowsGivesAPopupThatEndsTheSessionWithExit1)
{
    screentest::runScreen([](ScreenApp& app) {
        auto host = startLobbyChild(PORTMANTEAU_HOST_ROLE, "QBMPPortmanteauHostChild.Run");
        Flow flow(chooseConnection(app, "Jo").release(), app);
        joinDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        {
            const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
            click(app, LOBBY_PROCEED);
            ASSERT_TRUE(framesWhile(app, host, [&] { return lobby.proceedText() == 10249u; }));
        }
        ASSERT_TRUE(framesWhile(app, host, [&] { return flow.current() == "VLGuiQBMPPortmanteauContext"; }))
            << flow.current();
        const auto& context = *static_cast<const VLGuiQBMPPortmanteauContext*>(flow.sequencer().context());
        // If the host ended or stalled before its signal, it is allowed to die so that get() can
        // return, and its output goes into the failure.
        if (!framesWhile(app, host, [] { return testsupport::hasMeeting("host-saw-portmanteaus"); }))
        {
            testsupport::signalMeeting("host-may-die");
            ADD_FAILURE() << "the host's records: " << host.get().second;
            return;
        }
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("portmanteau_client");
        testsupport::signalMeeting("host-may-die");
        const auto [code, output] = host.get();
        EXPECT_EQ(code, -1) << "killed: " << output;

        // The lost host's popup; it closes by itself, exit 1 leaves the session.
        VLGuiSessionPopup& session = *context.screen()->sessionPopup();
        ASSERT_TRUE(framesUntil(app, [&] { return session.popup() != nullptr; })) << "the session's popup";
        const std::uint32_t shown = session.shownStringId();
        EXPECT_TRUE(shown == 10015u || shown == 10491u) << shown;
        app.frames(2);
        screentest::picture("portmanteau_client_host_gone");
        int exitCode = -1;
        EXPECT_TRUE(framesUntil(app, [&] {
            // A negative code stands for a portmanteau that has not been left yet and is passed
            // over. The name check comes first, since the context must not be asked once the flow
            // has replaced it.
            if (flow.current() == "VLGuiQBMPPortmanteauContext" && context.exitCode() >= 0)
                exitCode = context.exitCode();
            return flow.current() == "VLGuiQBMPGameSelectMenuContext";
        })) << flow.current();
        EXPECT_EQ(exitCode, VLGuiPortmanteau::NETWORK_POPUP_CLOSED);
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised()) << "the network is shut down";
        app.frames(2);
        screentest::picture("game_selection_client_after_portmanteau_host_gone");
    });
}

namespace
{
constexpr const char* TIMED_CLIENT_ROLE = "VL2_QBMP_TIMED_CLIENT";
// The second entry of the win conditions list: a timed game.
// The win conditions list's second entry: timed score.
Spot timedGameEntry()
{
    // Entry 1, counted from 0; the store then holds winConditions 1, which the client waits for.
    return ft::listEntrySpot("Quick_Battle_Options_Menu", "Win_Conditions_List_Box_Frame", 1);
}

// The shared game folder's settings with a game time of one minute at the least and by default.
void useOneMinuteGames()
{
    // The path is relative to the working directory, which both processes use. The host rewrites
    // the file before it starts the client, and the client rewrites it with the same text, so the
    // order of the two does no harm.
    const std::filesystem::path file = std::filesystem::current_path() / "data" / "parmdata.dat";
    std::ifstream in(file);
    std::string text, line;
    // The whole file is read and closed before it is opened again for writing, which empties it.
    // getline takes off the line ends, so each line gets its own back; only a line that begins
    // with "game_time " and the space is exchanged.
    while (std::getline(in, line))
        text += (line.starts_with("game_time ") ? std::string("game_time 1 60 1") : line) + "\n";
    in.close();
    std::ofstream(file, std::ios::trunc) << text;
    // The loose copy, not the archive's.
    SysMetaFile::setUseMetaFile(false);
    // The reload must stand between the two switches: with the archive on, the parser would not
    // see the changed file, and the archive has to be on again for whatever is loaded later.
    VLPhysDataParser::instance().reload();
    SysMetaFile::setUseMetaFile(true);
    ASSERT_EQ(VLPhysDataParser::instance().generalData().gameTimeSetting().defaultValue, 1);
}

// The battle of a timed game: its countdown from 60 s and its end rule.
void expectTimedBattle(const Flow& flow)
{
    // The context must be the battle's. The game time of 1 minute gives a countdown that starts at
    // 60 s; 10 s of play on either side leave room for what has run off before the check.
    const auto& battle = *static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context());
    VLGuiIngameOverlay* pOverlay = battle.ingame().overlay();
    ASSERT_NE(pOverlay, nullptr);
    ASSERT_NE(pOverlay->countdownTimer(), nullptr);
    EXPECT_NEAR(pOverlay->countdownTimer()->remainingTime(), 60.0, 10.0);
    std::ostringstream rules;
    // The conditions manager prints its rules as text, and the rule of timed games is looked for
    // by name in that. It shows that the battle has a rule to end it and not just a clock on the
    // screen.
    rules << *SimManager::instance().pConditionsManager();
    EXPECT_NE(rules.str().find("MP_Timed_Game"), std::string::npos);
}

// Ended by scores: no time left and an outcome on the score sheet.
bool endedByScores()
{
    VLLogScenarioImpl& world = VLLogScenarioImpl::instance();
    // All three must hold: the time at exactly 0, a score sheet present and an outcome on it. The
    // sheet is tested before it is asked, as there may be none while the battle runs.
    return world.gameData().timeRemaining_ == 0.0 && world.scoreSheet() &&
           world.scoreSheet()->outcome() != VLLogScoreSheet::NOT_CONCLUDED;
}

// The client of a timed game: into the battle, then it waits for the host to end it.
void timedClient(ScreenApp& app)
{
    // The data must be changed before the first menu is built, so that this side reads the same
    // game time as the host. A failed assertion in it is caught by the HasFatalFailure check after
    // joinDemo.
    useOneMinuteGames();
    Flow flow(chooseConnection(app, "Jo").release(), app);
    joinDemo(app, flow);
    if (::testing::Test::HasFatalFailure())
        return;
    const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
    // The host has chosen the timed game before this process was started, but the setting still
    // has to arrive through the session, so it is waited for before the client marks itself ready.
    ASSERT_TRUE(framesUntil(app, [&] { return storeOf(flow).winConditions() == 1; }));
    EXPECT_EQ(storeOf(flow).gameTime(), 1u);
    click(app, LOBBY_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return lobby.proceedText() == 10249u; }));
    ASSERT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiQBMPPortmanteauContext"; })) << flow.current();
    click(app, PORTMANTEAU_PROCEED);
    ASSERT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiQBMPInGameContext"; })) << flow.current();
    expectTimedBattle(flow);
    app.frames(2);
    screentest::picture("timed_battle_client");
    testsupport::signalMeeting("timed-client-in-battle");
    // 270 s, which covers the minute of play and a slow machine. The client ends nothing itself:
    // it draws frames until the host's end of the game has reached it.
    const auto end = std::chrono::steady_clock::now() + 3 * patience;
    while (!endedByScores() && std::chrono::steady_clock::now() < end)
        app.frame();
    ASSERT_TRUE(endedByScores()) << "the host's end of the game";
    app.frames(2);
    screentest::picture("timed_battle_client_ended");
    testsupport::signalMeeting("timed-client-ended");
    // The client stays in the session until the host has seen its last signal, so that the host's
    // checks are not disturbed by a player leaving.
    ASSERT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("timed-end"); }));
}
} // namespace

TEST(QBMPTimedClientChild, Run)
{
    if (!std::getenv(TIMED_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the timed game test";
    screentest::runScreen(timedClient);
}

TEST(VLGuiQBMPGameLoading, ATimedGameOfAMinuteStartsBothBattlesWithItsCountdownAndTheHostEndsItByScoresOnBoth)
{
    screentest::runScreen([](ScreenApp& app) {
        // Before any screen, for the same reason as on the client. The assertion inside it leaves
        // only the helper, so the next line stops the test if the data did not take the change.
        useOneMinuteGames();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        Flow flow(chooseConnection(app, "Hana").release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        chooseMap(app, flow, 0);
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        // Chosen while the host is still alone, so the client finds the setting in place when it
        // joins.
        click(app, timedGameEntry());
        ASSERT_EQ(store.winConditions(), 1u);
        ASSERT_EQ(store.gameTime(), 1u) << "the game time's default";
        auto client = startLobbyChild(TIMED_CLIENT_ROLE, "QBMPTimedClientChild.Run");
        const auto waitFor = [&](const std::function<bool()>& condition) { return framesWhile(app, client, condition); };
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        if (!waitFor([&] { return lobby.slot(1).player() && !lobby.proceedButton().isDisabled(); }))
        {
            ADD_FAILURE() << "the client ready: " << client.get().second;
            return;
        }
        click(app, LOBBY_PROCEED);
        // Each side proceeds from its portmanteau when it gets there.
        ASSERT_TRUE(waitFor([&] { return flow.current() == "VLGuiQBMPPortmanteauContext"; })) << flow.current();
        // No signals order the two sides here: each clicks Proceed on arrival, and whichever is
        // first waits for the other on its loading screen.
        click(app, PORTMANTEAU_PROCEED);
        ASSERT_TRUE(waitFor([&] { return flow.current() == "VLGuiQBMPInGameContext"; })) << flow.current();
        expectTimedBattle(flow);
        app.frames(2);
        screentest::picture("timed_battle_host");
        EXPECT_TRUE(waitFor([] { return testsupport::hasMeeting("timed-client-in-battle"); }));

        // At its due time the host's rule ends the game, here and on the client.
        EXPECT_TRUE(waitFor([] { return endedByScores(); })) << "the end by scores";
        app.frames(2);
        screentest::picture("timed_battle_host_ended");
        EXPECT_TRUE(waitFor([] { return testsupport::hasMeeting("timed-client-ended"); }));
        testsupport::signalMeeting("timed-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

// The first part looks at how a name from outside is put into a slot's text; the second puts
// records with one value out of range into the store and expects the slot to stay blank; the third
// gives the store a map that the list does not have.
TEST(VLGuiQBMPOptionsMenu, WhatTheStoreHoldsOutOfBoundsShowsAsAnEmptySlotOrAQuestionMarkAndNamesArePlainAndCut)
{
    screentest::runScreen([](ScreenApp& app) {
        // A long name with markup in it.
        const std::string typed = "<colour:red>Hana of the far green hills";
        Flow flow(chooseConnection(app, typed).release(), app);
        hostDemo(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPOptionsMenuContext");
        const VLGuiQBMPOptionsMenu& lobby = lobbyOf(flow);
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        const std::string name(lobby.slot(0).nameText().view());
        // The slot's text is made of its own colour markup, the name between the two plain text
        // marks, and more markup with "(Player)" after it. Finding both marks shows that the
        // markup inside the typed name is kept from acting.
        const std::size_t begin = name.find(GuiW4dText::PLAIN_BEGIN);
        const std::size_t end = name.find(GuiW4dText::PLAIN_END);
        ASSERT_NE(begin, std::string::npos) << "the peer's name is plain text: " << name;
        ASSERT_NE(end, std::string::npos) << name;
        // The part between the marks without the marks themselves: with the first at 14 and the
        // second at 20, it is the 5 characters from 15 to 19.
        const std::string shown = name.substr(begin + 1, end - begin - 1);
        EXPECT_TRUE(shown.starts_with("<colour:")) << "the markup as typed: " << shown;
        EXPECT_LT(shown.size(), typed.size()) << "cut to the slot's width";
        EXPECT_TRUE(shown.ends_with("...")) << shown;
        EXPECT_TRUE(name.ends_with("<colour:off>\n(Player)")) << "the line's own markup after the name: " << name;
        app.frames(2);
        screentest::picture("lobby_host_long_name");

        // Records the broker would never let in, put into the store by hand.
        const std::size_t wizards = VLPhysDataParser::instance().generalData().nWizardNames();
        struct Case
        {
            const char* what;
            std::uint32_t race, status, slot;
            std::size_t wizard;
            bool shown;
        };
        // The first row has race 8, status 5 and the last wizard, all still shown. Each of the
        // others steps over one limit alone, race 9, a missing wizard or status 6, so a failure
        // names the limit that does not hold.
        const Case cases[] = {
            {"within bounds", 8, 5, 4, wizards - 1, true},
            {"race 9", 9, 1, 4, 0, false},
            {"a wizard the data lack", 3, 1, 4, wizards, false},
            {"status 6", 3, 6, 4, 0, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // The same id in each round, so a later record replaces the earlier one. The good
            // record comes first, which means the slot has to go from showing a player to blank
            // and not merely stay blank.
            VLGuiMultiplayerPlayerData record(40);
            record.isAI = 1;
            record.race = c.race;
            record.preplayStatus = c.status;
            record.playerSlotDesignation = c.slot;
            // The record keeps the wizard in one byte, so the cases hold while the data have at
            // most 255 wizards; at 256 the missing one would wrap round to wizard 0.
            record.wizardMesh = static_cast<std::uint8_t>(c.wizard);
            store.setPlayer(record);
            store.notifyChanged();
            // Player, name and portrait are checked together: a record that is turned away must
            // leave no trace in any of them, and a good one must fill all three.
            EXPECT_EQ(lobby.slot(4).player() != nullptr, c.shown);
            EXPECT_EQ(lobby.slot(4).nameText().empty(), !c.shown);
            EXPECT_EQ(lobby.slot(4).portraitKey().view() == "qb_blank_portrait", !c.shown)
                << lobby.slot(4).portraitKey();
        }
        // The record is taken out again, and the lobby told of it, so that the map checks below
        // start from a store without it.
        store.removePlayer(40);
        store.notifyChanged();

        // A map beyond the list: "?" on the options of a client and on its map view.
        store.setScenarioIndex(7);
        {
            // A second options menu over the same store, built as a client's, while the host's
            // still stands in the flow. The braces destroy it before the map view is built.
            VLGuiQBMPOptionsMenu client(store, false);
            EXPECT_EQ(client.currentMapText().view(), "?");
        }
        {
            VLGuiChangeMapMenu view(VLGuiChangeMapMenu::MULTIPLAYER_VIEW, store);
            // The view keeps the index 7 as it was given and selects nothing, so an unknown map is
            // not passed off as one of the listed ones.
            EXPECT_EQ(view.mapIndex(), 7);
            EXPECT_FALSE(view.mapsList().hasSelection());
            app.frames(2);
            screentest::picture("view_maps_unknown_map");
        }
    });
}
