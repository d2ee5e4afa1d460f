/*
 * Checks when a wizard may use a heal tactic again after its last cast. Two tactics for the same
 * spell, with different gaps, are marked as cast at the same moment and then assessed at chosen
 * times. A score of 0 means not now, and 100 is what the one matching rule gives. The tactics live
 * in a store shared by the process, so it is emptied around each test and again after the data
 * file is extended.
 */
#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "navigation/mobileactor.hpp"

#include <gtest/gtest.h>

#include <fstream>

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
    // 10 of the goblin's 30 hit points is a ratio of 0.33, under the 0.5 the added tactic asks
    // for.
    pWounded->setHitPoints(10);
    pWounded->navActor().updateSight();
    // The demo tactic's gap of 3.0 beside one of the default 2.0.
    std::ofstream("data/ai_spell_tactics.dat", std::ios::app)
        << "tactic heal_soon\n{\nassociated_spell heal\ndiscriminate\n{\nscalars\n{\n"
           "wounded friends hp_ratio_less_than ( 0.5 ) not_wizard n_actors\n}\nresult_modifiers\n{\n"
           "100 : wounded > 0\n}\n}\n}\n";
    // Emptied again so that find() reads the file with the added tactic in it.
    VLLogSpellTactics::instance().clear();
    VLLogSpellTacticI* pHeal = VLLogSpellTactics::instance().find("heal_friends");
    VLLogSpellTacticI* pSoon = VLLogSpellTactics::instance().find("heal_soon");
    ASSERT_TRUE(pHeal && pSoon);
    EXPECT_DOUBLE_EQ(pHeal->lastCast(), 0.0) << "never cast";

    VLLogSpellTacticTargetingResultI result;
    at(10.0);
    pHeal->recordCast();
    pSoon->recordCast();
    const struct
    {
        double t;
        std::int32_t heal;
        std::int32_t soon;
    } cases[] = {{12.0, 0, 0}, {12.05, 0, 100}, {13.0, 0, 100}, {13.05, 100, 100}};
    // With the cast at 10.0, a gap of 2.0 still blocks at 12.0 exactly and is over at 12.05; a gap
    // of 3.0 does the same at 13.0 and 13.05.
    for (const auto& c : cases)
    {
        at(c.t);
        result.clear();
        EXPECT_EQ(pSoon->assessFor(*pWizard, result), c.soon) << c.t;
        result.clear();
        EXPECT_EQ(pHeal->assessFor(*pWizard, result), c.heal) << c.t;
    }
    EXPECT_EQ(result.pActor, pWounded);

    // The time is still 13.05, where this tactic just scored 100, so the 0 comes from the missing
    // mana alone.
    pWizard->setMana(0);
    EXPECT_EQ(pHeal->assessFor(*pWizard, result), 0) << "cannot afford it";
}
} // namespace
