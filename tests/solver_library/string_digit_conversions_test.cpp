/*
 * Tests string_to_digits, which turns each character '0'..'9' of a text into one digit and skips
 * spaces and line feeds. The read cases show that the text may be empty, may hold only separators,
 * and may run past 81 digits without being cut or refused. The refused cases show that any other
 * byte, wherever it stands, makes the call throw a SolverError reading "Not a digit". Both suites
 * build row-per-line texts with nine_per_line.
 */
#include "gridwick/string_digit_conversions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gridwick/errors.hpp"
#include "test_grids.hpp"

namespace gridwick {
namespace {

using test::digits_of;
using test::empty_grid;

struct ReadCase {
    std::string name;
    std::string text;
    DigitList expected;
};

class StringToDigitsReads : public testing::TestWithParam<ReadCase> {};

TEST_P(StringToDigitsReads, GivesOneDigitPerDigitCharacter) {
    EXPECT_EQ(string_to_digits(GetParam().text), GetParam().expected);
}

// Appends the separator after every slice of nine, the last one included: the 81 characters of a
// grid become nine rows and nine separators, 90 characters in all.
std::string nine_per_line(const std::string& digits, char separator) {
    std::string text;
    for (std::size_t i = 0; i < digits.size(); i += 9) text += digits.substr(i, 9) + separator;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StringToDigitsReads,
    testing::Values(ReadCase{"Empty", "", {}},
                    ReadCase{"SpaceBetween", "5 6", {5, 6}},
                    ReadCase{"AllDigitValues", "0123456789", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                    ReadCase{"OnlySeparators", " \n \n", {}},
                    ReadCase{"EmptyGrid", empty_grid, digits_of(empty_grid)},
                    ReadCase{"TrailingLineFeed", empty_grid + "\n", digits_of(empty_grid)},
                    ReadCase{"SpaceAfterEachRow", nine_per_line(empty_grid, ' '), digits_of(empty_grid)},
                    ReadCase{"LineFeedAfterEachRow", nine_per_line(test::sample_puzzle, '\n'),
                             digits_of(test::sample_puzzle)},
                    ReadCase{"MoreThanAGrid", test::sample_puzzle + "12", digits_of(test::sample_puzzle + "12")}),
    [](const auto& info) { return info.param.name; });

struct RefusedCase {
    std::string name;
    std::string text;
};

class StringToDigitsRefuses : public testing::TestWithParam<RefusedCase> {};

// A try block rather than EXPECT_THROW, so that the error text can be compared too; FAIL() is
// reached only when nothing was thrown.
TEST_P(StringToDigitsRefuses, FailsWithNotADigit) {
    try {
        string_to_digits(GetParam().text);
        FAIL() << "no failure";
    } catch (const SolverError& error) {
        EXPECT_STREQ(error.what(), "Not a digit");
    }
}

// The NUL case gives its length, 3, so the zero byte stays inside the string instead of ending it.
// The CrLf case shows that a carriage return is refused even after a full row.
INSTANTIATE_TEST_SUITE_P(Texts, StringToDigitsRefuses,
                         testing::Values(RefusedCase{"FullStop", "5.6"},
                                         RefusedCase{"Tab", "5\t6"},
                                         RefusedCase{"CarriageReturn", "5\r6"},
                                         RefusedCase{"CrLfLineEnds", nine_per_line(empty_grid, '\r') + "\n"},
                                         RefusedCase{"Letter", "12a"},
                                         RefusedCase{"Sign", "-1"},
                                         RefusedCase{"NulCharacter", std::string("1\0" "2", 3)},
                                         RefusedCase{"ArabicIndicDigit", "\xD9\xA3"},
                                         RefusedCase{"FullwidthDigit", "\xEF\xBC\x95"},
                                         RefusedCase{"LastCharacterOfAGrid", empty_grid + "x"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace gridwick
