// The actions that make actors and give them orders, among mobile actors on the demo level.

#include "game/logic/scripting/actoractions.hpp"
#include "game/logic/scripting/objectactions.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"

#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace scripttest;

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// Adds the races law (1) and chaos (2) to the mobile actors' world and holds the clock at 10 s. On
// the way down the simulation manager is emptied before the world it acts on goes.
class ActorActions : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        scenario().addLogicalRace(VLLogRaceType::AI, 1, "law");
        scenario().addLogicalRace(VLLogRaceType::AI, 2, "chaos");
        at(10.0);
    }
    void TearDown() override
    {
        SimManager::instance().deleteAll();
        acttest::MobileWorldTest::TearDown();
    }

    // The classes of the race's mobile actors, in list order.
    static std::vector<std::string> classes(std::int32_t race)
    {
        std::vector<std::string> names;
        for (const VLLogActor* pActor : scenario().raceMobileActors(race))
            names.emplace_back(pActor->physicalData().name().c_str());
        return names;
    }
    static MexPoint3d positionOf(const VLLogActor& actor)
    {
        MexPoint3d point;
        actor.position(&point);
        return point;
    }
};

// Wraps the lines in a create_actor block for chaos, so what it makes turns up in the lists of
// race 2. The lines must end with a newline, because the closing brace follows them directly.
std::string createBlock(const std::string& lines)
{
    return "create_actor c always\n{\nrace chaos\n" + lines + "}\n";
}
} // namespace

TEST_F(ActorActions, CountsInTheAutomaticBaseMakeTheirClassesInLineOrder)
{
    struct Case
    {
        const char* lines;
        std::vector<std::string> made;
    };
    // A count may be decimal or hexadecimal, so 0x2 makes two goblins, and 0 makes none. A missing
    // count, or a word that is no number, makes one. In the last row neither the line without a
    // class nor the wizard_law line makes an actor.
    const Case cases[] = {{"actor_type goblin 3\nposition 10 20\n", {"goblin", "goblin", "goblin"}},
                          {"actor_type goblin 0x2\nposition 10 20\n", {"goblin", "goblin"}},
                          {"actor_type goblin 0\nposition 10 20\n", {}},
                          {"actor_type wolf\nactor_type goblin 2\nposition 10 20\n", {"wolf", "goblin", "goblin"}},
                          {"actor_type goblin many\nposition 10 20\n", {"goblin"}},
                          {"actor_type\nactor_type wizard_law 2\nposition 10 20\n", {}}};
    for (const Case& c : cases)
    {
        // The pointers are copied first because a deleted actor leaves the race's list, and
        // walking that list while it shrinks would use iterators that no longer hold. Each row
        // thus starts without creatures of chaos.
        for (VLLogActor* pActor : std::vector<VLLogActor*>(scenario().raceMobileActors(2).begin(),
                                                           scenario().raceMobileActors(2).end()))
            delete pActor;
        std::unique_ptr<SimAction> pAction = parse(createBlock(c.lines));
        ASSERT_NE(pAction, nullptr);
        perform(*pAction);
        EXPECT_EQ(classes(2), c.made) << c.lines;
    }
    // Each where the free-position search found room near (10, 20).
    const auto& made = scenario().raceMobileActors(2);
    // The last row made nothing, so the three goblins below can come only from the next action. As
    // made is a reference to the scenario's own list, it shows them without being fetched again.
    ASSERT_EQ(made.size(), 0u);
    std::unique_ptr<SimAction> pThree = parse(createBlock("actor_type goblin 3\nposition 10 20\n"));
    perform(*pThree);
    ASSERT_EQ(made.size(), 3u);
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        // This local point hides the clock function at() inside the loop.
        const MexPoint3d at = positionOf(*made[i]);
        // The goblins can't all stand on one spot, so a distance below 6 is accepted: one at (13,
        // 24) would be 5 away and pass.
        EXPECT_LT(std::hypot(at.x() - 10.0f, at.y() - 20.0f), 6.0f) << i;
        EXPECT_EQ(made[i]->race(), RACE_2);
    }
}

