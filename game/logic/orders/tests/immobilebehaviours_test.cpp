/*
 * Tests the behaviours of immobile actors: a pacifism region, an emplacement that aims and fires,
 * and a spell caster that heals. The fixture first extends the class data and loads the models; a
 * test then places an actor and either steps frames or calls the behaviour's update directly,
 * watching its state, target and times. Where an aim must turn or a bolt must fly, the frames are
 * rendered too. Definitions live in one shared store that a test can read again from its own text,
 * with the messages collected in a stream. Saved actors are deleted before their bytes are read
 * back.
 */
#include "game/logic/orders/emplacementbehaviour.hpp"
#include "game/logic/orders/immobilebehaviours.hpp"
#include "game/logic/orders/pacifismbehaviour.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"
#include "game/logic/orders/spelltactics.hpp"

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/tests/fightfixture.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/immobileactor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "render/boundingvolume.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>

namespace
{
// Adds a pacifism class to the class data, makes races 1 and 2 enemies and captures the user
// messages, so that tests can count what a read or a load reported.
class BehaviourTest : public ordtest::FightWorldTest
{
protected:
    void SetUp() override
    {
        FightWorldTest::SetUp();
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The new class has to appear twice: by name in the list of immobile classes, and as a
        // block of its own at the end of the text.
        const std::string list = "    immobile shrine_used\n";
        text.insert(text.find(list) + list.size(), "    immobile peace_stone\n");
        // The height of 2.5 matters later: the pacifism test expects a region of twice that, 5.0.
        text += "\nclass peace_stone\n{\n    alignment neutral\n    hitpoints 40\n    clearance 0.8\n"
                "    height 2.5\n    behaviour pacifism\n}\n";
        // The models here carry no boxes: the tower's and the shrine's regions take a class height.
        for (const std::string behaviour : {"    behaviour arrow_tower\n", "    behaviour heal_visitors\n"})
            text.insert(text.find(behaviour) + behaviour.size(), "    height 3\n");
        // The file is closed at the end of this statement, before the parser reads the class data
        // again.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
        // The stone has no model of its own. The alias lets makeImmobile ask for a prototype by
        // the class name and get the shrine's.
        W4dEntityRepository::instance().alias(string("peace_stone"), string("shrine"));
        // The save tests read these classes back, so they are registered here for every test of
        // the fixture.
        Persistence::instance().registerClass<VLLogImmobileActor>();
        Persistence::instance().registerClass<VLLogImmobileBehaviourPacifismI>();
        Persistence::instance().registerClass<VLLogIEmplacementBehaviour>();
        Persistence::instance().registerClass<VLLogISpellCastBehaviour>();
        VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        BaseUserError::instance().setStream(&messages_);
    }
    void TearDown() override
    {
        // The stream is a member of the fixture, so it is taken out before the fixture goes.
        // Messages from the base's teardown are no longer collected.
        BaseUserError::instance().setStream(nullptr);
        FightWorldTest::TearDown();
    }

    static VLLogImmobileBehaviourDataStore& store() { return VLLogImmobileBehaviourDataStore::instance(); }
    // The store read again from the text (none: no file).
    void readBehaviours(const std::string* pText)
    {
        // Emptied first, or the names read earlier would count as already defined.
        store().clear();
        std::remove("data/test_behaviours.dat");
        if (pText)
            std::ofstream("data/test_behaviours.dat") << *pText;
        // Messages from before this read are dropped, so the counts cover this file alone.
        messages_.str("");
        vlLogReadImmobileBehaviours(store(), SysPathName("data/test_behaviours.dat"));
    }
    std::size_t countOf(const std::string& text) const
    {
        std::size_t count = 0;
        const std::string all = messages_.str();
        // Each search starts one character after the last hit, and a text that does not occur
        // gives 0.
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }

