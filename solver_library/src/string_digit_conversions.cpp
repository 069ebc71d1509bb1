#include "gridwick/string_digit_conversions.hpp"

#include "gridwick/errors.hpp"

namespace gridwick {

DigitList string_to_digits(const std::string& text) {
    DigitList digits;
    digits.reserve(text.size());
    // Byte by byte: every byte of a non-ASCII character is refused like any
    // other character outside the accepted set.
    for (const char ch : text) {
        if (ch == ' ' || ch == '\n') continue;
        if (ch < '0' || ch > '9') throw SolverError("Not a digit");
        digits.push_back(static_cast<std::uint64_t>(ch - '0'));
    }
    return digits;
}

}  // namespace gridwick
