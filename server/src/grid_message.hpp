#pragma once
// GridMessage, the one record exchanged over the WebSocket, and its JSON text.

#include <optional>
#include <string>
#include <string_view>

namespace gridwick {

struct GridMessage {
    std::string string_value;

    // The compact JSON text {"string_value":"..."}, with no whitespace.
    static std::string to_json(const GridMessage& message);

    // Reads a whole text that holds exactly one JSON value: an object with
    // exactly one member named string_value whose value is a string (other
    // members are checked and ignored), or an array of exactly one string.
    // Anything else yields nothing.
    static std::optional<GridMessage> from_json(std::string_view text);

    friend bool operator==(const GridMessage&, const GridMessage&) = default;
};

}  // namespace gridwick
