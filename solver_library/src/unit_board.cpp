#include "unit_board.hpp"

#include <bit>

#include "grid_geometry.hpp"

namespace gridwick::detail {
namespace {

constexpr DigitMask lowest_digit(DigitMask digits) { return digits & static_cast<DigitMask>(-digits); }
constexpr bool is_single(DigitMask digits) { return digits != 0 && (digits & (digits - 1)) == 0; }

// Digit counts of every mask. Targets without a popcount instruction (the
// x86-64 baseline) turn std::popcount into a library call.
constexpr std::array<std::uint8_t, 512> digit_counts = [] {
    std::array<std::uint8_t, 512> counts{};
    for (int mask = 1; mask < 512; ++mask) counts[mask] = static_cast<std::uint8_t>(counts[mask >> 1] + (mask & 1));
    return counts;
}();
constexpr int count_digits(DigitMask digits) { return digit_counts[digits & all_digits]; }

// The cells of every unit that shares a cell with `cell`, less the cell.
constexpr std::array<std::array<std::uint64_t, 2>, cell_count> peer_words = [] {
    std::array<std::array<std::uint64_t, 2>, cell_count> words{};
    for (int cell = 0; cell < 81; ++cell) {
        for (const int peer : geometry.peers[cell]) words[cell][peer >> 6] |= std::uint64_t{1} << (peer & 63);
    }
    return words;
}();

}  // namespace

GridDigits UnitBoard::grid_of(const Solution& solution) {
    GridDigits digits{};
    for (int cell = 0; cell < 81; ++cell) {
        if (solution[cell] != 0) digits[cell] = static_cast<std::uint8_t>(digit_of(solution[cell]));
    }
    return digits;
}

int UnitBoard::CellSet::lowest() const {
    if (words_[0] != 0) return std::countr_zero(words_[0]);
    if (words_[1] != 0) return 64 + std::countr_zero(words_[1]);
    return -1;
}

UnitBoard::UnitBoard(const SearchProblem& problem) {
    for (int cell = 0; cell < 81; ++cell) {
        if (!problem.open[cell]) continue;
        cells_[cell] = problem.allowed[cell] & all_digits;
        if (cells_[cell] == 0) feasible_ = false;
        undecided_.insert(cell);
        touched_.insert(cell);
    }
    // A unit whose open cells can take exactly as many digits as there are
    // open cells must hold all of those digits; with fewer it has no solution.
    for (int unit = 0; unit < unit_count; ++unit) {
        DigitMask possible = 0;
        int open_cells = 0;
        for (const auto cell : geometry.units[unit]) {
            possible |= cells_[cell];
            open_cells += problem.open[cell] ? 1 : 0;
        }
        if (count_digits(possible) < open_cells) feasible_ = false;
        if (count_digits(possible) == open_cells) required_[unit] = possible;
    }
}

void UnitBoard::place(int cell, DigitMask digit) {
    cells_[cell] = digit;
    undecided_.erase(cell);
    for (const auto unit : geometry.units_of[cell]) placed_[unit] |= digit;
    for (const auto peer : geometry.peers[cell]) cells_[peer] &= static_cast<DigitMask>(~digit);
    touched_.insert_all(peer_words[cell]);
}

// Places every touched undecided cell left with one digit. Looking at the
// touched cells only, rather than at every undecided one, took 5% off the
// time on the hardest puzzles.
UnitBoard::Progress UnitBoard::place_naked_singles() {
    Progress progress = Progress::none;
    const CellSet touched = touched_ & undecided_;
    touched_ = CellSet{};
    for (int k = 0; k < 2; ++k) {
        for (std::uint64_t word = touched.word(k); word != 0; word &= word - 1) {
            const int cell = 64 * k + std::countr_zero(word);
            const DigitMask digits = cells_[cell];
            if (digits == 0) return Progress::contradiction;
            if (is_single(digits)) {
                place(cell, digits);
                progress = Progress::some;
            }
        }
    }
    return progress;
}

// One sweep over the tight units: places every digit that has a single place
// left in a unit that must hold it.
UnitBoard::Progress UnitBoard::place_hidden_singles() {
    Progress progress = Progress::none;
    for (int unit = 0; unit < unit_count; ++unit) {
        const DigitMask missing = required_[unit] & ~placed_[unit];
        if (missing == 0) continue;
        // Digits possible in at least one and in at least two cells of the unit.
        DigitMask once = 0;
        DigitMask twice = 0;
        for (const auto cell : geometry.units[unit]) {
            twice |= once & cells_[cell];
            once |= cells_[cell];
        }
        if ((once & missing) != missing) return Progress::contradiction;
        for (DigitMask hidden = missing & ~twice; hidden != 0;) {
            const DigitMask bit = lowest_digit(hidden);
            hidden ^= bit;
            // An earlier digit of this sweep may have taken the digit's only place.
            int home = -1;
            for (const auto cell : geometry.units[unit]) {
                if ((cells_[cell] & bit) != 0) home = cell;
            }
            if (home < 0) return Progress::contradiction;
            place(home, bit);
            progress = Progress::some;
        }
    }
    return progress;
}

// Locked candidates. A digit that a tight box can place only within one of
// its rows leaves the rest of that row, and likewise for columns; a digit
// that a tight row or column can place only within one box leaves the rest
// of that box.
UnitBoard::Progress UnitBoard::eliminate_locked_candidates() {
    bool changed = false;
    const auto take = [&](int cell, DigitMask digits) {
        changed = changed || (cells_[cell] & digits) != 0;
        restrict(cell, static_cast<DigitMask>(~digits));
    };
    for (int box = 0; box < 9; ++box) {
        const DigitMask missing = required_[18 + box] & ~placed_[18 + box];
        if (missing == 0) continue;
        const int top = box / 3 * 3;
        const int left = box % 3 * 3;
        std::array<DigitMask, 3> in_row{};
        std::array<DigitMask, 3> in_column{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const DigitMask digits = cells_[(top + i) * 9 + left + j];
                in_row[i] |= digits;
                in_column[j] |= digits;
            }
        }
        for (int i = 0; i < 3; ++i) {
            const DigitMask row_only = missing & in_row[i] & ~(in_row[(i + 1) % 3] | in_row[(i + 2) % 3]);
            const DigitMask column_only = missing & in_column[i] & ~(in_column[(i + 1) % 3] | in_column[(i + 2) % 3]);
            for (int k = 0; k < 9; ++k) {
                if (row_only != 0 && k / 3 != box % 3) take((top + i) * 9 + k, row_only);
                if (column_only != 0 && k / 3 != box / 3) take(k * 9 + left + i, column_only);
            }
        }
    }
    for (int line = 0; line < 18; ++line) {
        const DigitMask missing = required_[line] & ~placed_[line];
        if (missing == 0) continue;
        const Unit& cells = geometry.units[line];
        std::array<DigitMask, 3> in_box{};
        for (int k = 0; k < 9; ++k) in_box[k / 3] |= cells_[cells[k]];
        for (int j = 0; j < 3; ++j) {
            const DigitMask box_only = missing & in_box[j] & ~(in_box[(j + 1) % 3] | in_box[(j + 2) % 3]);
            if (box_only == 0) continue;
            const int box = geometry.units_of[cells[3 * j]][2];
            for (const auto cell : geometry.units[box]) {
                if (geometry.units_of[cell][line < 9 ? 0 : 1] != line) take(cell, box_only);
            }
        }
    }
    return changed ? Progress::some : Progress::none;
}

