// The proximity condition among mobile actors on the demo level: around a point or an actor,
// filtered by race and class, and the one-to-one form between a wizard and an actor; a morphed
// centre switches it off, and invisible bodies can be left out.

#include "game/logic/scripting/proximitycondition.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace scripttest;

namespace
{
// The tests place a few actors within some units of each other, build proximity conditions from
// script text and ask whether they hold. A condition either counts the bodies around a centre and
// compares the total with its number line, or, when its lines single out one actor, measures the
// distance between that actor and the centre.
class Proximity : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::AI, 1, "law");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "chaos");
    }

    // Returns the first condition built from the text and hands its ownership to the caller. Null
    // means that the block was refused and the table stayed empty.
    std::unique_ptr<SimCondition> condition(const std::string& lines)
    {
        SimConditionTable table;
        buildConditions(table, lines);
        if (table.empty())
            return nullptr;
        return std::unique_ptr<SimCondition>(table.begin()->second);
    }

    // Each call moves on by 2 before asking. A test that goes on to call isSatisfied() directly on
    // another condition asks it at that same moment, so the answers can be compared.
    bool holdsNext(SimCondition& condition)
    {
        now_ += 2.0;
        at(now_);
        return condition.isSatisfied();
    }

    double now_ = 100.0;
};

// The centre is the chaos goblin and the radius 4; the caller adds the number and the filters,
// each line with its own newline. Leaving the number out is allowed by the format, as it then
// stays at -1.
std::string aroundGoblin(const std::string& lines)
{
    return "proximity p\n{\nto_actor\n{\nname goblin\nrace chaos\n}\nradius 4\n" + lines + "}\n";
}

} // namespace

// The count grows step by step. The centre alone gives 1, a law goblin 1.5 away gives 2 and the
// wolf gives 3. Filters apply to the centre as well: with race law the goblin and the wolf make 2,
// as the chaos centre does not count.
TEST_F(Proximity, TheCentreActorCountsItselfAndTypesMustMatch)
{
    makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    std::unique_ptr<SimCondition> pTwo = condition(aroundGoblin("number 2\n"));
    ASSERT_NE(pTwo, nullptr);
    EXPECT_FALSE(holdsNext(*pTwo)) << "the centre alone";
    makeMobile("goblin", 9.5f, 8.0f, RACE_1);
    EXPECT_TRUE(holdsNext(*pTwo));

    std::unique_ptr<SimCondition> pThreeGoblins = condition(aroundGoblin("number 3\ntype goblin\n{\ngoblin\n}\n"));
    makeMobile("wolf", 8.0f, 9.5f, RACE_1);
    EXPECT_FALSE(holdsNext(*pThreeGoblins)) << "two goblins and a wolf";
    std::unique_ptr<SimCondition> pThree = condition(aroundGoblin("number 3\n"));
    EXPECT_TRUE(holdsNext(*pThree));
    std::unique_ptr<SimCondition> pLawOnly = condition(aroundGoblin("number 3\nrace law\n"));
    EXPECT_FALSE(holdsNext(*pLawOnly)) << "the chaos centre is left out";
    // This law goblin, about 1.4 from the centre, fits both filters: the goblins go from 2 to 3
    // and the law actors from 2 to 3, so both conditions now hold.
    makeMobile("goblin", 7.0f, 7.0f, RACE_1);
    EXPECT_TRUE(holdsNext(*pThreeGoblins));
    EXPECT_TRUE(holdsNext(*pLawOnly));
}

TEST_F(Proximity, APointCountsTheBodiesInItsCircleAndMinusTenThousandIsNoPoint)
{
    makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    // The goblin is 0.5 from this point, well inside the radius of 2, while the next point, at 30,
    // 30, is 22 away from it on each axis.
    std::unique_ptr<SimCondition> pPoint = condition("proximity p\n{\npoint 8.5 8\nradius 2\nnumber 1\n}\n");
    EXPECT_TRUE(holdsNext(*pPoint));
    std::unique_ptr<SimCondition> pFar = condition("proximity p\n{\npoint 30 30\nradius 2\nnumber 1\n}\n");
    EXPECT_FALSE(holdsNext(*pFar));
    std::unique_ptr<SimCondition> pNone = condition("proximity p\n{\npoint -10000 -10000\nradius 2000\nnumber 1\n}\n");
    EXPECT_FALSE(dynamic_cast<VLLogActorsProximityCondition&>(*pNone).isPoint());
    EXPECT_FALSE(holdsNext(*pNone));
    // One coordinate other than -10000 is enough to make a point. The circle around 8, -10000 is
    // far from the goblin, but the missing number line leaves -1, and a count of 0 already reaches
    // that.
    std::unique_ptr<SimCondition> pHalf = condition("proximity p\n{\npoint 8\nradius 2\n}\n");
    EXPECT_TRUE(dynamic_cast<VLLogActorsProximityCondition&>(*pHalf).isPoint()) << "y stays -10000";
    EXPECT_TRUE(holdsNext(*pHalf)) << "number -1 holds at once";
}

