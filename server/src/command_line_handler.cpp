/*
 * Keeps the process's arguments and derives one log switch from them, cached on first request;
 * keep_arguments must run before the first logging_enabled call, because the cached answer is
 * never recomputed.
 */
#include "command_line_handler.hpp"

#include <iostream>
#include <ostream>
#include <vector>

namespace gridwick {

namespace {

std::vector<std::string>& kept_arguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

void keep_arguments(int argc, const char* const argv[])
{
    kept_arguments().assign(argv, argv + argc);
}

bool read_log_switch(std::span<const std::string> arguments, std::ostream& out)
{
    // No arguments, or the program name alone, turn logging off without printing a usage line.
    if (arguments.size() <= 1)
        return false;
    if (arguments.size() == 2 && arguments[1] == "log")
        return true;
    out << "\nUsage: " << arguments[0] << " [--log]\n" << std::flush;
    return false;
}

bool read_log_switch()
{
    return read_log_switch(kept_arguments(), std::cout);
}

bool logging_enabled()
{
    static const bool enabled = read_log_switch();
    return enabled;
}

}  // namespace gridwick
