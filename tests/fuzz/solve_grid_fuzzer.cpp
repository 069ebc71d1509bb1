// solve_grid on arbitrary text: a text of at least 81 digits (spaces and line
// feeds aside) always ends with an outcome, and a Solved outcome is a valid
// grid that keeps every given digit; any other text fails with SolverError.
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

bool is_solution(const gridwick::DigitList& digits) {
    if (digits.size() != gridwick::cell_count) return false;
    for (std::size_t unit = 0; unit < 9; ++unit) {
        std::array<int, 10> row{}, column{}, box{};
        for (std::size_t k = 0; k < 9; ++k) {
            const std::size_t box_cell = (unit / 3 * 3 + k / 3) * 9 + unit % 3 * 3 + k % 3;
            for (auto [seen, index] : {std::pair{&row, unit * 9 + k}, std::pair{&column, k * 9 + unit},
                                       std::pair{&box, box_cell}}) {
                const std::uint64_t d = digits[index];
                if (d < 1 || d > 9 || (*seen)[d]++ != 0) return false;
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
        if (outcome.kind == gridwick::SolveOutcome::Kind::Solved) {
            if (!is_solution(outcome.digits)) std::abort();
            for (std::size_t i = 0; i < gridwick::cell_count; ++i) {
                if (given[i] != 0 && given[i] != outcome.digits[i]) std::abort();
            }
        }
    } catch (const gridwick::SolverError&) {
        if (given.size() >= gridwick::cell_count) std::abort();  // a well-formed grid never fails
    }
    return 0;
}