    // Puts an immobile actor on the ground at the point and adds it to the scenario. The model is
    // looked up by the class name unless another is given.
    VLLogImmobileActor* makeImmobile(const std::string& className, VLPhysRace race, float x, float y,
                                     const std::string& model = "")
    {
        CtlCountedPtr<W4dEntity> prototype;
        W4dEntityRepository::instance().prototypeEntity(&prototype, string((model.empty() ? className : model).c_str()));
        // An EXPECT, since the fatal ASSERT forms need a function that returns void.
        EXPECT_TRUE(prototype.isSet());
        auto* pEntity = new W4dEntity(*prototype, pDomain_.get(), MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        pEntity->name(className);
        auto* pActor = new VLLogImmobileActor(&VLLogScenario::instance().raceProcess(race),
                                              new VLPhysImmobileActor(pEntity, race), pEntity->globalTransform(),
                                              VLLogActor::ARTIFACT);
        VLLogScenario::instance().addActor(pActor);
        // Without its id in this list, step() would never call the actor's due update, and its
        // behaviour would not run by itself.
        ids_.push_back(pActor->clientData());
        return pActor;
    }

    // Frames drawn as well, until the time or the condition: the aim plans and the bolts' flights
    // move their entities when the world is rendered.
    bool drawnUntil(double until, const std::function<bool()>& done = {})
    {
        // Adding 0.05 over and over leaves rounding errors. The margin avoids an extra frame when
        // the clock stands a hair below the limit.
        while (now_ < until - 1e-9)
        {
            // The step comes before the drawing and the condition last, so the condition sees
            // entities already moved for this frame.
            step();
            W4dManager::instance().render();
            if (done && done())
                return true;
        }
        return false;
    }

    std::ostringstream messages_;
};

// Checks the values read for the tower and the shrine, then that reading a missing file leaves the
// store empty without a message.
TEST_F(BehaviourTest, TheDemoFileDefinesThreeBehavioursAndNoFileNone)
{
    ASSERT_TRUE(store().hasBehaviour("arrow_tower"));
    EXPECT_TRUE(store().hasBehaviour("pacifism"));
    EXPECT_TRUE(store().hasBehaviour("heal_visitors"));
    const auto& tower = dynamic_cast<const VLLogIEmplacementBehaviourData&>(store().behaviour("arrow_tower"));
    EXPECT_FLOAT_EQ(tower.triggerDistance(), 14.0f);
    // 1.5708 radians is 90 degrees, so the rate is held as an angle and not as the number of
    // degrees.
    EXPECT_NEAR(tower.aimTurnRate().asScalar(), 1.5708f, 1e-4f);
    ASSERT_NE(tower.actorFilter(), nullptr);
    EXPECT_TRUE(tower.actorFilter()->has(VLLogSpellTacticFilterI::NOT_WIZARD));
    const auto& shrine = dynamic_cast<const VLLogISpellCastBehaviourData&>(store().behaviour("heal_visitors"));
    EXPECT_EQ(shrine.spellTacticName(), "heal_friends");
    EXPECT_DOUBLE_EQ(shrine.castDelay(), 0.5);
    // Emplacement data is also registered by name apart from the store; clearing the store has to
    // undo that as well, as checked below.
    EXPECT_TRUE(VLLogIEmplacementBehaviourData::isRegistered("arrow_tower"));

    readBehaviours(nullptr);
    EXPECT_FALSE(store().hasBehaviour("pacifism"));
    EXPECT_FALSE(VLLogIEmplacementBehaviourData::isRegistered("arrow_tower")) << "its data went with the store";
    EXPECT_EQ(messages_.str(), "");
}

// One text mixes good and bad blocks. The first definition of a name stays, and a bad block does
// not stop the reading of those after it.
TEST_F(BehaviourTest, BrokenDefinitionsAreReportedAndDefineNothing)
{
    // Block types are case-sensitive, so the capital E makes the first one unknown, while the
    // attribute in capitals in the next block is accepted.
    const std::string text = "Emplacement arrow_tower\n{\ntrigger_distance 14\n}\n"
                             "emplacement x\n{\nTRIGGER_DISTANCE -12.5\naim_turn_rate -90\nnonsense 1\n}\n"
                             "emplacement x\n{\ntrigger_distance 3\n}\n"
                             "pacifism\n{\ntrigger_distance 12\n}\npacifism\n{\ntrigger_distance 5\n}\n"
                             "spell_cast x\n{\nspell_tactic_name heal_friends\ntrigger_distance 1\n}\n"
                             "spell_cast y\n{\nspell_tactic_name nope\ntrigger_distance 1\n}\n"
                             "emplacement z\n{\naim_turn_rate 5\n}\n";
    readBehaviours(&text);
    EXPECT_EQ(countOf("Unknown behaviour type 'Emplacement'"), 1u);
    // The unknown type's line counts once, then its three remaining lines are taken as types too;
    // another block of three lines adds three more, 7 in all.
    EXPECT_EQ(countOf("Unknown behaviour type '"), 1u + 3u + 3u) << "the first block's and the refused block's lines";
    EXPECT_EQ(countOf("'x' emplacement behaviour has already been defined"), 1u);
    // Names are shared by the behaviour types, so a spell_cast cannot reuse an emplacement's. The
    // wording without "emplacement" keeps this count apart from the one above.
    EXPECT_EQ(countOf("'x' behaviour has already been defined"), 1u) << "the spell_cast of an emplacement's name";
    EXPECT_EQ(countOf("'y' spell_cast behaviour: the spell tactic 'nope' does not exist"), 1u);
    EXPECT_EQ(countOf("'z' emplacement behaviour: one or more mandatory attributes were not specified"), 1u);
    EXPECT_EQ(countOf("pacifism"), 0u) << "a second pacifism is dropped silently";
    EXPECT_NE(messages_.str().find("test_behaviours.dat(1): Unknown"), std::string::npos) << messages_.str();

    const auto& x = dynamic_cast<const VLLogIEmplacementBehaviourData&>(store().behaviour("x"));
    // The sign is dropped: -12.5 is read as 12.5 and -90 degrees as a quarter turn. The later
    // block with 3 did not replace it, and the unknown attribute did not spoil it.
    EXPECT_FLOAT_EQ(x.triggerDistance(), 12.5f);
    EXPECT_NEAR(x.aimTurnRate().asScalar(), 1.5708f, 1e-4f);
    EXPECT_EQ(x.actorFilter(), nullptr);
    // The first block's 12 stays; the second one's 5 is ignored.
    EXPECT_FLOAT_EQ(dynamic_cast<const VLLogImmobileBehaviourPacifismData&>(store().behaviour("pacifism"))
                        .triggerDistance(),
                    12.0f);
    EXPECT_FALSE(store().hasBehaviour("y"));
    EXPECT_FALSE(store().hasBehaviour("z"));
    // The demo's tower went when the store was cleared, and the misspelt block did not bring it
    // back.
    EXPECT_FALSE(store().hasBehaviour("arrow_tower"));
}

// Follows an attacker from an order that is accepted, through its cancelling by the region, to the
// moment it leaves and is free again.
TEST_F(BehaviourTest, PacifismHoldsTheActorsInsideAndForgetsThemWhenTheyGo)
{
    VLLogImmobileActor* pStone = makeImmobile("peace_stone", RACE_1, 14.0f, 14.0f);
    ASSERT_TRUE(pStone->hasBehaviour());
    auto& pacifism = dynamic_cast<VLLogImmobileBehaviourPacifismI&>(pStone->behaviour());
    EXPECT_FLOAT_EQ(pacifism.circle().radius(), 12.0f);
    EXPECT_FLOAT_EQ(pacifism.height(), 5.0f) << "twice the class height";
    // Both goblins stand about 5.66 from the stone, well inside its radius of 12.
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pVictim = mobile("goblin", 18.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pAttacker && pVictim);
    // Ordered before the region reports it inside.
    ASSERT_TRUE(VLLogIOperationsMinister::tryIssue(pAttacker, new VLLogAttackOperation(pAttacker, pVictim), 0));
    ASSERT_TRUE(pAttacker->strategyQueue().isAttacking());
    // The frames let the region notice the goblins and the pacifism update; up to a second is
    // allowed for it.
    EXPECT_TRUE(runUntil(now_ + 1.0, [&] { return !pAttacker->strategyQueue().isAttacking(); }))
        << "cancelled at the next update";
    EXPECT_TRUE(pacifism.holds(*pAttacker));
    // Holding an actor means having a callback attached to it, which keeps it out of fights while
    // it is inside.
    EXPECT_TRUE(pAttacker->hasActorCallbacks());
    EXPECT_DOUBLE_EQ(pacifism.update(0.01, 0), 0.778);

    // Taken while the victim is still held, so that its deletion shows as exactly one fewer.
    const std::size_t before = pacifism.pacifiedCount();
    delete pVictim;
    EXPECT_EQ(pacifism.pacifiedCount(), before - 1) << "a deleted actor leaves the set first";
    // Updating again shows that the behaviour carries on without the deleted goblin, at its usual
    // interval.
    EXPECT_DOUBLE_EQ(pacifism.update(0.01, 0), 0.778);
    // The leaving is reported by hand instead of walking the goblin out. It must both detach the
    // callback and forget the actor.
    pacifism.actorLeft(pAttacker);
    EXPECT_FALSE(pAttacker->hasActorCallbacks());
    EXPECT_FALSE(pacifism.holds(*pAttacker));
}

// Walks a target through the ways it can be taken and lost: by search, by peace, by id and by
// deletion.
TEST_F(BehaviourTest, AnEmplacementTakesAnEnemyInsideAndDropsItOnPeace)
{
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 10.0f, 8.0f);
    ASSERT_TRUE(pTower->hasBehaviour());
    auto& tower = dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour());
    EXPECT_EQ(tower.state(), VLLogIEmplacementBehaviour::NO_TARGET);
    EXPECT_DOUBLE_EQ(tower.update(0.01, 0), 0.75) << "nothing inside";
    VLLogMobileActor* pEnemy = mobile("goblin", 6.0f, 8.0f, RACE_2);
    // The friend is about 3.16 from the tower and the enemy 4, so distance alone would not favour
    // the enemy.
    VLLogMobileActor* pFriend = mobile("goblin", 9.0f, 5.0f, RACE_1);
    ASSERT_TRUE(pEnemy && pFriend);
    // Being inside is reported through the navigation updates, so some frames have to pass before
    // the enemy is tracked.
    runUntil(now_ + 0.5);
    EXPECT_TRUE(tower.tracked().contains(pEnemy));
    tower.update(0.01, 0);
    EXPECT_EQ(tower.target(), pEnemy) << "the filter keeps the friend out";
    // Depending on how far the tower has got, it may be in any state that has a target, so just
    // the one without is ruled out.
    EXPECT_NE(tower.state(), VLLogIEmplacementBehaviour::NO_TARGET);

    VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::NEUTRAL);
    // The disposition change alone is not relied on here; the next update looks at the target
    // again and lets it go.
    tower.update(0.01, 0);
    EXPECT_EQ(tower.target(), nullptr) << "peace drops the target";
    EXPECT_EQ(tower.state(), VLLogIEmplacementBehaviour::NO_TARGET);

    VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    // No target is held at this point, so ignoring the id leaves none. The shrine answers an
    // unknown id differently.
    tower.setTargetById(4899);
    EXPECT_EQ(tower.target(), nullptr) << "an unknown id is ignored";
    tower.setTargetById(pEnemy->clientData());
    EXPECT_EQ(tower.target(), pEnemy);
    delete pEnemy;
    // No update runs between the deletion and this check: the behaviour must let go during the
    // deletion, or it would keep a dangling pointer.
    EXPECT_EQ(tower.target(), nullptr) << "a deleted target is dropped";

    pTower->setLocked(true);
    // A locked tower waits 2.5 between updates, longer than the 0.75 of one that finds nothing.
    EXPECT_DOUBLE_EQ(tower.update(0.01, 0), 2.5);
}

// Covers a full firing cycle: target found, shot fired, reload until the ready time, then the next
// shot.
TEST_F(BehaviourTest, AnEmplacementFiresWhenAnEntryIsClearThenReloadsUntilItsReadyTime)
{
    // The bolts are entities of their own, so their models are loaded before the tower can fire
    // one.
    W4dEntityRepository::instance().load(
        SysPathName((testsupport::demoDir() / "models/projectiles.enf").string()), true);
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 10.0f, 8.0f);
    auto& tower = dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour());
    VLLogMobileActor* pEnemy = mobile("goblin", 6.0f, 8.0f, RACE_2);
    ASSERT_NE(pEnemy, nullptr);
    ASSERT_TRUE(runUntil(now_ + 10.0, [&] { return tower.state() == VLLogIEmplacementBehaviour::RELOADING; }))
        << "it fires";
    EXPECT_FALSE(tower.isReady());
    const double ready = tower.readyTime();
    EXPECT_GT(ready, now_);
    // The interval is the whole rest of the reload, so the tower is not updated in vain while it
    // waits.
    EXPECT_NEAR(tower.updateInterval(), ready - now_, 1e-6) << "the next update exactly then";
    // The bolt leaves from the "aim" on the tower's top, inside the tower's own obstacle.
    EXPECT_TRUE(drawnUntil(ready, [&] { return pEnemy->hitPoints() < pEnemy->maxHitPoints(); })) << "a bolt struck";
    // Ready again, it aims and fires at once: a new ready time, never before the first.
    ASSERT_TRUE(runUntil(ready + 1.0, [&] { return tower.readyTime() > ready; }));
    EXPECT_GE(now_ + 1e-9, ready);
    EXPECT_EQ(tower.state(), VLLogIEmplacementBehaviour::RELOADING);
}