// The action is parsed while the wolf lives, so it starts out bound to the actor, and it must
// change to a fixed place by itself when the wolf goes.
TEST_F(ActorActions, ActorsAreMadeWhereADeletedNearActorLastStood)
{
    VLLogMobileActor* pWolf = makeMobile("wolf", 14.0f, 6.0f, RACE_1);
    std::unique_ptr<SimAction> pAction =
        parse(createBlock("actor_type goblin\nnear\n{\nname wolf\nrace law\n}\n"));
    auto& action = dynamic_cast<VLLogActionCreateActor&>(*pAction);
    EXPECT_EQ(action.placementMode(), VLLogActionCreateActor::NEAR_ACTOR);
    EXPECT_EQ(action.nearActor(), pWolf);
    // Nothing is called on the action between the deletion and the checks: it learns of the wolf's
    // end on its own and keeps the place (14, 6) where the wolf stood.
    delete pWolf;
    EXPECT_EQ(action.placementMode(), VLLogActionCreateActor::AT_LOCATION);
    EXPECT_EQ(action.nearActor(), nullptr);
    perform(action);
    ASSERT_EQ(scenario().raceMobileActors(2).size(), 1u);
    const MexPoint3d at = positionOf(*scenario().raceMobileActors(2).front());
    EXPECT_LT(std::hypot(at.x() - 14.0f, at.y() - 6.0f), 4.0f);

    const std::string text = printed(action);
    // A search with rfind from position 0 can match only at the very start, so this asks for a
    // prefix. The coordinates that follow are left open, since the text fixes only what stands
    // around them.
    EXPECT_EQ(text.rfind("VLLogActionCreateActor AT_LOCATION position ", 0), 0u) << text;
    // The race and the first class are printed with nothing between them, and a class given
    // without a count is printed with 1.
    EXPECT_NE(text.find("RACE_2goblin 1\n"), std::string::npos) << text;
}

TEST_F(ActorActions, MoveOrdersReplaceTheActorsOrders)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 16.0f, 14.0f, RACE_1);
    const std::string actor = "actor\n{\nname goblin\nrace chaos\n}\n";
    const std::string target = "target\n{\nname wolf\nrace law\n}\n";

    // A target and a point in one block contradict each other, and the parser answers with no
    // action instead of picking one.
    std::unique_ptr<SimAction> pTwice =
        parse("move_actor m always\n{\n" + actor + target + "point 3 3\n}\n");
    EXPECT_EQ(pTwice, nullptr) << "two destinations";

    std::unique_ptr<SimAction> pPoint =
        parse("move_actor_action m always\n{\n" + actor + "point 12 12\n}\n");
    ASSERT_NE(pPoint, nullptr);
    // Two orders are queued beforehand, so that a queue of one afterwards proves replacement. With
    // an empty queue, an order merely added would look the same.
    pGoblin->giveOrder(new VLLogMoveToOperation(pGoblin, MexPoint3d(9.0f, 12.0f, 0.0f), false, -1.0f), 1);
    pGoblin->giveOrder(new VLLogMoveToOperation(pGoblin, MexPoint3d(10.0f, 12.0f, 0.0f), false, -1.0f), 1);
    perform(*pPoint);
    ASSERT_EQ(pGoblin->strategyQueue().size(), 1u) << "the order replaces all others";
    EXPECT_NE(dynamic_cast<VLLogMoveToOperation*>(pGoblin->strategyQueue().front()), nullptr);

    // The goblin still has the order of the step before when each round starts, so the size of one
    // checks the replacement again. With follow_target the order goes on after the wolf is
    // reached, and without it the order finishes there.
    for (const bool followOn : {true, false})
    {
        std::unique_ptr<SimAction> pFollow = parse(
            "move_actor m always\n{\n" + actor + target + (followOn ? "follow_target\n" : "") + "}\n");
        auto& follow = dynamic_cast<VLLogMoveActorAction&>(*pFollow);
        EXPECT_EQ(follow.target(), pWolf);
        perform(follow);
        ASSERT_EQ(pGoblin->strategyQueue().size(), 1u) << followOn;
        auto* pOrder = dynamic_cast<VLLogFollowOperation*>(pGoblin->strategyQueue().front());
        ASSERT_NE(pOrder, nullptr);
        EXPECT_EQ(pOrder->finishOnReach(), !followOn);
    }

    // A block without a destination still makes an action, whose point is then the origin.
    std::unique_ptr<SimAction> pNowhere = parse("move_actor m always\n{\n" + actor + "}\n");
    EXPECT_EQ(dynamic_cast<VLLogMoveActorAction&>(*pNowhere).point(), MexPoint2d(0.0f, 0.0f));
    EXPECT_FALSE(dynamic_cast<VLLogMoveActorAction&>(*pNowhere).followsTarget());

    // A saved move keeps its destination; a gone actor makes it do nothing.
    delete pGoblin;
    // The save is made after the goblin's deletion, so it also shows that an action whose actor
    // has gone can be written and read.
    std::unique_ptr<SimAction> pRead = roundTrip(*pPoint);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(dynamic_cast<VLLogMoveActorAction&>(*pRead).point(), MexPoint2d(12.0f, 12.0f));
    // The original is performed here, not the copy, and there is no goblin left to take the order.
    perform(*pPoint);
}

