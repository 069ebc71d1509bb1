/*
 * Tests the three conflict checks, which take a cell index and a cell list and report whether the
 * digit at that cell's choice repeats one the check considers. Every grid starts as the smallest
 * solution, with placements that overwrite single cells. The row and column checks compare only
 * with cells before the index, to the left or above. The box check also counts later cells of the
 * box, but only when they are given. Neither the active flags nor the order of placements matter.
 * An index past the grid, a short list or a choice past the candidates throws a SolverError.
 */
#include "gridwick/wip_solution_checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using ConflictCheck = bool (*)(std::size_t, const CellList&);

struct NamedCheck {
    const char* name;
    ConflictCheck check;
};

// A shared signature lets each test run the same cases through all three checks.
const NamedCheck all_checks[] = {{"row", row_conflict}, {"column", column_conflict}, {"box", box_conflict}};

// A cell of the grid set to hold one digit, given or not.
struct Placement {
    std::size_t index;
    char digit;
    bool given = false;
};

// The smallest solution, every cell open and active, with the placements
// made. Row 0 reads 123456789, row 1 456789123, row 2 789123456.
CellList solution_with(const std::vector<Placement>& placements) {
    CellList cells = test::cells_holding(test::smallest_solution);
    for (const Placement& p : placements) {
        // A placement replaces the cell's candidates with its single digit, taken from the
        // character by subtracting '0'.
        cells[p.index].candidates = {static_cast<std::uint64_t>(p.digit - '0')};
        cells[p.index].given = p.given;
    }
    return cells;
}

TEST(ConflictChecks, NoCellOfASolutionConflicts) {
    CellList cells = solution_with({});
    // One pass with every cell open and one with every cell given, because givens widen what the
    // box check looks at; a solution passes both ways.
    for (const bool given : {false, true}) {
        for (Cell& cell : cells) cell.given = given;
        for (const auto& [name, check] : all_checks) {
            for (std::size_t index = 0; index < 81; ++index) {
                EXPECT_FALSE(check(index, cells)) << name << " check, cell " << index << ", given " << given;
            }
        }
    }
}

struct ConflictCase {
    std::string name;
    ConflictCheck check;
    std::size_t index;
    std::vector<Placement> placements;
    bool conflict;
};

class ConflictCheckCases : public testing::TestWithParam<ConflictCase> {};

// The flags of the cells never matter, only which cells lie before `index`
// and which are given.
TEST_P(ConflictCheckCases, ComparesWithTheCellsItConsiders) {
    const ConflictCase& c = GetParam();
    CellList cells = solution_with(c.placements);
    EXPECT_EQ(c.check(c.index, cells), c.conflict);

    // The second pass only clears the active flags, so an equal answer shows the checks ignore
    // them.
    for (Cell& cell : cells) cell.active = false;
    EXPECT_EQ(c.check(c.index, cells), c.conflict) << "with every cell inactive";
}

// Worked case RowCellToTheLeft: cell 8 gets 4, which row 0 already holds at cell 3, so the check
// reports a conflict. In BoxGivenOutsideIgnored, cell 3 lies in the box to the right of cell 10's
// box, so its given 6 does not count. The Cell0 cases show that for cell 0 only the box check can
// report anything, and only through a later given.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictCheckCases,
    testing::Values(
        ConflictCase{"RowCellToTheLeft", row_conflict, 8, {{8, '4'}}, true},
        ConflictCase{"RowGivenToTheRightIgnored", row_conflict, 3, {{8, '4', true}}, false},
        ConflictCase{"RowColumn0HasNothingToTheLeft", row_conflict, 9, {{9, '5'}}, false},
        ConflictCase{"ColumnCellAbove", column_conflict, 72, {{72, '1'}}, true},
        ConflictCase{"ColumnGivenBelowIgnored", column_conflict, 0, {{72, '1', true}}, false},
        ConflictCase{"ColumnRow0HasNothingAbove", column_conflict, 4, {{13, '5'}}, false},
        ConflictCase{"BoxCellBefore", box_conflict, 10, {{10, '1'}}, true},
        ConflictCase{"BoxGivenAfter", box_conflict, 10, {{10, '7'}, {20, '7', true}}, true},
        ConflictCase{"BoxOpenCellAfterIgnored", box_conflict, 10, {{10, '7'}, {20, '7'}}, false},
        ConflictCase{"BoxGivenOutsideIgnored", box_conflict, 10, {{10, '6'}, {3, '6', true}}, false},
        ConflictCase{"Cell0BoxGiven", box_conflict, 0, {{20, '1', true}}, true},
        ConflictCase{"Cell0BoxOpen", box_conflict, 0, {{20, '1'}}, false},
        ConflictCase{"Cell0RowGiven", row_conflict, 0, {{8, '1', true}}, false},
        ConflictCase{"Cell0ColumnGiven", column_conflict, 0, {{72, '1', true}}, false}),
    [](const auto& info) { return info.param.name; });

// Cell 40 (row 4, column 4) has box starts 3 and 3: it considers cells 30,
// 31, 32 and 39 always, and 41, 48, 49 and 50 when given.
TEST(BoxConflict, ConsidersEarlierCellsAndLaterGivens) {
    const char digit_of_40 = test::smallest_solution[40];
    for (const std::size_t other : {30u, 31u, 32u, 39u, 41u, 48u, 49u, 50u}) {
        for (const bool given : {false, true}) {
            const CellList cells = solution_with({{other, digit_of_40, given}});
            // An earlier cell of the box clashes always; a later one clashes only when it is
            // given.
            EXPECT_EQ(box_conflict(40, cells), other < 40 || given) << "cell " << other << ", given " << given;
        }
    }
}

TEST(ConflictChecks, ReadTheCandidateAtChoice) {
    CellList cells = solution_with({});
    cells[8].candidates = {9, 4};  // 4 stands at cell 3, 9 nowhere before cell 8
    cells[8].choice = 0;
    // Choice 0 reads 9, which row 0 does not hold before cell 8. Choice 1 reads 4, which cell 3
    // holds.
    EXPECT_FALSE(row_conflict(8, cells));
    cells[8].choice = 1;
    EXPECT_TRUE(row_conflict(8, cells));
}

TEST(ConflictChecks, RefuseWhatTheyCannotRead) {
    CellList without_digit = solution_with({});
    without_digit[30].choice = 1;  // cell 30 has a single candidate

    for (const auto& [name, check] : all_checks) {
        // In turn: an index one past the grid, a list one cell short, and a choice past the single
        // candidate of cell 30.
        EXPECT_THROW(check(81, solution_with({})), SolverError) << name;
        EXPECT_THROW(check(0, CellList(80)), SolverError) << name;
        EXPECT_THROW(check(30, without_digit), SolverError) << name;
    }
}

}  // namespace
}  // namespace gridwick
