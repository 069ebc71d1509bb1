/*
 * Builds starting cells from a digit list, and copies the first 81 cells of a list.
 */
#include "gridwick/cells_builder.hpp"

#include <iterator>

#include "grid_access.hpp"

namespace gridwick {

CellList build_cells(DigitList digits) {
    CellList cells;
    cells.reserve(digits.size());
    for (const std::uint64_t digit : digits) {
        // A 0 opens a cell on all nine candidates; any other value, unchecked for range, becomes a
        // given holding only it.
        if (digit == 0) {
            cells.push_back(Cell{.candidates = {1, 2, 3, 4, 5, 6, 7, 8, 9}});
        } else {
            cells.push_back(Cell{.candidates = {digit}, .given = true});
        }
    }
    return cells;
}

CellList copy_grid_cells(const CellList& cells) {
    detail::require_grid_cells(cells);
    // The check above ensures at least 81 entries; any beyond them are dropped.
    const auto grid_end = std::next(cells.begin(), cell_count);
    return CellList(cells.begin(), grid_end);
}

}  // namespace gridwick
