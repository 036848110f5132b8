#pragma once

#include "db/PgTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace db {

// A named statement parameter with the type it is bound as. Unbound until a
// value (or an explicit null) is set; running a statement with an unbound
// parameter fails with its name.
class Param {
public:
    explicit Param(QString name)
        : m_name(std::move(name))
    {
    }

    const QString& name() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    bool isBound() const { return m_bound; }
    bool isNull() const { return m_value.isNull(); }
    const QVariant& value() const { return m_value; }

    void setAsFloat(double v) { bind(FieldKind::Float, v); }
    void setAsInteger(qlonglong v) { bind(FieldKind::Integer, v); }
    void setAsString(const QString& v) { bind(FieldKind::Text, v); }
    void setAsDate(const QDate& v) { bind(FieldKind::Date, v.isValid() ? QVariant(v) : QVariant()); }
    void setAsDateTime(const QDateTime& v) { bind(FieldKind::DateTime, v.isValid() ? QVariant(v) : QVariant()); }
    void setAsBlob(const QByteArray& v) { bind(FieldKind::Binary, v); }
    // Binds by the value's own type (null stays null).
    void setValue(const QVariant& v);
    // Binds an explicit null of the given kind.
    void clear(FieldKind kind = FieldKind::Unknown) { bind(kind, QVariant()); }
    // Back to unbound.
    void unbind()
    {
        m_bound = false;
        m_value = QVariant();
        m_kind = FieldKind::Unknown;
    }

private:
    void bind(FieldKind kind, const QVariant& v)
    {
        m_kind = kind;
        m_value = v;
        m_bound = true;
    }

    QString m_name;
    FieldKind m_kind = FieldKind::Unknown;
    QVariant m_value;
    bool m_bound = false;
};

// The parameters of a statement in order of first appearance; names compared
// without case.
class Params {
public:
    Param& byName(const QString& name); // fails with the name when absent
    const Param& byName(const QString& name) const;
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    qsizetype size() const { return static_cast<qsizetype>(m_params.size()); }
    Param& at(qsizetype i) { return m_params[static_cast<size_t>(i)]; }
    const Param& at(qsizetype i) const { return m_params[static_cast<size_t>(i)]; }

    // Rebuilds the list for new names, keeping the values of names that stay.
    void reset(const QStringList& names);

private:
    std::vector<Param> m_params;
};

} // namespace db
