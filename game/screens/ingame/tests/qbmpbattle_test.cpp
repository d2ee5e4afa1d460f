// A multiplayer battle between two processes on 127.0.0.1. "Hana" hosts "demo" with a computer
// player of two lives, "Jo" joins; the menus before the battle have their own tests, so the two
// meet through the network directly, then each goes as a player does through the portmanteau and
// the loading screen, which fills the game data from the store, into the battle.

#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/qbmpsetup.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/leaguetable.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/screens/core/dialogtext.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "system/registry.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
using namespace std::chrono_literals;

namespace
{
// The longest any wait lasts: a loaded machine of two cores is slow, not stuck.
constexpr auto patience = 120s;
constexpr const char* ROLE = "VL2_QBMP_BATTLE_ROLE";
// The portmanteau's "Proceed_Button" (tools/make-portmanteau-art.py).
constexpr Spot PORTMANTEAU_PROCEED{575, 450};
constexpr std::uint32_t HOST_SLOT = 0, JOINER_SLOT = 1, COMPUTER_SLOT = 2;

using ChildRun = std::future<std::pair<int, std::string>>;

// The other process, with settings of its own.
ChildRun startChild(const std::string& role)
{
    const std::filesystem::path own = testsupport::testRoot() / role;
    for (const char* folder : {"config", "cache", "data"})
        std::filesystem::create_directories(own / folder);
    const std::vector<std::string> environment = {
        std::string(ROLE) + "=" + role, "VL2_TEST_CHILD=1", "VELMORA2_CONFIG_DIR=" + (own / "config").string(),
        "VELMORA2_CACHE_DIR=" + (own / "cache").string(), "VELMORA2_DATA_DIR=" + (own / "data").string()};
    return std::async(std::launch::async, [environment] {
        std::string out;
        const int code =
            testsupport::runProgram({"/proc/self/exe", "--gtest_filter=QBMPBattleChild.Run"}, environment, &out);
        return std::make_pair(code, out);
    });
}

// Frames (the network's messages dispatched in each) until the condition holds, at most for the
// patience; whether it held.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition, bool dispatch = false)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition() && std::chrono::steady_clock::now() < end)
    {
        if (dispatch)
            NetNetwork::instance().processMessages();
        app.frame();
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

bool meets(ScreenApp& app, const std::string& name)
{
    return framesUntil(app, [&] { return testsupport::hasMeeting(name); });
}

void openConnection(const char* pHost)
{
    NetNetwork& network = NetNetwork::instance();
    ASSERT_FALSE(network.connections().empty());
    ASSERT_EQ(network.chooseConnection(0), NetError::OK);
    // The session layer's port range of this program; the joiner asks the host's address.
    network.setConnectionOptions({string(pHost), string("")});
    ASSERT_EQ(network.initialiseConnection(), NetError::OK);
}

std::uint32_t localId()
{
    return NetNetwork::instance().localPlayerId();
}

// Hana's "demo": lives 3, the last wizard standing wins, fixed statistics; a computer player in
// slot 2 with 2 lives. Once Jo's record is in, the game starts.
std::unique_ptr<VLGuiMultiplayerDataStore> hostDemo(ScreenApp& app)
{
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setPlayerName("Hana");
    pStore->setScenarioIndex(0);
    pStore->setStatisticsAndTalisman(0);
    pStore->setWinConditions(0);
    pStore->setLives(3);
    openConnection("");
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    EXPECT_EQ(NetNetwork::instance().createGame("demo", "Hana"), NetError::OK);
    pStore->setGameName("demo");
    VLGuiMessageBroker& broker = pStore->messageBroker();
    EXPECT_TRUE(framesUntil(app, [&] { return pStore->players().count(localId()) == 1; }, true));
    broker.addAIPlayer(COMPUTER_SLOT);
    for (auto [id, record] : pStore->players())
        if (record.isAI)
        {
            record.livesRemaining = 2;
            pStore->setPlayer(record);
        }
    broker.sendAllMultiplayerData();
    testsupport::signalMeeting("hosting");
    EXPECT_TRUE(framesUntil(app, [&] { return pStore->players().size() == 3; }, true)) << "Jo's record";
    for (const auto& [id, record] : pStore->players())
        EXPECT_EQ(record.playerSlotDesignation,
                  record.isAI ? COMPUTER_SLOT : id == localId() ? HOST_SLOT : JOINER_SLOT);
    broker.sendStartGame();
    testsupport::signalMeeting("started");
    return pStore;
}

std::unique_ptr<VLGuiMultiplayerDataStore> joinDemo(ScreenApp& app)
{
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setPlayerName("Jo");
    EXPECT_TRUE(meets(app, "hosting"));
    openConnection("127.0.0.1");
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    NetNetwork& network = NetNetwork::instance();
    // One search, which asks again every half second: a search started anew drops the answers to
    // the one before, and a loaded host may answer later than a frame.
    network.enumerateSessions();
    const bool listed = framesUntil(app, [&] {
        const std::vector<string> names = network.sessionNames();
        return names.size() == 1 && names.front() == "demo";
    });
    EXPECT_TRUE(listed);
    if (!listed)
        return nullptr;
    EXPECT_EQ(network.joinGame(0, "Jo"), NetError::OK);
    // The host's whole data, the own record with its race, then the start.
    EXPECT_TRUE(framesUntil(app,
                            [&] {
                                return pStore->players().size() == 3 && pStore->players().count(localId()) == 1 &&
                                       pStore->players().at(localId()).race != 0 &&
                                       testsupport::hasMeeting("started");
                            },
                            true));
    return pStore;
}

// From the start of the set-up through the portmanteau and the loading into the battle.
bool intoBattle(ScreenApp& app, Flow& flow)
{
    if (!framesUntil(app, [&] { return flow.current() == "VLGuiQBMPPortmanteauContext"; }))
        return false;
    app.frames(2);
    app.click(PORTMANTEAU_PROCEED.x, PORTMANTEAU_PROCEED.y);
    return framesUntil(app, [&] { return flow.current() == "VLGuiQBMPInGameContext"; });
}

const VLGuiQBMPInGameContext& battleOf(const Flow& flow)
{
    return *static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context());
}

// The league table's names column holds both session names, as plain text.
bool leagueListsBoth(const Flow& flow)
{
    if (flow.current() != "VLGuiQBMPInGameContext")
        return false;
    const VLGuiIngameOverlay* pOverlay = battleOf(flow).ingame().overlay();
    if (!pOverlay || !pOverlay->leagueTable())
        return false;
    const std::string names(pOverlay->leagueTable()->namesText().text().view());
    return names.find("\x0eHana\x0f") != std::string::npos && names.find("\x0eJo\x0f") != std::string::npos;
}

VLLogActor* wizardOf(std::int32_t race)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.raceHasController(race) || !scenario.raceController(race).hasWizard())
        return nullptr;
    VLLogActor* pWizard = scenario.raceController(race).wizard();
    return pWizard->isDead() ? nullptr : pWizard;
}

