// string_to_digits either returns one digit per digit character of the text
// or throws SolverError("Not a digit"), and only when some character is
// neither a digit, a space nor a line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gridwick/errors.hpp"
#include "gridwick/string_digit_conversions.hpp"

namespace {

bool is_accepted(char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool all_accepted = true;
    std::size_t digit_count = 0;
    for (char c : text) {
        all_accepted = all_accepted && is_accepted(c);
        digit_count += (c >= '0' && c <= '9') ? 1 : 0;
    }
    try {
        const gridwick::DigitList digits = gridwick::string_to_digits(text);
        if (!all_accepted || digits.size() != digit_count) std::abort();
        std::size_t next = 0;
        for (char c : text) {
            if (c >= '0' && c <= '9' && digits[next++] != static_cast<std::uint64_t>(c - '0')) std::abort();
        }
    } catch (const gridwick::SolverError& error) {
        if (all_accepted || std::string(error.what()) != "Not a digit") std::abort();
    }
    return 0;
}
