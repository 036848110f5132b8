#pragma once

#include "db/Query.h"

#include <QObject>
#include <QPointer>

namespace db {
class Field;
}

namespace ui {

// The link between one db::Query and the controls and grids that show it.
// Re-emits the query's notifications under the same names, so a control
// connects once and survives a change of query. Does not own the query.
//
// While disabled (or without a query) the source reports itself inactive and
// passes nothing on; enabling it again, or changing the query, emits
// sourceChanged() so that every bound control reloads everything.
//
// autoEdit (on by default): a control may put a browsing query into edit
// state when the user starts typing (edit()).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(db::Query* query, QObject* parent = nullptr);

    db::Query* query() const { return m_query; }
    void setQuery(db::Query* query); // not owned

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // Enabled, with a query that is open.
    bool isActive() const;
    // The query's state; Inactive while disabled or without a query.
    db::Query::State state() const;
    bool isEditing() const;
    // The field of that name while active, else nullptr.
    db::Field* findField(const QString& name) const;

    // Makes sure the current record can be written: true when the query is
    // already in edit or insert state, or autoEdit put it there. Failures of
    // the query's edit (a before-edit abort, a database error) propagate.
    bool edit();

signals:
    void sourceChanged(); // query replaced, or enabled/disabled
    void updateRecord();  // the query is about to post: write pending text
    void activeChanged(bool active);
    void stateChanged();
    void currentChanged();
    void fieldChanged(int fieldIndex);
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    void connectQuery();

    QPointer<db::Query> m_query; // not owned
    QList<QMetaObject::Connection> m_connections;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace ui
