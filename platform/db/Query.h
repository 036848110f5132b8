#pragma once

#include "db/Field.h"
#include "db/Param.h"
#include "db/UpdateSql.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct pg_result;

namespace db {

class Database;

using Bookmark = qint64;
constexpr Bookmark InvalidBookmark = -1;

enum class LocateOption { None = 0, CaseInsensitive = 1, PartialKey = 2 };
inline LocateOption operator|(LocateOption a, LocateOption b)
{
    return static_cast<LocateOption>(static_cast<int>(a) | static_cast<int>(b));
}

// A dataset over one SQL statement of a Database, named by alias or given
// directly. Owns its fetched rows (the server result is kept as it came and
// converted on access), its fields, its parameters and its cached updates.
//
// Events (plain callbacks, run in the order of the classic dataset model;
// throwing core::Abort from a Before event cancels the action and leaves the
// state as it was): beforeOpen, afterOpen, beforeClose, afterClose,
// beforeInsert, onNewRecord, afterInsert, beforeEdit, afterEdit, beforePost,
// afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete,
// beforeScroll, afterScroll (after every move and after open), onCalcFields
// (once per row after open and after each post; writes go to the calculated
// fields of that row).
//
// Notifications for data sources are Qt signals; they are held back between
// disableControls() and enableControls().
//
// Not supported: several result sets, server-side cursors, blobs streamed.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class UpdateKind { Insert, Modify, Delete };

    explicit Query(QObject* parent = nullptr);
    explicit Query(Database* database, QObject* parent = nullptr);
    ~Query() override;

    // Connection: an explicit database, or the one whose alias matches.
    void setDatabaseName(const QString& alias);
    QString databaseName() const { return m_databaseName; }
    void setDatabase(Database* database);
    Database* database() const; // resolves the alias; fails when unknown
    // database(), logged in by itself (open()) when it holds no handle: open,
    // execSQL and applying updates go through it.
    Database* connectedDatabase() const;

    // Statement. Changing it closes the query and re-reads the parameters
    // (values of names that stay are kept).
    QStringList sql() const { return m_sql; }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void addSql(const QString& line);
    void clearSql();
    Params& params() { return m_params; }
    Param& paramByName(const QString& name) { return m_params.byName(name); }

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Runs the statement without keeping rows (insert, update, call ...).
    void execSQL();
    qlonglong rowsAffected() const { return m_rowsAffected; }
    // Close and open again, staying on the same row number when it still exists.
    void refresh();

    // Fields: those of the result, then the client-only (calculated) ones.
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& field(int index) const;
    Field& fieldByName(const QString& name) const; // fails with the name
    Field* findField(const QString& name) const;
    // A field known before open (display format, label ...); the result's
    // column of the same name reuses it. On an open query only an existing
    // name is accepted.
    //
    // A field object lives as long as the query: reopening binds the same
    // object to the new result's column of that name, so pointers and
    // references to fields never dangle.
    Field& defineField(const QString& name);
    // A client-only field, kept across reopen; filled by onCalcFields or by code.
    Field& addCalculatedField(const QString& name, FieldKind kind);
    QStringList fieldNames() const;

    // Navigation. Rows are numbered from 0; -1 when empty.
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int row() const { return m_cur; }
    int recNo() const { return m_cur + 1; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    void setRow(int row);
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOption options = LocateOption::None);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    bool gotoBookmark(Bookmark bookmark);

    // A row's value without moving (grids, reports, exports).
    QVariant valueAt(int row, int fieldIndex) const;
    Bookmark bookmarkAt(int row) const;

    // Editing.
    State state() const { return m_state; }
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    bool modified() const { return m_modified; }
    // Posts a modified record, cancels an unmodified one.
    void checkBrowseMode();

