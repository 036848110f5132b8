#pragma once

#include <QString>

namespace gs1 {

// The GS1 check digit of a string of digits (without its check digit):
// weights 3 and 1 alternating from the right, up to the next multiple of 10.
// Returns -1 when the text is empty or not all digits.
int checkDigit(QStringView digits);

// Whether the last digit of a string of digits is its check digit.
bool hasValidCheckDigit(QStringView digitsWithCheck);

// An SSCC (18 digits) for a serial reference under a company prefix:
// extension digit, prefix, the serial reference zero-padded to fill 17
// digits, and the check digit. Empty when prefix and reference do not fit.
QString sscc(const QString& companyPrefix, qint64 serialReference, int extensionDigit = 0);

// The serial reference an SSCC carries under a company prefix, or -1 when the
// SSCC is not of that prefix.
qint64 ssccSerialReference(const QString& sscc, const QString& companyPrefix);

} // namespace gs1
