/*
 * Runs a program with pipes to its standard input and output and its standard error sent to
 * /dev/null. The test writes to input_, and read_line splits output_ into lines, keeping the bytes
 * after a line in pending_ for the next call. finish closes the input so that the child sees end
 * of input, then waits for it and returns its exit code. The destructor closes whatever is still
 * open and waits for the child.
 */
#include "piped_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

namespace gridwick::test {

// Copies the arguments so that data() yields writable pointers. The first argument also names the
// program looked up on the path, and failure gives -1.
pid_t spawn_child(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions) {
    // posix_spawnp takes the arguments as mutable C strings.
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (std::string& arg : arguments) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    return posix_spawnp(&child, pointers.front(), &actions, nullptr, pointers.data(), environ) == 0 ? child : -1;
}

PipedChild::PipedChild(const std::vector<std::string>& argv) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0) return;
    if (pipe(from_child) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child keeps only descriptors 0 and 1; if it still held the pipes' write ends, it could
    // never see end of input and the parent could never see end of output.
    for (const int end : {to_child[0], to_child[1], from_child[0], from_child[1]}) {
        posix_spawn_file_actions_addclose(&actions, end);
    }
    child_ = spawn_child(argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends for the same reason, so that a read returns 0 once the
    // child exits.
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
}

PipedChild::~PipedChild() {
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
}

// Loops over partial writes; an error or a write of nothing returns false, and part of the text
// may already have been sent.
bool PipedChild::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t wrote = ::write(input_, text.data(), text.size());
        if (wrote <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Returns a line without its line feed. The timeout is for the whole call, not for each read.
std::optional<std::string> PipedChild::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{output_, POLLIN, 0};
        // A timeout, a poll error or an exhausted deadline give no line, but the bytes read so far
        // stay in pending_.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        // At end of output a last line without a line feed is never returned.
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

// Closing the input first lets a child that reads until end of input finish instead of blocking
// the wait forever.
int PipedChild::finish() {
    // std::exchange sets input_ and child_ to -1, so the destructor neither closes nor waits a
    // second time. The result is -1 when there was no child or it did not exit normally.
    if (input_ >= 0) close(std::exchange(input_, -1));
    if (child_ <= 0) return -1;
    int status = 0;
    const bool waited = waitpid(std::exchange(child_, -1), &status, 0) > 0;
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace gridwick::test
