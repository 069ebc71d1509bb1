#include "gridwick/solver.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/errors.hpp"
#include "gridwick/lib.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using test::with_digits;

// The cells as the solve hands them to the search.
CellList narrowed(const std::string& grid) {
    return remove_box_digits(remove_column_digits(remove_row_digits(build_cells(test::digits_of(grid)))));
}

// Rows 0 and 4 each miss one digit (3 at cell 2, 5 at cell 36) that their
// column gives further down, so those cells keep it through the column pass.
// The search completes the grid and column 0 holds 5 twice.
const std::string doubled_in_two_columns =
    "120456789456789123789123456214365897063897214897214365531642978642978531978531642";

// Row 0 gives 1 to 7 in cells 2 to 8; column 1 gives 8 and 9 further down.
// Cell 0 keeps 8 and 9, cell 1 is left with no candidate at all.
const std::string second_open_cell_empty =
    with_digits("001234567" + std::string(72, '0'), {{28, '8'}, {55, '9'}});

struct EndingCase {
    std::string name;
    std::string grid;
    bool solved;
    std::vector<std::string> messages;
    std::optional<std::string> solution;  // what a solved list converts to
};

class SolveCellsEndings : public testing::TestWithParam<EndingCase> {};

TEST_P(SolveCellsEndings, AnswerWriteAndReturnTheirList) {
    const EndingCase& c = GetParam();
    CellList cells = narrowed(c.grid);
    test::MessageLog log;

    const SearchResult result = solve_cells(cells, log.sink());

    EXPECT_EQ(result.solved, c.solved);
    EXPECT_EQ(log.messages, c.messages);
    ASSERT_EQ(result.cells.size(), 81u);
    if (c.solution) {
        EXPECT_EQ(test::text_of(cells_to_digits(result.cells)), *c.solution);
    }
    if (c.messages == std::vector{test::no_solution_message}) {
        EXPECT_EQ(result.cells, cells) << "the no-solution ending returns the caller's list";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, SolveCellsEndings,
    testing::Values(
        EndingCase{"CompleteGrid", test::smallest_solution, true, {}, test::smallest_solution},
        EndingCase{"CompleteGridNotASolution", test::shifted_rows_grid, false, {}, test::shifted_rows_grid},
        EndingCase{"EmptyGrid", test::empty_grid, true, {}, test::smallest_solution},
        EndingCase{"Puzzle", test::sample_puzzle, true, {}, test::sample_solution},
        // The given 5 of cell 38 replaced by 7: no unit repeats a digit and
        // every open cell keeps a candidate, yet there is no solution.
        EndingCase{"PuzzleWithoutSolution", with_digits(test::sample_puzzle, {{38, '7'}}), false,
                   {test::no_solution_message}, std::nullopt},
        // Row 0 gives 1 to 7 in cells 1 to 7, column 0 gives 8 and 9 lower
        // down: the first open cell, cell 0, has no candidate.
        EndingCase{"FirstOpenCell0Empty", with_digits("012345670" + std::string(72, '0'), {{27, '8'}, {54, '9'}}),
                   false, {test::no_solution_message}, std::nullopt},
        EndingCase{"FirstOpenCell1Empty", with_digits("102345670" + std::string(72, '0'), {{28, '8'}, {55, '9'}}),
                   false, {test::no_solution_message}, std::nullopt},
        EndingCase{"LaterOpenCellEmpty", second_open_cell_empty, false, {test::no_solution_message}, std::nullopt},
        EndingCase{"CompletedGridRejected", doubled_in_two_columns, false, {test::rejected_solution_message},
                   "123456789456789123789123456214365897563897214897214365531642978642978531978531642"}),
    [](const auto& info) { return info.param.name; });

// The one change to the caller's list: its first open cell is active with
// choice 0, whatever it held before.
TEST(SolveCells, MarksOnlyTheFirstOpenCellOfTheCallersList) {
    const struct {
        std::string grid;
        std::optional<std::size_t> first_open;
    } cases[] = {
        {test::sample_puzzle, 2},
        {with_digits(test::sample_puzzle, {{38, '7'}}), 2},
        {test::empty_grid, 0},
        {second_open_cell_empty, 0},
        {test::smallest_solution, std::nullopt},
    };
    for (const auto& [grid, first_open] : cases) {
        CellList cells = narrowed(grid);
        if (first_open) cells[*first_open].choice = 1;
        CellList expected = cells;
        if (first_open) {
            expected[*first_open].active = true;
            expected[*first_open].choice = 0;
        }

        solve_cells(cells, test::MessageLog().sink());

        EXPECT_EQ(cells, expected) << grid;
    }
}

TEST(SolveCells, SearchesTheFirst81CellsOnly) {
    CellList cells = narrowed(test::sample_puzzle);
    cells.push_back(Cell{.candidates = {4}, .given = true});

    const SearchResult result = solve_cells(cells, test::MessageLog().sink());

    EXPECT_TRUE(result.solved);
    EXPECT_EQ(test::text_of(cells_to_digits(result.cells)), test::sample_solution);
}

TEST(SolveCells, RefusesAListShorterThanAGridAndLeavesItAlone) {
    CellList cells = narrowed(test::empty_grid);
    cells.pop_back();
    const CellList before = cells;

    EXPECT_THROW(solve_cells(cells, test::MessageLog().sink()), SolverError);
    EXPECT_EQ(cells, before);
}

TEST(SolveCells, AnEmptySinkDiscardsTheMessages) {
    CellList cells = narrowed(with_digits(test::sample_puzzle, {{38, '7'}}));
    EXPECT_FALSE(solve_cells(cells, MessageSink{}).solved);
}

}  // namespace
}  // namespace gridwick
