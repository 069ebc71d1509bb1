/*
 * Tests solve_grid from text to outcome. Spaces and line feeds between digits are skipped, while
 * tabs, carriage returns, letters and non-ASCII bytes throw a SolverError, as do fewer than 81
 * digits. A grid with a repeated digit gives InvalidInitialGrid, an unsolvable one gives
 * NoSolution, and a solved one gives 81 digits. The search's messages go to the sink passed in, or
 * to standard output without one. Further tests solve puzzles from a file one after another and on
 * three threads at once, and check cells_to_digits.
 */
#include "gridwick/lib.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using Kind = SolveOutcome::Kind;
using test::empty_grid;
using test::with_digits;

// Puts the separator after every character, the last included, so "12" with " " gives "1 2 ".
std::string spaced(const std::string& grid, const std::string& separator) {
    std::string text;
    for (const char ch : grid) text += std::string(1, ch) + separator;
    return text;
}

struct SolveCase {
    std::string name;
    std::string text;
    Kind kind;
    std::string digits;  // the outcome's digit list as text
};

class SolveGrid : public testing::TestWithParam<SolveCase> {};

TEST_P(SolveGrid, AnswersWithTheOutcomeAndItsDigits) {
    const SolveCase& c = GetParam();
    test::MessageLog log;
    const SolveOutcome outcome = solve_grid(c.text, log.sink());
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(test::text_of(outcome.digits), c.digits);
}

// A verdict for an 81-digit text answers with 81 zeros.
const std::string zeros = empty_grid;
// A 7 at cell 38 repeats nothing, since the cases below expect NoSolution rather than
// InvalidInitialGrid, yet it leaves the puzzle without a solution.
const std::string puzzle_without_solution = with_digits(test::sample_puzzle, {{38, '7'}});

// Solved cases answer with exactly 81 digits even when the text carries more, as
// DigitsAfterTheGridIgnored shows. RowsOfNineGivens joins 9 solution digits, 63 puzzle digits and
// 9 solution digits into 81, so rows 0 and 8 are complete. CompleteGridNotASolution fails the
// initial check, not the search, because its boxes repeat.
INSTANTIATE_TEST_SUITE_P(
    Texts, SolveGrid,
    testing::Values(
        SolveCase{"EmptyGrid", empty_grid, Kind::Solved, test::smallest_solution},
        SolveCase{"Puzzle", test::sample_puzzle, Kind::Solved, test::sample_solution},
        SolveCase{"CompleteGrid", test::sample_solution, Kind::Solved, test::sample_solution},
        // Rows that give all nine digits, first and last.
        SolveCase{"RowsOfNineGivens",
                  test::sample_solution.substr(0, 9) + test::sample_puzzle.substr(9, 63) + test::sample_solution.substr(72),
                  Kind::Solved, test::sample_solution},
        SolveCase{"PuzzleWithSpaces", spaced(test::sample_puzzle, " "), Kind::Solved, test::sample_solution},
        SolveCase{"PuzzleWithLineFeeds", spaced(test::sample_puzzle, "\n"), Kind::Solved, test::sample_solution},
        SolveCase{"DigitsAfterTheGridIgnored", test::sample_puzzle + "99", Kind::Solved, test::sample_solution},
        SolveCase{"RepeatInRow", with_digits(empty_grid, {{0, '1'}, {1, '1'}}), Kind::InvalidInitialGrid, zeros},
        SolveCase{"RepeatInColumn", with_digits(empty_grid, {{4, '9'}, {76, '9'}}), Kind::InvalidInitialGrid, zeros},
        SolveCase{"RepeatInBox", with_digits(empty_grid, {{60, '3'}, {80, '3'}}), Kind::InvalidInitialGrid, zeros},
        SolveCase{"CompleteGridNotASolution", test::shifted_rows_grid, Kind::InvalidInitialGrid, zeros},
        // The verdicts answer with one 0 per digit of the text.
        SolveCase{"RepeatWithExtraDigit", with_digits(empty_grid, {{0, '1'}, {1, '1'}}) + "5",
                  Kind::InvalidInitialGrid, zeros + "0"},
        SolveCase{"NoSolution", puzzle_without_solution, Kind::NoSolution, zeros},
        SolveCase{"NoSolutionWithExtraDigits", puzzle_without_solution + "00", Kind::NoSolution, zeros + "00"},
        // Rows 0 and 4 miss a digit that their column gives lower down; the
        // search completes the grid, the full check rejects it.
        SolveCase{"CompletedGridRejected",
                  "120456789456789123789123456214365897063897214897214365531642978642978531978531642",
                  Kind::NoSolution, zeros}),
    [](const auto& info) { return info.param.name; });

struct FailureCase {
    std::string name;
    std::string text;
    std::string message;
};

class SolveGridFails : public testing::TestWithParam<FailureCase> {};

