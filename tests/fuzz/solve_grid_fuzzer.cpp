// solve_grid on arbitrary text: a text of at least 81 digits (spaces and line
// feeds aside) always ends with an outcome; any other text fails with
// SolverError. The outcome is InvalidInitialGrid exactly when a digit repeats
// among the first 81 in a row, column or box; a Solved outcome is a valid grid
// that keeps every given digit, and the other two carry one 0 per digit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gridwick/errors.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/string_digit_conversions.hpp"

namespace {

void discard(std::string_view) {}

// The k-th cell (0..8) of row, column and box `unit` (0..8), in that order.
std::array<std::size_t, 3> unit_cells(std::size_t unit, std::size_t k) {
    return {unit * 9 + k, k * 9 + unit, (unit / 3 * 3 + k / 3) * 9 + unit % 3 * 3 + k % 3};
}

bool repeats_a_digit(const gridwick::DigitList& digits) {
    for (std::size_t unit = 0; unit < 9; ++unit) {
        for (std::size_t kind = 0; kind < 3; ++kind) {
            std::array<int, 10> seen{};
            for (std::size_t k = 0; k < 9; ++k) {
                const std::uint64_t d = digits[unit_cells(unit, k)[kind]];
                if (d != 0 && seen[d]++ != 0) return true;
            }
        }
    }
    return false;
}

bool is_solution(const gridwick::DigitList& digits) {
    if (digits.size() != gridwick::cell_count) return false;
    for (std::size_t unit = 0; unit < 9; ++unit) {
        for (std::size_t kind = 0; kind < 3; ++kind) {
            std::array<int, 10> seen{};
            for (std::size_t k = 0; k < 9; ++k) {
                const std::uint64_t d = digits[unit_cells(unit, k)[kind]];
                if (d < 1 || d > 9 || seen[d]++ != 0) return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gridwick::DigitList given;
    try {
        given = gridwick::string_to_digits(text);
    } catch (const gridwick::SolverError&) {
        given.clear();
    }
    try {
        const gridwick::SolveOutcome outcome = gridwick::solve_grid(text, discard);
        if (given.size() < gridwick::cell_count) std::abort();  // must have failed
        using Kind = gridwick::SolveOutcome::Kind;
        if ((outcome.kind == Kind::InvalidInitialGrid) != repeats_a_digit(given)) std::abort();
        if (outcome.kind == Kind::Solved) {
            if (!is_solution(outcome.digits)) std::abort();
            for (std::size_t i = 0; i < gridwick::cell_count; ++i) {
                if (given[i] != 0 && given[i] != outcome.digits[i]) std::abort();
            }
        } else if (outcome.digits != gridwick::DigitList(given.size(), 0)) {
            std::abort();
        }
    } catch (const gridwick::SolverError&) {
        if (given.size() >= gridwick::cell_count) std::abort();  // a well-formed grid never fails
    }
    return 0;
}
