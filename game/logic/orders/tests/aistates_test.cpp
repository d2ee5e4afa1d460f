// The computer wizard's four states on the demo level, each stepped by its think: wandering to a
// safe zone, hunting the best enemy and dropping it when it goes or changes race, recuperating
// (eating, escaping by teleport) and the mana crisis (sprites used, else the nearest usable place
// of power).

#include "game/logic/orders/tests/wizardaifixture.hpp"

#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/orders/aistatesteps.hpp"
#include "game/logic/orders/huntenemyaistate.hpp"
#include "game/logic/orders/manacrisisaistate.hpp"
#include "game/logic/orders/recuperateaistate.hpp"
#include "game/logic/orders/wanderaistate.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellevents.hpp"

#include "game/data/aiprofile.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"
#include "recorder/recorder.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
class AIStatesTest : public aitest::WizardAITest
{
protected:
    // The base brings up the world first. Race 1 then becomes the computer's race and gets the
    // profile "qb1", which the helper state dereferences when it makes a state other than
    // wandering.
    void SetUp() override
    {
        WizardAITest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        vlLogRegisterSpellEvents(Persistence::instance());
        SimManager::instance().clearEvents();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::AI, 1, "computer");
        scenario.addLogicalRace(VLLogRaceType::PC, 2, "player");
        scenario.race(1).setAIProfile("qb1");
        scenario.race(1).setType(VLLogRaceType::AI);
    }
    void TearDown() override
    {
        // Race 1 is given back the type PC while the scenario still stands, before the base takes
        // it down.
        VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC);
        WizardAITest::TearDown();
    }

    // The state of the kind for the wizard, made as its state machine makes it (no tactics).
    static std::unique_ptr<VLLogAIStateI> state(VLPhysAIProfile::ValidState kind, VLLogWizard& wizard)
    {
        // Wandering needs no entry in the profile. The other kinds are made from their own entry,
        // which must exist because it is dereferenced.
        if (kind == VLPhysAIProfile::WANDER)
            return createWanderAIState(wizard, string());
        const VLPhysAIProfile& profile = *VLLogScenarioImpl::instance().race(1).aiProfile();
        return createProfileAIState(kind, wizard, string(), *profile.state(kind));
    }
    static std::string printed(const VLLogAIStateI& state)
    {
        std::ostringstream out;
        out << state;
        return out.str();
    }

    // Places of power read as a scenario's places block, each its zone, safe and recently seen
    // for race 1.
    static void readPlaces(const std::string& lines)
    {
        // The closing brace is appended directly, so the text passed in must end with a newline.
        std::istringstream stream("places\n{\n" + lines + "}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("places.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        // The reader answers true on an error, hence the check for false.
        ASSERT_FALSE(scenario.readPlacesBlock(tokeniser));
        for (VLLogIStrategicZone* pZone : scenario.strategicZonesManager().zones())
        {
            pZone->setInactiveFor(1, false);
            pZone->raceData(1).enemySeenTime = worldTimeNow();
        }
    }
    // Without a destination the expectation fails and the point is returned as it was made, so the
    // caller's comparison still runs.
    static MexPoint2d destinationOf(const VLLogActor& actor)
    {
        MexPoint2d point;
        EXPECT_TRUE(actor.strategyQueue().destination(&point));
        return point;
    }
};
} // namespace

