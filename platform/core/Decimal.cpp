/*
 * Breaks a double into decimal digits and rounds those digits as text, so that rounding follows
 * the number as printed and not its binary form. toDecimal comes first; the rounding functions
 * then change the Decimal in place, and digitAt reads single places from it. Conversion and
 * rounding leave no trailing zeros, and a zero ends up with no digits and exponent 0.
 */
#include "core/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core::Internal {

namespace {

void stripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Keeps the first `keep` digits, rounding on the next one.
void roundAt(Decimal& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    // 2.675 is held as "2675" and becomes 2.68 at two decimals, although the double itself lies
    // slightly below 2.675.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            // No kept digit could take the carry: 9.99 at one decimal turns from "99" into "100"
            // with the exponent going from 1 to 2, which is 10.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    stripTrailingZeros(d);
}

} // namespace

char Decimal::digitAt(int index) const
{
    const int at = exponent + index;
    return at >= 0 && at < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(at)] : '0';
}

Decimal toDecimal(double value, int significant)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0)
        return d;
    char buf[64];
    // "d.ddde+XX": printf rounds the binary value correctly to the digits asked for.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, std::fabs(value));
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            d.digits += *p;
    }
    // printf puts one digit before the point and Decimal none, hence the plus one: 12.5 prints as
    // 1.25...e+01 and gets exponent 2.
    d.exponent = std::atoi(p + 1) + 1;
    stripTrailingZeros(d);
    return d;
}

void roundToDecimals(Decimal& d, int decimals)
{
    if (!d.isZero())
        roundAt(d, d.exponent + decimals);
}

void roundToSignificant(Decimal& d, int significant)
{
    roundAt(d, significant);
}

} // namespace core::Internal
