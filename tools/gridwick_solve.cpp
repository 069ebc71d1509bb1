// gridwick-solve: answers sudoku grids in bulk, one grid per line, from files
// or standard input. Output line N always answers input line N, so the output
// can be pasted beside the input or compared line by line.
//
// Input is read in blocks; the complete lines of each block are
// answered, on several threads with -j, and their answers written with one
// write before the next read. Standard input is read as it arrives, so a
// block there is whatever the terminal or the pipe held: someone typing grids
// gets each answer as soon as the line is entered.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gridwick/message_sink.hpp"
#include "input_source.hpp"
#include "line_answerer.hpp"

namespace {

using gridwick::tools::InputSource;
using gridwick::tools::LineAnswerer;

constexpr std::string_view usage =
    "Usage: gridwick-solve [-j N] [FILE...]\n"
    "Solves one sudoku grid per line of each FILE, or of standard input when no\n"
    "FILE is given or FILE is -. A line holds 81 cells in row order: a digit\n"
    "1 to 9, or 0 or . for an empty cell.\n"
    "\n"
    "Writes one line per input line to standard output: the 81 digits of the\n"
    "solution, INVALID_INITIAL_GRID (a digit repeats in a row, column or box),\n"
    "FAILURE (no solution), or \"error: <message>\" for a line that is not a grid.\n"
    "The solver's own messages go to standard error.\n"
    "\n"
    "Options:\n"
    "  -j N, --jobs N  solve on N threads, 0 for one per core (default 1); the\n"
    "                  answers keep the order of the lines\n"
    "  -h, --help      print this help\n"
    "\n"
    "Exit status: 0 when every line was answered, 1 when some line was not a\n"
    "grid, 2 for a wrong option or a file that cannot be read.\n";

constexpr int exit_answered = 0;
constexpr int exit_refused = 1;
constexpr int exit_usage = 2;

// The most threads -j accepts.
constexpr unsigned max_jobs = 1024;

// Input is read in blocks of this size; a longer line grows the block.
// Small on one thread, so that the block and its answers stay in the cache
// and touch few pages: the first touch of each page is a fault, and where
// faults are dear (9 us each on a virtual machine here) blocks of 256 KB
// made gridwick-solve 5 to 8% slower on files of a few thousand grids.
// Larger on several, where the threads wait for the slowest chunk at the end
// of each block: blocks of 32 KB a thread took 2% longer on hard grids.
constexpr std::size_t block_size = std::size_t{32} << 10;
constexpr std::size_t threaded_block_size = std::size_t{256} << 10;

// The program's own complaints, one whole line each.
void complain(const std::string& text) { gridwick::write_to_stderr("gridwick-solve: " + text + "\n"); }

struct Options {
    unsigned jobs = 1;
    std::vector<std::string> names;
    bool help = false;
};

// The thread count of -j: a whole number from 0 to max_jobs, 0 for one per core.
std::optional<unsigned> parse_jobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || jobs > max_jobs) {
        return std::nullopt;
    }
    if (jobs == 0) jobs = std::max(std::thread::hardware_concurrency(), 1u);
    return jobs;
}

// Nothing, after saying why, for a wrong option.
std::optional<Options> parse_options(int argc, char* argv[]) {
    Options options;
    const auto wrong = [](const std::string& complaint) {
        complain(complaint);
        gridwick::write_to_stderr("Try 'gridwick-solve --help'.\n");
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        }
        if (arg.size() <= 1 || arg.front() != '-') {
            options.names.emplace_back(arg);
            continue;
        }
        // -j N, -jN, --jobs N, --jobs=N
        std::string_view option = arg;
        std::optional<std::string_view> value;
        if (arg.starts_with("--jobs=")) {
            option = "--jobs";
            value = arg.substr(7);
        } else if (arg.starts_with("-j") && arg.size() > 2) {
            option = "-j";
            value = arg.substr(2);
        } else if (arg != "-j" && arg != "--jobs") {
            return wrong("unknown option '" + std::string(arg) + "'");
        } else if (i + 1 < argc) {
            value = argv[++i];
        }
        const std::optional<unsigned> jobs = value ? parse_jobs(*value) : std::nullopt;
        if (!jobs) {
            return wrong("option '" + std::string(option) + "' needs a number of threads from 0 to " +
                         std::to_string(max_jobs));
        }
        options.jobs = *jobs;
    }
    if (options.names.empty()) options.names.emplace_back("-");
    return options;
}

