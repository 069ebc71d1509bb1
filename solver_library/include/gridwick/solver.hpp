#pragma once
// The search that completes a narrowed grid.

#include "gridwick/cell.hpp"
#include "gridwick/message_sink.hpp"

namespace gridwick {

struct SearchResult {
    bool solved = false;
    CellList cells;  // read by the caller only when solved
};

// Completes the grid left by the elimination passes and returns the smallest
// solution in index order. Marks the first open cell of `cells` active with
// choice 0; changes nothing else there. Writes its messages to `sink`.
SearchResult solve_cells(CellList& cells, const MessageSink& sink = write_to_stdout);

}  // namespace gridwick
