// Orders from the selection on greenvale's battle: the cursor mode over a point or an actor and the
// operations a right click gives there, with the order keys held through the window; the group
// move's formation, the single move's free position, and the use of a shrine.

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/tests/battle.hpp"

#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "devices/keyboard.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/group.hpp"
#include "navigation/groupplanner.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/terrain.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using ingametest::Battle;
using screentest::ScreenApp;

namespace
{
MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

const VLLogIStrategyQueue& queueOf(const VLLogActor& actor)
{
    return actor.strategyQueue();
}

// The front order as an operation of the type, or null.
template <typename Operation>
const Operation* front(const VLLogActor& actor)
{
    return dynamic_cast<const Operation*>(queueOf(actor).front());
}

VLLogMobileActor& mobile(VLLogActor& actor)
{
    return dynamic_cast<VLLogMobileActor&>(actor);
}

// A key held (or let go) through the window, as the next frame reads it.
void hold(ScreenApp& app, SDL_Scancode key, bool down)
{
    app.key(key, down);
    app.frame();
}

// Open ground before the gate, and the middle of the pond.
const MexPoint3d meadow(11, 15, 0);
const MexPoint3d pond(5, 5, 0);
} // namespace

TEST(VLGuiActorResourceOrders, AGroupMovesInItsFormationAndShiftAppends)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        const std::vector<VLLogActor*> goblins = Battle::actors(battle.law(), "goblin");
        selection.select(*goblins[3]);
        selection.select(*goblins[0]);
        const VLGuiResource& resource = manager.resource();
        EXPECT_EQ(resource.cursorForPoint(meadow), MOVE_TO);
        EXPECT_EQ(resource.cursorForPoint(pond), INVALID_MOVE);

        // The formation the planner makes of the two, in the set's order, before anything moves.
        std::map<const VLLogActor*, MexPoint3d> planned;
        std::vector<const VLLogActor*> planOrder;
        {
            NavManager& navigation = VLLogScenario::instance().navigation();
            NavGroupHandle group(navigation, 2);
            for (VLLogActor* pActor : selection.selectedActors())
                group.add(mobile(*pActor).navActor());
            NavFormationPlanner planner(group);
            planner.replan(MexPoint2d(meadow.x(), meadow.y()));
            ASSERT_EQ(planner.resultCount(), 2u);
            for (std::size_t i = 0; i < planner.resultCount(); ++i)
            {
                NavMobileActor* pBody = nullptr;
                const MexPoint3d destination = planner.result(i, pBody);
                const VLLogActor* pActor = &VLLogScenario::instance().actor(pBody->entity().clientData());
                planned[pActor] = destination;
                planOrder.push_back(pActor);
            }
            group.dissolve();
        }
        EXPECT_NE(planned[goblins[0]], planned[goblins[3]]);

        manager.resource().orderToPoint(meadow);
        for (const VLLogActor* pGoblin : {goblins[0], goblins[3]})
        {
            ASSERT_EQ(queueOf(*pGoblin).size(), 1u);
            const auto* pMove = front<VLLogMoveToOperation>(*pGoblin);
            ASSERT_NE(pMove, nullptr);
            EXPECT_EQ(pMove->destination(), planned[pGoblin]) << "the plan's destination for this goblin";
            EXPECT_TRUE(pMove->isUserOrder());
            EXPECT_FLOAT_EQ(pMove->tolerance(), -1.0f);
        }
        EXPECT_TRUE(queueOf(*goblins[1]).isEmpty()) << "not selected";

        // With Shift held the next order is appended; without, it replaces.
        hold(app, SDL_SCANCODE_LSHIFT, true);
        ASSERT_TRUE(DevKeyboard::instance().shiftPressed());
        manager.resource().orderToPoint(MexPoint3d(10, 10, 0));
        EXPECT_EQ(queueOf(*goblins[0]).size(), 2u);
        EXPECT_EQ(queueOf(*goblins[3]).size(), 2u);
        MexPoint2d last;
        ASSERT_TRUE(queueOf(*goblins[0]).lastMoveDestination(&last));
        EXPECT_LT(last.sqrDistance(MexPoint2d(10, 10)), 4.0f) << "the appended move";
        hold(app, SDL_SCANCODE_LSHIFT, false);
        manager.resource().orderToPoint(meadow);
        EXPECT_EQ(queueOf(*goblins[0]).size(), 1u);
        EXPECT_EQ(queueOf(*goblins[3]).size(), 1u);

        // Only the examined foreign actor: nothing to order.
        const std::vector<VLLogActor*> raiders = Battle::actors(battle.chaos(), "goblin");
        selection.examine(*raiders[0]);
        manager.resource().orderToPoint(meadow);
        EXPECT_TRUE(queueOf(*raiders[0]).isEmpty());
    });
}

