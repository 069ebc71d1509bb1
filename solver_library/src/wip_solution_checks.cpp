#include "gridwick/wip_solution_checks.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "grid_access.hpp"

namespace gridwick {
namespace {

void require_cell_of_grid(std::size_t index, const CellList& cells) {
    detail::require_grid_cells(cells);
    if (index >= cell_count) {
        throw SolverError("Cell index " + std::to_string(index) + " is outside the grid");
    }
}

// True when the current digit of cell `index` equals that of one of the
// first `count` cells of `unit`.
bool repeats_earlier_cell(std::size_t index, const detail::Unit& unit, std::size_t count, const CellList& cells) {
    const std::uint64_t digit = detail::current_digit(cells, index);
    return std::any_of(unit.begin(), std::next(unit.begin(), static_cast<std::ptrdiff_t>(count)),
                       [&](std::size_t other) { return detail::current_digit(cells, other) == digit; });
}

}  // namespace

// The search fills cells in index order, so only cells before `index` hold
// placed digits; the given digits after it were removed from its candidates
// by the elimination passes.
bool row_conflict(std::size_t index, const CellList& cells) {
    require_cell_of_grid(index, cells);
    const detail::Unit& row = detail::rows()[detail::row_of(index)];
    return repeats_earlier_cell(index, row, detail::column_of(index), cells);
}

bool column_conflict(std::size_t index, const CellList& cells) {
    require_cell_of_grid(index, cells);
    const detail::Unit& column = detail::columns()[detail::column_of(index)];
    return repeats_earlier_cell(index, column, detail::row_of(index), cells);
}

bool box_conflict(std::size_t index, const CellList& cells) {
    require_cell_of_grid(index, cells);
    const std::uint64_t digit = detail::current_digit(cells, index);
    const detail::Unit& box = detail::boxes()[detail::box_of(index)];
    return std::ranges::any_of(box, [&](std::size_t other) {
        const bool placed = other < index || (other > index && cells[other].given);
        return placed && detail::current_digit(cells, other) == digit;
    });
}

}  // namespace gridwick
