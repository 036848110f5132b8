#pragma once

#include <QByteArray>
#include <QVariant>

#include <libpq-fe.h>

namespace db {

// Kinds of fields and parameters the forms work with.
enum class FieldKind { Unknown, Text, Integer, Float, Boolean, Date, DateTime, Time, Binary };

const char* fieldKindName(FieldKind kind);

// numeric/float -> Float, int2/4/8 -> Integer, date -> Date, timestamp -> DateTime,
// bytea -> Binary, bool -> Boolean, everything else -> Text.
FieldKind kindForOid(Oid oid);

// Converts one value in the server's text output format (DateStyle ISO).
QVariant fromPgText(FieldKind kind, const char* text, int length);

// Text sent for a parameter value (ISO dates, '.' as decimal point).
QByteArray toPgText(const QVariant& value);

} // namespace db
