#pragma once

#include "gs1/Label.h"

namespace gs1 {

// Parses a scan of a GS1 label. It may begin with a symbology identifier
// ("]C1", "]e0", "]d2", "]Q3"); fields of predefined length need no
// separator; every other field ends at GS (ASCII 29) or at the end. Known AIs:
// 00, 01, 02, 10, 11, 13, 15, 17, 21, 251, 30, 310n, 320n, 330n, 37, 422,
// 7030. Refused, with the reason: an unknown AI, a field of the wrong length
// or characters, an impossible date, a bad check digit (00, 01, 02), an AI
// given twice. Dates YYMMDD take the century within 49 years back and 50
// forward of `today`; day 00 is the last day of the month.
ParseResult parse(const QString& scan, const QDate& today);

// Whether the scan is a plain number of 1 to 18 digits (today's box labels
// and what the simulator writes), with no symbology identifier.
bool isPlainNumber(const QString& scan);

} // namespace gs1
