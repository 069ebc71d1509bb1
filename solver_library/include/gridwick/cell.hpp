#pragma once
// The grid model shared by every module of the solver library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gridwick {

// Cells are numbered 0 to 80 row by row: index = row * 9 + column.
inline constexpr std::size_t grid_size = 9;
inline constexpr std::size_t cell_count = 81;

// A grid in numeric form, one entry 0..9 per cell in index order, 0 for empty.
using DigitList = std::vector<std::uint64_t>;

// One cell of the grid. Its current digit is candidates[choice].
struct Cell {
    std::vector<std::uint64_t> candidates;  // digits still possible, ascending
    std::uint64_t choice = 0;               // position in candidates of the current digit
    bool active = false;                    // the current digit counts as placed
    bool given = false;                     // the starting grid supplied the digit

    friend bool operator==(const Cell&, const Cell&) = default;
};

// A grid as cells, in index order; the grid is its first 81 cells.
using CellList = std::vector<Cell>;

}  // namespace gridwick
