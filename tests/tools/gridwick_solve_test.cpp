// Runs the gridwick-solve program as a user would and checks what it writes
// and how it exits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>

#include "piped_child.hpp"
#endif

#include "test_grids.hpp"

namespace {

using gridwick::test::sample_puzzle;
using gridwick::test::sample_solution;

// `status` is the exit code on POSIX, or -1 when the program did not exit normally; on Windows it
// is what std::system returned.
struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// A file name of the running test's own, so tests may run side by side.
std::string scratch_path(const std::string& suffix) {
    // Dereferences current_test_info, so this may only be called while a test is running.
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "gridwick_solve_" + test.test_suite_name() + "_" + test.name() + "_" + suffix;
}

void write_file(const std::string& path, const std::string& text) {
    // Binary mode keeps "\r\n" and a missing final line feed exactly as written, so the program
    // sees the bytes the test chose.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Wraps a path in double quotes so that spaces in it survive the shell.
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
    // cmd strips one outer pair of quotes from a command line that starts with a quote, so the
    // whole command is quoted once more.
    const int status = std::system(quoted(command).c_str());
#else
    const int raw = std::system(command.c_str());
    // On POSIX std::system returns a wait status; death by a signal becomes -1, which matches none
    // of the expected exit codes.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    return {status, read_file(out), read_file(err)};
}

// Every item gets a line feed, the last one too; an empty list gives "".
std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + "\n";
    return text;
}

// '.' is the other spelling of an empty cell the program accepts.
std::string dotted(std::string grid) {
    for (char& ch : grid) {
        if (ch == '0') ch = '.';
    }
    return grid;
}

// The tests expect FAILURE for this grid, so it passes the initial check yet has no solution.
const std::string puzzle_without_solution = gridwick::test::with_digits(sample_puzzle, {{38, '7'}});
// Two 1s in the first row (cells 0 and 1), answered INVALID_INITIAL_GRID.
const std::string repeating_grid = gridwick::test::with_digits(gridwick::test::empty_grid, {{0, '1'}, {1, '1'}});

TEST(GridwickSolve, AnswersEachLineOnTheSameLine) {
    // One line of each kind: a dotted grid, a line ending in CR, the empty grid, the two verdicts,
    // 80 digits, an empty line and a non-digit. The final puzzle lacks a line feed and must still
    // be answered.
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
    // Only the FAILURE line makes the solver write a message; exit status 1 comes from the three
    // lines that are not grids.
    EXPECT_EQ(run.err, gridwick::test::no_solution_message);
    EXPECT_EQ(run.status, 1);
}

TEST(GridwickSolve, VerdictsCountAsAnswers) {
    // Both verdicts count as answers, so with no malformed line the status is 0.
    const ProgramRun run = run_solver("", lines({repeating_grid, puzzle_without_solution, sample_puzzle}));
    EXPECT_EQ(run.out, lines({"INVALID_INITIAL_GRID", "FAILURE", sample_solution}));
    EXPECT_EQ(run.status, 0);
}

TEST(GridwickSolve, ReadsFilesAndStandardInputInTheGivenOrder) {
    const std::string first = scratch_path("first.txt");
    const std::string second = scratch_path("second.txt");
    write_file(first, lines({sample_puzzle, repeating_grid}));
    write_file(second, "\r\n");

    // "-" reads standard input in its place among the files; the second file's lone "\r\n" is an
    // empty line, giving "found 0" and status 1.
    const ProgramRun run = run_solver(quoted(first) + " - " + quoted(second), lines({puzzle_without_solution}));

    EXPECT_EQ(run.out, lines({sample_solution, "INVALID_INITIAL_GRID", "FAILURE", "error: Expected 81 digits, found 0"}));
    EXPECT_EQ(run.status, 1);
}

