#include "gridwick/search_engine.hpp"

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "gridwick/errors.hpp"

// How the engine finds the walk's answer.
//
// The walk ends with the smallest assignment of the open cells, read from
// cell 0 to cell 80, that passes its clash tests. Those tests compare every
// pair of open cells that share a unit, so the task is an ordinary constraint
// problem: each open cell takes a digit of its mask, and open cells of one
// unit differ. Given cells enter only through the masks
// (make_search_problem), because the walk compares an open cell with some
// given cells and not with others.
//
// Propagation: naked singles (a decided digit leaves every peer) and hidden
// singles (a digit the unit must hold has one place left), plus locked
// candidates at the root. A unit must hold a digit only when its open cells
// can take exactly as many digits as there are open cells. The passes leave
// every unit so, except the column of an open cell that kept its lone
// candidate although a given cell further down holds it; hidden singles and
// locked candidates work only in such "tight" units. On the hardest puzzles
// locked candidates in every node saved a fifth of the nodes but cost more
// than that; at the root they halve the nodes of 17-clue puzzles.
//
// Order: propagation removes only digits that belong to no solution, so a
// search that branches on the lowest undecided cell with ascending digits
// meets the smallest solution first. That order branches badly, on hard
// puzzles and on some grids with many solutions alike. The engine therefore
// searches with the fewest-candidates choice, and once it has a solution it
// looks only for smaller ones (narrow_below), which prunes a quarter of the
// nodes that proving the solution unique would take. Should it find a
// smaller one, the grid has several solutions, and smallest_from settles the
// cells one by one in index order, asking the same search which digits still
// lead to a solution.

namespace gridwick {
namespace {

constexpr DigitMask all_digits = 0x1ff;
constexpr int unit_count = 27;
constexpr int peer_count = 20;

constexpr DigitMask digit_bit(std::uint64_t digit) { return static_cast<DigitMask>(1u << (digit - 1)); }
constexpr int digit_of(DigitMask bit) { return std::countr_zero(bit) + 1; }
constexpr DigitMask lowest_digit(DigitMask digits) { return digits & static_cast<DigitMask>(-digits); }
constexpr bool is_single(DigitMask digits) { return digits != 0 && (digits & (digits - 1)) == 0; }

// Digit counts of every mask. Targets without a popcount instruction (the
// x86-64 baseline) turn std::popcount into a library call, which took a
// tenth of the solve time.
constexpr std::array<std::uint8_t, 512> digit_counts = [] {
    std::array<std::uint8_t, 512> counts{};
    for (int mask = 1; mask < 512; ++mask) counts[mask] = static_cast<std::uint8_t>(counts[mask >> 1] + (mask & 1));
    return counts;
}();
constexpr int count_digits(DigitMask digits) { return digit_counts[digits & all_digits]; }

// A set of cell indices in two 64-bit words.
class CellSet {
public:
    constexpr void insert(int cell) { words_[cell >> 6] |= bit(cell); }
    constexpr void erase(int cell) { words_[cell >> 6] &= ~bit(cell); }
    constexpr bool contains(int cell) const { return (words_[cell >> 6] & bit(cell)) != 0; }
    // The lowest index in the set, or -1 when it is empty.
    int lowest() const {
        if (words_[0] != 0) return std::countr_zero(words_[0]);
        if (words_[1] != 0) return 64 + std::countr_zero(words_[1]);
        return -1;
    }
    std::uint64_t word(int k) const { return words_[k]; }