// A shot takes time from the firing to the strike. The target dying in between must be dropped by
// the behaviour and by the weapons alike.
TEST_F(BehaviourTest, AnEmplacementLetsGoOfATargetThatLeavesItsCorpseBeforeItsStrike)
{
    W4dEntityRepository::instance().load(
        SysPathName((testsupport::demoDir() / "models/projectiles.enf").string()), true);
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 10.0f, 8.0f);
    auto& tower = dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour());
    VLLogMobileActor* pEnemy = mobile("goblin", 6.0f, 8.0f, RACE_2);
    ASSERT_NE(pEnemy, nullptr);
    ASSERT_TRUE(runUntil(now_ + 10.0, [&] { return tower.state() == VLLogIEmplacementBehaviour::RELOADING; }));
    // Fired, its bolt not yet launched: the target dies and its aim shape goes with the corpse.
    pEnemy->takeDamage(pEnemy->hitPoints(), RACE_1, false);
    // The damage equalled the goblin's remaining hit points, so it is dead but its corpse stays in
    // the world.
    ASSERT_TRUE(pEnemy->hasCorpse());
    EXPECT_EQ(tower.target(), nullptr);
    // The weapons hold targets of their own, apart from the behaviour's, so they are checked one
    // by one.
    for (std::size_t i = 0; i < pTower->weaponCount(); ++i)
        EXPECT_FALSE(pTower->weapon(i).hasTarget()) << "weapon " << i;
    // Plays on for two seconds so that the pending strike comes due without a target. Nothing is
    // compared; getting through the frames is the test.
    drawnUntil(now_ + 2.0);
}

