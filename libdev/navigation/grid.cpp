/*
 * Builds a stack of ever finer cell levels over one rectangle and turns world coordinates into
 * cell indices of the finest one. The constructor makes the levels coarsest first and keeps the
 * last one's cell size and side, which the coordinate lookups then use. Two lookup rules stand
 * side by side: column and row give a usable index for whatever point they get, while cellAt
 * refuses points off the grid. Destroying the grid destroys its levels, and each level its cells.
 */
#include "navigation/grid.hpp"

#include "navigation/gridcell.hpp"

#include <ostream>

NavGridLevel::NavGridLevel(std::int32_t level, float width, float height)
    : cellWidth_(width / static_cast<float>(1 << level)),
      cellHeight_(height / static_cast<float>(1 << level)),
      cellCount_(static_cast<std::uint32_t>(1u << level) * static_cast<std::uint32_t>(1u << level)),
      side_(1 << level),
      level_(level)
{
    cells_.reserve(cellCount_);
    for (std::uint32_t i = 0; i < cellCount_; ++i)
        cells_.push_back(new NavGridCell);
}

NavGridLevel::~NavGridLevel()
{
    // The cells only list what they hold: their owners delete the bodies.
    for (NavGridCell* pCell : cells_)
        delete pCell;
}

NavGridCell& NavGridLevel::cell(std::int32_t column, std::int32_t row) const
{
    // Nothing is checked here: column and row must both lie in 0 to side - 1. With side 4, column
    // 1 of row 2 is entry 9.
    return *cells_[static_cast<std::size_t>(row * side_ + column)];
}

NavSpaceGrid::NavSpaceGrid(std::int32_t levelCount, float originX, float originY, float width, float height)
    : originX_(originX), originY_(originY), width_(width), height_(height), levelCount_(levelCount)
{
    levels_.reserve(static_cast<std::size_t>(levelCount));
    for (std::int32_t i = 0; i < levelCount; ++i)
        levels_.push_back(new NavGridLevel(i, width, height));
    // back() needs a level to exist, so levelCount must be 1 or more. A width of 640 with 7 levels
    // gives a finest side of 64 and cells 10 wide.
    cellWidth_ = levels_.back()->cellWidth();
    cellHeight_ = levels_.back()->cellHeight();
    side_ = levels_.back()->side();
}

NavSpaceGrid::~NavSpaceGrid()
{
    for (NavGridLevel* pLevel : levels_)
        delete pLevel;
}

namespace
{
std::int32_t clampedIndex(float offset, float extent, float cellSize, std::int32_t side)
{
    // Written so that a NaN offset also lands in the first cell.
    if (!(offset > 0.0f))
        return 0;
    if (offset >= extent)
        return side - 1;
    const std::int32_t index = static_cast<std::int32_t>(offset / cellSize);
    // Just below the extent the division can still round up to side, one past the last cell.
    return index < side ? index : side - 1;
}

bool inRange(float offset, float cellSize, std::int32_t side)
{
    // An offset equal to the full extent divides to side and is refused, where clampedIndex would
    // answer side - 1. A NaN fails the comparison too.
    return offset >= 0.0f && offset / cellSize < static_cast<float>(side);
}
} // namespace

std::int32_t NavSpaceGrid::column(float x) const
{
    return clampedIndex(x - originX_, width_, cellWidth_, side_);
}

std::int32_t NavSpaceGrid::row(float y) const
{
    return clampedIndex(y - originY_, height_, cellHeight_, side_);
}

NavGridCell* NavSpaceGrid::cellAt(float x, float y) const
{
    const float dx = x - originX_;
    const float dy = y - originY_;
    if (!inRange(dx, cellWidth_, side_) || !inRange(dy, cellHeight_, side_))
        return nullptr;
    return &finestLevel().cell(static_cast<std::int32_t>(dx / cellWidth_), static_cast<std::int32_t>(dy / cellHeight_));
}

std::ostream& operator<<(std::ostream& out, const NavGridLevel& level)
{
    return out << "NavGridLevel " << level.level() << ": " << level.side() << " x " << level.side() << " cells of "
               << level.cellWidth() << " x " << level.cellHeight();
}

std::ostream& operator<<(std::ostream& out, const NavSpaceGrid& grid)
{
    out << "NavSpaceGrid " << grid.levelCount() << " levels from (" << grid.originX() << ", " << grid.originY()
        << ") over " << grid.width() << " x " << grid.height() << "\n";
    for (std::int32_t i = 0; i < grid.levelCount(); ++i)
        out << "  " << grid.level(i) << "\n";
    return out;
}