    CellSet& operator|=(const CellSet& other) {
        words_[0] |= other.words_[0];
        words_[1] |= other.words_[1];
        return *this;
    }
    friend CellSet operator&(CellSet a, const CellSet& b) {
        a.words_[0] &= b.words_[0];
        a.words_[1] &= b.words_[1];
        return a;
    }

private:
    static constexpr std::uint64_t bit(int cell) { return std::uint64_t{1} << (cell & 63); }
    std::array<std::uint64_t, 2> words_{};
};

// Units in a fixed order: rows 0-8, columns 9-17, boxes 18-26 in reading order.
struct Geometry {
    std::array<std::array<std::uint8_t, grid_size>, unit_count> unit_cells{};
    std::array<std::array<std::uint8_t, 3>, cell_count> units_of{};
    std::array<std::array<std::uint8_t, peer_count>, cell_count> peers{};
    std::array<CellSet, cell_count> peer_sets{};
};

constexpr int row_of(int cell) { return cell / 9; }
constexpr int column_of(int cell) { return cell % 9; }
constexpr int box_of(int cell) { return row_of(cell) / 3 * 3 + column_of(cell) / 3; }

constexpr Geometry make_geometry() {
    Geometry g;
    std::array<int, unit_count> filled{};
    for (int cell = 0; cell < 81; ++cell) {
        const std::array<int, 3> units{row_of(cell), 9 + column_of(cell), 18 + box_of(cell)};
        for (int k = 0; k < 3; ++k) {
            g.units_of[cell][k] = static_cast<std::uint8_t>(units[k]);
            g.unit_cells[units[k]][filled[units[k]]++] = static_cast<std::uint8_t>(cell);
        }
        int peers = 0;
        for (int other = 0; other < 81; ++other) {
            const bool shares_unit = row_of(other) == row_of(cell) || column_of(other) == column_of(cell) ||
                                     box_of(other) == box_of(cell);
            if (other != cell && shares_unit) {
                g.peers[cell][peers++] = static_cast<std::uint8_t>(other);
                g.peer_sets[cell].insert(other);
            }
        }
    }
    return g;
}

constexpr Geometry geometry = make_geometry();

// One node of the search, copied on every branch (about 260 bytes). Open
// cells hold the digits still possible, a single one once decided; the other
// cells hold 0 and so never take part in an elimination.
struct Board {
    std::array<DigitMask, cell_count> cells{};
    std::array<DigitMask, unit_count> placed{};  // digits of the decided cells of each unit
    CellSet undecided;
    CellSet touched;  // cells whose digits changed since the last look for naked singles

