/*
 * Checks that numberText writes a double the way the spreadsheet General format does: rounded to
 * 15 significant digits, fixed for up to 15 integer digits and down to 0.00001, otherwise
 * scientific with a capital E. Negative zero reads as 0 and non-finite values read as empty.
 */
#include "sheet/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane::sheet {
namespace {

// Rounding decides the form: 999999999999999.9 rounds to 1000000000000000, which has sixteen
// digits and so turns scientific, while 0.0000099 falls below 0.00001 and gives 9.9E-6.
TEST(NumberText, GeneralFormatTable) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {42, "42"},
        {-3.25, "-3.25"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"}, // rounded to 15 digits
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {562345678901, "562345678901"},
        {45366, "45366"},
        {45366.5, "45366.5"},
        {100, "100"},
        {123456789012345, "123456789012345"},      // 15 integer digits: fixed
        {999999999999999.9, "1E15"},               // rounds up to 16 digits
        {1234567890123456, "1.23456789012346E15"}, // 16 integer digits
        {1e20, "1E20"},
        {1.5e20, "1.5E20"},
        {-2.5e300, "-2.5E300"},
        {0.00001, "0.00001"}, // smallest fixed
        {0.000012345, "0.000012345"},
        {0.0000099, "9.9E-6"},
        {1.5e-7, "1.5E-7"},
        {5e-324, "4.94065645841247E-324"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, NonFiniteValuesReadAsEmpty) {
    EXPECT_EQ(numberText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(numberText(std::numeric_limits<double>::infinity()), "");
}

} // namespace
} // namespace vorlane::sheet
