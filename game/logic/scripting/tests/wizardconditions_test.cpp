// The mana condition on a real wizard of a demo class: it compares the truncated mana.

#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/tests/wizardfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace scripttest;

namespace
{
class WizardConditions : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        wiztest::WizardWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::AI, 1, "law");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "chaos");
    }

    std::unique_ptr<SimCondition> condition(const std::string& lines)
    {
        SimConditionTable table;
        buildConditions(table, lines);
        if (table.empty())
            return nullptr;
        return std::unique_ptr<SimCondition>(table.begin()->second);
    }

    bool holdsNext(SimCondition& condition)
    {
        now_ += 2.0;
        at(now_);
        return condition.isSatisfied();
    }

    double now_ = 100.0;
};

std::string manaBlock(const char* op, std::int32_t amount)
{
    return std::string("wizard_mana m\n{\nwizard\n{\nname wizard_law\nrace law\n}\nnumber ") + std::to_string(amount) +
           "\noperator " + op + "\n}\n";
}
} // namespace

TEST_F(WizardConditions, ManaComparesTheWholeManaSoNinetyNinePointNineIsNotAHundred)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 20.0f, 20.0f, RACE_1);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_GE(pWizard->maxMana(), 101);
    std::unique_ptr<SimCondition> pFull = condition(manaBlock(">=", 100));
    std::unique_ptr<SimCondition> pShort = condition(manaBlock("<", 100));
    std::unique_ptr<SimCondition> pExact = condition(manaBlock("=", 99));
    ASSERT_NE(pFull, nullptr);
    ASSERT_NE(pShort, nullptr);
    ASSERT_EQ(dynamic_cast<VLLogWizardManaCondition&>(*pFull).wizard(), pWizard);

    pWizard->setMana(99);
    pWizard->changeMana(0.9f);
    ASSERT_EQ(pWizard->mana(), 99);
    EXPECT_GT(pWizard->manaRatio() * pWizard->maxMana(), 99.5) << "the fraction is kept";
    EXPECT_FALSE(holdsNext(*pFull)) << "99.9 reads as 99";
    EXPECT_TRUE(pShort->isSatisfied());
    EXPECT_TRUE(pExact->isSatisfied());

    pWizard->changeMana(0.2f);
    ASSERT_EQ(pWizard->mana(), 100);
    EXPECT_FALSE(pFull->isSatisfied()) << "kept for the simulation time it was evaluated at";
    EXPECT_TRUE(pShort->isSatisfied());
    EXPECT_TRUE(holdsNext(*pFull));
    EXPECT_FALSE(pShort->isSatisfied());
    EXPECT_FALSE(pExact->isSatisfied());

    delete pWizard;
    EXPECT_FALSE(holdsNext(*pFull)) << "a wizard gone has no mana";
    EXPECT_FALSE(pShort->isSatisfied());
}
