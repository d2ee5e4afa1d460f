// The battle's build: seven steps for a new battle, five for a restored one, each a task of the
// current progress tracker when there is one, else a range of the current progress reporter.

#include "game/screens/ingame/impl/ingameimpl.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"

#include "base/progressreporter.hpp"
#include "base/tasks/progresstracker.hpp"
#include "base/usererror.hpp"
#include "game/data/physpersistence.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timesources.hpp"
#include "system/datafile.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "utility/textutilities.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/simpleenvironment.hpp"

#include <istream>
#include <ostream>

namespace
{
// One step of the build: a tracker task timed on the real-time source, or a range of the reporter.
class BuildStep
{
public:
    // A current tracker takes precedence and then start and end go unused; only the reporter works
    // with ranges. The timer runs on the real-time source, so the duration handed to the tracker
    // does not depend on the simulation's rate.
    BuildStep(float start, float end) : timer_(&physRealTimeSource())
    {
        if (BaseProgressTracker::hasCurrent())
            BaseProgressTracker::current().startTask();
        else if (hasCurrentProgressReporter())
            currentProgressReporter().changeLimits(start, end);
    }
    // Runs when the enclosing block ends, so the scope of a BuildStep is the length of its step.
    // The tracker gets the elapsed time in any case; the reporter gets a final 1 of 1 only after
    // reportComplete, and otherwise stays where the work inside left it.
    ~BuildStep()
    {
        if (BaseProgressTracker::hasCurrent())
            BaseProgressTracker::current().finishTask(timer_.time() - timer_.startTime());
        else if (complete_ && hasCurrentProgressReporter())
            currentProgressReporter().report(1.0f, 1.0f);
    }
    // A copy would finish the same tracker task a second time.
    BuildStep(const BuildStep&) = delete;
    BuildStep& operator=(const BuildStep&) = delete;

    // The range is reported complete at the end of the step.
    void reportComplete() { complete_ = true; }

private:
    PhysTimer timer_;
    bool complete_ = false;
};

// Whether the build has to manage reporter ranges itself; false under a tracker, the same
// precedence that BuildStep applies.
bool ranges()
{
    return !BaseProgressTracker::hasCurrent() && hasCurrentProgressReporter();
}

// The logic finds the battle scene in the scene manager by its root while the world is built:
// the scene is there for that time, not drawn.
class SceneListedWhileLoading
{
public:
    // The drawn flag is saved in the initialiser list, before the body switches drawing off. A
    // scene that the manager lists already is not added a second time, and without a scene manager
    // nothing is changed at all.
    explicit SceneListedWhileLoading(W4dScene& scene) : scene_(scene), drawn_(scene.renderEnabled())
    {
        pScenes_ = W4dManager::instance().sceneManager();
        if (!pScenes_)
            return;
        for (W4dScene* pScene : pScenes_->scenes())
            listed_ = listed_ || pScene == &scene;
        scene.renderEnabled(false);
        if (!listed_)
            pScenes_->addScene(pScenes_->scenes().size(), &scene);
    }
    // Undoes just what the constructor did: a scene that was listed beforehand stays listed, and
    // the drawn flag returns to its saved value rather than to true.
    ~SceneListedWhileLoading()
    {
        if (!pScenes_)
            return;
        if (!listed_)
            pScenes_->removeScene(&scene_);
        scene_.renderEnabled(drawn_);
    }
    SceneListedWhileLoading(const SceneListedWhileLoading&) = delete;
    SceneListedWhileLoading& operator=(const SceneListedWhileLoading&) = delete;

private:
    W4dScene& scene_;
    W4dSceneManager* pScenes_ = nullptr;
    bool drawn_;
    // True when the scene was in the manager's list before this object came; it decides whether
    // the destructor removes it.
    bool listed_ = false;
};
} // namespace

