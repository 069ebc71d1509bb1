#pragma once
// Programs the benchmark runs as child processes, timed by their own CPU
// time so that other work on the machine counts as little as it can.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "piped_child.hpp"

namespace gridwick::bench {

// Runs `argv` (the program found on PATH or by its path) with standard input
// from `input` and its output discarded, and returns its CPU seconds, user
// and system, from wait4. Nothing when it cannot be started or does not exit
// with status 0.
std::optional<double> child_cpu_seconds(const std::vector<std::string>& argv, const std::filesystem::path& input);

// A program that answers one line with one line, fed a line at a time
// through a pipe, its standard error discarded.
class LineByLineChild {
public:
    explicit LineByLineChild(const std::vector<std::string>& argv);

    // True when it started and its CPU time can be read.
    bool running() const { return child_.started() && has_clock_; }

    // Sends `line` and a line feed, waits for one line of answer and returns
    // the CPU seconds the child spent since the previous call (since its start
    // for the first). Nothing when it gave no answer.
    std::optional<double> cpu_for_answer(std::string_view line);

private:
    test::PipedChild child_;
    clockid_t clock_{};  // the child's CPU-time clock
    bool has_clock_ = false;
    double last_cpu_ = 0;
};

}  // namespace gridwick::bench