    // Leaves `cell` only the digits of `digits` it has.
    void restrict(int cell, DigitMask digits) {
        cells[cell] &= digits;
        touched.insert(cell);
    }
};

// What holds at every node of one solve.
struct Rules {
    // Digits every solution places in the unit: all digits its open cells can
    // take when the unit is tight, otherwise none (no hidden singles there).
    std::array<DigitMask, unit_count> required{};
};

// Decides `cell` as the digit `bit`, which its mask must still hold, and
// takes that digit from its peers. A peer left with nothing is found by the
// next look for naked singles.
void place(Board& board, int cell, DigitMask bit) {
    board.cells[cell] = bit;
    board.undecided.erase(cell);
    for (const auto unit : geometry.units_of[cell]) board.placed[unit] |= bit;
    for (const auto peer : geometry.peers[cell]) board.cells[peer] &= static_cast<DigitMask>(~bit);
    board.touched |= geometry.peer_sets[cell];
}

enum class Progress { none, some, contradiction };

// Places every touched undecided cell left with one digit. Looking at the
// touched cells only, rather than at every undecided one, took 5% off the
// time on the hardest puzzles.
Progress place_naked_singles(Board& board) {
    Progress progress = Progress::none;
    const CellSet touched = board.touched & board.undecided;
    board.touched = CellSet{};
    for (int k = 0; k < 2; ++k) {
        for (std::uint64_t word = touched.word(k); word != 0; word &= word - 1) {
            const int cell = 64 * k + std::countr_zero(word);
            const DigitMask digits = board.cells[cell];
            if (digits == 0) return Progress::contradiction;
            if (is_single(digits)) {
                place(board, cell, digits);
                progress = Progress::some;
            }
        }
    }
    return progress;
}

// One sweep over the tight units: places every digit that has a single place
// left in a unit that must hold it.
Progress place_hidden_singles(Board& board, const Rules& rules) {
    Progress progress = Progress::none;
    for (int unit = 0; unit < unit_count; ++unit) {
        const DigitMask missing = rules.required[unit] & ~board.placed[unit];
        if (missing == 0) continue;
        // Digits possible in at least one and in at least two cells of the unit.
        DigitMask once = 0;
        DigitMask twice = 0;
        for (const auto cell : geometry.unit_cells[unit]) {
            twice |= once & board.cells[cell];
            once |= board.cells[cell];
        }
        if ((once & missing) != missing) return Progress::contradiction;
        for (DigitMask hidden = missing & ~twice; hidden != 0;) {
            const DigitMask bit = lowest_digit(hidden);
            hidden ^= bit;
            // An earlier digit of this sweep may have taken the digit's only place.
            int home = -1;
            for (const auto cell : geometry.unit_cells[unit]) {
                if ((board.cells[cell] & bit) != 0) home = cell;
            }
            if (home < 0) return Progress::contradiction;
            place(board, home, bit);
            progress = Progress::some;
        }
    }
    return progress;
}

// Takes `digits` from `cell`; true when that changed its mask.
bool take_digits(Board& board, int cell, DigitMask digits) {
    const bool changed = (board.cells[cell] & digits) != 0;
    board.restrict(cell, static_cast<DigitMask>(~digits));
    return changed;
}

// Locked candidates. A digit that a tight box can place only within one of
// its rows leaves the rest of that row, and likewise for columns; a digit
// that a tight row or column can place only within one box leaves the rest
// of that box.
Progress eliminate_locked_candidates(Board& board, const Rules& rules) {
    bool changed = false;
    for (int box = 0; box < 9; ++box) {
        const DigitMask missing = rules.required[18 + box] & ~board.placed[18 + box];
        if (missing == 0) continue;
        const int top = box / 3 * 3;
        const int left = box % 3 * 3;
        std::array<DigitMask, 3> in_row{};
        std::array<DigitMask, 3> in_column{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const DigitMask digits = board.cells[(top + i) * 9 + left + j];
                in_row[i] |= digits;
                in_column[j] |= digits;
            }
        }
        for (int i = 0; i < 3; ++i) {
            const DigitMask row_only = missing & in_row[i] & ~(in_row[(i + 1) % 3] | in_row[(i + 2) % 3]);
            const DigitMask column_only = missing & in_column[i] & ~(in_column[(i + 1) % 3] | in_column[(i + 2) % 3]);
            if (row_only != 0) {
                for (int k = 0; k < 9; ++k) {
                    if (k / 3 != box % 3) changed |= take_digits(board, (top + i) * 9 + k, row_only);
                }
            }
            if (column_only != 0) {
                for (int k = 0; k < 9; ++k) {
                    if (k / 3 != box / 3) changed |= take_digits(board, k * 9 + left + i, column_only);
                }
            }
        }
    }
    for (int line = 0; line < 18; ++line) {
        const DigitMask missing = rules.required[line] & ~board.placed[line];
        if (missing == 0) continue;
        const auto& cells = geometry.unit_cells[line];
        std::array<DigitMask, 3> in_box{};
        for (int k = 0; k < 9; ++k) in_box[k / 3] |= board.cells[cells[k]];
        for (int j = 0; j < 3; ++j) {
            const DigitMask box_only = missing & in_box[j] & ~(in_box[(j + 1) % 3] | in_box[(j + 2) % 3]);
            if (box_only == 0) continue;
            const int box = geometry.units_of[cells[3 * j]][2];
            for (const auto cell : geometry.unit_cells[box]) {
                if (geometry.units_of[cell][line < 9 ? 0 : 1] != line) changed |= take_digits(board, cell, box_only);
            }
        }
    }
    return changed ? Progress::some : Progress::none;
}

// Applies naked and hidden singles until neither finds anything, then locked
// candidates, and again while they remove something. False on a
// contradiction: the board then holds no solution.
bool propagate(Board& board, const Rules& rules, bool locked = false) {
    for (;;) {
        Progress naked = place_naked_singles(board);
        while (naked == Progress::some) naked = place_naked_singles(board);
        if (naked == Progress::contradiction) return false;
        const Progress hidden = place_hidden_singles(board, rules);
        if (hidden == Progress::contradiction) return false;
        if (hidden == Progress::some) continue;
        if (!locked || eliminate_locked_candidates(board, rules) == Progress::none) return true;
    }
}

enum class BranchOrder { fewest_candidates, lowest_index };

// The undecided cell to branch on, or -1 when every open cell is decided:
// the lowest one, or the one with the fewest candidates (the lowest such).
// After propagation every undecided cell has at least two candidates.
int branch_cell(const Board& board, BranchOrder order) {
    if (order == BranchOrder::lowest_index) return board.undecided.lowest();
    int best = -1;
    int best_count = 10;
    for (int k = 0; k < 2; ++k) {
        for (std::uint64_t word = board.undecided.word(k); word != 0; word &= word - 1) {
            const int cell = 64 * k + std::countr_zero(word);
            const int count = count_digits(board.cells[cell]);
            if (count < best_count) {
                best = cell;
                best_count = count;
                if (count == 2) return best;
            }
        }
    }
    return best;
}

using Grid = std::array<DigitMask, cell_count>;

// Narrows `board` to its solutions that are smaller than `best`, read in index
// order: along the cells that equal `best`, the first undecided cell keeps only
// digits up to its digit in `best`, and is placed when that leaves the digit
// itself. False when no smaller solution is left; `changed` tells whether the
// board needs propagating again.
bool narrow_below(Board& board, const Grid& best, bool& changed) {
    changed = false;
    for (int cell = 0; cell < 81; ++cell) {
        const DigitMask digits = board.cells[cell];
        const DigitMask target = best[cell];
        if (target == 0) continue;  // not an open cell
        if (!board.undecided.contains(cell)) {
            if (digits == target) continue;
            return digits < target;
        }
        const DigitMask allowed = digits & static_cast<DigitMask>(target | (target - 1));
        if (allowed == 0) return false;
        if (allowed != target) {
            changed = allowed != digits;
            board.restrict(cell, allowed);
            return true;
        }
        place(board, cell, target);
        changed = true;
    }
    return false;  // the board holds `best` and nothing smaller
}

// A depth-first search over copies of the board, trying the digits of the
// branch cell in ascending order. Once it has a solution it looks only for
// smaller ones.
class Search {
public:
    static constexpr int unlimited = -1;

