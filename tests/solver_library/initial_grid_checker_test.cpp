#include "gridwick/initial_grid_checker.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using test::empty_grid;
using test::with_digits;

struct CheckCase {
    std::string name;
    std::string grid;
    bool valid;
};

class CheckInitialGrid : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckInitialGrid, AcceptsOnlyGridsWithoutARepeatedDigit) {
    EXPECT_EQ(check_initial_grid(test::digits_of(GetParam().grid)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CheckInitialGrid,
    testing::Values(
        CheckCase{"EmptyGrid", empty_grid, true},
        CheckCase{"Solution", test::smallest_solution, true},
        CheckCase{"Puzzle", test::sample_puzzle, true},
        CheckCase{"RepeatInRow3", with_digits(empty_grid, {{27, '5'}, {35, '5'}}), false},
        // Rows 0 and 8 lie in different boxes: only the column stage sees it.
        CheckCase{"RepeatInColumn8", with_digits(empty_grid, {{8, '5'}, {80, '5'}}), false},
        // Cells 33 and 43 share the box with row start 3 and column start 6,
        // but neither a row nor a column.
        CheckCase{"RepeatInBoxOnly", with_digits(empty_grid, {{33, '5'}, {43, '5'}}), false},
        CheckCase{"ShiftedRowsRepeatInBoxes", test::shifted_rows_grid, false},
        // Row 0 holds 1 to 8; its open cell 8 can only take 9, which column
        // 8 already holds further down. Unsolvable, yet nothing repeats.
        CheckCase{"UnsolvableWithoutRepeat", with_digits("123456780" + std::string(72, '0'), {{44, '9'}}), true},
        CheckCase{"DigitAfterTheGridIsIgnored", with_digits(empty_grid, {{72, '4'}}) + "4", true}),
    [](const auto& info) { return info.param.name; });

TEST(CheckInitialGrid, RefusesAListShorterThanAGrid) {
    try {
        check_initial_grid(DigitList(80, 0));
        FAIL() << "no failure";
    } catch (const SolverError& error) {
        EXPECT_STREQ(error.what(), "Expected 81 digits, found 80");
    }
}

}  // namespace
}  // namespace gridwick
