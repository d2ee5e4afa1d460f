/*
 * Walks the grid outwards from the point's cell by growing a rectangle of visited cells one line
 * at a time. next finishes the current line before it asks grow for a new one on the following
 * side of the rotation. The walk ends once all four sides have met their bounds. setRadius
 * replaces just those bounds, so it does not undo cells already visited.
 */
#include "navigation/ringwalker.hpp"

#include "navigation/grid.hpp"

#include <cmath>
#include <ostream>

NavGridRingWalker::NavGridRingWalker(const NavSpaceGrid& grid, float x, float y) : grid_(grid), x_(x), y_(y)
{
    column_ = grid.column(x);
    row_ = grid.row(y);
    minColumn_ = maxColumn_ = column_;
    minRow_ = maxRow_ = row_;
    boundMinColumn_ = boundMinRow_ = 0;
    boundMaxColumn_ = boundMaxRow_ = grid.side() - 1;

    // Offsets from the centre of the cell decide the rotation: ox 3 and oy -1 give RIGHT,
    // LOWER_ROWS, LEFT, HIGHER_ROWS.
    const float ox = x - (grid.originX() + (static_cast<float>(column_) + 0.5f) * grid.cellWidth());
    const float oy = y - (grid.originY() + (static_cast<float>(row_) + 0.5f) * grid.cellHeight());
    const Side nearX = ox >= 0.0f ? RIGHT : LEFT;
    const Side farX = ox >= 0.0f ? LEFT : RIGHT;
    const Side nearY = oy >= 0.0f ? HIGHER_ROWS : LOWER_ROWS;
    const Side farY = oy >= 0.0f ? LOWER_ROWS : HIGHER_ROWS;
    if (std::fabs(oy) >= std::fabs(ox))
        rotation_ = {nearY, nearX, farY, farX};
    else
        rotation_ = {nearX, nearY, farX, farY};
}

void NavGridRingWalker::setRadius(float radius)
{
    const float r = std::fabs(radius);
    boundMinColumn_ = grid_.column(x_ - r);
    boundMaxColumn_ = grid_.column(x_ + r);
    boundMinRow_ = grid_.row(y_ - r);
    boundMaxRow_ = grid_.row(y_ + r);
}

NavGridCell* NavGridRingWalker::cell() const
{
    return done_ ? nullptr : &grid_.finestLevel().cell(column_, row_);
}

void NavGridRingWalker::next()
{
    if (done_)
        return;
    // grow starts each line at its minimum, so the maximum is the end of the line. The starting
    // rectangle is one cell and falls through at once.
    if (alongColumn_ ? row_ < maxRow_ : column_ < maxColumn_)
    {
        if (alongColumn_)
            ++row_;
        else
            ++column_;
        return;
    }
    // A side at its bound is passed over. Four failures in a row mean that no side can grow.
    for (int tries = 0; tries < 4; ++tries)
    {
        const Side side = rotation_[static_cast<std::size_t>(rotationAt_)];
        rotationAt_ = (rotationAt_ + 1) % 4;
        if (grow(side))
            return;
    }
    done_ = true;
}

bool NavGridRingWalker::grow(Side side)
{
    // A new line spans the rectangle as grown so far. From cell (5, 5), RIGHT adds column 6 with
    // row 5; LOWER_ROWS then adds row 4 with columns 5 to 6.
    switch (side)
    {
    case LEFT:
        if (minColumn_ <= boundMinColumn_)
            return false;
        column_ = --minColumn_;
        row_ = minRow_;
        alongColumn_ = true;
        return true;
    case RIGHT:
        if (maxColumn_ >= boundMaxColumn_)
            return false;
        column_ = ++maxColumn_;
        row_ = minRow_;
        alongColumn_ = true;
        return true;
    case LOWER_ROWS:
        if (minRow_ <= boundMinRow_)
            return false;
        row_ = --minRow_;
        column_ = minColumn_;
        alongColumn_ = false;
        return true;
    case HIGHER_ROWS:
        if (maxRow_ >= boundMaxRow_)
            return false;
        row_ = ++maxRow_;
        column_ = minColumn_;
        alongColumn_ = false;
        return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const NavGridRingWalker& walker)
{
    if (walker.done())
        return out << "NavGridRingWalker done";
    return out << "NavGridRingWalker cell (" << walker.column() << ", " << walker.row() << ")";
}