TEST_F(AIStatesTest, TheStatesKeywordsMovesAndPrints)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    ASSERT_NE(pWizard, nullptr);
    const struct
    {
        VLPhysAIProfile::ValidState kind;
        bool isDefault;
        bool mayMove;
        const char* firstLine;
    } cases[] = {{VLPhysAIProfile::WANDER, true, true, "Wander."},
                 {VLPhysAIProfile::RECUPERATE, false, false, "Recuperate."},
                 {VLPhysAIProfile::HUNT_ENEMY, false, true, "HuntEnemy."},
                 {VLPhysAIProfile::MANA_CRISIS, false, false, "ManaCrisis."}};
    // A fresh state is made for each kind, and only its first printed line is compared, so the
    // details after it are free to change.
    for (const auto& c : cases)
    {
        const std::unique_ptr<VLLogAIStateI> pState = state(c.kind, *pWizard);
        ASSERT_NE(pState, nullptr);
        EXPECT_EQ(pState->isDefault(), c.isDefault) << c.firstLine;
        EXPECT_EQ(pState->allowsWizardToMove(), c.mayMove) << c.firstLine;
        const std::string text = printed(*pState);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    }
    const std::unique_ptr<VLLogAIStateI> pHunt = state(VLPhysAIProfile::HUNT_ENEMY, *pWizard);
    const std::string text = printed(*pHunt);
    // The text is cut before "startTriggering", so what follows it is not compared. A new hunt has
    // no target, and its position is the origin.
    EXPECT_EQ(text.substr(0, text.find("startTriggering")),
              "HuntEnemy.\nState : ACQUIRE_TARGET Target: None " + [] {
                  // The origin is printed with the point's own operator, so the test does not
                  // depend on how points are formatted.
                  std::ostringstream origin;
                  origin << MexPoint3d(0.0f, 0.0f, 0.0f);
                  return origin.str();
              }() + "\n");
}

TEST_F(AIStatesTest, AWanderingWizardFetchesFirstElseGoesToTheCentreOfASafeZoneDrawnAtRandom)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f, 10);
    ASSERT_NE(pWizard, nullptr);
    const std::unique_ptr<VLLogAIStateI> pWander = state(VLPhysAIProfile::WANDER, *pWizard);

    // Food within reach comes first.
    food(5.0f, 2.0f);
    // The wizard is idle and food lies 3 away, so the first step gives it a pick-up order and no
    // walk to a zone.
    pWander->think();
    EXPECT_EQ(orders(*pWizard).first, "VLLogPickUpObjectOperation");
    // The order is removed so that the wizard is idle again; a busy one would not show what the
    // next step decides.
    pWizard->strategyQueue().clear();
    // No zone, and the next food fetch not yet due: nothing.
    pWander->think();
    EXPECT_EQ(orders(*pWizard).first, "");

    readPlaces("place_of_power position 15 4 minimum_recommended_military_strength 100\n"
               "place_of_power position 4 15 minimum_recommended_military_strength 100\n");
    // The complete list is indexed below in place of the safe one, which works because both zones
    // are asserted to be safe.
    const VLLogIStrategicZonesManager::Zones& zones = VLLogScenario::instance().strategicZonesManager().zones();
    VLLogIStrategicZonesManager::Zones safe;
    VLLogScenario::instance().strategicZonesManager().safeKnownZones(safe, 1);
    ASSERT_EQ(safe.size(), 2u);

    // Idle, before the next food fetch: to the centre of the zone the generator draws.
    VLLogWanderAIState::random() = MexBasicRandom(11);
    // A second generator with the same seed foretells the draw without touching the one that the
    // state uses.
    MexBasicRandom copy(11);
    // The draw is scaled to the two zones: a number in the lower half of the range gives index 0,
    // one in the upper half index 1.
    const auto index = static_cast<std::size_t>(2 * copy.next() / MexBasicRandom::range());
    pWander->think();
    ASSERT_EQ(orders(*pWizard).first, "VLLogMoveToOperation");
    MexPoint2d centre;
    zones[index]->centre(centre);
    EXPECT_EQ(destinationOf(*pWizard), centre);

    // Busy: nothing more is drawn.
    const int next = MexBasicRandom(VLLogWanderAIState::random()).next();
    // The walk ordered above is still queued, so the wizard is busy. The number foretold from a
    // copy of the generator must still be the next one after this step, which shows that nothing
    // was drawn.
    pWander->think();
    EXPECT_EQ(VLLogWanderAIState::random().next(), next);
}

