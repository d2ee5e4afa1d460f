// The wizard replacement among the demo wizards: the old wizard's place, inventory, name and,
// when kept, statistics pass to the new one; the player character and the overlay hook follow
// the local player's wizard.

#include "game/logic/scripting/replacewizardaction.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/tests/wizardfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/transform3d.hpp"
#include "simulation/action.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace scripttest;

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

class ReplaceWizard : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        wiztest::WizardWorldTest::SetUp();
        scenario().addLogicalRace(VLLogRaceType::PC, 1, "law");
        scenario().addLogicalRace(VLLogRaceType::AI, 2, "chaos");
        scenario().addLogicalRace(VLLogRaceType::AI, 3, "order");
        scenario().setLocalRace(1);
        scenario().setCastOfCharacters(&cast_);
        at(10.0);
    }
    void TearDown() override
    {
        VLGuiActionReplaceRaceWizardI::setOverlayRebuild({});
        wiztest::WizardWorldTest::TearDown();
        scenario().setCastOfCharacters(nullptr);
    }

    // A wizard of the cast's character for the race, its controller's wizard.
    VLLogWizard* raceWizard(const char* className, std::int32_t race, float x, float y)
    {
        VLLogCharacterData& character = scenario().characterData(race, string(className));
        VLLogWizard* pWizard = nullptr;
        EXPECT_TRUE(VLLogActorMaker::createWizard(&scenario().raceProcess(static_cast<VLPhysRace>(race)), className,
                                                  MexTransform3d(MexPoint3d(x, y, 0.0f)), &character, &pWizard));
        if (pWizard)
            scenario().raceController(race).setWizard(pWizard);
        return pWizard;
    }

    static std::string block(const std::string& lines)
    {
        return "replace_race_wizard r always\n{\n" + lines + "}\n";
    }

    VLLogCastOfCharacters cast_;
};
} // namespace

class ReplaceLocalWizard : public ReplaceWizard, public testing::WithParamInterface<bool>
{
};

TEST_P(ReplaceLocalWizard, TheNewWizardTakesThePlaceInventoryNameAndKeptStatistics)
{
    const bool maintain = GetParam();
    {
        VLLogWizard* pOld = raceWizard("wizard_law", 1, 20.0f, 20.0f);
        VLLogWizard* pNew = raceWizard("wizard_chaos", 2, 40.0f, 40.0f);
        ASSERT_TRUE(pOld && pNew);
        VLLogCharacterData& oldCharacter = pOld->characterData();
        oldCharacter.setMaxHitPoints(101);
        pOld->setMaxHitPoints(101);
        pOld->setHitPoints(51);
        pOld->setMana(40);
        const std::int32_t newMaxHitPoints = pNew->maxHitPoints();
        const std::int32_t newHitPoints = pNew->hitPoints();
        auto* pCrown = new VLLogCampaignArtifact("crown");
        pCrown->placeInWorld(MexTransform3d(MexPoint3d(20.0f, 20.0f, groundAt(20.0f, 20.0f))));
        pOld->pickUpObject(*pCrown, false);
        ASSERT_TRUE(pOld->inventory().containsNonUseable(pCrown));
        const MexPoint3d oldPlace = pOld->pEntity()->globalTransform().position();
        int rebuilds = 0;
        VLGuiActionReplaceRaceWizardI::setOverlayRebuild([&](VLGuiIngame* pIngame) {
            ++rebuilds;
            EXPECT_EQ(pIngame, nullptr) << "no screen yet";
        });

        std::unique_ptr<SimAction> pAction = parse(block(std::string("race law\nget_wizard_from_race chaos\n") +
                                                         (maintain ? "" : "maintain_stats false\n")));
        ASSERT_NE(pAction, nullptr);
        auto& replace = dynamic_cast<VLGuiActionReplaceRaceWizardI&>(*pAction);
        EXPECT_EQ(replace.targetRace(), 1);
        EXPECT_EQ(replace.sourceRace(), 2);
        EXPECT_EQ(replace.maintainsStats(), maintain);
        perform(replace);

        EXPECT_TRUE(pOld->isDead()) << maintain;
        EXPECT_EQ(pOld->race(), NO_RACE) << "the old wizard left its race first";
        EXPECT_EQ(pNew->race(), RACE_1) << "the new wizard joined the target race";
        EXPECT_EQ(pNew->masterWizard(), pNew);
        EXPECT_EQ(scenario().raceController(1).wizard(), pNew);
        EXPECT_FALSE(scenario().raceController(2).hasWizard());
        EXPECT_TRUE(pNew->inventory().containsNonUseable(pCrown));
        EXPECT_TRUE(pOld->inventory().isEmpty());
        EXPECT_EQ(pNew->characterData().label().name, string("law")) << "the old character's name";
        const MexPoint3d newPlace = pNew->pEntity()->globalTransform().position();
        EXPECT_FLOAT_EQ(newPlace.x(), oldPlace.x());
        EXPECT_FLOAT_EQ(newPlace.y(), oldPlace.y());
        EXPECT_TRUE(pNew->pEntity()->visible());
        if (maintain)
        {
            EXPECT_EQ(pNew->characterData().maxHitPoints(), 101);
            EXPECT_EQ(pNew->maxHitPoints(), 101);
            EXPECT_EQ(pNew->hitPoints(), 51) << "101 times the ratio 51/101";
            EXPECT_EQ(pNew->mana(), 40);
        }
        else
        {
            EXPECT_EQ(pNew->maxHitPoints(), newMaxHitPoints);
            EXPECT_EQ(pNew->hitPoints(), newHitPoints);
        }
        EXPECT_EQ(rebuilds, 1) << "the local player's wizard was replaced";
        ASSERT_TRUE(cast_.hasPcCharacter());
        EXPECT_EQ(&cast_.pcCharacter(), &pNew->characterData());
    }
}

