#pragma once
// Clash tests of the search: does the current digit of cell `index` repeat
// one of the cells the test considers? Each throws SolverError for an index
// outside the grid, a list shorter than 81 or a cell it reads whose choice
// selects no candidate.

#include <cstddef>

#include "gridwick/cell.hpp"

namespace gridwick {

// Cells to the left of `index` in its row.
bool row_conflict(std::size_t index, const CellList& cells);

// Cells above `index` in its column.
bool column_conflict(std::size_t index, const CellList& cells);

// Cells of its box before `index`, and given cells of its box after it.
bool box_conflict(std::size_t index, const CellList& cells);

}  // namespace gridwick
