/*
 * Makes grid texts for the engine tests from a seeded Random, using a bitmask backtracking search
 * of its own, Counter, and only the geometry helpers of the library. random_solution feeds every
 * generator. count_solutions checks uniqueness for unique_puzzle and the unsolvable grid. The
 * shaped generators then edit a solution into grids with one planned property, such as a lone
 * candidate, an empty cell or a swapped pair. Since every choice comes from the one Random, a seed
 * and the order of calls fix every grid.
 */
#include "grid_generator.hpp"

#include <array>
#include <bit>
#include <numeric>

#include "grid_geometry.hpp"

namespace gridwick::test {
namespace {

// The library's geometry, for the cell indices of this file.
constexpr int row_of(std::size_t cell) { return detail::row_of(static_cast<int>(cell)); }
constexpr int column_of(std::size_t cell) { return detail::column_of(static_cast<int>(cell)); }
constexpr int box_of(std::size_t cell) { return detail::box_of(static_cast<int>(cell)); }

// Also true for a cell paired with itself, so callers that compare a cell with its peers exclude
// that pair themselves.
bool share_a_unit(std::size_t a, std::size_t b) {
    return a == b || detail::are_peers(static_cast<int>(a), static_cast<int>(b));
}

// Counts completions by plain backtracking on the cell with the fewest
// candidates, trying digits in ascending order or, given a random source, in
// random order. `used` holds, per row, column and box, the digits placed
// there. Keeps the first completion.
struct Counter {
    std::array<int, 81> digits{};
    // Slots 0..8 are rows, 9..17 columns and 18..26 boxes; bit d-1 is set when digit d is placed
    // in that unit.
    std::array<unsigned, 27> used{};
    // Once found reaches limit, no further digit is tried and the search unwinds.
    int limit = 1;
    int found = 0;
    Random* random = nullptr;
    // A copy of the first completion; later completions are only counted.
    std::array<int, 81> first{};

