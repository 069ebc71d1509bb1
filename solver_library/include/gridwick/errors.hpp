#pragma once
// The one way a solver library call fails: it throws SolverError.
// Verdicts on a well-formed grid (repeated digit, no solution) are outcomes,
// never errors.

#include <stdexcept>
#include <string>

namespace gridwick {

class SolverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace gridwick
