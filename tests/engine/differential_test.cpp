// The engine against the walk it stands in for, and solve_grid's short way
// against the pipeline of the library's modules, on generated grids of every
// kind (one table of groups) and on the puzzle sets. Every search must end
// the same way, write the same messages, return the same cells and leave the
// caller's list the same; both boards must find the same smallest assignment.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "band_board.hpp"
#include "band_search.hpp"
#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/solver.hpp"
#include "gridwick/string_digit_conversions.hpp"
#include "grid_generator.hpp"
#include "reference_walk.hpp"
#include "search_engine.hpp"
#include "smallest_search.hpp"
#include "test_grids.hpp"
#include "unit_board.hpp"

namespace gridwick {
namespace {

using detail::Assignment;
using detail::SearchProblem;
using test::GridText;
using test::Random;

// The walk gives up after this many steps. The grids are chosen so that it
// seldom does; each group checks that.
constexpr std::uint64_t step_limit = 100'000;

// All a search shows: its result, its messages and the caller's list after it.
struct SearchRun {
    SearchResult result;
    std::vector<std::string> messages;
    CellList caller_cells;
};

std::optional<SearchRun> walk(CellList cells) {
    test::MessageLog log;
    std::optional<SearchResult> result = reference::walk_cells(cells, log.sink(), step_limit);
    if (!result) return std::nullopt;
    return SearchRun{std::move(*result), std::move(log.messages), std::move(cells)};
}

SearchRun run_engine(CellList cells) {
    test::MessageLog log;
    SearchResult result = solve_cells(cells, log.sink());
    return SearchRun{std::move(result), std::move(log.messages), std::move(cells)};
}

CellList narrowed(const GridText& grid) {
    return remove_box_digits(remove_column_digits(remove_row_digits(build_cells(string_to_digits(grid)))));
}

detail::GridDigits grid_digits_of(const GridText& grid) {
    const DigitList digits = string_to_digits(grid);
    detail::GridDigits grid_digits{};
    std::copy(digits.begin(), digits.end(), grid_digits.begin());
    return grid_digits;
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
            return "cell " + std::to_string(i) + ": walk choice " + std::to_string(expected[i].choice) + " active " +
                   std::to_string(expected[i].active) + ", engine choice " + std::to_string(actual[i].choice) +
                   " active " + std::to_string(actual[i].active) + " (walk digits " + text_of(expected) +
                   ", engine digits " + text_of(actual) + ")";
        }
    }
    return "none";
}

