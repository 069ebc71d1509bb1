#pragma once
// The solve exchange: one grid text in, one solver call, one reply out.

#include <string>

#include "gridwick/lib.hpp"

namespace gridwick {

// Solves `grid_text` as received, logs the outcome and returns the reply
// GridMessage as JSON text. A SolverError from the solver passes through.
std::string handle_solve_request(const std::string& grid_text);

// The INFO record of an outcome: two lines, the second one the solution as a
// bracketed list, or the grid text in quotes.
std::string outcome_record(const std::string& grid_text, const SolveOutcome& outcome);

// The reply's string_value: the solution digits, "INVALID_INITIAL_GRID" or
// "FAILURE".
std::string reply_value(const SolveOutcome& outcome);

}  // namespace gridwick
