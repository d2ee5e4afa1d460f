// The follow operation on the demo level: the follow band of a linked and an unlinked follower,
// a follow of oneself, finish on reach with the clearances of both actors, the give-up time, the
// reach callback and its saved form; and the blockage answers that give follow and attack orders.

#include "game/logic/orders/followoperation.hpp"

#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/tests/fightfixture.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/navcallbacks.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/vec2.hpp"
#include "navigation/followactor.hpp"
#include "navigation/mobileactor.hpp"
#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

using ordtest::FightWorldTest;

namespace
{
// Registers the two order classes that the save test writes and reads, and gives the tests a way
// to change the goblin's class data and to measure the space between two actors.
class FollowTest : public FightWorldTest
{
protected:
    void SetUp() override
    {
        FightWorldTest::SetUp();
        Persistence::instance().registerClass<VLLogFollowOperation>();
        Persistence::instance().registerClass<VLLogMoveToOperation>();
    }

    // The goblin's clearance in the test's copy of the class data.
    static void goblinClearance(const char* clearance)
    {
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // The search for the clearance starts at the goblin's own block, so a class listed earlier
        // keeps its value. Without either word the replace below throws out_of_range.
        const std::size_t at = text.find("class goblin");
        const std::size_t line = text.find("clearance", at);
        text.replace(line, text.find('\n', line) - line, std::string("clearance ") + clearance + " 0.6");
        // The output stream is a temporary: it is flushed and closed at the end of this statement,
        // so the new text is in the file before the reload.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
    }

    // The gap between the two clearance circles.
    float gap(const VLLogMobileActor& a, const VLLogMobileActor& b) const
    {
        // Centre distance less both radii, so touching circles give 0 and overlapping ones a
        // negative gap.
        return distance2d(a, b) - a.physicalData().clearance() - b.physicalData().clearance();
    }
};
} // namespace

// Runs the same walk twice, with and without the link. The leader goes 30 to the east while the
// follower, starting about 2.83 away, has to stay inside its band.
TEST_F(FollowTest, ALinkedFollowerKeepsOneToThreeFromItsLeaderAnUnlinkedOneOneToFourPointSevenFive)
{
    struct Case
    {
        bool noLink;
        float maxGap;
    };
    for (const Case c : {Case{false, 3.0f}, Case{true, 4.75f}})
    {
        VLLogMobileActor* pLeader = mobile("goblin", 10.0f, 10.0f);
        VLLogMobileActor* pFollower = mobile("goblin", 8.0f, 12.0f);
        auto* pFollow = new VLLogFollowOperation(pFollower, pLeader, c.noLink);
        // The queue takes the order over. The test keeps the pointer merely to compare it with the
        // queue's front later, and never deletes it.
        ASSERT_TRUE(VLLogIOperationsMinister::tryIssue(pFollower, pFollow, 0));
        EXPECT_EQ(pLeader->hasFollower(pFollower), !c.noLink);
        // The band is read from the navigation actor's destination, which shows that the order
        // handed its limits on to the navigation.
        const auto* pBand = dynamic_cast<const NavFollowActor*>(&*pFollower->navActor().destination());
        ASSERT_NE(pBand, nullptr);
        EXPECT_FLOAT_EQ(pBand->minDistance(), 1.0f);
        EXPECT_FLOAT_EQ(pBand->maxDistance(), c.maxGap);
        pLeader->giveOrder(new VLLogMoveToOperation(pLeader, MexPoint3d(40.0f, 10.0f, groundAt(40.0f, 10.0f)),
                                                    false, -1.0f),
                           0);
        // Both start values lie outside the expected band, so the first sample replaces them.
        float least = 100.0f;
        float most = 0.0f;
        const double start = now_;
        while (now_ < start + 20.0)
        {
            step();
            // The first three seconds are not measured: the leader is setting off and the follower
            // still has to settle into its band.
            if (now_ < start + 3.0)
                continue;
            least = std::min(least, gap(*pFollower, *pLeader));
            most = std::max(most, gap(*pFollower, *pLeader));
        }
        // With the slack, the linked follower may range from 0.9 to 3.25 and the unlinked one from
        // 0.9 to 5.0.
        EXPECT_GE(least, 1.0f - 0.1f) << c.maxGap;
        EXPECT_LE(most, c.maxGap + 0.25f) << c.maxGap;
        EXPECT_GT(distance2d(*pLeader, *pFollower), 0.0f);
        EXPECT_EQ(pFollower->strategyQueue().front(), pFollow) << "following goes on";
        // The queue is cleared while both actors still exist, so the leader can be asked whether
        // the link has gone.
        pFollower->strategyQueue().clear();
        EXPECT_FALSE(pLeader->hasFollower(pFollower)) << "the link goes with the order";
        EXPECT_FALSE(pFollower->isMoving());
        delete pFollower;
        delete pLeader;
    }
}

