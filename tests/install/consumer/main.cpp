// Prints the solution of one puzzle through the installed library.
#include <cstdio>
#include <string>

#include <gridwick/lib.hpp>

int main() {
    const std::string puzzle = "560000090004007305030904070000000950005010000102000800050870030003000207000100006";
    const gridwick::SolveOutcome outcome = gridwick::solve_grid(puzzle, {});
    if (outcome.kind != gridwick::SolveOutcome::Kind::Solved) return 1;
    for (const auto digit : outcome.digits) std::printf("%d", static_cast<int>(digit));
    std::printf("\n");
    return 0;
}
