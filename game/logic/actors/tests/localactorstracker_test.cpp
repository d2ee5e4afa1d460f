// The local actors tracker among demo creatures made on the demo level: who is listed and in
// which order, the 0.1 s refresh, a deleted actor leaving the list at once; and the corpse's
// choice of an eater among the tracked goblins.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/standingfixture.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"

#include <vector>

namespace acttest
{
namespace
{
class TrackerTest : public StandingWorldTest
{
protected:
    // A creature of the class made by the maker at (x, y) on the ground.
    VLLogMobileActor* creature(const std::string& className, VLPhysRace race, float x, float y)
    {
        VLLogMobileActor* pActor = nullptr;
        VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), className,
                                           MexTransform3d(MexPoint3d(x, y, 0.0f)), 30, VLLogActor::CREATURE, &pActor);
        EXPECT_NE(pActor, nullptr) << className;
        return pActor;
    }
    static std::vector<const VLLogActor*> listed(VLLogILocalActorsTracker& tracker)
    {
        std::vector<const VLLogActor*> actors;
        for (const VLLogActorDistance& entry : tracker.actors())
            actors.push_back(&entry.actor());
        return actors;
    }
};
} // namespace

TEST_F(TrackerTest, ARadiusListsItsRacesMobileActorsByTravelTimeOrDistanceAndNothingImmobile)
{
    // Around (1, 1) on the demo level: goblins (speed 2) at 3 and 8, a wolf (speed 4) at 12, a
    // goblin 25 away, a goblin of race 0 at 2 and the shrine.
    VLLogMobileActor* pNear = creature("goblin", RACE_1, 4.0f, 1.0f);
    VLLogMobileActor* pMiddle = creature("goblin", RACE_1, 9.0f, 1.0f);
    VLLogMobileActor* pWolf = creature("wolf", RACE_2, 1.0f, 13.0f);
    creature("goblin", RACE_1, 19.0f, 19.0f);
    VLLogMobileActor* pWorlds = creature("goblin", NO_RACE, 1.0f, 3.0f);
    makeImmobile("shrine", RACE_1, 3.0f, 7.0f);

    VLLogILocalActorsTracker byTime(0, MexPoint2d(1.0f, 1.0f), 20.0f, 1);
    EXPECT_EQ(listed(byTime), (std::vector<const VLLogActor*>{pNear, pWolf, pMiddle}))
        << "12 / 4 comes before 8 / 2; race 0 and the shrine are not listed";
    ASSERT_FALSE(byTime.isEmpty());
    EXPECT_FLOAT_EQ(byTime.actors().front().sqrDistance(), 9.0f);
    VLLogILocalActorsTracker byDistance(0, MexPoint2d(1.0f, 1.0f), 20.0f, 0);
    EXPECT_EQ(listed(byDistance), (std::vector<const VLLogActor*>{pNear, pMiddle, pWolf}));
    VLLogILocalActorsTracker ofRace1(RACE_1, MexPoint2d(1.0f, 1.0f), 20.0f, 0);
    EXPECT_EQ(listed(ofRace1), (std::vector<const VLLogActor*>{pWorlds, pNear, pMiddle})) << "race 1 and race 0";
    EXPECT_TRUE(byTime.isInRange(MexPoint3d(21.0f, 1.0f, 9.0f))) << "on the radius";
    EXPECT_FALSE(byTime.isInRange(MexPoint3d(21.01f, 1.0f, 0.0f)));
}

TEST_F(TrackerTest, TheListIsRebuiltAtMostEveryTenthOfASecondAndADeletedActorLeavesAtOnce)
{
    at(20.0);
    VLLogMobileActor* pFirst = creature("goblin", RACE_1, 4.0f, 1.0f);
    VLLogILocalActorsTracker tracker(0, MexPoint2d(1.0f, 1.0f), 20.0f, 2.0f, 1);
    EXPECT_EQ(listed(tracker).size(), 1u);
    EXPECT_NEAR(tracker.nextRefreshTime(), 20.1, 1e-6);
    VLLogMobileActor* pSecond = creature("goblin", RACE_1, 1.0f, 7.0f);
    at(20.05);
    EXPECT_EQ(listed(tracker).size(), 1u) << "not yet refreshed";
    at(20.101);
    EXPECT_EQ(listed(tracker), (std::vector<const VLLogActor*>{pFirst, pSecond}));
    EXPECT_FALSE(tracker.isApproachedByRace(RACE_1));

    at(20.12);
    delete pFirst;
    EXPECT_DOUBLE_EQ(tracker.nextRefreshTime(), 0.0);
    EXPECT_EQ(listed(tracker), (std::vector<const VLLogActor*>{pSecond})) << "rebuilt by the query";
    EXPECT_NEAR(tracker.nextRefreshTime(), 20.22, 1e-6);
}

TEST_F(TrackerTest, ACorpseSendsTheMostHurtCarrionEaterAndOfEqualsTheQuickest)
{
    at(10.0);
    VLLogMobileActor* pVictim = creature("goblin", RACE_2, 3.0f, 3.0f);
    VLLogMobileActor* pFar = creature("goblin", RACE_1, 9.0f, 3.0f);
    VLLogMobileActor* pNear = creature("goblin", RACE_1, 5.0f, 3.0f);
    VLLogMobileActor* pWhole = creature("goblin", RACE_1, 4.0f, 3.0f);
    VLLogMobileActor* pWolf = creature("wolf", RACE_1, 3.0f, 5.0f);
    pVictim->takeDamage(30, RACE_1, false);
    ASSERT_TRUE(pVictim->hasCorpse());
    VLLogCorpse& corpse = pVictim->corpse();
    pWolf->takeDamage(10, RACE_2, false);
    EXPECT_EQ(corpse.chooseEater(), nullptr) << "the goblins are whole, the wolf eats no carrion";

    // Hurt without a blow: a flinching actor is held and not free to go and eat.
    pFar->setHitPoints(pFar->maxHitPoints() - 8);
    pNear->setHitPoints(pNear->maxHitPoints() - 5);
    at(10.2);
    EXPECT_EQ(corpse.chooseEater(), pFar) << "the more hurt";
    pNear->setHitPoints(pNear->maxHitPoints() - 8);
    at(10.4);
    EXPECT_EQ(corpse.chooseEater(), pNear) << "of equals the quicker to reach it";

    // As hurt and as near on the other side, found first by the space but of a later world id.
    VLLogMobileActor* pMirror = creature("goblin", RACE_1, 1.0f, 3.0f);
    pMirror->setHitPoints(pMirror->maxHitPoints() - 8);
    ASSERT_GT(pMirror->clientData(), pNear->clientData());
    at(10.6);
    EXPECT_EQ(corpse.chooseEater(), pNear) << "of equals in time the lower world id";
    static_cast<void>(pWhole);
}
} // namespace acttest
