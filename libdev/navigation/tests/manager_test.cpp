// The navigation space: its grid depth, defaults, ownership, update step and height queries.

#include "navigation/tests/navfixture.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/clearancetable.hpp"
#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/gridcircle.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/racemask.hpp"

#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/discreteevent.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>

using navtest::makeSpace;
using navtest::PlaneTerrain;
using navtest::SeeAll;

namespace
{
class CountedCallbacks : public NavLogicCallbacks
{
public:
    explicit CountedCallbacks(int& deleted) : deleted_(deleted) {}
    // Counts through a reference to the test's own counter, which therefore has to outlive the
    // space that owns the callbacks.
    ~CountedCallbacks() override { ++deleted_; }
    Resolution resolveBlockage(NavLogicObject, const ctl_vector<NavLogicObject>&, const ctl_vector<MexVec2>&) override
    {
        return NOT_RESOLVED;
    }
    bool moveActorAside(std::uint16_t, const MexPoint3d&) override { return false; }
    void motionModeChanged(NavLogicObject, NavMotionMode) override {}
    void announceMotionMode(std::uint16_t, NavMotionMode) override {}

private:
    int& deleted_;
};

// A flat region of a fixed height that tells when it is deleted.
class Plateau : public NavGridCircle
{
public:
    // The base class files the region with the space, so constructing one is enough to make it
    // answer height queries. The flag is optional and has to outlive the region.
    Plateau(NavManager& space, float x, float y, float radius, float height, bool* pDeleted = nullptr)
        : NavGridCircle(space, x, y, radius), height_(height), pDeleted_(pDeleted)
    {
    }
    ~Plateau() override
    {
        if (pDeleted_)
            *pDeleted_ = true;
    }
    // Compares squared distances, so the rim itself still belongs to the region. Outside it
    // returns false and leaves both outputs as they were; the normal may be null.
    bool heightAt(float x, float y, float* pHeight, MexVec3* pNormal) const override
    {
        const float dx = x - this->x();
        const float dy = y - this->y();
        if (dx * dx + dy * dy > radius() * radius())
            return false;
        *pHeight = height_;
        if (pNormal)
            pNormal->set(0.0f, 0.0f, 1.0f);
        return true;
    }

private:
    float height_;
    bool* pDeleted_;
};

class Ran : public SimDiscreteEvent
{
public:
    Ran(double time, int& count) : SimDiscreteEvent(time), count_(count) {}
    void execute() override { ++count_; }

private:
    int& count_;
};
} // namespace

TEST(NavManagerTest, TheGridGetsALevelPerHalvingAboveTheLeafSizeAndAtMostSeven)
{
    // The longer side decides: 100 is halved to 50, 25, 12.5 and 6.25 before it is no more than
    // 10, which is four halvings and five levels, whichever side it is. A side of exactly 10 needs
    // none, 10.5 needs one, and 100000 stops at the limit of seven.
    const struct
    {
        float width, height;
        int levels;
    } cases[] = {{640, 640, 7}, {100, 80, 5}, {80, 100, 5}, {10, 10, 1}, {4, 9, 1}, {10.5f, 3, 2}, {100000, 5, 7}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(NavManagerImpl::gridLevels(c.width, c.height, 10.0f), c.levels) << c.width << " x " << c.height;
        const auto pSpace = makeSpace(c.width, c.height);
        EXPECT_EQ(pSpace->impl().grid().levelCount(), c.levels);
    }
    const auto pSpace = makeSpace(100.0f, 80.0f);
    const NavSpaceGrid& grid = pSpace->impl().grid();
    // Five levels give 2 to the power of 4, or 16 cells a side. Width and height are divided
    // separately, so the cells of an oblong space are not square.
    EXPECT_EQ(grid.side(), 16);
    EXPECT_FLOAT_EQ(grid.cellWidth(), 100.0f / 16.0f);
    EXPECT_FLOAT_EQ(grid.cellHeight(), 5.0f);
}

