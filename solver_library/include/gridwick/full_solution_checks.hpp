#pragma once

#include "gridwick/cell.hpp"

namespace gridwick {

// True when the current digits of the first 81 cells form a sudoku solution,
// whatever their flags. Throws SolverError for a list shorter than 81 or a
// cell whose choice selects no candidate.
bool check_full_solution(const CellList& cells);

}  // namespace gridwick
