/*
 * Forwards a query's signals to listening controls, so they can attach to one object while the
 * query behind it is swapped or switched off. Changing the query or the enabled flag rewires the
 * connections first and then emits sourceChanged, so listeners react with the new wiring in place.
 * The state queries, field lookup and edit all go through isActive.
 */
#include "ui/DataSource.h"

#include "db/Field.h"

namespace ui {

DataSource::DataSource(QObject* parent)
    : QObject(parent)
{
}

DataSource::DataSource(db::Query* query, QObject* parent)
    : QObject(parent)
{
    setQuery(query);
}

void DataSource::setQuery(db::Query* query)
{
    if (m_query == query)
        return;
    m_query = query;
    connectQuery();
    emit sourceChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    connectQuery();
    emit sourceChanged();
}

// Old connections go first, even when nothing replaces them; otherwise disabling would not silence
// the query, and enabling again would deliver each signal twice.
void DataSource::connectQuery()
{
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    db::Query* q = m_query;
    if (!q || !m_enabled)
        return;
    m_connections << connect(q, &db::Query::updateRecord, this, &DataSource::updateRecord)
                  << connect(q, &db::Query::activeChanged, this, &DataSource::activeChanged)
                  << connect(q, &db::Query::stateChanged, this, &DataSource::stateChanged)
                  << connect(q, &db::Query::currentChanged, this, &DataSource::currentChanged)
                  << connect(q, &db::Query::fieldChanged, this, &DataSource::fieldChanged)
                  << connect(q, &db::Query::rowsReset, this, &DataSource::rowsReset)
                  << connect(q, &db::Query::rowInserted, this, &DataSource::rowInserted)
                  << connect(q, &db::Query::rowRemoved, this, &DataSource::rowRemoved)
                  << connect(q, &db::Query::rowChanged, this, &DataSource::rowChanged)
                  // A query destroyed under us: controls go blank.
                  << connect(q, &QObject::destroyed, this, [this] {
                         m_connections.clear();
                         emit sourceChanged();
                     });
}

bool DataSource::isActive() const
{
    return m_enabled && m_query && m_query->isActive();
}

// A disabled source reports Inactive even while its query is open or being edited, so isEditing
// and edit then return false too.
db::Query::State DataSource::state() const
{
    return isActive() ? m_query->state() : db::Query::State::Inactive;
}

bool DataSource::isEditing() const
{
    const auto s = state();
    return s == db::Query::State::Edit || s == db::Query::State::Insert;
}

db::Field* DataSource::findField(const QString& name) const
{
    if (!isActive() || name.isEmpty())
        return nullptr;
    return m_query->findField(name);
}

bool DataSource::edit()
{
    // An edit or insert already under way counts as success even with auto-edit off.
    if (isEditing())
        return true;
    if (!isActive() || !m_autoEdit)
        return false;
    m_query->edit();
    // The state is read again, so the result tells whether the query really entered editing.
    return isEditing();
}

} // namespace ui
