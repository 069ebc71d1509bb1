#include "line_answerer.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "gridwick/errors.hpp"
#include "gridwick/lib.hpp"

namespace gridwick::tools {
namespace {

// Lines per item of parallel work: small enough to share out a block of
// hard grids evenly, large enough that taking an item costs nothing.
constexpr std::size_t chunk_lines = 32;

// Splits `text` at its line feeds; a last line without one counts too.
void split_lines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
}

}  // namespace

LineAnswerer::LineAnswerer(unsigned threads) : pool_(std::max(threads, 1u)), workers_(pool_.size()) {}

bool LineAnswerer::answer_lines(std::string_view text, std::string& out) {
    split_lines(text, lines_);
    if (pool_.size() > 1 && lines_.size() > chunk_lines) return answer_in_parallel(out);
    bool all_grids = true;
    for (const std::string_view line : lines_) all_grids = answer_line(line, workers_.front(), out) && all_grids;
    return all_grids;
}

// Chunks of lines go to the workers; their answers are joined in line order.
bool LineAnswerer::answer_in_parallel(std::string& out) {
    const std::size_t chunks = (lines_.size() + chunk_lines - 1) / chunk_lines;
    if (chunk_answers_.size() < chunks) chunk_answers_.resize(chunks);
    std::atomic<bool> all_grids = true;
    pool_.run(chunks, [&](unsigned worker, std::size_t chunk) {
        std::string& answers = chunk_answers_[chunk];
        answers.clear();
        const std::size_t end = std::min(lines_.size(), (chunk + 1) * chunk_lines);
        bool chunk_grids = true;
        for (std::size_t line = chunk * chunk_lines; line < end; ++line) {
            chunk_grids = answer_line(lines_[line], workers_[worker], answers) && chunk_grids;
        }
        if (!chunk_grids) all_grids = false;
    });
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) out += chunk_answers_[chunk];
    return all_grids;
}

// Lines from a CR LF file keep their CR; puzzle collections write empty cells
// as '.'. Everything else is the library's to judge.
bool LineAnswerer::answer_line(std::string_view line, Worker& worker, std::string& out) const {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    worker.grid.assign(line);
    // A select rather than a branch per byte, so the compiler can vectorise it.
    for (char& ch : worker.grid) ch = ch == '.' ? '0' : ch;
    bool is_grid = true;
    try {
        const SolveOutcome outcome = solve_grid(worker.grid, sink_);
        switch (outcome.kind) {
            case SolveOutcome::Kind::InvalidInitialGrid:
                out += "INVALID_INITIAL_GRID";
                break;
            case SolveOutcome::Kind::NoSolution:
                out += "FAILURE";
                break;
            case SolveOutcome::Kind::Solved: {
                const std::size_t start = out.size();
                out.resize(start + outcome.digits.size());
                char* text = out.data() + start;
                for (const std::uint64_t digit : outcome.digits) *text++ = static_cast<char>('0' + digit);
                break;
            }
        }
    } catch (const SolverError& error) {
        out += "error: ";
        out += error.what();
        is_grid = false;
    }
    out += '\n';
    return is_grid;
}

}  // namespace gridwick::tools
