#pragma once
// The fast engine behind solve_cells.
//
// The search of solve_cells fills the open cells in index order, tries each
// cell's candidates in ascending order and backs up on a clash; it therefore
// ends with the smallest assignment of the open cells (read from cell 0 to
// cell 80) that passes its clash tests, or with none. The engine computes that
// same assignment by constraint propagation and a search that keeps the
// smallest-first order, and then ends the way the walk would: same flag, same
// returned cells, same message, same change to the caller's list.

#include <array>
#include <cstdint>
#include <optional>

#include "gridwick/cell.hpp"
#include "gridwick/message_sink.hpp"
#include "gridwick/solver.hpp"

namespace gridwick {

// A set of digits: bit d - 1 stands for digit d.
using DigitMask = std::uint16_t;

// The walk's task in mask form: every open cell takes one digit of its
// `allowed` mask, and no two open cells of one row, column or box take the
// same digit. Cells that are not open play no part.
struct SearchProblem {
    std::array<DigitMask, cell_count> allowed{};  // digits each open cell may take
    std::array<bool, cell_count> open{};          // the cells the search fills
};

// One digit per cell in index order: the digit of each open cell, 0 elsewhere.
using GridDigits = std::array<std::uint8_t, cell_count>;

// The walk's task on `cells`: each open cell's candidates less the digits of
// the given cells its clash tests compare it with. `cells` must pass the
// checks of fast_solve_cells.
SearchProblem make_search_problem(const CellList& cells);

// The smallest assignment of the problem's open cells in index order, or
// nothing when there is none. Allocates nothing. A problem with several
// solutions gets up to `index_order_nodes` nodes of a search in index order
// before its cells are settled one by one; the tests vary it to reach both.
std::optional<GridDigits> smallest_assignment(const SearchProblem& problem, int index_order_nodes = 300);

// solve_cells' contract, answered by the engine: same flag, returned cells,
// message and change to `cells` as the index-order walk; an empty sink
// discards the message. Throws SolverError, before changing anything, for a
// list of fewer than 81 cells or one that breaks the cell model: a given cell
// must hold one candidate 1..9 with choice 0, an open cell strictly ascending
// candidates 1..9.
SearchResult fast_solve_cells(CellList& cells, const MessageSink& sink);

}  // namespace gridwick
