// gridwick-bench: microseconds per puzzle on each puzzle set, layer by layer
// (the search engine, solve_grid, gridwick-solve end to end), and
// gridwick-solve beside Debian's qqwing in the same run.
//
//   gridwick-bench [--puzzles DIR] [--sets NAME,...] [--limit N] [--compare N]
//                  [--rounds N] [--repeat N] [--walk-puzzles N]
//                  [--walk-steps N] [--no-qqwing]
//
// Run with --help for what each option does; the header of the output says
// how each figure is measured.

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "band_board.hpp"
#include "band_search.hpp"
#include "child_runs.hpp"
#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/string_digit_conversions.hpp"
#include "grid_generator.hpp"
#include "reference_walk.hpp"
#include "search_engine.hpp"
#include "smallest_search.hpp"

namespace {

using namespace gridwick;
using namespace gridwick::detail;
namespace fs = std::filesystem;

constexpr std::string_view usage =
    "usage: gridwick-bench [--puzzles DIR] [--sets NAME,...] [--limit N] [--compare N] [--rounds N]\n"
    "                      [--repeat N] [--walk-puzzles N] [--walk-steps N] [--no-qqwing]\n"
    "  --puzzles DIR     the puzzle sets, *.txt (default: the repository's tests/data/puzzles)\n"
    "  --sets NAME,...   only the sets whose file names contain one of the names\n"
    "  --limit N         the first N puzzles of each set (default 0: all)\n"
    "  --compare N       puzzles per set run through qqwing and gridwick-solve side by side,\n"
    "                    spread evenly over the set (0: all; default: all, but 1000 of\n"
    "                    forum_hardest_1905_11plus and of sets without a target)\n"
    "  --rounds N        interleaved rounds of qqwing and gridwick-solve, the median kept (default 7)\n"
    "  --repeat N        times each single puzzle is repeated in its input (default 200)\n"
    "  --walk-puzzles N  also time the plain index-order walk on the first N puzzles (default 0: off)\n"
    "  --walk-steps N    the walk's cap on steps per puzzle (default 20000000)\n"
    "  --no-qqwing       leave qqwing out\n";

struct Options {
    fs::path puzzle_dir = GRIDWICK_PUZZLE_DIR;
    std::vector<std::string> sets;  // parts of file names, empty for all
    std::size_t limit = 0;
    std::optional<std::size_t> compare;  // the sets' own sample sizes when absent
    int rounds = 7;
    std::size_t repeat = 200;
    std::size_t walk_puzzles = 0;
    std::uint64_t walk_steps = 20'000'000;
    bool qqwing = true;
    bool help = false;
};

// The ratios of gridwick-solve's CPU time to qqwing's that it aims at, and
// how many puzzles of the set the two are compared on by default (0 for all):
// qqwing takes milliseconds a puzzle on the hardest set. A small sample would
// make the start of the processes count on the easy ones.
struct Target {
    std::string_view set;
    double ratio;
    std::size_t compared;
};
constexpr std::array set_targets = {
    Target{"typical_qqwing_10000.txt", 0.03, 0},
    Target{"clue17_sample10000.txt", 0.04, 0},
    Target{"magictour_top1465.txt", 0.027, 0},
    Target{"forum_hardest_1905_11plus.txt", 0.025, 1000},
};
constexpr std::size_t compared_without_target = 1000;

// The most a grid may take in the engine, in µs: the puzzle sets' ceiling,
// and well under a millisecond for the grids with many solutions.
constexpr double puzzle_ceiling = 300;
constexpr double many_solutions_ceiling = 1000;

// Single puzzles, each given `repeat` times, with their targets.
struct SinglePuzzle {
    std::string_view set;
    std::size_t line;  // 1-based
    double ratio;
};
constexpr std::array single_puzzles = {
    SinglePuzzle{"forum_hardest_1905_11plus.txt", 19705, 0.05},
    SinglePuzzle{"clue17_sample10000.txt", 8464, 0.25},
    SinglePuzzle{"magictour_top1465.txt", 617, 0.5},
};

// A grid and the line of its file it stands on, 1-based; made-up grids are
// numbered the same way.
struct Puzzle {
    std::string grid;
    std::size_t line = 0;
};

// Mean, median and maximum, in microseconds; nothing measured when absent.
struct Figures {
    std::optional<double> mean;
    std::optional<double> median;
    std::optional<double> max;
};

// A puzzle, its time in microseconds and the engine's propagations on it.
struct Timed {
    std::size_t line;
    double micros;
    std::optional<double> propagations;
};

// One set timed every way.
struct SetReport {
    std::string name;
    std::size_t count = 0;
    Figures engine;
    Figures library;
    Figures program;
    Figures propagations;        // per puzzle, when the band board takes every one
    std::vector<Timed> slowest;  // in the engine, slowest first
    double ceiling = 0;          // µs in the engine
    std::size_t above_ceiling = 0;
};

// gridwick-solve beside qqwing on one input.
struct Comparison {
    std::string input;
    std::size_t count = 0;
    std::optional<double> gridwick;  // µs per puzzle
    std::optional<double> qqwing;
    std::optional<double> target;
};

double seconds_of(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Keeps results alive so that the compiler cannot drop the work.
std::uint64_t checksum = 0;

std::optional<double> median_of(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void set_median_and_max(Figures& figures, const std::vector<double>& times) {
    if (times.empty()) return;
    figures.median = median_of(times);
    figures.max = *std::max_element(times.begin(), times.end());
}

// All three figures from the values themselves.
void set_figures(Figures& figures, const std::vector<double>& values) {
    if (values.empty()) return;
    figures.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    set_median_and_max(figures, values);
}

constexpr std::size_t slowest_shown = 10;

// Times puzzle `i` seven times more by `measure(i)` (µs or nothing) and keeps
// its best time: a puzzle the scheduler interrupted looks slow. False when a
// measurement failed.
template <typename Measure>
bool time_again(std::vector<double>& times, std::size_t i, Measure measure) {
    for (int again = 0; again < 7; ++again) {
        const std::optional<double> time = measure(i);
        if (!time) return false;
        times[i] = std::min(times[i], *time);
    }
    return true;
}

// The slowest puzzle not yet timed again is timed again, until the ten
// slowest all were. With other builds running, hundreds of puzzles can need
// it. False when a measurement failed.
template <typename Measure>
bool settle_slowest(std::vector<double>& times, Measure measure) {
    std::vector<std::size_t> order(times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<bool> settled(times.size(), false);
    const auto top = static_cast<std::ptrdiff_t>(std::min(slowest_shown, times.size()));
    const auto slower = [&](std::size_t a, std::size_t b) { return times[a] > times[b]; };
    for (;;) {
        std::partial_sort(order.begin(), order.begin() + top, order.end(), slower);
        const auto unsettled =
            std::find_if(order.begin(), order.begin() + top, [&](std::size_t i) { return !settled[i]; });
        if (unsettled == order.begin() + top) return true;
        settled[*unsettled] = true;
        if (!time_again(times, *unsettled, measure)) return false;
    }
}

// The wall-clock time of one call in µs: a CPU-time clock read costs about
// a microsecond here, more than many a puzzle.
template <typename Solve>
double wall_micros(Solve solve) {
    const auto start = std::chrono::steady_clock::now();
    solve();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Times `solve(i)` for i in 0..count-1 in passes over all of them, repeated
// for at least half a second. The mean comes from the process's CPU time of
// the best pass; each puzzle keeps its best wall-clock time, the slowest and
// those above `ceiling` µs timed again. Returns the per-puzzle times.
template <typename Solve>
std::vector<double> time_in_process(std::size_t count, Solve solve, Figures& figures,
                                    double ceiling = std::numeric_limits<double>::infinity()) {
    std::vector<double> times(count, 1e300);
    double best_pass = 1e300;
    double spent = 0;
    do {
        const double start = seconds_of(CLOCK_PROCESS_CPUTIME_ID);
        for (std::size_t i = 0; i < count; ++i) times[i] = std::min(times[i], wall_micros([&] { solve(i); }));
        const double pass = seconds_of(CLOCK_PROCESS_CPUTIME_ID) - start;
        best_pass = std::min(best_pass, pass);
        spent += pass;
    } while (spent < 0.5);
    figures.mean = best_pass * 1e6 / static_cast<double>(count);
    const auto measure = [&](std::size_t i) { return std::optional<double>(wall_micros([&] { solve(i); })); };
    settle_slowest(times, measure);
    for (std::size_t i = 0; i < count; ++i) {
        if (times[i] > ceiling) time_again(times, i, measure);
    }
    set_median_and_max(figures, times);
    return times;
}

std::vector<Timed> slowest_of(const std::vector<Puzzle>& puzzles, const std::vector<double>& times,
                              const std::vector<double>& propagations) {
    std::vector<Timed> all;
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        all.push_back({puzzles[i].line, times[i],
                       i < propagations.size() ? std::optional(propagations[i]) : std::nullopt});
    }
    const auto shown = static_cast<std::ptrdiff_t>(std::min(slowest_shown, all.size()));
    std::partial_sort(all.begin(), all.begin() + shown, all.end(),
                      [](const Timed& a, const Timed& b) { return a.micros > b.micros; });
    all.resize(static_cast<std::size_t>(shown));
    return all;
}

// The band board counting the propagations of its search: each is one node
// of the search tree, so that time per puzzle is propagations times their
// cost.
class CountingBoard : public BandBoard {
public:
    CountingBoard(const SearchProblem& problem, Failures& failures, std::size_t& count)
        : BandBoard(problem, failures), count_(&count) {}
    bool propagate() {
        ++*count_;
        return BandBoard::propagate();
    }

private:
    std::size_t* count_;
};

// The engine's propagations on each problem, in the figures as well; none
// when one of them is not the band board's.
std::vector<double> count_propagations(const std::vector<SearchProblem>& problems, Figures& figures) {
    std::vector<double> counts;
    for (const SearchProblem& problem : problems) {
        if (!problem.is_sudoku()) return {};
        std::size_t count = 0;
        BandBoard::Failures failures;
        checksum +=
            smallest_solution(CountingBoard(problem, failures, count), problem.open, default_index_order_nodes)
                .has_value();
        counts.push_back(static_cast<double>(count));
    }
    set_figures(figures, counts);
    return counts;
}

GridDigits digits_of(const std::string& grid) {
    GridDigits digits{};
    for (std::size_t cell = 0; cell < cell_count; ++cell) digits[cell] = static_cast<std::uint8_t>(grid[cell] - '0');
    return digits;
}

// A scratch file that is removed with its owner.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& text) {
        static int made = 0;
        path_ = fs::temp_directory_path() /
                ("gridwick-bench-" + std::to_string(getpid()) + "-" + std::to_string(made++) + ".txt");
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ScratchFile() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The grids one per line, each `times` times over, empty cells as '.' when
// `dotted`.
std::string lines_of(const std::vector<Puzzle>& puzzles, std::size_t times = 1, bool dotted = false) {
    std::string text;
    for (std::size_t pass = 0; pass < times; ++pass) {
        for (const Puzzle& puzzle : puzzles) {
            std::string grid = puzzle.grid;
            if (dotted) std::replace(grid.begin(), grid.end(), '0', '.');
            text += grid + '\n';
        }
    }
    return text;
}

std::vector<std::string> gridwick_solve_command(const fs::path& input) { return {GRIDWICK_SOLVE_PATH, input.string()}; }
const std::vector<std::string> qqwing_command = {"qqwing", "--solve", "--one-line"};

// gridwick-solve on the puzzles in one process: the median over `rounds` runs
// of its CPU time per line, process start included.
std::optional<double> program_mean(const std::vector<Puzzle>& puzzles, std::size_t repeat, int rounds) {
    // A handful of grids is repeated, so that the start of the process does
    // not swamp them.
    const std::size_t times = puzzles.size() < repeat ? (repeat + puzzles.size() - 1) / puzzles.size() : 1;
    const ScratchFile input(lines_of(puzzles, times));
    std::vector<double> means;
    for (int round = 0; round < rounds; ++round) {
        const auto seconds = bench::child_cpu_seconds(gridwick_solve_command(input.path()), "/dev/null");
        if (!seconds) return std::nullopt;
        means.push_back(*seconds * 1e6 / static_cast<double>(puzzles.size() * times));
    }
    return median_of(means);
}

// gridwick-solve answering one line at a time through a pipe: its CPU time
// per answer, the reading and writing of the line included.
void time_program_per_puzzle(const std::vector<Puzzle>& puzzles, Figures& figures) {
    bench::LineByLineChild child({GRIDWICK_SOLVE_PATH});
    // The first answer carries the start of the process.
    if (!child.running() || !child.cpu_for_answer(puzzles.front().grid)) return;
    const auto measure = [&](std::size_t i) -> std::optional<double> {
        const std::optional<double> seconds = child.cpu_for_answer(puzzles[i].grid);
        if (!seconds) return std::nullopt;
        return *seconds * 1e6;
    };
    std::vector<double> times;
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        const std::optional<double> time = measure(i);
        if (!time) return;
        times.push_back(*time);
    }
    if (settle_slowest(times, measure)) set_median_and_max(figures, times);
}

// Every layer on the set, and its grids above `ceiling` µs in the engine.
// `program` is gridwick-solve's mean when it is known already.
SetReport time_set(const std::string& name, const std::vector<Puzzle>& puzzles, double ceiling,
                   std::optional<double> program, const Options& options) {
    SetReport report;
    report.name = name;
    report.count = puzzles.size();
    report.ceiling = ceiling;
    if (puzzles.empty()) return report;
    std::vector<SearchProblem> problems;
    for (const Puzzle& puzzle : puzzles) {
        const GridDigits digits = digits_of(puzzle.grid);
        problems.push_back(grid_search_problem(digits, unit_givens(digits)));
    }
    const std::vector<double> engine_times = time_in_process(
        puzzles.size(), [&](std::size_t i) { checksum += smallest_assignment(problems[i]).has_value(); },
        report.engine, ceiling);
    report.above_ceiling = static_cast<std::size_t>(
        std::count_if(engine_times.begin(), engine_times.end(), [&](double time) { return time > ceiling; }));
    report.slowest = slowest_of(puzzles, engine_times, count_propagations(problems, report.propagations));
    time_in_process(
        puzzles.size(),
        [&](std::size_t i) { checksum += solve_grid(puzzles[i].grid, MessageSink{}).digits.size(); },
        report.library);
    report.program.mean = program ? program : program_mean(puzzles, options.repeat, options.rounds);
    time_program_per_puzzle(puzzles, report.program);
    return report;
}

// gridwick-solve and qqwing on the same input, `rounds` rounds, each round
// running both and the two taking turns at going first; the median of each.
Comparison compare(const std::string& input_name, const std::vector<Puzzle>& puzzles, std::size_t times,
                   std::optional<double> target, const Options& options) {
    Comparison comparison;
    comparison.input = input_name;
    comparison.count = puzzles.size() * times;
    comparison.target = target;
    const ScratchFile input(lines_of(puzzles, times, true));
    std::vector<double> gridwick;
    std::vector<double> qqwing;
    for (int round = 0; round < options.rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                const auto seconds = bench::child_cpu_seconds(gridwick_solve_command(input.path()), "/dev/null");
                if (seconds) gridwick.push_back(*seconds);
            } else if (options.qqwing) {
                const auto seconds = bench::child_cpu_seconds(qqwing_command, input.path());
                if (seconds) qqwing.push_back(*seconds);
            }
        }
    }
    const double per_puzzle = 1e6 / static_cast<double>(comparison.count);
    if (const auto seconds = median_of(gridwick)) comparison.gridwick = *seconds * per_puzzle;
    if (const auto seconds = median_of(qqwing)) comparison.qqwing = *seconds * per_puzzle;
    return comparison;
}

// The step of an even sample of at most `most` of `count` puzzles (all for 0).
std::size_t sample_step(std::size_t count, std::size_t most) {
    return most == 0 || count <= most ? 1 : (count + most - 1) / most;
}

// Every `step`-th puzzle, from the first.
std::vector<Puzzle> every(const std::vector<Puzzle>& puzzles, std::size_t step) {
    std::vector<Puzzle> sample;
    for (std::size_t i = 0; i < puzzles.size(); i += step) sample.push_back(puzzles[i]);
    return sample;
}

std::vector<Puzzle> read_puzzles(const fs::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    std::vector<Puzzle> puzzles;
    std::size_t line_number = 0;
    for (std::string line; (limit == 0 || puzzles.size() < limit) && std::getline(in, line);) {
        ++line_number;
        if (line.size() >= cell_count) puzzles.push_back({line.substr(0, cell_count), line_number});
    }
    return puzzles;
}

// Grids with many solutions: random solutions with 0 to 16 of their digits kept.
std::vector<Puzzle> few_givens_grids(std::size_t count) {
    test::Random random(2024);
    std::vector<Puzzle> grids;
    for (std::size_t i = 0; i < count; ++i) {
        const int givens = static_cast<int>(random.below(17));
        grids.push_back({test::keep_givens(test::random_solution(random), givens, random), i + 1});
    }
    return grids;
}

// The walk on the first puzzles, each given `steps` steps at most.
struct WalkFigures {
    Figures figures;  // over all puzzles tried, a capped one counting its time until the cap
    std::size_t tried = 0;
    std::size_t capped = 0;
};

WalkFigures time_walk(const std::vector<Puzzle>& puzzles, std::size_t count, std::uint64_t steps) {
    WalkFigures walk;
    walk.tried = std::min(count, puzzles.size());
    std::vector<double> times;
    for (std::size_t i = 0; i < walk.tried; ++i) {
        CellList cells =
            remove_box_digits(remove_column_digits(remove_row_digits(build_cells(string_to_digits(puzzles[i].grid)))));
        const double start = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        const std::optional<SearchResult> result = reference::walk_cells(cells, MessageSink{}, steps);
        times.push_back((seconds_of(CLOCK_THREAD_CPUTIME_ID) - start) * 1e6);
        if (!result) ++walk.capped;
    }
    set_figures(walk.figures, times);
    return walk;
}

std::string fixed(std::optional<double> value, int decimals = 1) {
    if (!value) return "-";
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << *value;
    return out.str();
}

std::string three(const Figures& f) { return fixed(f.mean) + " / " + fixed(f.median) + " / " + fixed(f.max); }

void print_layers(const std::vector<SetReport>& reports) {
    std::cout << "| Grids | Count | Engine | solve_grid | gridwick-solve |\n|---|---:|---:|---:|---:|\n";
    for (const SetReport& report : reports) {
        std::cout << "| " << report.name << " | " << report.count << " | " << three(report.engine) << " | "
                  << three(report.library) << " | " << three(report.program) << " |\n";
    }
}

void print_propagations(const std::vector<SetReport>& reports) {
    std::cout << "\n| Grids | Propagations | Engine µs per propagation |\n|---|---:|---:|\n";
    for (const SetReport& report : reports) {
        std::optional<double> cost;
        if (report.engine.mean && report.propagations.mean) cost = *report.engine.mean / *report.propagations.mean;
        std::cout << "| " << report.name << " | " << three(report.propagations) << " | " << fixed(cost, 2) << " |\n";
    }
}

void print_slowest(const std::vector<SetReport>& reports) {
    std::cout << "\n| Set | Ten slowest in the engine: line or grid number (µs, propagations) |\n|---|---|\n";
    for (const SetReport& report : reports) {
        if (report.count < 2) continue;
        std::cout << "| " << report.name << " | ";
        for (std::size_t i = 0; i < report.slowest.size(); ++i) {
            const Timed& timed = report.slowest[i];
            std::cout << (i > 0 ? ", " : "") << timed.line << " (" << fixed(timed.micros) << ", "
                      << fixed(timed.propagations, 0) << ")";
        }
        std::cout << " |\n";
    }
}

void print_ceilings(const std::vector<SetReport>& reports) {
    std::cout << "\n| Grids | Engine max | Grids above the ceiling | Ceiling |\n|---|---:|---:|---|\n";
    for (const SetReport& report : reports) {
        std::string verdict = "≤ " + fixed(report.ceiling, 0) + " µs";
        if (report.engine.max) verdict += report.above_ceiling == 0 ? " met" : " missed";
        std::cout << "| " << report.name << " | " << fixed(report.engine.max) << " | " << report.above_ceiling
                  << " of " << report.count << " | " << verdict << " |\n";
    }
}

void print_comparisons(const std::vector<Comparison>& comparisons) {
    std::cout << "\n| Input | Puzzles | gridwick-solve | qqwing | gridwick-solve ÷ qqwing | Target |\n"
                 "|---|---:|---:|---:|---:|---|\n";
    for (const Comparison& c : comparisons) {
        std::optional<double> ratio;
        if (c.gridwick && c.qqwing && *c.qqwing > 0) ratio = *c.gridwick / *c.qqwing;
        std::string target = "-";
        if (c.target) {
            target = "≤ " + fixed(*c.target, 3);
            if (ratio) target += *ratio <= *c.target ? " met" : " missed";
        }
        std::cout << "| " << c.input << " | " << c.count << " | " << fixed(c.gridwick) << " | " << fixed(c.qqwing)
                  << " | " << fixed(ratio, 4) << " | " << target << " |\n";
    }
}

void print_walks(const std::vector<std::pair<std::string, WalkFigures>>& walks, const Options& options) {
    std::cout << "\nThe plain index-order walk on the first " << options.walk_puzzles << " puzzles, at most "
              << options.walk_steps << " steps each; \"≥\" marks figures that include capped puzzles.\n\n"
              << "| Set | Walk mean / median / max | Capped |\n|---|---:|---:|\n";
    for (const auto& [name, walk] : walks) {
        const std::string bound = walk.capped > 0 ? "≥ " : "";
        std::cout << "| " << name << " | " << bound << fixed(walk.figures.mean, 0) << " / " << bound
                  << fixed(walk.figures.median, 0) << " / " << bound << fixed(walk.figures.max, 0) << " | "
                  << walk.capped << " of " << walk.tried << " |\n";
    }
}

// The build of the band board that the engine takes on this processor.
std::string_view band_board_build() {
#if GRIDWICK_HAS_BMI2_BUILD
    if (bmi2_build_pays_here()) return "bmi2 (AVX2, BMI1, BMI2, POPCNT and a quick PEXT)";
#endif
    return "baseline";
}

void print_header(const Options& options) {
    std::cout
        << "µs per puzzle; mean / median / max.\n"
           "- Engine: smallest_assignment on the grid's search problem, made beforehand, on the band board's "
        << band_board_build()
        << " build. solve_grid: the "
           "library call, from grid text to outcome. Passes over the set for at least half a second: means from "
           "the CPU time of the best pass; medians and maxima from each puzzle's best wall-clock time, the ten "
           "slowest timed again until they hold.\n"
           "- Propagations: the engine's per puzzle, one for each node of its search, counted in a pass of "
           "their own (the same on every run). µs per propagation: the engine's mean over theirs; on sets that "
           "take a propagation or two, mostly the setting up of the board.\n"
           "- Ceiling: the most a grid may take in the engine; a grid above it is timed seven times more and "
           "counts only if its best time stays above.\n"
           "- gridwick-solve: the program end to end. Mean: its CPU time (wait4) on a file of the set, process "
           "start included, the median of "
        << options.rounds
        << " runs (those beside qqwing when they cover the set). Median and max: one running gridwick-solve "
           "answering a puzzle at a time through a pipe, its CPU time per answer (the line's read and write "
           "included), the ten slowest sent again.\n"
           "- Beside qqwing: `qqwing --solve --one-line` and gridwick-solve on the same file ('.' for an empty "
           "cell), in "
        << options.rounds
        << " interleaved rounds taking turns at going first; the median of each program's CPU time (wait4, "
           "process start included) divided by the puzzles in the file. A sampled set keeps every k-th line; "
           "single puzzles are repeated "
        << options.repeat << " times.\n\n";
}

bool wanted(const std::string& file_name, const Options& options) {
    if (options.sets.empty()) return true;
    return std::any_of(options.sets.begin(), options.sets.end(),
                       [&](const std::string& part) { return file_name.find(part) != std::string::npos; });
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            const bool has_value = i + 1 < argc;
            if (arg == "--puzzles" && has_value) {
                options.puzzle_dir = argv[++i];
            } else if (arg == "--sets" && has_value) {
                std::istringstream names(argv[++i]);
                for (std::string name; std::getline(names, name, ',');) options.sets.push_back(name);
            } else if (arg == "--limit" && has_value) {
                options.limit = std::stoul(argv[++i]);
            } else if (arg == "--compare" && has_value) {
                options.compare = std::stoul(argv[++i]);
            } else if (arg == "--rounds" && has_value) {
                options.rounds = std::max(1, std::stoi(argv[++i]));
            } else if (arg == "--repeat" && has_value) {
                options.repeat = std::max<std::size_t>(1, std::stoul(argv[++i]));
            } else if (arg == "--walk-puzzles" && has_value) {
                options.walk_puzzles = std::stoul(argv[++i]);
            } else if (arg == "--walk-steps" && has_value) {
                options.walk_steps = std::stoull(argv[++i]);
            } else if (arg == "--no-qqwing") {
                options.qqwing = false;
            } else if (arg == "--help") {
                options.help = true;
            } else {
                return std::nullopt;
            }
        }
    } catch (const std::logic_error&) {  // not a number
        return std::nullopt;
    }
    return options;
}

