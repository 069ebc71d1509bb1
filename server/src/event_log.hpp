#pragma once
// The event log: the optional file gridwick.log, one time-stamped record per
// event of the current run. Each record is built whole, then appended with a
// single write, so records of different threads never interleave; nothing is
// held open or buffered between records.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// <wingdi.h> defines ERROR as a macro, which would break LogLevel::ERROR; the
// build keeps that header out with NOGDI.
#if defined(_WIN32) && !defined(NOGDI)
#error "Windows builds need NOGDI defined"
#endif

namespace gridwick {

enum class LogLevel { INFO, WARNING, ERROR };

// The level as it stands in a record: "INFO", "WARNING" or "ERROR".
std::string_view level_text(LogLevel level);

// One record: "[YYYY-MM-DD HH:MM:SS] LEVEL: text" and a line feed.
std::string format_record(LogLevel level, std::string_view text, const std::tm& local_time);

class EventLog {
public:
    // The process-wide log, gridwick.log in the working directory.
    static const EventLog& instance();

    // Appends a record to the process-wide log when logging is on.
    static void log(LogLevel level, std::string_view text);

    // Empties the process-wide log file; a failure is ignored.
    static void reset();

    // A log kept in `file`.
    explicit EventLog(std::filesystem::path file);

    // Appends one record stamped with the local time. When that fails, tries
    // once to append an ERROR record of the failure instead.
    void append(LogLevel level, std::string_view text) const;

    // Creates the file or cuts it to length 0; a failure is ignored.
    void empty() const;

private:
    std::error_code write_record(LogLevel level, std::string_view text) const;

    std::filesystem::path file_;
};

}  // namespace gridwick
