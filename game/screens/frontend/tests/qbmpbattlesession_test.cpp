// The screens over a running network battle between two processes on 127.0.0.1: the chat line
// typed on one side reaching the other, the escape menu and the option tabs over the battle that
// the host ends, the game over menu on both, timed battles that end on time on both sides (one
// undrawn, two whose client's wizard fell shortly before the end), a host killed while the
// client's game over menu shows, and the diplomacy screen on both sides, with a player killed
// under it. The session is opened and the battle loaded without the set-up screens (their own tests
// drive those); the battle's own context then leads to each screen as the battle's requests and
// its outcome raise it.

#include "game/screens/frontend/diplomacycontrols.hpp"
#include "game/screens/frontend/diplomacysetupscreen.hpp"
#include "game/screens/frontend/diplomacysetupscreencontext.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"
#include "game/screens/frontend/gameoverentry.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/optionsmenu.hpp"
#include "game/screens/frontend/optionsmenucontexts.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/optionstabs.hpp"
#include "game/screens/frontend/qbmpchateditingscreen.hpp"
#include "game/screens/frontend/qbmpchateditingscreencontext.hpp"
#include "game/screens/frontend/qbmpescapemenu.hpp"
#include "game/screens/frontend/qbmpescapemenucontext.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chathistoryentry.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/chatradiobutton.hpp"
#include "game/screens/core/dispositionradiobutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/core/timedgameaction.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "libdev/base/tests/recordingreporter.hpp"
#include "music/player.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
using namespace std::chrono_literals;

