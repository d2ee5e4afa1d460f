// The logic part of a saved game: the registered classes, the demo battle saved and loaded into a
// fresh scenario, the steps of finishLoad, and damaged saves refused.

#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/savedgame.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/orders/commandid.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/options.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/tests/scenariofixture.hpp"
#include "game/logic/services/impl/persistenceimpl.hpp"
#include "game/logic/spells/gooeyblob.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/allocator.hpp"
#include "base/progressreporter.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/savingthrowtable.hpp"
#include "persistence/persistence.hpp"
#include "game/data/spelldatastore.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "maths/transform3d.hpp"
#include "utility/pooledstring.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include "game/data/immobileactor.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

using logictest::SavedGame;

// Serialises the running game into a byte string. prepareForSave has to come before the first byte
// is written. The inner block ends the PerOstream before the string is taken, so whatever the
// stream does on destruction is already in the result.
std::string saveGame(VLLogCastOfCharacters& cast)
{
    VLLogPersistence::instance().prepareForSave();
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << SavedGame{&cast};
    }
    return target.str();
}

// The read's error text; empty when it read whole.
std::string loadGame(const std::string& bytes, VLLogCastOfCharacters& cast)
{
    // Reads and no more: finishLoad is left to the caller, so a test can set the world time or
    // count registrations between the two steps.
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    SavedGame game{&cast};
    in >> game;
    // The added space keeps a failed read from returning an empty string even when the error text
    // is empty, so callers can tell success by comparing with "" alone.
    return in.failed() ? std::string(in.errorText()) + " " : std::string();
}

// What a load must give back: races, controllers, squads, scores, actors and their places.
std::string summary()
{
    // State is turned into text so that two moments can be compared with one EXPECT_EQ and a
    // difference shows as a readable line. Numbers print with the stream's default six significant
    // digits, so smaller differences in a position or score pass unnoticed.
    std::ostringstream out;
    for (std::int32_t number = 0; number < 9; ++number)
    {
        const VLLogIRace& race = scenario().race(number);
        out << "race " << number << " type " << static_cast<int>(race.type()) << " controller "
            << race.hasController();
        if (race.hasController())
            out << " brain " << race.controller().hasBrain() << " raceType "
                << static_cast<int>(race.controller().raceType());
        // Squads are counted by asking for 0, 1, 2 and so on until one is missing, so a gap ends
        // the count: squads 0, 1 and 3 would give 2.
        std::uint32_t squads = 0;
        while (race.hasSquad(squads))
            ++squads;
        const VLLogScore& score = scenario().raceScore(number);
        out << " squads " << squads << " gross " << score.gross() << " mana " << score.manaUsed() << '\n';
    }
    // By world id: a loaded scenario lists its actors in the order they were read.
    std::map<std::uint32_t, std::string> actors;
    for (const VLLogActor* pActor : scenario().allActors())
    {
        const MexPoint3d at = pActor->globalTransform().position();
        std::ostringstream line;
        line << pActor->physicalData().name() << " race " << pActor->race() << " hp " << pActor->hitPoints() << " at "
             << at.x() << ' ' << at.y();
        // The id is the key, so two actors sharing one id would leave a single line, the later
        // one's. Height is not written, so a change in z alone does not show.
        actors[pActor->clientData()] = line.str();
    }
    for (const auto& [id, line] : actors)
        out << id << ' ' << line << '\n';
    out << "counter " << VLLogCommandId::counter() << " mode " << scenario().immobileActorsMode() << '\n';
    // Portals are written in list order, so unlike the actors their order is part of what is
    // compared.
    for (const VLLogEntryExitPortal* pPortal : scenario().entryExitPortals())
    {
        const VLLogEntryExitPortalImpl& portal = pPortal->impl();
        const MexPoint3d at = pPortal->transform().position();
        out << "portal " << portal.name() << " state " << portal.displayedState() << " visible " << portal.isVisible()
            << " all " << portal.admitsAllActors() << " trigger " << portal.hasTrigger() << " distance "
            << portal.triggerDistance() << " floor " << portal.hasFloor() << ' ' << portal.floorType() << " to "
            << portal.destinationRealm() << '/' << portal.destinationRealmPortalOrRegion() << '/'
            << portal.destinationRegionPortal() << " model " << portal.pEntity()->name().text() << " at " << at.x()
            << ' ' << at.y() << ' ' << at.z() << " listed";
        // An id alone would not show that a listed actor came back without its observer links. The
        // extra word makes such a load differ from the state before it.
        for (const auto& [id, pActor] : portal.listedActors())
            out << ' ' << id << (pActor->nObservers() > 0 ? "" : " unobserved");
        out << '\n';
    }
    return out.str();
}

// Fixture for tests that carry a battle across a save. The usual order is startDemoBattle,
// saveGame, freshScenario, then loadWhole, or loadGame where the test wants to act before
// finishLoad or expects a refusal. The cast the scenario points to is owned here and replaced by
// freshScenario.
class LogicPersistence : public scntest::ScenarioTest
{
protected:
    // The base class runs first because it provides the level handed over here. Asking for the
    // persistence instance creates it, and with it the class registrations that reading by pointer
    // depends on.
    void SetUp() override
    {
        ScenarioTest::SetUp();
        VLLogPersistence::instance();
        VLPhysPersistence::instance().setLevel(pLevel_.get());
    }

    // The observers set by the tests capture locals of the test body by reference, while the
    // persistence object outlives the test. The observer is therefore cleared before the scenario
    // is torn down, so no later finishLoad calls into a dead frame.
    void TearDown() override
    {
        VLLogPersistence::instance().setFinishLoadObserver({});
        ScenarioTest::TearDown();
    }

