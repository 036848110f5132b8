/*
 * Converts single values between the server's text format and QVariant. On the way in, kindForOid
 * turns a column type into a FieldKind, and that kind selects the parser in fromPgText. On the way
 * out, toPgText goes by the type the QVariant holds and needs no FieldKind.
 */
#include "db/PgTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cstdlib>

namespace db {
namespace {

// Type OIDs from the server's catalogue (pg_type.dat); stable across versions.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700
};

// Does not check its input: the caller must know that n characters are readable and are digits.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

QDate parseIsoDate(const char* t, int len)
{
    // The length test comes first because it guards the reads of t[4] and t[7]. "2024-03-15" is
    // read at offsets 0, 5 and 8; text behind the tenth character is ignored, which lets a whole
    // timestamp be passed in. Other shapes are left to Qt and may give an invalid date.
    if (len < 10 || t[4] != '-' || t[7] != '-')
        return QDate::fromString(QString::fromLatin1(t, len), Qt::ISODate);
    return QDate(digits(t, 4), digits(t + 5, 2), digits(t + 8, 2));
}

QTime parseIsoTime(const char* t, int len)
{
    if (len < 8)
        return QTime::fromString(QString::fromLatin1(t, len), Qt::ISODate);
    int ms = 0;
    // The fraction is cut to milliseconds and padded on the right: ".5" reads 5 and becomes 500,
    // while ".123456" stops at 123 without rounding.
    if (len > 9 && t[8] == '.') {
        int n = 0;
        for (int i = 9; i < len && n < 3 && t[i] >= '0' && t[i] <= '9'; ++i, ++n)
            ms = ms * 10 + (t[i] - '0');
        for (; n < 3; ++n)
            ms *= 10;
    }
    return QTime(digits(t, 2), digits(t + 3, 2), digits(t + 6, 2), ms);
}

} // namespace

const char* fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Unknown:
        return "Unknown";
    case FieldKind::Text:
        return "Text";
    case FieldKind::Integer:
        return "Integer";
    case FieldKind::Float:
        return "Float";
    case FieldKind::Boolean:
        return "Boolean";
    case FieldKind::Date:
        return "Date";
    case FieldKind::DateTime:
        return "DateTime";
    case FieldKind::Time:
        return "Time";
    case FieldKind::Binary:
        return "Binary";
    }
    return "Unknown";
}

FieldKind kindForOid(Oid oid)
{
    switch (oid) {
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return FieldKind::Float;
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return FieldKind::Integer;
    case DateOid:
        return FieldKind::Date;
    case TimestampOid:
    case TimestampTzOid:
        return FieldKind::DateTime;
    case TimeOid:
        return FieldKind::Time;
    case ByteaOid:
        return FieldKind::Binary;
    case BoolOid:
        return FieldKind::Boolean;
    default:
        return FieldKind::Text;
    }
}

QVariant fromPgText(FieldKind kind, const char* text, int length)
{
    switch (kind) {
    case FieldKind::Float: {
        double v = 0;
        const auto r = std::from_chars(text, text + length, v);
        // strtod takes no length, so the text must end in a zero byte; Query::takeResult copies
        // that byte along with each value.
        if (r.ec != std::errc())
            v = std::strtod(text, nullptr); // "NaN", "Infinity"
        return v;
    }
    case FieldKind::Integer: {
        qlonglong v = 0;
        // Text that is not a number leaves v at 0.
        std::from_chars(text, text + length, v);
        return v;
    }
    case FieldKind::Date:
        return parseIsoDate(text, length);
    case FieldKind::DateTime: {
        const QDate d = parseIsoDate(text, length);
        // The time starts at offset 11, behind the ten date characters and a separator. A value
        // without a time part becomes midnight.
        const QTime t = length > 11 ? parseIsoTime(text + 11, length - 11) : QTime(0, 0);
        return QDateTime(d, t);
    }
    case FieldKind::Time:
        return parseIsoTime(text, length);
    case FieldKind::Boolean:
        return length > 0 && text[0] == 't';
    case FieldKind::Binary: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        // The bytes are copied into the QByteArray before the buffer allocated by libpq is
        // released with PQfreemem.
        QByteArray bytes(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(n));
        PQfreemem(raw);
        return bytes;
    }
    case FieldKind::Text:
    case FieldKind::Unknown:
        break;
    }
    return QString::fromUtf8(text, length);
}

QByteArray toPgText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        char buf[64];
        // Without a precision argument to_chars writes the shortest text that reads back as the
        // same double, such as "0.1", and uses '.' in every locale.
        const auto r = std::to_chars(buf, buf + sizeof buf, value.toDouble());
        return QByteArray(buf, static_cast<qsizetype>(r.ptr - buf));
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::QByteArray: {
        // bytea hex input format
        return "\\x" + value.toByteArray().toHex();
    }
    default:
        return value.toString().toUtf8();
    }
}

} // namespace db