INSTANTIATE_TEST_SUITE_P(MaintainStats, ReplaceLocalWizard, testing::Bool());

TEST_F(ReplaceWizard, WithoutAnOldWizardTheNewOneStandsAtFiftyFiftyUnderNoName)
{
    VLLogWizard* pNew = raceWizard("wizard_law", 1, 40.0f, 40.0f);
    ASSERT_FALSE(scenario().raceHasController(3));
    std::unique_ptr<SimAction> pNoController = parse(block("race order\nget_wizard_from_race law\n"));
    perform(*pNoController);
    EXPECT_EQ(scenario().raceController(1).wizard(), pNew) << "a target race without a controller gets none";

    pNew->setHitPoints(pNew->maxHitPoints() / 2);
    const std::int32_t hitPoints = pNew->hitPoints();
    int rebuilds = 0;
    VLGuiActionReplaceRaceWizardI::setOverlayRebuild([&](VLGuiIngame*) { ++rebuilds; });
    std::unique_ptr<SimAction> pAction = parse(block("race chaos\nget_wizard_from_race law\n"));
    perform(*pAction);
    EXPECT_EQ(scenario().raceController(2).wizard(), pNew);
    EXPECT_FALSE(scenario().raceController(1).hasWizard());
    EXPECT_EQ(pNew->race(), RACE_2);
    const MexPoint3d at = pNew->pEntity()->globalTransform().position();
    EXPECT_FLOAT_EQ(at.x(), 50.0f);
    EXPECT_FLOAT_EQ(at.y(), 50.0f);
    EXPECT_EQ(pNew->characterData().label().name, string());
    EXPECT_EQ(pNew->hitPoints(), hitPoints) << "nothing to maintain";
    EXPECT_EQ(rebuilds, 0) << "no wizard of the player's was replaced";
}

TEST_F(ReplaceWizard, UnknownOrEqualRacesReplaceNobody)
{
    VLLogWizard* pOld = raceWizard("wizard_law", 1, 20.0f, 20.0f);
    VLLogWizard* pOther = raceWizard("wizard_chaos", 2, 40.0f, 40.0f);
    std::unique_ptr<SimAction> pSame = parse(block("race law\nget_wizard_from_race law\n"));
    perform(*pSame);
    EXPECT_EQ(scenario().raceController(1).wizard(), pOld) << "the same race does nothing";
    EXPECT_TRUE(pOld->isActive());

    std::unique_ptr<SimAction> pNoTarget = parse(block("race nobody\nget_wizard_from_race chaos\n"));
    EXPECT_EQ(dynamic_cast<VLGuiActionReplaceRaceWizardI&>(*pNoTarget).targetRace(), 0);
    perform(*pNoTarget);
    EXPECT_EQ(scenario().raceController(2).wizard(), pOther);

    // A source without a wizard: the old one is only taken out of play.
    std::unique_ptr<SimAction> pNoSource = parse(block("race law\nget_wizard_from_race order\n"));
    perform(*pNoSource);
    EXPECT_FALSE(pOld->isActive());
    EXPECT_FALSE(pOld->pEntity()->visible());
    EXPECT_FALSE(pOld->isDead());
    EXPECT_EQ(pOld->race(), NO_RACE);

    std::ostringstream text;
    pNoSource->print(text);
    EXPECT_EQ(text.str().rfind("VLGuiActionReplaceRaceWizardI replace wizard of race RACE_1 with wizard of race RACE_3 ",
                               0),
              0u)
        << text.str();
    std::unique_ptr<SimAction> pRead = roundTrip(*pNoSource);
    ASSERT_NE(pRead, nullptr);
    auto& read = dynamic_cast<VLGuiActionReplaceRaceWizardI&>(*pRead);
    EXPECT_EQ(read.targetRace(), 1);
    EXPECT_EQ(read.sourceRace(), 3);
    EXPECT_TRUE(read.maintainsStats());
}