    // The demo single-player battle, run for the seconds of simulation time.
    void startDemoBattle(double seconds)
    {
        scenario().setCastOfCharacters(pCast_.get());
        ASSERT_TRUE(scenario().load(gameData("data/scenarios/greenvale/sp_greenvale.scn")));
        SimManager& kernel = SimManager::instance();
        SimTime& clock = kernel.simTime();
        // The high rate makes simulated time outrun real time, and the clamp keeps a frame to 0.05
        // s of it. Ten seconds of battle thus take at least 200 frames, however fast the clock
        // runs.
        clock.rate(50.0);
        clock.maxFrameTime(0.05);
        clock.resume();
        // The frame limit turns a clock that stands still into a failed check below instead of an
        // endless loop.
        for (int frames = 0; frames < 100000 && clock.time() < seconds; ++frames)
        {
            kernel.advanceTime();
            scenario().update();
            kernel.cycle();
        }
        ASSERT_GE(clock.time(), seconds);
        clock.rate(1.0);
    }

    // The battle ended and a fresh one set up on the same level, as the saved-game reader finds it.
    void freshScenario()
    {
        // The order matters: the scenario was given a raw pointer to the old cast, so it is torn
        // down before the assignment destroys that cast, and it gets the new pointer before
        // finishLoading runs.
        scenario().teardown();
        pCast_ = std::make_unique<VLLogCastOfCharacters>();
        scenario().setCastOfCharacters(pCast_.get());
        ASSERT_TRUE(scenario().finishLoading(gameData("data/scenarios/greenvale/sp_greenvale.scn")));
    }

    // Read, then finished, then the camera placed as the saved-game reader does.
    void loadWhole(const std::string& bytes)
    {
        // A failed ASSERT returns from this helper and not from the calling test, so after a
        // refused read finishLoad is skipped but the test's later checks still run.
        ASSERT_EQ(loadGame(bytes, *pCast_), "");
        VLLogPersistence& persistence = VLLogPersistence::instance();
        persistence.finishLoad();
        VLLogCameras& cameras = VLLogCameras::instance();
        // The saved transform is used twice: for the zenith camera added here, and for whichever
        // camera is current afterwards.
        cameras.addCamera(VLLogCameras::VL_ZENITH, persistence.savedCameraTransform());
        cameras.currentCamera().globalTransform(persistence.savedCameraTransform());
    }
};

