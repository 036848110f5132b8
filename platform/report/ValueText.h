#pragma once

#include <QString>
#include <QVariant>

namespace report {

// A value as a report prints it: numbers with a FormatFloat pattern, dates
// and date-times with a date pattern ("dd/mm/yyyy hh:nn"), the rest (and
// everything without a pattern) as its plain text; null prints "".
QString valueText(const QVariant& value, const QString& pattern);

} // namespace report
