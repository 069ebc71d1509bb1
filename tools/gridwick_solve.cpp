// gridwick-solve: answers sudoku grids in bulk, one grid per line, from files
// or standard input. Output line N always answers input line N, so the output
// can be pasted beside the input or compared line by line.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gridwick/errors.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/message_sink.hpp"

namespace {

constexpr std::string_view usage =
    "Usage: gridwick-solve [FILE...]\n"
    "Solves one sudoku grid per line of each FILE, or of standard input when no\n"
    "FILE is given or FILE is -. A line holds 81 cells in row order: a digit\n"
    "1 to 9, or 0 or . for an empty cell.\n"
    "\n"
    "Writes one line per input line to standard output: the 81 digits of the\n"
    "solution, INVALID_INITIAL_GRID (a digit repeats in a row, column or box),\n"
    "FAILURE (no solution), or \"error: <message>\" for a line that is not a grid.\n"
    "The solver's own messages go to standard error.\n"
    "\n"
    "Exit status: 0 when every line was answered, 1 when some line was not a\n"
    "grid, 2 for an unknown option or a file that cannot be read.\n";

struct Answer {
    std::string text;
    bool refused = false;  // the line was not a grid
};

Answer answer(std::string line) {
    // Lines from a CR LF file keep their CR; puzzle collections write empty
    // cells as '.'. Everything else is the library's to judge.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::ranges::replace(line, '.', '0');
    try {
        const gridwick::SolveOutcome outcome = gridwick::solve_grid(line, gridwick::write_to_stderr);
        switch (outcome.kind) {
            case gridwick::SolveOutcome::Kind::InvalidInitialGrid:
                return {"INVALID_INITIAL_GRID"};
            case gridwick::SolveOutcome::Kind::NoSolution:
                return {"FAILURE"};
            case gridwick::SolveOutcome::Kind::Solved:
                break;
        }
        std::string digits;
        for (const std::uint64_t digit : outcome.digits) digits += std::to_string(digit);
        return {digits};
    } catch (const gridwick::SolverError& error) {
        return {std::string("error: ") + error.what(), true};
    }
}

struct Source {
    std::string name;
    std::unique_ptr<std::ifstream> file;  // null for standard input

    std::istream& stream() const { return file ? *file : std::cin; }
};

constexpr int exit_answered = 0;
constexpr int exit_refused = 1;
constexpr int exit_usage = 2;

// Opens every source before the first answer, so that a wrong name leaves no
// half-written output behind. Nothing when one cannot be read.
std::optional<std::vector<Source>> open_sources(const std::vector<std::string>& names) {
    std::vector<Source> sources;
    for (const std::string& name : names) {
        if (name == "-") {
            sources.push_back({name, nullptr});
            continue;
        }
        auto file = std::make_unique<std::ifstream>(name, std::ios::binary);
        file->peek();  // a directory opens, but its first read fails
        if (!*file) {
            std::cerr << "gridwick-solve: cannot read '" << name << "'\n";
            return std::nullopt;
        }
        sources.push_back({name, std::move(file)});
    }
    return sources;
}

// Writes one answer line per line of the source. False when it could not be
// read to its end; `any_refused` is set when a line was not a grid.
bool answer_lines(const Source& source, bool& any_refused) {
    std::istream& input = source.stream();
    // Someone typing grids wants each answer as soon as it is found.
    const bool interactive = !source.file;
    for (std::string line; std::getline(input, line);) {
        const Answer reply = answer(std::move(line));
        any_refused = any_refused || reply.refused;
        std::cout << reply.text << '\n';
        if (interactive) std::cout.flush();
    }
    if (input.bad()) {
        std::cerr << "gridwick-solve: cannot read '" << source.name << "'\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::ios::sync_with_stdio(false);

    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return exit_answered;
        }
        if (arg.size() > 1 && arg.front() == '-') {
            std::cerr << "gridwick-solve: unknown option '" << arg << "'\n"
                      << "Try 'gridwick-solve --help'.\n";
            return exit_usage;
        }
        names.emplace_back(arg);
    }
    if (names.empty()) names.emplace_back("-");

    const std::optional<std::vector<Source>> sources = open_sources(names);
    if (!sources) return exit_usage;

    bool any_refused = false;
    for (const Source& source : *sources) {
        if (!answer_lines(source, any_refused)) return exit_usage;
    }
    if (!std::cout.flush()) {
        std::cerr << "gridwick-solve: cannot write the answers\n";
        return exit_refused;
    }
    return any_refused ? exit_refused : exit_answered;
}
