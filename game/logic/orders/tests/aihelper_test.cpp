// The AI's shared queries on the demo level: race masks by disposition, the actors near a point
// (mobile bodies and an immobile actor standing on the shrine's obstacles), switching actors off
// and on, the nearest hostile that a race sees, the free-space tests and the race-mask filter.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"
#include "game/logic/spells/racemaskfilter.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/obstaclesetbuilder.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "terrain/levelingame.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/loading/obstaclefilereader.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using scntest::TestActor;

// A test actor that a race sees only while told so.
class SightedActor : public TestActor
{
public:
    using TestActor::TestActor;
    // The race asked about is ignored: one flag hides the actor from whichever race looks.
    bool isSeenByRace(VLPhysRace) const override { return seen; }
    bool seen = true;
};

// The client data serves as the world id of an actor. The order of the list is kept, so comparing
// ids also checks the order in which a query answers.
std::vector<std::uint32_t> idsOf(const ctl_pvector<VLLogActor>& actors)
{
    std::vector<std::uint32_t> ids;
    for (const VLLogActor* pActor : actors)
        ids.push_back(pActor->clientData());
    return ids;
}

class AIHelperTest : public scntest::WorldTest
{
protected:
    // The scene is made on the root and the level is loaded into the scene, so they come in this
    // order. Navigation is set up last, once the game data know the planet path and the level.
    void SetUp() override
    {
        WorldTest::SetUp();
        pRoot_ = std::make_unique<W4dRoot>(1);
        pScene_ = std::make_unique<W4dScene>(pRoot_.get());
        pLevel_ = scntest::loadDemoLevel(testsupport::demoDir(), pScene_.get());
        ASSERT_TRUE(pLevel_->hasTerrain());
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel_.get());
        ASSERT_TRUE(scenario.setUpNavigation());
    }
    // Undoes SetUp from the far end: the obstacles go first, then the base takes its world down
    // while level, scene and root still exist, and these three follow in reverse order of their
    // making.
    void TearDown() override
    {
        obstacles_.clear();
        WorldTest::TearDown();
        pLevel_.reset();
        pScene_.reset();
        pRoot_.reset();
    }

    // An actor of the class at (x, y, z), registered: a mobile actor with its navigation body, or
    // an immobile one standing on the obstacles of the demo shrine.
    VLLogActor* place(const std::string& className, std::int32_t race, float x, float y, float z = 0.0f)
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        const VLPhysDataParser& parser = VLPhysDataParser::instance();
        const MexTransform3d at(MexPoint3d(x, y, z));
        W4dEntity* pEntity = entityOf(className);
        const auto physRace = static_cast<VLPhysRace>(race);
        // A class with neither a mobile class entry nor wizard data counts as immobile, which is
        // how "shrine" ends up in this branch.
        if (!parser.hasMobileClass(className) && !parser.wizardObjectData(className))
        {
            // The entity is put in its place before its obstacles are made from it below.
            pEntity->globalTransform(at);
            auto* pActor = new SightedActor(&scenario.raceProcess(race), new VLPhysImmobileActor(pEntity, physRace),
                                            at, VLLogActor::ARTIFACT);
            scenario.addActor(pActor);
            // The holder is kept until TearDown, so the obstacles stay in the navigation for the
            // whole test.
            obstacles_.emplace_back(shrineObstaclesOn(*pEntity));
            return pActor;
        }
        // Wizard data decide the type: "wizard_law" becomes a WIZARD, on which the tests of the
        // exclusion flags rely, and "goblin" a CREATURE.
        const VLLogActor::ActorType type = parser.wizardObjectData(className) ? VLLogActor::WIZARD : VLLogActor::CREATURE;
        auto* pActor = new VLLogMobileActor(&scenario.raceProcess(race), new VLPhysMobileActor(pEntity, physRace), at,
                                            type);
        scenario.addActor(pActor);
        return pActor;
    }
    VLLogMobileActor* mobile(const std::string& className, std::int32_t race, float x, float y, float z = 0.0f)
    {
        // The result is null for an immobile class, so callers that dereference it must name a
        // mobile one.
        return dynamic_cast<VLLogMobileActor*>(place(className, race, x, y, z));
    }
    // A creature of the class that the test says a race sees or not; no navigation body.
    SightedActor* sighted(std::int32_t race, float x, float y)
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        W4dEntity* pEntity = entityOf("goblin");
        auto* pActor = new SightedActor(&scenario.raceProcess(race),
                                        new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(race)),
                                        MexTransform3d(MexPoint3d(x, y, 0.0f)), VLLogActor::CREATURE);
        scenario.addActor(pActor);
        return pActor;
    }

    // A point on the ground.
    static MexPoint3d ground(float x, float y)
    {
        // The height comes from the terrain of the navigation, so SetUp must have finished before
        // this is called.
        return MexPoint3d(x, y, VLLogScenarioImpl::instance().navigation().terrain().height(x, y));
    }

    static NavObstacleHolder* shrineObstaclesOn(W4dEntity& entity)
    {
        // The obstacle file is read into the entity's own space data first, because the builder is
        // given only the entity and the navigation. The holder it returns belongs to the caller.
        W4dObstacleFileReader reader;
        EXPECT_TRUE(reader.read(entity.entityImpl().spaceDataForEdit(),
                                SysPathName((testsupport::demoDir() / "models/shrine.nav").string())));
        return NavObstacleSetBuilder().make(entity, VLLogScenarioImpl::instance().navigation());
    }

    std::unique_ptr<W4dRoot> pRoot_;
    std::unique_ptr<W4dScene> pScene_;
    std::unique_ptr<LevelInGame> pLevel_;
    std::vector<std::unique_ptr<NavObstacleHolder>> obstacles_;
};

