#pragma once
// The search engine: the smallest assignment of a search problem.
//
// The walk of solve_cells fills the open cells in index order, tries each
// cell's candidates in ascending order and backs up on a clash; it therefore
// ends with the smallest assignment of the open cells (read from cell 0 to
// cell 80) that passes its clash tests, or with none. Those tests compare
// every pair of open cells that share a unit, so the task is a search
// problem (search_problem.hpp), which the engine answers by constraint
// propagation and a search that keeps the smallest-first order
// (smallest_search.hpp). Almost every problem is an ordinary sudoku and goes
// to the band board; the rest, grids whose passes leave an open cell the
// digit of a given cell below it, or lists whose given digits repeat, go to
// the slower unit board.

#include <optional>

#include "search_problem.hpp"

namespace gridwick::detail {

// The nodes of a search in index order that a problem with several solutions
// gets before its cells are settled one by one (smallest_search.hpp).
inline constexpr int default_index_order_nodes = 300;

// The smallest assignment of the problem's open cells in index order, or
// nothing when there is none. Allocates nothing. A problem with several
// solutions gets up to `index_order_nodes` nodes of a search in index order
// before its cells are settled one by one; the tests vary it to reach both.
std::optional<Assignment> smallest_assignment(const SearchProblem& problem,
                                              int index_order_nodes = default_index_order_nodes);

// The same for the ordinary sudoku of a grid's given digits, which must
// repeat none: the digits of its empty cells in its smallest solution.
std::optional<Assignment> smallest_sudoku_solution(const GridDigits& grid,
                                                   int index_order_nodes = default_index_order_nodes);

}  // namespace gridwick::detail