void kill(VLLogActor& actor)
{
    actor.takeDamage(actor.hitPoints(), actor.race(), false);
}

// The joiner of the first test: in the battle it sees both names in the league, then its wizard
// is killed; it stays in the session until the host has seen the life it lost.
void livesJoiner(ScreenApp& app)
{
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore = joinDemo(app);
    ASSERT_TRUE(pStore);
    Flow flow(vlGuiStartMultiplayerSetUp(std::move(pStore)), app);
    ASSERT_TRUE(intoBattle(app, flow)) << flow.current();
    testsupport::signalMeeting("joiner-in-battle");
    EXPECT_TRUE(framesUntil(app, [&] { return leagueListsBoth(flow); }));
    app.frames(2);
    screentest::picture("battle_joiner_league");
    ASSERT_TRUE(meets(app, "kill-joiner"));
    const std::int32_t race = VLLogScenario::instance().localRace();
    ASSERT_TRUE(framesUntil(app, [&] { return wizardOf(race) != nullptr; }))
        << "race " << race << " controller " << VLLogScenario::instance().raceHasController(race) << " dropped "
        << battleOf(flow).dataStore().messageBroker().droppedCount();
    kill(*wizardOf(race));
    EXPECT_TRUE(framesUntil(app, [&] { return VLLogScenario::instance().gameData().lives(race) == 2; }));
    testsupport::signalMeeting("joiner-killed");
    ASSERT_TRUE(meets(app, "lives-end"));
}

