// gridwick-bench: microseconds per puzzle for the search engine on each
// puzzle file, beside Debian's qqwing and the walk the engine stands in for.
//
//   gridwick-bench [--puzzles DIR] [--limit N] [--walk-puzzles N]
//                  [--walk-steps N] [--no-qqwing]
//
// Means come from the process's CPU time over whole passes; medians and
// maxima from per-puzzle wall-clock times (a CPU-time clock read costs
// microseconds here), with the slowest puzzles timed again and their best
// time kept, so that an interrupted run does not pass for a slow puzzle.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/lib.hpp"
#include "search_engine.hpp"
#include "gridwick/solver.hpp"
#include "gridwick/string_digit_conversions.hpp"
#include "grid_generator.hpp"
#include "reference_walk.hpp"

extern char** environ;

namespace {

using namespace gridwick;
using namespace gridwick::detail;

struct Options {
    std::filesystem::path puzzle_dir = GRIDWICK_PUZZLE_DIR;
    std::size_t limit = 0;  // puzzles per file, 0 for all
    std::size_t walk_puzzles = 20;
    std::uint64_t walk_steps = 20'000'000;
    bool qqwing = true;
};

// Mean, median and maximum, in microseconds.
struct Figures {
    double mean = 0;
    double median = 0;
    double max = 0;
};

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Keeps results alive so that the compiler cannot drop the work.
std::uint64_t checksum = 0;

// Times `solve(i)` for i in 0..count-1, as described at the top.
template <typename Solve>
Figures time_each(std::size_t count, Solve solve) {
    using Clock = std::chrono::steady_clock;
    Figures figures;
    if (count == 0) return figures;

    // Mean: CPU time of whole passes, repeated for at least half a second,
    // the best pass counting.
    double best_pass = 1e300;
    double spent = 0;
    do {
        const double start = process_cpu_seconds();
        for (std::size_t i = 0; i < count; ++i) solve(i);
        const double pass = process_cpu_seconds() - start;
        best_pass = std::min(best_pass, pass);
        spent += pass;
    } while (spent < 0.5);
    figures.mean = best_pass * 1e6 / static_cast<double>(count);

    std::vector<double> times(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto start = Clock::now();
        solve(i);
        times[i] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    // A puzzle the scheduler interrupted looks slow: time the slowest again,
    // keeping the best of seven runs, until the slowest is one timed again.
    // With other builds running, hundreds of puzzles can need it.
    std::vector<bool> settled(count, false);
    for (;;) {
        const auto slowest = static_cast<std::size_t>(std::max_element(times.begin(), times.end()) - times.begin());
        if (settled[slowest]) break;
        settled[slowest] = true;
        for (int again = 0; again < 7; ++again) {
            const auto start = Clock::now();
            solve(slowest);
            times[slowest] =
                std::min(times[slowest], std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    figures.median = times[count / 2];
    figures.max = times.back();
    return figures;
}

std::vector<std::string> read_puzzles(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file);
    std::vector<std::string> puzzles;
    for (std::string line; std::getline(in, line) && (limit == 0 || puzzles.size() < limit);) {
        if (line.size() >= 81) puzzles.push_back(line.substr(0, 81));
    }
    return puzzles;
}

CellList narrowed(const std::string& grid) {
    return remove_box_digits(remove_column_digits(remove_row_digits(build_cells(string_to_digits(grid)))));
}

// CPU seconds of `qqwing --solve` on the puzzles, which it reads with '.' for
// an empty cell; nothing when it cannot be run.
std::optional<double> qqwing_cpu_seconds(const std::vector<std::string>& puzzles) {
    char input_path[] = "/tmp/gridwick-bench-XXXXXX";
    const int input = mkstemp(input_path);
    if (input < 0) return std::nullopt;
    {
        std::ofstream out(input_path);
        for (std::string puzzle : puzzles) {
            std::replace(puzzle.begin(), puzzle.end(), '0', '.');
            out << puzzle << '\n';
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "qqwing";
    char solve[] = "--solve";
    char one_line[] = "--one-line";
    char* argv[] = {program, solve, one_line, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input);
    std::optional<double> seconds;
    if (spawned == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            const auto as_seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
            seconds = as_seconds(usage.ru_utime) + as_seconds(usage.ru_stime);
        }
    }
    std::remove(input_path);
    return seconds;
}

// The walk on the first puzzles, each given `steps` steps at most.
struct WalkFigures {
    Figures figures;  // over all puzzles tried, a capped one counting its time until the cap
    std::size_t tried = 0;
    std::size_t capped = 0;
};

WalkFigures time_walk(const std::vector<CellList>& lists, std::size_t puzzles, std::uint64_t steps) {
    WalkFigures walk;
    walk.tried = std::min(puzzles, lists.size());
    std::vector<double> times;
    for (std::size_t i = 0; i < walk.tried; ++i) {
        CellList cells = lists[i];
        const double start = thread_cpu_seconds();
        const std::optional<SearchResult> result = reference::walk_cells(cells, MessageSink{}, steps);
        times.push_back((thread_cpu_seconds() - start) * 1e6);
        if (!result) ++walk.capped;
    }
    if (times.empty()) return walk;
    walk.figures.mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    walk.figures.median = times[times.size() / 2];
    walk.figures.max = times.back();
    return walk;
}

std::string fixed(double value, int decimals = 1) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

std::string three(const Figures& f) { return fixed(f.mean) + " / " + fixed(f.median) + " / " + fixed(f.max); }

std::string walk_cell(const WalkFigures& walk) {
    if (walk.tried == 0) return "-";
    const std::string bound = walk.capped > 0 ? "≥ " : "";
    return bound + fixed(walk.figures.mean, 0) + " / " + bound + fixed(walk.figures.median, 0) + " / " + bound +
           fixed(walk.figures.max, 0) + " (" + std::to_string(walk.capped) + " of " + std::to_string(walk.tried) +
           " capped)";
}

// One row of the table: a set of grids timed every way.
void report(const std::string& name, const std::vector<std::string>& grids, const Options& options) {
    std::vector<CellList> lists;
    std::vector<SearchProblem> problems;
    for (const std::string& grid : grids) {
        lists.push_back(narrowed(grid));
        problems.push_back(make_search_problem(lists.back()));
    }
    const Figures engine = time_each(grids.size(), [&](std::size_t i) {
        checksum += smallest_assignment(problems[i]).has_value();
    });
    const Figures cells = time_each(grids.size(), [&](std::size_t i) {
        checksum += solve_cells(lists[i], MessageSink{}).solved;
    });
    const Figures grid = time_each(grids.size(), [&](std::size_t i) {
        checksum += solve_grid(grids[i], MessageSink{}).digits.size();
    });
    std::string qqwing = "-";
    std::string ratio = "-";
    if (options.qqwing) {
        if (const std::optional<double> seconds = qqwing_cpu_seconds(grids)) {
            const double mean = *seconds * 1e6 / static_cast<double>(grids.size());
            qqwing = fixed(mean);
            ratio = fixed(mean / engine.mean, 0) + "×";
        } else {
            qqwing = "not run";
        }
    }
    const WalkFigures walk = time_walk(lists, options.walk_puzzles, options.walk_steps);
    std::cout << "| " << name << " | " << grids.size() << " | " << three(engine) << " | " << fixed(cells.mean)
              << " | " << fixed(grid.mean) << " | " << qqwing << " | " << ratio << " | " << walk_cell(walk) << " |"
              << std::endl;
}

// Grids with many solutions: random solutions with 0 to 16 of their digits kept.
std::vector<std::string> few_givens_grids(std::size_t count) {
    test::Random random(2024);
    std::vector<std::string> grids;
    for (std::size_t i = 0; i < count; ++i) {
        const int givens = static_cast<int>(random.below(17));
        grids.push_back(test::keep_givens(test::random_solution(random), givens, random));
    }
    return grids;
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--puzzles" && has_value) {
            options.puzzle_dir = argv[++i];
        } else if (arg == "--limit" && has_value) {
            options.limit = std::stoul(argv[++i]);
        } else if (arg == "--walk-puzzles" && has_value) {
            options.walk_puzzles = std::stoul(argv[++i]);
        } else if (arg == "--walk-steps" && has_value) {
            options.walk_steps = std::stoull(argv[++i]);
        } else if (arg == "--no-qqwing") {
            options.qqwing = false;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: gridwick-bench [--puzzles DIR] [--limit N] [--walk-puzzles N] [--walk-steps N] "
                     "[--no-qqwing]\n";
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(options->puzzle_dir)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::cout << "µs per puzzle. Engine: smallest_assignment on the narrowed grid (mean / median / max). "
                 "solve_cells: the engine with its cell lists. solve_grid: text to outcome. qqwing: "
                 "`qqwing --solve`, CPU time of the whole run. Walk: the plain index-order search, on the first "
              << options->walk_puzzles << " puzzles, at most " << options->walk_steps << " steps each.\n\n";
    std::cout << "| Grids | Count | Engine mean / median / max | solve_cells | solve_grid | qqwing | qqwing ÷ engine | "
                 "Walk mean / median / max |\n";
    std::cout << "|---|---:|---:|---:|---:|---:|---:|---|\n";
    for (const auto& file : files) report(file.filename().string(), read_puzzles(file, options->limit), *options);
    report("empty grid", {std::string(81, '0')}, *options);
    report("0-16 givens of a random solution", few_givens_grids(2000), *options);
    return checksum == 0 ? 1 : 0;
}
