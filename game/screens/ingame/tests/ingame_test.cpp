// The battle of greenvale's skirmish (law the player, chaos the computer) on the in-game screen:
// its build under a progress tracker and restored, the frame and the pause, the computer wizard
// brought back by the rules, the battle's keys through the window, the local wizard's death, a
// scenario that does not load, and the battle screen's edit box.

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/rubberband.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/progressreporter.hpp"
#include "base/stringostream.hpp"
#include "base/tests/recordingreporter.hpp"
#include "devices/keyevent.hpp"
#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "maths/point3d.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "music/player.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
using ingametest::readModels;
using ingametest::skirmishData;
// The simulated seconds one frame may add at most, through the clock's maxFrameTime: 60 frames
// make 60 / 30 = 2 seconds.
constexpr double step = 1.0 / 30.0;

// The information texts, each with the tracker's task at the time.
class Collector : public BaseProgressReporter
{
public:
    // Takes the error reporter's slot and remembers who held it, so that the destructor can put
    // that one back or empty the slot. Collectors that overlap must therefore go in the reverse
    // order of their making.
    Collector() : pOld_(hasErrorReporter() ? &errorReporter() : nullptr) { setErrorReporter(this); }
    ~Collector() override
    {
        if (pOld_)
            setErrorReporter(pOld_);
        else
            clearErrorReporter();
    }
    void information(const char* pText, int) override
    {
        texts.emplace_back(pText);
        // Kept in step with texts: the entry at the same index is the task that was current, or -1
        // when no tracker was set.
        tasks.push_back(BaseProgressTracker::hasCurrent() ? int(BaseProgressTracker::current().taskIndex()) : -1);
    }
    // Looks at the first report of exactly this text, line break included. -2 means it was never
    // reported, which stays apart from the -1 of a report without a tracker.
    int taskOf(const std::string& text) const
    {
        const auto it = std::find(texts.begin(), texts.end(), text);
        return it == texts.end() ? -2 : tasks[std::size_t(it - texts.begin())];
    }
    std::vector<std::string> texts;
    std::vector<int> tasks;

protected:
    float doReport(float) override { return 0; }
    void doRefresh() override {}

private:
    BaseProgressReporter* pOld_;
};

// A whole battle with its race names set, and the clock arranged so that tests can count time in
// frames. The scenario and the clock are singletons, so two of these must not live at once: the
// tests end one before they build the next.
struct Skirmish
{
    explicit Skirmish(bool restoring = false, const VLLogGameData& data = skirmishData())
    {
        readModels();
        ctl_pvector<VLLogRaceData> races;
        races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
        races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
        VLLogScenario::instance().setRaceNames(races);
        pBattle = std::make_unique<VLGuiIngame>(data, cast, sheet, restoring);
        // Each frame a whole kernel step, however long the frame takes.
        SimTime& clock = SimManager::instance().simTime();
        // At this rate a frame of one millisecond would bring a whole simulated second, which
        // maxFrameTime cuts down to step. The simulation thus moves by 1/30 in a frame on a fast
        // machine and on a slow one alike. The clock is set after the build, so the build itself
        // does not run under these settings.
        clock.rate(1000.0);
        clock.maxFrameTime(step);
    }
    ~Skirmish()
    {
        // The battle is taken down while the scenario still has its race names and cast. Clearing
        // the cast matters because the member below dies with this object and the singleton would
        // be left pointing at it.
        pBattle.reset();
        VLLogScenario::instance().setRaceNames({});
        VLLogScenario::instance().setCastOfCharacters(nullptr);
    }
    VLGuiIngame& battle() const { return *pBattle; }

    // Declared before pBattle, so both outlive it. The battle works on this very sheet: a test may
    // set an outcome on it after the build and read the battle's verdict from it.
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    std::unique_ptr<VLGuiIngame> pBattle;
};

// The battle's frame in every frame of the game GUI, as its context runs it.
struct Running
{
    // Holds a reference to the battle, so it has to be destroyed before the battle is; in the
    // tests it is declared after the Skirmish for that reason.
    explicit Running(VLGuiIngame& battle) : responder([&battle] { battle.update(); }) {}
    screentest::FrameResponder responder;
};

// The battle screen shown and running for a couple of frames.
struct OnScreen
{
    // activated() runs while the member is being initialised, so the scaffold is active before the
    // responder can call the first update. The two frames then settle the screen before a test
    // looks at it.
    OnScreen(VLGuiIngame& battle, ScreenApp& app) : running(activated(battle)) { app.frames(2); }
    static VLGuiIngame& activated(VLGuiIngame& battle)
    {
        battle.activateScaffold();
        return battle;
    }
    Running running;
};

double simulationTime()
{
    return SimManager::instance().simTime().time();
}

// Dead wizards are left out, so that a killed one still listed among its race's actors is not
// taken for the one made in its place.
std::vector<VLLogActor*> liveWizards(std::int32_t race)
{
    std::vector<VLLogActor*> found;
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard() && !pActor->isDead())
            found.push_back(pActor);
    return found;
}

// Counts the listings instead of asking whether there is one, so that a viewport added twice shows
// up as 2.
std::size_t viewportListings(const VLGuiIngame& battle)
{
    const auto& scenes = W4dManager::instance().sceneManager()->scenes();
    return std::size_t(std::count(scenes.begin(), scenes.end(), &battle.ingameScaffold().viewport()));
}

