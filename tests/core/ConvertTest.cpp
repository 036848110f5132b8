/*
 * Pins down how numbers, dates and variants become text, and how text becomes numbers, under pt-BR
 * settings. The separators come from settings shared by the whole process, so one test changes
 * them under a guard while the others rely on the comma.
 */
#include "core/Convert.h"

#include "FormatSettingsGuard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FloatText {
    double value;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FloatText.
void PrintTo(const FloatText& c, std::ostream* os)
{
    *os << c.value << " <-> \"" << c.text << "\"";
}

class FloatToStr : public ::testing::TestWithParam<FloatText> {};

TEST_P(FloatToStr, GivesFifteenSignificantDigits)
{
    EXPECT_EQ(core::floatToStr(GetParam().value).toStdString(), GetParam().text);
}

// The sum 0.1 + 0.2 is stored as 0.30000000000000004, which fifteen digits round to 0,3. A whole
// number of fifteen digits is still written out, while 1e15 has sixteen and turns to an exponent;
// on the small side 0,0001 stays plain and 0.00001 becomes 1E-5. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStr,
    ::testing::Values(FloatText{2.5, "2,5"}, FloatText{12, "12"}, FloatText{0.1 + 0.2, "0,3"}, FloatText{-2.5, "-2,5"},
                      FloatText{0, "0"}, FloatText{-0.0, "0"}, FloatText{1.0 / 3, "0,333333333333333"},
                      FloatText{123456789012345, "123456789012345"}, FloatText{1e15, "1E15"}, FloatText{1e20, "1E20"},
                      FloatText{-1.5e-7, "-1,5E-7"}, FloatText{0.0001, "0,0001"}, FloatText{0.00001, "1E-5"}));

TEST(StrToFloat, ReadsWhatFloatToStrWrites)
{
    for (double v : {2.5, -1234.5678, 0.1 + 0.2, 1e20, -1.5e-7, 0.0001, 123456789012345.0}) {
        const QString text = core::floatToStr(v);
        // Texts are compared, not doubles, because digits past the fifteenth are lost: 0.1 + 0.2
        // comes back as 0.3.
        EXPECT_EQ(core::floatToStr(core::strToFloat(text)), text) << text.toStdString();
    }
}

TEST(StrToFloat, AcceptsSignsBlanksDecimalSeparatorAndExponent)
{
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("  -1,25\t")), -1.25);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("+3")), 3);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral(",5")), 0.5);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("1,5E3")), 1500);
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("2e-2")), 0.02);
}

TEST(StrToFloat, RejectsTextThatIsNotOneNumber)
{
    // The point is refused even as a thousands separator, as in 1.234,5, and 1E400 because it is
    // too large for a double.
    for (const char* text : {"", "   ", "abc", "2.5", "1.234,5", "1,2,3", "1e", "--1", ",", "1 2", "1E400", "12a"}) {
        // A value that none of the texts spell, so a write to the output on failure would show.
        double out = 42;
        EXPECT_FALSE(core::tryStrToFloat(QString::fromUtf8(text), out)) << text;
        EXPECT_EQ(out, 42) << "output changed for " << text;
    }
}

TEST(StrToFloat, ErrorNamesTheText)
{
    try {
        core::strToFloat(QStringLiteral("12a"));
        FAIL() << "no error";
    } catch (const core::ConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' não é um número válido");
    }
}

TEST(StrToFloat, FollowsTheProcessDecimalSeparator)
{
    // Other tests in this process expect the comma, so the change must not outlast this test.
    FormatSettingsGuard guard;
    core::formatSettings().decimalSeparator = u'.';
    EXPECT_DOUBLE_EQ(core::strToFloat(QStringLiteral("2.5")), 2.5);
    double out = 0;
    // The separator is replaced, not added: once it is a point, the comma is refused.
    EXPECT_FALSE(core::tryStrToFloat(QStringLiteral("2,5"), out));
    EXPECT_EQ(core::floatToStr(2.5), QStringLiteral("2.5"));
}

TEST(StrToIntDef, GivesTheDefaultForAnythingButAnInt)
{
    EXPECT_EQ(core::strToIntDef(QStringLiteral("12"), 1), 12);
    EXPECT_EQ(core::strToIntDef(QStringLiteral(" 2 "), 1), 2);
    EXPECT_EQ(core::strToIntDef(QStringLiteral("-7"), 1), -7);
    EXPECT_EQ(core::strToIntDef(QStringLiteral("+7"), 1), 7);
    // The largest 32-bit int is read; one more, 2147483648, is among the texts below that give the
    // default.
    EXPECT_EQ(core::strToIntDef(QStringLiteral("2147483647"), 1), 2147483647);
    for (const char* text : {"1.5", "1,5", "", "abc", "12a", "2147483648", "99999999999999999999", "-", "1 2"})
        EXPECT_EQ(core::strToIntDef(QString::fromUtf8(text), -99), -99) << text;
}

TEST(VarToStr, NullIsEmptyAndEachTypeHasItsText)
{
    EXPECT_EQ(core::varToStr(QVariant()), QString());
    // A null variant that has a type must also give empty text, not the 0 of a default double.
    EXPECT_EQ(core::varToStr(QVariant(QMetaType::fromType<double>())), QString());
    EXPECT_EQ(core::varToStr(QVariant(QMetaType::fromType<QDateTime>())), QString());
    EXPECT_EQ(core::varToStr(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(core::varToStr(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(core::varToStr(42), QStringLiteral("42"));
    // Too large for 32 bits, so a conversion through int would change it.
    EXPECT_EQ(core::varToStr(qlonglong(-12345678901)), QStringLiteral("-12345678901"));
    EXPECT_EQ(core::varToStr(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(core::varToStr(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2026"));
    EXPECT_EQ(core::varToStr(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), QStringLiteral("05/03/2026 14:07:09"));
    EXPECT_EQ(core::varToStr(true), QStringLiteral("True"));
    EXPECT_EQ(core::varToStr(false), QStringLiteral("False"));
    EXPECT_EQ(core::varToStr(QStringLiteral("Câmara 1")), QStringLiteral("Câmara 1"));
    // Byte E9 is é in Latin-1 but not valid UTF-8 when a space follows, so this shows that byte
    // arrays are read as Latin-1.
    EXPECT_EQ(core::varToStr(QByteArray("\xE9 ok")), QStringLiteral("é ok"));
}

} // namespace
