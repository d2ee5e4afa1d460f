// The navigation grid: levels, indices, cell lists, the circle iterator and the ring walker.

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/griditerator.hpp"
#include "navigation/ringwalker.hpp"

#include "maths/alignedbox2d.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>
#include <vector>

namespace
{
// Three levels over 0..64 by 0..64: the finest has 4 x 4 cells of 16.
NavSpaceGrid grid64()
{
    return NavSpaceGrid(3, 0.0f, 0.0f, 64.0f, 64.0f);
}

using Visit = std::tuple<int, int, int>; // level, column, row

std::vector<Visit> visits(NavGridCircleIterator at)
{
    std::vector<Visit> seen;
    for (; !at.done(); at.next())
        seen.emplace_back(at.level(), at.column(), at.row());
    return seen;
}

std::vector<std::pair<int, int>> walk(NavGridRingWalker walker)
{
    std::vector<std::pair<int, int>> seen;
    for (; !walker.done(); walker.next())
        seen.emplace_back(walker.column(), walker.row());
    return seen;
}
} // namespace

TEST(NavSpaceGridTest, LevelsHaveTheirSidesAndCellSizes)
{
    const NavSpaceGrid grid(3, 10.0f, 20.0f, 64.0f, 32.0f);
    EXPECT_EQ(grid.levelCount(), 3);
    EXPECT_EQ(grid.side(), 4);
    EXPECT_FLOAT_EQ(grid.cellWidth(), 16.0f);
    EXPECT_FLOAT_EQ(grid.cellHeight(), 8.0f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(grid.level(i).side(), 1 << i);
        EXPECT_EQ(grid.level(i).cellCount(), static_cast<std::uint32_t>((1 << i) * (1 << i)));
        EXPECT_FLOAT_EQ(grid.level(i).cellWidth(), 64.0f / static_cast<float>(1 << i));
    }
    std::ostringstream out;
    out << grid;
    EXPECT_NE(out.str().find("NavGridLevel 2: 4 x 4 cells of 16 x 8"), std::string::npos) << out.str();
}

