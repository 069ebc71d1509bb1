#pragma once
// The answers of gridwick-solve: one answer line per input line, in input
// order, found on one thread or several.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gridwick/message_sink.hpp"
#include "worker_pool.hpp"

namespace gridwick::tools {

class LineAnswerer {
public:
    // Solves on `threads` threads, the calling one included (at least one).
    explicit LineAnswerer(unsigned threads);

    // Appends to `out` one answer line per line of `text` and returns false
    // when some line was not a grid. Lines end in a line feed; the last one
    // may lack it. The solver's messages go to standard error, each whole.
    bool answer_lines(std::string_view text, std::string& out);

private:
    // What one worker keeps between lines.
    struct Worker {
        std::string grid;  // the line as the solver reads it
    };

    bool answer_line(std::string_view line, Worker& worker, std::string& out) const;
    bool answer_in_parallel(std::string& out);

    const MessageSink sink_ = write_to_stderr;
    WorkerPool pool_;
    std::vector<Worker> workers_;
    std::vector<std::string_view> lines_;       // the lines of the current text
    std::vector<std::string> chunk_answers_;    // the answers of each chunk of lines
};

}  // namespace gridwick::tools