// The host of the second test, of a session whose host does not migrate: once the joiner is in
// the battle, it ends the session.
void endingHost(ScreenApp& app)
{
    SysRegistry::instance().setStringValue("network", "migratehost", "no", SysRegistry::LOCAL_MACHINE);
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore = hostDemo(app);
    ASSERT_TRUE(pStore);
    Flow flow(vlGuiStartMultiplayerSetUp(std::move(pStore)), app);
    ASSERT_TRUE(intoBattle(app, flow)) << flow.current();
    ASSERT_TRUE(meets(app, "joiner-in-battle"));
    app.frames(5);
    NetNetwork::instance().closeSession();
    ASSERT_TRUE(meets(app, "ended-end"));
}
} // namespace

TEST(QBMPBattleChild, Run)
{
    const char* pRole = std::getenv(ROLE);
    if (!pRole)
        GTEST_SKIP() << "runs as the other process of the multiplayer battle tests";
    const std::string role(pRole);
    screentest::runScreen(role == "lives-joiner" ? livesJoiner : endingHost);
}

// The host's side: the league lists both; the computer wizard of 2 lives comes back after its
// first death only; the joiner's death costs it a life here too; F2 (command 51) raises the
// chat request, which leaves for the chat editing screen while the battle runs on.
TEST(VLGuiQBMPInGameContext, LivesGoThroughTheSessionTheComputerWizardReturnsOnceAndF2OpensTheChat)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        auto joiner = startChild("lives-joiner");
        std::unique_ptr<VLGuiMultiplayerDataStore> pStore = hostDemo(app);
        ASSERT_TRUE(pStore);
        Flow flow(vlGuiStartMultiplayerSetUp(std::move(pStore)), app);
        ASSERT_TRUE(intoBattle(app, flow)) << flow.current();
        ASSERT_TRUE(meets(app, "joiner-in-battle"));
        EXPECT_TRUE(framesUntil(app, [&] { return leagueListsBoth(flow); }));
        VLGuiMultiplayerDataStore& store = battleOf(flow).dataStore();
        VLGuiIngame& battle = battleOf(flow).ingame();
        EXPECT_EQ(store.messageBroker().ingame(), &battle);
        EXPECT_TRUE(store.messageBroker().isGameRunning());
        app.frames(2);
        screentest::picture("battle_host_league");

        std::int32_t computerRace = 0;
        std::uint32_t computerId = 0, joinerId = 0;
        for (const auto& [id, record] : store.players())
        {
            if (record.isAI)
            {
                computerRace = std::int32_t(record.race);
                computerId = id;
            }
            else if (id != localId())
                joinerId = id;
        }
        ASSERT_NE(computerRace, 0);
        const std::int32_t joinerRace = std::int32_t(store.players().at(joinerId).race);
        EXPECT_TRUE(framesUntil(app, [&] { return wizardOf(joinerRace) != nullptr; })) << "the joiner's wizard here too";
        const VLLogGameData& data = VLLogScenario::instance().gameData();
        ASSERT_EQ(data.lives(computerRace), 2);
        ASSERT_TRUE(framesUntil(app, [&] { return wizardOf(computerRace) != nullptr; }));

        // First death: a life gone, the wizard made again at the next step.
        kill(*wizardOf(computerRace));
        EXPECT_TRUE(framesUntil(app, [&] { return data.lives(computerRace) == 1; }));
        EXPECT_EQ(store.players().at(computerId).livesRemaining, 1u);
        EXPECT_TRUE(framesUntil(app, [&] { return wizardOf(computerRace) != nullptr; })) << "back after the first death";

        // Second death: the last life gone, no wizard comes back.
        kill(*wizardOf(computerRace));
        EXPECT_TRUE(framesUntil(app, [&] { return data.lives(computerRace) == 0 && !wizardOf(computerRace); }));
        app.frames(30);
        EXPECT_EQ(wizardOf(computerRace), nullptr) << "not back after the second";
        EXPECT_EQ(battle.respawnsPending(), 0u);
        EXPECT_EQ(flow.current(), "VLGuiQBMPInGameContext") << "two races still have lives";

        // The joiner's death, on its own computer, reaches this one as a life less.
        testsupport::signalMeeting("kill-joiner");
        const auto joinerLives = [&] {
            const auto found = store.players().find(joinerId);
            return found == store.players().end() ? 99u : found->second.livesRemaining;
        };
        EXPECT_TRUE(framesUntil(app, [&] { return joinerLives() == 2u; })) << "lives " << joinerLives();
        EXPECT_EQ(data.lives(joinerRace), 2);
        EXPECT_TRUE(meets(app, "joiner-killed"));
        // The league's next refresh shows the lives of the records: 3, 2 and 0, in that order.
        const std::string lives = std::string(GuiResourceString(10553).text().view()) + "\n" +
                                  std::string(GuiResourceString(10558, ctl_vector<string>{"3"}).text().view()) +
                                  "\n2\n0";
        const VLGuiLeagueTable* pLeague = battle.overlay() ? battle.overlay()->leagueTable() : nullptr;
        ASSERT_NE(pLeague, nullptr);
        EXPECT_TRUE(framesUntil(app, [&] { return pLeague->scoresText().text().view() == lives; }))
            << pLeague->scoresText().text().view();
        app.frames(2);
        screentest::picture("battle_host_lives");

        // Command 51 of the global commands.
        ASSERT_EQ(flow.current(), "VLGuiQBMPInGameContext");
        app.tap(SDL_SCANCODE_F2);
        EXPECT_TRUE(framesUntil(app, [&] { return flow.current() == "VLGuiQBMPChatEditingScreenContext"; }))
            << flow.current();
        app.frames(3);
        screentest::picture("battle_host_chat_requested");
        testsupport::signalMeeting("lives-end");
        const auto [code, output] = joiner.get();
        EXPECT_EQ(code, 0) << output;
    });
}

