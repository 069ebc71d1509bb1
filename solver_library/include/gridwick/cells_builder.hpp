#pragma once

#include "gridwick/cell.hpp"

namespace gridwick {

// One cell per digit: a given cell for 1..9, an open cell with 1..9 for 0.
CellList build_cells(DigitList digits);

// A deep copy of the first 81 cells; throws SolverError for a shorter list.
CellList copy_grid_cells(const CellList& cells);

}  // namespace gridwick
