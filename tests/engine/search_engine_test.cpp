#include "search_engine.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "band_search.hpp"
#include "gridwick/errors.hpp"
#include "gridwick/solver.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using detail::all_digits;
using detail::Assignment;
using detail::DigitMask;
using detail::make_search_problem;
using detail::SearchProblem;
using detail::smallest_assignment;

constexpr DigitMask bits_of(std::initializer_list<int> digits) {
    DigitMask mask = 0;
    for (const int digit : digits) mask |= static_cast<DigitMask>(1u << (digit - 1));
    return mask;
}

std::string text_of(const Assignment& digits) {
    std::string text;
    for (const auto digit : digits) text += static_cast<char>('0' + digit);
    return text;
}

// 81 open cells with every digit, as the cells builder makes them.
CellList open_grid() { return CellList(81, Cell{.candidates = {1, 2, 3, 4, 5, 6, 7, 8, 9}}); }

// Which given cells the walk's clash tests compare an open cell with: those
// before it in its row and column, and every given cell of its box. Cell 0
// has no clash test at all.
TEST(MakeSearchProblem, TakesTheDigitsOfTheGivenCellsTheWalkComparesWith) {
    const struct {
        std::size_t given;
        std::size_t open;
        bool compared;
    } cases[] = {
        {3, 8, true},     // before it in its row
        {8, 3, false},    // after it in its row, in another box
        {4, 3, true},     // after it in its row, in its box
        {9, 72, true},    // above it in its column
        {72, 9, false},   // below it in its column, in another box
        {20, 10, true},   // after it in its box, neither row nor column
        {18, 0, false},   // cell 0 is never tested
        {1, 0, false},
    };
    for (const auto& c : cases) {
        CellList cells = open_grid();
        cells[c.given] = Cell{.candidates = {5}, .active = true, .given = true};

        const SearchProblem problem = make_search_problem(cells);

        EXPECT_FALSE(problem.open[c.given]);
        EXPECT_TRUE(problem.open[c.open]);
        const DigitMask expected = c.compared ? all_digits & ~bits_of({5}) : all_digits;
        EXPECT_EQ(problem.allowed[c.open], expected) << "given " << c.given << ", open " << c.open;
    }
}

TEST(MakeSearchProblem, StartsFromTheCandidatesOfEachOpenCell) {
    CellList cells = open_grid();
    cells[40].candidates = {2, 7};
    cells[41].candidates = {};

    const SearchProblem problem = make_search_problem(cells);

    EXPECT_EQ(problem.allowed[40], bits_of({2, 7}));
    EXPECT_EQ(problem.allowed[41], 0);
}

// A problem with only the given cells open, each with the given digits.
SearchProblem problem_of(std::initializer_list<std::pair<std::size_t, DigitMask>> open_cells) {
    SearchProblem problem;
    for (const auto& [cell, allowed] : open_cells) {
        problem.open[cell] = true;
        problem.allowed[cell] = allowed;
    }
    return problem;
}

TEST(SmallestAssignment, OfTheEmptyGridIsTheSmallestSudoku) {
    SearchProblem problem;
    problem.open.fill(true);
    problem.allowed.fill(all_digits);

    const std::optional<Assignment> digits = smallest_assignment(problem);

    ASSERT_TRUE(digits);
    EXPECT_EQ(text_of(*digits), "123456789456789123789123456214365897365897214897214365531642978642978531978531642");
}

TEST(SmallestAssignment, AnswersSmallProblems) {
    const struct {
        std::string name;
        SearchProblem problem;
        std::optional<std::vector<std::pair<std::size_t, int>>> digits;
    } cases[] = {
        {"NoOpenCell", problem_of({}), std::vector<std::pair<std::size_t, int>>{}},
        {"OpenCellWithoutDigits", problem_of({{0, bits_of({1, 2})}, {50, 0}}), std::nullopt},
        // Three cells of a row share two digits.
        {"TooFewDigitsForAUnit", problem_of({{0, bits_of({1, 2})}, {1, bits_of({1, 2})}, {2, bits_of({1, 2})}}),
         std::nullopt},
        // Cell 1 has the fewest digits, but its smallest digit leads to the
        // larger of the two solutions.
        {"SmallerSolutionBehindAFirstOne", problem_of({{0, bits_of({1, 2, 3})}, {1, bits_of({1, 2})}}),
         std::vector<std::pair<std::size_t, int>>{{0, 1}, {1, 2}}},
        // Two cells, three digits: digits 2 and 3 each have one place, yet
        // need not be used. Hidden singles would answer 2, 3.
        {"LooseUnitNeedNotUseEveryDigit", problem_of({{0, bits_of({1, 2})}, {1, bits_of({1, 3})}}),
         std::vector<std::pair<std::size_t, int>>{{0, 1}, {1, 3}}},
        // In a unit with as many digits as open cells, each digit must be used.
        {"TightUnitUsesEveryDigit", problem_of({{0, bits_of({1, 2})}, {1, bits_of({1, 2, 3})}, {2, bits_of({1, 2})}}),
         std::vector<std::pair<std::size_t, int>>{{0, 1}, {1, 3}, {2, 2}}},
        // Cells of different units may take the same digit.
        {"UnrelatedCellsShareADigit", problem_of({{0, bits_of({4})}, {40, bits_of({4, 5})}, {80, bits_of({4})}}),
         std::vector<std::pair<std::size_t, int>>{{0, 4}, {40, 4}, {80, 4}}},
    };
    for (const auto& c : cases) {
        const std::optional<Assignment> digits = smallest_assignment(c.problem);
        ASSERT_EQ(digits.has_value(), c.digits.has_value()) << c.name;
        if (!digits) continue;
        Assignment expected{};
        for (const auto& [cell, digit] : *c.digits) expected[cell] = static_cast<std::uint8_t>(digit);
        EXPECT_EQ(text_of(*digits), text_of(expected)) << c.name;
    }
}

