#include "gridwick/initial_grid_checker.hpp"

#include <algorithm>
#include <array>

#include "grid_access.hpp"

namespace gridwick {
namespace {

// True when a digit 1..9 occurs twice in the unit. Empty cells (0) may
// repeat; values above 9 cannot come from a grid text and are not counted.
bool repeats_a_digit(const detail::Unit& unit, const DigitList& digits) {
    std::array<bool, 10> seen{};
    for (const std::size_t index : unit) {
        const std::uint64_t digit = digits[index];
        if (digit == 0 || digit > 9) continue;
        if (seen[digit]) return true;
        seen[digit] = true;
    }
    return false;
}

}  // namespace

bool check_initial_grid(const DigitList& digits) {
    detail::require_grid_digits(digits);
    return std::ranges::none_of(detail::geometry.units,
                                [&](const detail::Unit& unit) { return repeats_a_digit(unit, digits); });
}

}  // namespace gridwick
