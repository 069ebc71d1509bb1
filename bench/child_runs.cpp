/*
 * Runs a benchmarked program as a child process and reads its CPU time in one of two ways: after
 * exit through wait4's resource usage, or through the child's own CPU-time clock while it answers
 * lines over a pipe. LineByLineChild keeps the previous clock reading, so each answer gets only
 * its own share.
 */
#include "child_runs.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace gridwick::bench {
namespace {

double seconds_of(timeval time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6; }

}  // namespace

std::optional<double> child_cpu_seconds(const std::vector<std::string>& argv, const std::filesystem::path& input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from the file, while output and errors go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t child = test::spawn_child(argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (child < 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and fills in its usage; a signal or a nonzero exit gives nothing.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

LineByLineChild::LineByLineChild(const std::vector<std::string>& argv) : child_(argv) {
    // Without a readable clock, running() stays false, so cpu_for_answer returns nothing.
    has_clock_ = child_.started() && clock_getcpuclockid(child_.pid(), &clock_) == 0;
}

std::optional<double> LineByLineChild::cpu_for_answer(std::string_view line) {
    if (!running() || !child_.write(std::string(line) + '\n')) return std::nullopt;
    if (!child_.read_line(std::chrono::minutes(1))) return std::nullopt;
    timespec now{};
    clock_gettime(clock_, &now);
    const double cpu = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    // For example, readings of 0.40 then 0.43 give 0.03 s; the first call subtracts 0, so it
    // includes start-up.
    const double spent = cpu - last_cpu_;
    last_cpu_ = cpu;
    return spent;
}

}  // namespace gridwick::bench