// Samples the aim's heading against the time since the target was taken, at 90 degrees a second
// over a quarter turn.
TEST_F(BehaviourTest, AnEmplacementsAimTurnsTowardItsTargetAtItsTurnRate)
{
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 10.0f, 8.0f);
    auto& tower = dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour());
    W4dEntity* pAim = nullptr;
    // The aim is a linked part of the model that turns by itself; the next check shows that the
    // weapon uses the same part.
    ASSERT_TRUE(pTower->pEntity()->findLink("aim", &pAim));
    EXPECT_EQ(pTower->weapon(0).aimEntity(), pAim);
    // The angle of the aim's x axis in the ground plane, in radians from -pi to pi.
    const auto heading = [&]
    {
        MexVec3 x;
        pAim->globalTransform().xBasis(x);
        return std::atan2(x.y(), x.x());
    };
    // The enemy a quarter turn to the left of where the aim rests, 6 away.
    const float rest = heading();
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    // Placed relative to the resting heading, so the test does not depend on how the model faces.
    // With a rest of 0 the goblin would stand at (10, 14).
    VLLogMobileActor* pEnemy =
        mobile("goblin", 10.0f + 6.0f * std::cos(rest + quarter), 8.0f + 6.0f * std::sin(rest + quarter), RACE_2);
    ASSERT_NE(pEnemy, nullptr);
    // A single frame, so that the time noted below is the start of the turn to within one step.
    drawnUntil(now_ + 0.05);
    ASSERT_EQ(tower.target(), pEnemy);
    const double taken = now_;
    // Brings the difference back into -pi to pi. From a rest of 170 degrees to a heading of -100
    // the plain difference is -270, which becomes the true 90.
    const auto turned = [&] { return std::remainder(heading() - rest, 2.0f * std::numbers::pi_v<float>); };
    constexpr float degree = std::numbers::pi_v<float> / 180.0f;
    drawnUntil(taken + 0.5);
    // Half a second at 90 degrees a second gives 45.
    EXPECT_NEAR(turned(), 45.0f * degree, 5.0f * degree) << "90 degrees a second";
    drawnUntil(taken + 0.9);
    // 0.9 s gives 81 degrees, still short of the quarter turn.
    EXPECT_LT(turned(), 85.0f * degree) << "not yet facing it";
    // The plan aims at the middle of the goblin's box, a little off its origin.
    drawnUntil(taken + 1.05);
    // At 1.05 s the rate alone would give 94.5 degrees, so this also shows that the turn stops at
    // the target.
    EXPECT_NEAR(turned(), quarter, 1.5f * degree) << "facing it after a second";
    drawnUntil(taken + 1.3);
    EXPECT_NEAR(turned(), quarter, 1.5f * degree) << "and it stays on it";
}

// The saved immobile actor's bytes read back; the error text, empty when it read cleanly.
std::string readBack(const std::string& bytes, VLLogActor*& pRead)
{
    // Both registries are emptied first, so that references in these bytes are matched against
    // this load's objects and not an earlier one's.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    const std::string error = acttest::load(bytes, pRead);
    // The links between objects are completed only after a clean read; on an error the text goes
    // back to the caller as it is.
    if (error.empty())
    {
        VLPhysPersistence::instance().fixUp();
        VLLogPersistence::instance().finishLoad();
    }
    return error;
}

// Circles and heights are restored as they were, while targets and held actors are not: a loaded
// behaviour finds them again.
TEST_F(BehaviourTest, SavedBehavioursComeBackWithTheirCirclesAndAnEmplacementSearchesAnew)
{
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 10.0f, 8.0f);
    VLLogImmobileActor* pStone = makeImmobile("peace_stone", RACE_1, 14.0f, 14.0f);
    ASSERT_NE(mobile("goblin", 6.0f, 8.0f, RACE_2), nullptr);
    auto& tower = dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour());
    // The tower is saved while it has a target, or the check that the loaded one has none would
    // prove nothing.
    ASSERT_TRUE(runUntil(now_ + 5.0, [&] { return tower.target() != nullptr; }));
    // Copies, because the behaviours they come from are deleted before the comparison.
    const MexCircle2d towerCircle = tower.circle();
    const MexCircle2d stoneCircle = dynamic_cast<VLLogImmobileBehaviourPacifismI&>(pStone->behaviour()).circle();
    // Saved through the base type, which is the type readBack reads into.
    const std::string towerBytes = acttest::saved(static_cast<const VLLogActor*>(pTower));
    const std::string stoneBytes = acttest::saved(static_cast<const VLLogActor*>(pStone));
    delete pTower;
    delete pStone;

    VLLogActor* pRead = nullptr;
    ASSERT_EQ(readBack(towerBytes, pRead), "");
    auto* pBack = dynamic_cast<VLLogImmobileActor*>(pRead);
    ASSERT_TRUE(pBack && pBack->hasBehaviour());
    auto& readTower = dynamic_cast<VLLogIEmplacementBehaviour&>(pBack->behaviour());
    EXPECT_EQ(readTower.state(), VLLogIEmplacementBehaviour::NO_TARGET);
    EXPECT_EQ(readTower.target(), nullptr);
    EXPECT_EQ(readTower.circle().centre(), towerCircle.centre());
    EXPECT_FLOAT_EQ(readTower.circle().radius(), towerCircle.radius());
    // Twice the class height of 3 that the setup gave the tower.
    EXPECT_FLOAT_EQ(readTower.height(), 6.0f);
    // Compared by address: the loaded tower refers to the store's own data and holds no copy.
    EXPECT_EQ(&readTower.data(), &dynamic_cast<const VLLogIEmplacementBehaviourData&>(store().behaviour("arrow_tower")));
    deleteWithProcess(pRead);

    ASSERT_EQ(readBack(stoneBytes, pRead), "");
    pBack = dynamic_cast<VLLogImmobileActor*>(pRead);
    ASSERT_TRUE(pBack && pBack->hasBehaviour());
    auto& readStone = dynamic_cast<VLLogImmobileBehaviourPacifismI&>(pBack->behaviour());
    EXPECT_EQ(readStone.circle().centre(), stoneCircle.centre());
    EXPECT_FLOAT_EQ(readStone.height(), 5.0f);
    // The goblin stands exactly 10 from the stone, inside its radius of 12, and still is not
    // carried over in the set.
    EXPECT_EQ(readStone.pacifiedCount(), 0u) << "a loaded pacifism starts empty";
    deleteWithProcess(pRead);

    // The behaviours file lost the name.
    store().remove("arrow_tower");
    ASSERT_FALSE(VLLogIEmplacementBehaviourData::isRegistered("arrow_tower"));
    // An emplacement whose definition is gone fails the load, with its name in the error. A shrine
    // without its tactic loads all the same, as tested further down.
    EXPECT_NE(readBack(towerBytes, pRead).find("arrow_tower"), std::string::npos);
    EXPECT_NE(messages_.str().find("no longer defines"), std::string::npos);
}

