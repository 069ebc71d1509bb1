/*
 * Tests check_full_solution, which reads each of the first 81 cells as the candidate at its
 * choice. It accepts the grid only when every row, column and box holds 1 to 9. Active flags play
 * no part, and cells past the 81st are ignored. Fewer cells, or a cell without candidates, throw a
 * SolverError.
 */
#include "gridwick/full_solution_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using test::smallest_solution;

// Returns a copy with two cells exchanged; at throws on an index outside the text.
std::string swapped(std::string grid, std::size_t a, std::size_t b) {
    std::swap(grid.at(a), grid.at(b));
    return grid;
}

// Rows pass, columns fail.
const std::string every_row_the_same = [] {
    std::string grid;
    for (int row = 0; row < 9; ++row) grid += "123456789";
    return grid;
}();

struct FullCase {
    std::string name;
    std::string grid;
    bool solution;
};

class CheckFullSolution : public testing::TestWithParam<FullCase> {};

TEST_P(CheckFullSolution, AcceptsOnlySudokuSolutions) {
    EXPECT_EQ(check_full_solution(test::cells_holding(GetParam().grid)), GetParam().solution);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CheckFullSolution,
    testing::Values(
        FullCase{"SmallestSolution", smallest_solution, true},
        FullCase{"PuzzleSolution", test::sample_solution, true},
        // Cells 0 and 3 lie in different boxes: row 0 still holds 1 to 9, but
        // columns 0 and 3 now repeat a digit.
        FullCase{"TwoCellsOfARowExchanged", swapped(smallest_solution, 0, 3), false},
        FullCase{"BoxesRepeat", test::shifted_rows_grid, false},
        FullCase{"EveryRowTheSame", every_row_the_same, false},
        FullCase{"EmptyCell", test::with_digits(smallest_solution, {{40, '0'}}), false},
        FullCase{"ExtraCellIgnored", smallest_solution + "1", true}),
    [](const auto& info) { return info.param.name; });

TEST(CheckFullSolution, IgnoresTheActiveFlags) {
    CellList cells = test::cells_holding(smallest_solution);
    // Cells 0, 2, 4 and so on up to 80 lose their flag.
    for (std::size_t index = 0; index < cells.size(); index += 2) cells[index].active = false;
    EXPECT_TRUE(check_full_solution(cells));
}

TEST(CheckFullSolution, ReadsTheCandidateAtChoice) {
    CellList cells = test::cells_holding(smallest_solution);
    cells[40].candidates = {9, 2};  // 9 is the digit of cell 40
    // Choice 1 reads 2 where the solution has 9, so row 4 then holds two 2s and no 9.
    cells[40].choice = 1;
    EXPECT_FALSE(check_full_solution(cells));
    cells[40].choice = 0;
    EXPECT_TRUE(check_full_solution(cells));
}

TEST(CheckFullSolution, RefusesWhatItCannotRead) {
    EXPECT_THROW(check_full_solution(test::cells_holding(smallest_solution.substr(0, 80))), SolverError);

    CellList without_digit = test::cells_holding(smallest_solution);
    // Cell 80 then has no candidate to read at choice 0.
    without_digit[80].candidates.clear();
    EXPECT_THROW(check_full_solution(without_digit), SolverError);
}

}  // namespace
}  // namespace gridwick
