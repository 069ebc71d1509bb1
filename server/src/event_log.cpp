/*
 * Builds time-stamped text records and appends each one to a file through the platform file
 * helpers, keeping only the path between calls. EventLog::log checks the command-line log switch,
 * then hands the record to the one process-wide instance, whose append writes a single ERROR
 * record instead when the write fails.
 */
#include "event_log.hpp"

#include <utility>

#include "command_line_handler.hpp"
#include "platform/log_file.hpp"

namespace gridwick {

namespace {

std::tm local_time_now()
{
    const std::time_t now = std::time(nullptr);
    // The reentrant conversions fill this caller-owned struct rather than a shared static one, so
    // records built at the same time cannot overwrite each other's time.
    std::tm local{};
#if defined(_WIN32)
    ::localtime_s(&local, &now);
#else
    ::localtime_r(&now, &local);
#endif
    return local;
}

}  // namespace

std::string_view level_text(LogLevel level)
{
    switch (level) {
    case LogLevel::INFO: return "INFO";
    case LogLevel::WARNING: return "WARNING";
    case LogLevel::ERROR: return "ERROR";
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer.
    return "INFO";
}

std::string format_record(LogLevel level, std::string_view text, const std::tm& local_time)
{
    char timestamp[32];
    const std::size_t length =
        std::strftime(timestamp, sizeof timestamp, "%Y-%m-%d %H:%M:%S", &local_time);

    const std::string_view level_name = level_text(level);
    std::string record;
    // The six extra characters are '[', "] ", ": " and the line feed.
    record.reserve(length + level_name.size() + text.size() + 6);
    record += '[';
    record.append(timestamp, length);
    record += "] ";
    record += level_name;
    record += ": ";
    record += text;
    record += '\n';
    return record;
}

const EventLog& EventLog::instance()
{
    static const EventLog log{"gridwick.log"};
    return log;
}

void EventLog::log(LogLevel level, std::string_view text)
{
    if (logging_enabled())
        instance().append(level, text);
}

void EventLog::reset()
{
    instance().empty();
}

EventLog::EventLog(std::filesystem::path file) : file_(std::move(file)) {}

void EventLog::append(LogLevel level, std::string_view text) const
{
    // A lost record is replaced by the reason it was lost. Should that fail
    // too, it is dropped without further report.
    if (const std::error_code failure = write_record(level, text))
        write_record(LogLevel::ERROR, "Failed to write log: " + failure.message());
}

void EventLog::empty() const
{
    truncate_file(file_);
}

std::error_code EventLog::write_record(LogLevel level, std::string_view text) const
{
    return append_to_file(file_, format_record(level, text, local_time_now()));
}

}  // namespace gridwick