namespace
{
// The longest any wait lasts: a loaded machine of two cores is slow, not stuck.
constexpr auto patience = 90s;
constexpr Spot ESCAPE_OPTIONS{160, 244}, GAME_OVER_EXIT{90, 456};

using Clock = std::chrono::steady_clock;
using ChildRun = std::future<std::pair<int, std::string>>;

double simSeconds()
{
    return SimManager::instance().simTime().time();
}

// Frames until the condition holds, at most for the bound; before any screen does it, the
// network's messages are dispatched too.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition, std::chrono::seconds bound = patience,
                 bool dispatch = false)
{
    const auto end = Clock::now() + bound;
    while (!condition() && Clock::now() < end)
    {
        app.frame();
        if (dispatch)
            NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

// The other process, with settings of its own.
ChildRun startChild(const char* role, const std::string& test, const std::vector<std::string>& extra = {})
{
    const std::filesystem::path own = testsupport::testRoot() / role;
    for (const char* folder : {"config", "cache", "data"})
        std::filesystem::create_directories(own / folder);
    std::vector<std::string> environment = {
        std::string(role) + "=1", "VL2_TEST_CHILD=1", "VELMORA2_CONFIG_DIR=" + (own / "config").string(),
        "VELMORA2_CACHE_DIR=" + (own / "cache").string(), "VELMORA2_DATA_DIR=" + (own / "data").string()};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return std::async(std::launch::async, [environment, test] {
        std::string out;
        const int code = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=" + test}, environment, &out);
        return std::make_pair(code, out);
    });
}

// Ends this process as a kill would, without a word to the session.
[[noreturn]] void killSelf()
{
    std::fflush(nullptr);
    std::raise(SIGKILL);
    std::_Exit(1);
}

std::size_t humans(const VLGuiMultiplayerDataStore& store)
{
    std::size_t count = 0;
    for (const auto& [id, record] : store.players())
        count += record.isAI == 0 ? 1 : 0;
    return count;
}

// The session "demo" on TCP/IP: the host makes it with the win conditions, the client finds it
// on 127.0.0.1 and joins; done once both players' records and the settings, the host's, are in
// the store.
std::unique_ptr<VLGuiMultiplayerDataStore> openSession(ScreenApp& app, bool host, const char* pPlayer,
                                                       std::uint32_t winConditions = 0)
{
    // The settings are checked against the game's data, read first.
    ingametest::readModels();
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setPlayerName(string(pPlayer));
    pStore->setConnectionType(0);
    // The host's settings; a client waits for them.
    if (host)
    {
        pStore->setStatisticsAndTalisman(0);
        pStore->setWinConditions(winConditions);
    }
    NetNetwork& network = NetNetwork::instance();
    // The first of the list, TCP/IP, as the connection type menu offers it.
    EXPECT_FALSE(network.connections().empty());
    EXPECT_EQ(network.chooseConnection(0), NetError::OK);
    network.setConnectionOptions({string(host ? "" : "127.0.0.1"), string("")});
    if (network.initialiseConnection() != NetError::OK)
    {
        ADD_FAILURE() << "the connection";
        return pStore;
    }
    if (host)
    {
        if (network.createGame(string("demo"), string(pPlayer)) != NetError::OK)
        {
            ADD_FAILURE() << "the game made";
            return pStore;
        }
    }
    else
    {
        const auto end = Clock::now() + patience;
        bool joined = false;
        // One search, which asks again every half second: a search started anew drops the answers
        // to the one before, and a loaded host may answer later than a frame.
        network.enumerateSessions();
        while (!joined && Clock::now() < end)
        {
            const std::vector<string> names = network.sessionNames();
            for (std::size_t i = 0; i < names.size() && !joined; ++i)
                if (names[i] == string("demo"))
                    joined = network.joinGame(std::uint32_t(i), string(pPlayer)) == NetError::OK;
            app.frame();
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(joined) << "the host's game listed and joined";
    }
    VLGuiMultiplayerDataStore& store = *pStore;
    EXPECT_TRUE(framesUntil(app, [&] {
        return humans(store) == 2 && store.players().count(NetNetwork::instance().localPlayerId()) == 1 &&
               (host || store.winConditions() == winConditions);
    }, patience, true)) << "both players' records and the host's settings; dropped "
                        << store.messageBroker().droppedCount();
    return pStore;
}

struct Battle
{
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore;
    std::unique_ptr<VLGuiIngame> pIngame;
};

// The local player's character from its record, then the battle as the loading screen builds it,
// once the host's records say that both players have loaded.
Battle enterBattle(ScreenApp& app, std::unique_ptr<VLGuiMultiplayerDataStore> pStore)
{
    if (::testing::Test::HasFailure())
        return {std::move(pStore), nullptr};
    ingametest::readModels();
    const VLGuiMultiplayerPlayerData& record = pStore->players().at(NetNetwork::instance().localPlayerId());
    const string& className = VLPhysDataParser::instance().generalData().wizardName(record.wizardMesh).name();
    const VLLogCharacterLabel label(raceShortName(static_cast<VLPhysRace>(record.race)), className);
    pStore->castOfCharacters().add(new VLLogCharacterData(label));
    pStore->castOfCharacters().setPcCharacter(label);
    std::unique_ptr<VLGuiIngame> pIngame;
    {
        VLGuiQBMPGameLoadingScreen loading(*pStore);
        EXPECT_TRUE(framesUntil(app, [&] { return loading.isFinished(); }, patience, true)) << "both loaded";
        EXPECT_EQ(loading.exitCode(), VLGuiQBMPGameLoadingScreen::ALL_LOADED);
        pIngame = loading.releaseIngame();
    }
    return {std::move(pStore), std::move(pIngame)};
}

// The battle's context over the loaded battle; the flow runs it.
VLGuiQBMPInGameContext* battleContext(Battle battle)
{
    return new VLGuiQBMPInGameContext(std::move(battle.pIngame), std::move(battle.pStore));
}

VLGuiIngame& ingameOf(const Flow& flow)
{
    return static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context())->ingame();
}

VLGuiMultiplayerDataStore& storeOf(const Flow& flow)
{
    return static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context())->dataStore();
}

bool historyHas(const VLGuiMultiplayerDataStore& store, std::string_view text)
{
    for (const VLGuiChatHistoryEntry& entry : store.chatHistory())
        if (entry.text().view() == text)
            return true;
    return false;
}

void typeText(ScreenApp& app, const std::string& text)
{
    for (const char c : text)
    {
        const char one[2] = {c, '\0'};
        app.text(one);
        app.frames(2);
    }
}

template <class Context>
const Context& current(const Flow& flow)
{
    return *static_cast<const Context*>(flow.sequencer().context());
}

// Frames until the flow stands on the named context.
bool runUntil(ScreenApp& app, const Flow& flow, const std::string& name)
{
    return framesUntil(app, [&] { return flow.current() == name; });
}

// The entries of a game over menu: "race:name" in ranking order.
std::string entryList(const VLGuiGameOverMenu& menu)
{
    std::string list;
    for (const auto& pEntry : menu.entries())
        list += std::to_string(pEntry->race()) + ":" + pEntry->name().c_str() + ";";
    return list;
}

void writeMeeting(const std::string& name, const std::string& contents)
{
    const std::filesystem::path file = testsupport::meetingFile(name);
    testsupport::writeFile(file.string() + ".part", contents);
    std::filesystem::rename(file.string() + ".part", file);
}

std::string readMeeting(const std::string& name)
{
    std::ifstream in(testsupport::meetingFile(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void waitForMeeting(ScreenApp& app, const std::string& name)
{
    EXPECT_TRUE(framesUntil(app, [&] { return testsupport::hasMeeting(name); })) << name;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The chat typed on one side shows on the other; a line cancelled sends nothing.

namespace
{
constexpr const char* CHAT_CLIENT_ROLE = "VL2_QBMP_CHAT_CLIENT";

void chatClient(ScreenApp& app)
{
    Battle battle = enterBattle(app, openSession(app, false, "Jo"));
    if (::testing::Test::HasFailure())
        return;
    Flow flow(battleContext(std::move(battle)), app);
    VLGuiMultiplayerDataStore& store = storeOf(flow);
    VLGuiIngame& ingame = ingameOf(flow);
    app.frames(2);
    ASSERT_NE(ingame.overlay(), nullptr);
    ASSERT_NE(ingame.overlay()->messageDisplay(), nullptr) << "the battle's message display";
    // The overlay was built again for the wizard that the host's message made here.
    EXPECT_NE(ingame.overlay()->wizardIconBank(), nullptr) << "the client's own wizard on its overlay";
    const VLGuiMessageDisplay& display = *ingame.overlay()->messageDisplay();
    testsupport::signalMeeting("client-in-battle");

    // The host's line: shown within a second of the frame whose messages brought it.
    const double simFrom = simSeconds();
    Clock::time_point arrived{};
    ASSERT_TRUE(framesUntil(app, [&] {
        if (arrived == Clock::time_point{} && historyHas(store, "hello"))
            arrived = Clock::now();
        return std::string_view(display.shownText().view()).find("hello") != std::string_view::npos;
    })) << "the host's line on the display: " << display.shownText();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - arrived).count(), 1.0);
    EXPECT_GT(simSeconds(), simFrom) << "the battle ran on meanwhile";
    app.frames(2);
    screentest::picture("chat_client_hello_shown");

    // Its own line: the battle's chat request in mode 1, "x", then the cancel key.
    ingame.requestChat(1);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPChatEditingScreenContext"));
    EXPECT_EQ(current<VLGuiQBMPChatEditingScreenContext>(flow).screen()->chatMode(), 1);
    app.frames(2);
    typeText(app, "x");
    screentest::picture("chat_client_x_typed");
    app.tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPInGameContext"));
    EXPECT_FALSE(ingame.chatRequested());
    app.frames(2);
    screentest::picture("chat_client_back_in_battle");
    testsupport::signalMeeting("client-cancelled");
    waitForMeeting(app, "chat-end");
}
} // namespace

TEST(QBMPChatClientChild, Run)
{
    if (!std::getenv(CHAT_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the chat test";
    screentest::runScreen(chatClient);
}

TEST(VLGuiQBMPChatEditingScreen, TheHostsLineReachesTheClientsDisplayAndTheClientsCancelledLineSendsNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        auto client = startChild(CHAT_CLIENT_ROLE, "QBMPChatClientChild.Run");
        Battle battle = enterBattle(app, openSession(app, true, "Hana"));
        ASSERT_FALSE(::testing::Test::HasFailure()) << client.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        VLGuiMultiplayerDataStore& store = storeOf(flow);
        VLGuiIngame& ingame = ingameOf(flow);
        waitForMeeting(app, "client-in-battle");
        app.frames(2);
        screentest::picture("chat_host_battle");

        // The battle's chat request (its mode 4 opens the line in mode 3).
        ingame.requestChat(4);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPChatEditingScreenContext"));
        const VLGuiQBMPChatEditingScreen& screen = *current<VLGuiQBMPChatEditingScreenContext>(flow).screen();
        EXPECT_EQ(screen.chatMode(), 3);
        const double simFrom = simSeconds();
        typeText(app, "hello");
        screentest::picture("chat_host_hello_typed");
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPInGameContext")) << "back in the battle";
        EXPECT_GT(simSeconds(), simFrom) << "the battle ran on while the host typed";
        EXPECT_FALSE(ingame.chatRequested());
        EXPECT_TRUE(historyHas(store, "hello"));
        app.frames(2);
        screentest::picture("chat_host_sent");

        const std::size_t entries = store.chatHistory().size();
        waitForMeeting(app, "client-cancelled");
        app.frames(10);
        EXPECT_EQ(store.chatHistory().size(), entries) << "the cancelled line was not sent";
        EXPECT_FALSE(historyHas(store, "x"));
        testsupport::signalMeeting("chat-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

// ---------------------------------------------------------------------------------------------
// The host's escape menu and the client's options over the battle; the host ends it by scores;
// the game over menu on both, the client's Exit to the game selection.

namespace
{
constexpr const char* OVER_CLIENT_ROLE = "VL2_QBMP_OVER_CLIENT";
// The sound tab's music slider trough (tools/gui/options.py), in window points.
constexpr int MUSIC_TROUGH_LEFT = 320, MUSIC_TROUGH_RIGHT = 560, MUSIC_TROUGH_Y = 300;

void overClient(ScreenApp& app)
{
    VLGuiManager& manager = VLGuiManager::instance();
    manager.readProgressData();
    RecordingReporter reporter;
    manager.initSound(reporter);
    ASSERT_NE(manager.musicPlayer(), nullptr);
    const float storedVolume = manager.musicPlayer()->musicVolume();
    VLGuiOptionsMenuNavigator::instance().setTab(VLGuiOptionsMenuNavigator::GAME_TAB);

    Battle battle = enterBattle(app, openSession(app, false, "Jo", 1));
    if (::testing::Test::HasFailure())
        return;
    Flow flow(battleContext(std::move(battle)), app);
    app.frames(2);
    // The escape key's request, then the menu's Options.
    ingameOf(flow).requestEscapeMenu(true);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPEscapeMenuContext"));
    app.frames(2);
    app.click(ESCAPE_OPTIONS.x, ESCAPE_OPTIONS.y);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiGameOptionsMenuContext"));
    {
        const auto& tab = static_cast<const VLGuiGameOptionsMenu&>(
            *current<VLGuiGameOptionsMenuContext>(flow).screen());
        EXPECT_TRUE(tab.gameSpeedSlider().isDisabled()) << "no game speed in a session";
        EXPECT_TRUE(tab.resetGameSpeedButton().isDisabled());
        EXPECT_FALSE(tab.fogSlider().isDisabled());
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("over_client_game_tab");
    }
    // The sound tab: the music volume moved, live.
    app.click(50, 124);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiSoundOptionsMenuContext"));
    int exitCode = -1;
    flow.onFrame = [&] {
        if (flow.current() != "VLGuiSoundOptionsMenuContext")
            return;
        const auto* pScreen = current<VLGuiSoundOptionsMenuContext>(flow).screen();
        if (pScreen && pScreen->isFinished())
            exitCode = pScreen->exitCode();
    };
    app.click(MUSIC_TROUGH_LEFT + (MUSIC_TROUGH_RIGHT - MUSIC_TROUGH_LEFT) * 3 / 10, MUSIC_TROUGH_Y);
    app.frames(3);
    EXPECT_NEAR(manager.musicPlayer()->musicVolume(), 0.3f, 0.01f);
    const double simFrom = simSeconds();
    testsupport::signalMeeting("client-in-options");

    // The host ends the battle: exit 3, the music back to the stored volume, the game over menu.
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext")) << flow.current();
    flow.onFrame = nullptr;
    EXPECT_EQ(exitCode, VLGuiOptionsMenu::GAME_ENDED);
    EXPECT_FLOAT_EQ(manager.musicPlayer()->musicVolume(), storedVolume);
    EXPECT_GT(simSeconds(), simFrom) << "the battle ran on under the options";
    const VLGuiGameOverMenu& menu = *current<VLGuiQBMPGameOverMenuContext>(flow).menu();
    writeMeeting("client-entries", entryList(menu) + "|" + std::to_string(menu.titleString()));
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture("over_client_game_over");
    waitForMeeting(app, "host-compared");

    app.click(GAME_OVER_EXIT.x, GAME_OVER_EXIT.y);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameSelectMenuContext"));
    const VLGuiMultiplayerDataStore& fresh = *current<VLGuiQBMPGameSelectMenuContext>(flow).dataStore();
    EXPECT_EQ(std::string(fresh.playerName().c_str()), "Jo");
    EXPECT_EQ(fresh.connectionType(), 0);
    EXPECT_FALSE(SimManager::instance().simTime().isPaused()) << "the clock resumed after the timed game";
    app.frames(3);
    screentest::picture("over_client_game_selection");
    testsupport::signalMeeting("client-left");
    waitForMeeting(app, "over-end");
}
} // namespace

TEST(QBMPOverClientChild, Run)
{
    if (!std::getenv(OVER_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the game over test";
    screentest::runScreen(overClient);
}

TEST(VLGuiQBMPGameOverMenu, TheHostEndsTheBattleUnderItsEscapeMenuAndTheClientsOptionsAndBothRankTheSameWizards)
{
    screentest::runScreen([](ScreenApp& app) {
        auto client = startChild(OVER_CLIENT_ROLE, "QBMPOverClientChild.Run");
        Battle battle = enterBattle(app, openSession(app, true, "Hana", 1));
        ASSERT_FALSE(::testing::Test::HasFailure()) << client.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        VLGuiMessageBroker& broker = storeOf(flow).messageBroker();
        app.frames(2);
        ingameOf(flow).requestEscapeMenu(true);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPEscapeMenuContext"));
        {
            const VLGuiQBMPEscapeMenu& menu = *current<VLGuiQBMPEscapeMenuContext>(flow).menu();
            EXPECT_TRUE(menu.loadButton().isDisabled());
            EXPECT_TRUE(menu.saveButton().isDisabled());
            const double simFrom = simSeconds();
            EXPECT_TRUE(framesUntil(app, [&] { return simSeconds() > simFrom + 0.2; })) << "the battle goes on";
            app.moveMouse(630, 240);
            app.frames(2);
            screentest::picture("over_host_escape_menu");
        }
        waitForMeeting(app, "client-in-options");
        // The host alone ends a timed game, by scores, on both.
        broker.endTimedGame();
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext")) << flow.current();
        const VLGuiGameOverMenu& menu = *current<VLGuiQBMPGameOverMenuContext>(flow).menu();
        EXPECT_FALSE(menu.battleGoesOn());
        EXPECT_EQ(menu.returnButton(), nullptr);
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("over_host_game_over");

        waitForMeeting(app, "client-entries");
        const std::string theirs = readMeeting("client-entries");
        const std::string ours = entryList(menu);
        EXPECT_EQ(theirs.substr(0, theirs.find('|')), ours) << "the same wizards in the same order with the same names";
        EXPECT_NE(ours.find("Hana"), std::string::npos) << ours;
        EXPECT_NE(ours.find("Jo"), std::string::npos) << ours;
        // Each title is its own outcome's: one wins, the other loses, or both draw.
        const std::uint32_t theirTitle = std::uint32_t(std::stoul(theirs.substr(theirs.find('|') + 1)));
        const VLLogScoreSheet::ScenarioOutcome outcome = VLLogScenario::instance().scoreSheet()->outcome();
        EXPECT_EQ(menu.titleString(), outcome == VLLogScoreSheet::VICTORY ? 10397u
                                      : outcome == VLLogScoreSheet::DRAW  ? 18515u
                                                                          : 10214u);
        if (outcome == VLLogScoreSheet::DRAW)
            EXPECT_EQ(theirTitle, 18515u);
        else
            EXPECT_NE(theirTitle, menu.titleString()) << "one side's victory is the other's defeat";
        testsupport::signalMeeting("host-compared");
        waitForMeeting(app, "client-left");
        testsupport::signalMeeting("over-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

// ---------------------------------------------------------------------------------------------
// A timed battle with nothing of it drawn, its frames as fast as the loop runs: the host's rule
// of real play ends it on time on both sides, the clocks keeping real time; a line typed in one
// game over menu after the end shows on the other's.

namespace
{
constexpr const char* FLAT_OUT_CLIENT_ROLE = "VL2_QBMP_FLAT_OUT_CLIENT";
constexpr double timedSeconds = 3.0;

// The battle's world and overlay drawn no more; the application stays active, so the battle runs.
void drawNothingOf(VLGuiIngame& ingame)
{
    ingame.ingameScaffold().viewport().renderEnabled(false);
    ingame.setOverlayVisible(false);
}

struct FlatOut
{
    int frames = 0;
    double seconds = 0.0;
    double simulated = 0.0;
    // What the host's world time set the clock on by, beyond the real time of the frames.
    double setForward = 0.0;
};

// Frames without a pause until the flow stands on the game over menu, the frames and the real and
// simulated seconds counted.
FlatOut flatOutToGameOver(ScreenApp& app, const Flow& flow)
{
    FlatOut run;
    // The world's time as the clock reads it now: a frame can stand still after it took the time.
    SimManager::instance().advanceTime();
    const double simFrom = simSeconds();
    const auto from = Clock::now();
    const auto end = from + patience;
    // A frame takes the world's time near its start: its step is the real time since the last
    // frame's start, unless a world time message set the clock.
    auto lastStart = from;
    double lastSim = simFrom;
    while (flow.current() != "VLGuiQBMPGameOverMenuContext" && Clock::now() < end)
    {
        const auto start = Clock::now();
        app.frame();
        ++run.frames;
        const double beyond =
            (simSeconds() - lastSim) - std::chrono::duration<double>(start - lastStart).count();
        if (beyond > 0.25)
            run.setForward += beyond;
        lastStart = start;
        lastSim = simSeconds();
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - from).count();
    run.simulated = simSeconds() - simFrom;
    std::printf("%d frames in %.2f s (%.0f a second), %.2f s simulated, %.2f s of it set on\n", run.frames,
                run.seconds, run.frames / run.seconds, run.simulated, run.setForward);
    return run;
}

const VLGuiGameOverMenu& gameOverMenu(const Flow& flow)
{
    return *current<VLGuiQBMPGameOverMenuContext>(flow).menu();
}

void flatOutClient(ScreenApp& app)
{
    Battle battle = enterBattle(app, openSession(app, false, "Jo", 1));
    if (::testing::Test::HasFailure())
        return;
    Flow flow(battleContext(std::move(battle)), app);
    app.frames(2);
    drawNothingOf(ingameOf(flow));
    testsupport::signalMeeting("flat-client-in-battle");
    const FlatOut run = flatOutToGameOver(app, flow);
    ASSERT_EQ(flow.current(), "VLGuiQBMPGameOverMenuContext") << "the host's end did not come";
    EXPECT_GT(run.simulated, 0.5 * timedSeconds) << "the client's battle stood still";
    // The host's world time may set the clock on, by however far it fell behind; on its own it
    // keeps real time.
    EXPECT_LE(run.simulated - run.setForward, run.seconds + 0.1) << "ahead of real time";
    EXPECT_FALSE(gameOverMenu(flow).battleGoesOn());

    // F4 opens the line to everybody; the line goes with Return.
    app.moveMouse(630, 240);
    app.frames(2);
    app.tap(SDL_SCANCODE_F4);
    app.frames(2);
    typeText(app, "gg");
    app.tap(SDL_SCANCODE_RETURN);
    app.frames(2);
    EXPECT_TRUE(historyHas(*current<VLGuiQBMPGameOverMenuContext>(flow).dataStore(), "gg")) << "the line was not sent";
    screentest::picture("flat_client_game_over");
    testsupport::signalMeeting("flat-client-said");
    waitForMeeting(app, "flat-end");
}
} // namespace

TEST(QBMPFlatOutClientChild, Run)
{
    if (!std::getenv(FLAT_OUT_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the undrawn timed battle test";
    screentest::runScreen(flatOutClient);
}

TEST(VLGuiQBMPGameOverMenu, AnUndrawnTimedBattleEndsOnTimeOnBothSidesAndTheMenusStillHearEachOther)
{
    screentest::runScreen([](ScreenApp& app) {
        auto client = startChild(FLAT_OUT_CLIENT_ROLE, "QBMPFlatOutClientChild.Run");
        Battle battle = enterBattle(app, openSession(app, true, "Hana", 1));
        ASSERT_FALSE(::testing::Test::HasFailure()) << client.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        app.frames(2);
        drawNothingOf(ingameOf(flow));
        waitForMeeting(app, "flat-client-in-battle");
        // The rule the loading context starts for a timed game, shorter.
        startMultiplayerTimedGame(&storeOf(flow).messageBroker(), timedSeconds);
        const FlatOut run = flatOutToGameOver(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPGameOverMenuContext") << "the timed game did not end";
        EXPECT_GE(run.seconds, timedSeconds) << "ended before its time";
        // The world's clock stops with the end; the game over menu comes a frame or two later.
        EXPECT_GT(run.simulated, run.seconds - 1.0) << "the battle fell behind real time";
        EXPECT_LE(run.simulated, run.seconds + 0.1) << "ahead of real time";
        EXPECT_FALSE(gameOverMenu(flow).battleGoesOn());

        // The other's line, typed after the end.
        const VLGuiMessageDisplay* pDisplay = gameOverMenu(flow).chat()->display();
        ASSERT_NE(pDisplay, nullptr);
        waitForMeeting(app, "flat-client-said");
        EXPECT_TRUE(framesUntil(app, [&] {
            return std::string_view(pDisplay->shownText().view()).find("gg") != std::string_view::npos;
        })) << "the client's line on the host's game over menu: " << pDisplay->shownText();
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("flat_host_game_over");
        testsupport::signalMeeting("flat-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

// ---------------------------------------------------------------------------------------------
// A timed battle in which the client's wizard falls shortly before the host's rule ends it. Back
// in the battle through its game over menu and the portmanteau, the client's battle ends with the
// host's; a Return pressed in the menu as the end arrives leaves the battle over.

namespace
{
constexpr const char* RETURNING_CLIENT_ROLE = "VL2_QBMP_RETURNING_CLIENT";
constexpr const char* RETURNING_MODE = "VL2_QBMP_RETURNING_MODE";
constexpr Spot GAME_OVER_RETURN{240, 456}, PORTMANTEAU_PROCEED{575, 450};
// The client's own countdown outlasts the host's rule, which alone ends the battle.
constexpr double clientCountdown = 60.0, hostRule = 3.0;

// What the loading context does for a timed game: the rule, and the countdown on the overlay.
void startTimedGame(const Flow& flow, double seconds)
{
    startMultiplayerTimedGame(&storeOf(flow).messageBroker(), seconds);
    if (VLGuiIngameOverlay* pOverlay = ingameOf(flow).overlay())
        pOverlay->startCountdownTimer(2, seconds, seconds);
}

VLLogActor* livingWizardOf(std::int32_t race)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.raceHasController(race) || !scenario.raceController(race).hasWizard())
        return nullptr;
    VLLogActor* pWizard = scenario.raceController(race).wizard();
    return pWizard->isDead() ? nullptr : pWizard;
}

// The local wizard killed; the game over menu over the battle that goes on, offering Return.
bool wizardFalls(ScreenApp& app, const Flow& flow)
{
    const std::int32_t race = VLLogScenario::instance().localRace();
    EXPECT_TRUE(framesUntil(app, [&] { return livingWizardOf(race) != nullptr; })) << "the own wizard";
    if (VLLogActor* pWizard = livingWizardOf(race))
        pWizard->takeDamage(pWizard->hitPoints(), pWizard->race(), false);
    if (!runUntil(app, flow, "VLGuiQBMPGameOverMenuContext"))
        return false;
    const VLGuiGameOverMenu& menu = gameOverMenu(flow);
    EXPECT_TRUE(menu.battleGoesOn());
    EXPECT_NE(menu.returnButton(), nullptr);
    return menu.battleGoesOn() && menu.returnButton();
}

// The battle over on this side: the final game over menu, Return gone or disabled.
void expectFinalMenu(const Flow& flow)
{
    ASSERT_EQ(flow.current(), "VLGuiQBMPGameOverMenuContext");
    const VLGuiGameOverMenu& menu = gameOverMenu(flow);
    EXPECT_FALSE(menu.battleGoesOn());
    EXPECT_TRUE(menu.returnButton() == nullptr || menu.returnButton()->isDisabled());
    EXPECT_LE(VLLogScenario::instance().gameData().timeRemaining_, 0.0);
}

void returningClient(ScreenApp& app)
{
    const char* pMode = std::getenv(RETURNING_MODE);
    const bool late = pMode && std::string(pMode) == "late";
    Battle battle = enterBattle(app, openSession(app, false, "Jo", 1));
    if (::testing::Test::HasFailure())
        return;
    Flow flow(battleContext(std::move(battle)), app);
    app.frames(2);
    startTimedGame(flow, clientCountdown);
    drawNothingOf(ingameOf(flow));
    ASSERT_TRUE(wizardFalls(app, flow)) << flow.current();
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture(std::string("returning_client_wizard_fell_") + (late ? "late" : "early"));
    if (late)
    {
        // The host's end handled by the frame just run; the click reaches the menu next frame.
        testsupport::signalMeeting("returning-client-ready");
        ASSERT_TRUE(framesUntil(app, [] { return VLLogScenario::instance().gameData().timeRemaining_ <= 0.0; }))
            << "the host's end";
        std::vector<std::string> visited;
        flow.onFrame = [&] {
            if (visited.empty() || visited.back() != flow.current())
                visited.push_back(flow.current());
        };
        app.click(GAME_OVER_RETURN.x, GAME_OVER_RETURN.y);
        app.frames(20);
        flow.onFrame = nullptr;
        EXPECT_EQ(visited, std::vector<std::string>{"VLGuiQBMPGameOverMenuContext"}) << "Return took an ended battle on";
    }
    else
    {
        app.click(GAME_OVER_RETURN.x, GAME_OVER_RETURN.y);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPPortmanteauContext")) << flow.current();
        app.frames(2);
        screentest::picture("returning_client_portmanteau");
        app.click(PORTMANTEAU_PROCEED.x, PORTMANTEAU_PROCEED.y);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPInGameContext")) << flow.current();
        drawNothingOf(ingameOf(flow));
        testsupport::signalMeeting("returning-client-ready");
        flatOutToGameOver(app, flow);
    }
    expectFinalMenu(flow);
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture(std::string("returning_client_game_over_") + (late ? "late" : "early"));
    testsupport::signalMeeting("returning-client-over");
    waitForMeeting(app, "returning-end");
}

// The host: its rule started once the client is ready, the battle flat out to its end, then the
// client's game over menu awaited.
void endTimedBattleOnReturningClient(const char* pMode)
{
    screentest::runScreen([pMode](ScreenApp& app) {
        auto client = startChild(RETURNING_CLIENT_ROLE, "QBMPReturningClientChild.Run",
                                 {std::string(RETURNING_MODE) + "=" + pMode});
        Battle battle = enterBattle(app, openSession(app, true, "Hana", 1));
        ASSERT_FALSE(::testing::Test::HasFailure()) << client.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        app.frames(2);
        drawNothingOf(ingameOf(flow));
        EXPECT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("returning-client-ready"); }))
            << "the client's wizard fell";
        startTimedGame(flow, hostRule);
        flatOutToGameOver(app, flow);
        ASSERT_EQ(flow.current(), "VLGuiQBMPGameOverMenuContext") << "the timed game did not end";
        EXPECT_FALSE(gameOverMenu(flow).battleGoesOn());
        // The client's battle ends with the host's: its final menu comes while the host waits.
        EXPECT_TRUE(framesUntil(app, [] { return testsupport::hasMeeting("returning-client-over"); }))
            << "the client's battle ran on after the host's end";
        testsupport::signalMeeting("returning-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}
} // namespace

TEST(QBMPReturningClientChild, Run)
{
    if (!std::getenv(RETURNING_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the timed battle tests with a fallen wizard";
    screentest::runScreen(returningClient);
}

TEST(VLGuiQBMPGameOverMenu, ATimedBattleEndsOnTheClientThatReturnedToItAfterItsWizardFell)
{
    endTimedBattleOnReturningClient("early");
}

TEST(VLGuiQBMPGameOverMenu, AReturnPressedAsTheHostsEndArrivesLeavesTheClientsBattleOver)
{
    endTimedBattleOnReturningClient("late");
}

// ---------------------------------------------------------------------------------------------
// The host killed while the client's game over menu offers Return: with the host migrating the
// client keeps Return (10491); without, Return is disabled (10015); the popup closes by itself and
// the network goes.

namespace
{
constexpr const char* DYING_HOST_ROLE = "VL2_QBMP_GAME_OVER_DYING_HOST";
constexpr const char* NO_MIGRATION = "VL2_QBMP_NO_MIGRATION";

// A player killed in the battle once told ("host-may-die" or "client-may-die").
void dyingPlayer(ScreenApp& app, bool host)
{
    if (std::getenv(NO_MIGRATION))
        SysRegistry::instance().setStringValue("network", "migratehost", "no", SysRegistry::LOCAL_MACHINE);
    Battle battle = enterBattle(app, openSession(app, host, host ? "Hana" : "Jo"));
    if (::testing::Test::HasFailure())
        return;
    Flow flow(battleContext(std::move(battle)), app);
    app.frames(2);
    const std::string role = host ? "host" : "client";
    screentest::picture("dying_" + role + "_battle");
    testsupport::signalMeeting(role + "-in-battle");
    waitForMeeting(app, role + "-may-die");
    killSelf();
}

void dyingHost(ScreenApp& app)
{
    dyingPlayer(app, true);
}

void killedHostWhileGameOverShows(bool migrating)
{
    screentest::runScreen([migrating](ScreenApp& app) {
        const std::vector<std::string> extra = migrating ? std::vector<std::string>{}
                                                         : std::vector<std::string>{std::string(NO_MIGRATION) + "=1"};
        auto host = startChild(DYING_HOST_ROLE, "QBMPGameOverDyingHostChild.Run", extra);
        Battle battle = enterBattle(app, openSession(app, false, "Jo"));
        ASSERT_FALSE(::testing::Test::HasFailure()) << host.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        waitForMeeting(app, "host-in-battle");
        // Lost here while the local wizard has lives: the game over menu over the battle that goes
        // on, Return bringing a new wizard.
        VLLogScenario::instance().scoreSheet()->setOutcome(VLLogScoreSheet::DEFEAT);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext"));
        const VLGuiGameOverMenu& menu = *current<VLGuiQBMPGameOverMenuContext>(flow).menu();
        ASSERT_NE(menu.returnButton(), nullptr);
        EXPECT_EQ(menu.returnString(), 10228u);
        EXPECT_TRUE(menu.battleGoesOn());
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture(migrating ? "dying_host_client_game_over" : "dying_host_client_game_over_no_migration");
        testsupport::signalMeeting("host-may-die");
        const auto [code, output] = host.get();
        EXPECT_EQ(code, -1) << "killed: " << output;

        VLGuiSessionPopup& session = *menu.sessionPopup();
        ASSERT_TRUE(framesUntil(app, [&] { return session.popup() != nullptr; }, 3 * patience)) << "the popup";
        EXPECT_EQ(session.shownStringId(), migrating ? 10491u : 10015u);
        EXPECT_EQ(menu.returnButton()->isDisabled(), !migrating);
        app.frames(2);
        screentest::picture(migrating ? "dying_host_client_popup" : "dying_host_client_popup_no_migration");
        ASSERT_TRUE(framesUntil(app, [&] { return session.popup() == nullptr; }, 3 * patience))
            << "the popup closes by itself";
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised()) << "the network shut down once it closed";
        EXPECT_EQ(flow.current(), "VLGuiQBMPGameOverMenuContext") << "the player leaves through Exit";
        EXPECT_FALSE(menu.isFinished());
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture(migrating ? "dying_host_client_after_popup" : "dying_host_client_after_popup_no_migration");
    });
}
} // namespace

TEST(QBMPGameOverDyingHostChild, Run)
{
    if (!std::getenv(DYING_HOST_ROLE))
        GTEST_SKIP() << "runs as the host killed in the game over tests";
    screentest::runScreen(dyingHost);
}

TEST(VLGuiQBMPGameOverMenu, AHostKilledWhileTheClientsMenuOffersReturnMigratesAndReturnStays)
{
    killedHostWhileGameOverShows(true);
}

TEST(VLGuiQBMPGameOverMenu, AHostKilledThatDoesNotMigrateLosesTheSessionAndDisablesReturn)
{
    killedHostWhileGameOverShows(false);
}

// ---------------------------------------------------------------------------------------------
// The diplomacy screen on both sides. The host's ally reaches the client's battle and open screen
// and only the client is told; an accept without a change sets the host's disposition again and
// tells nobody; the host's end of the battle takes the client's open screen to the game over menu.
// Then, in a session of its own, the client's ally in turn is told to the host, and the alliance
// of the only two races decides the battle.

namespace
{
constexpr const char* DIPLOMACY_CLIENT_ROLE = "VL2_QBMP_DIPLOMACY_CLIENT";
constexpr const char* ALLIANCE_CLIENT_ROLE = "VL2_QBMP_ALLIANCE_CLIENT";
// Row 0's buttons and the screen's Accept in window points (tools/gui/diplomacy.py).
constexpr Spot ROW0_ALLY{380, 124}, ROW0_NEUTRAL{446, 124}, DIPLOMACY_ACCEPT{360, 450};

std::string historyText(const VLGuiMultiplayerDataStore& store)
{
    std::string text;
    for (const VLGuiChatHistoryEntry& entry : store.chatHistory())
        text += "[" + std::string(entry.text().c_str()) + "]";
    return text;
}

std::int32_t raceOf(const VLGuiMultiplayerDataStore& store, std::uint32_t id)
{
    return static_cast<std::int32_t>(store.players().at(id).race);
}

bool ghostsOnly(const VLGuiDiplomacyControls& row, std::int32_t disposition)
{
    for (std::int32_t d = 0; d < VLGuiDiplomacyControls::nDispositions; ++d)
        if (row.dispositionButton(d)->isGhosted() != (d == disposition))
            return false;
    return true;
}

// Null when the flow did not reach the screen.
VLGuiDiplomacySetupScreen* openDiplomacy(ScreenApp& app, Flow& flow)
{
    ingameOf(flow).requestDiplomacy(true);
    if (!runUntil(app, flow, "VLGuiDiplomacySetupScreenContext"))
    {
        ADD_FAILURE() << "the diplomacy screen: " << flow.current();
        return nullptr;
    }
    return current<VLGuiDiplomacySetupScreenContext>(flow).screen();
}

// The text of a system line from the player: the string with his name and the disposition's.
string toldText(std::uint32_t stringId, std::uint32_t playerId, std::uint32_t dispositionName)
{
    const ctl_vector<string> arguments{NetNetwork::instance().playerName(playerId),
                                       GuiResourceString(dispositionName).text()};
    return GuiResourceString(stringId, arguments).text();
}

// The session of the two, each in the battle on its diplomacy screen with one row, the other's.
struct DiplomacySide
{
    std::unique_ptr<Flow> pFlow;
    VLGuiMultiplayerDataStore* pStore = nullptr;
    VLGuiDiplomacySetupScreen* pScreen = nullptr;
    std::uint32_t otherId = 0;
    std::int32_t mine = 0, theirs = 0;
};

DiplomacySide enterDiplomacy(ScreenApp& app, bool host, const char* pName = nullptr)
{
    DiplomacySide side;
    Battle battle = enterBattle(app, openSession(app, host, pName ? pName : host ? "Hana" : "Jo", 1));
    if (::testing::Test::HasFailure())
        return side;
    side.pFlow = std::make_unique<Flow>(battleContext(std::move(battle)), app);
    side.pStore = &storeOf(*side.pFlow);
    app.frames(2);
    side.pScreen = openDiplomacy(app, *side.pFlow);
    if (!side.pScreen)
        return side;
    const VLGuiDiplomacySetupScreen& screen = *side.pScreen;
    EXPECT_NE(screen.row(0), nullptr);
    EXPECT_EQ(screen.row(1), nullptr) << "one row: the other player's";
    if (screen.startEntries().size() != 1 || !screen.row(0))
    {
        ADD_FAILURE() << "one other player";
        side.pScreen = nullptr;
        return side;
    }
    side.otherId = screen.startEntries()[0].record.id;
    side.mine = raceOf(*side.pStore, NetNetwork::instance().localPlayerId());
    side.theirs = raceOf(*side.pStore, side.otherId);
    EXPECT_TRUE(ghostsOnly(*screen.row(0), 0)) << "every race starts as every other's enemy";
    return side;
}

Disposition dispositionOf(std::int32_t race, std::int32_t towardRace)
{
    return VLLogScenario::instance().disposition(race, towardRace);
}

void diplomacyClient(ScreenApp& app)
{
    DiplomacySide side = enterDiplomacy(app, false);
    ASSERT_NE(side.pScreen, nullptr);
    Flow& flow = *side.pFlow;
    VLGuiMultiplayerDataStore& store = *side.pStore;
    VLGuiDiplomacyControls& row = *side.pScreen->row(0);
    app.frames(2);
    screentest::picture("diplomacy_client_open");
    testsupport::signalMeeting("diplomacy-client-open");

    // The host's change: applied to this battle's scenario, ghosted on the open row within a
    // refresh, and told in a system line naming the host: old and theirs both enemy (10512).
    ASSERT_TRUE(framesUntil(app, [&] { return ghostsOnly(row, 2); })) << "the host's ally on the row";
    EXPECT_EQ(dispositionOf(side.theirs, side.mine), Disposition::ALLY);
    const string told = toldText(10512, side.otherId, 10438);
    EXPECT_TRUE(framesUntil(app, [&] { return historyHas(store, told.view()); })) << told << " in " << historyText(store);
    app.frames(2);
    screentest::picture("diplomacy_client_told");

    // The host's race changed here alone, which only a message from the host puts back.
    VLLogScenario::instance().setDisposition(side.theirs, side.mine, Disposition::NEUTRAL);
    const std::size_t lines = store.chatHistory().size();
    testsupport::signalMeeting("diplomacy-client-changed");
    EXPECT_TRUE(framesUntil(app, [&] { return dispositionOf(side.theirs, side.mine) == Disposition::ALLY; }))
        << "the host's accept without a change sets its ally again";
    EXPECT_TRUE(framesUntil(app, [&] { return historyHas(store, "after the accept"); }));
    EXPECT_EQ(store.chatHistory().size(), lines + 1) << "no line before the host's next: " << historyText(store);

    // The host ends the battle while this screen is up with a change made: the game over menu,
    // the change not applied.
    app.click(ROW0_NEUTRAL.x, ROW0_NEUTRAL.y);
    app.frames(3);
    EXPECT_EQ(row.selectedDisposition(), 1);
    testsupport::signalMeeting("diplomacy-client-set-again");
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext")) << flow.current();
    EXPECT_EQ(dispositionOf(side.mine, side.theirs), Disposition::ENEMY);
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture("diplomacy_client_game_over");
    testsupport::signalMeeting("diplomacy-client-over");
    waitForMeeting(app, "diplomacy-end");
}

// The host's ally on its screen, accepted.
void hostAllies(ScreenApp& app, DiplomacySide& side, const char* picture)
{
    app.click(ROW0_ALLY.x, ROW0_ALLY.y);
    app.frames(3);
    ASSERT_EQ(side.pScreen->row(0)->selectedDisposition(), 2);
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture(picture);
    app.click(DIPLOMACY_ACCEPT.x, DIPLOMACY_ACCEPT.y);
    ASSERT_TRUE(runUntil(app, *side.pFlow, "VLGuiQBMPInGameContext"));
    EXPECT_EQ(dispositionOf(side.mine, side.theirs), Disposition::ALLY);
}

// Longer than a row's label takes.
constexpr const char* LONG_NAME = "Jo of the Far Western Marches";

void allianceClient(ScreenApp& app)
{
    DiplomacySide side = enterDiplomacy(app, false, LONG_NAME);
    ASSERT_NE(side.pScreen, nullptr);
    Flow& flow = *side.pFlow;
    const VLGuiDiplomacyControls& row = *side.pScreen->row(0);
    testsupport::signalMeeting("alliance-client-open");
    ASSERT_TRUE(framesUntil(app, [&] { return ghostsOnly(row, 2); })) << "the host's ally on the row";

    // Its own ally in turn: the host's race regards this one so already, which the host is told
    // (10511). The two races allied, no enemy is left: the battle is won.
    app.click(ROW0_ALLY.x, ROW0_ALLY.y);
    app.frames(3);
    EXPECT_EQ(row.selectedDisposition(), 2);
    app.moveMouse(630, 240);
    app.frames(2);
    screentest::picture("diplomacy_client_ally");
    app.click(DIPLOMACY_ACCEPT.x, DIPLOMACY_ACCEPT.y);
    ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext")) << flow.current();
    EXPECT_EQ(dispositionOf(side.mine, side.theirs), Disposition::ALLY);
    EXPECT_EQ(VLLogScenario::instance().scoreSheet()->outcome(), VLLogScoreSheet::VICTORY);
    testsupport::signalMeeting("alliance-client-over");
    waitForMeeting(app, "alliance-end");
}
} // namespace

TEST(QBMPDiplomacyClientChild, Run)
{
    if (!std::getenv(DIPLOMACY_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the diplomacy test";
    screentest::runScreen(diplomacyClient);
}

TEST(QBMPAllianceClientChild, Run)
{
    if (!std::getenv(ALLIANCE_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client of the alliance test";
    screentest::runScreen(allianceClient);
}

TEST(VLGuiDiplomacySetupScreen, TheHostsAllyIsToldToTheClientAloneAnUnchangedAcceptTellsNobodyAndTheEndTakesTheClientsScreenToGameOver)
{
    screentest::runScreen([](ScreenApp& app) {
        auto client = startChild(DIPLOMACY_CLIENT_ROLE, "QBMPDiplomacyClientChild.Run");
        DiplomacySide side = enterDiplomacy(app, true);
        ASSERT_NE(side.pScreen, nullptr) << client.get().second;
        Flow& flow = *side.pFlow;
        VLGuiMultiplayerDataStore& store = *side.pStore;
        waitForMeeting(app, "diplomacy-client-open");
        const std::size_t entries = store.chatHistory().size();
        hostAllies(app, side, "diplomacy_host_ally");
        waitForMeeting(app, "diplomacy-client-changed");
        EXPECT_EQ(store.chatHistory().size(), entries) << "the line is not shown to the host: " << historyText(store);

        // Accept without a change: every disposition set again and the recipients written anew
        // from the rows, but nobody told.
        VLGuiChatLine::Dispositions& recipients = VLGuiChatLine::chatDispositions();
        recipients = {{side.otherId, Disposition::ENEMY}, {side.otherId + 77, Disposition::NEUTRAL}};
        const VLGuiDiplomacySetupScreen* pAgain = openDiplomacy(app, flow);
        ASSERT_NE(pAgain, nullptr);
        ASSERT_NE(pAgain->row(0), nullptr);
        EXPECT_EQ(pAgain->row(0)->selectedDisposition(), 2);
        EXPECT_TRUE(ghostsOnly(*pAgain->row(0), 0));
        EXPECT_TRUE(pAgain->row(0)->chatButton()->isSelected());
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("diplomacy_host_unchanged");
        app.click(DIPLOMACY_ACCEPT.x, DIPLOMACY_ACCEPT.y);
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPInGameContext"));
        const VLGuiChatLine::Dispositions rewritten{{side.otherId, Disposition::ALLY}};
        EXPECT_EQ(recipients, rewritten);
        // After anything the accept sent to the client; the battle's messages leave in the
        // frames that follow.
        EXPECT_TRUE(store.messageBroker().sendSystemChatToPlayer(side.otherId, string("after the accept"), false));

        // The host ends the timed battle under the client's open screen.
        waitForMeeting(app, "diplomacy-client-set-again");
        store.messageBroker().endTimedGame();
        EXPECT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext")) << flow.current();
        waitForMeeting(app, "diplomacy-client-over");
        testsupport::signalMeeting("diplomacy-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

TEST(VLGuiDiplomacySetupScreen, TheClientsAllyInTurnIsToldToTheHostAsAgreedAndTheAllianceWinsTheBattleOnBoth)
{
    screentest::runScreen([](ScreenApp& app) {
        auto client = startChild(ALLIANCE_CLIENT_ROLE, "QBMPAllianceClientChild.Run");
        DiplomacySide side = enterDiplomacy(app, true);
        ASSERT_NE(side.pScreen, nullptr) << client.get().second;
        VLGuiMultiplayerDataStore& store = *side.pStore;
        // The client's long name cut on its row, whole in the line it sends.
        ASSERT_EQ(std::string(NetNetwork::instance().playerName(side.otherId).c_str()), LONG_NAME);
        const std::string label = side.pScreen->row(0)->labelText().c_str();
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Diplomacy_Setup_Screen");
        const std::string ending = vlGuiReadTextTruncation(dialog, "Wizard_Name_Truncation").ending.c_str();
        ASSERT_FALSE(ending.empty());
        ASSERT_GT(label.size(), ending.size());
        EXPECT_EQ(label.substr(label.size() - ending.size()), ending) << label;
        EXPECT_EQ(std::string(LONG_NAME).rfind(label.substr(0, label.size() - ending.size()), 0), 0u) << label;
        EXPECT_LT(label.size(), std::string(LONG_NAME).size()) << label;
        waitForMeeting(app, "alliance-client-open");
        hostAllies(app, side, "alliance_host_ally");

        const string told = toldText(10511, side.otherId, 10438);
        EXPECT_TRUE(framesUntil(app, [&] { return historyHas(store, told.view()); })) << told << " in " << historyText(store);
        EXPECT_TRUE(framesUntil(app, [&] { return dispositionOf(side.theirs, side.mine) == Disposition::ALLY; }));
        ASSERT_TRUE(runUntil(app, *side.pFlow, "VLGuiQBMPGameOverMenuContext")) << side.pFlow->current();
        EXPECT_EQ(VLLogScenario::instance().scoreSheet()->outcome(), VLLogScoreSheet::VICTORY);
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("alliance_host_game_over");
        waitForMeeting(app, "alliance-client-over");
        testsupport::signalMeeting("alliance-end");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, 0) << output;
    });
}

// ---------------------------------------------------------------------------------------------
// The client killed while the host's diplomacy screen is up: its row emptied, then the battle
// decided.

namespace
{
constexpr const char* DYING_CLIENT_ROLE = "VL2_QBMP_DIPLOMACY_DYING_CLIENT";
} // namespace

TEST(QBMPDiplomacyDyingClientChild, Run)
{
    if (!std::getenv(DYING_CLIENT_ROLE))
        GTEST_SKIP() << "runs as the client killed in the diplomacy test";
    screentest::runScreen([](ScreenApp& app) { dyingPlayer(app, false); });
}

TEST(VLGuiDiplomacySetupScreen, AClientKilledUnderTheHostsScreenEmptiesItsRowAndAppliesNothingForItAndTheBattleIsDecided)
{
    screentest::runScreen([](ScreenApp& app) {
        auto client = startChild(DYING_CLIENT_ROLE, "QBMPDiplomacyDyingClientChild.Run");
        Battle battle = enterBattle(app, openSession(app, true, "Hana"));
        ASSERT_FALSE(::testing::Test::HasFailure()) << client.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        const std::int32_t mine = raceOf(storeOf(flow), NetNetwork::instance().localPlayerId());
        waitForMeeting(app, "client-in-battle");
        VLGuiDiplomacySetupScreen* pScreen = openDiplomacy(app, flow);
        ASSERT_NE(pScreen, nullptr);
        VLGuiDiplomacySetupScreen& screen = *pScreen;
        ASSERT_NE(screen.row(0), nullptr);
        const std::int32_t theirs = static_cast<std::int32_t>(screen.startEntries().at(0).record.race);
        const std::string name = NetNetwork::instance().playerName(screen.startEntries().at(0).record.id).c_str();
        app.click(ROW0_ALLY.x, ROW0_ALLY.y);
        app.frames(3);
        ASSERT_EQ(screen.row(0)->selectedDisposition(), 2);

        // What the screen shows in each frame while it is up.
        bool emptied = false;
        std::string label, shown;
        flow.onFrame = [&] {
            if (flow.current() != "VLGuiDiplomacySetupScreenContext")
                return;
            const VLGuiDiplomacySetupScreen& open = *current<VLGuiDiplomacySetupScreenContext>(flow).screen();
            emptied = open.row(0)->isEmpty();
            label = open.row(0)->labelText().c_str();
            if (open.chat().display())
                shown = open.chat().display()->shownText().c_str();
        };
        testsupport::signalMeeting("client-may-die");
        const auto [code, output] = client.get();
        EXPECT_EQ(code, -1) << "killed: " << output;
        ASSERT_TRUE(framesUntil(app, [&] { return emptied || flow.current() != "VLGuiDiplomacySetupScreenContext"; }));
        if (!emptied)
        {
            // The battle went on meanwhile and was decided for the host before the departure
            // reached it (the map's creatures may kill a wizard left standing): no row to see.
            EXPECT_EQ(flow.current(), "VLGuiQBMPGameOverMenuContext");
            EXPECT_NE(VLLogScenario::instance().scoreSheet()->outcome(), VLLogScoreSheet::NOT_CONCLUDED);
            return;
        }
        EXPECT_EQ(label, std::string(GuiResourceString(10308).text().c_str()));
        EXPECT_NE(shown.find(name), std::string::npos) << "a line for the player who left: " << shown;
        if (flow.current() == "VLGuiDiplomacySetupScreenContext")
        {
            const VLGuiDiplomacyControls& row = *screen.row(0);
            EXPECT_EQ(row.dispositionButton(2), nullptr);
            EXPECT_EQ(row.chatButton(), nullptr);
            app.moveMouse(630, 240);
            app.frames(2);
            screentest::picture("diplomacy_host_client_killed");
            // Accept, unless the battle ends first: the ally chosen for him is not applied.
            app.click(DIPLOMACY_ACCEPT.x, DIPLOMACY_ACCEPT.y);
        }
        flow.onFrame = nullptr;
        // His race has no wizard and no lives left: the host's battle is decided (won, unless its
        // own wizard fell first), under the screen or after it.
        ASSERT_TRUE(runUntil(app, flow, "VLGuiQBMPGameOverMenuContext")) << flow.current();
        EXPECT_NE(VLLogScenario::instance().scoreSheet()->outcome(), VLLogScoreSheet::NOT_CONCLUDED);
        EXPECT_EQ(VLLogScenario::instance().disposition(mine, theirs), Disposition::ENEMY);
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("diplomacy_host_won");
    });
}

// ---------------------------------------------------------------------------------------------
// The host killed, without migration, while the client's diplomacy screen is up: the session
// lost.

TEST(VLGuiDiplomacySetupScreen, TheSessionLostUnderTheClientsScreenShowsItsPopupThenClosesTheSessionForTheMainMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        auto host = startChild(DYING_HOST_ROLE, "QBMPGameOverDyingHostChild.Run", {std::string(NO_MIGRATION) + "=1"});
        Battle battle = enterBattle(app, openSession(app, false, "Jo"));
        ASSERT_FALSE(::testing::Test::HasFailure()) << host.get().second;
        Flow flow(battleContext(std::move(battle)), app);
        waitForMeeting(app, "host-in-battle");
        VLGuiDiplomacySetupScreen* pScreen = openDiplomacy(app, flow);
        ASSERT_NE(pScreen, nullptr);
        VLGuiDiplomacySetupScreen& screen = *pScreen;
        ASSERT_NE(screen.row(0), nullptr);
        testsupport::signalMeeting("host-may-die");
        const auto [code, output] = host.get();
        EXPECT_EQ(code, -1) << "killed: " << output;

        const VLGuiSessionPopup& session = screen.sessionPopup();
        ASSERT_TRUE(framesUntil(app, [&] { return session.popup() != nullptr; }, 3 * patience)) << "the popup";
        EXPECT_EQ(session.shownStringId(), 10015u);
        EXPECT_EQ(flow.current(), "VLGuiDiplomacySetupScreenContext");
        app.frames(2);
        screentest::picture("diplomacy_client_session_lost");
        ASSERT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiMainMenuContext"; }, 3 * patience))
            << "the popup closes by itself: " << flow.current();
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised());
        EXPECT_FALSE(NetNetwork::instance().isSessionOpen());
        app.frames(3);
        screentest::picture("diplomacy_client_main_menu");
    });
}
