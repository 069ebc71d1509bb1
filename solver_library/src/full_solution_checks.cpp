#include "gridwick/full_solution_checks.hpp"

#include <algorithm>
#include <array>

#include "grid_access.hpp"

namespace gridwick {
namespace {

// The current digit of every cell.
using CurrentDigits = std::array<std::uint64_t, cell_count>;

// Nine digits that are each 1..9 and pairwise different are exactly 1..9.
bool holds_each_digit_once(const detail::Unit& unit, const CurrentDigits& digits) {
    std::array<bool, 10> seen{};
    for (const std::size_t index : unit) {
        const std::uint64_t digit = digits[index];
        if (digit < 1 || digit > 9 || seen[digit]) return false;
        seen[digit] = true;
    }
    return true;
}

}  // namespace

bool check_full_solution(const CellList& cells) {
    detail::require_grid_cells(cells);
    // The current digits count whatever the cells' flags say.
    CurrentDigits digits{};
    for (std::size_t index = 0; index < cell_count; ++index) {
        digits[index] = detail::current_digit(cells, index);
    }
    return std::ranges::all_of(detail::geometry.units,
                               [&](const detail::Unit& unit) { return holds_each_digit_once(unit, digits); });
}

}  // namespace gridwick
