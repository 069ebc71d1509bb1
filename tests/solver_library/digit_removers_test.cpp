/*
 * Tests the row, column and box passes, which narrow each cell's candidates by the digits given in
 * its unit, and remove_digit, which drops one digit from a candidate list. Cells are indexed row
 * by row, so cell 9 sits below cell 0 and cell 27 sits three rows further down. The parameterized
 * cases chain the passes, each fed the last one's result. The other tests check each pass's flag
 * rules, that it returns a new list, that it reads only the first 81 cells, and that it throws a
 * SolverError on input it cannot read.
 */
#include "gridwick/digit_removers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridwick/cells_builder.hpp"
#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using Candidates = std::vector<std::uint64_t>;
using Pass = CellList (*)(const CellList&);

// These are the candidates of an open cell fresh from build_cells.
const Candidates all_digits{1, 2, 3, 4, 5, 6, 7, 8, 9};

struct NamedPass {
    const char* name;
    Pass pass;
};

// Each pass carries a name for failure messages, so one loop can run a check on all three.
const NamedPass all_passes[] = {
    {"row", remove_row_digits}, {"column", remove_column_digits}, {"box", remove_box_digits}};

CellList start_of(const std::string& grid) { return build_cells(test::digits_of(grid)); }

struct RemoveDigitCase {
    Candidates candidates;
    std::uint64_t digit;
    Candidates expected;
};

TEST(RemoveDigit, DropsEveryOccurrenceAndKeepsTheOrder) {
    // An absent digit or an empty list comes back unchanged. A repeated digit goes entirely, so
    // {5, 1, 5, 5} less 5 leaves {1}.
    const RemoveDigitCase cases[] = {
        {{1, 2, 3}, 2, {1, 3}},
        {{1, 2, 3}, 4, {1, 2, 3}},
        {{5, 1, 5, 5}, 5, {1}},
        {{7}, 7, {}},
        {{}, 7, {}},
        {{9, 3, 1}, 3, {9, 1}},
    };
    for (const auto& [candidates, digit, expected] : cases) {
        EXPECT_EQ(remove_digit(candidates, digit), expected) << "removing " << digit;
    }
}

// The candidates of one cell after each pass, run in the solve's order.
struct NarrowingCase {
    std::string name;
    std::string grid;
    std::size_t cell;
    Candidates after_row;
    Candidates after_column;
    Candidates after_box;
};

class PassesNarrow : public testing::TestWithParam<NarrowingCase> {};

TEST_P(PassesNarrow, ByTheGivenDigitsOfEachUnit) {
    const NarrowingCase& c = GetParam();
    const CellList after_row = remove_row_digits(start_of(c.grid));
    const CellList after_column = remove_column_digits(after_row);
    const CellList after_box = remove_box_digits(after_column);
    EXPECT_EQ(after_row[c.cell].candidates, c.after_row);
    EXPECT_EQ(after_column[c.cell].candidates, c.after_column);
    EXPECT_EQ(after_box[c.cell].candidates, c.after_box);
}

// Row 0 gives eight digits and leaves cell 0 open with 4 as its only digit.
const std::string eight_in_row_0 = "056789123" + std::string(72, '0');

// PuzzleCell2 traced: row 0 gives 5, 6 and 9, leaving {1, 2, 3, 4, 7, 8}; the column pass then
// takes 2, 3 and 4, and the box pass takes nothing more. In CellBelowIt, row 1 and column 0 give
// nothing, so only box 0 narrows cell 9, removing the 5 and 6 given at cells 1 and 2. In the last
// case the column pass empties a cell that held two candidates, so its sparing of a last candidate
// depends on the count before the pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassesNarrow,
    testing::Values(
        NarrowingCase{"EmptyGrid", test::empty_grid, 40, all_digits, all_digits, all_digits},
        NarrowingCase{"PuzzleCell2", test::sample_puzzle, 2, {1, 2, 3, 4, 7, 8}, {1, 7, 8}, {1, 7, 8}},
        NarrowingCase{"PuzzleCell3", test::sample_puzzle, 3, {1, 2, 3, 4, 7, 8}, {2, 3, 4, 7}, {2, 3}},
        NarrowingCase{"PuzzleCell8", test::sample_puzzle, 8, {1, 2, 3, 4, 7, 8}, {1, 2, 3, 4, 8}, {1, 2, 4, 8}},
        NarrowingCase{"PuzzleGivenCell", test::sample_puzzle, 40, {1}, {1}, {1}},
        NarrowingCase{"SingleCandidateLeftByTheRow", eight_in_row_0, 0, {4}, {4}, {4}},
        NarrowingCase{"CellBelowIt", eight_in_row_0, 9, all_digits, all_digits, {1, 2, 3, 4, 7, 8, 9}},
        // The column pass never takes a cell's last candidate, even one that
        // its column gives further down.
        NarrowingCase{"SingleCandidateGivenInColumn", test::with_digits(eight_in_row_0, {{27, '4'}}), 0, {4}, {4},
                      {4}},
        // The box pass does.
        NarrowingCase{"SingleCandidateGivenInBox", test::with_digits(eight_in_row_0, {{10, '4'}}), 0, {4}, {4}, {}},
        NarrowingCase{"TwoCandidatesBothGivenInColumn",
                      test::with_digits("012345670" + std::string(72, '0'), {{27, '8'}, {54, '9'}}), 0, {8, 9}, {},
                      {}}),
    [](const auto& info) { return info.param.name; });