// The tasks in the order the build goes through them; the indices 0 to 6 that the tests compare
// are positions in this list. The caller owns the sequence and has to keep it longer than the
// tracker that refers to it.
BaseProgressTaskSequence* qbspSequence()
{
    auto* pSequence = new BaseProgressTaskSequence("Load_QBSP_Game", 1);
    for (const char* name : {"Create_IngameScaffold", "Create_Terrain", "Create_Environment", "Play_CD",
                             "CreateScenarioFromData", "Parse_Actions_And_Conditions", "Create_Scroller_And_Overlay"})
        pSequence->addTask(new BaseProgressTask(name, 0.1));
    return pSequence;
}
} // namespace

TEST(VLGuiIngame, BuildsInSevenTrackedTasksOnItsOwnRootAndDrawsTheLevelOnceActivated)
{
    screentest::runScreen([](ScreenApp& app) {
        const std::unique_ptr<BaseProgressTaskSequence> pSequence(qbspSequence());
        Collector collector;
        std::unique_ptr<Skirmish> pSkirmish;
        {
            BaseProgressTracker tracker(*pSequence, collector);
            // The current tracker is a plain pointer to a local, so it has to be cleared before
            // this block ends.
            BaseProgressTracker::setCurrent(&tracker);
            pSkirmish = std::make_unique<Skirmish>();
            // One past the last index, 6: the build has finished all seven tasks.
            EXPECT_EQ(tracker.taskIndex(), 7u);
            BaseProgressTracker::clearCurrent();
        }
        // Ties each text to the task running when it is reported. The logical layer belongs to
        // CreateScenarioFromData at index 4, the overlay to Create_Scroller_And_Overlay at 6, and
        // the closing text comes after the last task, at 7.
        const std::pair<const char*, int> order[] = {{"Creating ingame\n", 0},
                                                     {" creating planet...", 1},
                                                     {" creating environment...", 2},
                                                     {" creating logical layer...", 4},
                                                     {"creating overlay...", 6},
                                                     {"Game created Ok\n", 7}};
        for (const auto& [text, task] : order)
            EXPECT_EQ(collector.taskOf(text), task) << text;
        // A task merely stepped over would have no adjustments, so this shows that progress was
        // reported within each of them and not just between them.
        for (std::size_t i = 0; i < pSequence->taskCount(); ++i)
            EXPECT_GT(pSequence->task(i)->adjustmentsMade(), 0.0) << pSequence->task(i)->name().c_str();

        VLGuiIngame& battle = pSkirmish->battle();
        const VLGuiIngameScaffold& scaffold = battle.ingameScaffold();
        EXPECT_EQ(scaffold.worldRoot().id(), 1021);
        EXPECT_EQ(battle.gameData().sceneRoot(), static_cast<W4dEntity*>(&scaffold.worldRoot()));
        const LevelInGame& level = *battle.gameData().level();
        // The next line goes through this pointer, so the test stops here if the root has no
        // terrain query. That query must then give the same domain as the level itself for the
        // point (3, 9).
        ASSERT_NE(scaffold.worldRoot().terrainQuery(), nullptr);
        EXPECT_EQ(scaffold.worldRoot().terrainQuery()->domainAt(MexPoint3d(3, 9, 0)), level.domainAt(3.0f, 9.0f));
        EXPECT_NE(battle.overlay(), nullptr) << "law has its wizard";
        EXPECT_TRUE(battle.lightingEnabled());
        EXPECT_FALSE(battle.mainMenuRequested());
        EXPECT_EQ(viewportListings(battle), 0u) << "inactive, the battle scene is not drawn";

        // Activated twice on purpose: the second call must not list the viewport again, so the
        // count below stays 1.
        battle.activateScaffold();
        battle.activateScaffold();
        EXPECT_TRUE(battle.isScaffoldActive());
        EXPECT_EQ(viewportListings(battle), 1u);
        Running running(battle);
        app.frames(3);
        const rentest::Frame frame = screentest::picture("skirmish_activated");
        // Samples every 16th pixel, 40 across and 30 down, against the one at (5, 5). An empty
        // screen would give 0 differences of 1200; more than 40 means that something has been
        // drawn.
        const std::uint32_t corner = frame.at(5, 5);
        int differing = 0;
        for (int y = 0; y < 480; y += 16)
            for (int x = 0; x < 640; x += 16)
                differing += frame.at(x, y) != corner;
        EXPECT_GT(differing, 40) << "the level drawn, not one colour";
        battle.ingameScaffold().deactivate();
        EXPECT_EQ(viewportListings(battle), 0u);
        // The first battle has to be gone before the restored one is built, since both use the
        // same scenario singleton.
        pSkirmish.reset();

        // Restored: the scenario's finishing step, no rules, overlay or music.
        const std::unique_ptr<BaseProgressTaskSequence> pRestored(qbspSequence());
        Collector restoredTexts;
        {
            BaseProgressTracker tracker(*pRestored, restoredTexts);
            BaseProgressTracker::setCurrent(&tracker);
            Skirmish restored(true);
            // Stops after CreateScenarioFromData at index 4: the last two tasks, at 5 and 6, are
            // not gone through when a battle is restored. That fits the missing overlay and the
            // closing text that is never reported.
            EXPECT_EQ(tracker.taskIndex(), 5u);
            EXPECT_EQ(restored.battle().overlay(), nullptr);
            EXPECT_EQ(restoredTexts.taskOf("Game created Ok\n"), -2);
            BaseProgressTracker::clearCurrent();
        }
    });
}

