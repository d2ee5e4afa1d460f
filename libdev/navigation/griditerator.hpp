#pragma once
// NavGridCircleIterator: walks the cells of a navigation grid under a circle (or a box): the
// finest-level index rectangle, columns first then rows, then (unless limited to the finest
// level) the same rectangle halved at each coarser level down to level 0.

#include <cstdint>
#include <iosfwd>

class MexAlignedBox2d;
class NavGridCell;
class NavSpaceGrid;

class NavGridCircleIterator
{
public:
    NavGridCircleIterator(const NavSpaceGrid& grid, float x, float y, float radius, bool allLevels = true);
    NavGridCircleIterator(const NavSpaceGrid& grid, const MexAlignedBox2d& box, bool allLevels = true);

    bool done() const { return done_; }
    // Null when done.
    NavGridCell* cell() const;
    void next();

    std::int32_t level() const { return level_; }
    std::int32_t column() const { return column_; }
    std::int32_t row() const { return row_; }

private:
    void start(float xMin, float yMin, float xMax, float yMax);

    const NavSpaceGrid& grid_;
    std::int32_t firstColumn_ = 0;
    std::int32_t lastColumn_ = 0;
    std::int32_t firstRow_ = 0;
    std::int32_t lastRow_ = 0;
    std::int32_t column_ = 0;
    std::int32_t row_ = 0;
    std::int32_t level_ = 0;
    bool allLevels_;
    bool done_ = false;
};

std::ostream& operator<<(std::ostream& out, const NavGridCircleIterator& iterator);