// For fresh cells, the row pass leaves every cell inactive, and the column and box passes mark
// exactly the given cells active. No pass sets a choice or changes given.
TEST(Passes, SetTheFlagsOfFreshCellsStepByStep) {
    const CellList start = start_of(test::sample_puzzle);
    const CellList after_row = remove_row_digits(start);
    const CellList after_column = remove_column_digits(after_row);
    const CellList after_box = remove_box_digits(after_column);

    for (std::size_t index = 0; index < 81; ++index) {
        const bool given = start[index].given;
        EXPECT_FALSE(after_row[index].active) << index;
        EXPECT_EQ(after_column[index].active, given) << index;
        EXPECT_EQ(after_box[index].active, given) << index;
        for (const CellList* cells : {&after_row, &after_column, &after_box}) {
            EXPECT_EQ((*cells)[index].given, given) << index;
            EXPECT_EQ((*cells)[index].choice, 0u) << index;
        }
    }
}

// Cells that do not come fresh from the builder: the line passes start an
// open cell with several candidates afresh and leave one with a single
// candidate alone; the box pass narrows and keeps choice and flags.
TEST(Passes, ApplyTheirFlagRulesToAnyCell) {
    CellList cells = start_of(test::sample_puzzle);  // row 0: 5 6 0 0 0 0 0 9 0
    cells[0].active = true;                          // given 5
    cells[2] = Cell{.candidates = all_digits, .choice = 3, .active = true};
    cells[3] = Cell{.candidates = {4}, .choice = 0, .active = true};  // box 1 gives 4
    cells[4] = Cell{.candidates = {}, .choice = 0, .active = true};

    // Each pass reads the same prepared cells, not the previous pass's result. The row pass clears
    // cell 0's active flag, and it clears cell 2's choice and flag while narrowing it by 5, 6 and
    // 9. Cells 3 and 4, with one candidate and with none, come through untouched.
    const CellList after_row = remove_row_digits(cells);
    EXPECT_EQ(after_row[0], (Cell{.candidates = {5}, .given = true}));
    EXPECT_EQ(after_row[2], (Cell{.candidates = {1, 2, 3, 4, 7, 8}}));
    EXPECT_EQ(after_row[3], cells[3]);
    EXPECT_EQ(after_row[4], cells[4]);

    const CellList after_column = remove_column_digits(cells);
    EXPECT_EQ(after_column[0], (Cell{.candidates = {5}, .active = true, .given = true}));
    EXPECT_EQ(after_column[2], (Cell{.candidates = {1, 6, 7, 8, 9}}));
    EXPECT_EQ(after_column[3], cells[3]);

    // Only the box pass narrows a single-candidate cell: box 1's given 4 empties cell 3. Cell 2
    // keeps choice 3 and its active flag.
    const CellList after_box = remove_box_digits(cells);
    EXPECT_EQ(after_box[0], cells[0]);
    EXPECT_EQ(after_box[2], (Cell{.candidates = {1, 2, 7, 8, 9}, .choice = 3, .active = true}));
    EXPECT_EQ(after_box[3], (Cell{.candidates = {}, .choice = 0, .active = true}));
    EXPECT_EQ(after_box[4], cells[4]);
}

TEST(Passes, LeaveTheirInputUnchanged) {
    const CellList start = start_of(test::with_digits(eight_in_row_0, {{10, '4'}}));
    for (const auto& [name, pass] : all_passes) {
        const CellList input = start;
        // The result is dropped and only the input is compared; each pass gets its own copy of
        // start, so one pass cannot hide another's change.
        pass(input);
        EXPECT_EQ(input, start) << name;
    }
}

TEST(Passes, ReadTheFirst81CellsOnly) {
    CellList cells = start_of(test::sample_puzzle);
    cells.push_back(Cell{.candidates = {1}, .given = true});
    const CellList grid(cells.begin(), cells.begin() + 81);
    // Equal results mean the 82nd cell, a given 1, is left out of the output and narrows no cell.
    for (const auto& [name, pass] : all_passes) EXPECT_EQ(pass(cells), pass(grid)) << name;
}

TEST(Passes, RefuseWhatTheyCannotRead) {
    CellList given_without_digit = start_of(test::sample_puzzle);
    given_without_digit[0].candidates.clear();
    for (const auto& [name, pass] : all_passes) {
        // Both 80 cells and a given cell with no candidate to read its digit from must throw.
        EXPECT_THROW(pass(start_of(test::empty_grid.substr(0, 80))), SolverError) << name;
        EXPECT_THROW(pass(given_without_digit), SolverError) << name;
    }
}

}  // namespace
}  // namespace gridwick
