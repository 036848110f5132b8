/*
 * Checks the default format settings and the translation of classic date patterns into Qt's. A
 * parameterised table compares the translated strings, and two further tests format a real date
 * and change the shared settings. Since the short date setting feeds the ddddd pattern, a test
 * that alters it has to restore it.
 */
#include "core/FormatSettings.h"

#include "FormatSettingsGuard.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(FormatSettings, DefaultsArePtBr)
{
    const core::FormatSettings fs;
    EXPECT_EQ(fs.decimalSeparator, u',');
    EXPECT_EQ(fs.thousandSeparator, u'.');
    EXPECT_EQ(fs.shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fs.longTimeFormat, QStringLiteral("hh:nn:ss"));
}

struct Pattern {
    const char* classic;
    const char* qt;
};

void PrintTo(const Pattern& c, std::ostream* os)
{
    *os << "\"" << c.classic << "\"";
}

class ToQtDateFormat : public ::testing::TestWithParam<Pattern> {};

TEST_P(ToQtDateFormat, Translates)
{
    EXPECT_EQ(core::toQtDateFormat(QString::fromUtf8(GetParam().classic)).toStdString(), GetParam().qt);
}

// In "hh:mm dd/mm" the first mm follows hours and becomes minutes, the second becomes MM. Hours
// turn into HH except beside am/pm, where h keeps its 12-hour meaning. Unknown letters such as x
// come out quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToQtDateFormat,
    ::testing::Values(Pattern{"dd/mm/yyyy", "dd/MM/yyyy"}, Pattern{"hh:nn:ss", "HH:mm:ss"},
                      Pattern{"yyyy-mm-dd hh:nn:ss", "yyyy-MM-dd HH:mm:ss"},
                      Pattern{"hh:mm", "HH:mm"}, // m right after h is minutes
                      Pattern{"hh:mm dd/mm", "HH:mm dd/MM"}, Pattern{"d/m/yy", "d/M/yy"},
                      Pattern{"mmm/yyyy", "MMM/yyyy"}, Pattern{"dddd, d 'de' mmmm", "dddd, d' de 'MMMM"},
                      Pattern{"yyyy-mm-dd'T'hh:nn", "yyyy-MM-dd'T'HH:mm"}, Pattern{"\"it's\" hh", "'it''s 'HH"},
                      Pattern{"h:nn am/pm", "h:mm ap"}, Pattern{"hh:nn:ss.zzz", "HH:mm:ss.zzz"},
                      Pattern{"ddddd", "dd/MM/yyyy"}, Pattern{"c", "dd/MM/yyyy HH:mm:ss"}, Pattern{"x", "'x'"}));

TEST(ToQtDateFormatUse, TranslatedPatternPrintsAsTheOriginalMeant)
{
    const QDateTime dt(QDate(2026, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(dt.toString(core::toQtDateFormat(QStringLiteral("dd/mm/yyyy hh:mm:ss"))),
              QStringLiteral("05/03/2026 14:07:09"));
    // The quoted h is literal text, yet nn after it still gives the minutes, 07.
    EXPECT_EQ(dt.toString(core::toQtDateFormat(QStringLiteral("'Dia' d 'às' h'h'nn"))),
              QStringLiteral("Dia 5 às 14h07"));
}

TEST(ToQtDateFormatUse, ShortDateNamingItselfEnds)
{
    FormatSettingsGuard guard;
    // The setting now expands to itself; the translation must stop and give an empty pattern.
    core::formatSettings().shortDateFormat = QStringLiteral("ddddd");
    EXPECT_EQ(core::toQtDateFormat(QStringLiteral("ddddd")), QString());
}

} // namespace
