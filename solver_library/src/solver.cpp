#include "gridwick/solver.hpp"

#include <optional>
#include <string_view>

#include "gridwick/cells_builder.hpp"
#include "gridwick/full_solution_checks.hpp"
#include "gridwick/wip_solution_checks.hpp"
#include "grid_access.hpp"

namespace gridwick {
namespace {

constexpr std::string_view no_solution_message = "Cannot produce a solution for this staring grid.\n";
constexpr std::string_view rejected_solution_message = "Problem found in solution.\n";
constexpr std::string_view spurious_index_message = "ERROR: grid_index has been given a spurious value\n";

// An empty sink discards the messages.
void tell(const MessageSink& sink, std::string_view message) {
    if (sink) sink(message);
}

std::optional<std::size_t> first_open_cell(const CellList& cells) {
    for (std::size_t index = 0; index < cell_count; ++index) {
        if (!cells[index].given) return index;
    }
    return std::nullopt;
}

// Only called on a grid that has an open cell.
std::size_t last_open_cell(const CellList& cells) {
    std::size_t index = cell_count - 1;
    while (cells[index].given) --index;
    return index;
}

bool has_further_candidate(const Cell& cell) { return cell.choice + 1 < cell.candidates.size(); }

// Does the digit under test at `index` repeat one placed before it? Cell 0
// and given cells are never tested: nothing is placed before cell 0, and a
// given digit is not up for change.
bool clashes(std::size_t index, const CellList& grid) {
    const Cell& cell = grid[index];
    if (index == 0 || cell.given) return false;
    // An open cell the passes left empty has no digit to test: counting it as
    // a clash with nothing further to try backs the search out of it.
    if (cell.candidates.empty()) return true;
    return row_conflict(index, grid) || column_conflict(index, grid) || box_conflict(index, grid);
}

// Backs out of the cell at `grid_index`, which has used up its candidates, to
// the nearest earlier open cell that has a further candidate, and moves that
// cell on to it. Open cells stepped over start again from their first
// candidate but stay active. False when the first open cell has nothing left.
bool back_up(CellList& grid, std::size_t& grid_index, std::size_t first) {
    Cell& exhausted = grid[grid_index];
    exhausted.active = false;
    exhausted.choice = 0;
    while (grid_index != first) {
        Cell& cell = grid[--grid_index];
        if (cell.given) continue;
        if (has_further_candidate(cell)) {
            ++cell.choice;
            return true;
        }
        cell.choice = 0;
    }
    return false;
}

enum class WalkEnd { Completed, Exhausted, LostPosition };

// Depth-first search over the cells first..last in index order, trying each
// open cell's candidates in their stored order, so the first completed grid
// is the smallest one read as a sequence of 81 digits.
WalkEnd walk(CellList& grid, std::size_t first, std::size_t last, const MessageSink& sink) {
    std::size_t grid_index = first;
    for (;;) {
        // The position never leaves first..last; should it ever, say so and
        // stop rather than read outside the grid.
        if (grid_index > cell_count) {
            tell(sink, spurious_index_message);
            return WalkEnd::LostPosition;
        }
        Cell& cell = grid[grid_index];
        if (clashes(grid_index, grid)) {
            if (has_further_candidate(cell)) {
                ++cell.choice;
            } else if (!back_up(grid, grid_index, first)) {
                return WalkEnd::Exhausted;
            }
            continue;
        }
        if (grid_index == last) return WalkEnd::Completed;
        if (grid_index >= cell_count - 1) {
            tell(sink, spurious_index_message);
            return WalkEnd::LostPosition;
        }
        Cell& next = grid[++grid_index];
        next.active = true;
        next.choice = 0;
    }
}

}  // namespace

SearchResult solve_cells(CellList& cells, const MessageSink& sink) {
    detail::require_grid_cells(cells);

    // The one change to the caller's list: its first open cell is marked as
    // where the search starts.
    const std::optional<std::size_t> first = first_open_cell(cells);
    if (first) {
        cells[*first].active = true;
        cells[*first].choice = 0;
    }

    CellList grid = copy_grid_cells(cells);
    if (!first) {
        const bool solved = check_full_solution(grid);
        return {solved, std::move(grid)};
    }

    if (!grid[*first].candidates.empty()) {
        switch (walk(grid, *first, last_open_cell(grid), sink)) {
            case WalkEnd::Completed:
                if (check_full_solution(grid)) return {true, std::move(grid)};
                tell(sink, rejected_solution_message);
                return {false, std::move(grid)};
            case WalkEnd::LostPosition:
                return {false, std::move(grid)};
            case WalkEnd::Exhausted:
                break;
        }
    }
    tell(sink, no_solution_message);
    return {false, copy_grid_cells(cells)};
}

}  // namespace gridwick
