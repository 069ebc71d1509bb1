#pragma once
// The solver library's entry point.

#include <string>

#include "gridwick/cell.hpp"
#include "gridwick/message_sink.hpp"

namespace gridwick {

// The result of one solve; only the digits of Solved are meaningful.
struct SolveOutcome {
    enum class Kind { Solved, InvalidInitialGrid, NoSolution };

    Kind kind;
    DigitList digits;

    friend bool operator==(const SolveOutcome&, const SolveOutcome&) = default;
};

// Solves a grid text. Throws SolverError for a character other than a digit,
// a space or a line feed ("Not a digit") and for fewer than 81 digits; digits
// after the 81st play no part in the solve. The search's messages go to `sink`.
SolveOutcome solve_grid(const std::string& grid_text, const MessageSink& sink = write_to_stdout);

// The current digit of each active cell, 0 for an inactive one. Throws
// SolverError for an active cell whose choice selects no candidate.
DigitList cells_to_digits(const CellList& cells);

}  // namespace gridwick