// The demo's shrine (heal_friends: 100 for a friend below half its hit points, at least 3 s
// between casts; trigger 12, cast delay 0.5; a 2 s "idle" cycle, a 0.5 s "prepare_to_cast" and a
// 0.3 s "cast").
class ShrineTest : public BehaviourTest
{
protected:
    // Hands back the behaviour and, through the parameter, the actor. Both are needed: the
    // behaviour is watched, the actor is drawn, used, saved or deleted.
    VLLogISpellCastBehaviour& shrine(VLLogImmobileActor*& pShrine)
    {
        pShrine = makeImmobile("shrine", RACE_1, 10.0f, 10.0f);
        EXPECT_TRUE(pShrine->hasBehaviour());
        return dynamic_cast<VLLogISpellCastBehaviour&>(pShrine->behaviour());
    }
    VLLogMobileActor* goblin(float x, float y, std::int32_t hitPoints, VLPhysRace race = RACE_1)
    {
        VLLogMobileActor* pGoblin = mobile("goblin", x, y, race);
        EXPECT_NE(pGoblin, nullptr);
        // A whole goblin has 30 hit points, so the 14 and 10 used below are under half and qualify
        // for the heal.
        pGoblin->setHitPoints(hitPoints);
        return pGoblin;
    }
};

// Follows the shrine's clock through one whole cast and into the next: idle, prepare, delay, heal,
// gap.
TEST_F(ShrineTest, AWoundedFriendIsTakenAndHealedTheCastDelayLaterThenTheShrineWaitsTheGap)
{
    VLLogImmobileActor* pShrine = nullptr;
    VLLogISpellCastBehaviour& behaviour = shrine(pShrine);
    EXPECT_FALSE(behaviour.isReady());
    const double idleFrom = now_;
    // This first update starts the idle cycle, which is why its time was noted just before.
    EXPECT_DOUBLE_EQ(behaviour.update(0.01, 0), 0.25) << "nothing inside";
    EXPECT_TRUE(behaviour.idleQueued());
    // The wounded friend is the farthest of the three at 4, against 2 for the whole one and 3 for
    // the enemy, so neither distance nor low hit points alone decide.
    VLLogMobileActor* pWhole = goblin(12.0f, 10.0f, 30);
    VLLogMobileActor* pEnemy = goblin(10.0f, 13.0f, 5, RACE_2);
    VLLogMobileActor* pHurt = goblin(14.0f, 10.0f, 14);
    ASSERT_TRUE(runUntil(now_ + 2.0, [&] { return behaviour.state() == VLLogISpellCastBehaviour::PREPARING; }));
    EXPECT_TRUE(behaviour.tracked().contains(pWhole) && behaviour.tracked().contains(pEnemy));
    EXPECT_EQ(behaviour.actorTarget(), pHurt) << "the undamaged friend and the enemy rate 0";
    // The preparation waits for the 2 s idle cycle to finish. With the clock at 10.0 that gives
    // 10.0 + 2.0 + 0.5 + 0.5 = 13.0, however early the friend was found.
    const double castAt = idleFrom + 2.0 + 0.5 + 0.5;
    EXPECT_NEAR(behaviour.castTime(), castAt, 1e-9) << "after the idle cycle, the prepare and the delay";
    // The next update is due exactly at the cast.
    EXPECT_NEAR(behaviour.updateInterval(), castAt - now_, 1e-9);

    ASSERT_TRUE(runUntil(now_ + 4.0, [&] { return pHurt->hitPoints() > 14; }));
    EXPECT_NEAR(now_, castAt, 0.051) << "healed at the cast time";
    // The heal of 100 stops at the goblin's maximum of 30.
    EXPECT_EQ(pHurt->hitPoints(), 30);
    EXPECT_EQ(behaviour.state(), VLLogISpellCastBehaviour::AFTER_CAST);
    EXPECT_EQ(behaviour.actorTarget(), nullptr);
    const double cast = now_;
    // After a cast, the cast time holds the earliest next one: healed at about 13.0, the shrine
    // waits until about 16.0.
    EXPECT_NEAR(behaviour.castTime(), cast + 3.0, 0.051) << "the tactic's gap";

    // Wounded again at once, so that there is a target the whole time and the gap alone holds the
    // shrine back.
    pHurt->setHitPoints(14);
    ASSERT_TRUE(runUntil(now_ + 5.0, [&] { return behaviour.state() == VLLogISpellCastBehaviour::PREPARING; }));
    EXPECT_GE(now_ + 1e-9, cast + 3.0) << "no search before the gap has passed";
    EXPECT_EQ(pWhole->hitPoints(), 30);
    EXPECT_EQ(pEnemy->hitPoints(), 5);
}

