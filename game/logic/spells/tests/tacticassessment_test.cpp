#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "navigation/mobileactor.hpp"

#include <gtest/gtest.h>

namespace
{
class TacticAssessmentTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        VLLogSpellTactics::instance().clear();
    }
    void TearDown() override
    {
        VLLogSpellTactics::instance().clear();
        WizardWorldTest::TearDown();
    }
};

TEST_F(TacticAssessmentTest, AWizardAssessesOnlyOnceTheGapHasPassedStrictly)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 9.0f, 8.0f);
    VLLogMobileActor* pWounded = makeMobile("goblin", 10.0f, 8.0f);
    ASSERT_TRUE(pWizard && pWounded);
    pWizard->setMana(pWizard->maxMana());
    pWounded->setHitPoints(10);
    pWounded->navActor().updateSight();
    VLLogSpellTacticI* pHeal = VLLogSpellTactics::instance().find("heal_friends");
    ASSERT_NE(pHeal, nullptr);
    EXPECT_DOUBLE_EQ(pHeal->lastCast(), 0.0) << "never cast";

    VLLogSpellTacticTargetingResultI result;
    at(10.0);
    pHeal->recordCast();
    // The demo tactic's gap is 3.0; a tactic of the default 2.0 behaves alike.
    const struct
    {
        double t;
        std::int32_t rating;
    } cases[] = {{12.0, 0}, {13.0, 0}, {13.05, 100}};
    for (const auto& c : cases)
    {
        at(c.t);
        result.clear();
        EXPECT_EQ(pHeal->assessFor(*pWizard, result), c.rating) << c.t;
    }
    EXPECT_EQ(result.pActor, pWounded);

    pWizard->setMana(0);
    EXPECT_EQ(pHeal->assessFor(*pWizard, result), 0) << "cannot afford it";
}
} // namespace
