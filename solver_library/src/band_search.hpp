#pragma once
// The band board's searches (search_engine.hpp). Optimised builds with GCC
// or Clang on x86-64 hold two builds of them: `baseline`, for every
// processor, and `bmi2`, built for processors with AVX2, BMI1, BMI2 and
// POPCNT. There one PEXT instruction gathers a word's box pattern, which
// took three table looks, and the filters that chain through a band's words
// wait less; with the newer instructions throughout, the bmi2 build took 4
// to 7% off gridwick-solve's time on the puzzle sets (PEXT alone 2 to 3%,
// the flags alone 1 to 3%). The engine picks a build once, at its first
// search (search_engine.cpp).
//
// Each build's board, and the searches instantiated on it, have their own
// namespace (band_board.hpp). The bmi2 build must define nothing else, or the
// linker might take its copy of an inline function for the baseline code; the
// build checks its objects for that (cmake/CheckBmi2Objects.cmake).

#include <optional>
#include <string_view>

#include "search_problem.hpp"

namespace gridwick::detail {

namespace baseline {
// smallest_assignment for a problem that is an ordinary sudoku.
std::optional<Assignment> smallest_band_assignment(const SearchProblem& problem, int index_order_nodes);
// smallest_sudoku_solution.
std::optional<Assignment> smallest_band_solution(const GridDigits& grid, int index_order_nodes);
}  // namespace baseline

#if GRIDWICK_HAS_BMI2_BUILD
namespace bmi2 {
// The same, for processors that bmi2_build_runs_here.
std::optional<Assignment> smallest_band_assignment(const SearchProblem& problem, int index_order_nodes);
std::optional<Assignment> smallest_band_solution(const GridDigits& grid, int index_order_nodes);
}  // namespace bmi2

// True when the processor, and the system for AVX2's registers, can run the
// bmi2 build.
bool bmi2_build_runs_here();
// True when it also runs it faster: when its PEXT is quick.
bool bmi2_build_pays_here();
#endif

// The family of a processor from its signature (CPUID leaf 1, EAX), which
// spreads it over two fields from family 0xf on.
unsigned family_of(unsigned signature);
// True when PEXT takes a few cycles on the processors of a vendor (as CPUID
// spells it) and family, not the tens that AMD's families before 19h take,
// where the table looks stay quicker.
bool pext_is_quick(std::string_view vendor, unsigned family);

}  // namespace gridwick::detail
