#pragma once
// The search for the smallest solution, read from cell 0 to cell 80, of a
// board: the same for the band board and the unit board.
//
// Propagation removes only digits that belong to no solution, so a search
// that branches on the lowest undecided cell with ascending digits meets the
// smallest solution first. That order branches badly, on hard puzzles and on
// some grids with many solutions alike. The search therefore branches where
// the board chooses, and once it has a solution it looks only for smaller
// ones (narrow_below), which prunes a quarter of the nodes that proving the
// solution unique would take. Should it find a smaller one, the grid has
// several solutions: an index-order search gets a few hundred nodes, and if
// that is not enough the cells are settled one by one in index order, asking
// the same search which digits still lead to a solution.

#include <optional>

#include "search_problem.hpp"

namespace gridwick::detail {

// Board's interface (see band_board.hpp): propagate, branch, lowest_branch,
// take, decided, digits, place, remove, solution, digit_at, grid_of,
// narrow_below.
template <typename Board>
class Search {
public:
    using Solution = typename Board::Solution;
    enum class Order { board_choice, lowest_index };
    static constexpr int unlimited = -1;

    // Stops at `limit` solutions, or gives up after `node_limit` nodes.
    Search(Order order, int limit, int node_limit = unlimited)
        : order_(order), limit_(limit), nodes_left_(node_limit) {}

    // Searches the subtree of a propagated board, using it as scratch space.
    void run(Board& board) { explore(board); }

    bool gave_up() const { return gave_up_; }
    int solutions() const { return solutions_; }
    // The last solution found, the smallest so far.
    const Solution& best() const { return best_; }

private:
    // True once the search is done.
    bool explore(Board& board) {
        if (nodes_left_ == 0) {
            gave_up_ = true;
            return true;
        }
        if (nodes_left_ > 0) --nodes_left_;
        const typename Board::Branch branch =
            order_ == Order::lowest_index ? board.lowest_branch() : board.branch();
        const int alternatives = branch.count();
        if (alternatives == 0) {
            best_ = board.solution();
            return ++solutions_ == limit_;
        }
        for (int which = 0; which + 1 < alternatives; ++which) {
            Board child = board;
            if (try_alternative(child, branch, which)) return true;
        }
        return try_alternative(board, branch, alternatives - 1);
    }

    bool try_alternative(Board& board, const typename Board::Branch& branch, int which) {
        board.take(branch, which);
        if (!board.propagate()) return false;
        // Once a solution is known, only smaller ones are of interest.
        for (bool changed = solutions_ > 0; changed;) {
            if (!board.narrow_below(best_, changed)) return false;
            if (changed && !board.propagate()) return false;
        }
        return explore(board);
    }

    Order order_;
    int limit_;
    int nodes_left_;
    bool gave_up_ = false;
    int solutions_ = 0;
    Solution best_{};
};

// The smallest solution of the propagated `board`, of which `known` is one.
// Settles the undecided cells in index order: each takes the smallest digit
// below its digit in `known` with which a search still finds a solution,
// that solution becoming `known`, or else keeps its digit in `known`. The
// board's own searches do all the backing up, so no grid makes this slow,
// though it does more work than an index-order search on most grids.
template <typename Board>
typename Board::Solution settle_cells(Board board, typename Board::Solution known) {
    for (int cell = 0; cell < 81; ++cell) {
        if (board.decided(cell)) continue;
        const DigitMask digit_in_known = Board::digit_at(known, cell);
        for (unsigned smaller = board.digits(cell) & (digit_in_known - 1u); smaller != 0;) {
            const auto digit = static_cast<DigitMask>(smaller & (~smaller + 1));
            smaller ^= digit;
            Board trial = board;
            trial.place(cell, digit);
            if (trial.propagate()) {
                Board scratch = trial;
                Search<Board> search(Search<Board>::Order::board_choice, 1);
                search.run(scratch);
                if (search.solutions() == 1) {
                    board = trial;
                    known = search.best();
                    break;
                }
            }
            board.remove(cell, digit);
        }
        if (!board.decided(cell)) {
            board.place(cell, Board::digit_at(known, cell));
            // Cannot fail: `known` is still a solution of the board.
            static_cast<void>(board.propagate());
        }
    }
    return known;
}

// The smallest solution of a board, as the digits of its `open` cells (0
// elsewhere); nothing when it has none. A board with several solutions
// gets up to `index_order_nodes` nodes of a search in index order before its
// cells are settled one by one.
template <typename Board>
std::optional<Assignment> smallest_solution(Board root, const std::array<bool, cell_count>& open,
                                            int index_order_nodes) {
    if (!root.propagate()) return std::nullopt;

    const auto assignment = [&open](const typename Board::Solution& solution) {
        Assignment digits = Board::grid_of(solution);
        // Without a branch, which would be a coin toss on most grids.
        for (int cell = 0; cell < 81; ++cell) digits[cell] = static_cast<std::uint8_t>(digits[cell] * open[cell]);
        return digits;
    };

    // The search ends with the one solution of most grids.
    Board board = root;
    Search<Board> bounded(Search<Board>::Order::board_choice, 2);
    bounded.run(board);
    if (bounded.solutions() == 0) return std::nullopt;
    if (bounded.solutions() == 1) return assignment(bounded.best());

    // A second solution means there are several. Grids with many leave the
    // index-order search so much freedom that it meets the smallest within a
    // few dozen nodes; on the others it can back up for long (up to 100 ms
    // seen), and the cells are settled one by one instead. On grids with up
    // to sixteen givens, 300 nodes took the mean from 86 us (settling every
    // grid) to 18 us, the worst case staying near 0.2 ms.
    board = root;
    Search<Board> in_order(Search<Board>::Order::lowest_index, 1, index_order_nodes);
    in_order.run(board);
    if (!in_order.gave_up()) return assignment(in_order.best());
    return assignment(settle_cells(root, bounded.best()));
}

}  // namespace gridwick::detail
