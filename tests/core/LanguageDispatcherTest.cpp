/*
 * Checks that the dispatcher keeps the active language number and emits languageChanged with it
 * when the number differs from the current one. A QSignalSpy records the emissions, so the tests
 * can count them and read their arguments.
 */
#include "core/LanguageDispatcher.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(LanguageDispatcher, StartsInPortugueseWithThreeLanguages)
{
    core::LanguageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(dispatcher.languageNames(),
              QStringList({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
}

TEST(LanguageDispatcher, SignalsEachChangeOnce)
{
    core::LanguageDispatcher dispatcher;
    QSignalSpy spy(&dispatcher, &core::LanguageDispatcher::languageChanged);

    // Starting from 1, the calls 2, 2, 1, 1 hold two real changes; the repeats emit nothing.
    dispatcher.setActiveLanguage(2);
    dispatcher.setActiveLanguage(2);
    dispatcher.setActiveLanguage(1);
    dispatcher.setActiveLanguage(1);

    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
}

TEST(LanguageDispatcher, PassesNumbersOutsideTheThreeLanguagesOnUnchanged)
{
    core::LanguageDispatcher dispatcher;
    QSignalSpy spy(&dispatcher, &core::LanguageDispatcher::languageChanged);
    // Numbers are neither clamped nor rejected. Each one differs from its predecessor (1, then 7,
    // 0, -1, 3), so four calls give four signals.
    for (int language : {7, 0, -1, 3}) {
        dispatcher.setActiveLanguage(language);
        EXPECT_EQ(dispatcher.activeLanguage(), language);
    }
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 7);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(2).at(0).toInt(), -1);
    EXPECT_EQ(spy.at(3).at(0).toInt(), 3);
}

} // namespace
