// Avoidance areas: whom they keep out, their expiry, their registration and their detour vertices.

#include "navigation/tests/actorfixture.hpp"

#include "navigation/avoidancearea.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/racefilter.hpp"

#include "maths/circle2d.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using navtest::ActorWorld;

namespace
{
// Both helper objects go in as raw pointers and are not deleted here. The third argument is the
// grid's cell size.
std::unique_ptr<NavManager> flatSpace()
{
    return std::make_unique<NavManager>(new navtest::FlatTerrain, new navtest::SeeAll, 10.0f, false);
}
} // namespace

TEST(NavAvoidanceArea, KeepsOutWhomItAppliesTo)
{
    ActorWorld world(flatSpace());
    NavMobileActor& actor = world.add(95.0f, 100.0f, 3);
    // Made with new and never deleted by the test: the space deletes the areas still filed with it
    // when it ends.
    auto* pArea = new NavAvoidanceArea(*world.pSpace, MexPoint2d(100.0f, 100.0f), 1.0f, 2.0f, 1.0f);
    const NavAvoidanceAreaBody& area = pArea->body();
    const NavMobileActorImpl& body = actor.impl();

    // The same destination, 10 from the centre, serves in the later checks too, so only the
    // actor's mode, altitude or exemption can change the answer.
    EXPECT_TRUE(area.applies(body, MexPoint2d(110.0f, 100.0f)));
    // A destination within the actor's clearance of the area.
    EXPECT_FALSE(area.applies(body, MexPoint2d(101.4f, 100.0f)));

    // Altitude counts only in high flight: at 3 the flier is above the area's top of 2 and passes,
    // at 1 it is below it and does not. A low flier at 3 is still kept out.
    struct Flight
    {
        NavMotionMode mode;
        float altitude;
        bool keptOut;
    };
    const Flight flights[] = {{NavMotionMode::HIGH_FLIGHT, 3.0f, false},
                              {NavMotionMode::HIGH_FLIGHT, 1.0f, true},
                              {NavMotionMode::LOW_FLIGHT, 3.0f, true},
                              {NavMotionMode::GROUND, 0.0f, true}};
    for (const Flight& flight : flights)
    {
        // Writes through the actor's own state. The const reference body names the same object, so
        // applies sees the new mode and altitude at once.
        actor.impl().state().motionMode = flight.mode;
        actor.impl().state().altitude = flight.altitude;
        EXPECT_EQ(area.applies(body, MexPoint2d(110.0f, 100.0f)), flight.keptOut) << flight.mode;
    }

    // Bit 3 is the actor's race. The loop left the actor on the ground, a state in which it was
    // just kept out, so the false below can come only from the exemption.
    pArea->setExemption(CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(NavRaceMask(1u << 3))));
    EXPECT_FALSE(area.applies(body, MexPoint2d(110.0f, 100.0f)));

    // Never solid, never large, never a closed arc.
    NavSegment through{MexPoint2d(95.0f, 100.0f), MexPoint2d(105.0f, 100.0f)};
    EXPECT_FALSE(area.crossesSegment(through));
    EXPECT_FALSE(area.isLarge());
    EXPECT_FALSE(area.isPassableFor(0xffffffffu));
    // Centres 1.5 apart and radii 1 + 0.5: circles that just touch count as overlapping.
    EXPECT_TRUE(area.overlapsCircle(MexCircle2d(MexPoint2d(101.5f, 100.0f), 0.5f)));
    EXPECT_FLOAT_EQ(area.top() - area.bottom(), 2.0f);
    world.actors.clear();
}

TEST(NavAvoidanceArea, IsFiledWhileItLivesAndExpiresAfterItsTime)
{
    auto space = flatSpace();
    NavManagerImpl& impl = space->impl();
    // The manager's clock is shared by the whole process, so the test sets its own start time
    // instead of relying on what an earlier test left.
    W4dManager::instance().setTime(50.0);
    auto* pLasting = new NavAvoidanceArea(*space, MexPoint2d(30.0f, 30.0f), 1.0f, 2.0f, 1.0f);
    auto* pSpell = new NavAvoidanceArea(*space, MexPoint2d(55.0f, 55.0f), 3.0f, 2.0f, 1.0f);
    pSpell->setExpiryTime(60.0);
    ASSERT_EQ(impl.avoidanceAreas().size(), 2u);
    // Radius 3 round (55, 55) spans four cells of 10.
    for (const auto& [x, y] : {std::pair{53.0f, 53.0f}, {57.0f, 53.0f}, {53.0f, 57.0f}, {57.0f, 57.0f}})
    {
        // The four points lie 2 off the centre on both axes, about 2.83 away and so within the
        // radius of 3.
        const NavGridCell* pCell = impl.grid().cellAt(x, y);
        ASSERT_TRUE(pCell && pCell->avoidanceAreas());
        EXPECT_EQ(pCell->avoidanceAreas()->size(), 1u);
    }

    // Expiry is strict: at exactly 60 the area stays, at 60.001 the update removes it. Nothing
    // below uses pSpell, as its area has left the list.
    W4dManager::instance().setTime(60.0);
    space->update();
    EXPECT_EQ(impl.avoidanceAreas().size(), 2u);
    W4dManager::instance().setTime(60.001);
    space->update();
    ASSERT_EQ(impl.avoidanceAreas().size(), 1u);
    EXPECT_EQ(impl.avoidanceAreas()[0], &pLasting->body());
    EXPECT_TRUE(impl.grid().cellAt(53.0f, 53.0f)->avoidanceAreas()->empty());

    // The space deletes what is left at its end.
    space.reset();
}

TEST(NavAvoidanceArea, DetoursNoNearerThanTheLargestClearance)
{
    ActorWorld world(flatSpace());
    auto* pArea = new NavAvoidanceArea(*world.pSpace, MexPoint2d(100.0f, 100.0f), 1.0f, 2.0f, 1.0f);
    const NavAvoidanceAreaBody& area = pArea->body();
    // Eight vertices (1 + 2) / cos(pi / 8) from the centre, the first on the +x axis.
    const ctl_vector<MexPoint2d>& outline = area.outline();
    ASSERT_EQ(outline.size(), 8u);
    // Dividing by the cosine of half the 45 degree step pushes the corners out to about 3.247, so
    // that the middles of the edges, not the corners, lie 3 from the centre.
    const float ring = 3.0f / std::cos(std::numbers::pi_v<float> / 8.0f);
    EXPECT_NEAR(outline[0].x(), 100.0f + ring, 1e-3f);
    EXPECT_FLOAT_EQ(world.pSpace->impl().minDetourDistance(), 2.0f);

    // East of the area heading west, 1.9 beside the vertex at 315 degrees.
    const MexPoint2d& near = outline[7];
    // 1.9 is less than the minimum detour distance of 2, so vertex 7 is passed over for vertex 6
    // at 270 degrees, with vertex 5 at 225 degrees to follow. Once the minimum is 1, vertex 7
    // qualifies.
    NavMobileActor& actor = world.add(near.x() + 1.9f, near.y());
    const MexPoint2d target(90.0f, 100.0f);
    const MexPoint2d* pNext = nullptr;
    const MexPoint2d chosen = area.detourVertex(actor.impl(), target, pNext);
    EXPECT_EQ(chosen, outline[6]);
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(*pNext, outline[5]);

    // Allowed nearer, that vertex is the one.
    world.pSpace->impl().minDetourDistance(1.0f);
    EXPECT_EQ(area.detourVertex(actor.impl(), target, pNext), outline[7]);

    // Destroys the actor while the world's space still stands.
    world.actors.clear();
}
