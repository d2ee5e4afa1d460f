#pragma once
// NavSpaceGrid: the multi-level square grid laid over a navigation space. Level i has 2^i by 2^i
// cells, the last level being the finest; cells are stored row by row (column c, row r at
// r * 2^i + c). Static bodies are filed in the finest cells they overlap; queries walk the cells
// with NavGridCircleIterator or NavGridRingWalker. Indices of points outside the covered square
// are clamped to its border cells; `cellAt` answers none there.

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class NavGridCell;

class NavGridLevel
{
public:
    NavGridLevel(std::int32_t level, float width, float height);
    ~NavGridLevel();

    NavGridLevel(const NavGridLevel&) = delete;
    NavGridLevel& operator=(const NavGridLevel&) = delete;

    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    std::uint32_t cellCount() const { return cellCount_; }
    std::int32_t side() const { return side_; }
    std::int32_t level() const { return level_; }
    NavGridCell& cell(std::int32_t column, std::int32_t row) const;

private:
    float cellWidth_;
    float cellHeight_;
    ctl_vector<NavGridCell*> cells_;
    std::uint32_t cellCount_;
    std::int32_t side_;
    std::int32_t level_;
};

class NavSpaceGrid
{
public:
    NavSpaceGrid(std::int32_t levelCount, float originX, float originY, float width, float height);
    ~NavSpaceGrid();

    NavSpaceGrid(const NavSpaceGrid&) = delete;
    NavSpaceGrid& operator=(const NavSpaceGrid&) = delete;

    // Finest-level indices, clamped to the border cells.
    std::int32_t column(float x) const;
    std::int32_t row(float y) const;
    // The finest cell of the point; null outside the covered square.
    NavGridCell* cellAt(float x, float y) const;

    const NavGridLevel& level(std::int32_t i) const { return *levels_[static_cast<std::size_t>(i)]; }
    const NavGridLevel& finestLevel() const { return *levels_.back(); }
    float originX() const { return originX_; }
    float originY() const { return originY_; }
    float width() const { return width_; }
    float height() const { return height_; }
    float cellWidth() const { return cellWidth_; }
    float cellHeight() const { return cellHeight_; }
    std::int32_t levelCount() const { return levelCount_; }
    std::int32_t side() const { return side_; }

private:
    ctl_vector<NavGridLevel*> levels_;
    float originX_;
    float originY_;
    float width_;
    float height_;
    float cellWidth_;
    float cellHeight_;
    std::int32_t levelCount_;
    std::int32_t side_;
};

std::ostream& operator<<(std::ostream& out, const NavGridLevel& level);
std::ostream& operator<<(std::ostream& out, const NavSpaceGrid& grid);
