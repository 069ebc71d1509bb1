#pragma once
// Grids for the engine tests, made from a fixed seed. Written without the
// solver library's search, so that the tests never judge the engine by itself;
// only the grid's geometry is shared.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gridwick::test {

// A grid text: 81 characters '0'..'9', '0' for an empty cell.
using GridText = std::string;

// A small random source that yields the same numbers on every platform
// (the standard distributions do not). SplitMix64.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();
    // A number in 0..n-1; n must be positive.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // True with probability `percent` / 100.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }

private:
    std::uint64_t state_;
};

// A random complete solution: the first completion of the empty grid found
// by a search that tries digits in random order.
GridText random_solution(Random& random);

// The number of solutions of `grid`, counted up to `limit`. A repeated digit
// among the givens counts as no solution.
int count_solutions(const GridText& grid, int limit);

// `solution` with cells emptied in random order as long as the grid keeps one
// solution, down to `min_givens` givens at the least.
GridText unique_puzzle(const GridText& solution, int min_givens, Random& random);

// `solution` with only `givens` randomly chosen cells kept.
GridText keep_givens(const GridText& solution, int givens, Random& random);

// A grid with no repeated digit whose passes leave one open cell the lone
// candidate that a given cell of its column, outside its box, holds: the
// cell's row gives the other eight digits. `below` puts that given below the
// cell, where the walk's clash tests do not look. About `extra_percent` of
// the other cells keep the digit of a random solution.
GridText lone_candidate_grid(Random& random, bool below, int extra_percent);

// A solution with two digits of a row in the bottom band swapped within their
// box, and emptied where those digits now repeat in their columns: two open
// cells in rows that give all their other digits, each keeping the lone
// candidate that the swapped row gives below it. About `open_percent` of the
// other cells outside those two rows are emptied too. The walk always
// completes such a grid, and the full check rejects it.
GridText swapped_pair_grid(Random& random, int open_percent);

// A grid with no repeated digit in which the passes leave an open cell
// without candidates: its row gives all digits but its own and one other,
// and its column gives both further down. The cell is the first open cell
// when `first_open`, otherwise an earlier cell is open too.
GridText empty_cell_grid(Random& random, bool first_open, int extra_percent);

// A grid with no repeated digit and no solution: a unique puzzle with one
// given changed.
GridText unsolvable_grid(Random& random);

// A unique puzzle with one more digit that repeats a digit of its row,
// column or box.
GridText repeated_digit_grid(Random& random);

// The cells of `grid` whose digit may be changed to `digit` without
// repeating a digit in a row, column or box.
std::vector<std::size_t> free_cells_for(const GridText& grid, char digit);

// True when the digit at `cell` repeats a digit of its row, column or box.
bool repeats_a_digit(const GridText& grid, std::size_t cell);

}  // namespace gridwick::test
