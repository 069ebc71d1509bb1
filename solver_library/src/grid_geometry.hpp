#pragma once
// The geometry of the grid, kept in this one place: the row, column and box
// of each cell, the 27 units and the 20 peers of each cell.

#include <array>
#include <cstdint>
#include <span>

#include "gridwick/cell.hpp"

namespace gridwick::detail {

inline constexpr int unit_count = 27;
inline constexpr int peer_count = 20;

constexpr int row_of(int cell) { return cell / 9; }
constexpr int column_of(int cell) { return cell % 9; }
// Boxes are numbered 0 to 8 in reading order.
constexpr int box_of(int cell) { return row_of(cell) / 3 * 3 + column_of(cell) / 3; }
// Two different cells of one row, column or box.
constexpr bool are_peers(int a, int b) {
    return a != b && (row_of(a) == row_of(b) || column_of(a) == column_of(b) || box_of(a) == box_of(b));
}

// The nine cells of a unit.
using Unit = std::array<std::uint8_t, grid_size>;

struct Geometry {
    // Rows 0..8 (left to right), columns 0..8 (top to bottom), then the
    // boxes in reading order, each box row by row: a row's k-th cell is its
    // column k, a column's k-th cell its row k.
    std::array<Unit, unit_count> units{};
    // Each cell's row, column and box, as unit numbers.
    std::array<std::array<std::uint8_t, 3>, cell_count> units_of{};
    // Each cell's peers in ascending order.
    std::array<std::array<std::uint8_t, peer_count>, cell_count> peers{};
};

inline constexpr Geometry geometry = [] {
    Geometry g;
    for (int cell = 0; cell < 81; ++cell) {
        const int row = row_of(cell);
        const int column = column_of(cell);
        const int box = box_of(cell);
        g.units[row][column] = static_cast<std::uint8_t>(cell);
        g.units[9 + column][row] = static_cast<std::uint8_t>(cell);
        g.units[18 + box][row % 3 * 3 + column % 3] = static_cast<std::uint8_t>(cell);
        g.units_of[cell] = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(9 + column),
                            static_cast<std::uint8_t>(18 + box)};
        int peers = 0;
        for (int other = 0; other < 81; ++other) {
            if (are_peers(cell, other)) g.peers[cell][peers++] = static_cast<std::uint8_t>(other);
        }
    }
    return g;
}();

constexpr std::span<const Unit, grid_size> rows() { return std::span(geometry.units).subspan<0, grid_size>(); }
constexpr std::span<const Unit, grid_size> columns() {
    return std::span(geometry.units).subspan<grid_size, grid_size>();
}
constexpr std::span<const Unit, grid_size> boxes() {
    return std::span(geometry.units).subspan<2 * grid_size, grid_size>();
}

}  // namespace gridwick::detail