bool VLGuiIngameImpl::build(bool restoring)
{
    // Decided once, so that the pushLimits here and the popLimits at the end go together.
    const bool withRanges = ranges();
    if (withRanges)
        currentProgressReporter().pushLimits(0.0f, 1.0f);
    utlReportInformation("Creating ingame\n");
    {
        // The scaffold has to come first: its world root and viewport are what the planet, the
        // environment and the loading of the scenario work on.
        BuildStep step(0.0f, 0.02f);
        pScaffold = std::make_unique<VLGuiIngameScaffold>(*pOwner, *pOverlayDialog);
        gameData.setSceneRoot(&pScaffold->worldRoot());
        step.reportComplete();
    }
    {
        BuildStep step(0.02f, 0.7f);
        buildPlanet();
    }
    {
        BuildStep step(0.7f, 0.77f);
        buildEnvironment();
    }
    {
        // Does no work, but still counts as a task for the tracker and moves the reporter on to
        // 0.85.
        BuildStep step(0.77f, 0.85f);
        step.reportComplete();
    }

    // The cast, the score sheet and the observers are in place before either way of loading runs,
    // so that anything announced during the load finds them there.
    VLLogScenario& scenario = VLLogScenario::instance();
    pSheet->setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
    scenario.setCastOfCharacters(pCast);
    scenario.setScoreSheet(pSheet);
    scenario.addActorObserver(this);
    scenario.worldObjectsStore().showRaceObjects(this);
    observing = true;
    setSimulationRate();

    BaseUserError& errors = BaseUserError::instance();
    // Compared after a failed load to tell whether the reader has spoken: with 2 errors before and
    // 3 after, it has, and nothing is added; with 2 and 2 the general message below is written.
    const std::uint32_t errorsBefore = errors.totalErrorCount();
    bool loaded = false;
    if (restoring)
    {
        BuildStep step(0.85f, 1.0f);
        // Lives to the end of this block, so the scene is listed for the whole of finishLoading.
        // For a new battle loadScenario does the same for itself.
        const SceneListedWhileLoading listed(pScaffold->viewport());
        loaded = scenario.finishLoading(gameData);
    }
    else
    {
        utlReportInformation(" creating logical layer...");
        {
            BuildStep step(0.85f, 0.92f);
            loaded = loadScenario();
        }
        if (loaded)
        {
            {
                BuildStep step(0.92f, 1.0f);
                readConditions();
            }
            utlReportInformation("creating overlay...");
            {
                BuildStep step(0.92f, 1.0f);
                pOwner->createEdgeScroller();
                pOwner->createOverlay();
                if (withRanges)
                    pOwner->addLevelMusicChannels();
            }
            utlReportInformation("Game created Ok\n");
        }
    }
    if (loaded)
        pOwner->restartLevelSounds();
    else if (errors.totalErrorCount() == errorsBefore)
    {
        // A reader that failed has said why already.
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << "The scenario " << gameData.scenarioPath().pathname() << " did not load: the battle is not built"
                        << std::endl;
    }
    // Reached after a failed load too, so that the pushed limits always come off. The full range
    // is set again first because the steps have narrowed it.
    if (withRanges)
    {
        currentProgressReporter().changeLimits(0.0f, 1.0f);
        currentProgressReporter().report(1.0f, 1.0f);
        currentProgressReporter().popLimits();
    }
    return loaded;
}

// Makes the level under the scaffold's viewport and the terrain query on top of it. pLevel and
// pTerrainQuery keep the ownership; the game data, the persistence and the world root are handed
// plain pointers, so those objects must not be replaced on their own.
void VLGuiIngameImpl::buildPlanet()
{
    // The file set takes the first tenth of the step, the level the rest.
    const bool withRanges = ranges();
    // The step runs from 0.02 to 0.7 and is 0.68 wide; a tenth of that is 0.068, which puts the
    // border at 0.02 + 0.068 = 0.088.
    if (withRanges)
        currentProgressReporter().changeLimits(0.02f, 0.088f);
    TerrainFileSetPtr fileSet = makeTerrainFileSet(gameData.planetPath(), "mesh_set_low", TERRAIN_USE_PERSISTED);
    utlReportInformation(" creating planet...");
    if (withRanges)
        currentProgressReporter().changeLimits(0.088f, 0.7f);
    pLevel = std::make_unique<LevelInGame>(&pScaffold->viewport(), fileSet);
    gameData.setLevel(pLevel.get());
    VLPhysPersistence::instance().setLevel(pLevel.get());
    pTerrainQuery = std::make_unique<LevelInGameTerrainQuery>(pLevel.get());
    pScaffold->worldRoot().terrainQuery(pTerrainQuery.get());
    pLevel->tilesMeshInstanceFlag(true);
    fileSet = TerrainFileSetPtr();
}

// The environment is optional: with no path, or when reading it fails, the build goes on without
// one and hasBackground is not raised here.
void VLGuiIngameImpl::buildEnvironment()
{
    if (!gameData.environmentPath().isSet())
        return;
    utlReportInformation(" creating environment...");
    if (readSimpleEnvironment(gameData.environmentPath().c_str(), &pEnvironment, &pScaffold->viewport()))
    {
        gameData.setEnvironment(pEnvironment);
        pEnvironment->lightOn();
        // Read after the environment has been made, so this is the colour in force with it, kept
        // for putting back later.
        if (const W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        {
            background = pScenes->backgroundColour();
            hasBackground = true;
        }
    }
}

// The game speed option is in thousandths: 1500 gives a rate of 1.5. While a network session is
// open the option is not consulted and the rate is 1.0, so that one player's setting does not
// change the pace of a shared battle.
void VLGuiIngameImpl::setSimulationRate()
{
    double rate = 1.0;
    if (!NetNetwork::instance().isSessionOpen())
    {
        std::int32_t speed = 1000;
        VLLogOptions::instance().integerValue(VLLogOptions::GAME_SPEED, speed);
        rate = speed / 1000.0;
    }
    SimManager::instance().simTime().rate(rate);
}

// Answers false for a file that cannot be opened and, through peek, for one that opens but holds
// nothing. The inner block closes the stream before the scenario's own reader starts.
bool VLGuiIngameImpl::loadScenario()
{
    // The scenario's reader takes a file that is not there for an empty one.
    {
        const std::unique_ptr<std::istream> pFile = sysOpenDataFile(gameData.scenarioPath());
        if (!*pFile || pFile->peek() == std::char_traits<char>::eof())
            return false;
    }
    // Comes after the file check, so that a missing scenario leaves the scene list untouched.
    const SceneListedWhileLoading listed(pScaffold->viewport());
    return VLLogScenario::instance().load(gameData);
}

// Conditions are optional: an unset or empty path is no failure, and the battle then simply has
// none. Called only once the scenario has loaded.
void VLGuiIngameImpl::readConditions()
{
    const SysPathName& conditions = gameData.conditionsPath();
    if (!conditions.isSet() || conditions.pathname().empty())
        return;
    utlReportInformation("creating actions and conditions...");
    actionsAndConditionsRead(conditions, pOwner);
}