TEST(VLGuiActorResourceOrders, OverAnActorTheKeysChooseBetweenAttackFollowAndMove)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        const std::vector<VLLogActor*> goblins = Battle::actors(battle.law(), "goblin");
        const std::vector<VLLogActor*> raiders = Battle::actors(battle.chaos(), "goblin");
        VLLogActor& raider = *raiders[0];
        VLLogActor& friendly = *goblins[2];
        selection.select(*goblins[0]);
        selection.select(*goblins[1]);
        const VLGuiResource& resource = manager.resource();

        struct Case
        {
            SDL_Scancode key; // SDL_SCANCODE_UNKNOWN: none held
            VLLogActor* pTarget;
            std::int32_t mode;
        };
        const Case cases[] = {
            {SDL_SCANCODE_UNKNOWN, &raider, ATTACK_ACTOR},
            {SDL_SCANCODE_UNKNOWN, &friendly, GUARD_ACTOR},
            {SDL_SCANCODE_F, &raider, GUARD_ACTOR},
            {SDL_SCANCODE_M, &raider, MOVE_TO},
            {SDL_SCANCODE_M, &friendly, MOVE_TO},
            {SDL_SCANCODE_A, &friendly, ATTACK_ACTOR},
        };
        for (const Case& c : cases)
        {
            if (c.key != SDL_SCANCODE_UNKNOWN)
                hold(app, c.key, true);
            const VLLogActor& target = *c.pTarget;
            EXPECT_EQ(resource.cursorForActor(target), c.mode) << "key " << c.key << " over " << target.clientData();
            manager.resource().orderOntoActor(*c.pTarget);
            for (const VLLogActor* pGoblin : {goblins[0], goblins[1]})
            {
                ASSERT_EQ(queueOf(*pGoblin).size(), 1u) << "key " << c.key;
                const VLLogOperation* pOrder = queueOf(*pGoblin).front();
                EXPECT_TRUE(pOrder->isUserOrder());
                if (c.mode == ATTACK_ACTOR)
                {
                    ASSERT_NE(front<VLLogAttackOperation>(*pGoblin), nullptr) << "key " << c.key;
                    EXPECT_EQ(front<VLLogAttackOperation>(*pGoblin)->target(), c.pTarget);
                }
                else if (c.mode == GUARD_ACTOR)
                {
                    ASSERT_NE(front<VLLogFollowOperation>(*pGoblin), nullptr) << "key " << c.key;
                    EXPECT_EQ(front<VLLogFollowOperation>(*pGoblin)->target(), c.pTarget);
                }
                else
                    EXPECT_NE(front<VLLogMoveToOperation>(*pGoblin), nullptr) << "key " << c.key;
            }
            if (c.key != SDL_SCANCODE_UNKNOWN)
                hold(app, c.key, false);
        }

        // The race whose disposition decides an attack is the single selected actor's: one chaos
        // goblin attacks a law goblin; with two selected the local race's disposition stands.
        selection.clearSelection();
        selection.select(*raiders[1]);
        EXPECT_EQ(resource.cursorForActor(friendly), ATTACK_ACTOR);
        selection.select(*raiders[2]);
        EXPECT_EQ(resource.cursorForActor(friendly), GUARD_ACTOR);

        // The only selected goblin clicked itself: no attack, nobody else to follow, so it is moved
        // to where it stands.
        selection.clearSelection();
        VLLogActor& loner = *goblins[0];
        selection.select(loner);
        EXPECT_EQ(resource.cursorForActor(loner), MOVE_TO);
        manager.resource().orderOntoActor(loner);
        ASSERT_NE(front<VLLogMoveToOperation>(loner), nullptr);
        const MexPoint3d own = positionOf(loner);
        const MexPoint3d destination = front<VLLogMoveToOperation>(loner)->destination();
        EXPECT_NEAR(destination.x(), own.x(), 0.01f);
        EXPECT_NEAR(destination.y(), own.y(), 0.01f);
        // With F held neither move nor follow is left: the actor may only be selected, a group of it
        // with Ctrl.
        hold(app, SDL_SCANCODE_F, true);
        EXPECT_EQ(resource.cursorForActor(loner), SELECT_ACTOR);
        hold(app, SDL_SCANCODE_LCTRL, true);
        EXPECT_EQ(resource.cursorForActor(loner), SELECT_GROUP);
        hold(app, SDL_SCANCODE_LCTRL, false);
        hold(app, SDL_SCANCODE_F, false);
    });
}

