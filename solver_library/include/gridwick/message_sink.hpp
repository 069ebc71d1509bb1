#pragma once
// Where the search writes its messages ("Problem found in solution.\n", ...).

#include <functional>
#include <string_view>

namespace gridwick {

// Receives one whole message per call. Must be safe to call from any thread.
// An empty sink discards the messages.
using MessageSink = std::function<void(std::string_view message)>;

// Writes the message to standard output in one piece and flushes it at once.
// Write errors are ignored: a process without a console loses the message.
void write_to_stdout(std::string_view message);

// Writes the message to standard error in one piece and flushes it at once.
void write_to_stderr(std::string_view message);

}  // namespace gridwick