// The race and to_actor lines each set the verdict anew, so the last one counts. An unknown race
// is made good by a complete to_actor block after it, and a valid race is undone by a to_actor
// block that lacks its race.
TEST_F(Proximity, TheLastDecidingLineMakesOrRefusesTheCondition)
{
    EXPECT_EQ(condition("proximity p\n{\nrace nobody\n}\n"), nullptr);
    EXPECT_NE(condition("proximity p\n{\nrace nobody\nto_actor\n{\nname goblin\nrace chaos\n}\n}\n"), nullptr);
    EXPECT_EQ(condition("proximity p\n{\nrace law\nto_actor\n{\nname goblin\n}\n}\n"), nullptr);
    std::unique_ptr<SimCondition> pMask = condition("proximity p\n{\nrace law\nrace chaos\n}\n");
    const NavRaceMask& mask = dynamic_cast<VLLogActorsProximityCondition&>(*pMask).raceMask();
    // In binary 0x1F9 is 1 1111 1001. Bits 1 and 2, the numbers law and chaos were added under,
    // are clear, and the seven bits that are set match the count.
    EXPECT_EQ(mask.mask, 0x1F9u);
    EXPECT_EQ(mask.count, 7u);
}

TEST_F(Proximity, TheOneToOneFormMeasuresInThreeDimensions)
{
    makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    VLLogMobileActor* pWizard = makeMobile("wizard_law", 11.0f, 8.0f, RACE_1);
    ASSERT_NE(pWizard, nullptr);
    // One race, one type and number 1 single out the wizard, so the condition holds a specific
    // actor rather than counting bodies.
    const std::string block = "proximity p\n{\nto_actor\n{\nname goblin\nrace chaos\n}\nnumber 1\nrace law\n"
                              "type\n{\nwizard_law\n}\nradius 4.5\n}\n";
    std::unique_ptr<SimCondition> pNear = condition(block);
    auto& near = dynamic_cast<VLLogActorsProximityCondition&>(*pNear);
    ASSERT_EQ(near.specificActor(), pWizard);
    EXPECT_TRUE(holdsNext(near));
    MexTransform3d raised = pWizard->pEntity()->globalTransform();
    MexPoint3d at = raised.position();
    MexPoint3d centre;
    near.centreActor()->position(&centre);
    // The wizard is lifted to 4 above the goblin's own height, keeping its x and y. The flat
    // distance stays 3, inside the radius of 4.5, but the full distance is the root of 9 + 16,
    // which is 5, so only a measure that includes height fails here.
    raised.setPosition(MexPoint3d(at.x(), at.y(), centre.z() + 4.0f));
    pWizard->pEntity()->globalTransform(raised);
    EXPECT_FALSE(holdsNext(near)) << "5 away";

    delete pWizard;
    EXPECT_EQ(near.specificActor(), nullptr);
}

