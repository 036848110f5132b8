/*
 * Turns one value into its printed text: null is settled first, then a missing pattern, and after
 * that the value's type picks the number or the date formatter.
 */
#include "report/ValueText.h"

#include "core/Convert.h"
#include "core/FormatFloat.h"
#include "core/FormatSettings.h"

namespace report {

QString valueText(const QVariant& value, const QString& pattern)
{
    if (value.isNull())
        return {};
    if (pattern.isEmpty())
        return core::varToStr(value);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // One formatter serves the four numeric types, so whole numbers are widened to double
        // first.
        return core::formatFloat(pattern, value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(core::toQtDateFormat(pattern));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(core::toQtDateFormat(pattern));
    default:
        return core::varToStr(value);
    }
}

} // namespace report