TEST_F(AIStatesTest, TheHuntFollowsItsTargetAndDropsItAtOnceWhenItChangesRaceOrGoes)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    // The goblin is 6 from the wizard and the wolf 7, yet the wolf is expected as the first
    // target: the rating decides, not the distance alone.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 2.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 2.0f, 9.0f, RACE_2);
    ASSERT_NE(pWolf, nullptr);
    const std::unique_ptr<VLLogAIStateI> pState = state(VLPhysAIProfile::HUNT_ENEMY, *pWizard);
    // A cast to a reference throws when the type does not fit, so this line also checks which
    // state was made.
    auto& hunt = dynamic_cast<VLLogHuntEnemyAIState&>(*pState);

    pState->think();
    ASSERT_EQ(hunt.target(), pWolf) << "65 before 50";
    EXPECT_FLOAT_EQ(hunt.searchRadius(), 25.0f);
    // Nobody has looked yet: out of sight, the wizard walks to where the wolf stands.
    ASSERT_FALSE(pWolf->wasRecentlySeenByRace(RACE_1));
    EXPECT_EQ(hunt.huntState(), VLLogHuntEnemyAIState::HUNTING_TARGET_WITHOUT_LOS);
    EXPECT_EQ(orders(*pWizard).first, "") << "the order comes at the next step";
    // The first step only chose the target. This second one turns the hunt into an order to walk
    // to the wolf.
    pState->think();
    ASSERT_EQ(orders(*pWizard).first, "VLLogMoveToOperation");
    EXPECT_EQ(destinationOf(*pWizard), MexPoint2d(2.0f, 9.0f));

    // The news is sent by hand and the wolf's race stays as it is, so the test is about the
    // reaction to the message alone. The target must be gone at once, without another think.
    pWolf->notifyObservers(1, VLLogActor::RACE_CHANGED);
    EXPECT_EQ(hunt.target(), nullptr);
    EXPECT_EQ(hunt.huntState(), VLLogHuntEnemyAIState::ACQUIRE_TARGET);
    // The same news comes again after the target was dropped; the state has to bear it without a
    // target.
    pWolf->notifyObservers(1, VLLogActor::RACE_CHANGED);

    // The goblin next (the wolf still counts as an enemy here); its deletion drops it too.
    delete pWolf;
    // With the wolf deleted, the goblin is the only enemy left to choose.
    pState->think();
    ASSERT_EQ(hunt.target(), pGoblin);
    pGoblin->notifyObservers(1, VLLogActor::HIT_POINTS_CHANGED);
    EXPECT_EQ(hunt.target(), pGoblin) << "other news keep it";
    // The target is deleted while it is being hunted. The state must let go of it during the
    // deletion, or it would keep a dangling pointer.
    delete pGoblin;
    EXPECT_EQ(hunt.target(), nullptr);
    EXPECT_EQ(hunt.huntState(), VLLogHuntEnemyAIState::ACQUIRE_TARGET);

    // A state destroyed while hunting no longer hears from its target.
    VLLogMobileActor* pLast = makeMobile("goblin", 5.0f, 5.0f, RACE_2);
    {
        // The inner scope destroys this state while its target lives on, which is the order that
        // the last line of the test depends on.
        const std::unique_ptr<VLLogAIStateI> pOther = state(VLPhysAIProfile::HUNT_ENEMY, *pWizard);
        pOther->think();
        ASSERT_EQ(dynamic_cast<VLLogHuntEnemyAIState&>(*pOther).target(), pLast);
    }
    // No expectation follows: the test passes if the news does not reach the state that was
    // destroyed.
    pLast->notifyObservers(1, VLLogActor::RACE_CHANGED);
}

