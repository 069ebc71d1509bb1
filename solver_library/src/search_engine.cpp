#include "search_engine.hpp"

#include "band_search.hpp"
#include "smallest_search.hpp"
#include "unit_board.hpp"

#if GRIDWICK_HAS_BMI2_BUILD
#include <cpuid.h>

#include <array>
#include <cstring>
#endif

namespace gridwick::detail {

unsigned family_of(unsigned signature) {
    const unsigned base_family = signature >> 8 & 0xf;
    return base_family == 0xf ? base_family + (signature >> 20 & 0xff) : base_family;
}

bool pext_is_quick(std::string_view vendor, unsigned family) {
    // Hygon's processors (family 18h) are AMD's Zen under another name.
    const bool amd = vendor == "AuthenticAMD" || vendor == "HygonGenuine";
    return !amd || family >= 0x19;
}

#if GRIDWICK_HAS_BMI2_BUILD
bool bmi2_build_runs_here() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

bool bmi2_build_pays_here() {
    if (!bmi2_build_runs_here()) return false;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    // Leaf 0 spells the vendor in EBX, EDX, ECX.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return false;
    std::array<char, 12> vendor{};
    std::memcpy(&vendor[0], &ebx, 4);
    std::memcpy(&vendor[4], &edx, 4);
    std::memcpy(&vendor[8], &ecx, 4);
    const std::string_view name(vendor.data(), vendor.size());
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return pext_is_quick(name, family_of(eax));
}

namespace {

// Whether to search with the bmi2 build, decided at the first search: asking
// the processor each time would cost more than an easy grid's search where
// a hypervisor answers for it.
bool use_bmi2_build() {
    static const bool pays = bmi2_build_pays_here();
    return pays;
}

}  // namespace
#endif

std::optional<Assignment> smallest_assignment(const SearchProblem& problem, int index_order_nodes) {
    if (problem.is_sudoku()) {
#if GRIDWICK_HAS_BMI2_BUILD
        if (use_bmi2_build()) return bmi2::smallest_band_assignment(problem, index_order_nodes);
#endif
        return baseline::smallest_band_assignment(problem, index_order_nodes);
    }
    return smallest_solution(UnitBoard(problem), problem.open, index_order_nodes);
}

std::optional<Assignment> smallest_sudoku_solution(const GridDigits& grid, int index_order_nodes) {
#if GRIDWICK_HAS_BMI2_BUILD
    if (use_bmi2_build()) return bmi2::smallest_band_solution(grid, index_order_nodes);
#endif
    return baseline::smallest_band_solution(grid, index_order_nodes);
}

}  // namespace gridwick::detail
