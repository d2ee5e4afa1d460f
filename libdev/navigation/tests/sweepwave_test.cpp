// Sweep waves: a circle growing from its start radius reports each entity of the obstacles it
// reaches once, forgets an entity whose subject goes away, and is deleted with its owner by the
// space in the frame it reaches its largest radius.
#include "navigation/tests/weaponfixture.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/sweepwave.hpp"
#include "navigation/sweepwaveowner.hpp"

#include "world/entity.hpp"
#include "world/subject.hpp"

#include <gtest/gtest.h>

#include <sstream>

using navtest::WeaponWorld;

namespace
{
class Blast : public NavSweepWaveOwner
{
public:
    Blast(NavManager& space, double start, float startRadius, float maxRadius, float growth,
          ctl_vector<W4dEntity*>& reached, bool& deleted)
        : NavSweepWaveOwner(space, start, MexPoint2d(0.0f, 0.0f), startRadius, maxRadius, growth), reached_(reached),
          deleted_(deleted)
    {
    }
    ~Blast() override { deleted_ = true; }
    void entityReached(W4dEntity* pEntity) override { reached_.push_back(pEntity); }

private:
    ctl_vector<W4dEntity*>& reached_;
    bool& deleted_;
};

// An entity with a subject and one small post whose near edge lies at a distance east of the
// centre, and a second post of the same entity beside the first.
struct Target
{
    Target(WeaponWorld& world, float edge, bool twoPosts = false)
        : pEntity(new W4dEntity(&world.root, MexTransform3d())), pSubject(std::make_unique<W4dSubject>(pEntity)),
          post(*world.pSpace, edge + 0.1f, 0.0f, 0.1f, 0.0f, 2.0f, MexTransform3d(), 0)
    {
        post.setEntity(pEntity);
        if (twoPosts)
        {
            pSecond = std::make_unique<NavCircleObstacle>(*world.pSpace, edge + 0.1f, 0.3f, 0.1f, 0.0f, 2.0f,
                                                          MexTransform3d(), 0);
            pSecond->setEntity(pEntity);
        }
    }
    W4dEntity* pEntity;
    std::unique_ptr<W4dSubject> pSubject;
    NavCircleObstacle post;
    std::unique_ptr<NavCircleObstacle> pSecond;
};
} // namespace

TEST(NavSweepWaveTest, AWaveGrowsFromItsStartTimeAndFinishesAtItsLargestRadius)
{
    WeaponWorld world;
    // Start radius 1, growth 4, largest 10, from time 0: radius 5 at 1.0, 10 at 2.25.
    const Target near(world, 4.95f);
    const Target beyond(world, 5.05f);
    const Target far(world, 9.95f);
    const Target outside(world, 10.05f);
    ctl_vector<W4dEntity*> reached;
    bool deleted = false;
    auto* pBlast = new Blast(*world.pSpace, 0.0, 1.0f, 10.0f, 4.0f, reached, deleted);
    EXPECT_EQ(world.pSpace->impl().sweepWaves().size(), 1u);

    world.frame(-0.5);
    world.frame(0.9);
    EXPECT_TRUE(reached.empty());
    world.frame(1.0);
    EXPECT_EQ(reached, (ctl_vector<W4dEntity*>{near.pEntity}));
    world.frame(1.5);
    EXPECT_EQ(reached, (ctl_vector<W4dEntity*>{near.pEntity, beyond.pEntity}));
    EXPECT_EQ(near.pSubject->nObservers(), 1u);
    std::ostringstream out;
    out << *pBlast;
    EXPECT_NE(out.str().find("2 reached"), std::string::npos) << out.str();
    world.frame(2.2);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(pBlast->wave().finished());
    world.frame(2.25);
    EXPECT_EQ(reached, (ctl_vector<W4dEntity*>{near.pEntity, beyond.pEntity, far.pEntity}));
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(world.pSpace->impl().sweepWaves().empty());
    // The wave stopped watching what it reached.
    EXPECT_EQ(near.pSubject->nObservers(), 0u);
    EXPECT_EQ(far.pSubject->nObservers(), 0u);
}

