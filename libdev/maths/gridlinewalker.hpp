#pragma once
// Lists the cells of a grid that a segment in the plane crosses, from its start cell to its end
// cell: read the current cell, then call next until done.

#include <iosfwd>

class MexGridLineWalker
{
public:
    MexGridLineWalker(float cellWidth, float cellHeight, float x0, float y0, float x1, float y1);

    int cellX() const { return cellX_; }
    int cellY() const { return cellY_; }
    // Where on the segment (0 to 1) the current cell was entered.
    float entryParameter() const { return entry_; }
    bool done() const { return done_; }

    void next();

private:
    int cellX_;
    int cellY_;
    int endCellX_;
    int endCellY_;
    int stepX_;
    int stepY_;
    float tDeltaX_ = 0.0f;
    float tDeltaY_ = 0.0f;
    float tMaxX_ = 0.0f;
    float tMaxY_ = 0.0f;
    float entry_ = 0.0f;
    bool done_ = false;
};

std::ostream& operator<<(std::ostream& o, const MexGridLineWalker& walker);
