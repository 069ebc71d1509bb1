#include "gridwick/lib.hpp"

#include "gridwick/cells_builder.hpp"
#include "gridwick/digit_removers.hpp"
#include "gridwick/initial_grid_checker.hpp"
#include "gridwick/solver.hpp"
#include "gridwick/string_digit_conversions.hpp"
#include "grid_access.hpp"

namespace gridwick {

SolveOutcome solve_grid(const std::string& grid_text, const MessageSink& sink) {
    using Kind = SolveOutcome::Kind;

    const DigitList digits = string_to_digits(grid_text);
    // Digits beyond the 81st are allowed: the checks and the search read the
    // first 81 only.
    detail::require_grid_digits(digits);

    // Both verdicts answer with the starting cells as digits: one 0 per digit
    // of the text, since no freshly built cell is active. Only the first 81
    // digits become cells; a cell per digit would let a long text of digits
    // (the server reads messages of up to 16 MB) cost gigabytes.
    const DigitList verdict_digits(digits.size(), 0);
    if (!check_initial_grid(digits)) return {Kind::InvalidInitialGrid, verdict_digits};

    const CellList start = build_cells(DigitList(digits.begin(), digits.begin() + cell_count));
    CellList narrowed = remove_box_digits(remove_column_digits(remove_row_digits(start)));
    const SearchResult search = solve_cells(narrowed, sink);
    if (!search.solved) return {Kind::NoSolution, verdict_digits};
    return {Kind::Solved, cells_to_digits(search.cells)};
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