// The list matters only while the centre is morphed, and it is compared with the class the centre
// has turned into. Listing the wizard's own class therefore switches nothing off, either before or
// during the morph.
TEST_F(Proximity, ACentreMorphedIntoAListedClassSwitchesTheCheckOff)
{
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()), true);
    VLLogWizard* pWizard = makeWizard("wizard_law", 8.0f, 8.0f, RACE_1);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 9.5f, 8.0f, RACE_2);
    VLLogWizard* pRival = makeWizard("wizard_chaos", 10.0f, 8.0f, RACE_2);
    ASSERT_NE(pRival, nullptr);
    const std::int32_t morph = VLPhysSpellDataStore::instance().spellData("morph")->index();
    const std::string oneToOne = "number 1\nrace chaos\ntype\n{\nwizard_chaos\n}\n";
    struct Case
    {
        const char* what;
        std::string lines;
        bool offWhenMorphed;
    };
    // The wizard, the goblin and the rival stand at x 8, 9.5 and 10, so a counting case finds 3
    // bodies where 2 are asked for. The one-to-one case has the rival 2 away. Each case would hold
    // but for the list.
    const Case cases[] = {
        {"counting, goblin listed", "number 2\nif_morphed_deactivate_types\n{\ngoblin\n}\n", true},
        {"one to one, goblin listed", oneToOne + "if_morphed_deactivate_types\n{\nwolf goblin\n}\n", true},
        {"counting, only its own class listed", "number 2\nif_morphed_deactivate_types\n{\nwizard_law\n}\n", false},
        {"counting, no list", "number 2\n", false},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<SimCondition> pCondition =
            condition("proximity p\n{\nto_actor\n{\nname wizard_law\nrace law\n}\nradius 4\n" + c.lines + "}\n");
        ASSERT_NE(pCondition, nullptr) << c.what;
        ASSERT_EQ(dynamic_cast<VLLogActorsProximityCondition&>(*pCondition).centreActor(), pWizard) << c.what;
        EXPECT_TRUE(holdsNext(*pCondition)) << c.what << ": in its own shape";
        pWizard->addEnchantment(new VLLogActorEnchantmentMorphI(morph, pGoblin, pWizard), true);
        // The test stops unless the wizard really has the goblin's class now, since the check
        // below would otherwise say nothing about morphing.
        ASSERT_EQ(std::string(pWizard->physicalData().name().c_str()), "goblin") << c.what;
        EXPECT_EQ(holdsNext(*pCondition), !c.offWhenMorphed) << c.what << ": morphed";
        // The cases share one wizard, so the morph has to come off before the next case checks the
        // condition in the wizard's own shape.
        pWizard->removeEnchantment(VLLogEnchantmentCode::MORPH, true);
        ASSERT_EQ(std::string(pWizard->physicalData().name().c_str()), "wizard_law") << c.what;
        EXPECT_TRUE(holdsNext(*pCondition)) << c.what << ": back in its own shape";
    }
}

// All three bodies are within 4 of the centre, so the four conditions start out true. Bodies are
// then hidden one after another, and the tests of the same stage are made at the same moment.
TEST_F(Proximity, InvisibleBodiesAreLeftOutOnlyWhenAsked)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    VLLogMobileActor* pOther = makeMobile("goblin", 9.5f, 8.0f, RACE_1);
    VLLogMobileActor* pWizard = makeMobile("wizard_law", 10.0f, 8.0f, RACE_1);
    std::unique_ptr<SimCondition> pSeen = condition(aroundGoblin("number 3\n"));
    std::unique_ptr<SimCondition> pIgnoring = condition(aroundGoblin("number 3\nignore_if_invisible\n"));
    std::unique_ptr<SimCondition> pTwoIgnoring = condition(aroundGoblin("number 2\nignore_if_invisible\n"));
    std::unique_ptr<SimCondition> pOneToOne =
        condition(aroundGoblin("number 1\nrace law\ntype\n{\nwizard_law\n}\nignore_if_invisible\n"));
    ASSERT_EQ(dynamic_cast<VLLogActorsProximityCondition&>(*pOneToOne).specificActor(), pWizard);
    EXPECT_TRUE(holdsNext(*pSeen));
    EXPECT_TRUE(pIgnoring->isSatisfied());
    EXPECT_TRUE(pOneToOne->isSatisfied());

    pOther->mobileImpl().becomeInvisible(true);
    ASSERT_TRUE(pOther->isInvisible());
    EXPECT_TRUE(holdsNext(*pSeen)) << "counted without the flag";
    // With one of the three hidden, this condition counts 2 and misses its 3, while the one asking
    // for 2 is still met.
    EXPECT_FALSE(pIgnoring->isSatisfied());
    EXPECT_TRUE(pTwoIgnoring->isSatisfied()) << "the centre and the wizard";
    EXPECT_TRUE(pOneToOne->isSatisfied()) << "neither of the pair is invisible";

    pWizard->mobileImpl().becomeInvisible(true);
    EXPECT_FALSE(holdsNext(*pOneToOne)) << "the wizard is invisible";
    EXPECT_FALSE(pTwoIgnoring->isSatisfied()) << "only the centre is left";
    // The wizard is shown again so that the goblin is the only hidden one of the pair. The other
    // goblin is still invisible, so the counting condition is left with the wizard alone, 1 of the
    // 2 it needs.
    pWizard->mobileImpl().becomeVisible(true);
    pGoblin->mobileImpl().becomeInvisible(true);
    EXPECT_FALSE(holdsNext(*pOneToOne)) << "the centre is invisible";
    EXPECT_FALSE(pTwoIgnoring->isSatisfied()) << "the invisible centre does not count itself";
    EXPECT_TRUE(pSeen->isSatisfied());
}