TEST(VLGuiIngame, PauseStopsTheSimulationOnlyWhileTheRestOfTheFrameGoesOn)
{
    screentest::runScreen([](ScreenApp& app) {
        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        const OnScreen shown(battle, app);
        // The pointer in the middle, away from the edges that scroll the camera.
        app.moveMouse(320, 240);
        double before = simulationTime();
        app.frames(60);
        // 60 frames of 1/30 come to 2 seconds; the tolerance is there for the rounding of the sum.
        EXPECT_NEAR(simulationTime() - before, 60 * step, 1e-6);

        app.tap(SDL_SCANCODE_P);
        app.frames(2);
        ASSERT_TRUE(battle.isPaused());
        // One key press has to reach three separate things: the simulation's clock, the pausable
        // real time source and the command group's resource manager. The second press further down
        // has to release them again.
        EXPECT_TRUE(SimManager::instance().simTime().isPaused());
        EXPECT_TRUE(pausableRealTimeSource().isPaused());
        EXPECT_TRUE(battle.ingameScaffold().commandGroup().resourceManager().isSuspended());
        // The camera goes back under the domain of its tile while paused.
        W4dCamera& camera = VLLogCameras::instance().currentCamera();
        // Taken before the camera is moved to another parent, because its place decides which
        // tile's domain it should come back to.
        const MexPoint3d at = camera.globalTransform().position();
        // A model whose time is up goes while paused.
        W4dRoot& root = battle.ingameScaffold().worldRoot();
        // Counts the root's direct children by walking the sibling chain; what hangs deeper in the
        // tree is not counted.
        const auto children = [&root] {
            std::size_t n = 0;
            for (const W4dEntity* pChild = root.pFirstChild(); pChild; pChild = pChild->pNextSibling())
                ++n;
            return n;
        };
        const std::size_t models = children();
        // The time given is a second in the past, so the model is due at once. Adding it to the
        // queue does not delete it yet: the count on the next line still includes it, and it goes
        // in the frames that follow.
        W4dDeletionQueue::instance().add(new W4dDomain(&root, MexTransform3d()), W4dManager::instance().time() - 1.0);
        EXPECT_EQ(children(), models + 1);
        // Puts the camera directly under the root, where it does not belong, so that the paused
        // frames have something to set right.
        camera.attachTo(&battle.ingameScaffold().worldRoot());
        const double pausedAt = simulationTime();
        app.frames(10);
        // Compared without a tolerance: a stopped clock must not move at all.
        EXPECT_EQ(simulationTime(), pausedAt);
        EXPECT_EQ(camera.pParent(), static_cast<W4dEntity*>(battle.gameData().level()->domainAt(at.x(), at.y())));
        // The old count comes back only if the expired model has gone and the camera has left the
        // root for its tile again.
        EXPECT_EQ(children(), models);

        app.tap(SDL_SCANCODE_P);
        app.frames(1);
        EXPECT_FALSE(battle.isPaused());
        EXPECT_FALSE(pausableRealTimeSource().isPaused());
        EXPECT_FALSE(battle.ingameScaffold().commandGroup().resourceManager().isSuspended());
        // Measured afresh from here, since the frame that handled the key may already have moved
        // the clock.
        before = simulationTime();
        app.frames(10);
        EXPECT_NEAR(simulationTime() - before, 10 * step, 1e-6);
    });
}

TEST(VLGuiIngame, OverridePauseKeepsTheSimulationRunning)
{
    screentest::runScreen([](ScreenApp& app) {
        // Set before the battle is built, so that the option is there whenever the battle reads
        // it.
        SysRegistry::instance().setIntegerValue("in game options", "override pause", 1, SysRegistry::CURRENT_USER);
        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        battle.activateScaffold();
        Running running(battle);
        app.tap(SDL_SCANCODE_P);
        app.frames(2);
        EXPECT_TRUE(battle.isPaused());
        const double before = simulationTime();
        // The clock is resumed by hand. If the time then moves on while isPaused() still holds,
        // the battle's own update keeps stepping the simulation during the pause, which is what
        // the option is for.
        SimManager::instance().simTime().resume();
        app.frames(10);
        EXPECT_GT(simulationTime(), before);
    });
}