void progress(const std::string& what) { std::cerr << "gridwick-bench: " << what << std::endl; }

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options || options->help) {
        (options ? std::cout : std::cerr) << usage;
        return options ? 0 : 2;
    }
    // A child that dies must not take the benchmark with it.
    signal(SIGPIPE, SIG_IGN);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(options->puzzle_dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && wanted(name, *options)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::vector<SetReport> reports;
    std::vector<Comparison> comparisons;
    std::vector<std::pair<std::string, WalkFigures>> walks;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const std::vector<Puzzle> puzzles = read_puzzles(file, options->limit);
        if (puzzles.empty()) continue;
        progress("timing " + name);
        const auto target =
            std::find_if(set_targets.begin(), set_targets.end(), [&](const Target& t) { return t.set == name; });
        const bool has_target = target != set_targets.end();
        const std::size_t compared = options->compare.value_or(has_target ? target->compared : compared_without_target);
        const std::size_t step = sample_step(puzzles.size(), compared);
        const std::string input_name = step == 1 ? name : name + ", 1 line in " + std::to_string(step);
        comparisons.push_back(compare(input_name, every(puzzles, step), 1,
                                      has_target ? std::optional(target->ratio) : std::nullopt, *options));
        // gridwick-solve's runs beside qqwing give its mean when they cover the set.
        reports.push_back(
            time_set(name, puzzles, puzzle_ceiling, step == 1 ? comparisons.back().gridwick : std::nullopt, *options));
        if (options->walk_puzzles > 0) {
            walks.emplace_back(name, time_walk(puzzles, options->walk_puzzles, options->walk_steps));
        }
    }
    for (const SinglePuzzle& single : single_puzzles) {
        const auto file =
            std::find_if(files.begin(), files.end(), [&](const fs::path& f) { return f.filename() == single.set; });
        if (file == files.end()) continue;
        const std::vector<Puzzle> lines = read_puzzles(*file, single.line);
        if (lines.empty() || lines.back().line != single.line) continue;
        progress("comparing " + std::string(single.set) + " line " + std::to_string(single.line));
        comparisons.push_back(compare(std::string(single.set) + " line " + std::to_string(single.line) + " × " +
                                          std::to_string(options->repeat),
                                      {lines.back()}, options->repeat, single.ratio, *options));
    }
    progress("timing grids with many solutions");
    reports.push_back(time_set("empty grid", {Puzzle{std::string(cell_count, '0'), 1}}, many_solutions_ceiling,
                               std::nullopt, *options));
    reports.push_back(time_set("0-16 givens of a random solution", few_givens_grids(2000), many_solutions_ceiling,
                               std::nullopt, *options));

    print_header(*options);
    print_layers(reports);
    print_propagations(reports);
    print_slowest(reports);
    print_ceilings(reports);
    print_comparisons(comparisons);
    if (!walks.empty()) print_walks(walks, *options);
    return checksum == 0 ? 1 : 0;
}