// The engine reads candidates as digit masks; lists that break the cell
// model are refused before anything changes.
TEST(SolveCells, RefusesListsOutsideTheCellModel) {
    const struct {
        std::string name;
        std::size_t cell;
        Cell replacement;
    } cases[] = {
        {"GivenWithTwoCandidates", 30, Cell{.candidates = {3, 4}, .active = true, .given = true}},
        {"GivenWithoutCandidate", 30, Cell{.candidates = {}, .active = true, .given = true}},
        {"GivenChoiceOutOfRange", 30, Cell{.candidates = {3}, .choice = 1, .active = true, .given = true}},
        {"GivenZero", 30, Cell{.candidates = {0}, .active = true, .given = true}},
        {"GivenTen", 30, Cell{.candidates = {10}, .active = true, .given = true}},
        {"CandidatesDescending", 31, Cell{.candidates = {4, 3}}},
        {"CandidateRepeated", 31, Cell{.candidates = {3, 3}}},
        {"CandidateZero", 31, Cell{.candidates = {0, 3}}},
        {"CandidateTen", 31, Cell{.candidates = {3, 10}}},
    };
    for (const auto& c : cases) {
        CellList cells = open_grid();
        cells[c.cell] = c.replacement;
        const CellList before = cells;

        EXPECT_THROW(solve_cells(cells, MessageSink{}), SolverError) << c.name;
        EXPECT_TRUE(cells == before) << c.name;
    }
}

TEST(SolveCells, RefusesAListShorterThanAGrid) {
    CellList cells(80, Cell{.candidates = {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    EXPECT_THROW(solve_cells(cells, MessageSink{}), SolverError);
}

// An open cell whose candidates the passes left empty ends the search
// without a solution, wherever it lies.
TEST(SolveCells, EndsWithoutSolutionAtAnOpenCellWithoutCandidates) {
    for (const std::size_t empty : {0u, 1u, 80u}) {
        CellList cells = open_grid();
        cells[empty].candidates.clear();
        std::vector<std::string> messages;

        const SearchResult result =
            solve_cells(cells, [&](std::string_view message) { messages.emplace_back(message); });

        EXPECT_FALSE(result.solved) << empty;
        EXPECT_EQ(messages, std::vector<std::string>{"Cannot produce a solution for this staring grid.\n"}) << empty;
        EXPECT_TRUE(result.cells == cells) << empty;
    }
}

TEST(SolveCells, AnEmptySinkDiscardsTheMessage) {
    CellList cells = open_grid();
    cells[7].candidates.clear();
    EXPECT_FALSE(solve_cells(cells, MessageSink{}).solved);
}

// The build for BMI2 is taken only where PEXT is quick: everywhere but on
// AMD's processors (and Hygon's, built on them) before family 19h.
TEST(BandBuilds, TakePextToBeQuickExceptOnAmdsOlderFamilies) {
    const struct {
        const char* vendor;
        unsigned signature;  // CPUID leaf 1, EAX
        unsigned family;
        bool quick;
    } cases[] = {
        {"GenuineIntel", 0x000506e3, 0x6, true},   // Skylake
        {"AuthenticAMD", 0x00870f10, 0x17, false},  // Zen 2
        {"AuthenticAMD", 0x00600f20, 0x15, false},  // Piledriver
        {"AuthenticAMD", 0x00a20f10, 0x19, true},   // Zen 3
        {"AuthenticAMD", 0x00b40f40, 0x1a, true},   // Zen 5
        {"HygonGenuine", 0x00900f02, 0x18, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detail::family_of(c.signature), c.family) << std::hex << c.signature;
        EXPECT_EQ(detail::pext_is_quick(c.vendor, c.family), c.quick) << c.vendor << ' ' << c.family;
    }
}

#if GRIDWICK_HAS_BMI2_BUILD
// The differential tests hold the two builds against each other only where
// the processor runs both; this says so where it does not.
TEST(BandBuilds, BothBuildsAreComparedHere) {
    if (!detail::bmi2_build_runs_here()) {
        GTEST_SKIP() << "this processor lacks AVX2, BMI1, BMI2 or POPCNT: the bmi2 build goes untested";
    }
}
#endif

}  // namespace
}  // namespace gridwick