TEST(NavSpaceGridTest, IndicesClampToTheBorderCellsAndCellAtAnswersNoneOutside)
{
    const NavSpaceGrid grid = grid64();
    const struct
    {
        float at;
        int index;
    } cases[] = {{-5.0f, 0}, {0.0f, 0}, {15.9f, 0}, {16.0f, 1}, {31.9f, 1}, {63.9f, 3}, {64.0f, 3}, {1.0e30f, 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(grid.column(c.at), c.index) << c.at;
        EXPECT_EQ(grid.row(c.at), c.index) << c.at;
    }
    EXPECT_EQ(grid.cellAt(-0.1f, 5.0f), nullptr);
    EXPECT_EQ(grid.cellAt(5.0f, -0.1f), nullptr);
    EXPECT_EQ(grid.cellAt(64.0f, 5.0f), nullptr);
    EXPECT_EQ(grid.cellAt(5.0f, 64.0f), nullptr);
    EXPECT_EQ(grid.cellAt(40.0f, 20.0f), &grid.finestLevel().cell(2, 1));
    EXPECT_EQ(grid.cellAt(0.0f, 0.0f), &grid.finestLevel().cell(0, 0));
}

TEST(NavSpaceGridTest, CellListsAreMadeOnFirstUseKeepOrderAndIgnoreStrangers)
{
    NavGridCell cell;
    EXPECT_EQ(cell.bumps(), nullptr);
    EXPECT_EQ(cell.obstacles(), nullptr);
    EXPECT_FALSE(cell.fluid());
    // The cell only lists the pointers it is given: these stand for three bumps.
    int a = 0, b = 0, c = 0;
    auto* const pA = reinterpret_cast<NavGridCircle*>(&a);
    auto* const pB = reinterpret_cast<NavGridCircle*>(&b);
    auto* const pC = reinterpret_cast<NavGridCircle*>(&c);
    cell.removeBump(pA);
    EXPECT_EQ(cell.bumps(), nullptr);
    cell.addBump(pB);
    cell.addBump(pA);
    cell.addBump(pC);
    cell.removeBump(pA);
    cell.removeBump(pA);
    ASSERT_NE(cell.bumps(), nullptr);
    EXPECT_EQ(*cell.bumps(), (ctl_vector<NavGridCircle*>{pB, pC}));
    EXPECT_EQ(cell.actors(), nullptr);
    cell.setFluid();
    EXPECT_TRUE(cell.fluid());
}

TEST(NavGridCircleIteratorTest, VisitsTheFinestRectangleThenEachCoarserLevel)
{
    const NavSpaceGrid grid = grid64();
    EXPECT_EQ(visits(NavGridCircleIterator(grid, 8.0f, 8.0f, 1.0f)),
              (std::vector<Visit>{{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(visits(NavGridCircleIterator(grid, 8.0f, 8.0f, 1.0f, false)), (std::vector<Visit>{{2, 0, 0}}));

    // Columns first, then rows; a negative radius counts as its size.
    EXPECT_EQ(visits(NavGridCircleIterator(grid, 32.0f, 16.0f, -4.0f)),
              (std::vector<Visit>{{2, 1, 0}, {2, 2, 0}, {2, 1, 1}, {2, 2, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));

    // Far outside, the rectangle is clamped to the border cells.
    EXPECT_EQ(visits(NavGridCircleIterator(grid, 500.0f, -500.0f, 1.0f, false)), (std::vector<Visit>{{2, 3, 0}}));

    // The box form walks the same way.
    EXPECT_EQ(visits(NavGridCircleIterator(grid, MexAlignedBox2d(17.0f, 1.0f, 40.0f, 2.0f), false)),
              (std::vector<Visit>{{2, 1, 0}, {2, 2, 0}}));
    NavGridCircleIterator at(grid, 8.0f, 8.0f, 1.0f, false);
    EXPECT_EQ(at.cell(), &grid.finestLevel().cell(0, 0));
    at.next();
    EXPECT_TRUE(at.done());
    EXPECT_EQ(at.cell(), nullptr);
}

TEST(NavGridRingWalkerTest, StartsWithTheNearSidesAndTakesTheNextSideWhereOneCannotGrow)
{
    const NavSpaceGrid grid = grid64();
    // (5, 5) lies 3 below and 3 left of its cell's centre: the lower rows first, then the left.
    const NavGridRingWalker corner(grid, 5.0f, 5.0f);
    using S = NavGridRingWalker;
    EXPECT_EQ(corner.rotation(), (std::array<S::Side, 4>{S::LOWER_ROWS, S::LEFT, S::HIGHER_ROWS, S::RIGHT}));
    // At the corner neither near side can grow: the higher row comes first, then the right column.
    const auto cells = walk(corner);
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(std::vector(cells.begin(), cells.begin() + 6),
              (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {1, 2}}));

    // Nearer the right side than the top: the x sides lead.
    EXPECT_EQ(NavGridRingWalker(grid, 30.0f, 25.0f).rotation(),
              (std::array<S::Side, 4>{S::RIGHT, S::HIGHER_ROWS, S::LEFT, S::LOWER_ROWS}));
}

TEST(NavGridRingWalkerTest, ARadiusBoundsTheWalkAndEveryCellComesOnce)
{
    const NavSpaceGrid grid = grid64();
    NavGridRingWalker walker(grid, 40.0f, 40.0f);
    walker.setRadius(10.0f);
    const auto cells = walk(walker);
    // Columns and rows 1 to 3: nine cells, none twice, the start first.
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells.front(), std::make_pair(2, 2));
    auto sorted = cells;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const auto& [column, row] : cells)
    {
        EXPECT_GE(column, 1);
        EXPECT_GE(row, 1);
    }
    // A whole-grid walk also visits each of the 16 cells once.
    auto all = walk(NavGridRingWalker(grid, 40.0f, 40.0f));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.size(), 16u);
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
}