    // The nine bits no unit of the cell uses: a row holding 1 and 3 (0b101) and empty column and
    // box leave 0x1fa, the digits 2 and 4..9.
    unsigned candidates(std::size_t cell) const {
        return ~(used[row_of(cell)] | used[9 + column_of(cell)] | used[18 + box_of(cell)]) & 0x1ffu;
    }
    // XOR, so the same call places and removes a digit. Calls must come in pairs, and only for a
    // digit that none of the cell's units holds, or the bits would be cleared instead.
    void toggle(std::size_t cell, int digit) {
        const unsigned bit = 1u << (digit - 1);
        used[row_of(cell)] ^= bit;
        used[9 + column_of(cell)] ^= bit;
        used[18 + box_of(cell)] ^= bit;
    }
    // Picks the empty cell with the fewest candidates. A cell with no candidate sets best_count to
    // 0, which yields no options, so that branch ends with no completion.
    void search() {
        std::size_t best = 81;
        int best_count = 10;
        // The scan stops early once a cell with a single candidate is found, since none can have
        // fewer except a dead end.
        for (std::size_t cell = 0; cell < 81 && best_count > 1; ++cell) {
            if (digits[cell] != 0) continue;
            const int count = std::popcount(candidates(cell));
            if (count < best_count) {
                best = cell;
                best_count = count;
            }
        }
        // No empty cell is left, so the grid is complete; found counts it and first keeps only the
        // first.
        if (best == 81) {
            if (found++ == 0) first = digits;
            return;
        }
        std::array<int, 9> options{};
        std::size_t count = 0;
        // Lists the set bits from lowest to highest: bits 0b101 give options 1 and 3.
        for (unsigned bits = candidates(best); bits != 0; bits &= bits - 1) options[count++] = std::countr_zero(bits) + 1;
        // With a random source, a Fisher-Yates shuffle of the options found; without one,
        // ascending order stays.
        for (std::size_t i = count; random != nullptr && i > 1; --i) std::swap(options[i - 1], options[random->below(i)]);
        // Each try places, recurses and then undoes both the digit and the unit bits, so the state
        // is the same after the loop as before.
        for (std::size_t k = 0; k < count && found < limit; ++k) {
            const int digit = options[k];
            digits[best] = digit;
            toggle(best, digit);
            search();
            toggle(best, digit);
            digits[best] = 0;
        }
    }
};

}  // namespace

// Each call advances the state by a fixed odd step and mixes it with shifts and multiplications,
// so equal seeds give equal sequences on every platform.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// The limit stays 1, so the search stops at the first completion, and first holds a digit 1..9 in
// every cell.
GridText random_solution(Random& random) {
    Counter counter;
    counter.random = &random;
    counter.search();
    GridText grid(81, '0');
    for (std::size_t cell = 0; cell < 81; ++cell) grid[cell] = static_cast<char>('0' + counter.first[cell]);
    return grid;
}

// Places the givens before searching, so a count never exceeds limit: the search stops trying
// digits once found reaches it.
int count_solutions(const GridText& grid, int limit) {
    Counter counter;
    counter.limit = limit;
    for (std::size_t cell = 0; cell < 81; ++cell) {
        const int digit = grid[cell] - '0';
        if (digit == 0) continue;
        // A given whose digit one of its units already holds means no solution; the search is
        // never run.
        if ((counter.candidates(cell) & (1u << (digit - 1))) == 0) return 0;
        counter.digits[cell] = digit;
        counter.toggle(cell, digit);
    }
    counter.search();
    return counter.found;
}

// Empties cells in shuffled order and keeps each removal only while exactly one solution remains;
// a limit of 2 is enough to tell one from many. It may stop above min_givens when no more cells
// can be emptied.
GridText unique_puzzle(const GridText& solution, int min_givens, Random& random) {
    std::vector<std::size_t> order(81);
    std::iota(order.begin(), order.end(), std::size_t{0});
    random.shuffle(order);
    GridText puzzle = solution;
    int givens = 81;
    for (const std::size_t cell : order) {
        if (givens == min_givens) break;
        const char digit = puzzle[cell];
        puzzle[cell] = '0';
        if (count_solutions(puzzle, 2) == 1) {
            --givens;
        } else {
            puzzle[cell] = digit;
        }
    }
    return puzzle;
}

// The first `givens` cells of a shuffled order keep their digits, so `givens` must be at most 81.
// Uniqueness is not checked.
GridText keep_givens(const GridText& solution, int givens, Random& random) {
    std::vector<std::size_t> order(81);
    std::iota(order.begin(), order.end(), std::size_t{0});
    random.shuffle(order);
    GridText grid(81, '0');
    for (int k = 0; k < givens; ++k) grid[order[k]] = solution[order[k]];
    return grid;
}

namespace {

// Empties every cell that shares a unit with `cell` and holds its digit.
void clear_repeats_of(GridText& grid, std::size_t cell) {
    for (std::size_t other = 0; other < 81; ++other) {
        if (other != cell && share_a_unit(cell, other) && grid[other] == grid[cell]) grid[other] = '0';
    }
}

// Each cell keeps its digit independently, with probability percent/100.
GridText some_givens(const GridText& solution, int percent, Random& random) {
    GridText grid(81, '0');
    for (std::size_t cell = 0; cell < 81; ++cell) {
        if (random.chance(percent)) grid[cell] = solution[cell];
    }
    return grid;
}

}  // namespace

GridText lone_candidate_grid(Random& random, bool below, int extra_percent) {
    const GridText solution = random_solution(random);
    GridText grid = some_givens(solution, extra_percent, random);
    // The cell's band must leave another band on the chosen side.
    const std::size_t row = below ? random.below(6) : 3 + random.below(6);
    // The row holds its solution digits except at this column, so the row leaves the open cell
    // only its solution digit.
    const std::size_t column = random.below(9);
    for (std::size_t k = 0; k < 9; ++k) grid[row * 9 + k] = solution[row * 9 + k];
    grid[row * 9 + column] = '0';
    // A row in another band on the chosen side: with `below` and row 4, rows 6..8; otherwise rows
    // 0..2.
    const std::size_t other_row = below ? (row / 3 + 1) * 3 + random.below(9 - (row / 3 + 1) * 3)
                                        : random.below(row / 3 * 3);
    const std::size_t holder = other_row * 9 + column;
    grid[holder] = solution[row * 9 + column];
    // The holder lies in another band and in the open cell's column, so clearing repeats never
    // touches the given row; only random givens are cleared.
    clear_repeats_of(grid, holder);
    return grid;
}

// Retries with a new solution until the two cells differ and the digits swapped into their columns
// sit in two different rows above the bottom band.
GridText swapped_pair_grid(Random& random, int open_percent) {
    for (;;) {
        const GridText solution = random_solution(random);
        const std::size_t row = 6 + random.below(3);
        const std::size_t stack = random.below(3);
        // Both cells lie in one row and one box, so the swap changes no row or box content, only
        // the two columns.
        const std::size_t a = row * 9 + stack * 3 + random.below(3);
        const std::size_t b = row * 9 + stack * 3 + random.below(3);
        if (a == b) continue;
        // The cells above that hold the digits the swap brings into each column.
        std::size_t a_above = column_of(a);
        while (solution[a_above] != solution[b]) a_above += 9;
        std::size_t b_above = column_of(b);
        while (solution[b_above] != solution[a]) b_above += 9;
        // Each search loop ends, since a column holds every digit once.
        if (row_of(a_above) >= 6 || row_of(b_above) >= 6 || row_of(a_above) == row_of(b_above)) continue;

        GridText grid = solution;
        std::swap(grid[a], grid[b]);
        for (std::size_t cell = 0; cell < 81; ++cell) {
            // The swapped cells and the two rows holding the clashing digits always stay filled.
            const bool kept = cell == a || cell == b || row_of(cell) == row_of(a_above) || row_of(cell) == row_of(b_above);
            if (!kept && random.chance(open_percent)) grid[cell] = '0';
        }
        // Emptying the cells above removes the repeats that the swap made in both columns.
        grid[a_above] = '0';
        grid[b_above] = '0';
        return grid;
    }
}

GridText empty_cell_grid(Random& random, bool first_open, int extra_percent) {
    const GridText solution = random_solution(random);
    GridText grid = some_givens(solution, extra_percent, random);
    // The cell sits in rows 1..5 (an earlier row for another open cell, a
    // later one for the given that is not its solution digit), columns 0..7.
    const std::size_t row = 1 + random.below(5);
    const std::size_t column = random.below(8);
    const std::size_t cell = row * 9 + column;
    // A later cell of the same row: column 5, for example, gives columns 6..8.
    const std::size_t other = row * 9 + column + 1 + random.below(8 - column);
    for (std::size_t before = 0; before < cell; ++before) {
        if (first_open) grid[before] = solution[before];
    }
    // Without `first_open`, one cell of an earlier row is emptied, so this cell is not the first
    // open one.
    if (!first_open) grid[random.below(row * 9)] = '0';
    for (std::size_t k = 0; k < 9; ++k) grid[row * 9 + k] = solution[row * 9 + k];
    grid[cell] = '0';
    grid[other] = '0';
    // The column gives the other cell's digit where the solution has it, and
    // the cell's own digit in a later row where the solution does not.
    std::size_t other_row = 0;
    while (solution[other_row * 9 + column] != solution[other]) ++other_row;
    // Both other_row and holder are rows of this column, so the column rules out both digits that
    // the row leaves open.
    grid[other_row * 9 + column] = solution[other];
    std::vector<std::size_t> later_rows;
    for (std::size_t later = row + 1; later < 9; ++later) {
        if (later != other_row) later_rows.push_back(later);
    }
    // Rows after the cell's row other than other_row; with the row at most 5 at least two remain,
    // so the draw is never from an empty list.
    const std::size_t holder = later_rows[random.below(later_rows.size())] * 9 + column;
    grid[holder] = solution[cell];
    clear_repeats_of(grid, holder);
    return grid;
}

// Each puzzle has 30..41 givens. Up to 50 times a given is changed to another digit, and the first
// change with no repeat and no solution is kept; otherwise a new puzzle is made.
GridText unsolvable_grid(Random& random) {
    for (;;) {
        const GridText puzzle = unique_puzzle(random_solution(random), 30 + static_cast<int>(random.below(12)), random);
        for (int attempt = 0; attempt < 50; ++attempt) {
            GridText grid = puzzle;
            const std::size_t cell = random.below(81);
            const char digit = static_cast<char>('1' + random.below(9));
            if (grid[cell] == '0' || digit == grid[cell]) continue;
            grid[cell] = digit;
            // A limit of 1 is enough to tell zero solutions from some.
            if (!repeats_a_digit(grid, cell) && count_solutions(grid, 1) == 0) return grid;
        }
    }
}

// The cell takes the digit of a given peer, so the result always repeats a digit, whether the cell
// was given or empty before.
GridText repeated_digit_grid(Random& random) {
    GridText grid = unique_puzzle(random_solution(random), 30 + static_cast<int>(random.below(12)), random);
    for (;;) {
        const std::size_t cell = random.below(81);
        const std::size_t other = random.below(81);
        // Draws pairs until they differ, share a unit and the second cell is given.
        if (cell == other || !share_a_unit(cell, other) || grid[other] == '0') continue;
        grid[cell] = grid[other];
        return grid;
    }
}

// A cell is free when no peer holds `digit`; its own digit is not looked at.
std::vector<std::size_t> free_cells_for(const GridText& grid, char digit) {
    std::vector<std::size_t> cells;
    for (std::size_t cell = 0; cell < 81; ++cell) {
        bool free = true;
        for (std::size_t other = 0; other < 81 && free; ++other) {
            free = other == cell || !share_a_unit(cell, other) || grid[other] != digit;
        }
        if (free) cells.push_back(cell);
    }
    return cells;
}

// An empty cell never repeats anything.
bool repeats_a_digit(const GridText& grid, std::size_t cell) {
    if (grid[cell] == '0') return false;
    for (std::size_t other = 0; other < 81; ++other) {
        if (other != cell && share_a_unit(cell, other) && grid[other] == grid[cell]) return true;
    }
    return false;
}

}  // namespace gridwick::test
