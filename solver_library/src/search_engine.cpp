#include "search_engine.hpp"

#include "band_board.hpp"
#include "smallest_search.hpp"
#include "unit_board.hpp"

namespace gridwick::detail {

std::optional<Assignment> smallest_assignment(const SearchProblem& problem, int index_order_nodes) {
    if (problem.is_sudoku()) return smallest_solution(BandBoard(problem), problem, index_order_nodes);
    return smallest_solution(UnitBoard(problem), problem, index_order_nodes);
}

}  // namespace gridwick::detail
