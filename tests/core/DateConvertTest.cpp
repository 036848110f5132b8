/*
 * Checks dates written to text and read back in day/month/year order, then once more in another
 * order. Reading returns an optional, so text that is not a date shows up as an empty result
 * rather than an exception. The parameterized cases use an invalid QDateTime to mean that the text
 * must be refused.
 */
#include "core/Convert.h"

#include "FormatSettingsGuard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(DateToStr, UsesTheShortDateFormat)
{
    EXPECT_EQ(core::dateToStr(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(core::dateToStr(QDate()), QString());
}

// Midnight stands for a date without a time, so 00:00:00 is dropped, while one second later the
// full time is written. An invalid value gives empty text.
TEST(DateTimeToStr, OmitsTheTimeOnlyAtExactMidnight)
{
    EXPECT_EQ(core::dateTimeToStr(QDateTime(QDate(2026, 12, 31), QTime(0, 0))), QStringLiteral("31/12/2026"));
    EXPECT_EQ(core::dateTimeToStr(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 1))),
              QStringLiteral("31/12/2026 00:00:01"));
    EXPECT_EQ(core::dateTimeToStr(QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59))),
              QStringLiteral("02/01/2026 23:59:59"));
    EXPECT_EQ(core::dateTimeToStr(QDateTime()), QString());
}

struct Parse {
    const char* text;
    QDateTime expected; // invalid: not a date
};

// Prints the text alone, which is enough to tell the cases apart in a failure.
void PrintTo(const Parse& c, std::ostream* os)
{
    *os << "\"" << c.text << "\"";
}

class StrToDateTime : public ::testing::TestWithParam<Parse> {};

TEST_P(StrToDateTime, ReadsShortDateWithOptionalTime)
{
    const std::optional<QDateTime> got = core::strToDateTime(QString::fromUtf8(GetParam().text));
    if (!GetParam().expected.isValid()) {
        // The message is built only if the check fails, and then got holds a value, so reading
        // through it is sound.
        EXPECT_FALSE(got.has_value()) << got->toString(Qt::ISODate).toStdString();
    } else {
        // An ASSERT, because the next line dereferences got and must not run when it is empty.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, GetParam().expected) << got->toString(Qt::ISODate).toStdString();
    }
}

// The time defaults to midnight, which is what a text without a time has to give.
QDateTime at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// Leading zeros, outer blanks and seconds are optional. 29/02/2024 is accepted because 2024 is a
// leap year; 29/02/2025 is refused below.
INSTANTIATE_TEST_SUITE_P(Valid, StrToDateTime,
                         ::testing::Values(Parse{"05/03/2026", at(2026, 3, 5)}, Parse{"5/3/2026", at(2026, 3, 5)},
                                           Parse{" 05/03/2026 ", at(2026, 3, 5)},
                                           Parse{"05/03/2026 14:07", at(2026, 3, 5, 14, 7)},
                                           Parse{"05/03/2026 14:07:09", at(2026, 3, 5, 14, 7, 9)},
                                           Parse{"29/02/2024 23:59:59", at(2024, 2, 29, 23, 59, 59)}));

// Covers days and months that don't exist, the wrong separator, missing or extra parts, a
// three-digit year, and times out of range or given as an hour alone. The empty braces make an
// invalid QDateTime.
INSTANTIATE_TEST_SUITE_P(Invalid, StrToDateTime,
                         ::testing::Values(Parse{"31/02/2026", {}}, Parse{"29/02/2025", {}}, Parse{"05/13/2026", {}},
                                           Parse{"00/01/2026", {}}, Parse{"", {}}, Parse{"05-03-2026", {}},
                                           Parse{"05/03", {}}, Parse{"05/03/2026/1", {}}, Parse{"aa/bb/cccc", {}},
                                           Parse{"05/03/226", {}}, Parse{"05/03/2026 24:00", {}},
                                           Parse{"05/03/2026 10:60", {}}, Parse{"05/03/2026 10", {}},
                                           Parse{"05/03/2026 10:00:00:00", {}}, Parse{"05/03/2026 x", {}}));

TEST(StrToDateTimeYears, TwoDigitYearsFallWithinFiftyYearsOfToday)
{
    const int thisYear = QDate::currentDate().year();
    // Built from today's year so that the test does not age. In 2026 it reads 01/06/26 and expects
    // 2026; the padding matters in a year such as 2105, which must give 05 and not 5.
    const QString yy = QString::number(thisYear % 100).rightJustified(2, u'0');
    const std::optional<QDateTime> got = core::strToDateTime(QStringLiteral("01/06/") + yy);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->date().year(), thisYear);
}

TEST(StrToDateTimeRoundTrip, ReadsWhatDateTimeToStrWrites)
{
    // The samples take both paths of the writer: midnight, written without a time, and two moments
    // written with one.
    for (const QDateTime& dt : {at(2026, 3, 5), at(2026, 3, 5, 0, 0, 1), at(1999, 12, 31, 23, 59, 59)}) {
        const std::optional<QDateTime> back = core::strToDateTime(core::dateTimeToStr(dt));
        ASSERT_TRUE(back.has_value()) << core::dateTimeToStr(dt).toStdString();
        EXPECT_EQ(*back, dt);
    }
}

TEST(DateFormatSetting, OrderAndSeparatorComeFromTheShortDateFormat)
{
    FormatSettingsGuard guard;
    // One setting drives both directions: 5 March is written 2026-03-05, text in that order is
    // read, and the former day/month/year text is refused. In this pattern mm is the month.
    core::formatSettings().shortDateFormat = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(core::dateToStr(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(core::strToDateTime(QStringLiteral("2026-03-05 08:30")), at(2026, 3, 5, 8, 30));
    EXPECT_FALSE(core::strToDateTime(QStringLiteral("05/03/2026")).has_value());
}

} // namespace