// The open cells' digits in the list the walk returned, or nothing when it
// found no solution.
std::optional<Assignment> assignment_of(const SearchRun& run, const CellList& cells) {
    if (!run.result.solved && run.messages == std::vector<std::string>{test::no_solution_message}) {
        return std::nullopt;
    }
    Assignment digits{};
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

// The smallest assignment as each board finds it; the unit board takes any
// problem, the band board ordinary sudokus only.
std::optional<Assignment> on_unit_board(const SearchProblem& problem, int index_order_nodes) {
    return detail::smallest_solution(detail::UnitBoard(problem), problem.open, index_order_nodes);
}
std::optional<Assignment> on_band_board(const SearchProblem& problem, int index_order_nodes) {
    detail::BandBoard::Failures failures;
    std::optional<Assignment> answer =
        detail::smallest_solution(detail::BandBoard(problem, failures), problem.open, index_order_nodes);
#if GRIDWICK_HAS_BMI2_BUILD
    // The board's build for newer processors, wherever this one can run it.
    if (detail::bmi2_build_runs_here()) {
        EXPECT_EQ(detail::bmi2::smallest_band_assignment(problem, index_order_nodes), answer);
    }
#endif
    return answer;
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

        // Both ways of finding the smallest of several solutions (settling
        // the cells one by one, and the index-order search alone), on both
        // boards where the problem lets both take it.
        const SearchProblem problem = detail::make_search_problem(cells);
        const std::optional<Assignment> assignment = assignment_of(*expected, cells);
        for (const int index_order_nodes : {0, 1'000'000}) {
            EXPECT_EQ(on_unit_board(problem, index_order_nodes), assignment) << grid;
            if (problem.is_sudoku()) {
                EXPECT_EQ(on_band_board(problem, index_order_nodes), assignment) << grid;
            }
        }
    }

    // Compares the two searches on the list the passes make of `grid`, and
    // the problem solve_grid makes of it without them.
    void search(const GridText& grid) {
        const CellList cells = narrowed(grid);
        search(cells, grid);
        const detail::GridDigits grid_digits = grid_digits_of(grid);
        const detail::UnitGivens givens = detail::unit_givens(grid_digits);
        if (givens.repeated) return;
        const SearchProblem direct = detail::grid_search_problem(grid_digits, givens);
        const SearchProblem from_cells = detail::make_search_problem(cells);
        EXPECT_EQ(direct.allowed, from_cells.allowed) << grid;
        EXPECT_EQ(direct.open, from_cells.open) << grid;
        EXPECT_EQ(direct.given, from_cells.given) << grid;
        // solve_grid's test for the ordinary sudoku, and its board made
        // from the grid's digits alone.
        ASSERT_EQ(detail::is_ordinary_grid(grid_digits, givens), direct.is_sudoku()) << grid;
        if (direct.is_sudoku()) {
            const std::optional<Assignment> assignment = detail::smallest_assignment(direct);
            EXPECT_EQ(detail::smallest_sudoku_solution(grid_digits), assignment) << grid;
            // Both builds of the board, whichever the engine takes here.
            const int nodes = detail::default_index_order_nodes;
            EXPECT_EQ(detail::baseline::smallest_band_solution(grid_digits, nodes), assignment) << grid;
#if GRIDWICK_HAS_BMI2_BUILD
            if (detail::bmi2_build_runs_here()) {
                EXPECT_EQ(detail::bmi2::smallest_band_solution(grid_digits, nodes), assignment) << grid;
            }
#endif
        }
    }

    // Compares solve_grid with the same pipeline around the walk, and with
    // the pipeline of the modules around the engine.
    void solve(const GridText& grid) {
        test::MessageLog walk_log;
        const std::optional<SolveOutcome> expected = reference::walk_grid(grid, walk_log.sink(), step_limit);
        if (!expected) {
            ++skipped_;
            return;
        }
        ++compared_;
        test::MessageLog engine_log;
        const SolveOutcome actual = solve_grid(grid, engine_log.sink());
        EXPECT_TRUE(actual == *expected) << grid;
        EXPECT_EQ(engine_log.messages, walk_log.messages) << grid;
        test::MessageLog pipeline_log;
        EXPECT_TRUE(reference::pipeline_grid(grid, pipeline_log.sink()) == *expected) << grid;
        EXPECT_EQ(pipeline_log.messages, walk_log.messages) << grid;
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

GridText unique_puzzle(Random& random) {
    return test::unique_puzzle(test::random_solution(random), 28 + static_cast<int>(random.below(14)), random);
}

// Lists the passes do not make: given cells not yet active, candidates not
// yet narrowed, open cells with stale choices, more than 81 cells.
CellList list_not_made_by_the_passes(const GridText& grid, int i, Random& random) {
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
    return cells;
}

// One group of generated grids.
struct Group {
    std::string name;
    std::uint64_t seed;
    int count;
    // The grid of case i.
    std::function<GridText(Random&, int)> grid;
    // Which cases solve_grid is compared on, beside the searches.
    std::function<bool(int)> solve = [](int i) { return i % 4 == 0; };
    // Which cases the searches are compared on.
    std::function<bool(int)> search = [](int) { return true; };
    // A list other than the passes' for case i, if any.
    std::function<std::optional<CellList>(const GridText&, int, Random&)> cells =
        [](const GridText&, int, Random&) { return std::optional<CellList>(); };
    // What the group's endings must be.
    std::function<void(const Comparison&)> endings = [](const Comparison&) {};

    friend std::ostream& operator<<(std::ostream& out, const Group& group) { return out << group.name; }
};

const Group groups[] = {
    {.name = "UniquePuzzles",
     .seed = 1,
     .count = 300,
     .grid = [](Random& random, int) { return unique_puzzle(random); },
     .endings = [](const Comparison& c) { EXPECT_EQ(c.endings("solved"), c.searches()); }},
    {.name = "FewGivensAndManySolutions",
     .seed = 2,
     .count = 300,
     .grid =
         [](Random& random, int) {
             const int givens = static_cast<int>(random.below(17));
             return test::keep_givens(test::random_solution(random), givens, random);
         }},
    // A unique puzzle less one of its givens: few solutions, but the search
    // may meet a larger one first.
    {.name = "AFewSolutions",
     .seed = 11,
     .count = 200,
     .grid =
         [](Random& random, int) {
             for (;;) {
                 const GridText puzzle = unique_puzzle(random);
                 for (int attempt = 0; attempt < 100; ++attempt) {
                     GridText grid = puzzle;
                     grid[random.below(81)] = '0';
                     if (test::count_solutions(grid, 2) == 2) return grid;
                 }
             }
         },
     .endings = [](const Comparison& c) { EXPECT_EQ(c.endings("solved"), c.searches()); }},
    {.name = "WithoutSolution",
     .seed = 3,
     .count = 200,
     .grid = [](Random& random, int) { return test::unsolvable_grid(random); },
     .endings = [](const Comparison& c) { EXPECT_EQ(c.endings(test::no_solution_message), c.searches()); }},
    // The initial check turns these away before any search. The passes and
    // the search still accept their lists, whose given digits clash.
    {.name = "RepeatedDigit",
     .seed = 4,
     .count = 300,
     .grid = [](Random& random, int) { return test::repeated_digit_grid(random); },
     .solve = [](int) { return true; }},
    // Open cells keep lone candidates that given cells lower in their
    // columns hold. The walk never compares the two, so it completes the
    // grid, and the full check rejects it.
    {.name = "LoneCandidatesTheWalkCompletes",
     .seed = 5,
     .count = 200,
     .grid = [](Random& random, int) { return test::swapped_pair_grid(random, static_cast<int>(random.below(60))); },
     .endings =
         [](const Comparison& c) { EXPECT_EQ(c.endings(test::rejected_solution_message), c.searches()); }},
    // Where the other open cells cannot be filled around such a cell, the
    // walk finds no solution, however long it would take it.
    {.name = "LoneCandidatesGivenBelow",
     .seed = 6,
     .count = 200,
     .grid =
         [](Random& random, int) {
             return test::lone_candidate_grid(random, true, 40 + static_cast<int>(random.below(30)));
         },
     .endings = [](const Comparison& c) { EXPECT_EQ(c.endings("solved"), 0); }},
    // With the given above the cell, the walk's column test sees it.
    {.name = "LoneCandidatesGivenAbove",
     .seed = 7,
     .count = 100,
     .grid =
         [](Random& random, int) {
             return test::lone_candidate_grid(random, false, 40 + static_cast<int>(random.below(30)));
         },
     .solve = [](int) { return false; },
     .endings = [](const Comparison& c) { EXPECT_EQ(c.endings(test::no_solution_message), c.searches()); }},
    // Before a later empty cell the walk tries everything; many givens keep
    // that short.
    {.name = "OpenCellsWithoutCandidates",
     .seed = 8,
     .count = 200,
     .grid =
         [](Random& random, int i) {
             const bool first_open = i % 2 == 0;
             const int extra_percent = first_open ? static_cast<int>(random.below(70))
                                                  : 50 + static_cast<int>(random.below(30));
             return test::empty_cell_grid(random, first_open, extra_percent);
         },
     .solve = [](int i) { return i % 4 < 2; },
     .endings = [](const Comparison& c) { EXPECT_EQ(c.endings(test::no_solution_message), c.searches()); }},
    // Half of them with two digits of a row swapped across boxes, so that
    // the columns repeat them.
    {.name = "CompleteGrids",
     .seed = 9,
     .count = 100,
     .grid =
         [](Random& random, int i) {
             GridText grid = test::random_solution(random);
             if (i % 2 == 1) {
                 const std::size_t row = random.below(9);
                 const std::size_t column = random.below(3);
                 std::swap(grid[row * 9 + column], grid[row * 9 + 3 + random.below(6)]);
             }
             return grid;
         },
     .solve = [](int) { return true; },
     .endings =
         [](const Comparison& c) {
             EXPECT_EQ(c.endings("solved"), 50);
             EXPECT_EQ(c.endings("complete grid rejected"), 50);
         }},
    {.name = "ListsNotMadeByThePasses",
     .seed = 10,
     .count = 300,
     .grid =
         [](Random& random, int) {
             return test::unique_puzzle(test::random_solution(random), 44 + static_cast<int>(random.below(10)),
                                        random);
         },
     .solve = [](int) { return false; },
     .cells = [](const GridText& grid, int i, Random& random) -> std::optional<CellList> {
         return list_not_made_by_the_passes(grid, i, random);
     }},
};

class EngineMatchesWalk : public testing::TestWithParam<Group> {};

TEST_P(EngineMatchesWalk, OnGeneratedGrids) {
    const Group& group = GetParam();
    Random random(group.seed);
    Comparison comparison;
    for (int i = 0; i < group.count; ++i) {
        const GridText grid = group.grid(random, i);
        if (const std::optional<CellList> cells = group.cells(grid, i, random)) {
            comparison.search(*cells, grid);
            continue;
        }
        if (group.search(i)) comparison.search(grid);
        if (group.solve(i)) comparison.solve(grid);
    }
    comparison.expect_few_skipped();
    group.endings(comparison);
}

INSTANTIATE_TEST_SUITE_P(Groups, EngineMatchesWalk, testing::ValuesIn(groups),
                         [](const testing::TestParamInfo<Group>& info) { return info.param.name; });

// solve_grid against the pipeline of the modules on the puzzle sets, where
// the walk would take far too long: every hard puzzle of the sets but the
// largest, and a spread of the others (the pipeline takes a millisecond a
// grid in a debug build).
struct PuzzleSet {
    std::string file;
    std::size_t stride;  // every stride-th puzzle

    friend std::ostream& operator<<(std::ostream& out, const PuzzleSet& set) { return out << set.file; }
};

class SolveGridMatchesModules : public testing::TestWithParam<PuzzleSet> {};

TEST_P(SolveGridMatchesModules, OnThePuzzleSet) {
    const auto& [file, stride] = GetParam();
    const std::vector<std::string> puzzles = test::read_puzzles(file);
    ASSERT_FALSE(puzzles.empty()) << file;
    for (std::size_t i = 0; i < puzzles.size(); i += stride) {
        test::MessageLog fast_log;
        test::MessageLog pipeline_log;
        const SolveOutcome fast = solve_grid(puzzles[i], fast_log.sink());
        ASSERT_TRUE(fast == reference::pipeline_grid(puzzles[i], pipeline_log.sink())) << file << ": " << puzzles[i];
        ASSERT_EQ(fast.kind, SolveOutcome::Kind::Solved) << puzzles[i];
        ASSERT_EQ(fast_log.messages, pipeline_log.messages) << puzzles[i];
#if GRIDWICK_HAS_BMI2_BUILD
        // Both builds of the board, whichever the engine takes here.
        if (detail::bmi2_build_runs_here()) {
            const detail::GridDigits digits = grid_digits_of(puzzles[i]);
            const int nodes = detail::default_index_order_nodes;
            ASSERT_EQ(detail::baseline::smallest_band_solution(digits, nodes),
                      detail::bmi2::smallest_band_solution(digits, nodes))
                << puzzles[i];
        }
#endif
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, SolveGridMatchesModules,
                         testing::Values(PuzzleSet{"typical_qqwing_10000.txt", 4},
                                         PuzzleSet{"clue17_sample10000.txt", 4},
                                         PuzzleSet{"magictour_top1465.txt", 1},
                                         PuzzleSet{"forum_hardest_1905_11plus.txt", 25}),
                         [](const testing::TestParamInfo<PuzzleSet>& info) {
                             return info.param.file.substr(0, info.param.file.find('_'));
                         });

}  // namespace
}  // namespace gridwick
