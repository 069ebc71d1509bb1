#pragma once
// A search node for grids that are ordinary sudokus: every given digit counts
// against every open peer, and no two given digits of a unit are equal. Kept
// as one 27-bit word per digit and band (three rows of nine cells), so that a
// placement, the naked and hidden singles and the box-line interactions are a
// few mask operations over whole bands.
//
// Per digit and band the three rows each take the digit once, in three
// different boxes: one of six patterns. A word's rows tell which boxes each
// row can still use (its "box pattern", nine bits); the patterns that fit
// keep their cells and every other cell loses the digit. That one table look
// finds hidden singles in boxes, pointing pairs and claiming in rows at once.
// Columns get two cheaper rules: a box that holds the digit in one column only
// takes it from that column in the other bands, and a column that can hold
// the digit in one band only keeps it within its box there.
//
// Measured on the shared puzzle sets (release build, 2-core machine): the
// column rule for claiming saved a tenth of the nodes on hard puzzles and
// cost less than it saved; bivalue cells beat the fewest-candidates scan
// for branching because they come free with the naked-singles count.

#include <array>
#include <bit>
#include <cstdint>

#include "search_problem.hpp"

namespace gridwick::detail {

class BandBoard {
public:
    using Word = std::uint32_t;
    // A finished board's words: where each digit stands, band by band.
    using Solution = std::array<Word, 27>;

    // The board of `problem`, whose given digits must form an ordinary sudoku
    // (see SearchProblem::is_sudoku), not yet propagated.
    explicit BandBoard(const SearchProblem& problem);

    // Draws every conclusion of the rules above until none is left. False
    // when the board holds no solution.
    bool propagate();

    // The undecided cell to branch on, or -1 when every cell is decided. Call
    // only on a propagated board.
    int branch_cell() const;
    // The lowest undecided cell, or -1.
    int lowest_undecided() const;

    bool decided(int cell) const { return (unsolved_[band_of(cell)] & bit_of(cell)) == 0; }
    // The digits `cell` may still take.
    DigitMask digits(int cell) const;
    // Decides `cell` as the digit `digit`, which it must still have.
    void place(int cell, DigitMask digit);
    // Takes `digits` from `cell`.
    void remove(int cell, DigitMask digits);

    // The digits of a board without undecided cells.
    Solution solution() const { return cand_; }
    static DigitMask digit_at(const Solution& solution, int cell);

    // Narrows the board to its solutions that are smaller than `best` read in
    // index order. False when none can be; `changed` tells whether the board
    // needs propagating.
    bool narrow_below(const Solution& best, bool& changed);

private:
    static constexpr int band_of(int cell) { return cell / 27; }
    static constexpr Word bit_of(int cell) { return Word{1} << (cell % 27); }
    // The words of one band lie together, so that a decided cell leaves the
    // other digits of its band in a few vector operations.
    static constexpr int word(int digit, int band) { return 9 * band + digit; }

    // Filters the word of `digit` in band `Band` by the band's patterns,
    // decides the cells of rows left with one place, and takes the lone
    // columns of its boxes from the other bands. False when it is left
    // without a place for the digit.
    template <int Band>
    bool filter(int digit);
    // Columns that only one band can serve keep the digit within their box
    // there; false when a column has no place for it.
    bool claim_columns(int digit);
    // Filters every word that changed since it was last filtered; sets
    // `changed` when there was one.
    bool filter_changed_words(bool& changed);
    // Places every cell left with a single digit; false on an empty cell.
    // Sets `found` when it placed one.
    bool place_naked_singles(bool& found);

    alignas(16) std::array<Word, 27> cand_{};  // [9 * band + digit]: cells that may hold the digit
    std::array<Word, 27> filtered_{};              // each word as last filtered
    std::array<Word, 3> unsolved_{};               // cells not yet decided, per band
    std::array<Word, 3> open_rows_{};              // bit 3 * digit + row: the row lacks the digit
};

}  // namespace gridwick::detail
