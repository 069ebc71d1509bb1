#include "gridwick/digit_removers.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "gridwick/cells_builder.hpp"
#include "grid_access.hpp"

namespace gridwick {
namespace {

using Candidates = std::vector<std::uint64_t>;

// The digits of the unit's given cells, in the unit's order.
Candidates given_digits(const detail::Unit& unit, const CellList& cells) {
    Candidates digits;
    for (const std::size_t index : unit) {
        const Cell& cell = cells[index];
        if (!cell.given) continue;
        if (cell.candidates.empty()) {
            throw SolverError("Given cell " + std::to_string(index) + " holds no digit");
        }
        digits.push_back(cell.candidates.front());
    }
    return digits;
}

// What remove_digit once per collected digit would leave, filtered in place:
// one pass and no new list per digit, which matters since every solve runs
// the three passes over all 81 cells.
Candidates without_digits(Candidates candidates, const Candidates& digits) {
    std::erase_if(candidates, [&digits](std::uint64_t c) { return std::ranges::find(digits, c) != digits.end(); });
    return candidates;
}

// The row and column passes differ only in their units and in whether the
// given cells come out active. An open cell with two or more candidates starts
// afresh (choice 0, inactive); one with a single candidate or none is left as
// it is, so these passes never take a cell's last candidate.
CellList remove_line_digits(const CellList& cells, std::span<const detail::Unit, grid_size> lines,
                            bool givens_active) {
    CellList result = copy_grid_cells(cells);
    for (const detail::Unit& line : lines) {
        const Candidates digits = given_digits(line, cells);
        for (const std::size_t index : line) {
            Cell& cell = result[index];
            if (cell.given) {
                cell.choice = 0;
                cell.active = givens_active;
            } else if (cell.candidates.size() >= 2) {
                cell.candidates = without_digits(std::move(cell.candidates), digits);
                cell.choice = 0;
                cell.active = false;
            }
        }
    }
    return result;
}

}  // namespace

CellList remove_row_digits(const CellList& cells) {
    return remove_line_digits(cells, detail::rows(), /*givens_active=*/false);
}

CellList remove_column_digits(const CellList& cells) {
    return remove_line_digits(cells, detail::columns(), /*givens_active=*/true);
}

// Unlike the line passes, this one narrows every open cell, however few
// candidates it has left, and touches no choice or flag. Boxes do not overlap
// and given cells never change, so narrowing one copy box by box gives what a
// fresh copy per box would.
CellList remove_box_digits(const CellList& cells) {
    CellList result = copy_grid_cells(cells);
    for (const detail::Unit& box : detail::boxes()) {
        const Candidates digits = given_digits(box, result);
        if (digits.empty()) continue;
        for (const std::size_t index : box) {
            Cell& cell = result[index];
            if (!cell.given) cell.candidates = without_digits(std::move(cell.candidates), digits);
        }
    }
    return result;
}

std::vector<std::uint64_t> remove_digit(const std::vector<std::uint64_t>& candidates, std::uint64_t digit) {
    std::vector<std::uint64_t> kept;
    kept.reserve(candidates.size());
    std::ranges::copy_if(candidates, std::back_inserter(kept), [digit](std::uint64_t c) { return c != digit; });
    return kept;
}

}  // namespace gridwick