// Around (15, 6) on the open grass east of the pond, within 5: race 1 asks; race 2 is its
// enemy, race 3 its ally, race 0 the world's.
class ActorsNearTest : public AIHelperTest
{
protected:
    void SetUp() override
    {
        // The base must run first, since the dispositions and actors below need its scenario and
        // navigation. Measured from (15, 6), ally, world and own stand 1 away, east and west 2 and
        // the wizard 2.5. The far goblin at 6 lies beyond the radius of 5.
        AIHelperTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.setDisposition(1, 2, Disposition::ENEMY);
        scenario.setDisposition(1, 3, Disposition::ALLY);
        // Made with mobile and not place, because the deactivation test needs the navigation body
        // that only a mobile actor offers.
        ally = mobile("goblin", 3, 15.0f, 7.0f);
        world = place("goblin", 0, 16.0f, 6.0f);
        own = place("goblin", 1, 14.0f, 6.0f);
        // Equal distances: the second made (the higher id) comes nearer in the grid's order.
        east = place("goblin", 2, 17.0f, 6.0f);
        west = place("goblin", 2, 13.0f, 6.0f);
        wizard = place("wizard_law", 2, 15.0f, 8.5f);
        shrine = place("shrine", 2, 15.0f, 3.0f);
        far = place("goblin", 2, 9.0f, 6.0f);
    }

    // The defaults leave nobody out by id or by kind, and an empty mask leaves out no race, so a
    // test passes only the restriction it is about.
    static std::vector<std::uint32_t> near(const NavRaceMask& mask, std::uint32_t excluded = 0, std::int32_t flags = 0)
    {
        return idsOf(VLLogAIHelper::actorsNear(centre, 5.0f, mask, excluded, flags));
    }
    static std::uint32_t id(const VLLogActor* pActor) { return pActor->clientData(); }

    static inline const MexPoint3d centre{15.0f, 6.0f, 0.0f};
    VLLogMobileActor* ally = nullptr;
    VLLogActor* world = nullptr;
    VLLogActor* own = nullptr;
    VLLogActor* east = nullptr;
    VLLogActor* west = nullptr;
    VLLogActor* wizard = nullptr;
    VLLogActor* shrine = nullptr;
    VLLogActor* far = nullptr;
};
} // namespace

