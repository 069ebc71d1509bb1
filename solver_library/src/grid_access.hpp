#pragma once
// How the modules of the library find their way round a grid: the index
// tables of its rows, columns and boxes, and the checked reads that keep a
// short list or a cell without a current digit from being read past its end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "gridwick/cell.hpp"
#include "gridwick/errors.hpp"

namespace gridwick::detail {

// The nine cell indices of a row, a column or a box.
using Unit = std::array<std::size_t, grid_size>;

constexpr std::size_t row_of(std::size_t index) { return index / grid_size; }
constexpr std::size_t column_of(std::size_t index) { return index % grid_size; }
// Boxes are numbered 0 to 8 in reading order.
constexpr std::size_t box_of(std::size_t index) { return row_of(index) / 3 * 3 + column_of(index) / 3; }

// All 27 units in the order the checks examine them: rows 0..8 (left to
// right), columns 0..8 (top to bottom), then the boxes in reading order, each
// box row by row. So a row's k-th entry is its column k, a column's k-th entry
// its row k.
inline constexpr std::array<Unit, 3 * grid_size> units = [] {
    std::array<Unit, 3 * grid_size> table{};
    for (std::size_t index = 0; index < cell_count; ++index) {
        const std::size_t row = row_of(index);
        const std::size_t column = column_of(index);
        table[row][column] = index;
        table[grid_size + column][row] = index;
        table[2 * grid_size + box_of(index)][row % 3 * 3 + column % 3] = index;
    }
    return table;
}();

constexpr std::span<const Unit, grid_size> rows() { return std::span(units).subspan<0, grid_size>(); }
constexpr std::span<const Unit, grid_size> columns() { return std::span(units).subspan<grid_size, grid_size>(); }
constexpr std::span<const Unit, grid_size> boxes() { return std::span(units).subspan<2 * grid_size, grid_size>(); }

// Throws SolverError unless the list holds a whole grid (extra entries are
// allowed and ignored by every reader).
inline void require_grid_digits(const DigitList& digits) {
    if (digits.size() < cell_count) {
        throw SolverError("Expected 81 digits, found " + std::to_string(digits.size()));
    }
}

inline void require_grid_cells(const CellList& cells) {
    if (cells.size() < cell_count) {
        throw SolverError("Expected 81 cells, found " + std::to_string(cells.size()));
    }
}

// The digit cell `index` holds at the moment; throws SolverError when its
// choice selects no candidate.
inline std::uint64_t current_digit(const CellList& cells, std::size_t index) {
    const Cell& cell = cells[index];
    if (cell.choice >= cell.candidates.size()) {
        throw SolverError("Cell " + std::to_string(index) + " holds no digit");
    }
    return cell.candidates[cell.choice];
}

}  // namespace gridwick::detail