TEST(VLGuiIngame, BringsTheComputerWizardBackWhileItsRaceHasLives)
{
    screentest::runScreen([](ScreenApp& app) {
        // Chaos with three lives, the last wizard standing wins.
        VLLogGameData data = skirmishData();
        data.setLives(2, 3);
        Skirmish skirmish(false, data);
        VLGuiIngame& battle = skirmish.battle();
        const OnScreen shown(battle, app);
        // The lives are read from the scenario's own game data, where the deaths are counted down,
        // and not from the local copy handed to the build.
        const VLLogGameData& rules = VLLogScenario::instance().gameData();
        // Kills the one live wizard of race 2 with damage equal to the hit points it has left. It
        // looks the wizard up on each call, since after a respawn the actor is a new one. The
        // ASSERT leaves just the lambda when it fails, not the test.
        const auto kill = [&] {
            std::vector<VLLogActor*> wizards = liveWizards(2);
            ASSERT_EQ(wizards.size(), 1u);
            VLLogActor& wizard = *wizards[0];
            // Its cursor target reports the death to the battle.
            wizard.takeDamage(wizard.hitPoints(), VLPhysRace(1), true);
        };

        kill();
        // The life is taken and the respawn noted within the damage call itself, 3 to 2, before a
        // frame has run. The new wizard is made in the next frame.
        EXPECT_EQ(rules.lives(2), 2);
        EXPECT_EQ(battle.respawnsPending(), 1u);
        app.frames(1);
        EXPECT_EQ(battle.respawnsPending(), 0u);
        EXPECT_EQ(liveWizards(2).size(), 1u) << "made again after the next step";

        // Killed while paused: back after the first step after the pause.
        battle.togglePause();
        kill();
        EXPECT_EQ(rules.lives(2), 1);
        app.frames(5);
        // Five paused frames must not bring it back: the respawn waits for a step of the
        // simulation, and there is none during a pause.
        EXPECT_EQ(battle.respawnsPending(), 1u);
        EXPECT_EQ(liveWizards(2).size(), 0u);
        battle.togglePause();
        app.frames(1);
        EXPECT_EQ(battle.respawnsPending(), 0u);
        EXPECT_EQ(liveWizards(2).size(), 1u);

        // The life taken with the last death leaves none: the scenario makes no wizard for a race
        // without lives in a game without a time limit.
        kill();
        // The third death takes the count from 1 to 0. No respawn may stay pending either, or the
        // battle would go on trying for a race that is out.
        EXPECT_EQ(rules.lives(2), 0);
        app.frames(2);
        EXPECT_EQ(liveWizards(2).size(), 0u);
        EXPECT_EQ(battle.respawnsPending(), 0u);
    });
}

TEST(VLGuiIngame, BattleKeysSelectGroupAndSwitchCamerasThroughTheWindow)
{
    screentest::runScreen([](ScreenApp& app) {
        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        const OnScreen shown(battle, app);
        VLGuiActorResource& selection = battle.ingameScaffold().commandGroup().actorResource();
        const VLLogScenario& scenario = VLLogScenario::instance();
        // The number the selection and the group are compared with below; were it 0, an empty
        // selection would pass those checks, so the test stops in that case.
        const std::size_t lawCreatures = scenario.raceMobileActors(1).size();
        ASSERT_GT(lawCreatures, 0u);

        // Ctrl stays down from here through the digit's press and release, so both A and 2 are
        // handled as Ctrl commands.
        app.key(SDL_SCANCODE_LCTRL, true);
        app.tap(SDL_SCANCODE_A);
        app.frames(1);
        EXPECT_EQ(selection.selectionSize(), lawCreatures) << "Ctrl+A";

        app.key(SDL_SCANCODE_2, true);
        app.frames(1);
        EXPECT_EQ(scenario.raceGroup(1, 2).members().size(), 0u) << "the press does nothing";
        // Ctrl held until the release has been handled: the group keys read the keyboard.
        app.key(SDL_SCANCODE_2, false);
        app.frames(1);
        app.key(SDL_SCANCODE_LCTRL, false);
        EXPECT_EQ(scenario.raceGroup(1, 2).members().size(), lawCreatures) << "Ctrl+2 released makes group 2";

        // The selection is emptied first, so that the creatures selected after the next key can
        // have come from group 2 alone.
        app.tap(SDL_SCANCODE_X);
        app.frames(1);
        EXPECT_TRUE(selection.isEmpty());
        app.tap(SDL_SCANCODE_2);
        app.frames(1);
        EXPECT_EQ(selection.selectionSize(), lawCreatures) << "2 released selects group 2";

        // C goes through the cameras and from the last back to the first.
        VLLogCameras& cameras = VLLogCameras::instance();
        const std::int32_t first = cameras.currentCameraIndex();
        std::vector<std::int32_t> seen;
        // One tap for each camera. With three cameras and the first at 0 the indices seen would be
        // 1, 2, 0: the last is the start again, and as many different ones as there are cameras
        // means none was left out or met twice.
        for (std::uint32_t i = 0; i < cameras.nCameras(); ++i)
        {
            app.tap(SDL_SCANCODE_C);
            app.frames(1);
            seen.push_back(cameras.currentCameraIndex());
        }
        EXPECT_EQ(seen.back(), first);
        EXPECT_EQ(std::set<std::int32_t>(seen.begin(), seen.end()).size(), cameras.nCameras());

        app.tap(SDL_SCANCODE_ESCAPE);
        app.tap(SDL_SCANCODE_F5);
        app.tap(SDL_SCANCODE_F6);
        app.frames(1);
        app.key(SDL_SCANCODE_LCTRL, true);
        app.tap(SDL_SCANCODE_Q);
        app.frames(1);
        app.key(SDL_SCANCODE_LCTRL, false);
        // The keys raise requests on the battle, and nothing in this test takes them up, so all
        // four can be read together after the last frame.
        EXPECT_TRUE(battle.escapeMenuRequested());
        EXPECT_TRUE(battle.quickSaveRequested());
        EXPECT_TRUE(battle.quickLoadRequested());
        EXPECT_TRUE(battle.mainMenuRequested());
        screentest::picture("skirmish_keys");
    });
}