TEST_F(AIHelperTest, RaceMasksFollowTheDispositions)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Bit n stands for race n. 0x1F6 is 1 1111 0110 in binary: bits 1, 2 and 4 to 8, so race 3
    // itself and race 0 are left out and seven races remain.
    EXPECT_EQ(VLLogAIHelper::otherRacesMask(3), NavRaceMask(0x1F6u));
    EXPECT_EQ(VLLogAIHelper::otherRacesMask(3).count, 7u);

    // Race 1 toward 2 ALLY, 3 PARTY_MEMBER, 4 NEUTRAL, 5 ENEMY, 6 to 8 NEUTRAL (the default),
    // itself SAME_RACE; race 0's own view plays no part.
    scenario.setDisposition(1, 2, Disposition::ALLY);
    scenario.setDisposition(1, 3, Disposition::PARTY_MEMBER);
    scenario.setDisposition(1, 5, Disposition::ENEMY);
    // Race 0 is made an ally on purpose: the friendly mask must still lack bit 0 and the
    // non-friendly mask must still have it.
    scenario.setDisposition(1, 0, Disposition::ALLY);
    // The literals read from the right, starting at race 0. In 1 1101 1111 only bit 5 is clear,
    // which is the one race that was made an enemy.
    const struct
    {
        const char* what;
        NavRaceMask mask;
        std::uint32_t bits;
    } cases[] = {
        {"friendly: itself, 2 and 3, never 0", VLLogAIHelper::friendlyRaceMask(1), 0b0000'1110u},
        {"non-friendly: 0, then 4 to 8", VLLogAIHelper::nonFriendlyRaceMask(1), 0b1'1111'0001u},
        {"non-enemy: 0, then all but 5", VLLogAIHelper::nonEnemyRaceMask(1), 0b1'1101'1111u},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.mask.mask, c.bits) << c.what;
        // A mask carries its count beside its bits. The expected count comes from a mask built
        // from the literal, so a helper that sets bits without keeping the count in step is
        // caught.
        EXPECT_EQ(c.mask.count, NavRaceMask(c.bits).count) << c.what;
    }

    // Only the first 14 characters, the join of the first two lines and the ending are compared.
    // What is printed between them may change without breaking the test.
    std::ostringstream text;
    const VLLogAIHelper helper;
    text << helper;
    EXPECT_EQ(text.str().substr(0, 14), "VLLogAIHelper ");
    EXPECT_NE(text.str().find(" start\nVLLogAIHelper "), std::string::npos) << text.str();
    EXPECT_EQ(text.str().substr(text.str().size() - 5), " end\n");
}

TEST_F(ActorsNearTest, NearestFirstEqualDistancesByWorldId)
{
    // The order expected of the equally distant pair rests on east having the lower id, so this is
    // settled before anything is compared.
    ASSERT_LT(id(east), id(west));
    const std::vector<std::uint32_t> all = {id(ally), id(world), id(own), id(east), id(west), id(wizard), id(shrine)};
    EXPECT_EQ(near(NavRaceMask()), all) << "the far goblin is outside; the shrine is found by its obstacles";

    // The ally is the first of the full list, so dropping the first element gives the answer
    // expected when its id is excluded.
    std::vector<std::uint32_t> withoutAlly(all.begin() + 1, all.end());
    EXPECT_EQ(near(NavRaceMask(), id(ally)), withoutAlly) << "the excluded world id";
}

