// The engine against the walk it stands in for, on generated grids of every
// kind: both must end the same way, write the same messages, return the same
// cells and leave the caller's list the same.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/search_engine.hpp"
#include "gridwick/string_digit_conversions.hpp"
#include "grid_generator.hpp"
#include "reference_walk.hpp"

namespace gridwick {
namespace {

using engine_test::GridText;
using engine_test::Random;

// The walk gives up after this many steps. The grids are chosen so that it
// seldom does; each group checks that.
constexpr std::uint64_t step_limit = 100'000;

constexpr std::string_view no_solution_message = "Cannot produce a solution for this staring grid.\n";
constexpr std::string_view rejected_message = "Problem found in solution.\n";

struct MessageLog {
    std::vector<std::string> messages;
    MessageSink sink() {
        return [this](std::string_view message) { messages.emplace_back(message); };
    }
};

// All a search shows: its result, its messages and the caller's list after it.
struct SearchRun {
    SearchResult result;
    std::vector<std::string> messages;
    CellList caller_cells;
};

std::optional<SearchRun> walk(CellList cells) {
    MessageLog log;
    std::optional<SearchResult> result = reference::walk_cells(cells, log.sink(), step_limit);
    if (!result) return std::nullopt;
    return SearchRun{std::move(*result), std::move(log.messages), std::move(cells)};
}

SearchRun run_engine(CellList cells) {
    MessageLog log;
    SearchResult result = fast_solve_cells(cells, log.sink());
    return SearchRun{std::move(result), std::move(log.messages), std::move(cells)};
}

CellList narrowed(const GridText& grid) {
    return remove_box_digits(remove_column_digits(remove_row_digits(build_cells(string_to_digits(grid)))));
}

std::string text_of(const CellList& cells) {
    std::string text;
    for (const Cell& cell : cells) {
        text += cell.choice < cell.candidates.size() ? static_cast<char>('0' + cell.candidates[cell.choice]) : '?';
    }
    return text;
}

// Where two lists first differ, for the failure message.
std::string first_difference(const CellList& expected, const CellList& actual) {
    if (expected.size() != actual.size()) {
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!(expected[i] == actual[i])) {
            return "cell " + std::to_string(i) + ": walk choice " + std::to_string(expected[i].choice) +
                   " active " + std::to_string(expected[i].active) + ", engine choice " +
                   std::to_string(actual[i].choice) + " active " + std::to_string(actual[i].active) +
                   " (walk digits " + text_of(expected) + ", engine digits " + text_of(actual) + ")";
        }
    }
    return "none";
}

// The open cells' digits in the list the walk returned, or nothing when it
// found no solution.
std::optional<GridDigits> assignment_of(const SearchRun& run, const CellList& cells) {
    if (!run.result.solved && run.messages == std::vector<std::string>{std::string(no_solution_message)}) {
        return std::nullopt;
    }
    GridDigits digits{};
    for (std::size_t i = 0; i < cell_count; ++i) {
        const Cell& cell = run.result.cells[i];
        if (!cells[i].given) digits[i] = static_cast<std::uint8_t>(cell.candidates[cell.choice]);
    }
    return digits;
}

// How a search ended, in words.
std::string ending_of(const SearchRun& run) {
    if (run.result.solved) return "solved";
    if (run.messages.empty()) return "complete grid rejected";
    return run.messages.front();
}

// Runs the engine and the walk on the grids of one group and tallies how
// they ended and how many grids the walk gave up on.
class Comparison {
public:
    // Compares the two searches on `cells`, the list made from `grid`.
    void search(const CellList& cells, const GridText& grid) {
        const std::optional<SearchRun> expected = walk(cells);
        if (!expected) {
            ++skipped_;
            return;
        }
        ++compared_;
        ++searches_;
        ++endings_[ending_of(*expected)];
        const SearchRun actual = run_engine(cells);
        EXPECT_EQ(actual.result.solved, expected->result.solved) << grid;
        EXPECT_EQ(actual.messages, expected->messages) << grid;
        EXPECT_TRUE(actual.result.cells == expected->result.cells)
            << grid << "\nreturned list, " << first_difference(expected->result.cells, actual.result.cells);
        EXPECT_TRUE(actual.caller_cells == expected->caller_cells)
            << grid << "\ncaller's list, " << first_difference(expected->caller_cells, actual.caller_cells);

        // Both ways of finding the smallest of several solutions: settling
        // the cells one by one, and the index-order search alone.
        const SearchProblem problem = make_search_problem(cells);
        const std::optional<GridDigits> assignment = assignment_of(*expected, cells);
        EXPECT_EQ(smallest_assignment(problem, 0), assignment) << grid;
        EXPECT_EQ(smallest_assignment(problem, 1'000'000), assignment) << grid;
    }

