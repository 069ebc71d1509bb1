#pragma once
// A search node for any search problem, also one that is no ordinary sudoku:
// an open cell may keep the digit of a given cell it shares a unit with, or
// given digits may repeat. Only the open cells take part; the rules are the
// problem's own: open cells of one unit take different digits.
//
// A unit "must hold" a digit only when its open cells can take exactly as
// many digits as there are open cells; hidden singles and locked candidates
// work in such tight units only. One mask of digits per cell; slower than the
// band board, and needed only for the few grids that board cannot take.

#include <array>
#include <bit>
#include <cstdint>

#include "search_problem.hpp"

namespace gridwick::detail {

class UnitBoard {
public:
    // Each open cell's digits once decided; 0 for the other cells.
    using Solution = std::array<DigitMask, cell_count>;

    // The alternatives a node branches into: the digits of a cell in
    // ascending order.
    struct Branch {
        int cell = -1;
        DigitMask digits = 0;
        // The number of alternatives; 0 when every open cell is decided.
        int count() const { return std::popcount(static_cast<unsigned>(digits)); }
    };

    // The board of `problem`, not yet propagated.
    explicit UnitBoard(const SearchProblem& problem);

    // Naked and hidden singles and locked candidates until none is left.
    // False when the board holds no solution.
    bool propagate();

    // The undecided cell with the fewest digits (the lowest such). Call only
    // on a propagated board.
    Branch branch() const;
    // The lowest undecided cell.
    Branch lowest_branch() const;
    // Takes alternative `which` of `branch`: its which-th lowest digit.
    void take(const Branch& branch, int which);

    bool decided(int cell) const { return !undecided_.contains(cell); }
    DigitMask digits(int cell) const { return cells_[cell]; }
    // Decides `cell` as the digit `digit`, which it must still have.
    void place(int cell, DigitMask digit);
    // Takes `digits` from `cell`.
    void remove(int cell, DigitMask digits) { restrict(cell, static_cast<DigitMask>(~digits)); }

    Solution solution() const { return cells_; }
    static DigitMask digit_at(const Solution& solution, int cell) { return solution[cell]; }
    // The digits of the open cells of a solution, 0 elsewhere.
    static GridDigits grid_of(const Solution& solution);

    // Narrows the board to its solutions that are smaller than `best` read in
    // index order. False when none can be; `changed` tells whether the board
    // needs propagating.
    bool narrow_below(const Solution& best, bool& changed);

private:
    // A set of cell indices in two 64-bit words.
    class CellSet {
    public:
        void insert(int cell) { words_[cell >> 6] |= bit(cell); }
        void erase(int cell) { words_[cell >> 6] &= ~bit(cell); }
        bool contains(int cell) const { return (words_[cell >> 6] & bit(cell)) != 0; }
        // The lowest index in the set, or -1 when it is empty.
        int lowest() const;
        std::uint64_t word(int k) const { return words_[k]; }
        void insert_all(const std::array<std::uint64_t, 2>& words) {
            words_[0] |= words[0];
            words_[1] |= words[1];
        }
        friend CellSet operator&(CellSet a, const CellSet& b) {
            a.words_[0] &= b.words_[0];
            a.words_[1] &= b.words_[1];
            return a;
        }

    private:
        static std::uint64_t bit(int cell) { return std::uint64_t{1} << (cell & 63); }
        std::array<std::uint64_t, 2> words_{};
    };

    enum class Progress { none, some, contradiction };

    // Leaves `cell` only the digits of `digits` it has.
    void restrict(int cell, DigitMask digits) {
        cells_[cell] &= digits;
        touched_.insert(cell);
    }
    Progress place_naked_singles();
    Progress place_hidden_singles();
    Progress eliminate_locked_candidates();

    // Open cells hold the digits still possible, a single one once decided;
    // the other cells hold 0 and so never take part in an elimination.
    std::array<DigitMask, cell_count> cells_{};
    std::array<DigitMask, 27> placed_{};    // digits of the decided cells of each unit
    std::array<DigitMask, 27> required_{};  // digits each tight unit must hold; 0 elsewhere
    CellSet undecided_;
    CellSet touched_;  // cells whose digits changed since the last look for naked singles
    bool feasible_ = true;
};

}  // namespace gridwick::detail