TEST_F(ActorsNearTest, FlagsLeaveOutKinds)
{
    // A wizard is a mobile actor too, so EXCLUDE_MOBILE alone already drops it and adding
    // EXCLUDE_WIZARDS changes nothing. The shrine is the one actor here that EXCLUDE_IMMOBILE
    // removes.
    const struct
    {
        std::int32_t flags;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {VLLogAIHelper::EXCLUDE_MOBILE, {id(shrine)}},
        {VLLogAIHelper::EXCLUDE_IMMOBILE, {id(ally), id(world), id(own), id(east), id(west), id(wizard)}},
        {VLLogAIHelper::EXCLUDE_WIZARDS, {id(ally), id(world), id(own), id(east), id(west), id(shrine)}},
        {VLLogAIHelper::EXCLUDE_MOBILE | VLLogAIHelper::EXCLUDE_WIZARDS, {id(shrine)}},
        {7, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(near(NavRaceMask(), 0, c.flags), c.expected) << "flags " << c.flags;
}

TEST_F(ActorsNearTest, DispositionQueriesNeverAnswerTheWorldsRace)
{
    const MexPoint3d& at = centre;
    // The enemies of race 1 are the four actors of race 2 within reach, and they keep the order of
    // nearest first. Neither this query nor the allied one answers the goblin of race 0.
    EXPECT_EQ(idsOf(VLLogAIHelper::enemyActorsNear(1, at, 5.0f, 0, 0)),
              (std::vector<std::uint32_t>{id(east), id(west), id(wizard), id(shrine)}));
    EXPECT_EQ(idsOf(VLLogAIHelper::enemyActorsNear(1, at, 5.0f, 0, VLLogAIHelper::EXCLUDE_IMMOBILE)),
              (std::vector<std::uint32_t>{id(east), id(west), id(wizard)}));
    EXPECT_EQ(idsOf(VLLogAIHelper::alliedActorsNear(1, at, 5.0f, 0, 0)),
              (std::vector<std::uint32_t>{id(ally), id(own)}))
        << "its own race is SAME_RACE; the enemy's shrine is left out by its obstacles' actor";
    // The non-hostile query does answer race 0, unlike the enemy and allied queries: the world's
    // goblin stands between ally and own, all three at distance 1.
    EXPECT_EQ(idsOf(VLLogAIHelper::nonHostileActorsNear(1, at, 5.0f)),
              (std::vector<std::uint32_t>{id(ally), id(world), id(own)}));
    // Dispositions have a direction. SetUp only set how race 1 regards the others, so race 3 has
    // no enemies even though race 1 calls it an ally.
    EXPECT_EQ(idsOf(VLLogAIHelper::enemyActorsNear(3, at, 5.0f, 0, 0)), std::vector<std::uint32_t>{})
        << "race 3 is neutral toward everyone";
}

TEST_F(ActorsNearTest, ADeactivatedActorIsOutOfTheWorldUntilReactivated)
{
    SimTime& clock = SimManager::instance().simTime();
    // The clock is stopped at 40 so that the times compared below are exact.
    clock.pause();
    clock.time(40.0);
    VLLogAIHelper::deactivateActor(*ally);
    EXPECT_FALSE(ally->isActive());
    EXPECT_FALSE(ally->pEntity()->visible());
    EXPECT_TRUE(ally->isImmuneNow());
    EXPECT_TRUE(ally->isThinkDelayed());
    // Deactivation makes the actor immune for 1000000 from now: 40 + 1000000 = 1000040.
    EXPECT_DOUBLE_EQ(ally->immuneUntil(), 1000040.0);
    const std::vector<std::uint32_t> answered = near(NavRaceMask());
    EXPECT_EQ(std::count(answered.begin(), answered.end(), id(ally)), 0);
    // Seven actors lie within the radius, and without the ally six are left.
    EXPECT_EQ(answered.size(), 6u);
    // The reference is taken once and read again after the reactivation, so both checks look at
    // the same body.
    const NavMobileActorImpl& body = ally->navActor().impl();
    EXPECT_FALSE(body.synchronised()) << "the navigation body stopped";

    // Put somewhere else while switched off: the body takes the entity's place again.
    const MexPoint3d moved(15.2f, 6.9f, 0.0f);
    // Only the entity is moved. The stopped body does not follow, so the position checked below
    // can only have come from the reactivation.
    ally->pEntity()->globalTransform(MexTransform3d(moved));
    VLLogAIHelper::reactivateActor(*ally);
    EXPECT_TRUE(body.synchronised());
    EXPECT_NEAR(ally->navActor().position().x(), moved.x(), 1e-5f);
    EXPECT_NEAR(ally->navActor().position().y(), moved.y(), 1e-5f);
    EXPECT_TRUE(ally->isActive());
    EXPECT_TRUE(ally->pEntity()->visible());
    EXPECT_FALSE(ally->isImmuneNow());
    EXPECT_FALSE(ally->isThinkDelayed());
    // The immunity now ends at the present time, 40, and an end equal to now no longer counts as
    // immune.
    EXPECT_DOUBLE_EQ(ally->immuneUntil(), 40.0);
    // At (15.2, 6.9) the ally is about 0.92 from the centre, nearer than the two others at 1, so
    // it must come first again.
    EXPECT_EQ(near(NavRaceMask()).front(), id(ally));
}

TEST_F(AIHelperTest, NearestVisibleHostileTakesTheNearestSeenOneInRaceOrder)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scenario.setDisposition(1, 2, Disposition::ENEMY);
    scenario.setDisposition(1, 4, Disposition::ENEMY);
    // The seeker stands at (5, 9). The neutral goblin of race 3 is 0.5 away and the unseen enemy
    // 1, while the two enemies that can be seen are both 1.5 away.
    SightedActor* pSeeker = sighted(1, 5.0f, 9.0f);
    sighted(3, 5.0f, 9.5f);
    sighted(2, 6.0f, 9.0f)->seen = false;
    SightedActor* pSecond = sighted(4, 5.0f, 10.5f);
    // Made after the one of race 4 but of a lower race: at equal distances the order of the races
    // decides, not the order of making.
    SightedActor* pFirst = sighted(2, 5.0f, 7.5f);

    // Preset to the seeker, which is no valid answer, so an untouched result would show in the
    // comparison.
    VLLogActor* pFound = pSeeker;
    EXPECT_TRUE(VLLogAIHelper::nearestVisibleHostile(*pSeeker, 100.0f, &pFound));
    EXPECT_EQ(pFound, pFirst) << "the unseen and the neutral ones are nearer; at equal distances race 2 comes first";
    pFirst->seen = false;
    EXPECT_TRUE(VLLogAIHelper::nearestVisibleHostile(*pSeeker, 100.0f, &pFound));
    EXPECT_EQ(pFound, pSecond);
    // The limit is a squared distance: pSecond is 1.5 away, 1.5 * 1.5 = 2.25, and the comparison
    // is strict. A limit of 2.26 finds it again, and 100 reaches 10 units.
    EXPECT_FALSE(VLLogAIHelper::nearestVisibleHostile(*pSeeker, 2.25f, &pFound)) << "below the limit, not at it";
    // A search that finds nobody writes null and does not leave the earlier answer standing.
    EXPECT_EQ(pFound, nullptr);
    EXPECT_TRUE(VLLogAIHelper::nearestVisibleHostile(*pSeeker, 2.26f, &pFound));
    pSecond->isActive(false);
    EXPECT_FALSE(VLLogAIHelper::nearestVisibleHostile(*pSeeker, 100.0f, &pFound)) << "an inactive actor is skipped";
}

TEST_F(AIHelperTest, SpaceIsFreeUnlessAnObstacleStandsInTheWay)
{
    NavManager& space = VLLogScenarioImpl::instance().navigation();
    ctl_pvector<NavObstacle> pond;
    // A small circle in the middle of the pond finds the pond's obstacle alone, whose attributes
    // are used below to let water pass.
    space.obstaclesInCircle(MexCircle2d(MexPoint2d(5.0f, 5.0f), 0.1f), nullptr, pond);
    ASSERT_EQ(pond.size(), 1u);
    const std::uint32_t water = pond.front()->body()->attributes();
    // With attributes of 0 the two pond cases would be the same query with different answers.
    ASSERT_NE(water, 0u);
    // Overhangs on the open grass: their bottoms 1.5 and 1.015 above the ground.
    const MexTransform3d grass;
    // A margin of 0.01 is added to the height asked for. 1.01 + 0.01 = 1.02 fits beneath the
    // bottom at 1.5 but not beneath the one at 1.015, and a height of 1.6 is too tall for the
    // first as well.
    NavCircleObstacle high(space, 15.0f, 6.0f, 0.5f, 1.5f, 3.0f, grass, 0);
    NavCircleObstacle low(space, 15.0f, 9.0f, 0.5f, 1.015f, 3.0f, grass, 0);

    const struct
    {
        const char* what;
        float radius;
        std::uint32_t attributes;
        float height;
        MexPoint3d point;
        bool free;
    } cases[] = {
        {"open grass", 1.01f, 0, 1.01f, MexPoint3d(15.0f, 3.0f, 0.0f), true},
        {"beneath an overhang 1.5 up", 1.01f, 0, 1.01f, MexPoint3d(15.0f, 6.0f, 0.0f), true},
        {"too tall for it", 1.01f, 0, 1.6f, MexPoint3d(15.0f, 6.0f, 0.0f), false},
        {"beneath one within the 0.01 margin", 1.01f, 0, 1.01f, MexPoint3d(15.0f, 9.0f, 0.0f), false},
        {"beside the hall's post", 1.01f, 0, 1.01f, MexPoint3d(2.5f, 13.2f, 2.0f), false},
        {"under the hall's roof", 1.01f, 0, 1.01f, MexPoint3d(5.0f, 15.0f, 2.0f), true},
        {"in the pond", 1.01f, 0, 1.01f, MexPoint3d(5.0f, 5.0f, 0.0f), false},
        {"in the pond, passing water", 1.01f, water, 1.01f, MexPoint3d(5.0f, 5.0f, 0.0f), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLLogAIHelper::isSpaceFree(c.radius, c.attributes, c.height, c.point), c.free) << c.what;
}

TEST_F(AIHelperTest, ActorHeightIsTheClassHeightOrTwo)
{
    // The goblin's class gives no height, so the answer is the default of 2.
    EXPECT_FLOAT_EQ(VLLogAIHelper::actorHeight(*place("goblin", 1, 15.0f, 6.0f)), 2.0f);
    scntest::useDemoDataWith({{"class wolf use_model goblin\n\\{", "class wolf use_model goblin\n{\n    height 1.5"}});
    // The parser has to read the changed data before the wolf is placed, or its class would lack
    // the height of 1.5.
    VLPhysDataParser::instance().reload();
    EXPECT_FLOAT_EQ(VLLogAIHelper::actorHeight(*place("wolf", 1, 15.0f, 8.0f)), 1.5f);
}

TEST_F(AIHelperTest, RaceMaskFilterLeavesOutObstaclesOfNoActorAndOfMaskedRaces)
{
    NavManager& space = VLLogScenarioImpl::instance().navigation();
    VLLogActor* pShrine = place("shrine", 2, 15.0f, 3.0f);
    // place added the shrine's holder last, so back() is the right one.
    const NavObstacle& ofShrine = obstacles_.back()->obstacle(0);
    // The filter gets from obstacle to actor by way of body and entity. Both are checked first, so
    // a failure below is about the filter and not about the fixture.
    ASSERT_NE(ofShrine.body(), nullptr);
    ASSERT_EQ(ofShrine.body()->entity(), pShrine->pEntity());

    NavCircleObstacle bare(space, 9.0f, 3.0f, 0.5f, 0.0f, 1.0f, MexTransform3d(), 0);
    // An entity with client data that belong to no registered actor. It is declared before the
    // obstacle that refers to it, so it is destroyed after it.
    W4dEntity stranger(pRoot_.get(), MexTransform3d(MexPoint3d(9.0f, 9.0f, 0.0f)));
    stranger.clientData(4500);
    NavCircleObstacle unknown(space, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, stranger.globalTransform(), 0);
    unknown.setEntity(&stranger);
    ASSERT_NE(bare.body(), nullptr);
    ASSERT_NE(unknown.body(), nullptr);

    // The mask lists the races to leave out, and a match means that the obstacle is left out. The
    // shrine is of race 2, so bit 2 (0b100) matches it and bit 3 (0b1000) does not.
    const VLLogRaceMaskFilter none{NavRaceMask()};
    const VLLogRaceMaskFilter race2{NavRaceMask(0b100u)};
    const VLLogRaceMaskFilter race3{NavRaceMask(0b1000u)};
    // Even with an empty mask the filter has work to do, because obstacles without an actor still
    // match.
    EXPECT_FALSE(none.matchesNothing());
    EXPECT_TRUE(none.matches(bare)) << "no entity";
    EXPECT_TRUE(none.matches(unknown)) << "client data naming no actor";
    EXPECT_FALSE(none.matches(ofShrine));
    EXPECT_TRUE(race2.matches(ofShrine));
    EXPECT_FALSE(race3.matches(ofShrine));
}

TEST_F(AIHelperTest, CanStandAtUsesTheClassClearanceAndHeight)
{
    // The goblin's clearance is 0.3: its circle is 0.31 around the point. The hall's post has
    // radius 0.3; an overhang on the open grass has its bottom 2.005 above the ground.
    scntest::useDemoDataWith({{"class wolf use_model goblin\n\\{", "class wolf use_model goblin\n{\n    height 1.5\n    clearance 0.3 0.6"}});
    // The reload must come before the actors are made, since the wolf's height and clearance are
    // read from its class.
    VLPhysDataParser::instance().reload();
    NavManager& space = VLLogScenarioImpl::instance().navigation();
    // A height of 2 with the margin of 0.01 needs 2.01 and fails under the bottom at 2.005. The
    // wolf needs 1.51 and fits.
    NavCircleObstacle overhang(space, 15.0f, 6.0f, 0.5f, 2.005f, 3.0f, MexTransform3d(), 0);
    // Both actors stand away from the points tested: the question is whether they could stand
    // there, not whether they do.
    const VLLogMobileActor& goblin = *mobile("goblin", 1, 9.0f, 3.0f);
    const VLLogMobileActor& wolf = *mobile("wolf", 1, 9.0f, 4.0f);
    // The post's radius of 0.3 and the circle of 0.31 add up to 0.61. A point 0.62 from the post's
    // centre is therefore free, and one at 0.605 is not.
    const struct
    {
        const char* what;
        const VLLogMobileActor& actor;
        MexPoint3d point;
        bool free;
    } cases[] = {
        {"clear of the post by 0.32", goblin, MexPoint3d(2.5f + 0.62f, 12.5f, 2.0f), true},
        {"within the 0.01 margin of the post", goblin, MexPoint3d(2.5f + 0.605f, 12.5f, 2.0f), false},
        {"under the overhang at the height of 2 of a class without one", goblin, MexPoint3d(15.0f, 6.0f, 0.0f), false},
        {"under the overhang at the class height of 1.5", wolf, MexPoint3d(15.0f, 6.0f, 0.0f), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLLogAIHelper::canStandAt(c.actor, c.point), c.free) << c.what;
}

TEST_F(AIHelperTest, AClearLineStartsAtTheActorsHeight)
{
    NavManager& space = VLLogScenarioImpl::instance().navigation();
    // The start is taken from the terrain, as the line begins 2 above the goblin's own position.
    const MexPoint3d start = ground(15.0f, 9.0f);
    const VLLogMobileActor& goblin = *mobile("goblin", 1, start.x(), start.y(), start.z());
    // A low stone of height 1.5 halfway to a point 2 above the ground beyond it.
    NavCircleObstacle stone(space, 15.0f, 7.0f, 0.4f, 0.0f, 1.5f, MexTransform3d(), 0);
    MexPoint3d beyond = ground(15.0f, 5.0f);
    // With both ends 2 above the ground, the line passes over the top of the stone at 1.5.
    beyond.setZ(beyond.z() + 2.0f);
    EXPECT_TRUE(VLLogAIHelper::hasClearLineTo(goblin, beyond)) << "over the stone from 2 above the goblin";
    // This line falls from 2 to 0, so on level ground it is about 1 high halfway, below the
    // stone's top of 1.5.
    EXPECT_FALSE(VLLogAIHelper::hasClearLineTo(goblin, ground(15.0f, 5.0f))) << "down through the stone";
    MexPoint3d yard = ground(15.0f, 14.0f);
    yard.setZ(yard.z() + 2.0f);
    EXPECT_FALSE(VLLogAIHelper::hasClearLineTo(goblin, yard)) << "the yard's wall";
    // A second goblin is put 2 above the ground between the start and the next target, into the
    // path of the line.
    place("goblin", 2, 15.0f, 8.0f, ground(15.0f, 8.0f).z() + 2.0f);
    MexPoint3d past = ground(15.0f, 7.0f);
    // The target lies over the stone at the height where the line starts, so the line runs level
    // and clears the stone's top.
    past.setZ(start.z() + 2.0f);
    EXPECT_TRUE(VLLogAIHelper::hasClearLineTo(goblin, past)) << "actors' bodies are not tested";
}