// One goblin passes through all the rows in turn, so its place at the end of one row is where the
// next begins.
TEST_F(ActorActions, ATeleportPlacesTheActorAtOnceAndGivesNoOrder)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    VLLogMobileActor* pWolf = makeMobile("wolf", 16.0f, 14.0f, RACE_1);
    const std::string actor = "actor\n{\nname goblin\nrace chaos\n}\n";
    struct Case
    {
        const char* what;
        std::string lines;
        float x, y;
        float within;
    };
    // Beside the wolf: the teleport finds room for the goblin's class next to the point.
    const Case cases[] = {{"a point", "point 12 10\n", 12.0f, 10.0f, 1e-4f},
                          {"a target, where it stands now", "target\n{\nname wolf\nrace law\n}\nfollow_target\n",
                           16.0f, 14.0f, 2.5f},
                          {"nothing given", "", 0.0f, 0.0f, 1e-4f}};
    // The row with nothing given comes last and leaves the goblin at the origin. The checks after
    // the loop count on that, so a new row belongs before it.
    for (const Case& c : cases)
    {
        std::unique_ptr<SimAction> pTeleport = parse("move_actor m always\n{\n" + actor + c.lines + "teleport\n}\n");
        ASSERT_NE(pTeleport, nullptr) << c.what;
        EXPECT_TRUE(dynamic_cast<VLLogMoveActorAction&>(*pTeleport).teleports());
        // The goblin gets a pending order in each round, since an empty queue afterwards would
        // otherwise say nothing about the teleport having cancelled it.
        pGoblin->giveOrder(new VLLogMoveToOperation(pGoblin, MexPoint3d(9.0f, 12.0f, 0.0f), false, -1.0f), 1);
        perform(*pTeleport);
        const MexPoint3d at = positionOf(*pGoblin);
        // Height is left out of the distance. Where the spot is free the goblin must stand on it
        // almost exactly, while beside the wolf up to 2.5 from (16, 14) is accepted.
        EXPECT_LE(std::hypot(at.x() - c.x, at.y() - c.y), c.within) << c.what;
        EXPECT_TRUE(pGoblin->strategyQueue().isEmpty()) << c.what << ": its orders cancelled, none given";
    }
    // The navigation body stands where the entity was put.
    MexPoint3d body = pGoblin->navActor().position();
    EXPECT_NEAR(body.x(), 0.0f, 1e-4f);
    EXPECT_NEAR(body.y(), 0.0f, 1e-4f);

    // A teleport after a target gone does nothing.
    std::unique_ptr<SimAction> pAfter =
        parse("move_actor m always\n{\n" + actor + "target\n{\nname wolf\nrace law\n}\nteleport\n}\n");
    delete pWolf;
    perform(*pAfter);
    EXPECT_NEAR(positionOf(*pGoblin).x(), 0.0f, 1e-4f);
}