TEST(VLGuiActorResourceOrders, OnlyTheLocalWizardUsesAShrine)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle("\nrace\n{\n    name no_race\n    actor shrine position 11.5 15\n}\n");
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        const std::vector<VLLogActor*> shrines = Battle::actors(0, "shrine");
        ASSERT_EQ(shrines.size(), 1u);
        VLLogActor& shrine = *shrines[0];
        VLLogActor& goblin = *Battle::actors(battle.law(), "goblin")[0];
        VLLogWizard& wizard = Battle::wizard(battle.law());

        selection.select(goblin);
        EXPECT_NE(manager.resource().cursorForActor(shrine), USE_ACTOR) << "a goblin does not use it";
        selection.select(wizard);
        EXPECT_EQ(manager.resource().cursorForActor(shrine), USE_ACTOR);
        // Each has a move queued first, so that the use is appended behind it (with Shift) and
        // stays to be seen: the demo shrine's walls leave its user no spot to walk to, so a use
        // run at once ends at once.
        manager.resource().orderToPoint(MexPoint3d(9, 11, 0));
        hold(app, SDL_SCANCODE_LSHIFT, true);
        manager.resource().orderOntoActor(shrine);
        hold(app, SDL_SCANCODE_LSHIFT, false);
        EXPECT_EQ(queueOf(goblin).size(), 1u) << "the goblin's move alone";
        ASSERT_EQ(queueOf(wizard).size(), 2u);
        wizard.strategyQueue().popFront();
        ASSERT_NE(front<VLLogOperationUse>(wizard), nullptr);
        EXPECT_EQ(front<VLLogOperationUse>(wizard)->target(), &shrine);
        EXPECT_TRUE(front<VLLogOperationUse>(wizard)->isUserOrder());
    });
}

TEST(VLGuiActorResourceOrders, OneActorGoesToTheFreePositionNearThePointOrToThePointItself)
{
    screentest::runScreen([](ScreenApp&) {
        Battle battle;
        ASSERT_TRUE(battle.loaded());
        VLGuiResourceManager manager;
        VLGuiActorResource selection(manager);
        VLLogActor& goblin = *Battle::actors(battle.law(), "goblin")[0];
        selection.select(goblin);
        NavManager& navigation = VLLogScenario::instance().navigation();

        // Into the pond: the destination is the finder's spot on its shore, at the ground's height.
        MexPoint2d shore;
        ASSERT_TRUE(NavFreePositionFinder(navigation)
                        .findFor(MexPoint2d(pond.x(), pond.y()), mobile(goblin).navActor(),
                                 NavFreePositionFinder::IGNORE_ACTORS, NavFreePositionFinder::FLYING_ATTRIBUTES, shore));
        ASSERT_GT(shore.sqrDistance(MexPoint2d(pond.x(), pond.y())), 1.0f) << "the pond is no place to stand";
        manager.resource().orderToPoint(MexPoint3d(pond.x(), pond.y(), 7.0f));
        ASSERT_NE(front<VLLogMoveToOperation>(goblin), nullptr);
        const MexPoint3d destination = front<VLLogMoveToOperation>(goblin)->destination();
        EXPECT_FLOAT_EQ(destination.x(), shore.x());
        EXPECT_FLOAT_EQ(destination.y(), shore.y());
        EXPECT_FLOAT_EQ(destination.z(), navigation.terrain().height(shore.x(), shore.y()));

        // A rock over the whole level leaves no free spot: the point itself, as given.
        {
            const NavCircleObstacle rock(navigation, 10, 10, 40, -10, 50, MexTransform3d(), 0);
            const MexPoint3d point(11, 15, 7.0f);
            manager.resource().orderToPoint(point);
            ASSERT_NE(front<VLLogMoveToOperation>(goblin), nullptr);
            EXPECT_EQ(front<VLLogMoveToOperation>(goblin)->destination(), point);
        }
    });
}
