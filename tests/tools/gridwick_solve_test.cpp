// Runs the gridwick-solve program as a user would and checks what it writes
// and how it exits.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "test_grids.hpp"

namespace {

using gridwick::test::sample_puzzle;
using gridwick::test::sample_solution;

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// A file name of the running test's own, so tests may run side by side.
std::string scratch_path(const std::string& suffix) {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "gridwick_solve_" + test.test_suite_name() + "_" + test.name() + "_" + suffix;
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text) { return '"' + text + '"'; }

// Runs the program with the arguments (already quoted where needed) and the
// given standard input.
ProgramRun run_solver(const std::string& arguments, const std::string& input = "") {
    const std::string in = scratch_path("in.txt");
    const std::string out = scratch_path("out.txt");
    const std::string err = scratch_path("err.txt");
    write_file(in, input);
    const std::string command = quoted(GRIDWICK_SOLVE_PATH) + " " + arguments + " < " + quoted(in) + " > " +
                                quoted(out) + " 2> " + quoted(err);
#ifdef _WIN32
    const int status = std::system(quoted(command).c_str());
#else
    const int raw = std::system(command.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return {status, read_file(out), read_file(err)};
}

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + "\n";
    return text;
}

std::string dotted(std::string grid) {
    for (char& ch : grid) {
        if (ch == '0') ch = '.';
    }
    return grid;
}

const std::string puzzle_without_solution = gridwick::test::with_digits(sample_puzzle, {{38, '7'}});
const std::string repeating_grid = gridwick::test::with_digits(gridwick::test::empty_grid, {{0, '1'}, {1, '1'}});

TEST(GridwickSolve, AnswersEachLineOnTheSameLine) {
    const std::string input = lines({
                                  dotted(sample_puzzle),
                                  sample_puzzle + "\r",
                                  gridwick::test::empty_grid,
                                  repeating_grid,
                                  puzzle_without_solution,
                                  sample_puzzle.substr(1),
                                  "",
                                  "hello",
                              }) +
                              sample_puzzle;  // the last line has no line feed

    const ProgramRun run = run_solver("", input);

    EXPECT_EQ(run.out, lines({
                           sample_solution,
                           sample_solution,
                           gridwick::test::smallest_solution,
                           "INVALID_INITIAL_GRID",
                           "FAILURE",
                           "error: Expected 81 digits, found 80",
                           "error: Expected 81 digits, found 0",
                           "error: Not a digit",
                           sample_solution,
                       }));
    EXPECT_EQ(run.err, gridwick::test::no_solution_message);
    EXPECT_EQ(run.status, 1);
}

TEST(GridwickSolve, VerdictsCountAsAnswers) {
    const ProgramRun run = run_solver("", lines({repeating_grid, puzzle_without_solution, sample_puzzle}));
    EXPECT_EQ(run.out, lines({"INVALID_INITIAL_GRID", "FAILURE", sample_solution}));
    EXPECT_EQ(run.status, 0);
}

TEST(GridwickSolve, ReadsFilesAndStandardInputInTheGivenOrder) {
    const std::string first = scratch_path("first.txt");
    const std::string second = scratch_path("second.txt");
    write_file(first, lines({sample_puzzle, repeating_grid}));
    write_file(second, "\r\n");

    const ProgramRun run = run_solver(quoted(first) + " - " + quoted(second), lines({puzzle_without_solution}));

    EXPECT_EQ(run.out, lines({sample_solution, "INVALID_INITIAL_GRID", "FAILURE", "error: Expected 81 digits, found 0"}));
    EXPECT_EQ(run.status, 1);
}

TEST(GridwickSolve, EmptyInputGetsNoAnswer) {
    const ProgramRun run = run_solver("", "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);
}

TEST(GridwickSolve, PrintsItsUsage) {
    for (const char* option : {"--help", "-h"}) {
        const ProgramRun run = run_solver(option);
        EXPECT_EQ(run.out.rfind("Usage: gridwick-solve [FILE...]\n", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// A usage error writes no answer at all, even for the files before it.
TEST(GridwickSolve, RefusesUnknownOptionsAndUnreadableFiles) {
    const std::string good = scratch_path("good.txt");
    const std::string missing = scratch_path("missing.txt");
    write_file(good, lines({sample_puzzle}));
    std::remove(missing.c_str());

    const struct {
        std::string arguments;
        std::string complaint;
    } cases[] = {
        {"--fast", "unknown option '--fast'"},
        {quoted(good) + " " + quoted(missing), missing},
        {quoted(testing::TempDir()), "cannot read"},
    };
    for (const auto& [arguments, complaint] : cases) {
        const ProgramRun run = run_solver(arguments, lines({sample_puzzle}));
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_NE(run.err.find(complaint), std::string::npos) << run.err;
        EXPECT_EQ(run.status, 2) << arguments;
    }
}

// Every line of the typical puzzle set, each with exactly one solution.
TEST(GridwickSolve, SolvesTheTypicalPuzzleSet) {
    const std::string path = gridwick::test::data_path("puzzles/typical_qqwing_10000.txt").string();
    const std::vector<std::string> puzzles = gridwick::test::read_puzzles("typical_qqwing_10000.txt");
    ASSERT_EQ(puzzles.size(), 10000u) << "puzzle set: " << path;

    const ProgramRun run = run_solver(quoted(path));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::istringstream answers(run.out);
    std::string answer;
    for (const std::string& puzzle : puzzles) {
        ASSERT_TRUE(std::getline(answers, answer)) << "no answer for " << puzzle;
        ASSERT_TRUE(gridwick::test::solves(puzzle, answer)) << puzzle << " answered " << answer;
    }
    EXPECT_FALSE(std::getline(answers, answer)) << "extra line " << answer;
}

}  // namespace
