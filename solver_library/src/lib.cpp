#include "gridwick/lib.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "gridwick/errors.hpp"
#include "grid_access.hpp"
#include "search_engine.hpp"
#include "search_messages.hpp"

// solve_grid takes the short way from the text to the engine: it reads the
// digits into a fixed array, checks the givens and builds the search problem
// by unit masks, where the library's modules build lists of cells and pass
// them through the elimination passes. The answer, the messages and the
// failures are the same; the tests hold the two ways against each other. The
// one allocation is the outcome's digit list.

namespace gridwick {
namespace {

using detail::GridDigits;

// The first 81 digits of a grid text and the number of digits it holds.
struct GridText {
    GridDigits digits{};
    std::size_t count = 0;
};

GridText read_grid_text(const std::string& text) {
    GridText grid;
    // Most texts are 81 digits alone: read them without a branch per byte.
    if (text.size() == cell_count) {
        unsigned outside = 0;
        for (std::size_t cell = 0; cell < cell_count; ++cell) {
            const auto digit = static_cast<std::uint8_t>(text[cell] - '0');
            outside |= digit > 9 ? 1u : 0u;
            grid.digits[cell] = digit;
        }
        grid.count = cell_count;
        if (outside == 0) return grid;
        grid = GridText{};
    }
    // Byte by byte: every byte of a non-ASCII character is refused like any
    // other character outside the accepted set.
    for (const char ch : text) {
        if (ch == ' ' || ch == '\n') continue;
        if (ch < '0' || ch > '9') throw SolverError("Not a digit");
        if (grid.count < cell_count) grid.digits[grid.count] = static_cast<std::uint8_t>(ch - '0');
        ++grid.count;
    }
    if (grid.count < cell_count) throw SolverError("Expected 81 digits, found " + std::to_string(grid.count));
    return grid;
}

// True when every unit holds each digit once: 81 digits 1..9 that repeat
// none in any unit.
bool is_full_solution(const GridDigits& digits) {
    if (std::find(digits.begin(), digits.end(), 0) != digits.end()) return false;
    return !detail::unit_givens(digits).repeated;
}

}  // namespace

SolveOutcome solve_grid(const std::string& grid_text, const MessageSink& sink) {
    using Kind = SolveOutcome::Kind;

    const GridText grid = read_grid_text(grid_text);
    // Both verdicts answer with the starting cells as digits: one 0 per digit
    // of the text, since no freshly built cell is active. Digits beyond the
    // 81st play no other part.
    const auto verdict = [&grid](Kind kind) { return SolveOutcome{kind, DigitList(grid.count, 0)}; };

    const detail::UnitGivens givens = detail::unit_givens(grid.digits);
    if (givens.repeated) return verdict(Kind::InvalidInitialGrid);

    // Almost every grid is an ordinary sudoku, whose solutions need no check.
    const bool ordinary = detail::is_ordinary_grid(grid.digits, givens);
    const std::optional<detail::Assignment> assignment =
        ordinary ? detail::smallest_sudoku_solution(grid.digits)
                 : detail::smallest_assignment(detail::grid_search_problem(grid.digits, givens));
    if (!assignment) {
        detail::tell(sink, detail::no_solution_message);
        return verdict(Kind::NoSolution);
    }
    GridDigits solution = grid.digits;
    for (std::size_t cell = 0; cell < cell_count; ++cell) solution[cell] |= (*assignment)[cell];
    // The others keep a lone candidate against a given cell below it; the
    // walk completes them, and the full check rejects the result.
    if (!ordinary && !is_full_solution(solution)) {
        detail::tell(sink, detail::rejected_solution_message);
        return verdict(Kind::NoSolution);
    }
    return {Kind::Solved, DigitList(solution.begin(), solution.end())};
}

DigitList cells_to_digits(const CellList& cells) {
    DigitList digits;
    digits.reserve(cells.size());
    for (std::size_t index = 0; index < cells.size(); ++index) {
        digits.push_back(cells[index].active ? detail::current_digit(cells, index) : 0);
    }
    return digits;
}

}  // namespace gridwick
