#pragma once
// A search node for grids that are ordinary sudokus: every given digit counts
// against every open peer, and no two given digits of a unit are equal. Kept
// as one 27-bit word per digit and band (three rows of nine cells), so that
// the rules below are a few mask operations over whole bands.
//
// Per digit and band, the three rows each take the digit once, in three
// different boxes: one of six "ways". A word's rows tell which boxes each row
// can still use, its box pattern (nine bits, one per mini-row: the three cells
// of a row within a box); the ways that fit the pattern keep their cells and
// every other cell loses the digit. That one table look finds hidden singles
// in boxes, pointing and claiming along rows. The same holds per digit and
// stack (three columns of boxes) for columns and mini-columns. Rows left with
// one place decide their cell; cells left with one digit decide themselves.
//
// Across digits, each mini-row and mini-column holds exactly three digits
// ("triads"): one that only three digits can reach holds those three, and one
// that three digits must use holds no other. Taken once per propagation,
// they cut the nodes of the hardest puzzles by 28% (152 to 109 on a sample
// of the forum set) and the instructions by 4%.
//
// Pairs are left out: two digits left with the same two cells of a row
// (hidden), or two cells left with the same two digits (naked), taken after
// the triads. They cut the nodes of the forum set's 200 hardest puzzles by 9%
// and those of its slowest by a third (939 to 613), but each check of every
// row, eight digits at a time with SSE2, cost half as much as a propagation:
// 13% more instructions on the 200 puzzles, and only 2% fewer on the slowest
// five.
//
// Branching follows the ways: a digit with two ways left in the band or stack
// with the fewest ways in all. Against branching on two-digit cells this
// halved the nodes of the puzzles that take longest, and took the slowest
// 17-clue puzzle from 356 nodes to 2. Where no digit has two ways left, the
// board branches on a two-digit cell.
//
// The search also remembers where its boards failed: how often each digit ran
// out of ways in each band and stack, or had a way taken that failed at once.
// Ties between units go to the one that failed most, and within the unit the
// branch takes the two-way digit that failed most, so that the search goes on
// where the puzzle is hard. On the forum set that took the nodes above 250
// from 1409 puzzles to 1092 and the most from 1125 to 939, and the
// instructions on its 200 hardest puzzles down 10%; puzzles that fail little
// branch as before.

#include <array>
#include <cstdint>

#include "search_problem.hpp"

// The library builds the board twice on x86-64 (band_search.hpp); each
// build has its own namespace, and BandBoard is the one being built.
#ifndef GRIDWICK_BAND_BUILD
#define GRIDWICK_BAND_BUILD baseline
#endif

namespace gridwick::detail {
namespace GRIDWICK_BAND_BUILD {

class BandBoard {
public:
    using Word = std::uint32_t;
    // A finished board's words: where each digit stands, band by band.
    using Solution = std::array<Word, 27>;

    // The alternatives a node branches into: the digits of a cell in
    // ascending order, or the two ways of a digit in a band or stack.
    struct Branch {
        enum class Kind { none, cell, ways } kind = Kind::none;
        int cell = 0;         // kind cell
        DigitMask digits = 0;
        bool stack = false;   // kind ways: the unit is a stack, else a band
        int unit = 0;
        int digit = 0;        // 0..8
        std::array<std::uint16_t, 2> ways{};  // mini-rows (or mini-columns) of each way

        // The number of alternatives; 0 when the board is solved.
        int count() const;
    };

    // Where the boards of one search failed: how often each digit ran out of
    // ways in each unit (bands 0..2, stacks 3..5), or had a way taken that
    // failed at once. The boards copied from one board share its counts,
    // which must outlive them.
    struct Failures {
        std::array<std::uint32_t, 54> digits{};  // [9 * unit + digit]
        std::array<std::uint32_t, 6> units{};
    };