// The joiner's side: the host ends the session; one popup says so, closes by itself, and the
// main menu follows, the session closed.
TEST(VLGuiQBMPInGameContext, TheHostEndingTheSessionGivesOnePopupThenTheMainMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        auto host = startChild("ending-host");
        std::unique_ptr<VLGuiMultiplayerDataStore> pStore = joinDemo(app);
        ASSERT_TRUE(pStore);
        Flow flow(vlGuiStartMultiplayerSetUp(std::move(pStore)), app);
        ASSERT_TRUE(intoBattle(app, flow)) << flow.current();
        app.frames(2);
        const std::size_t baseStack = VLGuiDialogScaffoldStack::instance().size();
        testsupport::signalMeeting("joiner-in-battle");

        const VLGuiMessagePopup* pPopup = nullptr;
        EXPECT_TRUE(framesUntil(app, [&] {
            if (flow.current() != "VLGuiQBMPInGameContext")
                return true;
            pPopup = battleOf(flow).popup();
            return pPopup != nullptr;
        })) << flow.current();
        ASSERT_EQ(flow.current(), "VLGuiQBMPInGameContext");
        ASSERT_NE(pPopup, nullptr);
        EXPECT_TRUE(battleOf(flow).ingame().sessionLost());
        app.frames(2);
        screentest::picture("battle_joiner_session_lost");

        // The same popup until it closes; then exit 5 and the main menu.
        bool onePopup = true;
        std::size_t deepest = 0;
        int exitCode = -1;
        EXPECT_TRUE(framesUntil(app, [&] {
            if (flow.current() == "VLGuiQBMPInGameContext")
            {
                const VLGuiMessagePopup* pShown = battleOf(flow).popup();
                onePopup = onePopup && (!pShown || pShown == pPopup);
                deepest = std::max(deepest, VLGuiDialogScaffoldStack::instance().size());
                if (battleOf(flow).isFinished())
                    exitCode = battleOf(flow).exitCode();
            }
            return flow.current() == "VLGuiMainMenuContext";
        })) << flow.current();
        EXPECT_TRUE(onePopup);
        EXPECT_EQ(exitCode, VLGuiQBMPInGameContext::SESSION_LOST);
        EXPECT_EQ(deepest, baseStack + 1) << "one popup's scaffold";
        EXPECT_FALSE(NetNetwork::instance().isSessionOpen());
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised());
        app.frames(3);
        screentest::picture("main_menu_after_session_lost");
        testsupport::signalMeeting("ended-end");
        const auto [code, output] = host.get();
        EXPECT_EQ(code, 0) << output;
    });
}
