#pragma once

#include <string>

namespace core::Internal {

// The magnitude of a finite double as decimal digits: 0.d1d2...dn x 10^exponent,
// without trailing zeros. Zero has no digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;

    bool isZero() const { return digits.empty(); }
    // Digit at a place counted from the point: 0 is the first digit after it,
    // -1 the units digit, ...; '0' outside the stored digits.
    char digitAt(int index) const;
};

// Conversion with `significant` digits (at most 17), the last one rounded.
Decimal toDecimal(double value, int significant = 15);

// Rounding half away from zero of the stored digits.
void roundToDecimals(Decimal& d, int decimals);
void roundToSignificant(Decimal& d, int significant);

} // namespace core::Internal
