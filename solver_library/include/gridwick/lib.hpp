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

// Solves a grid text. Throws SolverError for a text that is not 81 digits
// (spaces and line feeds aside). The search's messages go to `sink`.
SolveOutcome solve_grid(const std::string& grid_text, const MessageSink& sink = write_to_stdout);

// The current digit of each active cell, 0 for an inactive one.
DigitList cells_to_digits(const CellList& cells);

}  // namespace gridwick
