// The condition of an actor leaving through an entry/exit portal, a move to a portal and the
// action that changes a portal.

#include "game/logic/scripting/actoractions.hpp"
#include "game/logic/scripting/portalaction.hpp"
#include "game/logic/scripting/portalcondition.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/vec3.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace scripttest;

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// Tests of this fixture share one portal, east_gate, standing at 15, 15 and open to all actors.
// The conditions and actions are built from script text that refers to it by name, while pGate_
// lets a test look at the same portal directly.
class Portals : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        scenario().addLogicalRace(VLLogRaceType::AI, 1, "law");
        scenario().addLogicalRace(VLLogRaceType::AI, 2, "chaos");
        // The models are loaded before the portal is read, since its block names the model it is
        // built from.
        for (const char* models : {"models/portals.mesh_set_low.bin", "models/props.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / models).string()), true);
        std::istringstream stream("entry_exit_portal east_gate\n{\nmodel portal\ntrigger_distance 2\n"
                                  "transform 15 15 0 0 0 0\nsensitivity all_actors\n}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("portals.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        std::unique_ptr<VLLogEntryExitPortal> portal;
        // A failed ASSERT returns from SetUp, and gtest then skips the test body, so no test runs
        // with pGate_ still null.
        ASSERT_TRUE(VLLogEntryExitPortal::create(&portal, tokeniser, scenario().navigation()));
        // The unique_ptr gives the portal up because the scenario receives it on the next line.
        // The fixture keeps a plain pointer for looking at it and does not delete it.
        pGate_ = portal.release();
        scenario().addEntryExitPortal(pGate_);
        at(10.0);
    }
    void TearDown() override
    {
        SimManager::instance().deleteAll();
        acttest::MobileWorldTest::TearDown();
    }

    // Returns the first condition that the text produces and makes the caller its owner. A block
    // that is refused leaves the table empty and gives null, which the tests use to check
    // refusals. The texts passed in describe one condition each.
    std::unique_ptr<SimCondition> condition(const std::string& lines)
    {
        SimConditionTable table;
        buildConditions(table, lines);
        if (table.empty())
            return nullptr;
        return std::unique_ptr<SimCondition>(table.begin()->second);
    }
    // Each call moves on by 2 before asking, so two successive calls are never made at the same
    // moment: from 10, the first asks at 12 and the second at 14.
    bool holdsNext(SimCondition& condition)
    {
        now_ += 2.0;
        at(now_);
        return condition.isSatisfied();
    }

    VLLogEntryExitPortal* pGate_ = nullptr;
    // Starts at the value SetUp passes to at(), so that the steps in holdsNext() continue from
    // there.
    double now_ = 10.0;
};

// The block names the chaos goblin, so a test has to make a goblin with RACE_2 before building the
// condition; an actor that cannot be found makes the block invalid.
const std::string leftBlock = "actor_left_via_portal gone\n{\nportal_name east_gate\nactor_name goblin\n"
                              "actor_race_name chaos\n}\n";
} // namespace

// The condition follows one particular actor and latches. The wolf's departure through the same
// portal changes nothing, the goblin's makes it hold, and it goes on holding after the goblin is
// deleted. Only the printed text shows that the actor is gone.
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
    // The goblin is deleted without a notice that it left, so the condition has nothing to latch
    // on. It is asked twice to show that the answer does not change at a later check.
    delete pGoblin;
    EXPECT_FALSE(holdsNext(*pGone));
    EXPECT_FALSE(holdsNext(*pGone));

    // A new goblin stands in for the deleted one, so that each refusal below comes from the defect
    // in its own block: an extra word after the name, no race, an unknown portal, an unknown
    // actor.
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
    // The four blocks share one capture. The messages for the missing race, the portal and the
    // actor are looked for in it; the extra word is checked by its null result alone.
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
    // Performing the move only queues an order, so the goblin has one strategy and still has to
    // walk to the portal.
    ASSERT_EQ(pGoblin->strategyQueue().size(), 1u);
    EXPECT_TRUE(pGoblin->strategyQueue().front()->isUserOrder());

    std::unique_ptr<SimAction> pTeleport = parse("move_actor m always\n{\nactor\n{\nname goblin\nrace chaos\n}\n"
                                                 "target_portal east_gate\nteleport\n}\n");
    // The goblin still has the order from the first move when this runs. A teleport puts it on the
    // portal at once and leaves the queue empty, so it does not set off on the earlier order
    // afterwards.
    perform(*pTeleport);
    MexPoint3d at;
    pGoblin->position(&at);
    EXPECT_NEAR(at.x(), pGate_->transform().position().x(), 1e-4f) << "placed on the portal at once";
    EXPECT_NEAR(at.y(), pGate_->transform().position().y(), 1e-4f);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());

    testing::internal::CaptureStderr();
    // An unknown portal does not prevent the action from being made: the object exists, reports
    // the error and has no portal to go to.
    std::unique_ptr<SimAction> pNowhere = parse(
        "move_actor m always\n{\nactor\n{\nname goblin\nrace chaos\n}\ntarget_portal west_gate\n}\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Entry/exit portal 'west_gate' does not exist"),
              std::string::npos);
    EXPECT_FALSE(dynamic_cast<VLLogMoveActorAction&>(*pNowhere).goesToPortal());
}