TEST(NavManagerTest, ASpaceStartsWithTheDefaultTuningAndClearanceTable)
{
    const auto pSpace = makeSpace();
    const NavManagerImpl& space = pSpace->impl();
    EXPECT_FLOAT_EQ(space.lookaheadTime(), 5.0f);
    EXPECT_FLOAT_EQ(space.circleObstacleThreshold(), 3.0f);
    EXPECT_FLOAT_EQ(space.barrierObstacleThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(space.groupSeparationThreshold(), 5.0f);
    EXPECT_FLOAT_EQ(space.hullMargin(), 0.01f);
    EXPECT_FLOAT_EQ(space.moveOutOfWayThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(space.rangeChaseEscapeFactor(), 0.75f);
    EXPECT_FLOAT_EQ(space.maxMajorEvadeCosine(), 0.5f);
    EXPECT_DOUBLE_EQ(space.targetRecheckPeriod(), 3.0);
    EXPECT_DOUBLE_EQ(space.moveOutOfWayWaitTime(), 1.0);
    EXPECT_DOUBLE_EQ(space.offScreenLosInterval(), 5.0);
    EXPECT_DOUBLE_EQ(space.onScreenLosInterval(), 1.0);
    EXPECT_EQ(space.maxLocalIntersectsPerIteration(), 75);
    EXPECT_EQ(space.fluidAttributes(), 0u);
    EXPECT_FLOAT_EQ(space.maxClearance(), 0.0f);
    EXPECT_EQ(pSpace->clearanceTable().sizes(), (ctl_vector<float>{0.5f, 1.0f, 2.0f}));
    EXPECT_FLOAT_EQ(pSpace->clearanceTable().tallestActor(), 3.8f);
    // The terrain has to lead back to the very space that owns it.
    EXPECT_EQ(&pSpace->terrain().space()->facade(), pSpace.get());
    EXPECT_EQ(space.sync(), nullptr);
    EXPECT_FALSE(pSpace->isInteriorLevel());
    std::ostringstream out;
    out << *pSpace;
    EXPECT_NE(out.str().find("NavManagerImpl start"), std::string::npos);

    // The third argument makes the space a networked one. Only then is there a sync object; the
    // space above has none.
    const auto pNetworked = makeSpace(640.0f, 640.0f, true);
    ASSERT_NE(pNetworked->impl().sync(), nullptr);
    EXPECT_DOUBLE_EQ(pNetworked->impl().sync()->lead, 0.3);
}

TEST(NavManagerTest, TheSettersReachTheSpace)
{
    // Each value differs from its default and from the others, so a setter that does nothing or
    // writes to the wrong field shows up below.
    const auto pSpace = makeSpace();
    pSpace->setLookaheadTime(2.5);
    pSpace->setCircleObstacleThreshold(4.0f);
    pSpace->setBarrierObstacleThreshold(2.0f);
    pSpace->setGroupSeparationThreshold(6.0f);
    pSpace->setMoveOutOfWayThreshold(1.5f);
    pSpace->setMoveOutOfWayWaitTime(0.25);
    pSpace->setOffScreenLosInterval(7.0);
    pSpace->setOnScreenLosInterval(0.5);
    pSpace->setFluidAttributes(0x400u);
    const NavManagerImpl& space = pSpace->impl();
    EXPECT_FLOAT_EQ(space.lookaheadTime(), 2.5f);
    EXPECT_FLOAT_EQ(space.circleObstacleThreshold(), 4.0f);
    EXPECT_FLOAT_EQ(space.barrierObstacleThreshold(), 2.0f);
    EXPECT_FLOAT_EQ(space.groupSeparationThreshold(), 6.0f);
    EXPECT_FLOAT_EQ(space.moveOutOfWayThreshold(), 1.5f);
    EXPECT_DOUBLE_EQ(space.moveOutOfWayWaitTime(), 0.25);
    EXPECT_DOUBLE_EQ(space.offScreenLosInterval(), 7.0);
    EXPECT_DOUBLE_EQ(space.onScreenLosInterval(), 0.5);
    EXPECT_EQ(space.fluidAttributes(), 0x400u);
}

TEST(NavManagerTest, TheInteriorBitComesFromTheWorldsAttributeNames)
{
    UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
    // Holds only while nobody has defined "interior" in the shared manager. The name stays defined
    // there after this test, so another test that relies on its absence must not run later in the
    // same process.
    EXPECT_EQ(makeSpace()->impl().interiorAttribute(), 0u);
    attributes.define("interior", 11);
    // A new space is made after the definition, and its mask is the bit of that number: 11 gives
    // 0x800.
    EXPECT_EQ(makeSpace()->impl().interiorAttribute(), 1u << 11);
}

TEST(NavManagerTest, TheSpaceDeletesWhatItOwnsAndTheRegionsStillRegistered)
{
    bool terrainDeleted = false, racesDeleted = false, first = false, second = false;
    int callbacksDeleted = 0;
    {
        NavManager space(new PlaneTerrain(MexAlignedBox2d(0.0f, 0.0f, 100.0f, 100.0f), 0.0f, &terrainDeleted),
                         new SeeAll(&racesDeleted), 10.0f, false);
        space.setLogicCallbacks(new CountedCallbacks(callbacksDeleted));
        auto* const pSecond = new CountedCallbacks(callbacksDeleted);
        // Replacing the callbacks deletes the earlier ones at once, which makes the count 1. The
        // second set goes with the space and makes it 2.
        space.setLogicCallbacks(pSecond);
        EXPECT_EQ(callbacksDeleted, 1);
        EXPECT_EQ(space.impl().logicCallbacks(), pSecond);
        // Nobody keeps a pointer to these two regions. They are registered with the space, and
        // that is what gets them deleted.
        new Plateau(space, 10.0f, 10.0f, 2.0f, 1.0f, &first);
        new Plateau(space, 50.0f, 50.0f, 2.0f, 1.0f, &second);
        EXPECT_EQ(space.impl().heightRegions().size(), 2u);
    }
    EXPECT_TRUE(terrainDeleted);
    EXPECT_TRUE(racesDeleted);
    EXPECT_EQ(callbacksDeleted, 2);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

TEST(NavManagerTest, TheGridLeavesWhatItsCellsListToTheirOwners)
{
    // A region deleted by its owner leaves the cells; one left in cells when the grid goes is
    // not deleted by it.
    bool deleted = false;
    auto pSpace = makeSpace(100.0f, 100.0f);
    // Lives on the stack and is declared after the space, so it is destroyed first and can leave
    // the cells while they still exist.
    Plateau region(*pSpace, 20.0f, 20.0f, 3.0f, 1.0f, &deleted);
    NavGridCell* const pCell = pSpace->impl().grid().cellAt(20.0f, 20.0f);
    ASSERT_NE(pCell->bumps(), nullptr);
    EXPECT_EQ(pCell->bumps()->size(), 1u);
    // A second grid, apart from the space's own, with the region put into one of its cells by
    // hand. Deleting the grid must drop the listing and leave the region alive, since a second
    // deletion would follow at the end of the test.
    auto* pGrid = new NavSpaceGrid(3, 0.0f, 0.0f, 100.0f, 100.0f);
    pGrid->finestLevel().cell(0, 0).addBump(&region);
    delete pGrid;
    EXPECT_FALSE(deleted);
}

TEST(NavManagerTest, UpdateExecutesTheDueSimulationEvents)
{
    const auto pSpace = makeSpace();
    SimManager& manager = SimManager::instance();
    SimTime& clock = manager.simTime();
    // Paused so that the clock shows exactly the times set here and real time cannot make the
    // second event due early.
    clock.pause();
    clock.time(10.0);
    int ran = 0;
    manager.add(SimDiscreteEvent::Ptr(new Ran(9.0, ran)));
    manager.add(SimDiscreteEvent::Ptr(new Ran(11.0, ran)));
    // At 10.0 the event for 9.0 is due and the one for 11.0 is not. The later update brings the
    // count to 2 and not 3, so an event that has run is not run again.
    pSpace->update();
    EXPECT_EQ(ran, 1);
    clock.time(11.0);
    pSpace->update();
    EXPECT_EQ(ran, 2);
}

TEST(NavManagerTest, SearchSerialsNeverReturnZero)
{
    const auto pSpace = makeSpace();
    EXPECT_EQ(pSpace->impl().nextSearchSerial(), 1u);
    EXPECT_EQ(pSpace->impl().nextSearchSerial(), 2u);
    // From the largest value the counter wraps to 0, but 1 is returned in its place. The next call
    // counts from 0 to 1 and returns that.
    std::uint32_t counter = UINT32_MAX;
    EXPECT_EQ(NavManagerImpl::advanceSerial(counter), 1u);
    EXPECT_EQ(counter, 0u);
    EXPECT_EQ(NavManagerImpl::advanceSerial(counter), 1u);
    EXPECT_EQ(counter, 1u);
}

TEST(NavManagerTest, AnInteriorLevelIsUnderCoverEverywhere)
{
    const auto pSpace = makeSpace();
    EXPECT_FALSE(pSpace->isUnderCover(MexPoint3d(50.0f, 50.0f, 0.0f)));
    pSpace->impl().setWholeLevelInterior();
    EXPECT_TRUE(pSpace->isInteriorLevel());
    // The second point is outside the space and very high up, so the answer cannot come from a
    // cell or a roof.
    for (const MexPoint3d& point : {MexPoint3d(50.0f, 50.0f, 0.0f), MexPoint3d(-100.0f, 900.0f, 1.0e6f)})
        EXPECT_TRUE(pSpace->isUnderCover(point));
}

TEST(NavTerrainTest, HeightRegionsOfTheCellAnswerInOrderElseTheGround)
{
    const auto pSpace = makeSpace(100.0f, 100.0f);
    NavTerrain& terrain = pSpace->terrain();
    MexVec3 normal;
    // The ground rises by a tenth of x, so 30 gives 3.0. The normal's x is then -0.1 divided by
    // the square root of 1.01, which is -0.0995.
    EXPECT_FLOAT_EQ(terrain.height(30.0f, 30.0f), 3.0f);
    EXPECT_FLOAT_EQ(terrain.height(30.0f, 30.0f, &normal), 3.0f);
    EXPECT_NEAR(normal.x(), -0.0995f, 1e-4);

    // At y = 30 this region covers x from 26 to 34 and the next one from 28 to 36. So 31 is in
    // both, 35.5 only in the second and 37 in neither.
    const Plateau low(*pSpace, 30.0f, 30.0f, 4.0f, 7.0f);
    const Plateau high(*pSpace, 32.0f, 30.0f, 4.0f, 9.0f);
    // Both cover (31, 30): the first filed answers.
    EXPECT_FLOAT_EQ(terrain.height(31.0f, 30.0f, &normal), 7.0f);
    EXPECT_EQ(normal, MexVec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(terrain.height(35.5f, 30.0f), 9.0f);
    // In a cell with regions, but outside them: the ground.
    EXPECT_FLOAT_EQ(terrain.height(37.0f, 30.0f), 3.7f);
    // Outside the grid no cell answers.
    EXPECT_FLOAT_EQ(terrain.height(-5.0f, 30.0f), -0.5f);
}

TEST(NavTerrainTest, HeightAndDepthOnDryLandLeavesTheDepthAlone)
{
    const auto pSpace = makeSpace(100.0f, 100.0f);
    // An arbitrary value that the call must leave untouched: on dry land the depth is not written,
    // neither over the ground nor over a region.
    float depth = 42.0f;
    MexVec3 normal;
    EXPECT_FLOAT_EQ(pSpace->terrain().heightAndDepth(20.0f, 20.0f, depth, &normal), 2.0f);
    EXPECT_FLOAT_EQ(depth, 42.0f);
    const Plateau hill(*pSpace, 20.0f, 20.0f, 2.0f, 5.0f);
    EXPECT_FLOAT_EQ(pSpace->terrain().heightAndDepth(20.0f, 20.0f, depth), 5.0f);
    EXPECT_FLOAT_EQ(depth, 42.0f);
}

TEST(NavRaceRelationsTest, EachRaceSharesWithItselfAndMasksCountTheirRaces)
{
    SeeAll races;
    for (int race = 0; race <= NavRaceMask::maxRace; ++race)
    {
        EXPECT_EQ(races.entry(race).mask, 1u << race);
        EXPECT_EQ(races.entry(race).count, 1u);
    }
    EXPECT_EQ(races.presentRaces().mask, 0u);
    races.raiseMobileSightRadius(20.0f);
    // Raising to a smaller radius changes nothing; the largest value so far is kept, separately
    // for mobile and immobile.
    races.raiseMobileSightRadius(10.0f);
    races.raiseImmobileSightRadius(5.0f);
    EXPECT_FLOAT_EQ(races.largestMobileSightRadius(), 20.0f);
    EXPECT_FLOAT_EQ(races.largestImmobileSightRadius(), 5.0f);

    // The bits set are 0, 2, 3 and 31, so the count is 4. The iterator has to return them in
    // rising order and reach the top bit as well.
    NavRaceMask mask(0x8000000Du);
    EXPECT_EQ(mask.count, 4u);
    std::vector<int> seen;
    for (NavRaceIterator at(mask); !at.finished(); at.next())
        seen.push_back(at.race());
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 31}));
    // Takes away races 0 and 31 and leaves bits 2 and 3, which is 0xC. The count has to be brought
    // down along with the mask.
    mask.remove(NavRaceMask(0x80000001u));
    EXPECT_EQ(mask, NavRaceMask(0xCu));
    EXPECT_EQ(mask.count, 2u);
    races.setEntry(3, mask);
    EXPECT_EQ(races.entry(3), mask);
    // An empty mask is finished from the start, so a loop over it never asks for a race.
    EXPECT_TRUE(NavRaceIterator(NavRaceMask()).finished());
}

TEST(NavBodyStateTest, ABodyStartsOnTheGroundHeadingAlongX)
{
    // Only position and speed are given; the values checked below are what the constructor fills
    // in for the rest.
    const NavBodyState state(MexPoint3d(1.0f, 2.0f, 3.0f), 4.5f);
    EXPECT_EQ(state.position, MexPoint3d(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(state.heading.x(), 1.0f);
    EXPECT_FLOAT_EQ(state.heading.y(), 0.0f);
    EXPECT_FLOAT_EQ(state.speed, 4.5f);
    EXPECT_FLOAT_EQ(state.slopeFactor, 1.0f);
    EXPECT_FLOAT_EQ(state.altitude, 0.0f);
    EXPECT_EQ(state.motionMode, NavMotionMode::GROUND);
    std::ostringstream out;
    out << state;
    // The whole text is compared, so a change to the order, the spacing or the number format of
    // the output breaks this check.
    EXPECT_EQ(out.str(), "NavBodyState (1, 2, 3) heading (1, 0) speed 4.5 slope 1 altitude 0 GROUND");
}
