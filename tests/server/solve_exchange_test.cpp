/*
 * Tests the three steps of a solve exchange. outcome_record writes an outcome as a heading line
 * and a detail line, and reply_value turns an outcome into the reply's value. handle_solve_request
 * takes a request text to a JSON reply and lets a SolverError pass out unchanged.
 */
#include "solve_exchange.hpp"

#include <string>

#include <gtest/gtest.h>

#include "gridwick/errors.hpp"

namespace gridwick {
namespace {

using Kind = SolveOutcome::Kind;

TEST(SolveExchange, RecordsEachOutcomeOnTwoLines)
{
    const DigitList solved{5, 3, 4, 6, 7, 8, 9, 1, 2};
    EXPECT_EQ(outcome_record("ignored", {Kind::Solved, solved}),
              "Solution is:\n[5, 3, 4, 6, 7, 8, 9, 1, 2]");
    // A verdict's record quotes the request text with its line feeds escaped, after a leading
    // space, and leaves out the outcome's digits.
    EXPECT_EQ(outcome_record("1 1\n0", {Kind::InvalidInitialGrid, {0, 0, 0}}),
              "Invalid initial grid:\n \"1 1\\n0\"");
    EXPECT_EQ(outcome_record("12\n\n3", {Kind::NoSolution, {0, 0, 0}}),
              "No solution found for:\n \"12\\n\\n3\"");
}

TEST(SolveExchange, RepliesWithDigitsOrAVerdict)
{
    EXPECT_EQ(reply_value({Kind::Solved, {1, 2, 3, 4, 5, 6, 7, 8, 9}}), "123456789");
    EXPECT_EQ(reply_value({Kind::InvalidInitialGrid, {0}}), "INVALID_INITIAL_GRID");
    EXPECT_EQ(reply_value({Kind::NoSolution, {0}}), "FAILURE");
}

TEST(SolveExchange, AnswersWithTheSolverVerdict)
{
    const std::string reply = handle_solve_request(std::string(81, '0'));
    // Worked size: the 17 characters of {"string_value":" plus 81 digits plus the closing "} make
    // 100.
    EXPECT_EQ(reply.size(), 100u);
    EXPECT_TRUE(reply.starts_with(R"({"string_value":"123456789)")) << reply;

    // Two 1s in row 0 make the grid invalid, which is a verdict and not an error.
    EXPECT_EQ(handle_solve_request("11" + std::string(79, '0')),
              R"({"string_value":"INVALID_INITIAL_GRID"})");
}

TEST(SolveExchange, LetsTheSolverFailurePass)
{
    // An x as the 81st character is not a digit, so the solver throws instead of returning a
    // verdict.
    EXPECT_THROW(handle_solve_request(std::string(80, '0') + "x"), SolverError);
}

}  // namespace
}  // namespace gridwick