// Reads the saved action back and lets the copy do the work, so that what is saved must be enough
// to perform it, not just to compare.
TEST_F(ActorActions, ASavedCreateActorKeepsItsTypesAndPlace)
{
    std::unique_ptr<SimAction> pAction =
        parse(createBlock("actor_type wolf 2\nactor_type goblin\nposition 4 5\n"));
    std::unique_ptr<SimAction> pRead = roundTrip(*pAction);
    ASSERT_NE(pRead, nullptr);
    const auto& read = dynamic_cast<VLLogActionCreateActor&>(*pRead);
    ASSERT_EQ(read.types().size(), 2u);
    EXPECT_EQ(read.types()[0].className(), "wolf");
    EXPECT_EQ(read.types()[0].count(), 2u);
    EXPECT_EQ(read.race(), 2);
    // The script gives two numbers, and the height is then 0.
    EXPECT_EQ(read.position(), MexPoint3d(4.0f, 5.0f, 0.0f));
    // Two wolves come before the goblin because the lines' order survives the save. The goblin's
    // line had no count and still makes one.
    perform(*pRead);
    EXPECT_EQ(classes(2), (std::vector<std::string>{"wolf", "wolf", "goblin"}));
}

// Runs a real rules file from its reading to the end of the battle, stepping the clock to the
// moments at which its rules fall due: 0, 30 and 60 s, and once more after a wizard is gone.
TEST_F(ActorActions, TheDuelsRulesBuildTheBattleGiveTheirProfilesAndEndWithAWizard)
{
    VLLogScoreSheet sheet;
    // The sheet lives on this function's stack, so the scenario must be given null again before
    // the function returns.
    scenario().setScoreSheet(&sheet);
    // The fixture left the clock at 10 s; it goes back to 0 so that the checks below start at the
    // beginning of the battle.
    at(0.0);
    makeMobile("wizard_law", 4.0f, 4.0f, RACE_1);
    VLLogMobileActor* pChaos = makeMobile("wizard_chaos", 16.0f, 14.0f, RACE_2);
    SysMetaFile::setUseMetaFile(false);
    // The collector has to exist before the file is read in order to count the warnings of that
    // reading.
    Reports reports;
    actionsAndConditionsRead(
        SysPathName((testsupport::demoDir() / "data/scenarios/greenvale/greenvale_duel.act").string()), nullptr);
    EXPECT_EQ(reports.warningCount(), 0u) << reports.warnings();
    EXPECT_EQ(actionCount(), 9u);
    // The variable may come out as 2 or 3, so the test takes either and works out the expected
    // creatures from it further down.
    const std::int32_t reinforcements = variable("reinforcements").value();
    EXPECT_TRUE(reinforcements == 2 || reinforcements == 3) << reinforcements;

    checkAt(0.0);
    EXPECT_EQ(scenario().raceImmobileActors(1).size(), 2u) << "a tower and the shrine";
    EXPECT_EQ(scenario().raceImmobileActors(2).size(), 1u);
    EXPECT_EQ(scenario().race(1).aiProfileName(), "duellist");
    EXPECT_EQ(scenario().race(2).aiProfileName(), "duellist");
    // At 30 s chaos changes from duellist to warden, which shows that a later rule overrides the
    // profile given at the start.
    checkAt(30.0);
    EXPECT_EQ(scenario().race(2).aiProfileName(), "warden");
    checkAt(60.0);
    // With 3 the list holds the wizard and three wolves, 1 + 3 = 4; with 2 the wolves stay away
    // and the wizard is alone.
    EXPECT_EQ(classes(2).size(), reinforcements == 3 ? 4u : 1u) << "three wolves beside the wizard when due";
    EXPECT_EQ(sheet.outcome(), VLLogScoreSheet::NOT_CONCLUDED);
    // The outcome was still open at 60 s, so the victory found at 62 s follows from the chaos
    // wizard's removal, whether or not wolves are left.
    delete pChaos;
    checkAt(62.0);
    EXPECT_EQ(sheet.outcome(), VLLogScoreSheet::VICTORY);
    scenario().setScoreSheet(nullptr);
}

