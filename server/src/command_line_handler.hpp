#pragma once
// The log switch: the one command-line argument the program knows.

#include <iosfwd>
#include <span>
#include <string>

namespace gridwick {

// Keeps the process's argument list for read_log_switch. main calls it once,
// before anything asks for the log switch.
void keep_arguments(int argc, const char* const argv[]);

// Decides the log switch from `arguments` (program name first): true only for
// the single argument "log". Any other argument list writes the usage line to
// `out`.
bool read_log_switch(std::span<const std::string> arguments, std::ostream& out);

// read_log_switch on the kept argument list, writing to standard output.
bool read_log_switch();

// The process-wide log switch, computed by read_log_switch on first use.
bool logging_enabled();

}  // namespace gridwick
