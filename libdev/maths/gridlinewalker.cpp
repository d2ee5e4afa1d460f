/*
 * Walks a segment across a grid one cell side at a time. The constructor finds the end cells and
 * the segment parameters of the next grid line on each axis; next then crosses whichever line
 * comes first.
 */
#include "maths/gridlinewalker.hpp"

#include <cmath>
#include <ostream>

namespace
{
// The floor of v / w: an exact negative multiple of w is the cell that starts there.
int cell(float v, float w)
{
    // A plain cast would round towards zero and put -0.5 / 1 in cell 0 instead of -1.
    return static_cast<int>(std::floor(v / w));
}
} // namespace

MexGridLineWalker::MexGridLineWalker(float cellWidth, float cellHeight, float x0, float y0, float x1, float y1)
    : cellX_(cell(x0, cellWidth)), cellY_(cell(y0, cellHeight)), endCellX_(cell(x1, cellWidth)),
      endCellY_(cell(y1, cellHeight))
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    stepX_ = dx >= 0.0f ? 1 : -1;
    stepY_ = dy >= 0.0f ? 1 : -1;
    // Needed only when both axes change cell, which also keeps dx and dy from being zero in the
    // divisions.
    if (cellX_ != endCellX_ && cellY_ != endCellY_)
    {
        tDeltaX_ = cellWidth / std::fabs(dx);
        // With width 10, x from 3 to 23: the first line is at (10 - 3) / 20 = 0.35, later ones 0.5
        // apart.
        tMaxX_ = (cellWidth * static_cast<float>(cellX_ + (dx >= 0.0f ? 1 : 0)) - x0) / dx;
        tDeltaY_ = cellHeight / std::fabs(dy);
        tMaxY_ = (cellHeight * static_cast<float>(cellY_ + (dy >= 0.0f ? 1 : 0)) - y0) / dy;
    }
}

void MexGridLineWalker::next()
{
    // An axis that has reached its end cell stops moving, so rounding cannot carry the walk past
    // it. done_ is set one call after the end cell is reached, so that cell is still visited.
    if (cellX_ == endCellX_)
    {
        if (cellY_ == endCellY_)
            done_ = true;
        else
            cellY_ += stepY_;
    }
    else if (cellY_ == endCellY_)
    {
        cellX_ += stepX_;
    }
    else if (tMaxX_ < tMaxY_)
    {
        entry_ = tMaxX_;
        tMaxX_ += tDeltaX_;
        cellX_ += stepX_;
    }
    else
    {
        entry_ = tMaxY_;
        tMaxY_ += tDeltaY_;
        cellY_ += stepY_;
    }
}

std::ostream& operator<<(std::ostream& o, const MexGridLineWalker& walker)
{
    return o << "(" << walker.cellX() << "," << walker.cellY() << ") " << walker.entryParameter()
             << (walker.done() ? " done" : "");
}