    // The board of `problem`, whose given digits must form an ordinary sudoku
    // (see SearchProblem::is_sudoku), not yet propagated.
    BandBoard(const SearchProblem& problem, Failures& failures);
    // The board of the ordinary sudoku of a grid's given digits, which must
    // repeat none.
    BandBoard(const GridDigits& grid, Failures& failures);

    // Draws every conclusion of the rules above until none is left, taking
    // the triads once. False when the board holds no solution.
    bool propagate();

    // Where to branch; call only on a propagated board.
    Branch branch() const;
    // The lowest undecided cell with its digits, for a search in index order.
    Branch lowest_branch() const;
    // Takes alternative `which` of `branch`.
    void take(const Branch& branch, int which);

    bool decided(int cell) const { return (unsolved_[band_of(cell)] & bit_of(cell)) == 0; }
    // The digits `cell` may still take.
    DigitMask digits(int cell) const;
    // Decides `cell` as the digit `digit`, which it must still have.
    void place(int cell, DigitMask digit);
    // Takes `digits` from `cell`.
    void remove(int cell, DigitMask digits);

    // The digits of a board without undecided cells.
    Solution solution() const;
    static DigitMask digit_at(const Solution& solution, int cell);
    // All 81 digits of a solution.
    static GridDigits grid_of(const Solution& solution);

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

    // Filters the word `index` (9 * band + digit) by the band's ways and
    // decides the cells of rows left with one place, adding the other words
    // it changes to `due`. False when no way is left.
    bool filter(int index, unsigned& due);
    // The band's word of `digit` becomes `cells`, and its other words lose
    // `decided`; returns the other words that changed, bit per digit.
    unsigned leave_decided(int band, int digit, Word cells, Word decided);
    // Filters the words of `digit` by the stacks' ways, adding those it
    // changes to `due`; false when a stack has none left.
    bool filter_stacks(int digit, unsigned& due);
    // The words that differ from their last filtered value, bit
    // 9 * band + digit.
    unsigned changed_words() const;
    // Filters every word that changed since it was last filtered, until
    // nothing changes.
    bool filter_changed_words();
    // Places every cell left with a single digit; false on an empty cell.
    // Sets `found` when it placed one.
    bool place_naked_singles(bool& found);
    // propagate() but for counting a failure of the ways just taken.
    bool draw_conclusions();
    // The triad rules; false on a contradiction, `found` set on a change.
    bool apply_triads(bool& found);
    Branch branch_on_ways() const;
    // Counts a failure of `digit` (0..8) in `unit`.
    void count_failure(int unit, int digit) {
        ++failures_->digits[static_cast<std::size_t>(9 * unit + digit)];
        ++failures_->units[static_cast<std::size_t>(unit)];
    }
    Branch branch_on_pair() const;

    // The 27 words and one that stays 0, so that they compare four at a time.
    static constexpr int word_slots = 28;
    alignas(16) std::array<Word, word_slots> cand_{};      // [9 * band + digit]: cells that may hold the digit
    alignas(16) std::array<Word, word_slots> filtered_{};  // each word as last filtered
    std::array<Word, 3> unsolved_{};               // cells not yet decided, per band
    // Box patterns of the words and stack patterns of the digits (bit
    // 9 * stack + 3 * band + column % 3), as the filters last left them.
    std::array<std::uint16_t, 27> band_patterns_{};
    std::array<Word, 9> stack_patterns_{};
    // The number of ways each digit has left in each unit, as the filters
    // last counted them: [16 * unit + digit], bands 0..2 then stacks 3..5.
    alignas(16) std::array<std::uint8_t, 96> way_counts_{};
    std::array<std::uint16_t, 27> columns_{};  // the columns of each word, as the filters last left them
    unsigned stacks_due_ = 0;                  // digits whose stacks to filter
    Failures* failures_;
    int taken_ = -1;  // the ways taken since the last propagation: 9 * unit + digit
};

}  // namespace GRIDWICK_BAND_BUILD

using GRIDWICK_BAND_BUILD::BandBoard;

}  // namespace gridwick::detail
