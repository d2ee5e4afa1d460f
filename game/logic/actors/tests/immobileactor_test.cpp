// Immobile actors on the demo level: the use variables and their numbering, use with and without
// a lock, the casting point, targetability, the behaviour's share of the update, obstacles and
// sight, and the tower that becomes its damaged form.

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/actors/tests/standingfixture.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/data/actor.hpp"
#include "game/data/objectdata.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/obstacletarget.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/entityplan.hpp"

#include <memory>
#include <string>
#include <iterator>
#include <fstream>

namespace acttest
{
namespace
{
// The rules' own set of variables, in which the use variables of the actors must be found.
SimVariableHolder& ruleVariables()
{
    return SimManager::instance().pConditionsManager()->variables();
}

// Gives an empty string for an actor without a variable, so that a comparison fails with a message
// where following the null pointer would crash.
std::string variableName(const VLLogImmobileActor& actor)
{
    return actor.variable() ? actor.variable()->name().c_str() : "";
}

// A behaviour that asks for its next update after a set time and tells whether it is ready.
struct TimedBehaviour : VLLogImmobileBehaviour
{
    // Both answers are fixed at construction, so a test can tell the behaviour's share of the
    // actor's result from the actor's own.
    TimedBehaviour(double next, bool ready) : next(next), ready(ready) {}
    double update(const double& budget, std::uint32_t) override
    {
        // Kept so that the test can see how much of the actor's budget was passed on; it stays at
        // -1 until the first update.
        lastBudget = budget;
        return next;
    }
    bool isReady() const override { return ready; }
    void setTargetById(std::uint32_t) override {}
    void clearTarget() override {}
    void restoreAfterLoad() override {}
    double next;
    bool ready;
    double lastBudget = -1.0;
};

// The data from which an actor gets its behaviour. What it creates copies both values and does not
// refer back to the data.
struct TimedBehaviourData : VLLogImmobileBehaviourData
{
    TimedBehaviourData(double next, bool ready) : next(next), ready(ready) {}
    VLLogImmobileBehaviour* create(VLLogImmobileActor&) const override { return new TimedBehaviour(next, ready); }
    double next;
    bool ready;
};

using ImmobileActorTest = StandingWorldTest;
} // namespace

TEST_F(ImmobileActorTest, UsableActorsTakeTheFirstFreeNumberOfTheirRootAndANoAutoClassNone)
{
    VLLogImmobileActor* pFirst = makeImmobile("chapel", RACE_1, 3.0f, 3.0f, "shrine");
    VLLogImmobileActor* pSecond = makeImmobile("chapel", RACE_1, 8.0f, 3.0f, "shrine");
    EXPECT_EQ(variableName(*pFirst), "chapel_1");
    EXPECT_EQ(variableName(*pSecond), "chapel_2");
    EXPECT_TRUE(ruleVariables().holds(pFirst->variable()));
    EXPECT_FALSE(pFirst->isVariableInherited());

    // Takes the numbers 1 to 3 of the root before the shrine is made, so the search for a free
    // number has to go on to 4.
    for (const char* pName : {"shrine_1", "shrine_2", "shrine_3"})
        ruleVariables().add(new SimMetaVariable(string(pName), 0));
    EXPECT_EQ(variableName(*makeImmobile("shrine", RACE_1, 3.0f, 8.0f)), "shrine_4");

    VLLogImmobileActor* pCairn = makeImmobile("cairn", RACE_1, 8.0f, 8.0f, "shrine");
    EXPECT_EQ(pCairn->variable(), nullptr);
    // Using an actor without a variable must neither fail nor make one.
    pCairn->use();
    EXPECT_EQ(pCairn->variable(), nullptr);
}

// The rule that follows from the steps: a use turns 1 into 0 and any other value seen here into 1,
// so 0, 2, 1, 0, 1 is the whole sequence. A locked use writes 2 whatever the count.
TEST_F(ImmobileActorTest, UseCountsZeroOneZeroAndALockedUseSetsTwoAndPlaysNothing)
{
    VLLogImmobileActor* pChapel = makeImmobile("chapel", RACE_1, 4.0f, 4.0f, "shrine");
    W4dEntity& body = *pChapel->pEntity();
    ASSERT_NE(pChapel->variable(), nullptr);
    SimMetaVariable& uses = *pChapel->variable();
    EXPECT_EQ(uses.value(), 0);

    pChapel->setLocked(true);
    pChapel->use();
    EXPECT_EQ(uses.value(), 2);
    // The scale plan is the sign of the "use" animation. It must be absent here, or finding it
    // after the unlocked use would prove nothing.
    EXPECT_FALSE(body.entityPlan().hasScalePlan()) << "a locked use plays nothing";

    pChapel->setLocked(false);
    pChapel->use();
    EXPECT_EQ(uses.value(), 1) << "the use after a locked one";
    EXPECT_TRUE(body.entityPlan().hasScalePlan()) << "the \"use\" animation";
    pChapel->use();
    EXPECT_EQ(uses.value(), 0);
    pChapel->use();
    EXPECT_EQ(uses.value(), 1);
}

TEST_F(ImmobileActorTest, CastingPointWithoutALinkIsOneAboveTheOriginAndRaceZeroIsNeverTargetable)
{
    VLLogImmobileActor* pShrine = makeImmobile("shrine", RACE_1, 4.0f, 6.0f);
    const MexPoint3d origin = pShrine->pEntity()->globalTransform().position();
    EXPECT_FLOAT_EQ(pShrine->castingPoint().x(), origin.x());
    EXPECT_FLOAT_EQ(pShrine->castingPoint().y(), origin.y());
    // The offset of 1 goes upwards only; x and y are those of the origin.
    EXPECT_FLOAT_EQ(pShrine->castingPoint().z(), origin.z() + 1.0f);

    struct Case
    {
        const char* className;
        VLPhysRace race;
        std::int32_t kind;
        bool targetable;
        bool immune = false;
    };
    // The shrine is selectable, the gate not.
    for (const Case& c : {Case{"shrine", NO_RACE, 0, false}, Case{"shrine", NO_RACE, 1, false},
                          Case{"shrine", NO_RACE, 2, false}, Case{"gate", NO_RACE, 0, false},
                          Case{"shrine", RACE_1, 0, true}, Case{"shrine", RACE_1, 1, true},
                          Case{"shrine", RACE_1, 2, true}, Case{"gate", RACE_1, 1, false},
                          Case{"gate", RACE_1, 2, true}, Case{"gate", RACE_1, 2, false, true},
                          Case{"gate", RACE_1, 0, true, true}})
    {
        SCOPED_TRACE(std::string(c.className) + " race " + std::to_string(c.race) + " kind " +
                     std::to_string(c.kind) + (c.immune ? " immune" : ""));
        // A new actor is made for each case, so the immunity given to one gate does not carry over
        // to the next.
        VLLogImmobileActor* pActor = makeImmobile(c.className, c.race, 4.0f, 4.0f);
        if (c.immune)
            pActor->setImmuneUntil(1000.0);
        // With race 1, kind 1 turns away the gate, which is not selectable; kind 2 accepts the
        // gate unless it is immune; and kind 0 accepts even the immune gate. With no race the
        // answer is false for the kinds tried.
        EXPECT_EQ(pActor->isTargetable(c.kind), c.targetable);
    }
}

TEST_F(ImmobileActorTest, ABehaviourTakesHalfTheBudgetAndTheSoonerUpdateAndAnUnknownNameLeavesNone)
{
    VLLogImmobileBehaviourDataStore& store = VLLogImmobileBehaviourDataStore::instance();
    // The name must go before the shrine is made, since the actor looks its behaviour up when it
    // is created.
    store.remove(string("heal_visitors"));
    VLLogImmobileActor* pShrine = makeImmobile("shrine", RACE_1, 4.0f, 4.0f);
    EXPECT_FALSE(pShrine->hasBehaviour()) << "the store no longer holds \"heal_visitors\"";
    EXPECT_TRUE(pShrine->isStandingStill());
    // The actor's own interval of 0.5 is the yardstick for the cases below.
    EXPECT_DOUBLE_EQ(pShrine->update(0.01, 0), 0.5) << "an idle actor alone";

    struct Case
    {
        double behaviourNext;
        bool ready;
        double expected;
    };
    // The sooner of the two times wins: 0.2 is less than the actor's 0.5 and is returned, while
    // 0.9 is later and gives way to 0.5. The ready flag also differs, to show that standing still
    // follows the behaviour.
    for (const Case& c : {Case{0.2, true, 0.2}, Case{0.9, false, 0.5}})
    {
        SCOPED_TRACE(c.behaviourNext);
        const TimedBehaviourData data(c.behaviourNext, c.ready);
        // Replaces the behaviour of the previous pass. The data ends with this pass, which is
        // harmless for the behaviour because it holds its own copies.
        pShrine->setBehaviour(data);
        ASSERT_TRUE(pShrine->hasBehaviour());
        EXPECT_DOUBLE_EQ(pShrine->update(0.01, 0), c.expected);
        // Half of the budget of 0.01 is passed on. The cast holds because the data set above
        // creates this very type.
        EXPECT_DOUBLE_EQ(static_cast<TimedBehaviour&>(pShrine->behaviour()).lastBudget, 0.005);
        EXPECT_EQ(pShrine->isStandingStill(), c.ready);
    }

    // In place of the demo's own behaviour of the name.
    store.add(string("heal_visitors"), new TimedBehaviourData(0.2, true));
    EXPECT_TRUE(makeImmobile("shrine", RACE_1, 8.0f, 8.0f)->hasBehaviour()) << "a name the store holds";
    // The store is a single shared instance, so the timed data would stay in it after the test.
    store.remove(string("heal_visitors"));
}

TEST_F(ImmobileActorTest, ObstaclesBlockLinesAndSwitchOffAndTheTowerSees)
{
    VLLogImmobileActor* pShrine = makeImmobile("shrine", RACE_1, 4.0f, 4.0f);
    ASSERT_GT(pShrine->obstacleCount(), 0u);
    // One above the ground, so the lines run level through the shrine's body and do not graze the
    // slope.
    const float z = groundAt(4.0f, 4.0f) + 1.0f;
    float entry = 0.0f, exit = 0.0f;
    // Runs along y = 4, through the shrine's place. The line starts outside the obstacle at x =
    // -1, hence an entry greater than 0.
    EXPECT_TRUE(pShrine->lineQuery(MexLine3d(MexPoint3d(-1.0f, 4.0f, z), MexPoint3d(9.0f, 4.0f, z)), entry, exit));
    EXPECT_GT(entry, 0.0f);
    // The same line moved 5 to the side passes the shrine by.
    EXPECT_FALSE(pShrine->lineQuery(MexLine3d(MexPoint3d(-1.0f, 9.0f, z), MexPoint3d(9.0f, 9.0f, z)), entry, exit));
    // The caller owns the obstacle it is given, so it goes straight into a smart pointer.
    std::unique_ptr<NavTarget> pTarget(pShrine->makeNavObstacle());
    EXPECT_NE(dynamic_cast<NavObstacleTarget*>(pTarget.get()), nullptr);
    // The target names its actor by id and not by pointer.
    EXPECT_EQ(pTarget->subject(), pShrine->clientData());

    pShrine->setObstaclesActive(false);
    EXPECT_FALSE(pShrine->obstaclesActive());
    pShrine->setObstaclesActive(true);
    EXPECT_TRUE(pShrine->obstaclesActive());

    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 15.0f, 5.0f);
    EXPECT_TRUE(pTower->hasSighting()) << "sight radius 8";
    MexPoint3d seen;
    // Holds when both queries agree, whether or not race 1 sees the tower at the moment.
    EXPECT_TRUE(pTower->isSeenByRace(RACE_1) == pTower->wasRecentlySeenByRace(RACE_1));
    static_cast<void>(pTower->lastSeenPositionForRace(RACE_2, &seen));
}

