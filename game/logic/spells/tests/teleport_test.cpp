// The teleport on the demo level: a wizard's spell moving it (squashed, hidden, carried, grown
// back), where it may be cast, the instant move, and a creature that trades its upgrade for its
// life going home animated.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/teleport.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/objectdata.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"
#include "render/scale.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <memory>

namespace
{
// The tests start at world time 10.0, so a moment s seconds into a teleport is frame 10.0 + s.
class TeleportTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        vlLogRegisterSpellEvents(Persistence::instance());
        // Drops what building the world has queued, so that a test expecting an eventCount() of 0
        // sees only events of its own.
        SimManager::instance().clearEvents();
        at(10.0);
    }

    // Moves the clock first, since both the drawing and the due events go by it. The tests jump
    // between moments, so an event that falls between two calls runs in the later one.
    static void frameAt(double t)
    {
        at(t);
        W4dManager::instance().render();
        SimManager::instance().executeDueEvents();
    }
    static MexPoint3d where(const VLLogActor& actor) { return actor.pEntity()->globalTransform().position(); }
    static MexVec3 scaleOf(const VLLogActor& actor)
    {
        const RenScale& scale = actor.pEntity()->scale();
        return MexVec3(scale.x(), scale.y(), scale.z());
    }
    static std::unique_ptr<VLLogSpell> teleportOf(VLLogActor& caster)
    {
        return std::unique_ptr<VLLogSpell>(VLLogSpell::create(&caster, "teleport", VLLogCastMode::FREE_ITEM));
    }
    // The time only labels a failure; it does not move the clock.
    static void expectScale(const VLLogActor& actor, const MexVec3& expected, double t)
    {
        const MexVec3 scale = scaleOf(actor);
        EXPECT_NEAR(scale.x(), expected.x(), 1e-3) << t;
        EXPECT_NEAR(scale.y(), expected.y(), 1e-3) << t;
        EXPECT_NEAR(scale.z(), expected.z(), 1e-3) << t;
    }
};

// Follows one teleport from 10.0 to 12.0 by sampling just before and just after each change. A
// sample such as 10.05 or 10.15 keeps clear of the exact moment of change at 10.1, so rounding
// cannot decide the result.
TEST_F(TeleportTest, AWizardArrivesHalfWayThroughItsMoveUnseenOnTheWayAndGrowsBackByTheEnd)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    ASSERT_NE(pWizard, nullptr);
    const std::unique_ptr<VLLogSpell> pTeleport = teleportOf(*pWizard);
    const MexPoint3d target(18.0f, 12.0f, groundAt(18.0f, 12.0f));
    ASSERT_TRUE(pTeleport->canCastAtLocation(target));
    pTeleport->castAtLocation(target);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::TELEPORTING);

    // T = 2.0: hidden from 0.1 to 0.9, there at 1.0; squashed at T/4 and 3T/4, nothing at T/2.
    frameAt(10.05);
    EXPECT_TRUE(pWizard->pEntity()->visible());
    frameAt(10.15);
    EXPECT_FALSE(pWizard->pEntity()->visible());
    frameAt(10.5);
    // A quarter of the way, thin and twice as tall. The wizard is hidden at this moment, but its
    // scale is still set and can be read.
    expectScale(*pWizard, MexVec3(0.1f, 0.1f, 2.0f), 10.5);
    frameAt(10.85);
    EXPECT_FALSE(pWizard->pEntity()->visible());
    frameAt(10.95);
    EXPECT_TRUE(pWizard->pEntity()->visible());
    frameAt(11.0);
    expectScale(*pWizard, MexVec3(0.01f, 0.01f, 0.01f), 11.0);
    const MexPoint3d arrived = where(*pWizard);
    // The wizard may be put beside the target rather than on it. The way there from (10, 10) is
    // over 8 long, so being within 1.5 cannot be met without moving.
    EXPECT_LT(std::hypot(arrived.x() - target.x(), arrived.y() - target.y()), 1.5f) << "a free place by the target";
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::TELEPORTING);

    // TELEPORT_FINISH at 1.1 ends activity 3; the wizard thinks again at 2.0, facing +x.
    frameAt(11.09);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::TELEPORTING);
    frameAt(11.11);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::NONE);
    frameAt(11.5);
    expectScale(*pWizard, MexVec3(0.1f, 0.1f, 2.0f), 11.5);
    EXPECT_TRUE(pWizard->isThinkDelayed());
    frameAt(12.01);
    expectScale(*pWizard, MexVec3(1.0f, 1.0f, 1.0f), 12.01);
    EXPECT_FALSE(pWizard->isThinkDelayed());
    MexVec3 x;
    pWizard->pEntity()->globalTransform().xBasis(x);
    EXPECT_NEAR(x.x(), 1.0f, 1e-4);
    // Growing back must not shift the wizard from the place where it arrived.
    EXPECT_NEAR(where(*pWizard).x(), arrived.x(), 1e-4);
}

