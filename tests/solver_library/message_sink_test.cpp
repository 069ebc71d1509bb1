#include "gridwick/message_sink.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace gridwick {
namespace {

std::string contents_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void close_standard_output() {
#ifdef _WIN32
    _close(1);
#else
    close(1);
#endif
}

struct Stream {
    const char* name;
    void (*write)(std::string_view);
    std::FILE* (*file)();
};

const Stream streams[] = {
    {"stdout", write_to_stdout, [] { return stdout; }},
    {"stderr", write_to_stderr, [] { return stderr; }},
};

// A child process sends its stream to a file, writes, and ends without any
// flush of its own: whatever reaches the file was flushed by the sink.
TEST(MessageSinkDeathTest, WritesEachMessageWholeAndFlushesAtOnce) {
    for (const auto& [name, write, file] : streams) {
        const std::string path = testing::TempDir() + "gridwick_sink_" + name + ".txt";
        std::remove(path.c_str());
        EXPECT_EXIT(
            {
                if (std::freopen(path.c_str(), "w", file()) == nullptr) std::_Exit(3);
                write("Problem found in solution.\n");
                write("second message\n");
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "")
            << name;
        EXPECT_EQ(contents_of(path), "Problem found in solution.\nsecond message\n") << name;
        std::remove(path.c_str());
    }
}

// A program without a console has no standard output; writing must neither
// fail nor stop the program.
TEST(MessageSinkDeathTest, SurvivesAMissingStandardOutput) {
    EXPECT_EXIT(
        {
            close_standard_output();
            write_to_stdout("Cannot produce a solution for this staring grid.\n");
            write_to_stdout("Cannot produce a solution for this staring grid.\n");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace gridwick
