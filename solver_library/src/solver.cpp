#include "gridwick/solver.hpp"

#include <optional>

#include "gridwick/cells_builder.hpp"
#include "gridwick/full_solution_checks.hpp"
#include "search_engine.hpp"
#include "search_messages.hpp"

namespace gridwick {

// The engine computes the walk's answer without walking (search_engine.hpp);
// this ends the way the walk would: same flag, same returned cells, same
// message, same change to the caller's list.
SearchResult solve_cells(CellList& cells, const MessageSink& sink) {
    detail::require_cell_model(cells);

    // The walk marks its start in the caller's list before anything else.
    int first_open = -1;
    int last_open = -1;
    for (int cell = 0; cell < 81; ++cell) {
        if (cells[cell].given) continue;
        if (first_open < 0) first_open = cell;
        last_open = cell;
    }
    if (first_open < 0) {
        CellList grid = copy_grid_cells(cells);
        const bool solved = check_full_solution(grid);
        return {solved, std::move(grid)};
    }
    cells[first_open].active = true;
    cells[first_open].choice = 0;

    const std::optional<detail::Assignment> assignment =
        detail::smallest_assignment(detail::make_search_problem(cells));
    if (!assignment) {
        detail::tell(sink, detail::no_solution_message);
        return {false, copy_grid_cells(cells)};
    }

    // The walk's working list at its end: every cell from the first to the
    // last open one has been stepped onto, given cells with choice 0.
    CellList grid = copy_grid_cells(cells);
    for (int index = first_open; index <= last_open; ++index) {
        Cell& cell = grid[index];
        cell.active = true;
        cell.choice = 0;
        if (cell.given) continue;
        // Candidates ascend, so the digit's position is the count of those below it.
        while (cell.candidates[cell.choice] != (*assignment)[index]) ++cell.choice;
    }
    // Only a grid that keeps a lone candidate against a given cell below it
    // completes without being a solution.
    if (check_full_solution(grid)) return {true, std::move(grid)};
    detail::tell(sink, detail::rejected_solution_message);
    return {false, std::move(grid)};
}

}  // namespace gridwick