TEST_F(ImmobileActorTest, ATowerAtNoHitPointsBecomesTheGateWithFullHitPointsAndItsObstaclesAndSightRebound)
{
    // The gate shoots too: its weapon is made again on the gate's entity.
    {
        // The whole data file is read and closed before the same path is opened for writing.
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string gate = "class gate\n{\n";
        // The weapon line goes directly after the opening brace. If the class header were not
        // found, the replace would throw, and the test would not run on unchanged data.
        text.replace(text.find(gate), gate.size(), gate + "    weapon tower_bolt\n");
        // The unnamed stream closes at the end of this statement, so the reload after it reads the
        // complete file.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
    }
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 5.0f, 5.0f);
    const std::uint32_t id = pTower->clientData();
    // Kept for comparison only: the change gives the actor another entity, so this one must not be
    // used after the damage.
    W4dEntity* pOld = pTower->pEntity();
    ASSERT_TRUE(pTower->hasSighting());
    ASSERT_EQ(pTower->weaponCount(), 1u);
    EXPECT_EQ(pTower->weapon(0).entity(), pOld);
    EXPECT_EQ(pTower->maxHitPoints(), 200);
    // Its attackers hear of the new form: they aim at its new target shape.
    struct Listener : W4dObserver
    {
        bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
        {
            // Counts the change of form alone; the damage may send other events, which must not
            // add to the count.
            if (event == 1 && data == VLLogActor::FORM_CHANGED)
                ++formChanges;
            return event != 0;
        }
        int formChanges = 0;
    } listener;
    pTower->attach(&listener);
    // The damage equals the tower's 200 hit points and brings it to zero exactly. The actor then
    // lives on as the gate, with the gate's 150.
    pTower->takeDamage(200, RACE_2, false);
    EXPECT_EQ(listener.formChanges, 1);
    // The listener is local to the test while the actor goes on living, so it has to be detached
    // before it goes out of scope.
    pTower->detach(&listener);

    EXPECT_FALSE(pTower->isDead());
    EXPECT_EQ(std::string(pTower->physicalData().name().c_str()), "gate");
    EXPECT_EQ(pTower->hitPoints(), 150);
    EXPECT_EQ(pTower->maxHitPoints(), 150);
    W4dEntity* pNew = pTower->pEntity();
    EXPECT_NE(pNew, pOld);
    EXPECT_EQ(&pTower->physicalActor().entity(), pNew);
    // The id moves to the new entity and the actor keeps it, so whoever knows the actor by id
    // still finds it after the change.
    EXPECT_EQ(pNew->clientData(), id);
    EXPECT_EQ(pTower->clientData(), id);
    ASSERT_EQ(pTower->weaponCount(), 1u);
    EXPECT_EQ(pTower->weapon(0).entity(), pNew) << "made again on the gate";
    EXPECT_FALSE(pTower->hasSighting()) << "the gate sees nothing: the tower's sight went with its entity";
    ASSERT_GT(pTower->obstacleCount(), 0u);
    std::unique_ptr<NavTarget> pTarget(pTower->makeNavObstacle());
    EXPECT_EQ(pTarget->subject(), id) << "the obstacles belong to the new entity";
    // The gate's wall is 3 long (along y) where the tower was 2 wide.
    const float z = groundAt(5.0f, 5.0f) + 1.0f;
    // With the centre at y = 5, the tower reached from 4 to 6 and the gate reaches from 3.5 to
    // 6.5. A line at 6.3 therefore meets the gate's wall and would have missed the tower.
    float entry = 0.0f, exit = 0.0f;
    EXPECT_TRUE(pTower->lineQuery(MexLine3d(MexPoint3d(0.0f, 6.3f, z), MexPoint3d(10.0f, 6.3f, z)), entry, exit));
}