    // Compares the two searches on the list the passes make of `grid`.
    void search(const GridText& grid) { search(narrowed(grid), grid); }

    // Compares solve_grid with the same pipeline around the walk.
    void solve(const GridText& grid) {
        MessageLog walk_log;
        const std::optional<SolveOutcome> expected = reference::walk_grid(grid, walk_log.sink(), step_limit);
        if (!expected) {
            ++skipped_;
            return;
        }
        ++compared_;
        MessageLog engine_log;
        const SolveOutcome actual = solve_grid(grid, engine_log.sink());
        EXPECT_TRUE(actual == *expected) << grid;
        EXPECT_EQ(engine_log.messages, walk_log.messages) << grid;
    }

    // Searches compared, and how many of them ended in the given way.
    int searches() const { return searches_; }
    int endings(std::string_view ending) const {
        const auto found = endings_.find(std::string(ending));
        return found == endings_.end() ? 0 : found->second;
    }

    // The walk may give up on one grid in twenty.
    void expect_few_skipped() const {
        EXPECT_LE(skipped_ * 20, compared_ + skipped_) << skipped_ << " grids skipped, " << compared_ << " compared";
    }

private:
    int compared_ = 0;
    int skipped_ = 0;
    int searches_ = 0;
    std::map<std::string, int> endings_;
};

TEST(EngineMatchesWalk, OnUniquePuzzles) {
    Random random(1);
    Comparison comparison;
    for (int i = 0; i < 300; ++i) {
        const GridText grid = engine_test::unique_puzzle(engine_test::random_solution(random),
                                                         28 + static_cast<int>(random.below(14)), random);
        comparison.search(grid);
        if (i % 4 == 0) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings("solved"), comparison.searches());
}

TEST(EngineMatchesWalk, OnGridsWithFewGivensAndManySolutions) {
    Random random(2);
    Comparison comparison;
    for (int i = 0; i < 300; ++i) {
        const int givens = static_cast<int>(random.below(17));
        const GridText grid = engine_test::keep_givens(engine_test::random_solution(random), givens, random);
        comparison.search(grid);
        if (i % 4 == 0) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
}

// A unique puzzle less one of its givens: few solutions, but the search may
// meet a larger one first.
TEST(EngineMatchesWalk, OnGridsWithAFewSolutions) {
    Random random(11);
    Comparison comparison;
    for (int i = 0; i < 200;) {
        const GridText puzzle = engine_test::unique_puzzle(engine_test::random_solution(random),
                                                           28 + static_cast<int>(random.below(14)), random);
        for (int attempt = 0; attempt < 100; ++attempt) {
            GridText grid = puzzle;
            grid[random.below(81)] = '0';
            if (engine_test::count_solutions(grid, 2) < 2) continue;
            comparison.search(grid);
            if (i % 4 == 0) comparison.solve(grid);
            ++i;
            break;
        }
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings("solved"), comparison.searches());
}

TEST(EngineMatchesWalk, OnGridsWithoutSolution) {
    Random random(3);
    Comparison comparison;
    for (int i = 0; i < 200; ++i) {
        const GridText grid = engine_test::unsolvable_grid(random);
        comparison.search(grid);
        if (i % 4 == 0) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings(no_solution_message), comparison.searches());
}

// The initial check turns these away before any search. The passes and the
// search still accept their lists, whose given digits clash.
TEST(EngineMatchesWalk, OnGridsThatRepeatADigit) {
    Random random(4);
    Comparison comparison;
    for (int i = 0; i < 300; ++i) {
        const GridText grid = engine_test::repeated_digit_grid(random);
        comparison.solve(grid);
        comparison.search(grid);
    }
    comparison.expect_few_skipped();
}

// Open cells keep lone candidates that given cells lower in their columns
// hold. The walk never compares the two, so it completes the grid, and the
// full check rejects it.
TEST(EngineMatchesWalk, OnLoneCandidatesTheWalkCompletes) {
    Random random(5);
    Comparison comparison;
    for (int i = 0; i < 200; ++i) {
        const GridText grid = engine_test::swapped_pair_grid(random, static_cast<int>(random.below(60)));
        comparison.search(grid);
        if (i % 4 == 0) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings(rejected_message), comparison.searches());
}

// Where the other open cells cannot be filled around such a cell, the walk
// finds no solution, however long it would take it.
TEST(EngineMatchesWalk, OnLoneCandidatesGivenBelow) {
    Random random(6);
    Comparison comparison;
    for (int i = 0; i < 200; ++i) {
        const GridText grid = engine_test::lone_candidate_grid(random, true, 40 + static_cast<int>(random.below(30)));
        comparison.search(grid);
        if (i % 4 == 0) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings("solved"), 0);
}

// With the given above the cell, the walk's column test sees it.
TEST(EngineMatchesWalk, OnLoneCandidatesGivenAbove) {
    Random random(7);
    Comparison comparison;
    for (int i = 0; i < 100; ++i) {
        comparison.search(engine_test::lone_candidate_grid(random, false, 40 + static_cast<int>(random.below(30))));
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings(no_solution_message), comparison.searches());
}

TEST(EngineMatchesWalk, OnOpenCellsWithoutCandidates) {
    Random random(8);
    Comparison comparison;
    for (int i = 0; i < 200; ++i) {
        // Before a later empty cell the walk tries everything; many givens keep that short.
        const bool first_open = i % 2 == 0;
        const int extra_percent = first_open ? static_cast<int>(random.below(70)) : 50 + static_cast<int>(random.below(30));
        const GridText grid = engine_test::empty_cell_grid(random, first_open, extra_percent);
        comparison.search(grid);
        if (i % 4 < 2) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings(no_solution_message), comparison.searches());
}

TEST(EngineMatchesWalk, OnCompleteGrids) {
    Random random(9);
    Comparison comparison;
    for (int i = 0; i < 100; ++i) {
        GridText grid = engine_test::random_solution(random);
        if (i % 2 == 1) {
            // Two digits of a row swapped across boxes: the columns repeat.
            const std::size_t row = random.below(9);
            const std::size_t column = random.below(3);
            std::swap(grid[row * 9 + column], grid[row * 9 + 3 + random.below(6)]);
        }
        comparison.search(grid);
        comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    EXPECT_EQ(comparison.endings("solved"), 50);
    EXPECT_EQ(comparison.endings("complete grid rejected"), 50);
}

// The engine keeps the walk's contract on lists the passes do not make:
// given cells not yet active, candidates not yet narrowed, open cells with
// stale choices, more than 81 cells.
TEST(EngineMatchesWalk, OnListsNotMadeByThePasses) {
    Random random(10);
    Comparison comparison;
    for (int i = 0; i < 300; ++i) {
        const GridText grid = engine_test::unique_puzzle(engine_test::random_solution(random),
                                                         44 + static_cast<int>(random.below(10)), random);
        CellList cells = build_cells(string_to_digits(grid));
        switch (i % 4) {
            case 0: break;
            case 1: cells = remove_row_digits(cells); break;
            case 2: cells = remove_column_digits(remove_row_digits(cells)); break;
            case 3: cells = remove_box_digits(remove_row_digits(cells)); break;
        }
        for (Cell& cell : cells) {
            if (cell.given) {
                cell.active = random.chance(50);
            } else {
                cell.choice = random.below(12);
                cell.active = random.chance(50);
            }
        }
        if (random.chance(20)) cells.push_back(Cell{.candidates = {5}, .given = true});
        comparison.search(cells, grid);
    }
    comparison.expect_few_skipped();
}

}  // namespace
}  // namespace gridwick
