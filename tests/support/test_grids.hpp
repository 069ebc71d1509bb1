#pragma once
// Grids and helpers shared by the solver library's tests. Written without the
// library's own conversions and checks, so that tests never judge the library
// by itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gridwick/cell.hpp"
#include "gridwick/message_sink.hpp"
#include "grid_geometry.hpp"
#include "test_data.hpp"

namespace gridwick::test {

inline const std::string empty_grid(81, '0');

// The smallest solution read as a sequence of 81 digits, and the one the
// search must find for the empty grid.
inline const std::string smallest_solution =
    "123456789456789123789123456214365897365897214897214365531642978642978531978531642";

inline const std::string sample_puzzle =
    "560000090004007305030904070000000950005010000102000800050870030003000207000100006";
inline const std::string sample_solution =
    "567381492984267315231954678348726951695418723172539864456872139813695247729143586";

// Each row is the one above shifted by one: rows and columns are fine, boxes
// are not.
inline const std::string shifted_rows_grid =
    "123456789234567891345678912456789123567891234678912345789123456891234567912345678";

// `base` with the given digits written at the given cells.
inline std::string with_digits(std::string base, std::initializer_list<std::pair<std::size_t, char>> digits) {
    for (const auto& [index, digit] : digits) base.at(index) = digit;
    return base;
}

inline DigitList digits_of(std::string_view text) {
    DigitList digits;
    for (const char ch : text) digits.push_back(static_cast<std::uint64_t>(ch - '0'));
    return digits;
}

inline std::string text_of(const DigitList& digits) {
    std::string text;
    for (const std::uint64_t digit : digits) text += static_cast<char>('0' + digit);
    return text;
}

// One open, active cell per digit, holding that digit as its only candidate.
inline CellList cells_holding(std::string_view digits) {
    CellList cells;
    for (const char ch : digits) {
        cells.push_back(Cell{.candidates = {static_cast<std::uint64_t>(ch - '0')}, .active = true});
    }
    return cells;
}

// True when `solution` is a complete sudoku that keeps every digit of `puzzle`.
inline bool solves(std::string_view puzzle, std::string_view solution) {
    if (puzzle.size() != 81 || solution.size() != 81) return false;
    for (std::size_t i = 0; i < 81; ++i) {
        if (solution[i] < '1' || solution[i] > '9') return false;
        if (puzzle[i] != '0' && puzzle[i] != solution[i]) return false;
    }
    for (const detail::Unit& unit : detail::geometry.units) {
        std::array<bool, 10> seen{};
        for (const auto cell : unit) {
            const int digit = solution[cell] - '0';
            if (seen[digit]) return false;
            seen[digit] = true;
        }
    }
    return true;
}

// Collects the messages of a search instead of printing them.
struct MessageLog {
    std::vector<std::string> messages;

    MessageSink sink() {
        return [this](std::string_view message) { messages.emplace_back(message); };
    }
};

inline const std::string no_solution_message = "Cannot produce a solution for this staring grid.\n";
inline const std::string rejected_solution_message = "Problem found in solution.\n";

}  // namespace gridwick::test