TEST_F(ImmobileActorTest, ATowerThatBecomesTheGateTradesItsSpellTacticsForTheGatesMadeAtThatTime)
{
    // The tower casts firebolts at enemies every 2 s, the gate heals friends every second.
    {
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // Each ability block is put directly behind its class's opening brace, and a header that
        // is not found makes the replace throw.
        for (const auto& [header, ability] :
             {std::pair<std::string, std::string>{"class tower\n{\n", "    special_ability_opponent\n    {\n"
                                                                     "        frequency 2\n"
                                                                     "        spell_tactic firebolt_enemy\n    }\n"},
              {"class gate\n{\n", "    special_ability_area\n    {\n        frequency 1\n"
                                   "        spell_tactic heal_friends\n    }\n"}})
            text.replace(text.find(header), header.size(), header + ability);
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
    }
    // The tower's first check is due one interval after its making: 10 + 2 = 12.
    at(10.0);
    VLLogImmobileActor* pTower = makeImmobile("tower", RACE_1, 5.0f, 5.0f);
    ASSERT_EQ(pTower->spellTacticCount(), 1u);
    EXPECT_NE(dynamic_cast<OpponentSpellTacticTargeter*>(&pTower->spellTactic(0)), nullptr);
    EXPECT_EQ(pTower->spellTactic(0).spell().name(), "firebolt");
    EXPECT_DOUBLE_EQ(pTower->spellTactic(0).nextCheck(), 12.0);

    // The change happens well away from the tower's making. The gate's interval of 1 counted from
    // now gives 31, whereas a targeter made along with the tower would say 11.
    at(30.0);
    pTower->takeDamage(200, RACE_2, false);
    ASSERT_EQ(std::string(pTower->physicalData().name().c_str()), "gate");
    ASSERT_EQ(pTower->spellTacticCount(), 1u) << "the tower's targeter went";
    // The type of targeter follows the ability block: the area block makes this one, the opponent
    // block made the tower's.
    EXPECT_NE(dynamic_cast<AreaSpellTacticTargeter*>(&pTower->spellTactic(0)), nullptr);
    EXPECT_EQ(pTower->spellTactic(0).spell().name(), "heal");
    EXPECT_DOUBLE_EQ(pTower->spellTactic(0).nextCheck(), 31.0) << "made at the time of the change";
}