    // Stops at `limit` solutions, or gives up after `node_limit` nodes.
    Search(const Rules& rules, BranchOrder order, int limit, int node_limit = unlimited)
        : rules_(rules), order_(order), limit_(limit), nodes_left_(node_limit) {}

    // Searches the subtree of a propagated board. Takes `board` as scratch
    // space.
    void run(Board& board) { explore(board); }

    bool gave_up() const { return gave_up_; }
    int solutions() const { return solutions_; }
    // The last solution found.
    const Grid& best() const { return best_; }

private:
    // True once the search is done.
    bool explore(Board& board) {
        if (nodes_left_ == 0) {
            gave_up_ = true;
            return true;
        }
        if (nodes_left_ > 0) --nodes_left_;
        const int cell = branch_cell(board, order_);
        if (cell < 0) {
            best_ = board.cells;
            return ++solutions_ == limit_;
        }
        for (DigitMask options = board.cells[cell]; options != 0;) {
            const DigitMask bit = lowest_digit(options);
            options ^= bit;
            if (options == 0) return try_digit(board, cell, bit);
            Board child = board;
            if (try_digit(child, cell, bit)) return true;
        }
        return false;
    }

    bool try_digit(Board& board, int cell, DigitMask bit) {
        place(board, cell, bit);
        if (!propagate(board, rules_)) return false;
        // Once a solution is known, only smaller ones are of interest.
        for (bool changed = solutions_ > 0; changed;) {
            if (!narrow_below(board, best_, changed)) return false;
            if (changed && !propagate(board, rules_)) return false;
        }
        return explore(board);
    }

