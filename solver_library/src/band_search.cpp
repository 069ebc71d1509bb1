/*
 * Runs the band board's two searches for one build, each over a fresh failure record, handing the
 * board and its open cells to smallest_solution.
 */
#include "band_search.hpp"

#include "band_board.hpp"
#include "smallest_search.hpp"

namespace gridwick::detail::GRIDWICK_BAND_BUILD {

std::optional<Assignment> smallest_band_assignment(const SearchProblem& problem, int index_order_nodes) {
    // The record lives until the search returns, so it outlives every board copied from this one.
    BandBoard::Failures failures;
    return smallest_solution(BandBoard(problem, failures), problem.open, index_order_nodes);
}

std::optional<Assignment> smallest_band_solution(const GridDigits& grid, int index_order_nodes) {
    std::array<bool, cell_count> open{};
    // A cell is open when the grid leaves it empty (0).
    for (std::size_t cell = 0; cell < cell_count; ++cell) open[cell] = grid[cell] == 0;
    BandBoard::Failures failures;
    return smallest_solution(BandBoard(grid, failures), open, index_order_nodes);
}

}  // namespace gridwick::detail::GRIDWICK_BAND_BUILD
