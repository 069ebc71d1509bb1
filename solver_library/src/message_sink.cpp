#include "gridwick/message_sink.hpp"

#include <cstdio>

namespace gridwick {
namespace {

// One fwrite holds the stream's lock for the whole message, so messages from
// different threads never interleave; the flush makes it show at once even
// when the stream is a pipe. Errors are ignored on purpose: a process without
// a console (a Windows GUI program) has no usable standard output, and the
// message is then simply lost.
void write_whole(std::FILE* stream, std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stream);
    std::fflush(stream);
}

}  // namespace

void write_to_stdout(std::string_view message) { write_whole(stdout, message); }

void write_to_stderr(std::string_view message) { write_whole(stderr, message); }

}  // namespace gridwick
