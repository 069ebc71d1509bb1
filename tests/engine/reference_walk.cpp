/*
 * Runs a step-limited backtracking search that fills the open cells of an 81-cell list in index
 * order, and wraps it in the same check, narrow and search pipeline for a grid's text. Each
 * tentative digit is tested only against cells earlier in its row and column, and against earlier
 * or given cells in its box. A full check of all 27 units runs once the last open cell holds a
 * digit. walk_cells marks the start in the caller's list, then searches a copy. It returns nothing
 * once the step limit is reached.
 */
#include "reference_walk.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/initial_grid_checker.hpp"
#include "gridwick/string_digit_conversions.hpp"

namespace gridwick::reference {
namespace {

// Reads the candidate at the cell's choice with no range check, so the choice must index an
// existing candidate.
std::uint64_t current_digit(const Cell& cell) { return cell.candidates[cell.choice]; }

// The clash tests and the full check, each reading exactly the cells the
// walk's checks read.
bool row_clash(std::size_t index, const CellList& cells) {
    const std::size_t row = index / 9;
    // For index 40 (row 4), k runs 0..3, comparing cells 36 to 39.
    for (std::size_t k = 0; k < index % 9; ++k) {
        if (current_digit(cells[row * 9 + k]) == current_digit(cells[index])) return true;
    }
    return false;
}

bool column_clash(std::size_t index, const CellList& cells) {
    const std::size_t column = index % 9;
    // For index 40 (column 4), k runs 0..3, comparing cells 4, 13, 22 and 31.
    for (std::size_t k = 0; k < index / 9; ++k) {
        if (current_digit(cells[k * 9 + column]) == current_digit(cells[index])) return true;
    }
    return false;
}

bool box_clash(std::size_t index, const CellList& cells) {
    // For index 30, the box starts at row 3, and 30 % 9 / 3 * 3 gives column 3.
    const std::size_t row_start = index < 27 ? 0 : index < 54 ? 3 : 6;
    const std::size_t column_start = index % 9 / 3 * 3;
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) {
            const std::size_t t = (row_start + a) * 9 + column_start + b;
            // Later open cells are skipped because their choices are not yet placed; later given
            // cells always count.
            const bool considered = t < index || (t > index && cells[t].given);
            if (considered && current_digit(cells[t]) == current_digit(cells[index])) return true;
        }
    }
    return false;
}

bool full_solution(const CellList& cells) {
    std::vector<std::array<std::size_t, 9>> units;
    for (std::size_t r = 0; r < 9; ++r) units.push_back({r * 9, r * 9 + 1, r * 9 + 2, r * 9 + 3, r * 9 + 4,
                                                         r * 9 + 5, r * 9 + 6, r * 9 + 7, r * 9 + 8});
    for (std::size_t c = 0; c < 9; ++c) units.push_back({c, c + 9, c + 18, c + 27, c + 36, c + 45, c + 54,
                                                         c + 63, c + 72});
    for (std::size_t r = 0; r < 9; r += 3) {
        for (std::size_t c = 0; c < 9; c += 3) {
            const std::size_t s = r * 9 + c;
            units.push_back({s, s + 1, s + 2, s + 9, s + 10, s + 11, s + 18, s + 19, s + 20});
        }
    }
    for (const auto& unit : units) {
        std::array<std::uint64_t, 9> digits{};
        for (std::size_t k = 0; k < 9; ++k) digits[k] = current_digit(cells[unit[k]]);
        // After sorting, a unit passes only if it reads exactly 1..9, so any repeat or
        // out-of-range digit fails.
        std::sort(digits.begin(), digits.end());
        for (std::size_t k = 0; k < 9; ++k) {
            if (digits[k] != k + 1) return false;
        }
    }
    return true;
}

constexpr std::string_view no_solution_message = "Cannot produce a solution for this staring grid.\n";
constexpr std::string_view rejected_message = "Problem found in solution.\n";

}  // namespace

std::optional<SearchResult> walk_cells(CellList& cells, const MessageSink& sink, std::uint64_t step_limit,
                                       std::uint64_t* steps) {
    std::uint64_t ignored = 0;
    // Steps are counted into a local when the caller passes no counter.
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
    // Only the first cell_count cells are searched, so any extra cells in the caller's list are
    // ignored.
    CellList work(cells.begin(), cells.begin() + cell_count);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < cell_count; ++i) {
        if (!work[i].given) open.push_back(i);
    }
    // With no open cells, the full check alone decides, and no message is written.
    if (open.empty()) {
        const bool solved = full_solution(work);
        return SearchResult{solved, work};
    }
    const std::size_t first = open.front();
    const std::size_t last = open.back();
    const auto no_solution = [&] {
        sink(no_solution_message);
        // The unsolved result carries the caller's list as marked at the start, not the work list.
        return SearchResult{false, CellList(cells.begin(), cells.begin() + cell_count)};
    };
    if (work[first].candidates.empty()) return no_solution();

    std::size_t grid_index = first;
    for (;; ++taken) {
        // The limit is checked before each step, so a limit of 100 allows steps 0 to 99.
        if (taken == step_limit) return std::nullopt;
        Cell& cell = work[grid_index];
        // An open cell left without candidates has no digit to test; it is
        // treated as a clash with nothing further to try, so the walk backs
        // out of it at once.
        const bool clash = cell.candidates.empty() ||
                           (grid_index != 0 && !cell.given &&
                            (row_clash(grid_index, work) || column_clash(grid_index, work) ||
                             box_clash(grid_index, work)));
        if (clash && cell.choice + 1 < cell.candidates.size()) {
            ++cell.choice;
            continue;
        }
        if (clash) {
            cell.active = false;
            cell.choice = 0;
            if (grid_index == first) return no_solution();
            // Steps back over given cells to the nearest open cell with an untried candidate,
            // resetting exhausted cells to choice 0.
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
        // Only reached when the last open cell has no clash. A failed full check writes the
        // rejection message and returns the work list unsolved.
        if (grid_index == last) {
            if (full_solution(work)) return SearchResult{true, work};
            sink(rejected_message);
            return SearchResult{false, work};
        }
        ++grid_index;
        // The next cell may be given; it is still marked active and passes through on the next
        // step without tests.
        work[grid_index].active = true;
        work[grid_index].choice = 0;
    }
}

std::optional<SolveOutcome> walk_grid(const std::string& grid_text, const MessageSink& sink,
                                      std::uint64_t step_limit) {
    const DigitList digits = string_to_digits(grid_text);
    const CellList start = build_cells(digits);
    // A rejected grid returns its starting digits without searching or writing a message.
    if (!check_initial_grid(digits)) return SolveOutcome{SolveOutcome::Kind::InvalidInitialGrid, cells_to_digits(start)};
    CellList narrowed = remove_box_digits(remove_column_digits(remove_row_digits(start)));
    const std::optional<SearchResult> walked = walk_cells(narrowed, sink, step_limit);
    if (!walked) return std::nullopt;
    if (walked->solved) return SolveOutcome{SolveOutcome::Kind::Solved, cells_to_digits(walked->cells)};
    // No solution reports the starting digits, not the narrowed or partly filled ones.
    return SolveOutcome{SolveOutcome::Kind::NoSolution, cells_to_digits(start)};
}

}  // namespace gridwick::reference