TEST_F(ActorActions, ALockedActorIsNotUsedUntilUnlocked)
{
    std::unique_ptr<SimAction> pMake = parse(createBlock("actor_type shrine\nposition 10 6\n"));
    // The shrine has to stand before the other blocks are parsed, because an actor reference is
    // resolved during parsing: actor() below already gives the shrine before any of those actions
    // has been performed.
    perform(*pMake);
    ASSERT_EQ(scenario().raceImmobileActors(2).size(), 1u);
    auto* pShrine = dynamic_cast<VLLogImmobileActor*>(scenario().raceImmobileActors(2).front());
    ASSERT_NE(pShrine, nullptr);
    const std::string shrine = "actor\n{\nrace chaos\nclass shrine\n}\n";
    std::unique_ptr<SimAction> pLock = parse("use_actor u always\n{\n" + shrine + "lock\n}\n");
    std::unique_ptr<SimAction> pUse = parse("use_actor u always\n{\n" + shrine + "}\n");
    // This block refers to the shrine by name where the others go by class, and it must reach the
    // same actor, or the shrine would stay locked.
    std::unique_ptr<SimAction> pUnlock = parse("use_actor u always\n{\nactor\n{\nrace chaos\nname shrine\n}\nunlock\n}\n");
    EXPECT_EQ(dynamic_cast<VLLogActionUseActor&>(*pUse).actor(), pShrine);
    perform(*pLock);
    EXPECT_TRUE(pShrine->isLocked());
    // A use of a locked actor is lost, not kept for later: after the unlocking the same action has
    // to be performed again before the shrine counts as used.
    perform(*pUse);
    EXPECT_FALSE(pShrine->isUsed());
    perform(*pUnlock);
    perform(*pUse);
    EXPECT_TRUE(pShrine->isUsed());

    // The capture encloses the parsing alone, so the messages are those of this one block. An
    // instance gives neither race nor class nor name, and both gaps are reported in one pass. The
    // action is made all the same, without an actor, and performing it must be harmless.
    testing::internal::CaptureStderr();
    std::unique_ptr<SimAction> pNone = parse("use_actor u always\n{\nactor\n{\ninstance gate_1\n}\n}\n");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("race not specified"), std::string::npos) << errors;
    EXPECT_NE(errors.find("class or name not specified"), std::string::npos) << errors;
    EXPECT_EQ(dynamic_cast<VLLogActionUseActor&>(*pNone).actor(), nullptr);
    perform(*pNone);

    // An actor that is no wizard keeps what it has.
    makeMobile("goblin", 8.0f, 8.0f, RACE_2);
    std::unique_ptr<SimAction> pRemove = parse(
        "remove_from_portmanteau r always\n{\nactor\n{\nname goblin\nrace chaos\n}\ningredient toadstool\n}\n");
    perform(*pRemove);
    // A block without an actor is enough here, since only the mode has to come through the save.
    std::unique_ptr<SimAction> pLockNothing = parse("use_actor u always\n{\nlock\n}\n");
    std::unique_ptr<SimAction> pRead = roundTrip(*pLockNothing);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(dynamic_cast<VLLogActionUseActor&>(*pRead).mode(), VLLogActionUseActor::LOCK);
    // The persistence object is shared by the whole test program, so what the load registered is
    // cleared before another test can meet it.
    VLLogPersistence::instance().clearLoadRegistrations();
}