// The self-follow is accepted, yet it leaves neither an order in the queue nor a link, although a
// link was asked for.
TEST_F(FollowTest, AFollowOfOneselfEndsAtStartAndAGiveUpTimeEndsItThatLater)
{
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f);
    EXPECT_TRUE(VLLogIOperationsMinister::tryIssue(pGoblin, new VLLogFollowOperation(pGoblin, pGoblin, false), 0));
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
    EXPECT_FALSE(pGoblin->hasFollower(pGoblin));

    VLLogMobileActor* pLeader = mobile("goblin", 20.0f, 10.0f);
    auto* pFollow = new VLLogFollowOperation(pGoblin, pLeader, true);
    // The give-up time is a point in world time, not a duration, so the three seconds are added to
    // the current time.
    const double given = worldTimeNow();
    pFollow->setGiveUpTime(given + 3.0);
    pGoblin->giveOrder(pFollow, 0);
    ASSERT_TRUE(runUntil(now_ + 6.0, [&] { return pGoblin->strategyQueue().isEmpty(); }));
    // The end is noticed on a frame, so it may come one 0.05 s step late; the extra 0.001 covers
    // rounding.
    EXPECT_NEAR(worldTimeNow() - given, 3.0, 0.051);
}

TEST_F(FollowTest, FinishOnReachCountsBothClearances)
{
    struct Case
    {
        const char* clearance;
        float reach;
    };
    for (const Case c : {Case{"0.5", 6.0f}, Case{"1.0", 7.0f}})
    {
        // The class data is changed before this round's goblins are made.
        goblinClearance(c.clearance);
        VLLogMobileActor* pLeader = mobile("goblin", 10.0f, 10.0f);
        VLLogMobileActor* pFollower = mobile("goblin", 30.0f, 10.0f);
        auto* pFollow = new VLLogFollowOperation(pFollower, pLeader, true);
        // With this flag the follow ends on reach; without it, as in the band test, it goes on.
        pFollow->setFlag(true);
        pFollower->giveOrder(pFollow, 0);
        float lastDistance = distance2d(*pLeader, *pFollower);
        ASSERT_TRUE(runUntil(now_ + 20.0, [&] {
            // Recorded only while the order is still queued, so the value left at the end belongs
            // to the last frame before the finish.
            if (!pFollower->strategyQueue().isEmpty())
                lastDistance = distance2d(*pLeader, *pFollower);
            return pFollower->strategyQueue().isEmpty();
        })) << c.clearance;
        // Tested once a second: within the last second's walk of the reach.
        EXPECT_LT(lastDistance, c.reach) << c.clearance;
        // The lower bounds come to 6.0 - 2.1 = 3.9 and 7.0 - 2.1 = 4.9.
        EXPECT_GT(lastDistance, c.reach - 2.0f * 1.05f) << c.clearance;
        delete pFollower;
        delete pLeader;
    }
}

