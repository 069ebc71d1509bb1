#pragma once

#include <string>

#include "gridwick/cell.hpp"

namespace gridwick {

// Reads a grid text: '0'..'9' append a digit, spaces and line feeds are
// skipped, anything else throws SolverError("Not a digit"). Counts nothing.
DigitList string_to_digits(const std::string& text);

}  // namespace gridwick
