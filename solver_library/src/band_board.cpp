#include "band_board.hpp"

namespace gridwick::detail {
namespace {

using Word = BandBoard::Word;

// Within a band, cell (row r, column c) is bit 9 * r + c, so a band's bits
// run in index order and bit k of band b is cell 27 * b + k.
constexpr Word row_cells = 0x1ff;
constexpr Word band_cells = 0x7ffffff;

constexpr Word row_mask(int row) { return row_cells << (9 * row); }
// The row of the band that holds `cell`, a one-bit word.
constexpr Word row_mask_of(Word cell) {
    return cell <= row_mask(0) ? row_mask(0) : cell <= row_mask(1) ? row_mask(1) : row_mask(2);
}
// All three rows of a set of columns (nine bits).
constexpr Word columns_mask(Word columns) { return columns | columns << 9 | columns << 18; }
// The set of columns in which the word has a cell.
constexpr Word columns_of(Word cells) { return (cells | cells >> 9 | cells >> 18) & row_cells; }

struct Tables {
    // Bit k: the row's nine bits reach box k of the band.
    std::array<std::uint8_t, 512> boxes_of_row{};
    // For a box pattern (bit 3 * row + box), the cells of every way to give
    // each row a different box within the pattern; 0 when there is none.
    std::array<Word, 512> pattern_cells{};
    // For a set of columns: every cell but those of a column that is the
    // only one of its box in the set.
    std::array<Word, 512> lone_columns_cleared{};
    // For a set of columns that one band alone can serve: within each box
    // that has such a column, those columns only; the other boxes whole.
    std::array<Word, 512> claimed_columns_kept{};
    // The cells of a box and of a row, by the cell's bit in its band, less
    // the cell itself; the cells of other bands that share its column.
    std::array<Word, 27> band_peers{};
    // The number of bits of each nine-bit value.
    std::array<std::uint8_t, 512> bit_counts{};
};

constexpr Tables make_tables() {
    Tables t;
    constexpr int ways[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (unsigned v = 0; v < 512; ++v) {
        Word lone = 0;
        Word kept = 0;
        for (int box = 0; box < 3; ++box) {
            const unsigned columns = (v >> (3 * box)) & 7;
            if (columns != 0) t.boxes_of_row[v] = static_cast<std::uint8_t>(t.boxes_of_row[v] | 1u << box);
            if (columns != 0 && (columns & (columns - 1)) == 0) lone |= columns << (3 * box);
            kept |= (columns != 0 ? columns : 7u) << (3 * box);
        }
        t.lone_columns_cleared[v] = band_cells & ~columns_mask(lone);
        t.claimed_columns_kept[v] = columns_mask(kept);

        Word cells = 0;
        for (const auto& boxes : ways) {
            bool fits = true;
            Word way = 0;
            for (int row = 0; row < 3; ++row) {
                fits = fits && (v >> (3 * row + boxes[row]) & 1) != 0;
                way |= Word{7} << (9 * row + 3 * boxes[row]);
            }
            if (fits) cells |= way;
        }
        t.pattern_cells[v] = cells;
        t.bit_counts[v] = static_cast<std::uint8_t>(std::popcount(v));
    }
    for (int bit = 0; bit < 27; ++bit) {
        const int row = bit / 9;
        const int column = bit % 9;
        const Word box = columns_mask(Word{7} << (column / 3 * 3));
        t.band_peers[bit] = (row_mask(row) | box) & ~(Word{1} << bit);
    }
    return t;
}

constexpr Tables tables = make_tables();

// Targets without a popcount instruction (the x86-64 baseline) make
// std::popcount a library call, which took a tenth of the search time.
constexpr int count_cells(Word cells) {
    return tables.bit_counts[cells & row_cells] + tables.bit_counts[(cells >> 9) & row_cells] +
           tables.bit_counts[cells >> 18];
}

constexpr int next_band(int band) { return band == 2 ? 0 : band + 1; }
constexpr int previous_band(int band) { return band == 0 ? 2 : band - 1; }

}  // namespace

BandBoard::BandBoard(const SearchProblem& problem) {
    for (int cell = 0; cell < 81; ++cell) {
        unsigned digits = problem.open[cell] ? problem.allowed[cell] : digit_bit(problem.given[cell]);
        for (; digits != 0; digits &= digits - 1) cand_[word(std::countr_zero(digits), band_of(cell))] |= bit_of(cell);
    }
    unsolved_.fill(band_cells);
    open_rows_.fill(band_cells);
    // No word equals its filtered_ yet: each is filtered once.
    filtered_.fill(~Word{0});
}

template <int Band>
bool BandBoard::filter(int digit) {
    Word cells = cand_[word(digit, Band)];
    const unsigned pattern = tables.boxes_of_row[cells & row_cells] |
                             tables.boxes_of_row[(cells >> 9) & row_cells] << 3 |
                             tables.boxes_of_row[cells >> 18] << 6;
    cells &= tables.pattern_cells[pattern];
    if (cells == 0) return false;
    cand_[word(digit, Band)] = filtered_[word(digit, Band)] = cells;

    // A box of this band that holds the digit in one column only gives the
    // column its digit: the other bands lose that column.
    const Word others_keep = tables.lone_columns_cleared[columns_of(cells)];
    cand_[word(digit, next_band(Band))] &= others_keep;
    cand_[word(digit, previous_band(Band))] &= others_keep;

    // A row left with one cell for the digit decides that cell.
    for (unsigned rows = open_rows_[Band] >> (3 * digit) & 7; rows != 0; rows &= rows - 1) {
        const int row = std::countr_zero(rows);
        const Word cell = cells & row_mask(row);
        if ((cell & (cell - 1)) != 0) continue;
        open_rows_[Band] &= ~(Word{1} << (3 * digit + row));
        unsolved_[Band] &= ~cell;
        for (int other = 0; other < 9; ++other) cand_[word(other, Band)] &= ~cell;
        cand_[word(digit, Band)] |= cell;
    }
    return true;
}

bool BandBoard::claim_columns(int digit) {
    const Word in_band[3] = {columns_of(cand_[word(digit, 0)]), columns_of(cand_[word(digit, 1)]),
                             columns_of(cand_[word(digit, 2)])};
    if ((in_band[0] | in_band[1] | in_band[2]) != row_cells) return false;
    // A column that only one band can serve has the digit in that band, so
    // the rest of its box there loses it.
    cand_[word(digit, 0)] &= tables.claimed_columns_kept[in_band[0] & ~(in_band[1] | in_band[2])];
    cand_[word(digit, 1)] &= tables.claimed_columns_kept[in_band[1] & ~(in_band[0] | in_band[2])];
    cand_[word(digit, 2)] &= tables.claimed_columns_kept[in_band[2] & ~(in_band[0] | in_band[1])];
    return true;
}

bool BandBoard::filter_changed_words(bool& changed) {
    for (int digit = 0; digit < 9; ++digit) {
        const bool in_0 = cand_[word(digit, 0)] != filtered_[word(digit, 0)];
        const bool in_1 = cand_[word(digit, 1)] != filtered_[word(digit, 1)];
        const bool in_2 = cand_[word(digit, 2)] != filtered_[word(digit, 2)];
        if (!(in_0 || in_1 || in_2)) continue;
        changed = true;
        if (in_0 && !filter<0>(digit)) return false;
        if (in_1 && !filter<1>(digit)) return false;
        if (in_2 && !filter<2>(digit)) return false;
        if (!claim_columns(digit)) return false;
    }
    return true;
}

bool BandBoard::place_naked_singles(bool& found) {
    for (int band = 0; band < 3; ++band) {
        const Word open = unsolved_[band];
        if (open == 0) continue;
        Word once = 0;
        Word twice = 0;
        for (int digit = 0; digit < 9; ++digit) {
            const Word cells = cand_[word(digit, band)];
            twice |= once & cells;
            once |= cells;
        }
        if ((open & ~once) != 0) return false;
        for (Word singles = open & ~twice; singles != 0; singles &= singles - 1) {
            const Word cell = singles & (~singles + 1);
            int digit = 0;
            while (digit < 9 && (cand_[word(digit, band)] & cell) == 0) ++digit;
            // An earlier single of this sweep took the cell's digit.
            if (digit == 9) return false;
            cand_[word(digit, band)] &= ~row_mask_of(cell) | cell;
            found = true;
        }
    }
    return true;
}

bool BandBoard::propagate() {
    for (;;) {
        for (bool changed = true; changed;) {
            changed = false;
            if (!filter_changed_words(changed)) return false;
        }
        bool found = false;
        if (!place_naked_singles(found)) return false;
        if (!found) return true;
    }
}

int BandBoard::branch_cell() const {
    // Cells down to two digits, band by band.
    std::array<Word, 3> pairs{};
    for (int band = 0; band < 3; ++band) {
        Word once = 0;
        Word twice = 0;
        Word thrice = 0;
        for (int digit = 0; digit < 9; ++digit) {
            const Word cells = cand_[word(digit, band)];
            thrice |= twice & cells;
            twice |= once & cells;
            once |= cells;
        }
        pairs[band] = unsolved_[band] & ~thrice;
    }
    // Of those, the one that shares a unit with the most others: deciding it
    // decides more of them. Against the first such cell, this took the nodes
    // on the hardest puzzles down by a fifth.
    int best = -1;
    int best_count = -1;
    for (int band = 0; band < 3; ++band) {
        for (Word rest = pairs[band]; rest != 0; rest &= rest - 1) {
            const int bit = std::countr_zero(rest);
            const Word column = columns_mask(Word{1} << (bit % 9));
            const int count = count_cells(pairs[band] & tables.band_peers[bit]) +
                              count_cells(pairs[next_band(band)] & column) +
                              count_cells(pairs[previous_band(band)] & column);
            if (count > best_count) {
                best = 27 * band + bit;
                best_count = count;
            }
        }
    }
    if (best >= 0) return best;

    // No cell is down to two digits (seldom): the first with the fewest.
    int best_digits = 10;
    for (int cell = 0; cell < 81; ++cell) {
        if (decided(cell)) continue;
        const int count = tables.bit_counts[digits(cell)];
        if (count < best_digits) {
            best = cell;
            best_digits = count;
        }
    }
    return best;
}

int BandBoard::lowest_undecided() const {
    for (int band = 0; band < 3; ++band) {
        if (unsolved_[band] != 0) return 27 * band + std::countr_zero(unsolved_[band]);
    }
    return -1;
}

DigitMask BandBoard::digits(int cell) const {
    const int band = band_of(cell);
    const int shift = cell % 27;
    unsigned mask = 0;
    for (int digit = 0; digit < 9; ++digit) mask |= (cand_[word(digit, band)] >> shift & 1) << digit;
    return static_cast<DigitMask>(mask);
}

DigitMask BandBoard::digit_at(const Solution& solution, int cell) {
    const int band = band_of(cell);
    for (int digit = 0; digit < 9; ++digit) {
        if ((solution[word(digit, band)] & bit_of(cell)) != 0) return digit_bit(static_cast<unsigned>(digit + 1));
    }
    return 0;
}

void BandBoard::place(int cell, DigitMask digit) {
    const Word cell_bit = bit_of(cell);
    cand_[word(digit_of(digit) - 1, band_of(cell))] &= ~row_mask_of(cell_bit) | cell_bit;
}

void BandBoard::remove(int cell, DigitMask digits) {
    for (unsigned rest = digits; rest != 0; rest &= rest - 1) {
        cand_[word(std::countr_zero(rest), band_of(cell))] &= ~bit_of(cell);
    }
}

bool BandBoard::narrow_below(const Solution& best, bool& changed) {
    changed = false;
    for (int band = 0; band < 3; ++band) {
        // Decided cells that hold the digit they hold in `best`.
        Word same = 0;
        for (int digit = 0; digit < 9; ++digit) same |= cand_[word(digit, band)] & best[word(digit, band)];
        same &= ~unsolved_[band];
        const Word differing = band_cells & ~same;
        if (differing == 0) continue;
        const int cell = 27 * band + std::countr_zero(differing);
        const DigitMask target = digit_at(best, cell);
        const DigitMask digits = this->digits(cell);
        if (decided(cell)) return digits < target;
        const DigitMask allowed = digits & static_cast<DigitMask>(target | (target - 1));
        if (allowed == 0) return false;
        if (allowed != digits) {
            remove(cell, static_cast<DigitMask>(digits & ~allowed));
            changed = true;
        }
        if (allowed == target) {
            place(cell, target);
            changed = true;
        }
        return true;
    }
    return false;  // the board holds `best` and nothing smaller
}

}  // namespace gridwick::detail