namespace
{
// Each line passed in must end with a newline, or the closing brace would join the last property.
std::string modifyBlock(const std::string& lines)
{
    return "modify_entry_exit_portal p always\n{\n" + lines + "}\n";
}
// Where the portal stands on the ground (its height is the ground's).
MexPoint2d ground(const VLLogEntryExitPortal& portal)
{
    const MexPoint3d& at = portal.transform().position();
    return MexPoint2d(at.x(), at.y());
}
// Takes the actors out of the portal's keyed entries. Their order is that of the keys, so a test
// with several actors compares them as a set.
std::vector<VLLogActor*> listed(const VLLogEntryExitPortal& portal)
{
    std::vector<VLLogActor*> actors;
    for (const auto& entry : portal.impl().listedActors())
        actors.push_back(entry.second);
    return actors;
}
} // namespace

// The portal keeps two separate things, a flag that admits everyone and a list of actors, and the
// steps show which of them each mode touches. They run in order on the same portal, each starting
// from what the one before left behind.
TEST_F(Portals, TheSensitivityModesChooseWhomThePortalAdmits)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 9.0f, 8.0f, RACE_2);
    // This is a goblin too, but of the law race, so "law goblin" and "chaos goblin" must lead to
    // different actors.
    VLLogMobileActor* pKnight = makeMobile("goblin", 10.0f, 8.0f, RACE_1);
    // The goblin is listed twice on purpose. The action keeps each actor once, so three lines give
    // two entries.
    const std::string pair = "{\nchaos goblin\nchaos wolf\nchaos goblin\n}\n";
    std::unique_ptr<SimAction> pReplace =
        parse(modifyBlock("portal_name east_gate\nsensitivity replace_actors\n" + pair));
    std::unique_ptr<SimAction> pAll = parse(modifyBlock("portal_name east_gate\nsensitivity all_actors\n"));
    std::unique_ptr<SimAction> pAdd =
        parse(modifyBlock("portal_name east_gate\nsensitivity add_actors\n{\nlaw goblin\n}\n"));
    std::unique_ptr<SimAction> pNone = parse(modifyBlock("portal_name east_gate\nsensitivity no_actors\n"));
    auto& replace = dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pReplace);
    EXPECT_EQ(replace.portal(), pGate_);
    EXPECT_EQ(replace.listedActors().size(), 2u);
    ASSERT_TRUE(pGate_->impl().admitsAllActors());

    const std::set<VLLogActor*> two{pGoblin, pWolf};
    const std::set<VLLogActor*> three{pGoblin, pWolf, pKnight};
    // Replace clears the flag and sets the list to two. All sets the flag and keeps the list. Add
    // puts the law goblin in, making three, and leaves the flag as it was. None clears both. A
    // second add then lists the law goblin alone with the flag still clear, which shows that
    // adding never opens the portal to everyone.
    const struct
    {
        SimAction* pAction;
        bool all;
        std::set<VLLogActor*> list;
    } steps[] = {{pReplace.get(), false, two},
                 {pAll.get(), true, two},
                 {pAdd.get(), true, three},
                 {pNone.get(), false, {}},
                 {pAdd.get(), false, {pKnight}}};
    for (const auto& step : steps)
    {
        perform(*step.pAction);
        EXPECT_EQ(pGate_->impl().admitsAllActors(), step.all);
        const std::vector<VLLogActor*> now = listed(*pGate_);
        EXPECT_EQ(std::set<VLLogActor*>(now.begin(), now.end()), step.list);
        // Reads as an implication: an active portal must have a trigger, while an inactive one
        // passes either way.
        EXPECT_TRUE(!pGate_->isActive() || pGate_->impl().hasTrigger());
    }

    // A deleted listed actor leaves the set: the next replace lists the other one alone.
    delete pGoblin;
    ASSERT_EQ(replace.listedActors().size(), 1u);
    EXPECT_EQ(replace.listedActors().begin()->second, pWolf);
    // The portal's list held the law goblin after the last step. Replacing drops it, so one entry
    // is left and a plain vector can be compared.
    perform(replace);
    EXPECT_EQ(listed(*pGate_), (std::vector<VLLogActor*>{pWolf}));
}

