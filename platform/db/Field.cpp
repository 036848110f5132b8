/*
 * Gives typed access to one column of a query's current row. A field stores no value: reads go
 * through value() to the query by column index, and the as... methods convert what comes back.
 * Writes take the opposite way, through convert(), which brings the value to the field's kind
 * before the query stores it. Reading is lenient, with null becoming zero, false or an invalid
 * date, while writing text that is not a date raises a DbError.
 */
#include "db/Field.h"

#include "core/Convert.h"
#include "core/FormatFloat.h"
#include "core/FormatSettings.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <cmath>

namespace db {

Field::Field(Query* query, int index, QString name, FieldKind kind, bool calculated)
    : m_query(query)
    , m_index(index)
    , m_name(std::move(name))
    , m_kind(kind)
    , m_calculated(calculated)
{
}

// A field whose column the current result lacks (see Query::defineField)
// reads null and refuses writes.
QVariant Field::value() const
{
    return m_index < 0 ? QVariant() : m_query->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_index < 0 ? QVariant() : m_query->currentOldValue(m_index);
}

bool Field::isModified() const
{
    // The index test comes first, so the query is not asked about a column it lacks.
    return m_index >= 0 && m_query->currentModified(m_index);
}

QString Field::asString() const
{
    return core::varToStr(value());
}

double Field::asFloat() const
{
    const QVariant v = value();
    // Null reads as 0, so a caller that must tell the two apart has to look at value().
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return core::strToFloat(v.toString());
    return v.toDouble();
}

qlonglong Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Rounds to the nearest number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    // Goes through a double, so whole numbers beyond 2^53 in text may lose their last digits.
    if (v.typeId() == QMetaType::QString)
        return std::llround(core::strToFloat(v.toString()));
    return v.toLongLong();
}

QDate Field::asDate() const
{
    // An invalid date-time, as null gives, yields an invalid date.
    return asDateTime().date();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) {
        const auto dt = core::strToDateTime(v.toString());
        // Unreadable text gives an invalid QDateTime here, where convert() throws.
        return dt ? *dt : QDateTime();
    }
    return v.toDateTime();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // Only "true" in any case counts. QVariant's own rule would take any text other than "", "0"
    // and "false" as true.
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

QString Field::formatValue(const QVariant& v) const
{
    if (v.isNull())
        return {};
    // The format applies to numbers and dates only; other types, such as text, leave the switch
    // and get the default conversion below.
    if (!displayFormat.isEmpty()) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return core::formatFloat(displayFormat, v.toDouble());
        case QMetaType::QDate:
            // The pattern needs translating because Qt reads "mm" as minutes: "dd/mm/yyyy" must
            // become "dd/MM/yyyy".
            return v.toDate().toString(core::toQtDateFormat(displayFormat));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(core::toQtDateFormat(displayFormat));
        default:
            break;
        }
    }
    return core::varToStr(v);
}

QString Field::displayText() const
{
    return formatValue(value());
}

// Brings a value to the type of m_kind, so the query stores one type per kind whatever the caller
// passed. Null stays null for all kinds.
QVariant Field::convert(const QVariant& v) const
{
    if (v.isNull())
        return {};
    switch (m_kind) {
    case FieldKind::Float:
        // Blank text means no value and is stored as null, not as 0.
        if (v.typeId() == QMetaType::QString)
            return v.toString().trimmed().isEmpty() ? QVariant() : QVariant(core::strToFloat(v.toString()));
        return v.toDouble();
    case FieldKind::Integer:
        if (v.typeId() == QMetaType::QString)
            return v.toString().trimmed().isEmpty() ? QVariant()
                                                    : QVariant(qlonglong(std::llround(core::strToFloat(v.toString()))));
        // Rounded like asInteger(), so 2.5 written here reads back as 3.
        if (v.typeId() == QMetaType::Double)
            return qlonglong(std::llround(v.toDouble()));
        return v.toLongLong();
    case FieldKind::Date:
        if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return {};
            const auto dt = core::strToDateTime(v.toString());
            // Stops the write before the query is touched, so the row keeps its former value.
            if (!dt)
                throw DbError(QStringLiteral("'%1' não é uma data válida").arg(v.toString()));
            return dt->date();
        }
        // The time of day is dropped: 5 March 14:30 is stored as 5 March.
        return v.typeId() == QMetaType::QDateTime ? QVariant(v.toDateTime().date()) : QVariant(v.toDate());
    case FieldKind::DateTime:
        if (v.typeId() == QMetaType::QString) {
            if (v.toString().trimmed().isEmpty())
                return {};
            const auto dt = core::strToDateTime(v.toString());
            if (!dt)
                throw DbError(QStringLiteral("'%1' não é uma data válida").arg(v.toString()));
            return *dt;
        }
        // A date without a time is stored as midnight.
        return v.typeId() == QMetaType::QDate ? QVariant(QDateTime(v.toDate(), QTime(0, 0))) : QVariant(v.toDateTime());
    case FieldKind::Boolean:
        return v.toBool();
    case FieldKind::Binary:
        return v.toByteArray();
    case FieldKind::Text:
        return v.typeId() == QMetaType::QString ? v : QVariant(core::varToStr(v));
    case FieldKind::Unknown:
    case FieldKind::Time:
        // These kinds have no conversion; the value passes through as given.
        break;
    }
    return v;
}

void Field::setValue(const QVariant& v)
{
    // Reading such a field gives null, but a write would be lost silently, so it fails.
    if (m_index < 0)
        throw DbError(QStringLiteral("Campo '%1' não existe no resultado atual").arg(m_name));
    m_query->setCurrentValue(m_index, convert(v));
}

void Field::setAsString(const QString& s)
{
    // An emptied input clears the field to null, except for text, where "" is a value of its own.
    // Without this, a Boolean would become false and a Binary field an empty array.
    if (s.isEmpty() && m_kind != FieldKind::Text) {
        setValue(QVariant());
        return;
    }
    setValue(s);
}

} // namespace db