TEST_F(ImmobileActorTest, AUsedShrinePlaysUseOnItsOldModelAndItsReplacementShowsAtTheEndWithTheVariable)
{
    VLLogImmobileActor* pShrine = makeImmobile("shrine", RACE_1, 4.0f, 4.0f);
    const std::uint32_t id = pShrine->clientData();
    // Stays valid throughout, since the replacement takes over the variable when the shrine goes.
    SimMetaVariable* pUses = pShrine->variable();
    ASSERT_NE(pUses, nullptr);
    W4dEntity* pOldBody = pShrine->pEntity();
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    // The queue is shared and may hold other entries, so the checks below compare with this
    // length.
    const std::size_t queued = queue.size();
    at(20.0);
    pShrine->use();

    // The shrine is dead at once but stays in the scenario until the dead actors are deleted
    // further down.
    EXPECT_TRUE(pShrine->isDead());
    EXPECT_EQ(pUses->value(), 1);
    const ctl_vector<VLLogActor*>& actors = VLLogScenarioImpl::instance().raceActors(RACE_1);
    // The dead shrine is still listed, and the replacement has been added behind it, which is why
    // it is taken from the back.
    ASSERT_EQ(actors.size(), 2u);
    auto* pUsed = static_cast<VLLogImmobileActor*>(actors.back());
    EXPECT_EQ(std::string(pUsed->physicalData().name().c_str()), "shrine_used");
    EXPECT_EQ(pUsed->variable(), pUses) << "the replacement counts on in the shrine's variable";
    EXPECT_TRUE(pUsed->isVariableInherited());
    // The replacement would have got the next number of the same root; that variable must not be
    // left among the simulation's variables.
    EXPECT_EQ(SimManager::instance().variable(string("shrine_2")), nullptr) << "its own went";
    // Hidden at first, with a plan to show it later, so that the old and the new model are not
    // seen together while "use" plays.
    EXPECT_FALSE(pUsed->pEntity()->visible());
    EXPECT_TRUE(pUsed->pEntity()->entityPlan().hasVisibilityPlan());

    EXPECT_TRUE(pOldBody->entityPlan().hasScalePlan()) << "the old model plays \"use\"";
    EXPECT_TRUE(pOldBody->isQueuedForDeletion());
    // The old model has left the actor and belongs to the deletion queue, so deleting the shrine
    // does not cut its animation short.
    EXPECT_NE(pShrine->pEntity(), pOldBody);
    EXPECT_EQ(pShrine->clientData(), id);
    EXPECT_EQ(pShrine->pEntity()->clientData(), id) << "the id stays on the emptied actor";
    EXPECT_TRUE(VLLogScenario::instance().hasActor(id));

    // The shrine no longer exists after this call, so its pointer must not be used from here on.
    SimManager::instance().deleteDeadActors();
    EXPECT_FALSE(VLLogScenario::instance().hasActor(id));
    // The use was at 20, so the old model is due at 21.5; the two times lie just before and just
    // after that.
    W4dManager::instance().setTime(21.49);
    queue.update();
    EXPECT_EQ(queue.size(), queued + 1);
    W4dManager::instance().setTime(21.51);
    queue.update();
    EXPECT_EQ(queue.size(), queued) << "the old model goes 1.5 s after the use";
    // The count goes on from the shrine's 1 to 0, which shows that the replacement uses the same
    // variable and does not start afresh.
    pUsed->use();
    EXPECT_EQ(pUses->value(), 0);
}