// Like the tower's aim test, but at twice the rate and with a plan that ends with the cast.
TEST_F(ShrineTest, PreparingItTurnsItsAimTowardTheTargetUntilTheCast)
{
    VLLogImmobileActor* pShrine = nullptr;
    VLLogISpellCastBehaviour& behaviour = shrine(pShrine);
    W4dEntity* pAim = nullptr;
    ASSERT_TRUE(pShrine->pEntity()->findLink("aim", &pAim));
    const auto heading = [&]
    {
        MexVec3 x;
        pAim->globalTransform().xBasis(x);
        return std::atan2(x.y(), x.x());
    };
    // An endless animation under this id is how a running aim plan shows; once cleared, its end
    // time is finite again.
    const auto aiming = [&] { return std::isinf(pAim->endTime(VLLogISpellCastBehaviour::aimAnimationId)); };
    // The wounded friend a quarter turn to the left of where the aim rests, 4 away.
    const float rest = heading();
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    VLLogMobileActor* pHurt =
        goblin(10.0f + 4.0f * std::cos(rest + quarter), 10.0f + 4.0f * std::sin(rest + quarter), 14);
    ASSERT_TRUE(drawnUntil(now_ + 1.0, [&] { return behaviour.actorTarget() == pHurt; }));
    EXPECT_TRUE(aiming()) << "the plan lasts until the cast";
    const double taken = now_;
    const auto turned = [&] { return std::remainder(heading() - rest, 2.0f * std::numbers::pi_v<float>); };
    constexpr float degree = std::numbers::pi_v<float> / 180.0f;
    drawnUntil(taken + 0.25);
    // 0.25 s at 180 degrees a second gives 45.
    EXPECT_NEAR(turned(), 45.0f * degree, 5.0f * degree) << "180 degrees a second";
    drawnUntil(taken + 0.7);
    // The quarter turn takes 0.5 s, so at 0.7 s the aim has been facing the friend for a while.
    EXPECT_NEAR(turned(), quarter, 1.5f * degree) << "facing it";

    // Allows two frames past the cast time, since the heal happens on the first frame that reaches
    // it.
    ASSERT_TRUE(drawnUntil(behaviour.castTime() + 0.1, [&] { return pHurt->hitPoints() > 14; }));
    EXPECT_FALSE(aiming()) << "the cast clears the plan";
}

// Using the shrine swaps its model, so a plan left on the old aim would go on following an entity
// it does not own.
TEST_F(ShrineTest, AShrineUsedWhileAimingLetsGoOfItsTargetBeforeItsOldModelGoes)
{
    VLLogImmobileActor* pShrine = nullptr;
    VLLogISpellCastBehaviour& behaviour = shrine(pShrine);
    W4dEntity* pAim = nullptr;
    ASSERT_TRUE(pShrine->pEntity()->findLink("aim", &pAim));
    VLLogMobileActor* pHurt = goblin(14.0f, 10.0f, 14);
    ASSERT_TRUE(drawnUntil(now_ + 1.0, [&] { return behaviour.actorTarget() == pHurt; }));
    ASSERT_TRUE(std::isinf(pAim->endTime(VLLogISpellCastBehaviour::aimAnimationId)));
    // The used model plays "use" on its own, queued for deletion: its aim holds no plan that
    // follows the goblin's entity, which may go first.
    pShrine->use();
    // No frame is run after the use, so the dead shrine has not been deleted yet and can still be
    // asked.
    EXPECT_TRUE(pShrine->isDead());
    EXPECT_EQ(behaviour.actorTarget(), nullptr);
    EXPECT_FALSE(std::isinf(pAim->endTime(VLLogISpellCastBehaviour::aimAnimationId)));
}

// Goes through the ways a prepared cast can fail: the target leaves, is out of range, has an
// unknown id or is deleted.
TEST_F(ShrineTest, DroppedTargetsAndARefusedCastReturnToSearching)
{
    VLLogImmobileActor* pShrine = nullptr;
    VLLogISpellCastBehaviour& behaviour = shrine(pShrine);
    VLLogMobileActor* pHurt = goblin(14.0f, 10.0f, 10);
    // At 30 away this goblin is beyond the trigger distance of 12, so the shrine would not find it
    // by itself.
    VLLogMobileActor* pFar = goblin(40.0f, 10.0f, 10);
    ASSERT_TRUE(runUntil(now_ + 1.0, [&] { return behaviour.actorTarget() == pHurt; }));

    // Walking out while it prepares.
    behaviour.actorLeft(pHurt);
    EXPECT_EQ(behaviour.actorTarget(), nullptr);
    EXPECT_EQ(behaviour.state(), VLLogISpellCastBehaviour::SEARCHING);
    // Reported inside again, so that it can be chosen once the far goblin has been refused.
    behaviour.actorEntered(pHurt);

    // Out of the heal's range: refused, and the next update (in the same frame here) takes the
    // wounded friend again without the gap.
    behaviour.setTargetById(pFar->clientData());
    // A target set by id is taken even though it is outside the region; the range is tested when
    // the cast comes.
    ASSERT_EQ(behaviour.actorTarget(), pFar);
    ASSERT_TRUE(runUntil(now_ + 4.0, [&] { return behaviour.actorTarget() != pFar; }));
    EXPECT_EQ(pFar->hitPoints(), 10);
    EXPECT_EQ(behaviour.actorTarget(), pHurt);
    EXPECT_EQ(behaviour.state(), VLLogISpellCastBehaviour::PREPARING);

    behaviour.setTargetById(4899);
    EXPECT_EQ(behaviour.actorTarget(), nullptr) << "an unknown id drops the old target and takes none";
    // Called directly, so the search happens now and not at the next due time.
    behaviour.update(0.01, 0);
    ASSERT_EQ(behaviour.actorTarget(), pHurt);
    delete pHurt;
    // As with the tower, the target is dropped by the deletion itself, with no update in between.
    EXPECT_EQ(behaviour.actorTarget(), nullptr) << "a deleted target is dropped";
    EXPECT_EQ(behaviour.state(), VLLogISpellCastBehaviour::SEARCHING);
}

