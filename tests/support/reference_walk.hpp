#pragma once
// The search of solve_cells as the plain walk it answers for: one position
// moving through the cells in index order, the clash tests against the cells
// before it, backing up when a cell runs out of candidates. Slow by design;
// the engine tests and the benchmark compare the engine with it. Also the
// library's modules put together as solve_grid describes them.

#include <cstdint>
#include <optional>
#include <string>

#include "gridwick/cell.hpp"
#include "gridwick/lib.hpp"
#include "gridwick/message_sink.hpp"
#include "gridwick/solver.hpp"

namespace gridwick::reference {

// The walk on a list the elimination passes produced, with solve_cells'
// contract. Gives up, returning nothing and writing nothing, after
// `step_limit` steps; `cells` then already carries the mark of the start.
// A step tests one digit of one cell. Stores the steps taken in `steps`.
std::optional<SearchResult> walk_cells(CellList& cells, const MessageSink& sink, std::uint64_t step_limit,
                                       std::uint64_t* steps = nullptr);

// solve_grid with the walk in place of the engine: the library's conversions,
// check and passes, then walk_cells. Nothing when the walk gives up.
std::optional<SolveOutcome> walk_grid(const std::string& grid_text, const MessageSink& sink,
                                      std::uint64_t step_limit);

// solve_grid as the pipeline of the library's modules: string_to_digits,
// build_cells, check_initial_grid, the three passes, solve_cells and
// cells_to_digits. solve_grid itself takes a shorter way to the same answer.
SolveOutcome pipeline_grid(const std::string& grid_text, const MessageSink& sink);

}  // namespace gridwick::reference
