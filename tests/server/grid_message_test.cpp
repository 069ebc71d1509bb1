/*
 * Tests GridMessage's JSON form. to_json writes a compact object with one string_value member.
 * from_json accepts either that object or a one-element array of a string, and returns nullopt for
 * anything else. The reader cases cover whitespace, extra members, escapes, surrogate pairs, deep
 * nesting and the strict refusal of malformed or non-UTF-8 text. Two tests run every file of the
 * JSON test suite: once nested as a member beside string_value, and once as the whole message
 * checked against a plain nlohmann parse.
 */
#include "grid_message.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_data.hpp"

namespace gridwick {

// This overload sits in GridMessage's own namespace so googletest finds it by argument-dependent
// lookup and prints a failing message as its quoted value.
void PrintTo(const GridMessage& message, std::ostream* out)
{
    *out << "GridMessage" << testing::PrintToString(message.string_value);
}

namespace {

using namespace std::string_literals;

std::string json_of(const std::string& value)
{
    // The braces build a GridMessage whose string_value is value.
    return GridMessage::to_json({value});
}

TEST(GridMessageWriter, WritesTheCompactForm)
{
    EXPECT_EQ(json_of("FAILURE"), R"({"string_value":"FAILURE"})");
    // The framing around the value is 19 characters, so the 20-character INVALID_INITIAL_GRID
    // gives 39 and 81 digits give 100.
    EXPECT_EQ(json_of("INVALID_INITIAL_GRID").size(), 39u);
    EXPECT_EQ(json_of(std::string(81, '5')).size(), 100u);
    EXPECT_EQ(json_of(""), R"({"string_value":""})");
}

TEST(GridMessageWriter, EscapesOnlyWhatJsonRequires)
{
    // Only the quote, the backslash and control characters below 0x20 are escaped, using the short
    // forms where JSON has them. Slash, DEL and multi-byte UTF-8 pass through unchanged. The s
    // suffix keeps the embedded NUL in its string.
    const struct {
        std::string value;
        std::string written;
    } cases[] = {
        {"\"", R"(\")"},
        {"\\", R"(\\)"},
        {"\b\t\n\f\r", R"(\b\t\n\f\r)"},
        {"\x01", R"(\u0001)"},
        {"\x1f", R"(\u001f)"},
        {"\0"s, R"(\u0000)"},
        {"/", "/"},
        {"\x7f", "\x7f"},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_of(c.value), R"({"string_value":")" + c.written + R"("})") << c.written;
}

TEST(GridMessageWriter, ReadsBackEveryAsciiCharacter)
{
    std::string value;
    // All 128 ASCII codes, NUL and every control character included, must survive a write followed
    // by a read.
    for (int c = 0; c < 128; ++c)
        value += static_cast<char>(c);
    EXPECT_EQ(GridMessage::from_json(json_of(value)), GridMessage{value});
}

// Pairs a text with the value that from_json must read from it.
struct Accepted {
    std::string text;
    std::string value;
};

TEST(GridMessageReader, AcceptsBothFormsAndIgnoresOtherMembers)
{
    // Also accepted: whitespace around the JSON, other members of any type, names that differ only
    // in case, string_value nested in other members, repeated other names, an escaped name that
    // decodes to string_value, and a number too large for any integer type.
    const Accepted cases[] = {
        {R"({"string_value":"123"})", "123"},
        {R"(["X"])", "X"},
        {" \t\r\n{ \"string_value\" : \"1\" } \n\r\t ", "1"},
        {"\n[ \"a\" ]\n", "a"},
        {R"({"string_value":""})", ""},
        {R"({"a":1,"string_value":"v","b":[{"c":[null,true,false,-1.5e3,"s",{}]}],"d":{}})", "v"},
        {R"({"String_Value":1,"string_value":"v","STRING_VALUE":null})", "v"},
        {R"({"x":{"string_value":1},"string_value":"v","y":{"string_value":"w"}})", "v"},
        {R"({"a":1,"a":2,"string_value":"v"})", "v"},
        {R"({"string\u005fvalue":"v"})", "v"},
        {R"({"a":12345678901234567890123456789,"string_value":"v"})", "v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridMessage::from_json(c.text), GridMessage{c.value}) << c.text;
}

TEST(GridMessageReader, UnescapesTheValue)
{
    const Accepted cases[] = {
        {R"(["\u0058"])", "X"},
        {R"(["\"\\\/\b\f\n\r\t"])", "\"\\/\b\f\n\r\t"},
        {R"(["\u00e9\u20AC"])", "\xC3\xA9\xE2\x82\xAC"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
        {R"(["\u0000"])", "\0"s},
        {"[\"\xC3\xA9\xF0\x9F\x98\x80\x7f\"]", "\xC3\xA9\xF0\x9F\x98\x80\x7f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridMessage::from_json(c.text), GridMessage{c.value}) << c.text;
}

TEST(GridMessageReader, RejectsEverythingElse)
{
    // Among the refusals: a repeated string_value even when both values are equal, comments, a
    // byte-order mark, a form feed or NUL after the value, a raw tab or line feed inside a string,
    // unpaired surrogates even in member names, and invalid, overlong, surrogate-encoding or
    // truncated UTF-8.
    const std::string rejected[] = {
        // nothing, or not an object or array
        "", " \t\r\n", "X", R"("abc")", "123", "null", "true",
        // no string_value, or two
        "{}", R"({"a":"b"})", R"({"String_Value":"v"})", R"({"x":{"string_value":"v"}})",
        R"({"string_value":"a","string_value":"a"})", R"({"string_value":"a","string_value":1})",
        // string_value that is no string
        R"({"string_value":1})", R"({"string_value":null})", R"({"string_value":true})",
        R"({"string_value":["a"]})", R"({"string_value":{"a":"b"}})",
        // broken objects
        R"({string_value:"a"})", R"({"string_value" "a"})", R"({"string_value":"a",})",
        R"({"a":1 "string_value":"a"})", R"({,"string_value":"a"})", R"({1:"a"})",
        R"({'string_value':'a'})", R"({"a":NaN,"string_value":"v"})", R"({"a":01,"string_value":"v"})",
        R"({"a":[1,],"string_value":"v"})",
        // arrays other than one string
        "[]", R"(["a","b"])", "[1]", "[null]", R"([["a"]])", R"(["a",])", R"([{"string_value":"a"}])",
        // anything after the value
        R"({"string_value":"a"}x)", R"({"string_value":"a"}{})", R"(["a"]])", R"(["a"] ["b"])",
        "{\"string_value\":\"a\"}\f", "{\"string_value\":\"a\"}\xC2\xA0",
        "{\"string_value\":\"a\"}\0"s, "{\"string_value\":\"a\"}\0{}"s,
        R"({"string_value":"a"} // note)", R"(/* note */{"string_value":"a"})",
        // anything before it
        "\xEF\xBB\xBF{\"string_value\":\"a\"}", "\f[\"a\"]",
        // incomplete
        "{", "[", R"({"string_value":)", R"({"string_value":"a")", R"({"string_value":"a)", R"(["a")",
        // control characters and escapes
        "[\"a\tb\"]", "[\"a\nb\"]", "{\"a\":\"\x01\",\"string_value\":\"v\"}", "[\"\0\"]"s,
        R"(["\x"])", R"(["\u12"])", R"(["\U0058"])", R"(["\'"])", R"(["\a"])",
        // unpaired surrogates, in the value or in a member name
        R"(["\ud800"])", R"(["\udc00"])", R"(["\ud800\u0041"])", R"(["\ude00\ud83d"])",
        R"({"\ud800":1,"string_value":"v"})",
        // text that is no UTF-8
        "[\"\xff\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xE2\x82\"]",
    };
    for (const auto& text : rejected)
        EXPECT_EQ(GridMessage::from_json(text), std::nullopt) << text;
}

TEST(GridMessageReader, TakesDeepNestingAndLongValues)
{
    // 100000 levels of brackets in an ignored member must still be accepted, and a value of 1 MiB
    // must come back whole.
    const std::size_t depth = 100000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(GridMessage::from_json(R"({"a":)" + nested + R"(,"string_value":"v"})"),
              GridMessage{"v"});

    const std::string long_value(1 << 20, '7');
    EXPECT_EQ(GridMessage::from_json("[\"" + long_value + "\"]"), GridMessage{long_value});
}

// Every value of the JSON test suite is accepted as a member beside
// string_value, and every text the suite rejects fails there as well.
TEST(GridMessageReader, AgreesWithTheJsonTestSuite)
{
    // Files named y_ hold valid JSON and files named n_ invalid JSON; the others, whose outcome
    // the suite leaves open, are skipped here.
    const std::filesystem::path suite = test::data_path("JSONTestSuite/test_parsing");

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        const bool must_accept = name.starts_with("y_");
        if (!must_accept && !name.starts_with("n_"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string value{std::istreambuf_iterator<char>(in), {}};
        // The file's bytes become the value of a member ahead of string_value. A valid value
        // leaves the message readable as "v", and an invalid one spoils the whole text.
        const auto read = GridMessage::from_json(R"({"member":)" + value + R"(,"string_value":"v"})");
        if (must_accept)
            EXPECT_EQ(read, GridMessage{"v"}) << name;
        else
            EXPECT_EQ(read, std::nullopt) << name;
        ++files;
    }
    // Keeps an empty directory from letting the test pass without checking anything.
    EXPECT_GT(files, 0);
}

std::string read_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The value a plain JSON parse finds in `text` when it is a one-element array
// of a string or an object whose one member is the string string_value.
std::optional<std::string> plainly_read_value(const std::string& text)
{
    // Parsing without exceptions yields a discarded value on bad input, and no check below matches
    // it. size() == 1 requires string_value to be the only member.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_array() && value.size() == 1 && value[0].is_string())
        return value[0].get<std::string>();
    if (value.is_object() && value.size() == 1 && value.contains("string_value") &&
        value["string_value"].is_string())
        return value["string_value"].get<std::string>();
    return std::nullopt;
}

// Each file of the JSON test suite as a whole message: what the suite
// rejects fails; a valid message reads the value a plain parse gives; the
// texts the suite leaves open are read or refused, and an unpaired surrogate
// is always refused.
TEST(GridMessageReader, ReadsTheJsonTestSuiteFilesAsMessages)
{
    const std::filesystem::path suite = test::data_path("JSONTestSuite/test_parsing");

    int messages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        const std::string text = read_file(entry.path());
        const auto read = GridMessage::from_json(text);
        // n_ texts must be refused, and so must i_ texts about surrogates; other i_ texts may go
        // either way.
        if (name.starts_with("n_")) {
            EXPECT_EQ(read, std::nullopt) << name;
        } else if (name.starts_with("i_") && name.find("surrogate") != std::string::npos) {
            EXPECT_EQ(read, std::nullopt) << name;
        } else if (name.starts_with("y_")) {
            // Only y_ files that plainly form a message are compared and counted; other valid JSON
            // is not checked here.
            if (const auto value = plainly_read_value(text)) {
                EXPECT_EQ(read, GridMessage{*value}) << name;
                ++messages;
            }
        }
    }
    // At least one suite file must be a real message, so the comparison never runs empty.
    EXPECT_GT(messages, 0);
}

}  // namespace
}  // namespace gridwick