    // Cached updates.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cachedUpdates; }
    void setUpdateObject(UpdateSql* update) { m_update = update; } // not owned
    UpdateSql* updateObject() const { return m_update; }
    bool updatesPending() const { return !m_pending.empty(); }
    UpdateKind pendingKind(Bookmark row) const;
    // Runs the update statements of every pending change, in posting order.
    // On failure nothing is cleared: roll back the transaction and try again.
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    std::function<void()> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void()> beforeInsert, onNewRecord, afterInsert;
    std::function<void()> beforeEdit, afterEdit, beforePost, afterPost;
    std::function<void()> beforeCancel, afterCancel, beforeDelete, afterDelete;
    std::function<void()> beforeScroll, afterScroll, onCalcFields;

signals:
    // Before a post (and before checkBrowseMode decides): controls holding
    // typed text write it to their fields now. A receiver may throw.
    void updateRecord();
    void activeChanged(bool active);
    void stateChanged();
    void currentChanged();             // another record became current
    void fieldChanged(int fieldIndex); // a field of the current record was set
    void rowsReset();                  // rows replaced (open, close, refresh, cancel of updates)
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    friend class Field;
    friend class Database;
    using Values = std::vector<QVariant>;
    struct Row {
        Bookmark id = InvalidBookmark;
        int src = -1;                 // row of the server result, -1 when inserted
        std::shared_ptr<Values> vals; // set once the row was written in the client
    };
    struct Pending {
        UpdateKind kind;
        Bookmark id;
        Values oldVals;
        Values newVals;
    };

    QVariant currentValue(int fieldIndex) const;
    QVariant currentOldValue(int fieldIndex) const;
    void setCurrentValue(int fieldIndex, const QVariant& v);
    bool currentModified(int fieldIndex) const;
    Values rowValues(int row) const;
    void requireActive() const;
    void requireRecord() const;
    void moveTo(int row, bool eofAfter, bool bofAfter);
    void runCalcFields(int row);
    void recordPending(UpdateKind kind, Bookmark id, const Values& oldVals, const Values& newVals);
    void executeUpdate(const QStringList& sql, const Values& newVals, const Values& oldVals);
    void doInsert(int at);
    void rebuildFields(pg_result* result);
    int resultColumns() const;
    int findRowById(Bookmark id) const;
    void notify(const std::function<void()>& emitter);

    QString m_databaseName;
    Database* m_database = nullptr; // not owned
    QStringList m_sql;
    Params m_params;

    // The fetched rows as the server sent them, packed: every value's text
    // (NUL-terminated) back to back, one offset per value, a null bit per
    // value. Converted on access.
    struct Fetched {
        int rows = 0;
        int cols = 0;
        std::vector<char> text;
        std::vector<quint32> offsets; // rows * cols + 1
        std::vector<bool> nulls;
        bool isNull(int row, int col) const { return nulls[static_cast<size_t>(row) * cols + col]; }
        const char* value(int row, int col) const
        {
            return text.data() + offsets[static_cast<size_t>(row) * cols + col];
        }
        int length(int row, int col) const
        {
            const size_t i = static_cast<size_t>(row) * cols + col;
            return static_cast<int>(offsets[i + 1] - offsets[i]) - 1;
        }
    };
    void takeResult(pg_result* result);
    Fetched m_fetched;
    std::vector<FieldKind> m_resultKinds;
    std::vector<std::unique_ptr<Field>> m_fields;
    // Fields of names the current result lacks, kept (detached, reading null)
    // so that a pointer a control holds stays valid; the same object comes
    // back when its name does. One per name.
    std::vector<std::unique_ptr<Field>> m_retired;
    std::vector<Row> m_rows;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    Bookmark m_nextId = 0;

    State m_state = State::Inactive;
    Values m_buffer;  // the record being edited or inserted
    Values m_editOld; // its values when editing began
    std::vector<bool> m_touched;
    bool m_modified = false;
    int m_calcRow = -1; // row whose calculated fields onCalcFields is filling

    bool m_cachedUpdates = false;
    UpdateSql* m_update = nullptr; // not owned
    std::vector<Pending> m_pending;
    qlonglong m_rowsAffected = 0;
    int m_disabled = 0;
};

} // namespace db
