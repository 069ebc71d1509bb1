/*
 * Tests read_log_switch, which takes the argument list and an output stream and returns whether
 * logging is on. It returns true only when exactly one extra argument equals log. It prints
 * nothing when there is no extra argument or the list is empty. Otherwise it prints a usage line
 * built from the first argument as given.
 */
#include "command_line_handler.hpp"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace gridwick {
namespace {

TEST(ReadLogSwitch, OnlyTheSingleWordLogTurnsLoggingOn)
{
    // The usage text begins and ends with a line feed, and every refused case must print exactly
    // this.
    const std::string usage = "\nUsage: bin/gridwick [--log]\n";
    const struct {
        std::vector<std::string> arguments;
        bool enabled;
        std::string printed;
    } cases[] = {
        {{"bin/gridwick"}, false, ""},
        {{"bin/gridwick", "log"}, true, ""},
        {{"bin/gridwick", "--log"}, false, usage},
        {{"bin/gridwick", "LOG"}, false, usage},
        {{"bin/gridwick", " log"}, false, usage},
        {{"bin/gridwick", ""}, false, usage},
        {{"bin/gridwick", "log", "log"}, false, usage},
        {{"bin/gridwick", "x", "log"}, false, usage},
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // The argument list is printed with each failure because several cases differ only in one
        // argument.
        EXPECT_EQ(read_log_switch(c.arguments, out), c.enabled) << testing::PrintToString(c.arguments);
        EXPECT_EQ(out.str(), c.printed) << testing::PrintToString(c.arguments);
    }
}

TEST(ReadLogSwitch, ShowsTheProgramNameAsReceived)
{
    std::ostringstream out;
    // "-h" gets no special handling: it draws the usage like any other argument, and the program
    // name keeps its backslashes and space.
    const std::vector<std::string> arguments{"C:\\Program Files\\gridwick.exe", "-h"};
    read_log_switch(arguments, out);
    EXPECT_EQ(out.str(), "\nUsage: C:\\Program Files\\gridwick.exe [--log]\n");
}

}  // namespace
}  // namespace gridwick
