/*
 * Tests build_cells and copy_grid_cells. build_cells makes one cell per digit: a given cell
 * holding only that digit, or an open cell holding 1 to 9 for a 0. copy_grid_cells copies exactly
 * the first 81 cells into a list with candidates of its own, and throws a SolverError on fewer.
 */
#include "gridwick/cells_builder.hpp"

#include <gtest/gtest.h>

#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

const Cell open_cell{.candidates = {1, 2, 3, 4, 5, 6, 7, 8, 9}};

TEST(BuildCells, GivenAndOpenCells) {
    const CellList expected{Cell{.candidates = {5}, .given = true}, open_cell};
    EXPECT_EQ(build_cells({5, 0}), expected);
}

TEST(BuildCells, OneCellPerDigitWhateverTheCount) {
    EXPECT_TRUE(build_cells({}).empty());
    // build_cells checks no length, so 82 zeros give 82 open cells.
    EXPECT_EQ(build_cells(DigitList(82, 0)), CellList(82, open_cell));
}

TEST(CopyGridCells, CopiesTheFirst81Cells) {
    const CellList cells = build_cells(test::digits_of(test::sample_puzzle + "7"));
    ASSERT_EQ(cells.size(), 82u);

    const CellList copy = copy_grid_cells(cells);

    EXPECT_EQ(copy, CellList(cells.begin(), cells.begin() + 81));
}

TEST(CopyGridCells, CopyOwnsItsCandidates) {
    const CellList source = build_cells(test::digits_of(test::sample_puzzle));
    const CellList before = source;

    CellList copy = copy_grid_cells(source);
    // Every field of the copy is changed here, and the source must not follow any of those
    // changes.
    copy[2].candidates.pop_back();
    copy[0].candidates[0] = 9;
    copy[2].choice = 3;
    copy[2].active = true;
    copy[2].given = true;

    EXPECT_EQ(source, before);
}

TEST(CopyGridCells, RefusesAListShorterThanAGrid) {
    try {
        copy_grid_cells(CellList(80, open_cell));
        FAIL() << "no failure";
    } catch (const SolverError& error) {
        EXPECT_STREQ(error.what(), "Expected 81 cells, found 80");
    }
}

}  // namespace
}  // namespace gridwick