// A plain TEST, since the fixture's SetUp would already create the persistence. The checks on the
// unregistered state hold only if nothing earlier in the same process has asked for the instance.
TEST(LogicPersistentClasses, RegisteredInTheirOrderOnceThePersistenceExists)
{
    // A process written through the kernel's pointer, by a process where the persistence exists.
    const std::string path = "process.bin";
    // EXPECT_EXIT runs the block in a child process, so the registration made there does not reach
    // this one. std::exit does not destroy local objects, which is why an inner block closes the
    // stream and the file first; otherwise the bytes might never reach the disk.
    EXPECT_EXIT(
        {
            VLLogPersistence::instance();
            const SimProcess* pProcess = new VLLogProcess(3);
            {
                std::ofstream file(path, std::ios::binary);
                PerOstream out(file);
                out << pProcess;
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // With an empty file the first readBack would give -1 for the wrong reason, so the child's
    // output is checked before it is used.
    ASSERT_FALSE(bytes.empty());
    // Gives the race of the process read, or -1 if the read failed, gave null or gave another
    // class. The race is copied out before the delete, and pRead starts null so that the delete
    // does no harm when nothing was made.
    auto readBack = [&] {
        std::istringstream source(bytes, std::ios::binary);
        PerIstream in(source);
        SimProcess* pRead = nullptr;
        in >> pRead;
        const bool read = !in.failed() && pRead;
        auto* pLogic = dynamic_cast<VLLogProcess*>(pRead);
        const std::int32_t race = pLogic ? pLogic->race() : -1;
        delete pRead;
        return read ? race : -1;
    };
    EXPECT_EQ(readBack(), -1) << "not registered before the persistence exists";
    EXPECT_EQ(vlLogPersistentClassCount(), 0u);
    VLLogPersistence::instance();
    EXPECT_EQ(readBack(), 3);

    // The lists are compared whole, so position counts as well as spelling. A class added to the
    // registration needs its name added here at the same place.
    const std::vector<std::string> expected = {
        "VLLogActorEvent", "VLLogEventCreateObject", "VLLogIWeaponDelayedEvent", "VLLogAttackOperation",
        "VLLogFollowOperation", "VLLogBeDestroyedAnimation", "VLLogController", "VLLogMoveAndTurnOperation",
        "VLLogMoveToOperation", "VLLogMobileActor", "VLLogPlaceOfPower", "VLLogProcess", "VLLogTurnAnimation",
        "VLLogHTHWeaponCreature", "VLLogHTHWeaponOverhead", "VLLogArcedProjectileWeapon",
        "VLLogLinearProjectileWeapon", "VLLogOverheadWeaponExcalibur", "VLLogOverheadWeaponScythianBow",
        "VLLogWizard", "VLLogPickUpObjectOperation", "VLLogIngredientObject", "VLLogTalismanObject",
        "VLLogImmobileActor", "VLLogSummonMissile", "VLLogILocationTargetedSpellDetonationDelay",
        "VLLogIActorTargetedSpellDetonationDelay", "VLLogISpellDeliveryDelay", "VLLogISpellImpactDelay",
        "VLLogCounterattackOperation", "VLLogCorpse", "VLLogIRoundStrategicZone",
        "VLLogActorGainedObjectCondition", "VLLogActorsProximityCondition", "VLLogActorEnchantmentBloodlustI",
        "VLLogActorEnchantmentFearI", "VLLogActorEnchantmentWeaponExcaliburI",
        "VLLogActorEnchantmentWeaponScythianBowI", "VLLogActorEnchantmentPestilenceI",
        "VLLogActorEnchantmentLureI", "VLLogActorEnchantmentInvisibilityI", "VLLogActorEnchantmentHasteI",
        "VLLogActorEnchantmentMorphI", "VLLogActorEnchantmentGorgonStareI", "VLLogActorEnchantmentMagicEyeI",
        "VLLogActorEnchantmentIronSkinI", "VLLogPlayerAlertManagerUpdateEventI", "VLLogIFearBeacon",
        "VLLogActorHealthCondition", "VLLogWizardManaCondition", "VLLogActionMilestoneAchieved",
        "VLLogMoveActorAction", "VLLogIRaceCallbackEvent", "VLLogITornadoBeacon", "VLLogAssignAIProfileAction",
        "VLLogCreateRoundZoneAction", "VLLogActionChangeZoneActivation", "VLLogModifyEntryExitPortalAction",
        "VLLogActorLeftViaPortalCondition", "VLLogActionCreateHandHeldObject", "VLLogOperationUse",
        "VLLogActionUseActor", "VLLogISpellCastBehaviour", "VLLogImmobileBehaviourPacifismI",
        "VLLogIEmplacementBehaviour",
        "VLLogActionChangeConclusionString", "VLLogActionUpdateRaceAchievement",
        "VLLogActionModifyActorAttributes", "VLLogActionChangeRaceDispositions", "VLLogActionHideShowRace",
        "VLLogActionScoreSheetOutcome", "VLLogEatCorpseOperation", "VLLogTrap", "VLLogTrapTriggerAny",
        "VLLogTrapTriggerRace", "VLLogTrapTriggerActor", "VLLogConditionAllEnemiesDead",
        "VLLogActionCreateActor", "VLLogActionConcludeUsingScores", "VLLogConditionNonWarpedTimer",
        "VLLogActionChangeTrapActivation", "VLLogGooeyBlobMassI", "VLLogGooeyBlobI",
        "VLLogActionRemoveFromPortmanteau",
        "VLLogActionInventoryTransferOwnership", "VLLogRevealFogOfWarAction",
        "VLLogActionChangeAvoidanceAreaActivation", "VLLogCampaignArtifact", "VLLogCampaignArtifactEntry",
        "VLLogEnchantedItem", "VLLogEnchantedItemEntry", "VLLogFoodObject", "VLLogFoodEntry", "VLLogManaSprite",
        "VLLogManaSpriteEntry", "VLLogICorpseTargetedSpellDetonationDelay", "VLGuiActionReplaceRaceWizardI"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < vlLogPersistentClassCount(); ++i)
        names.emplace_back(vlLogPersistentClassName(i));
    EXPECT_EQ(names, expected);
    // The persistence has registered the classes already; a second direct call must leave the
    // count as it is.
    vlLogRegisterPersistentClasses();
    EXPECT_EQ(vlLogPersistentClassCount(), expected.size()) << "once per process";
}

// Compares the battle's summary from before the save with the one after the load, then checks what
// the summary leaves out: clock rate, observers, cameras, look-up by id and the wizards' cast
// links.
TEST_F(LogicPersistence, TheDemoBattleSavedAfterTenSecondsLoadsIntoAFreshScenario)
{
    startDemoBattle(10.0);
    const std::string before = summary();
    ASSERT_FALSE(scenario().allActors().empty());
    ASSERT_EQ(scenario().entryExitPortals().size(), 2u);
    // One actor stands in this portal's list, so the portal lines of the summary have an id to
    // compare and not just empty lists.
    EXPECT_EQ(scenario().entryExitPortal("west_gate").impl().listedActors().size(), 1u);
    const std::string saved = saveGame(*pCast_);
    // The second save runs prepareForSave again on a game that has not moved on, so this also
    // fails if preparing a save changes what is written.
    EXPECT_TRUE(saveGame(*pCast_) == saved) << "one state always saves to the same bytes";
    // One flag for each of the nine races that summary() walks, 0 to 8.
    EXPECT_EQ(VLLogPersistence::instance().impl().raceHasControllerFlags_.size(), 9u);
    const MexTransform3d camera = VLLogCameras::instance().currentCamera().globalTransform();
    // The seed of the saved-game fuzz harness.
    if (const char* pSeed = std::getenv("VL2_SAVED_GAME_SEED"))
        std::ofstream(pSeed, std::ios::binary) << saved;

    freshScenario();
    // The clock's rate after the load is the game speed option's, not the saved one.
    VLLogOptions::instance().setIntegerValue(VLLogOptions::GAME_SPEED, 2000);
    // The counter belongs to the process and not to the scenario, so without this reset the old
    // value could match the summary even if the load had restored nothing.
    VLLogCommandId::setCounter(0);
    loadWhole(saved);
    EXPECT_EQ(summary(), before);
    // The option's 2000 comes out as a rate of 2.0. startDemoBattle left the clock at 1.0 before
    // the save, so a rate taken from the save would be noticed.
    EXPECT_DOUBLE_EQ(SimManager::instance().simTime().rate(), 2.0);
    // Every actor with a master wizard observes it again.
    std::size_t servants = 0;
    // A wizard that is its own master is left out, since it is no servant of another actor.
    for (const VLLogActor* pActor : scenario().allActors())
        if (pActor->hasMasterWizard() && pActor->masterWizard() != pActor)
            ++servants;
    std::size_t watched = 0;
    // The sum may exceed the number of servants because a wizard has other observers too, its
    // controller among them. Hence the check below asks for at least as many and not for equality.
    for (std::int32_t number = 1; number <= 2; ++number)
        watched += scenario().raceController(number).wizard()->nObservers();
    EXPECT_GT(servants, 0u);
    EXPECT_GE(watched, servants);
    EXPECT_EQ(VLLogPersistence::instance().savedCameraTransform(), camera);
    EXPECT_EQ(VLLogCameras::instance().currentCamera().globalTransform(), camera);

    // The list of actors and the look-up by id have to lead to the same objects, compared by
    // address, so a second copy under the same id would fail.
    for (const VLLogActor* pActor : scenario().allActors())
    {
        EXPECT_TRUE(scenario().hasActor(pActor->clientData()));
        EXPECT_EQ(&scenario().actor(pActor->clientData()), pActor);
        EXPECT_TRUE(pActor->hasEntity());
    }
    for (std::int32_t number = 1; number <= 2; ++number)
    {
        ASSERT_TRUE(scenario().raceHasController(number));
        ASSERT_TRUE(scenario().raceController(number).hasWizard());
        // The summary says nothing of cast links, so each wizard's link is checked here on its
        // own.
        auto& wizard = *static_cast<VLLogWizard*>(scenario().raceController(number).wizard());
        EXPECT_TRUE(wizard.hasCastLink()) << number;
    }
}
} // namespace

namespace
{
// Records the steps finishLoad reports and the world time during them, first after a real read and
// then with nothing read but two observer links registered by hand.
TEST_F(LogicPersistence, FinishLoadRunsItsStepsInOrderUnderTheSimulationTime)
{
    startDemoBattle(2.0);
    scenario().setImmobileActorsMode(3);
    // Scenery whose entity has no name is saved with a name length of 0.
    ctl_pvector<W4dEntity> entities = scenario().entities();
    entities.push_back(VLLogActorMaker::makeEntityOnGround("", MexTransform3d(MexPoint3d(6.0f, 9.0f, 0.0f))));
    // The local list is a copy, so the one with the new entry is handed back whole. The entry
    // stands last and at y 9, which is how it is recognised after the load.
    scenario().restoreEntities(entities);
    const std::size_t nEntities = entities.size();
    const std::string saved = saveGame(*pCast_);
    freshScenario();
    scenario().setImmobileActorsMode(3);

    std::vector<std::int32_t> steps;
    std::vector<bool> underSimTime;
    VLLogPersistence& persistence = VLLogPersistence::instance();
    // For each step this notes its number and whether the world clock shows the simulation's time
    // at that moment. The two vectors grow together, so one index serves both.
    persistence.setFinishLoadObserver([&](std::int32_t step) {
        steps.push_back(step);
        underSimTime.push_back(W4dManager::instance().time() == SimManager::instance().simTime().time());
    });
    ASSERT_EQ(loadGame(saved, *pCast_), "");
    // A value far from the simulation's two seconds or so. It shows both that finishLoad switches
    // the world to simulation time and that it puts the earlier time back.
    W4dManager::instance().setTime(1234.5);
    const std::uint32_t camerasBefore = VLLogCameras::instance().nCameras();
    persistence.finishLoad();

    std::vector<std::int32_t> expected;
    for (std::int32_t step = 1; step <= 22; ++step)
        expected.push_back(step);
    EXPECT_EQ(steps, expected);
    // Index i holds step i + 1, so indices 1 to 19 cover steps 2 to 20. With 22 entries the size
    // condition would allow i up to 20, so the bound of 20 decides; steps 1, 21 and 22 are not
    // checked.
    for (std::size_t i = 1; i + 1 < underSimTime.size() && i < 20; ++i)
        EXPECT_TRUE(underSimTime[i]) << "step " << steps[i];
    EXPECT_DOUBLE_EQ(W4dManager::instance().time(), 1234.5) << "the earlier world time is put back";
    EXPECT_EQ(scenario().immobileActorsMode(), 3);
    ASSERT_EQ(scenario().entities().size(), nEntities);
    EXPECT_EQ(scenario().entities().back()->name().text(), "");
    EXPECT_FLOAT_EQ(scenario().entities().back()->globalTransform().position().y(), 9.0f);
    EXPECT_EQ(VLLogCameras::instance().nCameras(), camerasBefore + 1) << "a flight camera, last";

    // A link whose subject stayed null is skipped; the other links of the same load attach.
    // A creature: the controller already watches its wizard.
    const auto& actors = scenario().allActors();
    const auto creature = std::find_if(actors.begin(), actors.end(), [](VLLogActor* p) { return !p->isWizard(); });
    ASSERT_NE(creature, actors.end());
    VLLogActor* pGoblin = *creature;
    const std::size_t observers = pGoblin->nObservers();
    // registerObserverLink takes the address of the subject pointer, and finishLoad looks through
    // it later. Both pointer variables must therefore stay alive until the call below.
    VLLogActor* const pNone = nullptr;
    VLLogController& controller = scenario().raceController(1);
    persistence.registerObserverLink(&controller, &pNone);
    persistence.registerObserverLink(&controller, &pGoblin);
    EXPECT_EQ(persistence.nObserverLinks(), 2u);
    // A second finishLoad without a read walks the registrations only and hands nothing over.
    steps.clear();
    persistence.finishLoad();
    // Steps 1 to 7, 17 and 19 to 22 are reported only when a read came before. That is also why
    // the number of cameras stays as it was.
    EXPECT_EQ(steps, (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13, 14, 15, 16, 18}));
    EXPECT_EQ(VLLogCameras::instance().nCameras(), camerasBefore + 1);
    // Of the two links registered, just the goblin's adds an observer, and both registrations are
    // used up.
    EXPECT_EQ(pGoblin->nObservers(), observers + 1);
    EXPECT_EQ(persistence.nObserverLinks(), 0u);
    // This link was made by the test alone, so it is taken off again, leaving the goblin with the
    // observers it had after the load.
    pGoblin->detach(&controller);
}

using Zones = VLLogIStrategicZonesManager::Zones;

// The demo battle's "pond" and a zone on the hill come back into the fresh scenario's new managers;
// the pond keeps out the raiders again once finishLoad has restored it.
TEST_F(LogicPersistence, TheTopsOfBuildingsComeOffAndAreStillOffAfterALoad)
{
    startDemoBattle(1.0);
    // The tower is looked up anew at each call, because freshScenario replaces the actors and a
    // reference kept from before would dangle. The lambda has to return a reference, so a missing
    // tower ends in abort after the failure is recorded.
    const auto tower = [this]() -> VLPhysImmobileActor& {
        for (VLLogActor* pActor : scenario().allActors())
            if (pActor->physicalData().name().view() == "tower")
                return dynamic_cast<VLPhysImmobileActor&>(pActor->physicalActor());
        ADD_FAILURE() << "no tower";
        std::abort();
    };
    ASSERT_TRUE(tower().hasToplessEntity());
    EXPECT_EQ(scenario().immobileActorsMode(), 0);

    // The tower owns two entities, whole and topless. Changing the scenario's mode must reach the
    // tower and swap which of the two is visible.
    scenario().setImmobileActorsMode(1);
    EXPECT_EQ(tower().toplessMode(), 1);
    EXPECT_TRUE(tower().toplessEntity().visible());
    EXPECT_FALSE(tower().entity().visible());
    EXPECT_EQ(tower().toplessEntity().intersectingDomains().size(), tower().entity().intersectingDomains().size())
        << "among the domains under its footprint, as the tower's own entity";
    // The same mode again passes nothing on: a tower shown whole by hand stays whole.
    tower().setToplessMode(0);
    scenario().setImmobileActorsMode(1);
    EXPECT_EQ(tower().toplessMode(), 0);
    // Brings the tower back in line with the scenario's mode, which the calls above had set apart,
    // before the game is saved.
    tower().setToplessMode(1);

    const std::string saved = saveGame(*pCast_);
    freshScenario();
    // Left at 1 from the battle before: the load still hands its mode to the towers it reads.
    ASSERT_EQ(scenario().immobileActorsMode(), 1);
    loadWhole(saved);
    EXPECT_EQ(scenario().immobileActorsMode(), 1);
    EXPECT_EQ(tower().toplessMode(), 1) << "the loaded mode reaches the towers read";
    EXPECT_TRUE(tower().toplessEntity().visible());

    scenario().setImmobileActorsMode(0);
    EXPECT_EQ(tower().toplessMode(), 0);
    EXPECT_TRUE(tower().entity().visible());
    EXPECT_FALSE(tower().toplessEntity().visible());
}

TEST_F(LogicPersistence, ZonesAndAvoidanceAreasComeBackIntoNewManagers)
{
    startDemoBattle(3.0);
    // The zone is passed to the manager and not deleted here. Its centre, radius 4, strength 250
    // and name are the values looked for after the load.
    auto* pHill = new VLLogIRoundStrategicZone(MexPoint2d(15.0f, 5.0f), 4.0f, 250.0f, string("hill"));
    scenario().strategicZonesManager().addZone(pHill);
    // The two races are given different states, race 1 switched off and race 2 with recorded enemy
    // data, so a load that mixed up the races would show.
    pHill->setInactiveFor(1, true);
    pHill->raceData(2).believedEnemyStrength = 75.0f;
    pHill->raceData(2).enemySeenTime = 2.5;
    // Switching race 2 off and on again must leave no trace: the list of races not using the pond,
    // checked after the load, holds race 1 alone.
    scenario().avoidanceAreaManager().findByName("pond")->disableForRace(2);
    scenario().avoidanceAreaManager().findByName("pond")->enableForRace(2);
    ASSERT_EQ(scenario().avoidanceAreaManager().areas().size(), 1u);
    const std::string saved = saveGame(*pCast_);
    // The seed of the saved-game fuzz harness with a zone in it.
    if (const char* pSeed = std::getenv("VL2_SAVED_GAME_ZONES_SEED"))
        std::ofstream(pSeed, std::ios::binary) << saved;

    freshScenario();
    // Kept for their addresses. After the load they are compared and not followed, since the
    // managers they name are expected to have been replaced.
    const VLLogIStrategicZonesManager* pFreshZones = &scenario().strategicZonesManager();
    const VLLogAvoidanceAreaManagerI* pFreshAreas = &scenario().avoidanceAreaManager();
    ASSERT_FALSE(pFreshZones->hasZones());
    bool restoredAtTwenty = false;
    // The observer is called as a step begins, so the work of step 20 shows between two calls: at
    // 20 the area has no navigation area yet, at 21 it has one. The condition at 21 also keeps an
    // earlier false and, by stopping there, avoids calling front() on an empty list.
    VLLogPersistence::instance().setFinishLoadObserver([&](std::int32_t step) {
        const auto& areas = scenario().avoidanceAreaManager().areas();
        if (step == 20)
            restoredAtTwenty = !areas.empty() && !areas.front()->hasNavigationArea();
        if (step == 21)
            restoredAtTwenty = restoredAtTwenty && areas.front()->hasNavigationArea();
    });
    loadWhole(saved);
    EXPECT_TRUE(restoredAtTwenty) << "the areas get their navigation areas in step 20";

    VLLogIStrategicZonesManager& zones = scenario().strategicZonesManager();
    EXPECT_NE(&zones, pFreshZones);
    // The two places' zones, then the hill.
    ASSERT_EQ(zones.zones().size(), 3u);
    const VLLogIStrategicZone& hill = *zones.zones().back();
    EXPECT_EQ(hill.name(), "hill");
    EXPECT_FLOAT_EQ(hill.radius(), 4.0f);
    EXPECT_FLOAT_EQ(hill.minimumStrength(), 250.0f);
    EXPECT_FALSE(hill.isActiveFor(1));
    EXPECT_TRUE(hill.isActiveFor(2));
    EXPECT_FLOAT_EQ(hill.raceData(2).believedEnemyStrength, 75.0f);
    EXPECT_DOUBLE_EQ(hill.raceData(2).enemySeenTime, 2.5);
    EXPECT_FALSE(hill.hasPlaceOfPower());
    Zones known;
    // The point is the hill's own centre, so its absence from the answer can come only from the
    // race being switched off and not from distance.
    zones.knownZonesAt(MexPoint2d(15.0f, 5.0f), known, 1);
    EXPECT_EQ(std::count(known.begin(), known.end(), &hill), 0) << "inactive for race 1";
    zones.knownZonesAt(MexPoint2d(15.0f, 5.0f), known, 2);
    EXPECT_EQ(std::count(known.begin(), known.end(), &hill), 1);

    // The demo's places of power keep their ids, zones and knoll, and start free without a model.
    ASSERT_EQ(scenario().nPlacesOfPower(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        const VLLogPlaceOfPower& place = *scenario().placesOfPower()[i];
        EXPECT_EQ(place.worldId(), 7000u + i);
        ASSERT_TRUE(place.hasZone());
        // The link is checked both ways and by address: the place must use the very zone in the
        // manager's list, and that zone must name this place.
        EXPECT_EQ(&place.zone(), zones.zones()[i]);
        EXPECT_EQ(place.zone().placeOfPower(), &place);
        EXPECT_EQ(place.hasFloor(), i == 0) << "the knoll under the first";
        EXPECT_EQ(place.modelState(), VLLogPlaceOfPower::NO_MODEL);
    }
    EXPECT_EQ(scenario().placesOfPower()[0]->zone().name(), "popzone(10,8)");

    const VLLogAvoidanceAreaManagerI& areas = scenario().avoidanceAreaManager();
    EXPECT_NE(&areas, pFreshAreas);
    ASSERT_EQ(areas.areas().size(), 1u);
    const VLLogAvoidanceAreaI& pond = *areas.areas().front();
    EXPECT_EQ(pond.name(), "pond");
    EXPECT_EQ(pond.centre(), MexPoint2d(6.0f, 4.0f));
    EXPECT_FLOAT_EQ(pond.radius(), 3.0f);
    EXPECT_FLOAT_EQ(pond.height(), 20.0f);
    EXPECT_FLOAT_EQ(pond.secondValue(), 1.0f);
    EXPECT_EQ(pond.racesNotUsing(), ctl_vector<std::int32_t>{1});
    ASSERT_TRUE(pond.hasNavigationArea());
    EXPECT_EQ(scenario().navigation().impl().avoidanceAreas().size(), 1u) << "the fresh scenario's pond went";
    // Takes the first mobile actor of the race and asks the pond's body whether it applies to that
    // actor, with a point well outside the pond: (19, 19) is almost 20 units from the centre (6,
    // 4), and the radius is 3.
    auto keepsOut = [&](std::int32_t race) {
        for (const VLLogActor* pActor : scenario().allActors())
            if (const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(pActor); pMobile && pActor->race() == race)
                return pond.navigationArea().body().applies(pMobile->navActor().impl(), MexPoint2d(19.0f, 19.0f));
        ADD_FAILURE() << "no mobile actor of race " << race;
        return false;
    };
    EXPECT_FALSE(keepsOut(1));
    EXPECT_TRUE(keepsOut(2));
}

// Each damaged copy is refused, the registrations it made are gone, and nothing crashes.
TEST_F(LogicPersistence, DamagedSavesAreRefused)
{
    startDemoBattle(1.0);
    const std::string saved = saveGame(*pCast_);
    freshScenario();
    VLLogPersistence& persistence = VLLogPersistence::instance();

    // An entity count of 2^31 (the demo's four "box" scenery entities follow their count).
    std::string huge = saved;
    // Eleven bytes: the count, the length of the first name, and the name. The length is passed
    // explicitly because the text contains zero bytes, at which a string built from a plain
    // literal would end.
    const std::string entities("\x04\0\0\0\x03\0\0\0box", 11);
    const std::size_t at = huge.find(entities);
    ASSERT_NE(at, std::string::npos);
    const std::string count("\0\0\0\x80", 4);
    // Just the four count bytes change. The save keeps its size and the entities behind the count
    // stay whole, so the refusal must come from the count being more than the data can hold.
    huge.replace(at, 4, count);
    EXPECT_NE(loadGame(huge, *pCast_), "");
    EXPECT_EQ(persistence.nActors(), 0u);
    EXPECT_EQ(persistence.nObserverLinks(), 0u);

    std::vector<std::size_t> cuts;
    // Cuts spread evenly from the empty save upwards: for 24,000 bytes they would fall at 0, 200,
    // 400 and so on to 23,800.
    for (std::size_t n = 0; n < 120; ++n)
        cuts.push_back(saved.size() * n / 120);
    // The last 64 bytes are cut one at a time, as a save missing its final byte must be refused
    // just as one missing half. The save has to be longer than 64 bytes for the subtraction to
    // hold.
    for (std::size_t tail = 1; tail <= 64; ++tail)
        cuts.push_back(saved.size() - tail);
    for (std::size_t cut : cuts)
    {
        // The attempts share one scenario and one persistence object, so each refused load must
        // also leave them fit for the next.
        EXPECT_NE(loadGame(saved.substr(0, cut), *pCast_), "") << "cut at " << cut;
        EXPECT_EQ(persistence.nActors() + persistence.nMobileActors() + persistence.nObserverLinks(), 0u) << cut;
    }
}
} // namespace

namespace
{
// A gooey blob mass of race 1 comes back with its blob, the blob total and its race's count of
// masses, and buds on.
TEST_F(LogicPersistence, AGooeyBlobMassComesBackAndBudsOn)
{
    startDemoBattle(2.0);
    const VLPhysSpellData* pBlob = VLPhysSpellDataStore::instance().spellData("gooey_blob");
    ASSERT_NE(pBlob, nullptr);
    VLLogGooeyBlobMassI* pMass = VLLogGooeyBlobMassI::create(MexPoint3d(20.0f, 20.0f, 0.0f), *pBlob, 1);
    // The mass starts with a single blob and is saved before the simulation moves on, which is why
    // a total of 1 is expected after the load.
    ASSERT_EQ(pMass->liveCount(), 1);
    const std::int32_t masses = scenario().race(1).gooeyBlobCount();
    const std::string saved = saveGame(*pCast_);
    // The seed of the saved-game fuzz harness with a gooey blob mass in it.
    if (const char* pSeed = std::getenv("VL2_SAVED_GAME_BLOB_SEED"))
        std::ofstream(pSeed, std::ios::binary) << saved;

    freshScenario();
    // The total is shared by the masses and not kept in the scenario. It must be back at 0 here,
    // or the 1 after the load could be left over from the old battle.
    EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 0) << "the mass went with the battle";
    loadWhole(saved);
    EXPECT_EQ(VLLogGooeyBlobMassI::blobTotal(), 1);
    EXPECT_EQ(scenario().race(1).gooeyBlobCount(), masses);
    EXPECT_EQ(scenario().race(1).gooeyBlobs().size(), 1u) << "its actor read back";
    SimManager& kernel = SimManager::instance();
    SimTime& clock = kernel.simTime();
    clock.rate(50.0);
    // At most 0.05 s a frame, so a loaded machine's long frames still give the mass its cycles.
    const double maxStep = clock.maxFrameTime();
    clock.maxFrameTime(0.05);
    // Counted from the loaded clock, not from zero. Four seconds in steps of at most 0.05 s are at
    // least 80 frames.
    const double until = clock.time() + 4.0;
    for (int frames = 0; frames < 100000 && clock.time() < until; ++frames)
    {
        kernel.advanceTime();
        scenario().update();
        kernel.cycle();
    }
    clock.maxFrameTime(maxStep);
    clock.rate(1.0);
    EXPECT_GT(VLLogGooeyBlobMassI::blobTotal(), 1) << "the read mass buds";
}
} // namespace

namespace
{
// A goblin stuck in a mass saved while it grows struggles on after the load: its blob (read back)
// hurts it at each update of the mass until it expires, then lets it go.
TEST_F(LogicPersistence, ACreatureStuckInASavedMassStrugglesOnUntilItsBlobExpires)
{
    startDemoBattle(2.0);
    // At peace, the raiders neither hurt the goblin nor kill the wizard whose death ends the mass.
    scenario().setMutualDisposition(1, 2, Disposition::NEUTRAL);
    // With 0 in the table the goblin is expected to be caught; later in the test 100 keeps it from
    // being caught a second time.
    VLPhysSavingThrowTable::instance().set("gooey_blob", 0);
    const VLPhysSpellData* pBlob = VLPhysSpellDataStore::instance().spellData("gooey_blob");
    ASSERT_NE(pBlob, nullptr);
    // Behind the hero's lines.
    const MexPoint3d place(1.5f, 1.5f, 0.0f);
    VLLogMobileActor* pGoblin = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createMobileActor(&scenario().raceProcess(1), "goblin", MexTransform3d(place), 30,
                                                   VLLogActor::CREATURE, &pGoblin));
    // The id is noted because the pointer dies with this battle, while the actor read back answers
    // to the same id.
    const std::uint32_t id = pGoblin->clientData();
    VLLogGooeyBlobMassI* pMass = VLLogGooeyBlobMassI::create(place, *pBlob, 1);
    SimManager& kernel = SimManager::instance();
    SimTime& clock = kernel.simTime();
    // Steps of 0.05 s whatever the frames cost. The clamp is set each time: a load reads the clock
    // back without it.
    const auto run = [&](const std::function<bool()>& until)
    {
        // At this rate a real frame of just 50 nanoseconds already fills the 0.05 s limit, so the
        // steps do not depend on the machine's speed. The condition is tested before each frame,
        // so one that holds already moves nothing.
        clock.rate(1.0e6);
        clock.maxFrameTime(0.05);
        for (int frames = 0; frames < 100000 && !until(); ++frames)
        {
            kernel.advanceTime();
            scenario().update();
            kernel.cycle();
        }
        clock.rate(1.0);
    };
    // The time limit ends the wait if the goblin is never caught; the check that follows tells the
    // two outcomes apart.
    run([&] { return pGoblin->activity() == VLLogActivityCode::SWALLOWED || worldTimeNow() > 4.0; });
    ASSERT_EQ(pGoblin->activity(), VLLogActivityCode::SWALLOWED);
    double expiry = 0.0;
    // Finds the blob that holds the goblin and notes when it expires. Slots can be null and are
    // skipped. If no blob holds it, expiry stays 0 and the next check fails.
    for (const VLLogGooeyBlobI* pHolder : pMass->slots())
        if (pHolder && std::find(pHolder->stuck().begin(), pHolder->stuck().end(), pGoblin) != pHolder->stuck().end())
            expiry = pHolder->expiryTime();
    ASSERT_GT(expiry, worldTimeNow());
    ASSERT_LT(worldTimeNow(), pMass->halfTime()) << "saved while it grows";
    const std::string saved = saveGame(*pCast_);

    freshScenario();
    loadWhole(saved);
    ASSERT_TRUE(scenario().hasActor(id));
    auto* pBack = dynamic_cast<VLLogMobileActor*>(&scenario().actor(id));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->activity(), VLLogActivityCode::SWALLOWED);
    // Nobody is caught again once free.
    VLPhysSavingThrowTable::instance().set("gooey_blob", 100);
    const std::int32_t loaded = pBack->hitPoints();
    // Stops half a second short of the expiry, so the goblin must still be held and must have lost
    // hit points since the load.
    run([&] { return worldTimeNow() > expiry - 0.5; });
    EXPECT_EQ(pBack->activity(), VLLogActivityCode::SWALLOWED) << "still stuck before its blob expires";
    const std::int32_t hurt = pBack->hitPoints();
    EXPECT_LT(hurt, loaded) << "hurt by the read mass";
    // The mass looks at its blobs once a second, later when the kernel's budget runs short.
    run([&] { return pBack->activity() != VLLogActivityCode::SWALLOWED || worldTimeNow() > expiry + 10.0; });
    EXPECT_EQ(pBack->activity(), VLLogActivityCode::NONE) << "released with its blob";
    // The expiry was read before the save, yet it can be compared with the time now because the
    // load brings the simulation clock back too.
    EXPECT_GT(worldTimeNow(), expiry) << "not before";
    const double released = worldTimeNow();
    const std::int32_t free = pBack->hitPoints();
    // The mass does its harm at its updates, about a second apart, so 2.5 s leave time for a
    // couple of them to show that the freed goblin is spared.
    run([&] { return worldTimeNow() > released + 2.5; });
    EXPECT_EQ(pBack->hitPoints(), free) << "no longer hurt";
}
} // namespace

