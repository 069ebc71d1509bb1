/*
 * Tests the event log. format_record turns a level, a text and a broken-down time into one record
 * line, and EventLog appends such records to a file or empties it. Each file test runs in its own
 * temporary directory, removed afterwards, and reads the file back as raw bytes. The tests check
 * that appends land after existing content, that a missing file is created, that an unwritable
 * path raises nothing, that concurrent appends keep each record whole, and that the stamp uses
 * local time.
 */
#include "event_log.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace gridwick {
namespace {

// struct tm counts years from 1900 and months from 0, so 2025-01-31 becomes tm_year 125, tm_mon 0
// and tm_mday 31; the other fields stay zero.
std::tm time_of_day(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(EventLogRecord, HasTimestampLevelTextAndOneLineFeed)
{
    const struct {
        LogLevel level;
        std::string text;
        std::tm time;
        std::string record;
    } cases[] = {
        {LogLevel::INFO, "Starting server at http://127.0.0.1:3030", time_of_day(2025, 1, 31, 9, 5, 7),
         "[2025-01-31 09:05:07] INFO: Starting server at http://127.0.0.1:3030\n"},
        {LogLevel::WARNING, "w", time_of_day(2024, 12, 1, 23, 59, 59), "[2024-12-01 23:59:59] WARNING: w\n"},
        {LogLevel::ERROR, "", time_of_day(2025, 6, 2, 0, 0, 0), "[2025-06-02 00:00:00] ERROR: \n"},
        // The text goes in as it is: line feeds, quotes and backslashes too.
        {LogLevel::INFO, "Invalid initial grid:\n \"1\\n2\"", time_of_day(2025, 1, 2, 3, 4, 5),
         "[2025-01-02 03:04:05] INFO: Invalid initial grid:\n \"1\\n2\"\n"},
    };
    // The layout is: the bracketed date and time with two-digit fields, a space, the level name, a
    // colon and a space, the text unchanged, and one final line feed even for empty text.
    for (const auto& c : cases)
        EXPECT_EQ(format_record(c.level, c.text, c.time), c.record);
}

class EventLogFile : public testing::Test {
protected:
    void SetUp() override
    {
        // A random number in the name keeps separate runs from sharing one folder in the temporary
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("gridwick-event-log-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
    }
    // remove_all takes the log file with it, and also the directory that one test creates at the
    // file's path.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path file() const { return dir_ / "gridwick.log"; }

    std::string contents() const
    {
        std::ifstream in(file(), std::ios::binary);
        // Binary mode keeps the bytes exactly as written, so the checks see every line feed
        // unaltered.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

    std::filesystem::path dir_;
};

// Whether `line` is "[YYYY-MM-DD HH:MM:SS] " followed by `rest`.
bool is_record(std::string_view line, std::string_view rest)
{
    // Each 0 in the frame stands for any decimal digit, and every other character must match
    // exactly. The size test comes first, so the loop stays in range and rest fills exactly the
    // tail.
    constexpr std::string_view frame = "[0000-00-00 00:00:00] ";
    if (line.size() != frame.size() + rest.size() || !line.ends_with(rest))
        return false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const bool fits = frame[i] == '0' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                                          : line[i] == frame[i];
        if (!fits)
            return false;
    }
    return true;
}

TEST_F(EventLogFile, AppendsRecordsInOrderAfterWhatIsThere)
{
    // Existing content must survive, so the log has to append rather than truncate the file.
    write("earlier\n");
    const EventLog log{file()};
    log.append(LogLevel::INFO, "first");
    // A line feed inside the text is written as is, so this record spans two lines and the second
    // of them is a bare "line" with no stamp.
    log.append(LogLevel::ERROR, "second\nline");

    std::istringstream lines(contents());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "earlier");
    std::getline(lines, line);
    EXPECT_TRUE(is_record(line, "INFO: first")) << line;
    std::getline(lines, line);
    EXPECT_TRUE(is_record(line, "ERROR: second")) << line;
    std::getline(lines, line);
    EXPECT_EQ(line, "line");
    EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(EventLogFile, CreatesAMissingFile)
{
    EventLog{file()}.append(LogLevel::INFO, "text");
    EXPECT_TRUE(is_record(contents(), "INFO: text\n")) << contents();
}

TEST_F(EventLogFile, EmptyCutsTheFileOrCreatesIt)
{
    const EventLog log{file()};
    // empty creates a missing file; on an existing file it cuts the file to zero bytes.
    log.empty();
    EXPECT_TRUE(std::filesystem::exists(file()));
    write("old records\n");
    log.empty();
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);
}

TEST_F(EventLogFile, SurvivesAFileItCannotWrite)
{
    // Neither append nor empty may throw when the directory is missing, and neither may create
    // that directory.
    const EventLog in_missing_dir{dir_ / "missing" / "gridwick.log"};
    in_missing_dir.append(LogLevel::INFO, "lost");
    in_missing_dir.empty();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));