TEST_F(AIStatesTest, ARecuperatingWizardEatsOneFoodAStepSummonsWhenBadlyHurtAndEscapesOnlyWithATeleport)
{
    VLLogWizard* pWizard = wizard(10.0f, 10.0f, 40);
    ASSERT_NE(pWizard, nullptr);
    // Both foods are made at the wizard's own position and picked up directly, so it starts the
    // test holding two.
    for (int i = 0; i < 2; ++i)
        food(10.0f, 10.0f)->pickUp(*pWizard, false);
    const auto foodHeld = [pWizard] {
        int count = 0;
        // The comparison counts as 1 or 0, so other objects in the inventory add nothing.
        for (const VLLogUseableInventoryObject* pObject : pWizard->inventory().useableObjects())
            count += pObject->objectType() == FOOD;
        return count;
    };
    ASSERT_EQ(foodHeld(), 2);
    advance(5.0);
    const std::unique_ptr<VLLogAIStateI> pState = state(VLPhysAIProfile::RECUPERATE, *pWizard);
    const std::int32_t before = pWizard->hitPoints();
    // Remembered so that a summons can be told from none: summoning moves this time forward.
    const double summonTime = pWizard->nextSummonTime();
    pState->think();
    // One step eats one food: two are held before it and one after it, although the wizard is
    // still hurt.
    EXPECT_EQ(foodHeld(), 1);
    EXPECT_GT(pWizard->hitPoints(), before);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::NONE) << "no teleport spell: no escape";

    EXPECT_EQ(pWizard->nextSummonTime(), summonTime) << "at a third of its health it summons nobody";

    // One without food below a quarter of its health: help is summoned.
    VLLogWizard* pWeak = wizard(15.0f, 6.0f, 48);
    ASSERT_NE(pWeak, nullptr);
    const std::unique_ptr<VLLogAIStateI> pWeakState = state(VLPhysAIProfile::RECUPERATE, *pWeak);
    pWeakState->think();
    // The next summons now lies in the future, which shows that this step called for help.
    EXPECT_GT(pWeak->nextSummonTime(), now_);

    // The spell is all the wizard lacked for an escape. The step below eats the last food and
    // starts the teleport together.
    pWizard->addSpell("teleport");
    const std::unique_ptr<VLLogAIStateI> pEscaping = state(VLPhysAIProfile::RECUPERATE, *pWizard);
    VLLogRecuperateAIState::random() = MexBasicRandom(3);
    pEscaping->think();
    EXPECT_EQ(foodHeld(), 0);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::TELEPORTING);
}

TEST_F(AIStatesTest, AManaCrisisWizardUsesItsSpritesElseMakesForTheNearestUsablePlaceOfPower)
{
    VLLogWizard* pWizard = wizard(2.0f, 2.0f);
    ASSERT_NE(pWizard, nullptr);
    readPlaces("place_of_power position 16 3 minimum_recommended_military_strength 100\n"
               "place_of_power position 8 3 minimum_recommended_military_strength 100\n"
               "place_of_power position 3 7 minimum_recommended_military_strength 100\n");
    // The places keep the order in which they were read: index 0 is (16, 3), 1 is (8, 3) and 2 is
    // (3, 7).
    const ctl_pvector<VLLogPlaceOfPower>& places = VLLogScenarioImpl::instance().placesOfPower();
    ASSERT_EQ(places.size(), 3u);
    // The nearest is held by the race itself, the next by an enemy.
    places[2]->setOccupier(makeMobile("goblin", 3.0f, 7.0f, RACE_1));
    // From (2, 2) the places are about 5.1, 6.1 and 14 away. The nearest is ruled out because the
    // wizard's own race holds it, while one held by an enemy can still be chosen ahead of the free
    // but distant third.
    places[1]->setOccupier(makeMobile("goblin", 8.0f, 3.0f, RACE_2));
    const std::unique_ptr<VLLogAIStateI> pState = state(VLPhysAIProfile::MANA_CRISIS, *pWizard);

    // Holding sprites and short of mana: it drinks and walks nowhere.
    pWizard->setMana(0);
    // Two sprites are picked up without the usual announcement, so that the step below has
    // something to drink.
    for (int i = 0; i < 2; ++i)
    {
        auto* pSprite = new VLLogManaSprite;
        pSprite->setQuietPickUp(true);
        pSprite->pickUp(*pWizard, false);
    }
    ASSERT_TRUE(pWizard->hasManaSprites());
    advance(5.0);
    // The state's choice rests on this outlook, so it is checked before the step.
    ASSERT_TRUE(pWizard->manaOutlook());
    pState->think();
    EXPECT_GT(pWizard->mana(), 0);
    // Drinking and walking exclude each other within a step: while sprites help, no order is
    // given.
    EXPECT_EQ(orders(*pWizard).first, "");

    // Without sprites: to the enemy's place.
    while (pWizard->hasManaSprites())
        pWizard->useManaSprite();
    // The sprites were used up beforehand, so nothing is left but to make for a place.
    pState->think();
    ASSERT_EQ(orders(*pWizard).first, "VLLogMoveToOperation");
    EXPECT_EQ(destinationOf(*pWizard), MexPoint2d(8.0f, 3.0f));
}

