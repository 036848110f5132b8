#pragma once

#include "db/PgTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Query;

// One column of a query, read and written through the query's current record.
// Owned by the query; valid until the query's field list is rebuilt (open of
// a new statement). Reading a null gives "" / 0 / invalid date; isNull()
// tells them apart. Writing needs the query in edit or insert state.
class Field {
public:
    Field(Query* query, int index, QString name, FieldKind kind, bool calculated);

    const QString& name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    // The server's type of the result column; 0 for a client-only field.
    Oid typeOid() const { return m_typeOid; }
    int index() const { return m_index; }
    bool isCalculated() const { return m_calculated; }
    bool isNumeric() const { return m_kind == FieldKind::Float || m_kind == FieldKind::Integer; }

    QVariant value() const;
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    double asFloat() const;
    qlonglong asInteger() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    bool asBoolean() const;
    // The value as a user sees it: the display format applied to numbers and dates.
    QString displayText() const;
    QString formatValue(const QVariant& v) const;

    void setValue(const QVariant& v);   // converted to the field's kind
    void setAsString(const QString& s); // parsed with the process format settings; "" = null
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(qlonglong v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // Set at most once per edit; binary fields report it to DataSetAlterado.
    bool isModified() const;

    // Display properties used by grids, reports and controls.
    QString displayFormat; // ",0.000", "dd/mm/yyyy" ...
    QString displayLabel;
    bool visible = true;
    bool readOnly = false;
    bool required = false;

    QVariant convert(const QVariant& v) const;

private:
    friend class Query; // re-binds the field to the next result's column
    Query* m_query;     // not owned
    int m_index;
    QString m_name;
    FieldKind m_kind;
    bool m_calculated;
    Oid m_typeOid = 0;
};

} // namespace db
