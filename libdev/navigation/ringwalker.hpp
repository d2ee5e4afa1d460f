#pragma once
// NavGridRingWalker: visits the finest cells of a navigation grid nearest to a point first. The
// visited rectangle starts as the point's cell and grows by one column or row at a time, the
// four sides taken in a fixed rotation that starts with the sides nearest the point.

#include <array>
#include <cstdint>
#include <iosfwd>

class NavGridCell;
class NavSpaceGrid;

class NavGridRingWalker
{
public:
    enum Side : std::int32_t
    {
        LEFT,
        RIGHT,
        LOWER_ROWS,
        HIGHER_ROWS
    };

    NavGridRingWalker(const NavSpaceGrid& grid, float x, float y);

    // Limits the walk to the index rectangle of x ± radius, y ± radius.
    void setRadius(float radius);

    bool done() const { return done_; }
    // Null when done.
    NavGridCell* cell() const;
    std::int32_t column() const { return column_; }
    std::int32_t row() const { return row_; }
    void next();

    const std::array<Side, 4>& rotation() const { return rotation_; }

private:
    bool grow(Side side);

    const NavSpaceGrid& grid_;
    float x_;
    float y_;
    std::array<Side, 4> rotation_;
    std::int32_t rotationAt_ = 0;
    // The visited rectangle and the bounds it may grow to, inclusive.
    std::int32_t minColumn_, maxColumn_, minRow_, maxRow_;
    std::int32_t boundMinColumn_, boundMaxColumn_, boundMinRow_, boundMaxRow_;
    std::int32_t column_;
    std::int32_t row_;
    // The line being walked: a new column (rows ascend) or a new row (columns ascend).
    bool alongColumn_ = false;
    bool done_ = false;
};

std::ostream& operator<<(std::ostream& out, const NavGridRingWalker& walker);