bool UnitBoard::propagate() {
    if (!feasible_) return false;
    for (;;) {
        Progress naked = place_naked_singles();
        while (naked == Progress::some) naked = place_naked_singles();
        if (naked == Progress::contradiction) return false;
        const Progress hidden = place_hidden_singles();
        if (hidden == Progress::contradiction) return false;
        if (hidden == Progress::some) continue;
        if (eliminate_locked_candidates() == Progress::none) return true;
    }
}

UnitBoard::Branch UnitBoard::branch() const {
    int best = -1;
    int best_count = 10;
    for (int k = 0; k < 2 && best_count > 2; ++k) {
        for (std::uint64_t word = undecided_.word(k); word != 0; word &= word - 1) {
            const int cell = 64 * k + std::countr_zero(word);
            const int count = count_digits(cells_[cell]);
            if (count < best_count) {
                best = cell;
                best_count = count;
                if (count == 2) break;
            }
        }
    }
    return best < 0 ? Branch{} : Branch{best, cells_[best]};
}

UnitBoard::Branch UnitBoard::lowest_branch() const {
    const int cell = undecided_.lowest();
    return cell < 0 ? Branch{} : Branch{cell, cells_[cell]};
}

void UnitBoard::take(const Branch& branch, int which) {
    unsigned digits = branch.digits;
    for (int k = 0; k < which; ++k) digits &= digits - 1;
    place(branch.cell, static_cast<DigitMask>(digits & (~digits + 1)));
}

bool UnitBoard::narrow_below(const Solution& best, bool& changed) {
    changed = false;
    for (int cell = 0; cell < 81; ++cell) {
        const DigitMask digits = cells_[cell];
        const DigitMask target = best[cell];
        if (target == 0) continue;  // not an open cell
        if (decided(cell)) {
            if (digits == target) continue;
            return digits < target;
        }
        const DigitMask allowed = digits & static_cast<DigitMask>(target | (target - 1));
        if (allowed == 0) return false;
        if (allowed != target) {
            changed = allowed != digits;
            restrict(cell, allowed);
            return true;
        }
        place(cell, target);
        changed = true;
    }
    return false;  // the board holds `best` and nothing smaller
}

}  // namespace gridwick::detail