// The message is compared whole, so each case states the exact text, including the digit count.
TEST_P(SolveGridFails, WithAMessage) {
    try {
        solve_grid(GetParam().text, test::MessageLog().sink());
        FAIL() << "no failure";
    } catch (const SolverError& error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

// ShortWithSpaces shows that separators are not counted: 80 digits among 80 spaces still fall
// short by one.
INSTANTIATE_TEST_SUITE_P(
    Texts, SolveGridFails,
    testing::Values(FailureCase{"FullStops", std::string(81, '.'), "Not a digit"},
                    FailureCase{"Tab", "\t" + test::sample_puzzle, "Not a digit"},
                    FailureCase{"CarriageReturn", test::sample_puzzle + "\r\n", "Not a digit"},
                    FailureCase{"Letter", with_digits(test::sample_puzzle, {{80, 'x'}}), "Not a digit"},
                    FailureCase{"NonAscii", test::sample_puzzle + "\xC2\xA0", "Not a digit"},
                    FailureCase{"StopSignalLetter", "X", "Not a digit"},
                    FailureCase{"Empty", "", "Expected 81 digits, found 0"},
                    FailureCase{"OneDigitShort", test::sample_puzzle.substr(1), "Expected 81 digits, found 80"},
                    FailureCase{"ShortWithSpaces", spaced(empty_grid.substr(0, 80), " "),
                                "Expected 81 digits, found 80"}),
    [](const auto& info) { return info.param.name; });

// Digits after the 81st are read but never solved: a long text answers like
// the grid alone, with its verdicts' zeros counted per digit.
TEST(SolveGrid, AnswersALongTextOfDigitsLikeItsGrid) {
    // The tail is one million zeros, far past the grid.
    const std::string tail(1'000'000, '0');
    const SolveOutcome solved = solve_grid(test::sample_puzzle + tail, test::MessageLog().sink());
    EXPECT_EQ(solved.kind, Kind::Solved);
    EXPECT_EQ(test::text_of(solved.digits), test::sample_solution);

    const SolveOutcome verdict = solve_grid(puzzle_without_solution + tail, test::MessageLog().sink());
    EXPECT_EQ(verdict.kind, Kind::NoSolution);
    // Worked count: 81 cells plus 1,000,000 tail digits give 1,000,081 zeros.
    EXPECT_EQ(verdict.digits, DigitList(cell_count + tail.size(), 0));
}

TEST(SolveGrid, SendsTheSearchMessagesToTheSink) {
    test::MessageLog log;
    solve_grid(puzzle_without_solution, log.sink());
    // The unsolvable puzzle yields exactly one message.
    EXPECT_EQ(log.messages, std::vector{test::no_solution_message});
}

TEST(SolveGrid, WritesTheSearchMessagesToStandardOutputByDefault) {
    testing::internal::CaptureStdout();
    // With no sink given, that same message lands on standard output.
    solve_grid(puzzle_without_solution);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), test::no_solution_message);
}

TEST(SolveGrid, SolvesTypicalPuzzles) {
    // Asks the file for 10 puzzles; the size check stops the test if fewer come back.
    const std::vector<std::string> puzzles = test::read_puzzles("typical_qqwing_10000.txt", 10);
    ASSERT_EQ(puzzles.size(), 10u);
    for (const std::string& puzzle : puzzles) {
        const SolveOutcome outcome = solve_grid(puzzle, test::MessageLog().sink());
        ASSERT_EQ(outcome.kind, Kind::Solved) << puzzle;
        // The answer is checked against the puzzle itself, not against a stored solution.
        EXPECT_TRUE(test::solves(puzzle, test::text_of(outcome.digits))) << puzzle;
    }
}

// Solves share nothing: the same puzzles solved on several threads at once
// give the answers they give one after another.
TEST(SolveGrid, SolvesConcurrently) {
    const std::vector<std::string> puzzles = test::read_puzzles("typical_qqwing_10000.txt", 3);
    std::vector<SolveOutcome> expected;
    // The expected outcomes come from solving one after another on this thread.
    for (const std::string& puzzle : puzzles) expected.push_back(solve_grid(puzzle, test::MessageLog().sink()));

    std::vector<std::future<std::vector<SolveOutcome>>> runs;
    for (int thread = 0; thread < 3; ++thread) {
        runs.push_back(std::async(std::launch::async, [&puzzles] {
            std::vector<SolveOutcome> outcomes;
            // Each thread solves all three puzzles in order with a default-constructed sink.
            for (const std::string& puzzle : puzzles) outcomes.push_back(solve_grid(puzzle, MessageSink{}));
            return outcomes;
        }));
    }
    for (auto& run : runs) EXPECT_EQ(run.get(), expected);
}

TEST(CellsToDigits, GivesTheCurrentDigitOfActiveCellsOnly) {
    // Worked reading: the first cell is active with choice 1, so it gives 7. Inactive cells give 0
    // even when given, as the third shows. The fifth, inactive with no candidates, also gives 0.
    const CellList cells{
        Cell{.candidates = {3, 7}, .choice = 1, .active = true},
        Cell{.candidates = {3, 7}, .choice = 1, .active = false},
        Cell{.candidates = {5}, .active = false, .given = true},
        Cell{.candidates = {5}, .active = true, .given = true},
        Cell{.candidates = {}, .active = false},
    };
    EXPECT_EQ(cells_to_digits(cells), (DigitList{7, 0, 0, 5, 0}));
    EXPECT_TRUE(cells_to_digits({}).empty());
}

TEST(CellsToDigits, RefusesAnActiveCellWithoutADigit) {
    // Choice 2 points past the two candidates of an active cell.
    EXPECT_THROW(cells_to_digits({Cell{.candidates = {3, 7}, .choice = 2, .active = true}}), SolverError);
}

}  // namespace
}  // namespace gridwick
