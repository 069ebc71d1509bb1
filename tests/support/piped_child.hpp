#pragma once
// A program run as a child process that this process talks to through pipes,
// as someone typing at it would: its standard input and output are pipes, its
// standard error is discarded. POSIX only.

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gridwick::test {

// Starts `argv`, the program found on PATH or by its path, with `actions`
// applied to its descriptors: its process id, or -1 when it cannot start.
pid_t spawn_child(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions);

class PipedChild {
public:
    // Starts `argv`, the program found on PATH or by its path.
    explicit PipedChild(const std::vector<std::string>& argv);
    // Closes the pipes and waits for the child.
    ~PipedChild();

    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;

    bool started() const { return child_ > 0; }
    pid_t pid() const { return child_; }

    // Writes all of `text` to the child's input; false when it cannot.
    bool write(std::string_view text);

    // The next line of the child's output without its line feed; nothing
    // when none is complete within `timeout` or the output has ended.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);

    // Closes the child's input and waits for it to end: its exit status, or
    // -1 when it did not exit normally.
    int finish();

private:
    pid_t child_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;  // output read beyond the last line returned
};

}  // namespace gridwick::test
