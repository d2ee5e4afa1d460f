// Damage and death of mobile actors on the demo planet: a walking creature does not flinch, and a
// dying wizard leaves its death sparks on the ground at its place.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

using acttest::MobileWorldTest;
using Code = VLLogActivityCode;

namespace
{
// The first child of that name, newest first.
W4dEntity* childNamed(const W4dEntity& parent, const char* name)
{
    // Only direct children are searched, so an entity hanging on a link further down is not found.
    for (W4dEntity* pChild = parent.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (pChild->name().text() == name)
            return pChild;
    return nullptr;
}
} // namespace

// The same 6 points are dealt twice to one goblin, so the movement state is the only thing that
// differs between the two outcomes.
TEST_F(MobileWorldTest, AWalkingGoblinDoesNotFlinchAndAStandingOneDoes)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    ASSERT_NE(pGoblin, nullptr);
    NavMobileActor& body = pGoblin->navActor();
    // The target lies 8 units away and no time step runs before the damage, so the goblin is still
    // on its way when it is hurt.
    body.setDestination(NavMobileActor::Destination(new NavExplicitDestination(&body, MexPoint3d(12.0f, 4.0f, 0.0f), 0)));
    ASSERT_TRUE(pGoblin->isMoving());
    pGoblin->takeDamage(6, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "walking";
    body.cancelDestination();
    ASSERT_TRUE(pGoblin->isStandingStill());
    pGoblin->takeDamage(6, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::FLINCHING);
    EXPECT_TRUE(pGoblin->isHeld());
    EXPECT_EQ(pGoblin->namedAnimationId(), VLLogActor::FLINCH_ANIMATION_ID);
}

TEST_F(MobileWorldTest, ADyingWizardLeavesItsDeathSparksOnTheGroundUntilTheyFade)
{
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                         true);
    VLLogMobileActor* pWizard = makeMobile("wizard_law", 10.0f, 20.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_TRUE(pWizard->isWizard());
    // This time is the origin of the sparks' life: 40.0 + 3.0 = 43.0, which the checks at 42.99
    // and 43.01 enclose.
    W4dManager::instance().setTime(40.0);
    pWizard->takeDamage(pWizard->hitPoints(), RACE_2, false);
    ASSERT_TRUE(pWizard->isDead());
    EXPECT_TRUE(VLLogScenario::instance().gameData().wizardDied(RACE_1));

    // The sparks hang on the domain at the place of death and not on the wizard's own entity, so
    // they can outlast it.
    const W4dEntity& domain = *pLevel_->domainAt(10.0f, 20.0f);
    W4dEntity* pSparks = childNamed(domain, "wizard_death");
    ASSERT_NE(pSparks, nullptr);
    const MexPoint3d at = pSparks->globalTransform().position();
    EXPECT_FLOAT_EQ(at.x(), 10.0f);
    EXPECT_FLOAT_EQ(at.y(), 20.0f);
    EXPECT_NEAR(at.z(), groundAt(10.0f, 20.0f) + 0.1f, 1e-4);
    EXPECT_TRUE(pSparks->isQueuedForDeletion());
    // Do not use pWizard after this call; the rest of the test relies on the domain and the sparks
    // alone.
    SimManager::instance().deleteDeadActors();
    // Two seconds of sparks, the last of them living a second: 3.0 s of world time.
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    W4dManager::instance().setTime(42.99);
    queue.update();
    EXPECT_EQ(childNamed(domain, "wizard_death"), pSparks);
    W4dManager::instance().setTime(43.01);
    queue.update();
    // The sparks are looked up by name again, because pSparks no longer points to a live entity
    // once the queue has deleted it.
    EXPECT_EQ(childNamed(domain, "wizard_death"), nullptr);
}