// (A read actor finds its model by the class name, so the saved one is the shrine itself.)
TEST_F(ImmobileActorTest, ASavedShrineReadsBackLockedWithItsUsesAndItsObstaclesMadeAgainSwitchedOff)
{
    VLLogImmobileActor* pShrine = makeImmobile("shrine", RACE_1, 4.0f, 4.0f);
    const std::uint32_t id = pShrine->clientData();
    // The use count, the lock and the obstacle switch are all set to values a new shrine does not
    // have, so finding them after the read shows that they were saved.
    pShrine->variable()->value(1);
    pShrine->setLocked(true);
    pShrine->setObstaclesActive(false);
    const std::size_t obstacles = pShrine->obstacleCount();
    ASSERT_GT(obstacles, 0u);
    const MexPoint3d castingPoint = pShrine->castingPoint();
    SimMetaVariable* pUses = pShrine->variable();
    // Saved through the base class, as the read below fills a pointer of that type.
    const std::string bytes = saved(static_cast<const VLLogActor*>(pShrine));
    // The original goes before the read, which brings back an actor with the same id. Its variable
    // stays with the rules, so the pointer noted above is still good.
    delete pShrine;

    // Once with the rules' variable still there, once with the rules lacking it.
    for (bool variableKept : {true, false})
    {
        SCOPED_TRACE(variableKept ? "variable kept" : "variable gone");
        if (!variableKept)
        {
            // Taken out of the rules before it is deleted, or they would keep a pointer to a dead
            // variable.
            ruleVariables().remove(pUses);
            delete pUses;
        }
        // Both registries are emptied on each pass, so nothing noted by the previous load takes
        // part in this one.
        VLLogPersistence::instance().clearLoadRegistrations();
        VLPhysPersistence::instance().clear();
        VLLogActor* pRead = nullptr;
        ASSERT_EQ(load(bytes, pRead), "");
        // The physical side is fixed up first and the logic side finishes after it; the actor is
        // examined when both are done.
        VLPhysPersistence::instance().fixUp();
        VLLogPersistence::instance().finishLoad();
        auto* pBack = dynamic_cast<VLLogImmobileActor*>(pRead);
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(pBack->clientData(), id);
        EXPECT_TRUE(pBack->isLocked());
        EXPECT_EQ(pBack->obstacleCount(), obstacles);
        // The obstacles are made anew on reading, and the saved switch must then be applied to
        // them.
        EXPECT_FALSE(pBack->obstaclesActive());
        EXPECT_EQ(pBack->castingPoint(), castingPoint);
        ASSERT_NE(pBack->variable(), nullptr);
        EXPECT_EQ(variableName(*pBack), "shrine_1");
        // On the second pass the old variable no longer exists, so the 1 must have come from the
        // saved bytes.
        EXPECT_EQ(pBack->variable()->value(), 1);
        EXPECT_TRUE(ruleVariables().holds(pBack->variable()));
        if (variableKept)
        {
            // When the rules still have the variable, the actor binds to it and does not make
            // another of the same name.
            EXPECT_EQ(pBack->variable(), pUses);
        }
        // The next pass has to remove the variable that is in use now, which need not be the one
        // noted at the start.
        pUses = pBack->variable();
        EXPECT_EQ(saved(pRead).size(), bytes.size());
        deleteWithProcess(pRead);
    }
}
} // namespace acttest