// Two friends with equal hit points stand 4 away on opposite sides, so nothing but the id
// separates them.
TEST_F(ShrineTest, OnEqualRatingsTheLowestWorldIdWins)
{
    VLLogImmobileActor* pShrine = nullptr;
    VLLogISpellCastBehaviour& behaviour = shrine(pShrine);
    VLLogMobileActor* pFirst = goblin(14.0f, 10.0f, 10);
    VLLogMobileActor* pSecond = goblin(6.0f, 10.0f, 10);
    // The premise of the test: ids rise in the order the goblins were made.
    ASSERT_LT(pFirst->clientData(), pSecond->clientData());
    ASSERT_TRUE(runUntil(now_ + 1.0, [&] { return behaviour.actorTarget() != nullptr; }));
    EXPECT_EQ(behaviour.actorTarget(), pFirst);
}

// Loads the same bytes twice: once as saved, and once with a tactic name that does not exist.
TEST_F(ShrineTest, ASavedShrineComesBackSearchingAndAMissingTacticLoadsIdle)
{
    VLLogImmobileActor* pShrine = nullptr;
    VLLogISpellCastBehaviour& behaviour = shrine(pShrine);
    VLLogMobileActor* pHurt = goblin(14.0f, 10.0f, 10);
    ASSERT_TRUE(runUntil(now_ + 1.0, [&] { return behaviour.actorTarget() != nullptr; }));
    // Kept as values, because the shrine is deleted before they are compared.
    const MexCircle2d circle = behaviour.circle();
    const float height = behaviour.height();
    // The shrine's process holds the friend, which comes back with it.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pShrine));
    delete pShrine;
    // The friend has to go too, or it would stand in the world twice after the load.
    delete pHurt;

    VLLogActor* pRead = nullptr;
    ASSERT_EQ(readBack(bytes, pRead), "");
    auto* pBack = dynamic_cast<VLLogImmobileActor*>(pRead);
    ASSERT_TRUE(pBack && pBack->hasBehaviour());
    auto& read = dynamic_cast<VLLogISpellCastBehaviour&>(pBack->behaviour());
    EXPECT_EQ(read.state(), VLLogISpellCastBehaviour::SEARCHING);
    EXPECT_EQ(read.actorTarget(), nullptr);
    EXPECT_EQ(read.tacticName(), "heal_friends");
    EXPECT_DOUBLE_EQ(read.castDelay(), 0.5);
    EXPECT_EQ(read.circle().centre(), circle.centre());
    EXPECT_FLOAT_EQ(read.circle().radius(), 12.0f);
    EXPECT_FLOAT_EQ(read.height(), height);
    EXPECT_TRUE(read.hasSpell()) << "made again by the actor's restore";
    // The loaded shrine was not made by makeImmobile, so its id is added here for step() to update
    // it.
    ids_.push_back(pBack->clientData());
    ASSERT_TRUE(runUntil(now_ + 1.0, [&] { return read.actorTarget() != nullptr; })) << "it searches again";
    deleteWithProcess(pRead);

    // The tactics lost the name: idle, with a warning.
    std::string renamed = bytes;
    const std::string name = "heal_friends";
    // The new name has the same 12 characters as the old one, so the length and position of
    // everything else in the bytes still fit.
    renamed.replace(renamed.find(name), name.size(), "heal_fiends!");
    messages_.str("");
    // A missing tactic is not a load error: the read succeeds and just leaves a message.
    ASSERT_EQ(readBack(renamed, pRead), "");
    pBack = dynamic_cast<VLLogImmobileActor*>(pRead);
    ASSERT_TRUE(pBack && pBack->hasBehaviour());
    auto& idle = dynamic_cast<VLLogISpellCastBehaviour&>(pBack->behaviour());
    EXPECT_EQ(idle.tactic(), nullptr);
    EXPECT_FALSE(idle.hasSpell());
    EXPECT_NE(messages_.str().find("'heal_fiends!'"), std::string::npos);
    ids_.push_back(pBack->clientData());
    // The same second was enough for the working shrine to take its target.
    runUntil(now_ + 1.0);
    EXPECT_EQ(idle.actorTarget(), nullptr) << "it never searches";
    deleteWithProcess(pRead);
}
} // namespace
