/*
 * Keeps fog shading as a flat array of floats and carves soft circular holes into it by
 * multiplication. A grid starts at 1.0 throughout and clear brings it back to that, while
 * carveCircle can only lower values. A refill therefore has to clear before it carves, or the old
 * holes stay and deepen. Rectangles of cells bound the carving work and can be tested for overlap.
 */
#include "navigation/foggrid.hpp"

#include "maths/point2d.hpp"

#include <algorithm>
#include <ostream>

// Ranges are half-open, so rectangles that merely touch do not overlap: columns 0 to 3 end at 4,
// and 4 < 4 fails against a rectangle starting at column 4.
bool NavFogCellRect::overlaps(const NavFogCellRect& other) const
{
    if (empty() || other.empty())
        return false;
    // 64-bit sums: a rectangle may reach far past the grid.
    const std::int64_t end = std::int64_t{column} + columns;
    const std::int64_t otherEnd = std::int64_t{other.column} + other.columns;
    const std::int64_t top = std::int64_t{row} + rows;
    const std::int64_t otherTop = std::int64_t{other.row} + other.rows;
    return column < otherEnd && other.column < end && row < otherTop && other.row < top;
}

std::ostream& operator<<(std::ostream& out, const NavFogCellRect& rect)
{
    return out << "(" << rect.column << ", " << rect.row << ") " << rect.columns << " x " << rect.rows;
}

NavFogGrid::NavFogGrid(std::uint32_t columns, std::uint32_t rows)
{
    cells_.columns = static_cast<std::int32_t>(columns);
    cells_.rows = static_cast<std::int32_t>(rows);
    cells_.values.assign(std::size_t{columns} * rows, 1.0f);
}

NavFogGrid::~NavFogGrid() = default;

// Nothing is range-checked: column and row must lie inside the grid, or the index lands in another
// row or outside the array.
float NavFogGrid::cell(std::int32_t column, std::int32_t row) const
{
    return cells_.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(cells_.columns) +
                         static_cast<std::size_t>(column)];
}

void NavFogGrid::clear()
{
    std::fill(cells_.values.begin(), cells_.values.end(), 1.0f);
}

void NavFogGrid::carveCircle(const NavFogCellRect& rect, const MexPoint2d& centre, float radius)
{
    // Clipped in 64 bits: a rectangle may reach far past the grid.
    const auto firstColumn = static_cast<std::int32_t>(std::max<std::int64_t>(rect.column, 0));
    const auto firstRow = static_cast<std::int32_t>(std::max<std::int64_t>(rect.row, 0));
    const auto endColumn =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{rect.column} + rect.columns, cells_.columns));
    const auto endRow =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{rect.row} + rect.rows, cells_.rows));
    const float radiusSquared = radius * radius;
    // A rectangle that is empty or wholly off the grid leaves the end at or below the start, so
    // nothing is touched.
    for (std::int32_t row = firstRow; row < endRow; ++row)
    {
        const float dy = static_cast<float>(row) + 0.5f - centre.y();
        float* pRow = cells_.values.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cells_.columns);
        for (std::int32_t column = firstColumn; column < endColumn; ++column)
        {
            const float dx = static_cast<float>(column) + 0.5f - centre.x();
            // With radius 2, a cell centre 1 away gives 1 / 4 = 0.25; a second such circle brings
            // the cell to 0.0625. A radius of 0 gives infinity or NaN, which fails the test below,
            // so nothing is carved.
            const float m = (dx * dx + dy * dy) / radiusSquared;
            if (m < 1.0f)
                pRow[column] *= m;
        }
    }
}

std::ostream& operator<<(std::ostream& out, const NavFogGrid& grid)
{
    const NavFogGrid::Cells& cells = grid.cells();
    std::size_t clear = 0;
    for (const float value : cells.values)
        if (value < 1.0f)
            ++clear;
    return out << "NavFogGrid " << cells.columns << " x " << cells.rows << " origin (" << cells.originColumn << ", "
               << cells.originRow << "), " << clear << " cells not in full fog";
}