TEST(VLGuiIngame, TheLocalWizardsDeathIsADefeatUnlessTheOutcomeIsSettled)
{
    screentest::runScreen([](ScreenApp&) {
        // The first round starts undecided and has to end in defeat; in the second the victory is
        // already on the sheet and the death must not overturn it.
        for (const auto outcome : {VLLogScoreSheet::NOT_CONCLUDED, VLLogScoreSheet::VICTORY})
        {
            Skirmish skirmish;
            VLGuiIngame& battle = skirmish.battle();
            skirmish.sheet.setOutcome(outcome);
            const std::vector<VLLogActor*> wizards = liveWizards(1);
            ASSERT_EQ(wizards.size(), 1u);
            ASSERT_NE(battle.overlay(), nullptr);
            // The battle's handler is called directly, without any damage, so this shows what it
            // does by itself: the wizard is marked dead and the overlay removed, while the race's
            // lives are expected to read 1.
            battle.localWizardDied(static_cast<VLLogWizard&>(*wizards[0]));
            EXPECT_TRUE(battle.localWizardDead());
            EXPECT_EQ(battle.overlay(), nullptr);
            EXPECT_EQ(VLLogScenario::instance().gameData().lives(1), 1);
            EXPECT_EQ(skirmish.sheet.outcome(),
                      outcome == VLLogScoreSheet::NOT_CONCLUDED ? VLLogScoreSheet::DEFEAT : VLLogScoreSheet::VICTORY);
            // Undoes the death as the battle sees it: the flag is cleared and a new overlay built,
            // and the outcome on the sheet is not looked at again.
            battle.restoreOverlay();
            EXPECT_FALSE(battle.localWizardDead());
            EXPECT_NE(battle.overlay(), nullptr);
        }
    });
}

TEST(VLGuiIngame, AScenarioThatDoesNotLoadBuildsNoBattleAndAsksForTheMainMenu)
{
    screentest::runScreen([](ScreenApp&) {
        readModels();
        BaseUserError& errors = BaseUserError::instance();
        // A good build first, so that what the first build of a process reports once is behind.
        {
            Skirmish good;
        }

        Collector collector;
        // The error count belongs to the whole process, so the test takes the difference: exactly
        // one recoverable error may come from the failed build.
        const std::uint32_t before = errors.recoverableErrorCount();
        Skirmish skirmish(false, skirmishData("data/scenarios/greenvale/missing.scn"));
        VLGuiIngame& battle = skirmish.battle();
        EXPECT_TRUE(battle.mainMenuRequested());
        EXPECT_EQ(battle.overlay(), nullptr);
        // A failed build must not claim success, and the missing file has to be named in exactly
        // one text, neither passed over nor reported twice.
        EXPECT_EQ(std::count(collector.texts.begin(), collector.texts.end(), "Game created Ok\n"), 0);
        EXPECT_EQ(errors.recoverableErrorCount() - before, 1u);
        const auto namesTheScenario = [](const std::string& text) { return text.find("missing.scn") != std::string::npos; };
        EXPECT_EQ(std::count_if(collector.texts.begin(), collector.texts.end(), namesTheScenario), 1);
    });
}

TEST(VLGuiIngame, KeysBoundOutsideTheTableAreNotConsumedAndABandlessBandCommandIs)
{
    screentest::runScreen([](ScreenApp& app) {
        // A copy of the translator file read from disk: the digit 5's release bound to 99.
        SysMetaFile::setUseMetaFile(false);
        std::string text = testsupport::readFile("vl2.tra");
        // The search for the command starts at the digit's own entry, so the number replaced is
        // the first one after "Digit5Up". Old and new text are both 19 characters long. The file
        // is written before the battle is built.
        const std::size_t digit = text.find("Digit5Up");
        ASSERT_NE(digit, std::string::npos);
        text.replace(text.find("UniqueCommandId: 20", digit), 19, "UniqueCommandId: 99");
        testsupport::writeFile("vl2.tra", text);

        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        const OnScreen shown(battle, app);
        VLGuiIngameCommandGroup& group = battle.ingameScaffold().commandGroup();
        VLGuiActorResource& selection = group.actorResource();
        const VLLogScenario& scenario = VLLogScenario::instance();
        // Something has to be selected first, otherwise the empty selection expected below would
        // prove nothing.
        selection.selectAllActors(scenario.raceMobileActors(1));
        ASSERT_FALSE(selection.isEmpty());

        // The return value says whether the key was consumed, not whether it had an effect. With
        // its command number at 99 the release is reported as not consumed, yet the digit's group
        // is still selected, and as that group is empty the selection ends up empty.
        EXPECT_FALSE(group.processKeyEvent(DevKeyEvent(6, DevButtonEvent::RELEASE, false)));
        EXPECT_TRUE(selection.isEmpty()) << "the digit still selected its empty group";
        EXPECT_TRUE(group.processKeyEvent(DevKeyEvent(6, DevButtonEvent::PRESS, true))) << "bound to 20";

        // The left press (2) begins the overlay's band; without an overlay there is none to begin.
        ASSERT_NE(group.rubberBand(), nullptr);
        // The band goes from IDLE to PRESSED here and back to IDLE on the release. The press is
        // consumed, whereas a release without a drag is passed on, so that a plain click still
        // reaches what is under the pointer.
        EXPECT_TRUE(group.processKeyEvent(DevKeyEvent(256, DevButtonEvent::PRESS, true)));
        EXPECT_EQ(group.rubberBand()->state(), VLGuiRubberBand::PRESSED);
        EXPECT_FALSE(group.processKeyEvent(DevKeyEvent(256, DevButtonEvent::RELEASE, false)))
            << "a band's release before any drag is left to the target below";
        EXPECT_EQ(group.rubberBand()->state(), VLGuiRubberBand::IDLE);
        const std::vector<VLLogActor*> wizards = liveWizards(1);
        ASSERT_EQ(wizards.size(), 1u);
        // The local wizard's death removes the overlay and the band along with it, which is the
        // state the last checks need.
        battle.localWizardDied(static_cast<VLLogWizard&>(*wizards[0]));
        ASSERT_EQ(battle.overlay(), nullptr);
        EXPECT_EQ(group.rubberBand(), nullptr);
        EXPECT_TRUE(group.processKeyEvent(DevKeyEvent(256, DevButtonEvent::PRESS, true))) << "2 without a band";
        // Consuming the press must not leave a drag under way when there is no band to carry it.
        EXPECT_FALSE(group.hasDragHandler());
    });
}

