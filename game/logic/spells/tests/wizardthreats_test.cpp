// Wizards among the threats: a computer wizard counts the hostile races' wizards within its alert
// radius, and a creature set on a wizard turns to another enemy only when the wizard is the
// faster.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/actor.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/bodystate.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

using wiztest::WizardWorldTest;

namespace
{
class WizardThreatsTest : public WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    }

    static void place(VLLogMobileActor& actor, float x, float y)
    {
        actor.physicalActor().entity().globalTransform(MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        actor.navActor().synchroniseWithEntity();
    }

    static void setSpeed(VLLogMobileActor& actor, float speed) { actor.navActor().impl().state().speed = speed; }
};
} // namespace

TEST_F(WizardThreatsTest, AComputerWizardCountsAHostileWizardWithinItsAlertRadiusAndNotOneBeyond)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.race(2).setType(VLLogRaceType::AI);
    VLLogWizard* pComputer = makeWizard("wizard_chaos", 2.0f, 2.0f, RACE_2);
    VLLogWizard* pPlayer = makeWizard("wizard_law", 13.9f, 2.0f, RACE_1);
    ASSERT_TRUE(pComputer && pPlayer);
    ASSERT_TRUE(pComputer->isAIWizard());
    ASSERT_FLOAT_EQ(pComputer->alertRadius(), 12.0f) << "the demo wizards' sight radius";
    const ctl_pvector<VLLogActor> counted = pComputer->threatsThatCount();
    ASSERT_EQ(counted.size(), 1u) << "11.9 away";
    EXPECT_EQ(counted.front(), pPlayer);

    place(*pPlayer, 14.1f, 2.0f);
    EXPECT_TRUE(pComputer->threatsThatCount().empty()) << "12.1 away";

    // Within the radius again: not counted by a race that is not hostile, nor by a player's wizard.
    place(*pPlayer, 8.0f, 2.0f);
    scenario.setDisposition(2, 1, Disposition::NEUTRAL);
    EXPECT_TRUE(pComputer->threatsThatCount().empty()) << "neutral";
    scenario.setDisposition(2, 1, Disposition::ENEMY);
    scenario.race(2).setType(VLLogRaceType::PC);
    EXPECT_TRUE(pComputer->threatsThatCount().empty()) << "not a computer wizard";
}

TEST_F(WizardThreatsTest, ACreatureSetOnAWizardTurnsAwayOnlyWhenTheWizardMovesFaster)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 10.0f, 10.0f, RACE_2);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 12.0f, 10.0f, RACE_1);
    ASSERT_TRUE(pWizard && pGoblin);
    at(20.0);
    pGoblin->setAggressionTarget(pWizard);
    pGoblin->lockTarget(4.0);
    // (the wizard's speed, the goblin's, whether it may turn to another enemy)
    const struct
    {
        float wizard;
        float goblin;
        bool mayRetarget;
    } cases[] = {{2.5f, 0.0f, true}, {2.5f, 2.0f, true}, {2.0f, 2.0f, false}, {0.0f, 2.0f, false}, {0.0f, 0.0f, false}};
    at(23.9);
    setSpeed(*pWizard, 2.5f);
    EXPECT_FALSE(pGoblin->mayRetarget()) << "within the lock";
    at(24.1);
    for (const auto& c : cases)
    {
        setSpeed(*pWizard, c.wizard);
        setSpeed(*pGoblin, c.goblin);
        EXPECT_EQ(pGoblin->mayRetarget(), c.mayRetarget) << c.wizard << " against " << c.goblin;
    }
    pGoblin->clearAggressionTarget();
}
