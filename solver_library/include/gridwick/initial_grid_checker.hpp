#pragma once

#include "gridwick/cell.hpp"

namespace gridwick {

// True when no row, column or box of the first 81 digits repeats a digit
// 1..9. Throws SolverError for a list shorter than 81.
bool check_initial_grid(const DigitList& digits);

}  // namespace gridwick