TEST(VLGuiIngame, AMultiplayerBattleNeverPauses)
{
    screentest::runScreen([](ScreenApp&) {
        VLLogGameData data = skirmishData("data/scenarios/greenvale/multiplayer.scn");
        data.setGameType(VLLogGameType::MULTIPLAYER_GAME);
        Skirmish multiplayer(false, data);
        VLGuiIngame& battle = multiplayer.battle();
        // Called directly instead of through the key, so that the refusal is shown to lie in
        // togglePause() itself. The checks cover what stops in a single-player pause: the battle's
        // flag, both clocks and the resource manager.
        battle.togglePause();
        EXPECT_FALSE(battle.isPaused());
        EXPECT_FALSE(SimManager::instance().simTime().isPaused());
        EXPECT_FALSE(pausableRealTimeSource().isPaused());
        EXPECT_FALSE(battle.ingameScaffold().commandGroup().resourceManager().isSuspended());
    });
}

TEST(VLGuiEditBox, TheBattleScreensBoxTakesTypingOnTheInGameNavigatorAndIsNeverPicked)
{
    screentest::runScreen([](ScreenApp& app) {
        // Box is the edit box and names the item with its text, Text, through TextItemTag. The
        // width of 200 given there is what the clip view is checked against below.
        screentest::readDialogs("dialog Battle_Edit\n{\n    viewport_rect 0 0 640 480\n    texture_group permanent\n"
                                "    item Box\n    {\n        TextItemTag Text\n    }\n"
                                "    item Text\n    {\n        position 320 120\n        depth 5\n"
                                "        font gui/fonts/caption_idle.fnt\n        halign left\n"
                                "        Width 200\n        Height 20\n    }\n}\n");
        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        battle.activateScaffold();
        Running running(battle);
        VLGuiIngameScaffold& scaffold = battle.ingameScaffold();
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Battle_Edit");
        // The font's textures, as the preload keeps them for every screen.
        VLGuiScaffoldRoot fonts(dialog);
        // Hidden, so that this second root keeps the font's textures loaded without being drawn or
        // getting in the pointer's way.
        fonts.hide();
        auto* pBox = new VLGuiEditBox(dialog, dialog.itemData("Box"), scaffold);
        EXPECT_EQ(pBox->clipView().width(), 200.0f);
        app.frames(1);
        // Without the focus the typed letters would not go to the box.
        pBox->gainFocus();
        // Letters no battle key takes.
        app.text("bob");
        app.frames(2);
        EXPECT_EQ(std::string(pBox->text().c_str()), "bob");
        // The typing has to stay in the box and must not pause the battle as a side effect.
        EXPECT_FALSE(battle.isPaused());

        // Over the box the pointer finds the battle scene, not the box.
        app.moveMouse(260, 360);
        app.frames(2);
        VLGuiIngameCommandGroup& group = scaffold.commandGroup();
        // The box is on the screen under the pointer and still must not be the picked target, and
        // looking for one must not take the focus from it either.
        EXPECT_NE(group.pickedTarget(), static_cast<GuiCursorTarget*>(pBox));
        EXPECT_TRUE(pBox->hasFocus());
        screentest::picture("battle_edit_box");
        // Deleted by hand while the scaffold, the dialog data and the font holder it was built
        // with are all still there; these go when the lambda ends.
        delete pBox;
    });
}

