// The condition of an actor leaving through an entry/exit portal, and a move to a portal.

#include "game/logic/scripting/actoractions.hpp"
#include "game/logic/scripting/portalcondition.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entityrepository.hpp"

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

class Portals : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        scenario().addLogicalRace(VLLogRaceType::AI, 1, "law");
        scenario().addLogicalRace(VLLogRaceType::AI, 2, "chaos");
        for (const char* models : {"models/portals.mesh_set_low.bin", "models/props.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / models).string()), true);
        std::istringstream stream("entry_exit_portal east_gate\n{\nmodel portal\ntrigger_distance 2\n"
                                  "transform 15 15 0 0 0 0\nsensitivity all_actors\n}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("portals.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        std::unique_ptr<VLLogEntryExitPortal> portal;
        ASSERT_TRUE(VLLogEntryExitPortal::create(&portal, tokeniser, scenario().navigation()));
        pGate_ = portal.release();
        scenario().addEntryExitPortal(pGate_);
        at(10.0);
    }
    void TearDown() override
    {
        SimManager::instance().deleteAll();
        acttest::MobileWorldTest::TearDown();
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

    VLLogEntryExitPortal* pGate_ = nullptr;
    double now_ = 10.0;
};

const std::string leftBlock = "actor_left_via_portal gone\n{\nportal_name east_gate\nactor_name goblin\n"
                              "actor_race_name chaos\n}\n";
} // namespace

TEST_F(Portals, TheConditionHoldsFromTheCheckAfterTheActorLeftAndStays)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 9.0f, 8.0f, RACE_2);
    std::unique_ptr<SimCondition> pGone = condition(leftBlock);
    ASSERT_NE(pGone, nullptr);
    auto& gone = dynamic_cast<VLLogActorLeftViaPortalCondition&>(*pGone);
    EXPECT_EQ(gone.actor(), pGoblin);
    EXPECT_FALSE(holdsNext(gone));
    scenario().notifyActorLeftViaPortal(pGate_, pWolf, 2.5);
    EXPECT_FALSE(holdsNext(gone));
    scenario().notifyActorLeftViaPortal(pGate_, pGoblin, 2.5);
    EXPECT_TRUE(holdsNext(gone));
    delete pGoblin;
    EXPECT_TRUE(holdsNext(gone));
    std::ostringstream text;
    gone.print(text);
    EXPECT_EQ(text.str(), "VLLogActorLeftViaPortalCondition (target portal: 'east_gate'; target actor: [none] )\n");
}

TEST_F(Portals, AnActorThatDiesFirstNeverLeavesAndBadBlocksMakeNone)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    std::unique_ptr<SimCondition> pGone = condition(leftBlock);
    delete pGoblin;
    EXPECT_FALSE(holdsNext(*pGone));
    EXPECT_FALSE(holdsNext(*pGone));

    makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(condition("actor_left_via_portal gone twice\n{\nportal_name east_gate\nactor_name goblin\n"
                        "actor_race_name chaos\n}\n"),
              nullptr);
    EXPECT_EQ(condition("actor_left_via_portal gone\n{\nportal_name east_gate\nactor_name goblin\n}\n"), nullptr);
    EXPECT_EQ(condition("actor_left_via_portal gone\n{\nportal_name west_gate\nactor_name goblin\n"
                        "actor_race_name chaos\n}\n"),
              nullptr);
    EXPECT_EQ(condition("actor_left_via_portal gone\n{\nportal_name east_gate\nactor_name bat\n"
                        "actor_race_name chaos\n}\n"),
              nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("'gone' actor_left_via_portal condition: one or more mandatory attributes were not "
                          "specified"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("'west_gate' is not a valid entry/exit portal"), std::string::npos) << errors;
    EXPECT_NE(errors.find("'bat' is not a valid actor"), std::string::npos) << errors;
}

TEST_F(Portals, AMoveToAPortalIsAUserOrderToItsPosition)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    std::unique_ptr<SimAction> pMove = parse(
        "move_actor m always\n{\nactor\n{\nname goblin\nrace chaos\n}\ntarget_portal east_gate\n}\n");
    auto& move = dynamic_cast<VLLogMoveActorAction&>(*pMove);
    EXPECT_TRUE(move.goesToPortal());
    EXPECT_EQ(move.portal(), pGate_);
    perform(move);
    ASSERT_EQ(pGoblin->strategyQueue().size(), 1u);
    EXPECT_TRUE(pGoblin->strategyQueue().front()->isUserOrder());

    testing::internal::CaptureStderr();
    std::unique_ptr<SimAction> pNowhere = parse(
        "move_actor m always\n{\nactor\n{\nname goblin\nrace chaos\n}\ntarget_portal west_gate\n}\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Entry/exit portal 'west_gate' does not exist"),
              std::string::npos);
    EXPECT_FALSE(dynamic_cast<VLLogMoveActorAction&>(*pNowhere).goesToPortal());
}