// Opens every source before the first answer, so that a wrong name leaves no
// half-written output behind. Nothing when one cannot be read.
std::optional<std::vector<InputSource>> open_sources(const std::vector<std::string>& names) {
    std::vector<InputSource> sources;
    for (const std::string& name : names) {
        std::optional<InputSource> source = InputSource::open(name);
        if (!source) {
            complain("cannot read '" + name + "'");
            return std::nullopt;
        }
        sources.push_back(std::move(*source));
    }
    return sources;
}

// Writes the answers in one piece; false when standard output refuses them.
bool write_answers(std::string& answers) {
    const bool written = std::fwrite(answers.data(), 1, answers.size(), stdout) == answers.size() &&
                         std::fflush(stdout) == 0;
    answers.clear();
    return written;
}

// The input buffer. Its pages are only touched as input fills them, which
// spares a short input the cost of a large block.
class Block {
public:
    explicit Block(std::size_t size) : size_(size), bytes_(std::make_unique_for_overwrite<char[]>(size)) {}

    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }

    // Doubles the size, keeping the first `kept` bytes.
    void grow(std::size_t kept) {
        std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(2 * size_);
        std::memcpy(larger.get(), bytes_.get(), kept);
        bytes_ = std::move(larger);
        size_ *= 2;
    }

private:
    std::size_t size_;
    std::unique_ptr<char[]> bytes_;
};

enum class Ending { read_to_end, unreadable, unwritable };

// Answers the lines of one source block by block, writing the answers of each
// block before reading on. `any_refused` is set when a line was not a grid.
Ending answer_source(InputSource& source, LineAnswerer& answerer, Block& block, std::string& answers,
                     bool& any_refused) {
    std::size_t kept = 0;  // bytes of an unfinished line, at the start of the block
    for (;;) {
        if (kept == block.size()) block.grow(kept);
        const std::optional<std::size_t> got = source.read(block.data() + kept, block.size() - kept);
        if (!got) return Ending::unreadable;
        const bool at_end = *got == 0;
        const std::string_view text(block.data(), kept + *got);
        // Every complete line; at the end also a last line without a line feed.
        const std::size_t lines_end = at_end ? text.size() : text.rfind('\n') + 1;  // 0 for npos
        if (lines_end > 0) {
            if (!answerer.answer_lines(text.substr(0, lines_end), answers)) any_refused = true;
            if (!write_answers(answers)) return Ending::unwritable;
        }
        if (at_end) return Ending::read_to_end;
        kept = text.size() - lines_end;
        std::memmove(block.data(), block.data() + lines_end, kept);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // Each block's answers go out in one write of their own.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    const std::optional<Options> options = parse_options(argc, argv);
    if (!options) return exit_usage;
    if (options->help) {
        std::string text(usage);
        return write_answers(text) ? exit_answered : exit_refused;
    }

    std::optional<std::vector<InputSource>> sources = open_sources(options->names);
    if (!sources) return exit_usage;

    LineAnswerer answerer(options->jobs);
    Block block(options->jobs > 1 ? threaded_block_size : block_size);
    std::string answers;
    answers.reserve(block.size() + block.size() / 4);
    bool any_refused = false;
    for (InputSource& source : *sources) {
        switch (answer_source(source, answerer, block, answers, any_refused)) {
            case Ending::read_to_end:
                break;
            case Ending::unreadable:
                complain("cannot read '" + source.name() + "'");
                return exit_usage;
            case Ending::unwritable:
                complain("cannot write the answers");
                return exit_refused;
        }
    }
    return any_refused ? exit_refused : exit_answered;
}