TEST(VLGuiIngame, TheLevelsMusicChannelsComeWithTheRangedBuildAndGoWithTheBattle)
{
    screentest::runScreen([](ScreenApp&) {
        // Sound on, as the preload starts it; a skirmish of the scenario's own music channels.
        SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 3, SysRegistry::CURRENT_USER);
        // The sound is started after the registry value has been set and before a battle is built,
        // so that the player is there when the channels are to be added.
        VLGuiManager& gui = VLGuiManager::instance();
        RecordingReporter started;
        gui.initSound(started);
        MusicPlayer* pMusic = gui.musicPlayer();
        ASSERT_NE(pMusic, nullptr);
        SysMetaFile::setUseMetaFile(false);
        // Takes the ordinary skirmish and appends a block with two channels, battle and calm,
        // under a new file name, so the scenario the other tests use stays as it is.
        testsupport::writeFile("data/scenarios/greenvale/skirmish_music.scn",
                               testsupport::readFile(ingametest::skirmishScenario) + "\nmusic_channels\n{\n    battle\n    calm\n}\n");
        const VLLogGameData data = skirmishData("data/scenarios/greenvale/skirmish_music.scn");
        // Gives 0, 1 or 2. A result of 1 would mean that just one of the two channels was added or
        // removed, which a plain yes or no would hide.
        const auto levelChannels = [pMusic] {
            return int(pMusic->channel("battle") != nullptr) + int(pMusic->channel("calm") != nullptr);
        };

        // Under a progress reporter's ranges the build adds them.
        {
            RecordingReporter progress;
            // No tracker is current here, only a progress reporter, and in that case the build
            // adds the channels itself. The pointer is to a local and is cleared right after the
            // build.
            setCurrentProgressReporter(&progress);
            Skirmish ranged(false, data);
            clearCurrentProgressReporter();
            EXPECT_EQ(levelChannels(), 2);
            EXPECT_NE(pMusic->channel("main"), nullptr);
        }
        // Leaving the block destroyed the battle, which took its two channels with it; the player
        // and its main channel belong to the GUI manager and stay.
        EXPECT_EQ(levelChannels(), 0) << "the battle gone, only \"main\" is left";
        EXPECT_NE(pMusic->channel("main"), nullptr);

        // Under a tracker the loading screen adds them once the battle is there.
        const std::unique_ptr<BaseProgressTaskSequence> pSequence(qbspSequence());
        RecordingReporter progress;
        BaseProgressTracker tracker(*pSequence, progress);
        BaseProgressTracker::setCurrent(&tracker);
        {
            Skirmish tracked(false, data);
            // With a tracker current the build leaves the channels out, so the count is still 0
            // until addLevelMusicChannels() is called.
            EXPECT_EQ(levelChannels(), 0);
            tracked.battle().addLevelMusicChannels();
            EXPECT_EQ(levelChannels(), 2);
        }
        // Cleared after the tracked battle has gone and before the tracker, a local of this
        // lambda, does.
        BaseProgressTracker::clearCurrent();
    });
}

TEST(VLGuiIngame, TheDiagnosticsReadOutFollowsTheStatisticsKey)
{
    screentest::runScreen([](ScreenApp& app) {
        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        const OnScreen shown(battle, app);
        RenDevice& device = *RenDevice::current();
        // The text written over the frame, read after the battle's update.
        std::string written;
        // Made after the battle's own responder in shown. It overwrites the string in each frame,
        // so written holds the latest frame's text and nothing older. The cast to a reference
        // throws if the device's stream is of another type.
        const screentest::FrameResponder reader([&device, &written] {
            written = dynamic_cast<StringOStream&>(device.impl().out()).str().c_str();
        });
        app.frames(1);
        // Before the key there must be no read-out, or finding it afterwards would prove nothing.
        EXPECT_EQ(written.find("Camera is at "), std::string::npos) << written;
        // F11: the statistics text, and with it the battle's read-out.
        app.tap(SDL_SCANCODE_F11);
        app.frames(1);
        // The light is switched off on the viewport, not on the battle; the read-out and
        // battle.lightingEnabled() both have to follow it.
        battle.ingameScaffold().viewport().lightingEnabled(false);
        app.frames(1);
        // A copy, because the reader replaces the string whenever another frame runs.
        const std::string text = written;
        EXPECT_NE(text.find("Camera is at "), std::string::npos) << text;
        EXPECT_NE(text.find(" azimuth "), std::string::npos) << text;
        EXPECT_NE(text.find("Time is "), std::string::npos) << text;
        EXPECT_NE(text.find("Lighting is disabled.\n"), std::string::npos) << text;
        EXPECT_FALSE(battle.lightingEnabled());
        screentest::picture("skirmish_diagnostics");
    });
}

