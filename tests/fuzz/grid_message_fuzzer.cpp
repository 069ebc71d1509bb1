// GridMessage::from_json on arbitrary text: it never crashes, it accepts
// exactly the texts that a plain nlohmann::json::parse reading judges to be a
// GridMessage, with the same value, and an accepted value reads back
// unchanged from its to_json text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "grid_message.hpp"

namespace {

using json = nlohmann::json;

[[noreturn]] void fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "grid_message_fuzzer: %s\ninput (%zu bytes): %.*s\n", what, text.size(),
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

// The GridMessage that a whole parse of `text` finds, if any: an array of one
// string, or an object with exactly one member named string_value, whose
// value is a string.
std::optional<std::string> expected_value(std::string_view text)
{
    // The parser skips a leading byte-order mark and stops at a NUL byte;
    // neither belongs to a JSON text.
    if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos)
        return std::nullopt;

    // A parsed object keeps one of two equal member names; count them as read.
    int top_level_names = 0;
    const json::parser_callback_t count_names = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed == "string_value")
            ++top_level_names;
        return true;
    };
    const json value = json::parse(text, count_names, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    if (value.is_array() && value.size() == 1 && value[0].is_string())
        return value[0].get<std::string>();
    if (value.is_object() && top_level_names == 1 && value.at("string_value").is_string())
        return value.at("string_value").get<std::string>();
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<gridwick::GridMessage> read = gridwick::GridMessage::from_json(text);
    const std::optional<std::string> expected = expected_value(text);

    if (read.has_value() != expected.has_value())
        fail(read ? "accepted a text that is no GridMessage" : "refused a GridMessage", text);
    if (!read)
        return 0;
    if (read->string_value != *expected)
        fail("read another value than the parser", text);

    const std::string written = gridwick::GridMessage::to_json(*read);
    if (gridwick::GridMessage::from_json(written) != read)
        fail("a written message does not read back", text);
    if (json::parse(written, nullptr, false) != json{{"string_value", read->string_value}})
        fail("a written message is not the JSON of its value", text);
    return 0;
}
