#pragma once
// The task the search engine solves, in mask form, and the two ways it is
// made: from the cells the elimination passes leave (solve_cells) and
// straight from a grid's digits (solve_grid).

#include <array>
#include <bit>
#include <cstdint>

#include "gridwick/cell.hpp"

namespace gridwick::detail {

// A set of digits: bit d - 1 stands for digit d.
using DigitMask = std::uint16_t;
inline constexpr DigitMask all_digits = 0x1ff;

constexpr DigitMask digit_bit(unsigned digit) { return static_cast<DigitMask>(1u << (digit - 1)); }
constexpr int digit_of(DigitMask bit) { return std::countr_zero(bit) + 1; }

// A grid's digits in index order, 0 for an empty cell.
using GridDigits = std::array<std::uint8_t, cell_count>;
// The search's answer: the digit of each open cell, 0 elsewhere.
using Assignment = std::array<std::uint8_t, cell_count>;

// Every open cell takes one digit of its `allowed` mask, and no two open
// cells of one row, column or box take the same digit. The other cells play
// no part; `given` records their digits (0 where unknown), which let the
// engine treat most problems as ordinary sudokus.
struct SearchProblem {
    std::array<DigitMask, cell_count> allowed{};  // digits each open cell may take
    std::array<bool, cell_count> open{};          // the cells the search fills
    GridDigits given{};                           // digit of each cell that is not open

    // True when the problem is an ordinary sudoku: every other cell has a
    // given digit, no unit repeats one, and no open cell may take the given
    // digit of a cell it shares a unit with. Its solutions are then exactly
    // the sudoku solutions of the grid.
    bool is_sudoku() const;
};

// Throws SolverError unless the list holds a whole grid in the form the cell
// model promises, which the engine's masks rely on: a given cell holds one
// candidate 1..9 with choice 0, an open cell strictly ascending candidates 1..9.
void require_cell_model(const CellList& cells);

// The walk's task on `cells`, a list that passes require_cell_model: each
// open cell's candidates less the digits of the given cells its clash tests
// compare it with.
SearchProblem make_search_problem(const CellList& cells);

// The given digits of each unit of a grid (rows, columns, boxes as numbered
// in grid_geometry.hpp), and whether some unit repeats one.
struct UnitGivens {
    std::array<DigitMask, 27> digits{};
    bool repeated = false;
};
UnitGivens unit_givens(const GridDigits& grid);

// The problem that make_search_problem makes of the cells the elimination
// passes leave of `grid`, made without them.
SearchProblem grid_search_problem(const GridDigits& grid, const UnitGivens& givens);

// True when that problem is the ordinary sudoku of the grid's given digits,
// as it is unless the passes leave the one open cell of a row that gives
// eight digits its missing digit while a given cell of its column holds it
// where the walk does not look (below it, or anywhere for cell 0). The
// grid's given digits must repeat none.
bool is_ordinary_grid(const GridDigits& grid, const UnitGivens& givens);

}  // namespace gridwick::detail
