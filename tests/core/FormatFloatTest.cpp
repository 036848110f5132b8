/*
 * Pins down formatFloat by tables of pattern, value and expected text, grouped by the rule each
 * table shows. One parameterized test runs every table under the default pt-BR separators, and a
 * last test swaps the separators to show that they come from the process settings and not from the
 * pattern.
 */
#include "core/FormatFloat.h"

#include "FormatSettingsGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

struct Case {
    const char* pattern;
    double value;
    const char* expected;
};

// Prints the case as the call it makes, so a failure can be repeated by hand.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << "formatFloat(\"" << c.pattern << "\", " << c.value << ")";
}

class FormatFloat : public ::testing::TestWithParam<Case> {};

TEST_P(FormatFloat, PrintsWithPtBrSeparators)
{
    const Case& c = GetParam();
    EXPECT_EQ(core::formatFloat(QString::fromUtf8(c.pattern), c.value).toStdString(), c.expected);
}

// A 0 forces a digit and a # shows one only if needed: 0.00## gives 1,50 for 1.5 and 1,2346 for
// 1.23456. A # after a 0 counts as a 0, so #0# turns 5 into 05. Literals may split the digits, as
// in 12-34, a second point is ignored, and an empty pattern gives the general format.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, FormatFloat,
    ::testing::Values(Case{",0", 1234, "1.234"}, Case{",0.000", 1234.5, "1.234,500"},
                      Case{",#0.00", 1234.5, "1.234,50"}, Case{",#0.00", 5, "5,00"}, Case{",00", 5, "05"},
                      Case{",00", 1234, "1.234"}, Case{"0", 1234, "1234"}, Case{",0", 1234567890, "1.234.567.890"},
                      Case{",0.000", 1234567.891, "1.234.567,891"}, Case{",0.000", 0, "0,000"},
                      Case{",#0.000", 0.5, "0,500"}, Case{"0.00##", 1.5, "1,50"}, Case{"0.00##", 1.23456, "1,2346"},
                      Case{"0.00##", 2, "2,00"}, Case{"0.##", 1, "1"}, Case{"#.##", 0.5, ",5"}, Case{"#", 0, ""},
                      Case{"#0#", 5, "05"}, Case{"00-00", 1234, "12-34"}, Case{"0.0.0", 1.25, "1,25"},
                      Case{"", 2.5, "2,5"}));

// The sign is decided after rounding, so -0.4 under 0 prints 0 without a minus. When it is kept it
// goes before everything, literal text included.
INSTANTIATE_TEST_SUITE_P(Negatives, FormatFloat,
                         ::testing::Values(Case{",0", -1234, "-1.234"}, Case{",#0.00", -1234.5, "-1.234,50"},
                                           Case{"0", -0.4, "0"}, Case{"0.00", -0.001, "0,00"},
                                           Case{"Total:,0", -1234, "-Total:1.234"}));

// 1.005 is stored slightly below its written value, yet 1,01 is expected, so rounding has to work
// on the decimal digits and not on the binary value. Rounding can also add a digit and with it a
// separator: 999.6 becomes 1.000.
INSTANTIATE_TEST_SUITE_P(RoundingHalfAwayFromZero, FormatFloat,
                         ::testing::Values(Case{"0.00", 0.125, "0,13"}, Case{"0.00", -0.125, "-0,13"},
                                           Case{"0", -0.5, "-1"}, Case{"0", 0.5, "1"}, Case{"0", 2.5, "3"},
                                           Case{"0.00", 1.005, "1,01"}, Case{"0.00", 2.675, "2,68"},
                                           Case{",0", 999.6, "1.000"}, Case{",0.00", 999999.999, "1.000.000,00"}));

// Quotes of either kind protect characters that otherwise have a meaning: #, the semicolon between
// sections and the E+ of an exponent.
INSTANTIATE_TEST_SUITE_P(Literals, FormatFloat,
                         ::testing::Values(Case{"Total:,0", 1234, "Total:1.234"}, Case{"'Total: '0", 5, "Total: 5"},
                                           Case{"\"#\"0", 5, "#5"}, Case{"'a;b'0", 7, "a;b7"},
                                           Case{"0 kg", 12, "12 kg"}, Case{"'E+'0", 3, "E+3"}));

INSTANTIATE_TEST_SUITE_P(
    Sections, FormatFloat,
    ::testing::Values(Case{"0.00;(0.00)", -5, "(5,00)"}, Case{"0.00;(0.00)", 5, "5,00"}, Case{"0;(0);zero", 0, "zero"},
                      Case{"0;(0);'zero'", 0, "zero"}, Case{"0;(0);zero", -0.2, "zero"}, Case{"0;(0)", -0.2, "0"},
                      Case{"0;;zero", -5, "-5"}, Case{"0;(0);", 0, "0"}, Case{"0;(0);zero;ignored", 3, "3"}));

// E+ writes the sign of the exponent in both directions, E- only when it is negative. The zeros
// after it set the minimum number of exponent digits: 1234 gives E+03 with two and E3 with one.
INSTANTIATE_TEST_SUITE_P(Scientific, FormatFloat,
                         ::testing::Values(Case{"0.00E+00", 1234, "1,23E+03"}, Case{"0.00E-00", 0.00123, "1,23E-03"},
                                           Case{"0.0E-0", 1234, "1,2E3"}, Case{"0.00E+00", 0, "0,00E+00"},
                                           Case{"0.00E+00", -1234, "-1,23E+03"}));

// For these values the pattern is set aside: 1e20 comes out in general format, and NaN and
// infinity as words.
INSTANTIATE_TEST_SUITE_P(OutOfRange, FormatFloat,
                         ::testing::Values(Case{"0", 1e20, "1E20"},
                                           Case{"0", std::numeric_limits<double>::quiet_NaN(), "NAN"},
                                           Case{"0", -std::numeric_limits<double>::infinity(), "-INF"}));

TEST(FormatFloatSettings, UsesTheProcessSeparators)
{
    FormatSettingsGuard guard;
    core::formatSettings().decimalSeparator = u'.';
    // Both separators are swapped together; changing one alone would leave the same character for
    // both.
    core::formatSettings().thousandSeparator = u',';
    EXPECT_EQ(core::formatFloat(QStringLiteral(",0.00"), 1234567.5), QStringLiteral("1,234,567.50"));
}

} // namespace