namespace
{
// Run as a child of the replay test: the recorder records or plays back from before anything
// takes a seed.
class AIStatesReplayChild : public AIStatesTest
{
protected:
    void SetUp() override
    {
        // Both variables are set by the parent test. In an ordinary run they are absent and the
        // test is skipped before a world is made.
        const char* role = std::getenv("VL2_AI_REPLAY_ROLE");
        const char* file = std::getenv("VL2_AI_REPLAY_FILE");
        if (!role || !file)
            GTEST_SKIP() << "runs as a child of the replay test";
        const bool playing = std::string(role) == "play";
        // The first argument is the file to play back and the second the file to record. One of
        // them is always empty, so a run does either the one or the other.
        RecRecorder::instance().configure(playing ? file : "", playing ? "" : file);
        AIStatesTest::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs even after a skipped SetUp. Without a role there is no world to take down,
        // so it must return here.
        if (!std::getenv("VL2_AI_REPLAY_ROLE"))
            return;
        AIStatesTest::TearDown();
        // The recorder is flushed once the world is gone and before its file names are emptied, so
        // the recording is complete when the parent starts the playback.
        RecRecorder::instance().flush();
        RecRecorder::instance().configure("", "");
    }
};
} // namespace

TEST_F(AIStatesReplayChild, Run)
{
    readPlaces("place_of_power position 15 4 minimum_recommended_military_strength 100\n"
               "place_of_power position 4 15 minimum_recommended_military_strength 100\n"
               "place_of_power position 15 15 minimum_recommended_military_strength 100\n");
    VLLogWizard* pWanderer = wizard(2.0f, 2.0f);
    VLLogWizard* pEscaper = wizard(10.0f, 10.0f);
    ASSERT_NE(pEscaper, nullptr);
    pEscaper->addSpell("teleport");
    const std::unique_ptr<VLLogAIStateI> pWander = state(VLPhysAIProfile::WANDER, *pWanderer);
    const std::unique_ptr<VLLogAIStateI> pRecuperate = state(VLPhysAIProfile::RECUPERATE, *pEscaper);
    // Five steps give five draws among three zones. The queue is cleared before each one, because
    // a busy wizard draws nothing.
    for (int i = 0; i < 5; ++i)
    {
        pWanderer->strategyQueue().clear();
        pWander->think();
        const MexPoint2d to = destinationOf(*pWanderer);
        // The format %a prints a floating-point number exactly, so equal text means equal values.
        // The leading "R " marks the lines that the parent picks out of the output.
        std::printf("R wander %a %a\n", to.x(), to.y());
    }
    MexPoint3d escape;
    // The search draws from the recuperating state's shared generator, so it too has to come out
    // the same in the playback.
    ASSERT_TRUE(VLLogAIStateSteps::findEscapePoint(*pEscaper, 20.0f, VLLogRecuperateAIState::random(), &escape));
    std::printf("R escape %a %a\n", escape.x(), escape.y());
    std::printf("R playback failed %d\n", RecRecorder::instance().playbackFailed() ? 1 : 0);
    std::fflush(stdout);
}

TEST(AIStatesReplay, TheZoneDrawsAndEscapesOfARecordedRunComeAgainInPlayback)
{
    // Both runs share this file: the first writes it and the second reads it, so they cannot be
    // swapped.
    const std::string file = (testsupport::workDir() / "states.rec").string();
    auto run = [&](const char* role) {
        std::string out;
        // The test program starts itself again through /proc/self/exe, limited to the one child
        // test and told its role by the environment. Each run is thus a new process with fresh
        // generators.
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=AIStatesReplayChild.Run"},
                                {std::string("VL2_AI_REPLAY_ROLE=") + role, "VL2_AI_REPLAY_FILE=" + file}, &out);
        std::vector<std::string> lines;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);)
            if (line.rfind("R ", 0) == 0)
                lines.push_back(line);
        // The complete output goes along with the filtered lines, so a failure can show what the
        // child printed.
        return std::pair{lines, out};
    };
    const auto [recorded, recordOut] = run("record");
    // Five wander lines, one escape line and one playback line make seven. Fewer would mean that
    // the child stopped early or was skipped.
    ASSERT_EQ(recorded.size(), 7u) << recordOut;
    const auto [played, playOut] = run("play");
    EXPECT_EQ(played, recorded) << playOut;
    // Equal lines alone could mean that both runs reported a failure, so the last line is also
    // compared with the value for success.
    EXPECT_EQ(played.back(), "R playback failed 0");
}