TEST(NavSweepWaveTest, EachEntityIsReportedOnceAndOneWhoseSubjectGoesAwayIsForgotten)
{
    WeaponWorld world;
    const Target posts(world, 2.0f, true);
    auto pGoing = std::make_unique<Target>(world, 3.0f);
    // An obstacle of no entity, and one whose entity has no subject, are not reported.
    NavCircleObstacle bare(*world.pSpace, 3.5f, 0.0f, 0.2f, 0.0f, 2.0f, MexTransform3d(), 0);
    W4dEntity* pPlain = new W4dEntity(&world.root, MexTransform3d());
    NavCircleObstacle plain(*world.pSpace, 4.0f, 0.0f, 0.2f, 0.0f, 2.0f, MexTransform3d(), 0);
    plain.setEntity(pPlain);

    ctl_vector<W4dEntity*> reached;
    bool deleted = false;
    auto* pBlast = new Blast(*world.pSpace, 0.0, 5.0f, 50.0f, 1.0f, reached, deleted);
    world.frame(0.0);
    world.frame(0.1);
    world.frame(0.2);
    EXPECT_EQ(reached, (ctl_vector<W4dEntity*>{posts.pEntity, pGoing->pEntity}));
    ASSERT_EQ(pBlast->wave().reached().size(), 2u);

    // The subject tells its observers it goes away, then goes with its entity and obstacle.
    pGoing->pSubject->notifyObservers(0);
    EXPECT_EQ(pBlast->wave().reached().size(), 1u);
    pGoing.reset();
    world.frame(0.3);
    EXPECT_EQ(reached.size(), 2u);

    // The space deletes the owner of a wave still growing, which lets go of its subjects.
    world.pSpace.reset();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(posts.pSubject->nObservers(), 0u);
}

TEST(NavSweepWaveTest, AWaveThatSweepsNoObstaclesOrIsDeletedEarlyLeavesTheSpace)
{
    WeaponWorld world;
    const Target target(world, 2.0f);
    ctl_vector<W4dEntity*> reached;
    bool deleted = false;
    auto* pBlast = new Blast(*world.pSpace, 0.0, 5.0f, 10.0f, 1.0f, reached, deleted);
    pBlast->wave().sweepsObstacles(false);
    world.frame(0.5);
    EXPECT_TRUE(reached.empty());
    delete pBlast;
    EXPECT_TRUE(world.pSpace->impl().sweepWaves().empty());
    world.frame(1.0);
}

TEST(NavSweepWaveTest, AnActorInsideIsReportedOnceAndTheActorFilterLeavesOutWhatItMatches)
{
    WeaponWorld world;
    const navtest::Creature inside(world, 1.0f, 0.0f, 1, 11);
    const navtest::Creature later(world, 6.5f, 0.0f, 1, 12);
    const navtest::Creature spared(world, 0.0f, 2.0f, 3, 13);
    ctl_vector<W4dEntity*> reached;
    bool deleted = false;
    auto* pBlast = new Blast(*world.pSpace, 0.0, 2.0f, 10.0f, 2.0f, reached, deleted);
    pBlast->wave().setActorFilter(CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(NavRaceMask(1u << 3))));
    world.frame(0.0);
    world.frame(0.5);
    world.frame(1.0);
    EXPECT_EQ(reached, (ctl_vector<W4dEntity*>{inside.pEntity}));
    // Radius 6 at 2.0 reaches the clearance of the actor at 6.5.
    world.frame(2.0);
    EXPECT_EQ(reached, (ctl_vector<W4dEntity*>{inside.pEntity, later.pEntity}));
    world.frame(4.0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(reached.size(), 2u);
}