TEST(GridwickSolve, EmptyInputGetsNoAnswer) {
    // No input lines means no output and status 0.
    const ProgramRun run = run_solver("", "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);
}

TEST(GridwickSolve, PrintsItsUsage) {
    for (const char* option : {"--help", "-h"}) {
        const ProgramRun run = run_solver(option);
        // rfind at position 0 tests only that the output starts with the usage line.
        EXPECT_EQ(run.out.rfind("Usage: gridwick-solve [-j N] [FILE...]\n", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// A usage error writes no answer at all, even for the files before it.
TEST(GridwickSolve, RefusesUnknownOptionsAndUnreadableFiles) {
    const std::string good = scratch_path("good.txt");
    const std::string missing = scratch_path("missing.txt");
    write_file(good, lines({sample_puzzle}));
    // Makes sure the missing file really is absent; the result is ignored.
    std::remove(missing.c_str());

    // Complaints are matched as substrings, so "needs a number" matches the longer message with
    // the range. "-j 1025" is one above the limit, the 20-digit value overflows, "--jobs=" has an
    // empty value, and "-j-2" reads "-2". The last case names a directory. Every case expects
    // empty output, even the one whose readable file comes first.
    const struct {
        std::string arguments;
        std::string complaint;
    } cases[] = {
        {"--fast", "unknown option '--fast'"},
        {"-j", "option '-j' needs a number"},
        {"-j -1", "option '-j' needs a number"},
        {"-j two", "option '-j' needs a number"},
        {"-j 1.5", "option '-j' needs a number"},
        {"-j 1025", "option '-j' needs a number"},
        {"-j-2", "option '-j' needs a number"},
        {"--jobs", "option '--jobs' needs a number"},
        {"--jobs=", "option '--jobs' needs a number"},
        {"--jobs= 2", "option '--jobs' needs a number"},
        {"--jobs 99999999999999999999", "option '--jobs' needs a number"},
        {"--jobsx 2", "unknown option '--jobsx'"},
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
    // Guards against a truncated or wrong data file before answers are compared line by line.
    ASSERT_EQ(puzzles.size(), 10000u) << "puzzle set: " << path;

    const ProgramRun run = run_solver(quoted(path));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::istringstream answers(run.out);
    std::string answer;
    for (const std::string& puzzle : puzzles) {
        ASSERT_TRUE(std::getline(answers, answer)) << "no answer for " << puzzle;
        // Answers are judged by the independent `solves` check, not against stored solutions.
        ASSERT_TRUE(gridwick::test::solves(puzzle, answer)) << puzzle << " answered " << answer;
    }
    EXPECT_FALSE(std::getline(answers, answer)) << "extra line " << answer;
}

// Thousands of lines of every kind: puzzles of the typical set, some with '.'
// or CR LF, verdicts, errors, empty lines, one line longer than a read block
// and a last line without a line feed.
std::string mixed_input() {
    // Per ten lines: 1 dotted, 2 CR LF, 3 alternating between the no-solution and repeating grids,
    // and 4 alternating between an empty line and a 78-digit line plus 'x' ended by CR LF.
    const std::vector<std::string> puzzles = gridwick::test::read_puzzles("typical_qqwing_10000.txt", 2000);
    std::string input;
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        switch (i % 10) {
            case 1:
                input += dotted(puzzles[i]) + "\n";
                break;
            case 2:
                input += puzzles[i] + "\r\n";
                break;
            case 3:
                input += (i % 20 == 3 ? puzzle_without_solution : repeating_grid) + "\n";
                break;
            case 4:
                input += i % 20 == 4 ? "\n" : puzzles[i].substr(3) + "x\r\n";
                break;
            default:
                input += puzzles[i] + "\n";
        }
        // At the midpoint a line of 3 << 20 = 3,145,728 spaces plus a puzzle exceeds both block
        // sizes, so the block has to grow.
        if (i == puzzles.size() / 2) input += std::string(3 << 20, ' ') + sample_puzzle + "\n";
    }
    return input + sample_puzzle;
}

// Any number of threads gives the answers of one, byte for byte, and the
// solver's messages as whole lines.
TEST(GridwickSolve, ThreadsGiveTheAnswersOfOne) {
    const std::string input = mixed_input();
    const std::string path = scratch_path("mixed.txt");
    write_file(path, input);

    const ProgramRun one = run_solver("-j 1 " + quoted(path));
    ASSERT_EQ(one.status, 1);
    // One answer line per input line; the input's last line has no line feed but its answer does,
    // hence the +1.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), std::count(input.begin(), input.end(), '\n') + 1);
    std::string messages;
    // Builds the expected standard error: one no-solution message per FAILURE answer; ++at moves
    // the search past each match.
    for (std::size_t at = 0; (at = one.out.find("FAILURE\n", at)) != std::string::npos; ++at) {
        messages += gridwick::test::no_solution_message;
    }
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(one.err, messages);

    // Covers the separate, joined and '=' forms and 0 for one thread per core. EXPECT_TRUE on ==
    // keeps a failure from printing both multi-megabyte outputs.
    for (const std::string arguments : {"-j 2", "-j 3", "-j8", "--jobs 4", "--jobs=2", "-j 0"}) {
        const ProgramRun run = run_solver(arguments + " " + quoted(path));
        EXPECT_TRUE(run.out == one.out) << arguments << ": the answers differ";
        EXPECT_EQ(run.err, one.err) << arguments;
        EXPECT_EQ(run.status, one.status) << arguments;
    }
    // Through a pipe the blocks are whatever the pipe delivers, so block boundaries fall elsewhere
    // than in a file, yet the answers must match.
    const ProgramRun piped = run_solver("-j 3", input);
    EXPECT_TRUE(piped.out == one.out) << "standard input: the answers differ";
    EXPECT_EQ(piped.status, one.status);
}

#ifndef _WIN32
// Each line typed is answered before the next one is typed, whatever the
// number of threads; a line typed in two pieces is answered once it is whole.
TEST(GridwickSolve, AnswersEachTypedLineAtOnce) {
    // Bounds each read, so a program that withholds answers fails the test instead of hanging it.
    constexpr std::chrono::seconds patience(20);
    for (const std::string jobs : {"1", "3"}) {
        gridwick::test::PipedChild solver({GRIDWICK_SOLVE_PATH, "-j", jobs});
        ASSERT_TRUE(solver.started());
        // A timeout or closed output shows up as a mismatch against "<no answer>".
        const auto answer = [&] { return solver.read_line(patience).value_or("<no answer>"); };
        solver.write(sample_puzzle + "\n");
        EXPECT_EQ(answer(), sample_solution) << "-j " << jobs;
        // The CR is dropped before counting, giving "found 2".
        solver.write("12\r\n");
        EXPECT_EQ(answer(), "error: Expected 81 digits, found 2") << "-j " << jobs;
        solver.write(dotted(sample_puzzle).substr(0, 40));
        // The pause lets the first 40 characters arrive on their own; no answer may come until the
        // rest completes the line.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        solver.write(dotted(sample_puzzle).substr(40) + "\n");
        EXPECT_EQ(answer(), sample_solution) << "-j " << jobs;
        // Closing the input ends the program; status 1 comes from the "12" line.
        EXPECT_EQ(solver.finish(), 1) << "-j " << jobs;
    }
}
#endif

}  // namespace
