/*
 * Checks the GS1 mod 10 check digit and the SSCC built with it, on worked codes and on refused
 * input.
 */
#include "gs1/CheckDigit.h"

#include <gtest/gtest.h>

namespace {

TEST(CheckDigitTest, ComputesAndVerifiesTheMod10Digit)
{
    // Weights 3 and 1 alternate from the right: 3 * 34 + 36 = 138, and 2 more reach 140.
    EXPECT_EQ(gs1::checkDigit(u"1789123456789"), 2);
    EXPECT_EQ(gs1::checkDigit(u"07891234000000042"), 2);
    EXPECT_EQ(gs1::checkDigit(u"629104150021"), 3); // an EAN-13's first twelve
    EXPECT_EQ(gs1::checkDigit(u""), -1);
    EXPECT_EQ(gs1::checkDigit(u"12a4"), -1);
    EXPECT_TRUE(gs1::hasValidCheckDigit(u"17891234567892"));
    EXPECT_FALSE(gs1::hasValidCheckDigit(u"17891234567893"));
    EXPECT_FALSE(gs1::hasValidCheckDigit(u"7"));
}

TEST(CheckDigitTest, SsccCarriesThePalletNumberUnderTheCompanyPrefix)
{
    const QString code = gs1::sscc(QStringLiteral("7891234"), 42);
    // Before the check digit come 17 digits: a 7-digit prefix leaves ten for the rest.
    EXPECT_EQ(code, QStringLiteral("078912340000000422"));
    EXPECT_EQ(gs1::ssccSerialReference(code, QStringLiteral("7891234")), 42);
    EXPECT_EQ(gs1::ssccSerialReference(code, QStringLiteral("7891235")), -1) << "another company's prefix";
    EXPECT_EQ(gs1::ssccSerialReference(QStringLiteral("078912340000000423"), QStringLiteral("7891234")), -1)
        << "a bad check digit";
    EXPECT_EQ(gs1::sscc(QStringLiteral("7891234"), 10000000000LL), QString()) << "the reference does not fit";
    EXPECT_EQ(gs1::sscc(QStringLiteral("78912a4"), 1), QString());
}

} // namespace
