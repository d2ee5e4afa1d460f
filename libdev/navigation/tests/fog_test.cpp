// Fog of war: the shading grid's carving, the handler's cell rectangles and marking by race, its
// periodic refill with revealed circles, and the inert handler of an unusable cell size.
#include "navigation/tests/actorfixture.hpp"
#include "navigation/tests/navfixture.hpp"

#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/impl/fogofwarhandlerimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racemask.hpp"
#include "navigation/racerelations.hpp"

#include "base/usererror.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "simulation/manager.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using navtest::makeSpace;

namespace
{
std::uint32_t bit(std::uint32_t race)
{
    return 1u << race;
}

// Cells that are not full fog.
std::size_t clearedCells(const NavFogGrid& grid)
{
    std::size_t count = 0;
    for (const float value : grid.cells().values)
        if (value < 1.0f)
            ++count;
    return count;
}
} // namespace

TEST(NavFogGridTest, ACircleMultipliesTheCellsInsideItByTheirSquaredDistanceOverTheRadiusSquared)
{
    NavFogGrid grid(8, 6);
    EXPECT_EQ(grid.cells().columns, 8);
    EXPECT_EQ(grid.cells().rows, 6);
    EXPECT_EQ(grid.cells().originColumn, 0);
    ASSERT_EQ(grid.cells().values.size(), 48u);
    EXPECT_EQ(clearedCells(grid), 0u);

    // Centred on cell (3, 2), radius 2: the cell itself goes to 0, a cell 1 away (half the
    // radius) keeps a quarter, one 2 away (on the circle) keeps all.
    grid.carveCircle({0, 0, 8, 6}, MexPoint2d(3.5f, 2.5f), 2.0f);
    const struct
    {
        int column, row;
        float value;
    } cases[] = {{3, 2, 0.0f}, {4, 2, 0.25f}, {3, 3, 0.25f}, {2, 2, 0.25f},
                 {4, 3, 0.5f}, {5, 2, 1.0f},  {3, 0, 1.0f},  {0, 0, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(grid.cell(c.column, c.row), c.value) << c.column << ", " << c.row;

    // A second circle over the same cells multiplies its factors in.
    grid.carveCircle({0, 0, 8, 6}, MexPoint2d(5.5f, 2.5f), 2.0f);
    EXPECT_FLOAT_EQ(grid.cell(4, 2), 0.25f * 0.25f);
    EXPECT_FLOAT_EQ(grid.cell(5, 2), 0.0f);

    grid.clear();
    EXPECT_EQ(clearedCells(grid), 0u);
}

TEST(NavFogGridTest, ARectangleReachingPastTheGridChangesOnlyTheCellsInsideAndLimitsTheCircle)
{
    NavFogGrid grid(4, 4);
    // The circle covers the whole grid and beyond, the rectangle reaches past every border.
    grid.carveCircle({-3, -3, 20, 20}, MexPoint2d(0.5f, 0.5f), 100.0f);
    EXPECT_EQ(clearedCells(grid), 16u);
    EXPECT_EQ(grid.cells().values.size(), 16u);

    // Only the cells of the rectangle are visited, even when the circle is wider.
    NavFogGrid limited(4, 4);
    limited.carveCircle({2, 1, 5, 1}, MexPoint2d(2.0f, 2.0f), 100.0f);
    EXPECT_EQ(clearedCells(limited), 2u);
    EXPECT_LT(limited.cell(2, 1), 1.0f);
    EXPECT_LT(limited.cell(3, 1), 1.0f);

    // Wholly outside: nothing.
    NavFogGrid outside(4, 4);
    outside.carveCircle({-10, 0, 5, 4}, MexPoint2d(-7.0f, 2.0f), 3.0f);
    outside.carveCircle({0, 0, 0, 4}, MexPoint2d(1.0f, 1.0f), 3.0f);
    EXPECT_EQ(clearedCells(outside), 0u);
}

TEST(NavFogOfWarHandlerTest, CellRectanglesAreTheFloorAndCeilingOfTheBoxInCellUnits)
{
    const auto pSpace = makeSpace(400.0f, 200.0f);
    const NavFogOfWarHandler handler(*pSpace, MexPoint2d(-5.0f, -5.0f), 10.0f, 41, 21);
    const NavFogOfWarHandlerImpl& impl = handler.impl();
    EXPECT_FLOAT_EQ(impl.inverseCellSize(), 0.1f);
    EXPECT_FLOAT_EQ(handler.cellSize(), 10.0f);
    EXPECT_FLOAT_EQ(handler.origin().x(), -5.0f);
    EXPECT_FLOAT_EQ(handler.origin().y(), -5.0f);
    EXPECT_EQ(impl.cellRange(), (NavFogCellRect{0, 0, 41, 21}));
    EXPECT_FLOAT_EQ(impl.bounds().xMax(), 405.0f);
    EXPECT_FLOAT_EQ(impl.bounds().yMax(), 205.0f);

    const struct
    {
        MexAlignedBox2d box;
        NavFogCellRect rect;
    } cases[] = {
        {{-5.0f, -5.0f, 5.0f, 5.0f}, {0, 0, 1, 1}},
        {{0.0f, 0.0f, 20.0f, 10.0f}, {0, 0, 3, 2}},
        {{-20.0f, -6.0f, -10.0f, 0.0f}, {-2, -1, 2, 2}},
        {{-15.0f, -5.0f, -5.0f, 5.0f}, {-1, 0, 1, 1}},
        {{12.0f, 12.0f, 12.0f, 12.0f}, {1, 1, 1, 1}},
        {{15.0f, 15.0f, 15.0f, 15.0f}, {2, 2, 0, 0}},
        // Far beyond any grid the cells stop at 2^29 rather than wrap.
        {{-1e30f, -1e30f, 1e30f, 1e30f}, {-536870912, -536870912, 1073741824, 1073741824}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(impl.cellRect(c.box), c.rect) << c.box.minCorner() << " " << c.box.maxCorner();
}

TEST(NavFogOfWarHandlerTest, ACircleIsCarvedIntoTheGridOfEveryTrackedRaceOfTheMask)
{
    const auto pSpace = makeSpace(400.0f, 200.0f);
    NavFogOfWarHandler handler(*pSpace, MexPoint2d(-5.0f, -5.0f), 10.0f, 41, 21);
    handler.trackRace(1);
    handler.trackRace(5);
    handler.trackRace(31);
    EXPECT_TRUE(handler.tracksRace(5));
    EXPECT_FALSE(handler.tracksRace(2));
    EXPECT_EQ(handler.raceGrid(2), nullptr);
    NavFogOfWarHandlerImpl& impl = handler.impl();

    // World (10, 20) is the centre of cell (1, 2); the next cells lie half a radius of 20 away.
    impl.markCircle(MexPoint2d(10.0f, 20.0f), 20.0f, NavRaceMask(bit(1) | bit(2) | bit(5)));
    for (const std::uint32_t race : {1u, 5u})
    {
        const NavFogGrid& grid = *handler.raceGrid(race);
        EXPECT_FLOAT_EQ(grid.cell(1, 2), 0.0f) << race;
        EXPECT_FLOAT_EQ(grid.cell(2, 2), 0.25f) << race;
        EXPECT_FLOAT_EQ(grid.cell(1, 1), 0.25f) << race;
        EXPECT_FLOAT_EQ(grid.cell(2, 3), 0.5f) << race;
        EXPECT_FLOAT_EQ(grid.cell(3, 2), 1.0f) << race;
        EXPECT_EQ(clearedCells(grid), 9u) << race;
    }
    EXPECT_EQ(clearedCells(*handler.raceGrid(31)), 0u);

    // A radius of at most 0.0001, a circle wholly outside the level, or one of an untracked race
    // carve nothing; one across the border carves only inside.
    impl.markCircle(MexPoint2d(100.0f, 100.0f), 0.0001f, NavRaceMask(bit(31)));
    impl.markCircle(MexPoint2d(100.0f, 100.0f), 0.0f, NavRaceMask(bit(31)));
    impl.markCircle(MexPoint2d(-100.0f, 100.0f), 50.0f, NavRaceMask(bit(31)));
    impl.markCircle(MexPoint2d(100.0f, 100.0f), 50.0f, NavRaceMask(bit(3)));
    impl.markCircle(MexPoint2d(std::nanf(""), 100.0f), 50.0f, NavRaceMask(bit(31)));
    EXPECT_EQ(clearedCells(*handler.raceGrid(31)), 0u);
    impl.markCircle(MexPoint2d(-5.0f, 100.0f), 10.0f, NavRaceMask(bit(31)));
    EXPECT_GT(clearedCells(*handler.raceGrid(31)), 0u);
    EXPECT_LT(handler.raceGrid(31)->cell(0, 10), 1.0f);

    // A circle larger than any level clears every cell.
    impl.markCircle(MexPoint2d(0.0f, 0.0f), 1e30f, NavRaceMask(bit(5)));
    EXPECT_EQ(clearedCells(*handler.raceGrid(5)), 41u * 21u);
}

TEST(NavFogOfWarHandlerTest, TheSpaceRefillsTheGridsAtTheIntervalKeepingRevealedCirclesClear)
{
    // The simulation clock publishes its own time when first made.
    SimManager::instance();
    const auto pSpace = makeSpace(400.0f, 200.0f);
    EXPECT_FALSE(hasFogOfWar(*pSpace));
    auto pHandler = std::make_unique<NavFogOfWarHandler>(*pSpace, MexPoint2d(-5.0f, -5.0f), 10.0f, 41, 21);
    EXPECT_TRUE(hasFogOfWar(*pSpace));
    EXPECT_EQ(fogOfWar(*pSpace), pHandler.get());
    EXPECT_EQ(pHandler->lastUpdateTime(), -std::numeric_limits<double>::infinity());
    pHandler->setUpdateInterval(0.25);
    pHandler->trackRace(2);
    pHandler->trackRace(3);
    pHandler->revealCircle(2, MexCircle2d(MexPoint2d(100.0f, 100.0f), 20.0f));
    pHandler->revealCircle(2, MexCircle2d(MexPoint2d(300.0f, 100.0f), 20.0f));
    // Race 4 is not tracked: its circle carves nothing.
    pHandler->revealCircle(4, MexCircle2d(MexPoint2d(200.0f, 100.0f), 20.0f));
    NavFogGrid& grid = *pHandler->raceGrid(2);
    NavFogGrid& other = *pHandler->raceGrid(3);

    ctl_vector<double> refills;
    for (int frame = 0; frame <= 7; ++frame)
    {
        const double now = 0.1 * frame;
        W4dManager::instance().setTime(now);
        // A source carved between refills is gone after the next one.
        pHandler->impl().markCircle(MexPoint2d(200.0f, 150.0f), 20.0f, NavRaceMask(bit(2) | bit(3)));
        const double before = pHandler->lastUpdateTime();
        pSpace->update();
        if (pHandler->lastUpdateTime() != before)
        {
            refills.push_back(now);
            EXPECT_FLOAT_EQ(grid.cell(10, 10), 0.0f) << now;
            EXPECT_FLOAT_EQ(grid.cell(30, 10), 0.0f) << now;
            EXPECT_FLOAT_EQ(grid.cell(20, 15), 1.0f) << now;
            EXPECT_EQ(clearedCells(other), 0u) << now;
        }
    }
    EXPECT_EQ(refills, (ctl_vector<double>{0.0, 0.1 * 3, 0.1 * 6}));

    pHandler->clearRevealedCircles(2);
    W4dManager::instance().setTime(1.0);
    pSpace->update();
    EXPECT_EQ(clearedCells(grid), 0u);

    std::ostringstream out;
    out << *pHandler;
    EXPECT_NE(out.str().find("race 2: NavFogGrid 41 x 21"), std::string::npos) << out.str();

    pHandler.reset();
    EXPECT_FALSE(hasFogOfWar(*pSpace));
    W4dManager::instance().setTime(2.0);
    pSpace->update();
}

TEST(NavFogOfWarHandlerTest, ACellSizeThatIsNotFiniteAndAboveZeroMakesAnInertHandler)
{
    const auto pSpace = makeSpace(400.0f, 200.0f);
    for (const float cellSize : {0.0f, -10.0f, std::nanf(""), std::numeric_limits<float>::infinity()})
    {
        const std::uint32_t warnings = BaseUserError::instance().warningCount();
        NavFogOfWarHandler handler(*pSpace, MexPoint2d(-5.0f, -5.0f), cellSize, 41, 21);
        EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1) << cellSize;
        EXPECT_TRUE(handler.impl().inert());
        EXPECT_TRUE(handler.impl().cellRange().empty());
        handler.trackRace(1);
        ASSERT_TRUE(handler.tracksRace(1));
        EXPECT_TRUE(handler.raceGrid(1)->cells().values.empty()) << cellSize;
        handler.revealCircle(1, MexCircle2d(MexPoint2d(10.0f, 10.0f), 50.0f));
        handler.impl().markCircle(MexPoint2d(10.0f, 10.0f), 50.0f, NavRaceMask(bit(1)));
        W4dManager::instance().setTime(1.0);
        pSpace->update();
        EXPECT_EQ(handler.lastUpdateTime(), -std::numeric_limits<double>::infinity()) << cellSize;
    }
    EXPECT_FALSE(hasFogOfWar(*pSpace));
}

TEST(NavFogOfWarHandlerTest, ARefillCarvesEachActorsSightForItsFriendsAndTheRacesItSharesWith)
{
    SimManager::instance();
    navtest::ActorWorld world;
    NavRaceRelations& relations = world.pSpace->raceRelations();
    // Race 1 is friends with race 2; race 5 is alone.
    relations.setEntry(1, NavRaceMask(bit(1) | bit(2)));
    NavFogOfWarHandler handler(*world.pSpace, MexPoint2d(0.0f, 0.0f), 10.0f, 40, 40);
    for (const std::uint32_t race : {1u, 2u, 3u, 5u})
        handler.trackRace(race);

    // At the centre of cell (10, 10), seeing 20 (two cells); it shares its sight with races 3
    // and 4, and race 4 is not tracked.
    NavMobileActor& scout = world.add(105.0f, 105.0f, 1);
    scout.setSightRadius(20.0f);
    scout.setSightSharedWith(NavRaceMask(bit(3) | bit(4)));
    // A blind actor carves nothing, even for its own race.
    NavMobileActor& blind = world.add(305.0f, 305.0f, 5);
    blind.setSightRadius(0.0f);

    W4dManager::instance().setTime(1.0);
    world.pSpace->update();
    for (const std::uint32_t race : {1u, 2u, 3u})
    {
        const NavFogGrid& grid = *handler.raceGrid(race);
        EXPECT_FLOAT_EQ(grid.cell(10, 10), 0.0f) << race;
        EXPECT_FLOAT_EQ(grid.cell(11, 10), 0.25f) << race;
        EXPECT_EQ(clearedCells(grid), 9u) << race;
    }
    EXPECT_EQ(clearedCells(*handler.raceGrid(5)), 0u);
    EXPECT_FALSE(handler.tracksRace(4));
}
