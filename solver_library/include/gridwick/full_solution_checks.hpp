#pragma once

#include "gridwick/cell.hpp"

namespace gridwick {

// True when the current digits of the first 81 cells form a sudoku solution.
bool check_full_solution(const CellList& cells);

}  // namespace gridwick