    const Rules& rules_;
    BranchOrder order_;
    int limit_;
    int nodes_left_;
    bool gave_up_ = false;
    int solutions_ = 0;
    Grid best_{};
};

// The smallest solution of a propagated board of which `known` is one.
// Settles the undecided cells in index order: each takes the smallest digit
// below its digit in `known` with which a search still finds a solution,
// that solution becoming `known`, or else keeps its digit in `known`. The
// fewest-candidates searches do all the backing up, so no grid makes this
// slow, though it does more work than an index-order search on most grids.
Grid smallest_from(Board board, Grid known, const Rules& rules) {
    for (int cell = 0; cell < 81; ++cell) {
        if (!board.undecided.contains(cell)) continue;
        for (DigitMask smaller = board.cells[cell] & static_cast<DigitMask>(known[cell] - 1); smaller != 0;) {
            const DigitMask bit = lowest_digit(smaller);
            smaller ^= bit;
            Board trial = board;
            place(trial, cell, bit);
            if (propagate(trial, rules)) {
                Board scratch = trial;
                Search search(rules, BranchOrder::fewest_candidates, 1);
                search.run(scratch);
                if (search.solutions() == 1) {
                    board = trial;
                    known = search.best();
                    break;
                }
            }
            board.restrict(cell, static_cast<DigitMask>(~bit));
        }
        if (board.undecided.contains(cell)) {
            place(board, cell, known[cell]);
            // Cannot fail: `known` is still a solution of the board.
            static_cast<void>(propagate(board, rules));
        }
    }
    return known;
}

GridDigits to_digits(const SearchProblem& problem, const Grid& cells) {
    GridDigits digits{};
    for (int cell = 0; cell < 81; ++cell) {
        if (problem.open[cell]) digits[cell] = static_cast<std::uint8_t>(digit_of(cells[cell]));
    }
    return digits;
}

// ---- The walk's contract on cell lists ----

constexpr std::string_view no_solution_message = "Cannot produce a solution for this staring grid.\n";
constexpr std::string_view rejected_message = "Problem found in solution.\n";

// An empty sink discards the messages.
void tell(const MessageSink& sink, std::string_view message) {
    if (sink) sink(message);
}

// The engine reads candidates as masks, which holds only for cells in the
// form the cell model promises. Checking costs little next to the copies the
// contract asks for.
void require_cell_model(const CellList& cells) {
    if (cells.size() < cell_count) throw SolverError("Expected 81 cells, found " + std::to_string(cells.size()));
    for (std::size_t i = 0; i < cell_count; ++i) {
        const Cell& cell = cells[i];
        if (cell.given) {
            if (cell.candidates.size() != 1 || cell.choice != 0 || cell.candidates[0] < 1 ||
                cell.candidates[0] > 9) {
                throw SolverError("A given cell must hold one digit 1 to 9 with choice 0");
            }
            continue;
        }
        std::uint64_t previous = 0;
        for (const auto digit : cell.candidates) {
            if (digit <= previous || digit > 9) {
                throw SolverError("Candidates must be digits 1 to 9 in ascending order");
            }
            previous = digit;
        }
    }
}

DigitMask candidate_mask(const Cell& cell) {
    DigitMask mask = 0;
    for (const auto digit : cell.candidates) mask |= digit_bit(digit);
    return mask;
}

// The walk's full-solution check on the cells' current digits: every unit
// holds each digit once.
bool is_full_solution(const CellList& cells) {
    for (const auto& unit : geometry.unit_cells) {
        DigitMask seen = 0;
        for (const auto cell : unit) seen |= digit_bit(cells[cell].candidates[cells[cell].choice]);
        if (seen != all_digits) return false;
    }
    return true;
}

CellList copy_of_grid(const CellList& cells) { return {cells.begin(), cells.begin() + cell_count}; }

}  // namespace

SearchProblem make_search_problem(const CellList& cells) {
    SearchProblem problem;
    for (int cell = 0; cell < 81; ++cell) {
        if (cells[cell].given) continue;
        problem.open[cell] = true;
        DigitMask allowed = candidate_mask(cells[cell]);
        // Cell 0 has no clash test. Every other open cell is compared with
        // the given cells before it in its row and column and with every
        // given cell of its box, but not with given cells after it in its
        // row or column outside its box.
        if (cell != 0) {
            for (const auto other : geometry.peers[cell]) {
                const bool compared = other < cell || box_of(other) == box_of(cell);
                if (cells[other].given && compared) allowed &= ~digit_bit(cells[other].candidates[0]);
            }
        }
        problem.allowed[cell] = allowed;
    }
    return problem;
}