namespace
{
// Counts an entity and the whole tree below it. A leaf gives 1; an entity with two children, one
// of which has a child of its own, gives 1 + 1 + 2 = 4. Siblings of the entity passed in are not
// counted.
std::size_t entityCount(const W4dEntity& entity)
{
    std::size_t n = 1;
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        n += entityCount(*pChild);
    return n;
}

// A save cut at byte 15,000 (in the simulation kernel's actors) is refused again and again; each
// failed load frees what it made: no process, event, actor or model stays, and a thousand loads
// keep no more memory than the first few (counted in an allocation arena of the loads' own).
TEST_F(LogicPersistence, AFailedLoadFreesWhatItMade)
{
    startDemoBattle(10.0);
    const std::string saved = saveGame(*pCast_);
    freshScenario();
    // For a shorter save substr would return the whole of it, and the load would then succeed
    // instead of failing in the middle.
    ASSERT_GT(saved.size(), 15000u);
    const std::string cut = saved.substr(0, 15000);
    const std::size_t entities = entityCount(*pRoot_);
    SimManager& kernel = SimManager::instance();
    ASSERT_EQ(kernel.processCount(), 0u);
    // Events may already be waiting in a fresh scenario, so their number is noted and compared,
    // whereas the processes must be 0 before and after.
    const std::size_t events = kernel.eventCount();

    // A few outside the arena, for the sanitizer build's leak check; then the counted ones. The
    // arena outlives the test: blocks the loads keep (caches) go back to it whenever they go.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(loadGame(cut, *pCast_), "");
    static BaseAllocationArena* const pArena = new BaseAllocationArena(1 << 20, 1 << 20);
    std::size_t blocksAfterFirst = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // The arena is in force for the load alone. It is switched off before the assertion, so
        // that what the test framework allocates for itself is not counted.
        baseSetAllocationArena(pArena);
        const std::string error = loadGame(cut, *pCast_);
        baseSetAllocationArena(nullptr);
        ASSERT_NE(error, "") << "load " << i;
        // The baseline is taken at index 9, after ten loads, when caches filled by the first ones
        // are already included.
        if (i == 9)
            blocksAfterFirst = pArena->blocksInUse();
    }
    // The margin of 16 allows for small swings. A single block kept by each of the 990 loads after
    // the baseline would exceed it many times over.
    EXPECT_LE(pArena->blocksInUse(), blocksAfterFirst + 16)
        << "blocks kept after 10 loads and after 1,000; words in use " << pArena->wordsInUse();
    EXPECT_EQ(kernel.processCount(), 0u);
    EXPECT_EQ(kernel.eventCount(), events);
    EXPECT_TRUE(scenario().allActors().empty());
    // The count covers the tree under the root, so a model left attached by any of the failed
    // loads would raise it.
    EXPECT_EQ(entityCount(*pRoot_), entities) << "the read actors' and places' models went too";
    EXPECT_EQ(VLLogPersistence::instance().nActors() + VLLogPersistence::instance().nObserverLinks(), 0u);
}
} // namespace