TEST(VLGuiIngame, TheLocalWizardLeavingThroughAPortalEndsTheBattleAfterItsWalk)
{
    screentest::runScreen([](ScreenApp& app) {
        // Greenvale's single-player scenario, the hero's wizard law's.
        VLLogGameData data = skirmishData("data/scenarios/greenvale/sp_greenvale.scn");
        data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
        data.setEntryPortalName("gate_south");
        // Odd slots get law's wizard class and even ones chaos's, with three lives each; slot 0 is
        // skipped.
        for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
        {
            data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
            data.setLives(slot, 3);
        }
        readModels();
        VLLogCastOfCharacters cast;
        VLLogScoreSheet sheet;
        // Built without the Skirmish helper and held by a pointer, so that the test can destroy
        // the battle in the middle of a walk.
        auto pBattle = std::make_unique<VLGuiIngame>(data, cast, sheet, false);
        VLGuiIngame& battle = *pBattle;
        // Speeds the simulation up so that a walk of 0.2 is over within the ten frames given to it
        // below.
        SimManager::instance().simTime().rate(1000.0);
        // Optional, so that the responder can be removed before the battle whose update it calls.
        std::optional<OnScreen> shown(std::in_place, battle, app);
        VLLogScenario& scenario = VLLogScenario::instance();
        ASSERT_TRUE(scenario.hasEntryExitPortal("east_gate"));
        VLLogEntryExitPortal& portal = scenario.entryExitPortal("east_gate");
        ASSERT_TRUE(scenario.localController().hasWizard());
        VLLogActor& wizard = *scenario.localController().wizard();

        // Another actor through the portal changes nothing.
        scenario.notifyActorLeftViaPortal(&portal, scenario.raceMobileActors(2)[0], 0.2);
        EXPECT_FALSE(battle.hasEnded());
        scenario.notifyActorLeftViaPortal(&portal, &wizard, 0.2);
        // The end comes in two stages: hasEnded() and the exit portal are set as soon as the
        // wizard is reported, while leftViaPortal() turns true once the walk of 0.2 has passed.
        EXPECT_TRUE(battle.hasEnded());
        EXPECT_EQ(battle.exitPortal(), &portal);
        EXPECT_FALSE(battle.leftViaPortal()) << "the walk takes its time";
        app.frames(10);
        EXPECT_TRUE(battle.leftViaPortal());

        // A walk still going when the battle goes: its end finds no battle.
        scenario.notifyActorLeftViaPortal(&portal, &wizard, 0.2);
        // The responder goes first: a frame after the battle's end would otherwise call update()
        // on a destroyed object.
        shown.reset();
        pBattle.reset();
        SimManager& kernel = SimManager::instance();
        // No battle is left to drive the simulation, so the kernel is stepped by hand, far enough
        // for the walk's end to come due. The test passes this part by getting through it without
        // touching the destroyed battle.
        for (int i = 0; i < 10; ++i)
        {
            kernel.advanceTime();
            kernel.cycle();
        }
        // The cast is a local of this lambda, so the singleton has to let go of it before it is
        // destroyed.
        scenario.setCastOfCharacters(nullptr);
    });
}

TEST(VLGuiEdgeScroller, TheBattlesScrollerMovesItsCameraAtAnEdgeAndHidesTheBattleCursorWhileTurning)
{
    screentest::runScreen([](ScreenApp& app) {
        Skirmish skirmish;
        VLGuiIngame& battle = skirmish.battle();
        const OnScreen shown(battle, app);
        W4dCamera& camera = VLLogCameras::instance().currentCamera();
        // The straight-line distance in all three axes, so that a change of height counts as
        // motion too.
        const auto distance = [](const MexPoint3d& a, const MexPoint3d& b) {
            const float dx = a.x() - b.x(), dy = a.y() - b.y(), dz = a.z() - b.z();
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };

        // In the middle of the 640 x 480 window the camera comes to rest (the pointer started in
        // a corner) and stays.
        app.moveMouse(320, 240);
        // Asks for five still frames in a row, and one that moves by 1e-4 or more starts the count
        // again. The limit of 600 frames keeps a camera that never rests from hanging the test;
        // the check after the loop then shows it.
        int stillFrames = 0;
        for (int i = 0; i < 600 && stillFrames < 5; ++i)
        {
            const MexPoint3d before = camera.globalTransform().position();
            app.frame();
            stillFrames = distance(camera.globalTransform().position(), before) < 1e-4f ? stillFrames + 1 : 0;
        }
        const MexPoint3d still = camera.globalTransform().position();
        app.frames(4);
        EXPECT_LT(distance(camera.globalTransform().position(), still), 0.01f) << "no edge, no motion";

        // At x = 10 the left edge moves it, as fast as the frames' real time lets it.
        app.moveMouse(10, 240);
        // Runs until the camera has moved by more than 0.1 and for 300 frames at most, because the
        // scroll depends on real time and a fixed number of frames could be too few on a fast
        // machine.
        for (int i = 0; i < 300 && distance(camera.globalTransform().position(), still) <= 0.1f; ++i)
            app.frame();
        EXPECT_GT(distance(camera.globalTransform().position(), still), 0.1f) << "the left edge";
        screentest::picture("battle_scrolled_left");

        // The middle button hides the battle cursor while it is held, and only then.
        app.moveMouse(320, 240);
        // Time for the scroll to end after the pointer has left the edge, so that the cursor's
        // state below depends on the middle button alone.
        app.frames(8);
        VLGuiCursorManager& cursor = battle.ingameScaffold().cursorManager();
        EXPECT_TRUE(cursor.isShown());
        app.mouseButton(SDL_BUTTON_MIDDLE, true);
        app.frames(2);
        EXPECT_FALSE(cursor.isShown()) << "hidden while turning";
        app.mouseButton(SDL_BUTTON_MIDDLE, false);
        app.frames(2);
        EXPECT_TRUE(cursor.isShown()) << "shown again";
    });
}