TEST_F(FollowTest, TheReachCallbackIsCalledOnceAndALoadedFollowThatHadOneEndsAtStart)
{
    VLLogMobileActor* pLeader = mobile("goblin", 10.0f, 10.0f);
    // The centres are 1.5 apart, so the reach of 2.0 is met before any step is taken.
    VLLogMobileActor* pFollower = mobile("goblin", 11.5f, 10.0f);
    int calls = 0;
    auto* pFollow = new VLLogFollowOperation(pFollower, pLeader, [&calls] { ++calls; }, 2.0f);
    EXPECT_FALSE(pFollow->followerLink());
    pFollow->setGiveUpTime(123.0);
    pFollower->giveOrder(pFollow, 0);
    // No frame has run since the order was given: giving it already does the first update, which
    // calls back and ends it.
    EXPECT_EQ(calls, 1) << "within 2.0 plus both clearances at the first update";
    EXPECT_TRUE(pFollower->strategyQueue().isEmpty());

    auto* pSaved = new VLLogFollowOperation(pFollower, pLeader, [&calls] { ++calls; }, 2.0f);
    pSaved->setGiveUpTime(123.0);
    // Given with 1 instead of 0, this order stays in the queue without calling back, so it can be
    // saved as it stands.
    pFollower->giveOrder(pSaved, 1);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pFollower));
    // Kept because both goblins are deleted before the load; the leader comes back with the
    // follower's bytes under the same id.
    const std::uint32_t leaderId = pLeader->clientData();
    pFollower->strategyQueue().clear();
    delete pFollower;
    delete pLeader;
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // The physical side is fixed up before the logical load is finished, and only then are the
    // order's target and follower looked at.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_EQ(pRead->strategyQueue().size(), 1u);
    auto* pLoaded = dynamic_cast<VLLogFollowOperation*>(pRead->strategyQueue().front());
    ASSERT_NE(pLoaded, nullptr);
    // A function object is not in the saved form, so the loaded order remembers just that it had
    // one and ends instead of following on.
    EXPECT_TRUE(pLoaded->finishAtStart());
    EXPECT_FALSE(pLoaded->hasReachCallback());
    EXPECT_DOUBLE_EQ(pLoaded->giveUpTime(), 123.0);
    EXPECT_FLOAT_EQ(pLoaded->distance(), 2.0f);
    ASSERT_TRUE(pLoaded->hasTarget());
    EXPECT_EQ(pLoaded->target()->clientData(), leaderId);
    EXPECT_EQ(pLoaded->follower(), pRead);
    pRead->update(0.0, 0);
    EXPECT_TRUE(pRead->strategyQueue().isEmpty()) << "ended at its start";
    EXPECT_EQ(calls, 1) << "without calling";
    VLLogActor* pReadLeader = &VLLogScenarioImpl::instance().actor(leaderId);
    delete pReadLeader;
    deleteWithProcess(pRead);
}

TEST_F(FollowTest, ABlockedActorIsFollowedByAlliesThatCannotStepAsideAndOtherwiseAttacksAnEnemy)
{
    VLLogMobileActor* pWalker = mobile("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pEnemy = mobile("goblin", 11.0f, 10.0f, RACE_2);
    VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    VLLogNavCallbacks callbacks;
    // A busy ally neither steps aside nor follows: the enemy behind it is attacked.
    VLLogMobileActor* pBusy = mobile("goblin", 10.0f, 11.0f);
    pBusy->giveOrder(new VLLogMoveToOperation(pBusy, MexPoint3d(10.0f, 30.0f, 0.0f), false, -1.0f), 0);
    // Blockers and directions are listed in the same order: the ally lies along +y from the walker
    // and the enemy along +x. No frame is run, so the attack checked below comes from this call
    // itself.
    EXPECT_EQ(callbacks.resolveBlockage(pWalker->clientData(), {pBusy->clientData(), pEnemy->clientData()},
                                        {MexVec2(0.0f, 1.0f), MexVec2(1.0f, 0.0f)}),
              NavLogicCallbacks::RESOLVED);
    EXPECT_EQ(pWalker->strategyQueue().currentTarget(), pEnemy);
    EXPECT_TRUE(pWalker->strategyQueue().currentOperationIs(VLLogOperationType::ATTACK));
}
