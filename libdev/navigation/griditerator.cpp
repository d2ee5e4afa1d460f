/*
 * Walks the grid cells under a box, or under the square around a circle, row by row on the finest
 * level and then, if asked, on each coarser level up to the single cell of level 0. The index
 * ranges are inclusive and looked up once at the start; stepping only advances or halves them. The
 * grid is held by reference and must outlive the iterator.
 */
#include "navigation/griditerator.hpp"

#include "navigation/grid.hpp"

#include "maths/alignedbox2d.hpp"

#include <cmath>
#include <ostream>

NavGridCircleIterator::NavGridCircleIterator(const NavSpaceGrid& grid, float x, float y, float radius,
                                             bool allLevels)
    : grid_(grid), allLevels_(allLevels)
{
    // A negative radius would swap the box's edges and could leave nothing to visit.
    const float r = std::fabs(radius);
    start(x - r, y - r, x + r, y + r);
}

NavGridCircleIterator::NavGridCircleIterator(const NavSpaceGrid& grid, const MexAlignedBox2d& box, bool allLevels)
    : grid_(grid), allLevels_(allLevels)
{
    start(box.xMin(), box.yMin(), box.xMax(), box.yMax());
}

void NavGridCircleIterator::start(float xMin, float yMin, float xMax, float yMax)
{
    // These indices come back clamped, so a box wholly outside the grid still visits border cells.
    firstColumn_ = grid_.column(xMin);
    lastColumn_ = grid_.column(xMax);
    firstRow_ = grid_.row(yMin);
    lastRow_ = grid_.row(yMax);
    column_ = firstColumn_;
    row_ = firstRow_;
    level_ = grid_.levelCount() - 1;
    // A reversed box covers no cell.
    done_ = firstColumn_ > lastColumn_ || firstRow_ > lastRow_;
}

NavGridCell* NavGridCircleIterator::cell() const
{
    return done_ ? nullptr : &grid_.level(level_).cell(column_, row_);
}

void NavGridCircleIterator::next()
{
    if (done_)
        return;
    if (++column_ <= lastColumn_)
        return;
    column_ = firstColumn_;
    if (++row_ <= lastRow_)
        return;
    if (!allLevels_ || level_ == 0)
    {
        done_ = true;
        return;
    }
    --level_;
    // A coarser cell spans two by two finer ones, so halving finds the parents: columns 5 to 6
    // become 2 to 3, then 1 to 1, then 0 to 0.
    firstColumn_ /= 2;
    lastColumn_ /= 2;
    firstRow_ /= 2;
    lastRow_ /= 2;
    column_ = firstColumn_;
    row_ = firstRow_;
}

std::ostream& operator<<(std::ostream& out, const NavGridCircleIterator& iterator)
{
    if (iterator.done())
        return out << "NavGridCircleIterator done";
    return out << "NavGridCircleIterator level " << iterator.level() << " cell (" << iterator.column() << ", "
               << iterator.row() << ")";
}
