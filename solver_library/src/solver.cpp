#include "gridwick/solver.hpp"

#include "gridwick/search_engine.hpp"

namespace gridwick {

// The search engine answers exactly as the index-order walk would, without
// walking; see search_engine.hpp.
SearchResult solve_cells(CellList& cells, const MessageSink& sink) { return fast_solve_cells(cells, sink); }

}  // namespace gridwick