std::optional<GridDigits> smallest_assignment(const SearchProblem& problem, int index_order_nodes) {
    Board root;
    for (int cell = 0; cell < 81; ++cell) {
        if (!problem.open[cell]) continue;
        const DigitMask allowed = problem.allowed[cell] & all_digits;
        if (allowed == 0) return std::nullopt;
        root.cells[cell] = allowed;
        root.undecided.insert(cell);
        root.touched.insert(cell);
    }
    // A unit whose open cells can take exactly as many digits as there are
    // open cells must hold all of those digits; with fewer it has no solution.
    Rules rules;
    for (int unit = 0; unit < unit_count; ++unit) {
        DigitMask possible = 0;
        int open_cells = 0;
        for (const auto cell : geometry.unit_cells[unit]) {
            possible |= root.cells[cell];
            open_cells += problem.open[cell] ? 1 : 0;
        }
        if (count_digits(possible) < open_cells) return std::nullopt;
        if (count_digits(possible) == open_cells) rules.required[unit] = possible;
    }
    if (!propagate(root, rules, true)) return std::nullopt;

    // The search ends with the one solution of most grids.
    Board board = root;
    Search bounded(rules, BranchOrder::fewest_candidates, 2);
    bounded.run(board);
    if (bounded.solutions() == 0) return std::nullopt;
    if (bounded.solutions() == 1) return to_digits(problem, bounded.best());

    // A second solution means there are several. Grids with many leave the
    // index-order search so much freedom that it meets the smallest within a
    // few dozen nodes; on the others it can back up for long (up to 100 ms
    // seen), and the cells are settled one by one instead. On grids with up
    // to sixteen givens, 300 nodes took the mean from 86 us (settling every
    // grid) to 18 us, the worst case staying near 0.2 ms.
    board = root;
    Search in_order(rules, BranchOrder::lowest_index, 1, index_order_nodes);
    in_order.run(board);
    if (!in_order.gave_up()) return to_digits(problem, in_order.best());
    return to_digits(problem, smallest_from(root, bounded.best(), rules));
}

SearchResult fast_solve_cells(CellList& cells, const MessageSink& sink) {
    require_cell_model(cells);

    // The walk marks its start in the caller's list before anything else.
    int first_open = -1;
    int last_open = -1;
    for (int cell = 0; cell < 81; ++cell) {
        if (cells[cell].given) continue;
        if (first_open < 0) first_open = cell;
        last_open = cell;
    }
    if (first_open < 0) {
        CellList grid = copy_of_grid(cells);
        const bool solved = is_full_solution(grid);
        return {solved, std::move(grid)};
    }
    cells[first_open].active = true;
    cells[first_open].choice = 0;

    const std::optional<GridDigits> assignment = smallest_assignment(make_search_problem(cells));
    if (!assignment) {
        tell(sink, no_solution_message);
        return {false, copy_of_grid(cells)};
    }

    // The walk's working list at its end: every cell from the first to the
    // last open one has been stepped onto, given cells with choice 0.
    CellList grid = copy_of_grid(cells);
    for (int index = first_open; index <= last_open; ++index) {
        Cell& cell = grid[index];
        cell.active = true;
        cell.choice = 0;
        if (cell.given) continue;
        const DigitMask below = digit_bit((*assignment)[index]) - 1;
        cell.choice = static_cast<std::uint64_t>(count_digits(candidate_mask(cell) & below));
    }
    // Only a grid that keeps a lone candidate against a given cell below it
    // completes without being a solution.
    if (is_full_solution(grid)) return {true, std::move(grid)};
    tell(sink, rejected_message);
    return {false, std::move(grid)};
}

}  // namespace gridwick