TEST_F(Portals, ATransformMovesThePortalOnlyFromAWholeLine)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    // An explicit line needs six numbers and a near_actor line a race, a name and a clearance. A
    // line that is short, names an unknown actor or uses an unknown method must leave the portal
    // where it was.
    const struct
    {
        const char* line;
        bool taken;
        MexPoint2d at;
    } cases[] = {
        {"transform explicit 20 12 0 0 0 0\n", true, MexPoint2d(20.0f, 12.0f)},
        {"transform explicit 20 12 0 0 0\n", false, MexPoint2d(15.0f, 15.0f)},
        {"transform near_actor chaos goblin\n", false, MexPoint2d(15.0f, 15.0f)},
        {"transform near_actor chaos bat 5\n", false, MexPoint2d(15.0f, 15.0f)},
        {"transform sideways 1 2 3\n", false, MexPoint2d(15.0f, 15.0f)},
    };
    testing::internal::CaptureStderr();
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.line);
        // The portal goes back to 15, 15 before each case. Otherwise the second case would find it
        // at 20, 12, where the first one moved it, and staying in place could not be told from
        // moving.
        pGate_->impl().rebuildModel(MexTransform3d(MexPoint3d(15.0f, 15.0f, 0.0f)));
        std::unique_ptr<SimAction> pMove = parse(modifyBlock(std::string("portal_name east_gate\n") + item.line));
        // A refused transform still gives an action that can be performed; it just carries no
        // change of place.
        EXPECT_EQ(dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pMove).changesTransform(), item.taken);
        perform(*pMove);
        EXPECT_EQ(ground(*pGate_), item.at);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("'bat' is not a valid actor"), std::string::npos) << errors;
    EXPECT_NE(errors.find("'sideways' is not a valid transform method"), std::string::npos) << errors;

    // Near an actor: the free spot for a body of the clearance, turned to face the actor.
    std::unique_ptr<SimAction> pNear =
        parse(modifyBlock("portal_name east_gate\ntransform near_actor chaos goblin 5\n"));
    const auto& near = dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pNear);
    EXPECT_EQ(near.nearActor(), pGoblin);
    EXPECT_FLOAT_EQ(near.clearance(), 5.0f);
    MexPoint3d goblin;
    pGoblin->position(&goblin);
    perform(*pNear);
    const MexTransform3d& placed = pGate_->transform();
    const MexPoint2d spot = ground(*pGate_);
    // The distances are squared: 25 and 100 mean at least the clearance of 5 and less than 10 from
    // the goblin.
    EXPECT_GE(spot.sqrDistance(MexPoint2d(goblin.x(), goblin.y())), 25.0f);
    EXPECT_LT(spot.sqrDistance(MexPoint2d(goblin.x(), goblin.y())), 100.0f);
    // The portal's x axis must point along the flat unit vector from the portal to the goblin, and
    // its z axis must stay upright. With the goblin at 8, 8 and a portal at 13, 8, the vector is
    // -5, 0 and the x axis has to be -1, 0, 0.
    MexVec3 toward(goblin.x() - spot.x(), goblin.y() - spot.y(), 0.0f);
    toward.normalise();
    MexVec3 xAxis;
    MexVec3 zAxis;
    placed.xBasis(xAxis);
    placed.zBasis(zAxis);
    EXPECT_NEAR(xAxis.x(), toward.x(), 1e-5f);
    EXPECT_NEAR(xAxis.y(), toward.y(), 1e-5f);
    EXPECT_NEAR(zAxis.z(), 1.0f, 1e-5f);

    // Once the actor is gone a near move changes nothing.
    delete pGoblin;
    EXPECT_EQ(near.nearActor(), nullptr);
    // The portal is first put back at 15, 15, away from the spot the earlier performance chose, so
    // that a repeat of that move would show.
    pGate_->impl().rebuildModel(MexTransform3d(MexPoint3d(15.0f, 15.0f, 0.0f)));
    perform(*pNear);
    EXPECT_EQ(ground(*pGate_), MexPoint2d(15.0f, 15.0f));
}

