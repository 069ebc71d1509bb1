#pragma once
// The search's two messages, written as solve_cells ends.

#include <string_view>

#include "gridwick/message_sink.hpp"

namespace gridwick::detail {

inline constexpr std::string_view no_solution_message = "Cannot produce a solution for this staring grid.\n";
inline constexpr std::string_view rejected_solution_message = "Problem found in solution.\n";

// An empty sink discards the message.
inline void tell(const MessageSink& sink, std::string_view message) {
    if (sink) sink(message);
}

}  // namespace gridwick::detail
