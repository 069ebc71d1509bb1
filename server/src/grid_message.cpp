#include "grid_message.hpp"

#include <cstddef>
#include <utility>

#include <nlohmann/json.hpp>

namespace gridwick {

namespace {

using json = nlohmann::json;

void append_json_string(std::string& out, std::string_view value)
{
    static constexpr char hex_digits[] = "0123456789abcdef";
    out += '"';
    for (const char c : value) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex_digits[(c >> 4) & 0xf];
                out += hex_digits[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Follows the parser's events and accepts exactly the two shapes of a
// GridMessage. Returning false from an event stops the parse at once.
class GridMessageReader final : public nlohmann::json_sax<json> {
public:
    // The string_value, once the parse has succeeded.
    std::string take_value() { return std::move(value_); }

    bool null() override { return accepts_other_value(); }
    bool boolean(bool) override { return accepts_other_value(); }
    bool number_integer(number_integer_t) override { return accepts_other_value(); }
    bool number_unsigned(number_unsigned_t) override { return accepts_other_value(); }
    bool number_float(number_float_t, const string_t&) override { return accepts_other_value(); }
    bool binary(binary_t&) override { return false; }

    bool string(string_t& text) override
    {
        if (depth_ != 1 || !awaiting_value_)
            return accepts_other_value();
        awaiting_value_ = false;
        have_value_ = true;
        value_ = std::move(text);
        return true;
    }

    bool start_object(std::size_t) override
    {
        if (depth_ == 0)
            shape_ = Shape::object;
        else if (!accepts_other_value())
            return false;
        ++depth_;
        return true;
    }

    bool key(string_t& name) override
    {
        if (depth_ != 1)
            return true;
        if (name != "string_value")
            return true;
        if (have_value_)
            return false;  // a second string_value member
        awaiting_value_ = true;
        return true;
    }

    bool end_object() override
    {
        --depth_;
        return depth_ != 0 || have_value_;
    }

    bool start_array(std::size_t) override
    {
        if (depth_ == 0) {
            shape_ = Shape::array;
            awaiting_value_ = true;
        } else if (!accepts_other_value()) {
            return false;
        }
        ++depth_;
        return true;
    }

    bool end_array() override
    {
        --depth_;
        return depth_ != 0 || have_value_;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    enum class Shape { none, object, array };

    // Whether a value other than the awaited string is allowed here: yes
    // within another member's value, at any depth; no as the whole text, in
    // place of the string_value string, or inside the array form.
    bool accepts_other_value()
    {
        if (depth_ == 0 || awaiting_value_)
            return false;
        return !(depth_ == 1 && shape_ == Shape::array);
    }

    Shape shape_ = Shape::none;
    std::size_t depth_ = 0;
    bool awaiting_value_ = false;  // the next value at depth 1 is ours
    bool have_value_ = false;
    std::string value_;
};

}  // namespace

std::string GridMessage::to_json(const GridMessage& message)
{
    std::string text = "{\"string_value\":";
    append_json_string(text, message.string_value);
    text += '}';
    return text;
}

std::optional<GridMessage> GridMessage::from_json(std::string_view text)
{
    // The parser skips a leading byte-order mark and takes a NUL byte for the
    // end of the input; neither is JSON whitespace, so both fail here.
    if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos)
        return std::nullopt;

    GridMessageReader reader;
    if (!json::sax_parse(text, &reader))
        return std::nullopt;
    return GridMessage{reader.take_value()};
}

}  // namespace gridwick
