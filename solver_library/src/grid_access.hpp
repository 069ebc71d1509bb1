#pragma once
// How the modules of the library find their way round a grid: its geometry,
// and the checked reads that keep a short list or a cell without a current
// digit from being read past its end.

#include <cstddef>
#include <cstdint>
#include <string>

#include "gridwick/cell.hpp"
#include "gridwick/errors.hpp"
#include "grid_geometry.hpp"

namespace gridwick::detail {

// Throws SolverError unless the list holds a whole grid (extra entries are
// allowed and ignored by every reader).
inline void require_grid_digits(const DigitList& digits) {
    if (digits.size() < cell_count) {
        throw SolverError("Expected 81 digits, found " + std::to_string(digits.size()));
    }
}

inline void require_grid_cells(const CellList& cells) {
    if (cells.size() < cell_count) {
        throw SolverError("Expected 81 cells, found " + std::to_string(cells.size()));
    }
}

// The digit cell `index` holds at the moment; throws SolverError when its
// choice selects no candidate.
inline std::uint64_t current_digit(const CellList& cells, std::size_t index) {
    const Cell& cell = cells[index];
    if (cell.choice >= cell.candidates.size()) {
        throw SolverError("Cell " + std::to_string(index) + " holds no digit");
    }
    return cell.candidates[cell.choice];
}

}  // namespace gridwick::detail
