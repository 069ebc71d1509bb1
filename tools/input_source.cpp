#include "input_source.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace gridwick::tools {
namespace {

// One read of standard input's descriptor: it waits for the first bytes
// only, where the C streams would wait for the whole room. On Windows the
// descriptor stays in text mode, as the C run time opens it.
std::optional<std::size_t> read_standard_input(char* into, std::size_t room) {
#ifdef _WIN32
    const int got = _read(0, into, static_cast<unsigned>(std::min<std::size_t>(room, INT_MAX)));
#else
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, into, std::min<std::size_t>(room, SSIZE_MAX));
    } while (got < 0 && errno == EINTR);
#endif
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
}

}  // namespace

std::optional<InputSource> InputSource::open(const std::string& name) {
    InputSource source;
    source.name_ = name;
    if (name == "-") return source;
    // Binary mode: a CR LF file keeps its CR, which the answering drops.
    source.file_.reset(std::fopen(name.c_str(), "rb"));
    if (!source.file_) return std::nullopt;
    const int first = std::fgetc(source.file_.get());
    if (first == EOF) {
        if (std::ferror(source.file_.get())) return std::nullopt;
    } else {
        std::ungetc(first, source.file_.get());
    }
    return source;
}

std::optional<std::size_t> InputSource::read(char* into, std::size_t room) {
    if (!file_) return read_standard_input(into, room);
    const std::size_t got = std::fread(into, 1, room, file_.get());
    if (got == 0 && std::ferror(file_.get())) return std::nullopt;
    return got;
}

}  // namespace gridwick::tools
