#pragma once
// NavFogGrid: fog shading values over a level, one float per cell, 1.0 being full fog. Cell
// (column, row) is at row * columns + column and its centre lies at (column + 0.5, row + 0.5) in
// cell units. Sight sources carve soft holes: inside a circle a cell is multiplied by d² / r²,
// so overlapping circles multiply.

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint2d;

// A range of cells: first column, first row, number of columns, number of rows.
struct NavFogCellRect
{
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;

    bool empty() const { return columns <= 0 || rows <= 0; }
    bool overlaps(const NavFogCellRect& other) const;
    bool operator==(const NavFogCellRect& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const NavFogCellRect& rect);

class NavFogGrid
{
public:
    // The cell array as the fog visual draws it.
    struct Cells
    {
        std::int32_t originColumn = 0;
        std::int32_t originRow = 0;
        std::int32_t columns = 0;
        std::int32_t rows = 0;
        ctl_vector<float> values;
    };

    // Every cell full fog.
    NavFogGrid(std::uint32_t columns, std::uint32_t rows);
    ~NavFogGrid();

    NavFogGrid(const NavFogGrid&) = delete;
    NavFogGrid& operator=(const NavFogGrid&) = delete;

    const Cells& cells() const { return cells_; }
    float cell(std::int32_t column, std::int32_t row) const;

    void clear();
    // The rectangle is clipped to the grid; centre and radius are in cell units.
    void carveCircle(const NavFogCellRect& rect, const MexPoint2d& centre, float radius);

private:
    Cells cells_;
};

std::ostream& operator<<(std::ostream& out, const NavFogGrid& grid);
