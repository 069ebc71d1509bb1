#include "reference_walk.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/full_solution_checks.hpp"
#include "gridwick/initial_grid_checker.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/solver.hpp"
#include "gridwick/string_digit_conversions.hpp"
#include "gridwick/wip_solution_checks.hpp"

// The walk is built from the library's own clash tests and full-solution
// check, so that those modules are the oracle the engine is held against.

namespace gridwick::reference {
namespace {

constexpr std::string_view no_solution_message = "Cannot produce a solution for this staring grid.\n";
constexpr std::string_view rejected_message = "Problem found in solution.\n";

// The clash test of the walk: none for cell 0 and given cells, otherwise the
// row, column and box tests in that order.
bool clashes(std::size_t index, const CellList& cells) {
    if (index == 0 || cells[index].given) return false;
    return row_conflict(index, cells) || column_conflict(index, cells) || box_conflict(index, cells);
}

}  // namespace

std::optional<SearchResult> walk_cells(CellList& cells, const MessageSink& sink, std::uint64_t step_limit,
                                       std::uint64_t* steps) {
    std::uint64_t ignored = 0;
    std::uint64_t& taken = steps != nullptr ? *steps : ignored;
    taken = 0;
    // Mark the start in the caller's list.
    for (std::size_t i = 0; i < cell_count; ++i) {
        if (!cells[i].given) {
            cells[i].active = true;
            cells[i].choice = 0;
            break;
        }
    }
    CellList work = copy_grid_cells(cells);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < cell_count; ++i) {
        if (!work[i].given) open.push_back(i);
    }
    if (open.empty()) {
        const bool solved = check_full_solution(work);
        return SearchResult{solved, work};
    }
    const std::size_t first = open.front();
    const std::size_t last = open.back();
    const auto no_solution = [&] {
        sink(no_solution_message);
        return SearchResult{false, copy_grid_cells(cells)};
    };
    if (work[first].candidates.empty()) return no_solution();

    std::size_t grid_index = first;
    for (;; ++taken) {
        if (taken == step_limit) return std::nullopt;
        Cell& cell = work[grid_index];
        // An open cell left without candidates has no digit to test; it is
        // treated as a clash with nothing further to try, so the walk backs
        // out of it at once.
        const bool clash = cell.candidates.empty() || clashes(grid_index, work);
        if (clash && cell.choice + 1 < cell.candidates.size()) {
            ++cell.choice;
            continue;
        }
        if (clash) {
            cell.active = false;
            cell.choice = 0;
            if (grid_index == first) return no_solution();
            for (;;) {
                --grid_index;
                Cell& back = work[grid_index];
                if (back.given) continue;
                if (back.choice + 1 < back.candidates.size()) {
                    ++back.choice;
                    break;
                }
                back.choice = 0;
                if (grid_index == first) return no_solution();
            }
            continue;
        }
        if (grid_index == last) {
            if (check_full_solution(work)) return SearchResult{true, work};
            sink(rejected_message);
            return SearchResult{false, work};
        }
        ++grid_index;
        work[grid_index].active = true;
        work[grid_index].choice = 0;
    }
}

namespace {

// The modules' pipeline around `search`, a function with solve_cells'
// contract that may give up (nothing).
template <typename Search>
std::optional<SolveOutcome> solve_through_modules(const std::string& grid_text, Search search) {
    const DigitList digits = string_to_digits(grid_text);
    const CellList start = build_cells(digits);
    if (!check_initial_grid(digits)) return SolveOutcome{SolveOutcome::Kind::InvalidInitialGrid, cells_to_digits(start)};
    CellList narrowed = remove_box_digits(remove_column_digits(remove_row_digits(start)));
    const std::optional<SearchResult> searched = search(narrowed);
    if (!searched) return std::nullopt;
    if (searched->solved) return SolveOutcome{SolveOutcome::Kind::Solved, cells_to_digits(searched->cells)};
    return SolveOutcome{SolveOutcome::Kind::NoSolution, cells_to_digits(start)};
}

}  // namespace

std::optional<SolveOutcome> walk_grid(const std::string& grid_text, const MessageSink& sink,
                                      std::uint64_t step_limit) {
    return solve_through_modules(grid_text, [&](CellList& cells) { return walk_cells(cells, sink, step_limit); });
}

SolveOutcome pipeline_grid(const std::string& grid_text, const MessageSink& sink) {
    return *solve_through_modules(
        grid_text, [&](CellList& cells) { return std::optional<SearchResult>(solve_cells(cells, sink)); });
}

}  // namespace gridwick::reference
