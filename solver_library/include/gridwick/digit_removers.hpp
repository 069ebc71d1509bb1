#pragma once
// Candidate elimination by the given digits of each unit. Each pass returns
// a new list of 81 cells and leaves its input unchanged; each throws
// SolverError for a list shorter than 81.

#include <cstdint>
#include <vector>

#include "gridwick/cell.hpp"

namespace gridwick {

// Open cells with two or more candidates lose their row's given digits.
CellList remove_row_digits(const CellList& cells);

// Open cells with two or more candidates lose their column's given digits;
// given cells come out active.
CellList remove_column_digits(const CellList& cells);

// Open cells lose their box's given digits.
CellList remove_box_digits(const CellList& cells);

// `candidates` without any occurrence of `digit`, order kept.
std::vector<std::uint64_t> remove_digit(const std::vector<std::uint64_t>& candidates, std::uint64_t digit);

}  // namespace gridwick
