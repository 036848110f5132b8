/*
 * Binds statement parameters by the runtime type of the value they are given and keeps the list a
 * statement runs with. Lookups share one linear search that ignores case, and byName adds the
 * exception for an absent name. When the statement changes, reset builds a new list in the order
 * of the new names and carries existing bindings over.
 */
#include "db/Param.h"

#include "db/DbError.h"

namespace db {

void Param::setValue(const QVariant& v)
{
    // A null loses its type here and is bound as Unknown, yet it still counts as bound. Code that
    // knows the kind calls clear(kind) instead, as Query::executeUpdate does.
    if (v.isNull()) {
        bind(FieldKind::Unknown, QVariant());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(v.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
        setAsInteger(v.toLongLong());
        break;
    case QMetaType::QDate:
        setAsDate(v.toDate());
        break;
    case QMetaType::QDateTime:
        setAsDateTime(v.toDateTime());
        break;
    case QMetaType::QByteArray:
        setAsBlob(v.toByteArray());
        break;
    case QMetaType::Bool:
        bind(FieldKind::Boolean, v.toBool());
        break;
    default:
        setAsString(v.toString());
        break;
    }
}

Param* Params::find(const QString& name)
{
    for (auto& p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const Param* Params::find(const QString& name) const
{
    return const_cast<Params*>(this)->find(name);
}

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name))
        return *p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

const Param& Params::byName(const QString& name) const
{
    return const_cast<Params*>(this)->byName(name);
}

void Params::reset(const QStringList& names)
{
    // Built aside because find still searches m_params during the loop. The final move invalidates
    // references and pointers handed out by byName and find.
    std::vector<Param> next;
    next.reserve(static_cast<size_t>(names.size()));
    for (const QString& n : names) {
        if (const Param* old = find(n)) {
            Param kept = *old;
            next.push_back(kept);
        } else {
            next.emplace_back(n);
        }
    }
    m_params = std::move(next);
}

} // namespace db
