#pragma once
// One input of gridwick-solve, a named file or standard input, read block by
// block.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace gridwick::tools {

class InputSource {
public:
    // Opens the file `name`, or standard input for "-"; nothing when the file
    // cannot be read. A file's first byte is read at once, so that a folder,
    // which opens, counts as unreadable too.
    static std::optional<InputSource> open(const std::string& name);

    // The name it was opened with.
    const std::string& name() const { return name_; }

    // Reads up to `room` bytes (room > 0) into `into`: the count read, 0 at
    // the end of the input, nothing on a read error. A file fills the room
    // when it can; standard input returns as soon as it holds anything, so a
    // terminal or a pipe gives each line as soon as it is written.
    std::optional<std::size_t> read(char* into, std::size_t room);

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string name_;
    std::unique_ptr<std::FILE, Close> file_;  // null for standard input
};

}  // namespace gridwick::tools