    // A directory standing at the file's path cannot be opened for writing; the append must return
    // quietly and leave the directory in place.
    std::filesystem::create_directory(file());
    EventLog{file()}.append(LogLevel::INFO, "lost");
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

TEST_F(EventLogFile, RecordsOfManyThreadsNeverInterleave)
{
    const EventLog log{file()};
    constexpr int threads = 8;
    constexpr int records = 1000;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&log, t] {
            // Each thread writes a distinct 2002-character text tagged with its index, so a record
            // mixed with another thread's bytes fails the check below.
            const std::string text = std::to_string(t) + ":" + std::string(2000, static_cast<char>('a' + t));
            for (int i = 0; i < records; ++i)
                log.append(LogLevel::INFO, text);
        });
    for (auto& writer : writers)
        writer.join();

    std::istringstream lines(contents());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Offset 28 holds the thread index: 22 characters of stamp frame plus 6 for "INFO: ".
        // Shorter lines get -1 and fail.
        const int t = line.size() > 28 ? line[28] - '0' : -1;
        ASSERT_TRUE(t >= 0 && t < threads &&
                    is_record(line, "INFO: " + std::to_string(t) + ":" + std::string(2000, static_cast<char>('a' + t))))
            << line.substr(0, 80);
    }
    // Every record must appear exactly once: 8 threads of 1000 appends give 8000 lines.
    EXPECT_EQ(count, threads * records);
}

#if !defined(_WIN32)
// The timestamp is the local time, not UTC: with the clock zone set 5:30
// ahead of UTC, the record's hour and minute are UTC's plus 5:30.
TEST_F(EventLogFile, StampsLocalTime)
{
    // The old value is copied before setenv because the pointer returned by getenv may not stay
    // valid once the environment changes.
    const char* const saved = std::getenv("TZ");
    const std::string saved_zone = saved ? saved : "";
    ::setenv("TZ", "XST-5:30", 1);
    ::tzset();

    // The clock is read before the append, so the record's second is either this one or the next.
    const std::time_t before = std::time(nullptr);
    EventLog{file()}.append(LogLevel::INFO, "now");

    // TZ is restored before any assertion, so a failure cannot leave the changed zone in place for
    // later tests.
    if (saved)
        ::setenv("TZ", saved_zone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    // Accept the second in which the record was made or the next one.
    bool matched = false;
    for (std::time_t t = before; t <= before + 1; ++t) {
        // Adding 5:30 to the epoch and formatting with gmtime_r gives the wall time of the fixed
        // zone, and this no longer depends on TZ being set.
        const std::time_t shifted = t + 5 * 3600 + 30 * 60;
        std::tm utc{};
        ::gmtime_r(&shifted, &utc);
        matched = matched || contents() == format_record(LogLevel::INFO, "now", utc);
    }
    EXPECT_TRUE(matched) << contents();
}
#endif

}  // namespace
}  // namespace gridwick
