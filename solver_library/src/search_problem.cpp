#include "search_problem.hpp"

#include "gridwick/errors.hpp"
#include "grid_access.hpp"

namespace gridwick::detail {
namespace {

DigitMask candidate_mask(const Cell& cell) {
    DigitMask mask = 0;
    for (const auto digit : cell.candidates) mask |= digit_bit(static_cast<unsigned>(digit));
    return mask;
}

}  // namespace

bool SearchProblem::is_sudoku() const {
    GridDigits digits{};
    for (int cell = 0; cell < 81; ++cell) {
        if (open[cell]) continue;
        if (given[cell] < 1 || given[cell] > 9) return false;
        digits[cell] = given[cell];
    }
    const UnitGivens givens = unit_givens(digits);
    if (givens.repeated) return false;
    for (int cell = 0; cell < 81; ++cell) {
        const auto& units = geometry.units_of[cell];
        const DigitMask peers = givens.digits[units[0]] | givens.digits[units[1]] | givens.digits[units[2]];
        if (open[cell] && (allowed[cell] & peers) != 0) return false;
    }
    return true;
}

void require_cell_model(const CellList& cells) {
    require_grid_cells(cells);
    for (std::size_t i = 0; i < cell_count; ++i) {
        const Cell& cell = cells[i];
        if (cell.given) {
            if (cell.candidates.size() != 1 || cell.choice != 0 || cell.candidates[0] < 1 || cell.candidates[0] > 9) {
                throw SolverError("A given cell must hold one digit 1 to 9 with choice 0");
            }
            continue;
        }
        std::uint64_t previous = 0;
        for (const auto digit : cell.candidates) {
            if (digit <= previous || digit > 9) throw SolverError("Candidates must be digits 1 to 9 in ascending order");
            previous = digit;
        }
    }
}

SearchProblem make_search_problem(const CellList& cells) {
    SearchProblem problem;
    for (int cell = 0; cell < 81; ++cell) {
        if (cells[cell].given) {
            problem.given[cell] = static_cast<std::uint8_t>(cells[cell].candidates[0]);
            continue;
        }
        problem.open[cell] = true;
        DigitMask allowed = candidate_mask(cells[cell]);
        // Cell 0 has no clash test. Every other open cell is compared with
        // the given cells before it in its row and column and with every
        // given cell of its box, but not with given cells after it in its
        // row or column outside its box.
        if (cell != 0) {
            for (const auto other : geometry.peers[cell]) {
                const bool compared = other < cell || box_of(other) == box_of(cell);
                if (cells[other].given && compared) {
                    allowed &= static_cast<DigitMask>(~digit_bit(static_cast<unsigned>(cells[other].candidates[0])));
                }
            }
        }
        problem.allowed[cell] = allowed;
    }
    return problem;
}

UnitGivens unit_givens(const GridDigits& grid) {
    // Each unit's digit bits are summed as well as joined: the two differ
    // exactly when a bit is added twice. No branch and no read-modify-write
    // of a unit per cell.
    std::array<unsigned, 9> column_sums{};
    std::array<unsigned, 9> columns{};
    std::array<unsigned, 3> box_sums{};
    std::array<unsigned, 3> boxes{};
    UnitGivens givens;
    unsigned repeats = 0;
    for (int row = 0; row < 9; ++row) {
        unsigned row_sum = 0;
        unsigned row_digits = 0;
        for (int column = 0; column < 9; ++column) {
            // Digit 0 sets bit 0 of the shifted mask, which the shift drops.
            const unsigned digit = (1u << grid[9 * row + column]) >> 1;
            row_sum += digit;
            row_digits |= digit;
            column_sums[column] += digit;
            columns[column] |= digit;
            box_sums[column / 3] += digit;
            boxes[column / 3] |= digit;
        }
        repeats |= row_sum ^ row_digits;
        givens.digits[row] = static_cast<DigitMask>(row_digits);
        if (row % 3 == 2) {
            for (int box = 0; box < 3; ++box) {
                repeats |= box_sums[box] ^ boxes[box];
                givens.digits[18 + row / 3 * 3 + box] = static_cast<DigitMask>(boxes[box]);
            }
            box_sums = {};
            boxes = {};
        }
    }
    for (int column = 0; column < 9; ++column) {
        repeats |= column_sums[column] ^ columns[column];
        givens.digits[9 + column] = static_cast<DigitMask>(columns[column]);
    }
    givens.repeated = repeats != 0;
    return givens;
}

bool is_ordinary_grid(const GridDigits& grid, const UnitGivens& givens) {
    for (int row = 0; row < 9; ++row) {
        const auto missing = static_cast<DigitMask>(all_digits & ~givens.digits[row]);
        if (missing == 0 || (missing & (missing - 1)) != 0) continue;  // not a row of eight given digits
        int cell = 9 * row;
        while (grid[cell] != 0) ++cell;
        const auto& units = geometry.units_of[cell];
        if ((givens.digits[units[1]] & ~givens.digits[units[2]] & missing) == 0) continue;
        // The column gives the digit outside the cell's box: the walk compares
        // them only when the given lies above (and the cell is not cell 0).
        int holder = column_of(cell);
        while (grid[holder] != digit_of(missing)) holder += 9;
        if (holder > cell || cell == 0) return false;
    }
    return true;
}

// The row pass takes the row's given digits from every open cell. The column
// pass takes the column's from open cells that still have two candidates or
// more, so the one open cell of a row that gives eight digits keeps its lone
// candidate. The box pass takes the box's from every open cell. Of the digits
// make_search_problem then takes, only those of given cells above such a
// lone cell (not cell 0) are not gone already.
SearchProblem grid_search_problem(const GridDigits& grid, const UnitGivens& givens) {
    SearchProblem problem;
    std::array<DigitMask, 9> above{};  // given digits of each column in the rows done
    for (int cell = 0; cell < 81; ++cell) {
        const auto& units = geometry.units_of[cell];
        if (grid[cell] != 0) {
            problem.given[cell] = grid[cell];
            above[column_of(cell)] |= digit_bit(grid[cell]);
            continue;
        }
        problem.open[cell] = true;
        const auto row_left = static_cast<DigitMask>(all_digits & ~givens.digits[units[0]]);
        DigitMask allowed = row_left & static_cast<DigitMask>(~givens.digits[units[2]]);
        if ((row_left & (row_left - 1)) != 0) {
            allowed &= static_cast<DigitMask>(~givens.digits[units[1]]);
        } else if (cell != 0) {
            allowed &= static_cast<DigitMask>(~above[column_of(cell)]);
        }
        problem.allowed[cell] = allowed;
    }
    return problem;
}

}  // namespace gridwick::detail
