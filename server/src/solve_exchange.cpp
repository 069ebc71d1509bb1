/*
 * Solves one received grid text and turns the outcome into two texts. handle_solve_request calls
 * solve_grid, writes an INFO record built by outcome_record, then wraps reply_value in a
 * GridMessage as JSON. The record and the reply each switch on the outcome kind, with NoSolution
 * handled after the switch.
 */
#include "solve_exchange.hpp"

#include "event_log.hpp"
#include "grid_message.hpp"

namespace gridwick {

namespace {

// "[d, d, ...]"
std::string list_notation(const DigitList& digits)
{
    // For digits {5, 3} this gives "[5, 3]"; an empty list gives "[]".
    std::string text = "[";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0)
            text += ", ";
        text += std::to_string(digits[i]);
    }
    text += ']';
    return text;
}

// The grid text in double quotes, each line feed written as backslash and n.
std::string quoted(const std::string& grid_text)
{
    // Only line feeds are escaped; quotes and backslashes in the text pass through unchanged.
    std::string text = "\"";
    for (const char c : grid_text) {
        if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    text += '"';
    return text;
}

}  // namespace

std::string outcome_record(const std::string& grid_text, const SolveOutcome& outcome)
{
    // NoSolution leaves the switch, as would any other kind value, and reaches the final return.
    switch (outcome.kind) {
    case SolveOutcome::Kind::Solved:
        return "Solution is:\n" + list_notation(outcome.digits);
    case SolveOutcome::Kind::InvalidInitialGrid:
        return "Invalid initial grid:\n " + quoted(grid_text);
    case SolveOutcome::Kind::NoSolution:
        break;
    }
    return "No solution found for:\n " + quoted(grid_text);
}

std::string reply_value(const SolveOutcome& outcome)
{
    switch (outcome.kind) {
    case SolveOutcome::Kind::Solved: {
        std::string grid_text;
        // The digits are joined without separators, so {5, 3, 4} becomes "534".
        for (const auto digit : outcome.digits)
            grid_text += std::to_string(digit);
        return grid_text;
    }
    case SolveOutcome::Kind::InvalidInitialGrid:
        return "INVALID_INITIAL_GRID";
    case SolveOutcome::Kind::NoSolution:
        break;
    }
    return "FAILURE";
}

std::string handle_solve_request(const std::string& grid_text)
{
    const SolveOutcome outcome = solve_grid(grid_text);
    EventLog::log(LogLevel::INFO, outcome_record(grid_text, outcome));
    return GridMessage::to_json({reply_value(outcome)});
}

}  // namespace gridwick