TEST_F(TeleportTest, AWizardNeedsRoomAtTheTargetAndMayNotLeaveATornado)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f);
    ASSERT_NE(pWizard, nullptr);
    // The tower's model comes from this file, so it is loaded before the tower is created.
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    VLLogImmobileActor* pTower = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(RACE_2), "tower",
                                                     MexTransform3d(MexPoint3d(16.0f, 10.0f, groundAt(16.0f, 10.0f))),
                                                     100, VLLogActor::ARTIFACT, &pTower));
    const std::unique_ptr<VLLogSpell> pTeleport = teleportOf(*pWizard);
    VLLogISpellEffectorModule& module = *pTeleport->impl().module();
    EXPECT_FALSE(module.canTargetLocation(MexPoint3d(16.0f, 10.0f, groundAt(16.0f, 10.0f)))) << "inside the tower";
    EXPECT_TRUE(module.canTargetLocation(MexPoint3d(12.0f, 14.0f, groundAt(12.0f, 14.0f))));
    const std::unique_ptr<VLLogSpell> pCasterless(VLLogSpell::createCasterless("teleport", RACE_1));
    // The wizard's own spell was just allowed at the same x and y, so the refusal comes from the
    // missing caster and not from the place.
    EXPECT_FALSE(pCasterless->impl().module()->canTargetLocation(MexPoint3d(12.0f, 14.0f, 0.0f)))
        << "only a wizard teleports";

    const MexPoint3d before = where(*pWizard);
    // CARRIED is the activity of an actor held by a tornado. affectLocation is then called
    // directly, past the casting checks, so the effect itself has to refuse.
    pWizard->setActivity(VLLogActivityCode::CARRIED);
    module.affectLocation(MexPoint3d(12.0f, 14.0f, groundAt(12.0f, 14.0f)));
    // Well past 11.0, when a teleport begun at 10.0 would have arrived. The empty event queue
    // shows that no finish was left waiting either.
    frameAt(11.5);
    EXPECT_EQ(where(*pWizard), before);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::CARRIED);
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);
}

TEST_F(TeleportTest, BothMovesFacePlusXAndABusyActorMovesWithoutTakingActivityThree)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    // The goblin starts turned by 1 radian, so facing +x afterwards must be the work of the move.
    pGoblin->pEntity()->globalTransform(MexTransform3d(MexEulerAngles(MexRadians(1.0f), MexRadians(0.0f), MexRadians(0.0f)),
                                                       where(*pGoblin)));
    // With false the move is done when the call returns: no activity is taken and no event is
    // queued. With true, as further down, it is played out over time.
    teleportActor(*pGoblin, MexPoint3d(14.0f, 16.0f, 0.0f), false);
    EXPECT_LT(std::hypot(where(*pGoblin).x() - 14.0f, where(*pGoblin).y() - 16.0f), 1.5f) << "at once";
    MexVec3 x;
    pGoblin->pEntity()->globalTransform().xBasis(x);
    EXPECT_NEAR(x.x(), 1.0f, 1e-4);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);

    // An actor already busy is still moved, but keeps its activity. The check at 11.2 comes after
    // both the arrival and the finish, so a finish that cleared any activity it found would show
    // here.
    pGoblin->setActivity(VLLogActivityCode::FLEEING);
    teleportActor(*pGoblin, MexPoint3d(8.0f, 16.0f, 0.0f), true);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::FLEEING);
    frameAt(11.2);
    EXPECT_LT(std::hypot(where(*pGoblin).x() - 8.0f, where(*pGoblin).y() - 16.0f), 1.5f);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::FLEEING) << "the finish clears only its own activity";
}

TEST_F(TeleportTest, AnUpgradedCreatureThatTradesItsUpgradeForItsLifeGoesHomeAsTheLesserClass)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    // The first upgrade makes a goblin chief and the second a goblin lord, the class that has the
    // trade.
    pGoblin->applyUpgrade();
    pGoblin->applyUpgrade();
    ASSERT_EQ(pGoblin->physicalData().name(), "goblin_lord");
    ASSERT_TRUE(pGoblin->physicalData().willTradeExperienceForLife());
    const MexPoint3d died = where(*pGoblin);

    // The damage equals all the hit points left, so the blow would be fatal. The creature instead
    // drops one step, from upgrade 2 to 1, with the lesser class's full 40 hit points and its
    // experience set back to 120.
    pGoblin->takeDamage(pGoblin->hitPoints(), RACE_2, false);
    EXPECT_FALSE(pGoblin->isDead());
    EXPECT_EQ(pGoblin->physicalData().name(), "goblin_chief");
    EXPECT_EQ(pGoblin->upgradeIndex(), 1u);
    EXPECT_EQ(pGoblin->hitPoints(), pGoblin->maxHitPoints());
    EXPECT_EQ(pGoblin->maxHitPoints(), 40);
    EXPECT_EQ(pGoblin->experience(), 120) << "the first threshold";
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::TELEPORTING);

    // Past the finish at 11.1, so the activity is free again and the creature stands at its new
    // place.
    frameAt(11.2);
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE);
    // Only a change of place is asked for, since the home position is not fixed by this test.
    EXPECT_GT(std::hypot(where(*pGoblin).x() - died.x(), where(*pGoblin).y() - died.y()), 0.01f) << "moved home";

    // A goblin chief has no such trade: the next fatal blow kills it.
    pGoblin->takeDamage(pGoblin->hitPoints(), RACE_2, false);
    EXPECT_TRUE(pGoblin->isDead());
}
} // namespace