// A missing or unknown portal name is reported, yet the action is still made. It has no portal,
// prints an empty name and changes nothing when performed.
TEST_F(Portals, WithoutAPortalTheActionDoesNothingAndVisibilityToggles)
{
    testing::internal::CaptureStderr();
    std::unique_ptr<SimAction> pUnnamed = parse(modifyBlock("visible no\n"));
    std::unique_ptr<SimAction> pUnknown = parse(modifyBlock("portal_name west_gate\nvisible no\n"));
    std::unique_ptr<SimAction> pBadWord = parse(modifyBlock("portal_name east_gate\nsensitivity some_actors\n"));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("portal_name not defined for modify_entry_exit_portal action"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("'west_gate' is not a valid entry/exit portal"), std::string::npos) << errors;
    EXPECT_NE(errors.find("'some_actors' is not a valid sensitivity specifier"), std::string::npos) << errors;
    for (SimAction* pAction : {pUnnamed.get(), pUnknown.get()})
    {
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pAction).portal(), nullptr);
        perform(*pAction);
        EXPECT_EQ(printed(*pAction), "VLLogModifyEntryExitPortalAction (target portal: '')\n");
    }
    // Both actions without a portal asked for visible no, so the gate being visible shows that
    // neither of them reached it.
    EXPECT_TRUE(pGate_->impl().isVisible());
    // An unknown sensitivity word leaves the action without a change of actors, although its
    // portal is a valid one.
    EXPECT_FALSE(dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pBadWord).changesActors());

    std::unique_ptr<SimAction> pHide = parse(modifyBlock("portal_name east_gate\nvisible no\n"));
    std::unique_ptr<SimAction> pShow = parse(modifyBlock("portal_name east_gate\nvisible 1\n"));
    // Hiding also makes the portal inactive, and showing has to bring back both the active state
    // and the trigger. The two actions are therefore performed in this order on the same gate.
    perform(*pHide);
    EXPECT_FALSE(pGate_->impl().isVisible());
    EXPECT_FALSE(pGate_->isActive());
    EXPECT_EQ(pGate_->impl().displayState(), VLLogEntryExitPortalImpl::INVISIBLE);
    perform(*pShow);
    EXPECT_TRUE(pGate_->isActive());
    EXPECT_TRUE(pGate_->impl().hasTrigger());
    EXPECT_EQ(printed(*pShow), "VLLogModifyEntryExitPortalAction (target portal: 'east_gate')\n");
}

TEST_F(Portals, ASavedPortalActionKeepsItsChanges)
{
    // The block names no portal, which prints an error while it is parsed. The capture keeps that
    // expected text out of the test's output, and it is dropped unread.
    testing::internal::CaptureStderr();
    std::unique_ptr<SimAction> pAction =
        parse(modifyBlock("visible yes\nsensitivity no_actors\ntransform explicit 3 4 0 1.5 0 0\n"));
    testing::internal::GetCapturedStderr();
    // The three kinds of change are saved and read back although the action has no portal, so they
    // do not depend on one being found.
    std::unique_ptr<SimAction> pRead = roundTrip(*pAction);
    ASSERT_NE(pRead, nullptr);
    const auto& read = dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pRead);
    EXPECT_TRUE(read.changesVisibility());
    EXPECT_TRUE(read.visible());
    EXPECT_TRUE(read.changesActors());
    EXPECT_EQ(read.actorMode(), VLLogModifyEntryExitPortalAction::NO_ACTORS);
    EXPECT_TRUE(read.changesTransform());
    EXPECT_EQ(read.transformMode(), VLLogModifyEntryExitPortalAction::EXPLICIT);
    // The whole transform is compared with the original, which covers the 1.5 among the last three
    // numbers. The next check ties the first three, 3, 4 and 0, to the position.
    EXPECT_EQ(read.transform(), dynamic_cast<VLLogModifyEntryExitPortalAction&>(*pAction).transform());
    EXPECT_EQ(read.transform().position(), MexPoint3d(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(read.nearActor(), nullptr);
    EXPECT_TRUE(read.listedActors().empty());
}
