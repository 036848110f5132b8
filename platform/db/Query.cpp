/*
 * Runs a statement, holds its result in memory and puts a cursor with editable records over it.
 * open copies the result as text, and a cell is decoded when it is read, until its row gets
 * decoded values of its own. Edits collect in m_buffer; post moves them into the row and either
 * executes the update statement at once or queues the change in m_pending for applyUpdates.
 * Navigation, insertion and deletion first end an open edit through checkBrowseMode. Client-only
 * fields sit behind the result's columns and are filled by onCalcFields.
 */
#include "db/Query.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/ParamParser.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace db {
namespace {

// The type of a, the cell, decides how the two are compared. Null equals null and nothing else; a
// QDate equals a QDateTime at midnight of that day; what is neither number nor date is compared as
// text. With partial, b has to be a prefix of a: "Maria" matches "Mar".
bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive, bool partial)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const bool numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    }(a);
    // The text "10" matches the number 10 here, and text that does not parse as a number matches
    // no number.
    if (numeric && b.canConvert<double>()) {
        bool ok = false;
        const double bv = b.toDouble(&ok);
        return ok && a.toDouble() == bv;
    }
    if (a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString as = a.toString();
    const QString bs = b.toString();
    return partial ? as.startsWith(bs, cs) : as.compare(bs, cs) == 0;
}

} // namespace

Query::Query(QObject* parent)
    : QObject(parent)
{
}

Query::Query(Database* database, QObject* parent)
    : Query(parent)
{
    setDatabase(database);
}

Query::~Query()
{
    // Removes this object from the database's list. The query is not closed first, so beforeClose
    // and afterClose do not run on destruction.
    if (m_database)
        m_database->detach(this);
}

void Query::setDatabaseName(const QString& alias)
{
    close();
    if (m_database)
        m_database->detach(this);
    m_database = nullptr;
    m_databaseName = alias;
}

void Query::setDatabase(Database* database)
{
    close();
    if (m_database)
        m_database->detach(this);
    m_database = database;
    m_databaseName = database ? database->alias() : QString();
    if (m_database)
        m_database->attach(this);
}

Database* Query::database() const
{
    // The alias is looked up on first use, so it may be set before a database of that name exists.
    // The result is cached and the query attached, which is why a const method casts its constness
    // away. An unknown alias throws and caches nothing.
    if (m_database)
        return m_database;
    Database* d = Database::find(m_databaseName);
    if (!d)
        throw DbError(QStringLiteral("Banco de dados '%1' desconhecido").arg(m_databaseName));
    auto* self = const_cast<Query*>(this);
    self->m_database = d;
    d->attach(self);
    return d;
}

// A statement on a database that holds no handle logs it in first, with its
// own parameters and its after-connect steps.
Database* Query::connectedDatabase() const
{
    Database* d = database();
    if (!d->isConnected())
        d->open();
    return d;
}

// ---------------------------------------------------------------- statement

void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
    // Values of parameters that also occur in the new text survive: going from ":id" to ":id and
    // :ano" keeps id bound and adds ano unbound.
    m_params.reset(compileNamedParams(sqlText()).names);
}

void Query::setSql(const QString& text)
{
    setSql(text.split(QLatin1Char('\n')));
}

void Query::addSql(const QString& line)
{
    // The whole text is parsed again instead of the added line alone, since a quote or comment may
    // be open across lines.
    QStringList lines = m_sql;
    lines.append(line);
    setSql(lines);
}

void Query::clearSql()
{
    setSql(QStringList());
}

// ---------------------------------------------------------------- open/close

int Query::resultColumns() const
{
    return static_cast<int>(m_resultKinds.size());
}

void Query::takeResult(pg_result* result)
{
    Fetched f;
    f.rows = PQntuples(result);
    f.cols = PQnfields(result);
    const size_t n = static_cast<size_t>(f.rows) * static_cast<size_t>(f.cols);
    size_t total = 0;
    // A first pass adds up the sizes so that the text block is allocated once. Each cell takes its
    // length plus one zero byte.
    for (int r = 0; r < f.rows; ++r)
        for (int c = 0; c < f.cols; ++c)
            total += static_cast<size_t>(PQgetlength(result, r, c)) + 1;
    // Offsets are stored in 32 bits, so a larger block could not be addressed. The check runs
    // before m_fetched is replaced.
    if (total > std::numeric_limits<quint32>::max())
        throw DbError(QStringLiteral("Resultado grande demais para a consulta %1").arg(objectName()));
    f.text.resize(total);
    f.offsets.resize(n + 1);
    f.nulls.resize(n);
    size_t at = 0;
    size_t i = 0;
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.cols; ++c, ++i) {
            const int len = PQgetlength(result, r, c);
            f.offsets[i] = static_cast<quint32>(at);
            f.nulls[i] = PQgetisnull(result, r, c) != 0;
            // A row of "ab", null and "7" is stored in 3 + 1 + 2 bytes with offsets 0, 3, 4 and a
            // closing 6. The zero byte is copied too, because fromPgText hands the text to
            // functions that stop at it.
            std::memcpy(f.text.data() + at, PQgetvalue(result, r, c), static_cast<size_t>(len) + 1);
            at += static_cast<size_t>(len) + 1;
        }
    }
    f.offsets[n] = static_cast<quint32>(at);
    m_fetched = std::move(f);
}

// Reuses Field objects by name, so that pointers held elsewhere and the display properties set on
// them survive a reopening, even with another statement. A column takes its field from the
// previous list, then from m_retired, and is given a new one if neither has it.
void Query::rebuildFields(pg_result* result)
{
    const int ncols = PQnfields(result);
    m_resultKinds.assign(static_cast<size_t>(ncols), FieldKind::Text);
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    auto take = [](std::vector<std::unique_ptr<Field>>& from, const QString& name) -> std::unique_ptr<Field> {
        for (auto it = from.begin(); it != from.end(); ++it)
            if (*it && (*it)->name().compare(name, Qt::CaseInsensitive) == 0) {
                std::unique_ptr<Field> f = std::move(*it);
                from.erase(it);
                return f;
            }
        return nullptr;
    };
    for (int c = 0; c < ncols; ++c) {
        const QString name = QString::fromUtf8(PQfname(result, c));
        const FieldKind kind = kindForOid(PQftype(result, c));
        m_resultKinds[static_cast<size_t>(c)] = kind;
        // take removes what it returns, so two result columns with the same name never share one
        // Field.
        std::unique_ptr<Field> f = take(old, name);
        if (f && f->isCalculated()) {
            // A result column named like a client-only field: the column wins,
            // the client-only one stays reachable among the retired.
            m_retired.push_back(std::move(f));
        }
        if (!f)
            f = take(m_retired, name);
        if (!f)
            f = std::make_unique<Field>(this, c, name, kind, false);
        f->m_index = c;
        f->m_kind = kind;
        f->m_calculated = false;
        f->m_typeOid = PQftype(result, c);
        m_fields.push_back(std::move(f));
    }
    // Client-only fields follow the result's columns; fields of vanished
    // columns are retired, detached.
    for (auto& f : old) {
        if (!f)
            continue;
        if (f->isCalculated()) {
            // Client-only fields are numbered after the columns. Other methods rely on this: an
            // index at or above resultColumns() has no fetched text, and a field's index is also
            // its place in m_fields and in a row's values.
            f->m_index = static_cast<int>(m_fields.size());
            m_fields.push_back(std::move(f));
        } else {
            // Index -1 says the field belongs to no column at present. It stays allocated, and a
            // later result that has the name takes it up again.
            f->m_index = -1;
            m_retired.push_back(std::move(f));
        }
    }
}

void Query::open()
{
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen();
    Database* db = connectedDatabase();
    // The state turns to Browse only after the statement has run and its result has been copied,
    // so an exception from either step leaves the query closed.
    ResultPtr res = db->execute(sqlText(), m_params);
    rebuildFields(res.get());
    takeResult(res.get());
    // All cells have been copied by now, so the libpq result is released before the rows are
    // built.
    res.reset();
    const int n = m_fetched.rows;
    m_rows.clear();
    m_rows.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Fetched rows get their index as id, and m_nextId continues from n, so rows inserted
        // later have higher ids than all fetched ones. findRowById and cancelUpdates make use of
        // this numbering.
        m_rows[static_cast<size_t>(i)].id = i;
        m_rows[static_cast<size_t>(i)].src = i;
    }
    m_nextId = n;
    m_pending.clear();
    m_state = State::Browse;
    m_modified = false;
    m_cur = n > 0 ? 0 : -1;
    m_bof = true;
    m_eof = n == 0;
    // Runs before the signals, so that listeners already find the computed values. It is skipped
    // when no field lies behind the result's columns.
    if (onCalcFields && fieldCount() > resultColumns())
        for (int i = 0; i < n; ++i)
            runCalcFields(i);
    notify([this] {
        emit activeChanged(true);
        emit rowsReset();
        emit stateChanged();
        emit currentChanged();
    });
    if (afterOpen)
        afterOpen();
    if (afterScroll)
        afterScroll();
}

void Query::close()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose();
    // An edit in progress and all cached changes are dropped here without being written, and the
    // cancel hooks do not run. To keep them, post and apply before closing. The Field objects stay
    // in place for the next open.
    m_state = State::Inactive;
    m_rows.clear();
    m_fetched = Fetched();
    m_pending.clear();
    m_buffer.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_modified = false;
    notify([this] {
        emit activeChanged(false);
        emit rowsReset();
        emit stateChanged();
    });
    if (afterClose)
        afterClose();
}

void Query::execSQL()
{
    Database* db = connectedDatabase();
    ResultPtr res = db->execute(sqlText(), m_params);
    // The count arrives as text and is empty for commands that affect no rows, such as CREATE
    // TABLE; that gives 0.
    const char* n = PQcmdTuples(res.get());
    m_rowsAffected = (n && *n) ? QByteArray(n).toLongLong() : 0;
}

void Query::refresh()
{
    // The position is restored by row number, not by record, so another record may be current if
    // the data has changed. A result that has become too short leaves the cursor on the first row.
    const int keep = m_cur;
    close();
    open();
    if (keep > 0 && keep < recordCount())
        setRow(keep);
}

// ---------------------------------------------------------------- fields

Field& Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Campo de índice %1 não existe em %2").arg(index).arg(objectName()));
    return *m_fields[static_cast<size_t>(index)];
}

Field* Query::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DbError(QStringLiteral("Campo '%1' não encontrado%2")
                      .arg(name, objectName().isEmpty() ? QString() : QStringLiteral(" em ") + objectName()));
}

// Lets display properties be set before the first open: rebuildFields later finds the object by
// name and gives it the column's index and kind, so the reference returned here stays usable.
Field& Query::defineField(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    // The open result has no column for it: its rows hold no value there.
    if (isActive())
        throw DbError(QStringLiteral("Campo '%1' não existe no resultado aberto de %2; defina-o com a consulta fechada")
                          .arg(name, objectName()));
    // A placeholder until the result supplies the real column.
    m_fields.push_back(std::make_unique<Field>(this, static_cast<int>(m_fields.size()), name, FieldKind::Unknown,
                                               false));
    return *m_fields.back();
}

Field& Query::addCalculatedField(const QString& name, FieldKind kind)
{
    // Decoded rows are sized by fieldCount() when they are made; a field added while the query is
    // open would lie beyond their end.
    if (isActive())
        throw DbError(QStringLiteral("Campo calculado '%1' deve ser criado com a consulta fechada").arg(name));
    if (Field* f = findField(name)) {
        // A repeated call returns the existing field, and the kind passed this time is ignored.
        if (f->isCalculated())
            return *f;
        throw DbError(QStringLiteral("Campo '%1' já existe").arg(name));
    }
    m_fields.push_back(std::make_unique<Field>(this, static_cast<int>(m_fields.size()), name, kind, true));
    return *m_fields.back();
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->name();
    return names;
}

// Looks in three places in turn: the edit buffer if the row is the one being edited, the row's own
// decoded values, then the fetched text. Out-of-range arguments give a null value instead of an
// exception.
QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    if ((m_state == State::Edit || m_state == State::Insert) && row == m_cur && m_calcRow < 0)
        return m_buffer[static_cast<size_t>(fieldIndex)];
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (r.vals)
        return (*r.vals)[static_cast<size_t>(fieldIndex)];
    // A client-only field that was never written, or a row that did not come from the server, has
    // no fetched text to decode.
    if (fieldIndex >= resultColumns() || r.src < 0)
        return {};
    if (m_fetched.isNull(r.src, fieldIndex))
        return {};
    return fromPgText(m_resultKinds[static_cast<size_t>(fieldIndex)], m_fetched.value(r.src, fieldIndex),
                      m_fetched.length(r.src, fieldIndex));
}

// Gives a full copy of the stored row, sized to fieldCount(), with client-only fields null if the
// row was still undecoded. It ignores the edit buffer and does not check the row number.
Query::Values Query::rowValues(int row) const
{
    Values v(static_cast<size_t>(fieldCount()));
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (r.vals)
        return *r.vals;
    for (int c = 0; c < fieldCount(); ++c) {
        if (c < resultColumns() && r.src >= 0 && !m_fetched.isNull(r.src, c))
            v[static_cast<size_t>(c)] = fromPgText(m_resultKinds[static_cast<size_t>(c)], m_fetched.value(r.src, c),
                                                   m_fetched.length(r.src, c));
    }
    return v;
}

QVariant Query::currentValue(int fieldIndex) const
{
    // While onCalcFields runs, fields read the row being computed and not the cursor's, which lets
    // open go through all rows without moving the cursor.
    if (m_calcRow >= 0)
        return valueAt(m_calcRow, fieldIndex);
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[static_cast<size_t>(fieldIndex)];
    if (m_cur < 0)
        return {};
    return valueAt(m_cur, fieldIndex);
}

// During an edit this is the value from when that edit began; in browse state it is the value
// before the first cached change. If 10 was posted as 12 and is being edited again, the result is
// 12, and after that post it is 10. An inserting record has no old value.
QVariant Query::currentOldValue(int fieldIndex) const
{
    if (m_state == State::Edit)
        return m_editOld[static_cast<size_t>(fieldIndex)];
    if (m_state == State::Insert || m_cur < 0)
        return {};
    const Bookmark id = m_rows[static_cast<size_t>(m_cur)].id;
    for (const Pending& p : m_pending)
        if (p.id == id && p.kind == UpdateKind::Modify)
            return p.oldVals[static_cast<size_t>(fieldIndex)];
    return valueAt(m_cur, fieldIndex);
}

bool Query::currentModified(int fieldIndex) const
{
    return (m_state == State::Edit || m_state == State::Insert) && m_touched[static_cast<size_t>(fieldIndex)];
}

void Query::setCurrentValue(int fieldIndex, const QVariant& v)
{
    const Field& f = field(fieldIndex);
    if (m_calcRow >= 0 || ((m_state == State::Browse) && f.isCalculated() && m_cur >= 0)) {
        // Client-only values are written straight into the row.
        const int row = m_calcRow >= 0 ? m_calcRow : m_cur;
        Row& r = m_rows[static_cast<size_t>(row)];
        // The first write to a fetched row decodes all of it, because from then on valueAt reads
        // vals alone and no longer looks at the fetched text.
        if (!r.vals)
            r.vals = std::make_shared<Values>(rowValues(row));
        (*r.vals)[static_cast<size_t>(fieldIndex)] = v;
        // No signal per value during a calculation: open and post report the finished rows
        // afterwards.
        if (m_calcRow < 0)
            notify([this, fieldIndex, row] {
                emit fieldChanged(fieldIndex);
                emit rowChanged(row);
            });
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("A consulta %1 não está em edição ou inclusão").arg(objectName()));
    // Only the buffer changes, so cancel can drop the edit without restoring the row. m_modified
    // later tells checkBrowseMode whether to post or to cancel.
    m_buffer[static_cast<size_t>(fieldIndex)] = v;
    m_touched[static_cast<size_t>(fieldIndex)] = true;
    m_modified = true;
    notify([this, fieldIndex] { emit fieldChanged(fieldIndex); });
}

void Query::runCalcFields(int row)
{
    m_calcRow = row;
    try {
        onCalcFields();
    } catch (...) {
        // If m_calcRow kept its value after an exception, later reads and writes would go to that
        // row instead of the current one.
        m_calcRow = -1;
        throw;
    }
    m_calcRow = -1;
}

// ---------------------------------------------------------------- navigation

void Query::requireActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("A consulta %1 está fechada").arg(objectName()));
}

void Query::requireRecord() const
{
    requireActive();
    if (m_cur < 0)
        throw DbError(QStringLiteral("A consulta %1 não tem registro corrente").arg(objectName()));
}

// Signals raised while controls are disabled are lost, not queued; enableControls makes up for
// them with a full reset.
void Query::notify(const std::function<void()>& emitter)
{
    if (m_disabled == 0)
        emitter();
}

void Query::moveTo(int row, bool eofAfter, bool bofAfter)
{
    requireActive();
    // The edit has to end before m_cur changes, because m_buffer belongs to the row the cursor is
    // still on.
    checkBrowseMode();
    const bool moved = row != m_cur;
    if (moved && beforeScroll)
        beforeScroll();
    m_cur = row;
    m_eof = eofAfter;
    m_bof = bofAfter;
    if (moved)
        notify([this] { emit currentChanged(); });
    // Runs even if the row stays the same, unlike beforeScroll and currentChanged.
    if (afterScroll)
        afterScroll();
}

void Query::first()
{
    requireActive();
    moveTo(m_rows.empty() ? -1 : 0, m_rows.empty(), true);
}

void Query::last()
{
    requireActive();
    // Without rows recordCount() - 1 is -1, which stands for no current record.
    moveTo(recordCount() - 1, true, m_rows.empty());
}

void Query::next()
{
    requireActive();
    if (m_cur + 1 < recordCount())
        moveTo(m_cur + 1, false, false);
    else {
        // Past the end the cursor stays on the last row and m_eof alone changes, with no scroll
        // hook. With two rows, the first next() from row 0 gives row 1 and the second stays there
        // with m_eof set, so a loop until eof visits each row once.
        checkBrowseMode();
        m_eof = true;
    }
}

void Query::prior()
{
    requireActive();
    if (m_cur > 0)
        moveTo(m_cur - 1, false, false);
    else {
        checkBrowseMode();
        m_bof = true;
    }
}

void Query::moveBy(int distance)
{
    requireActive();
    // Overshooting stops at the edge and sets the matching flag: in 10 rows, 5 steps forward from
    // row 8 end on row 9 with eof, and 5 back from row 2 end on row 0 with bof. The inner max
    // keeps the limits in order when there are no rows.
    const int target = std::clamp(m_cur + distance, 0, std::max(0, recordCount() - 1));
    moveTo(m_rows.empty() ? -1 : target, m_cur + distance >= recordCount(), m_cur + distance < 0);
}

void Query::setRow(int row)
{
    requireActive();
    if (row < 0 || row >= recordCount())
        throw DbError(QStringLiteral("Registro %1 fora da consulta %2").arg(row).arg(objectName()));
    moveTo(row, false, false);
}

// Searches from the first row whatever the cursor position, comparing the fields listed with ';'
// to the values in the same order. Without a match the cursor stays where it is, though an open
// edit has already been ended.
bool Query::locate(const QString& names, const QVariantList& values, LocateOption options)
{
    requireActive();
    checkBrowseMode();
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() != values.size())
        throw DbError(QStringLiteral("Locate: %1 campos e %2 valores").arg(parts.size()).arg(values.size()));
    std::vector<int> cols;
    for (const QString& p : parts)
        cols.push_back(fieldByName(p.trimmed()).index());
    const bool ci = static_cast<int>(options) & static_cast<int>(LocateOption::CaseInsensitive);
    const bool partial = static_cast<int>(options) & static_cast<int>(LocateOption::PartialKey);
    for (int r = 0; r < recordCount(); ++r) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = sameValue(valueAt(r, cols[k]), values[static_cast<qsizetype>(k)], ci, partial);
        if (all) {
            moveTo(r, false, false);
            return true;
        }
    }
    return false;
}

// A bookmark is a row's id and not its position, so it stays correct when other rows are inserted
// or deleted. open numbers the rows afresh, so bookmarks should not be carried over a reopening.
Bookmark Query::bookmark() const
{
    return m_cur >= 0 ? m_rows[static_cast<size_t>(m_cur)].id : InvalidBookmark;
}

Bookmark Query::bookmarkAt(int row) const
{
    return row >= 0 && row < recordCount() ? m_rows[static_cast<size_t>(row)].id : InvalidBookmark;
}

int Query::findRowById(Bookmark id) const
{
    if (id < 0)
        return -1;
    // Rows keep their order; the id is usually at its own index.
    if (id < recordCount() && m_rows[static_cast<size_t>(id)].id == id)
        return static_cast<int>(id);
    // After a deletion further up, the row with id 5 may sit at index 4, so the remaining case is
    // a full scan.
    for (int r = 0; r < recordCount(); ++r)
        if (m_rows[static_cast<size_t>(r)].id == id)
            return r;
    return -1;
}

bool Query::bookmarkValid(Bookmark bookmark) const
{
    return isActive() && findRowById(bookmark) >= 0;
}

bool Query::gotoBookmark(Bookmark bookmark)
{
    const int r = isActive() ? findRowById(bookmark) : -1;
    if (r < 0)
        return false;
    moveTo(r, false, false);
    return true;
}

// ---------------------------------------------------------------- editing

void Query::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // With no record to change, an edit becomes the insertion of a first one, and the edit hooks
    // do not run.
    if (m_rows.empty()) {
        insert();
        return;
    }
    if (beforeEdit)
        beforeEdit();
    // The buffer, its old copy and the touched flags have one entry per field and must keep the
    // same size, since all three are indexed by field.
    m_buffer = rowValues(m_cur);
    m_editOld = m_buffer;
    m_touched.assign(m_buffer.size(), false);
    m_modified = false;
    m_state = State::Edit;
    notify([this] { emit stateChanged(); });
    if (afterEdit)
        afterEdit();
}

void Query::doInsert(int at)
{
    requireActive();
    checkBrowseMode();
    if (beforeInsert)
        beforeInsert();
    if (m_cur >= 0 && beforeScroll)
        beforeScroll();
    Row r;
    r.id = m_nextId++;
    // The new row gets decoded values at once, all null, because it has no fetched text behind it.
    r.vals = std::make_shared<Values>(static_cast<size_t>(fieldCount()));
    m_rows.insert(m_rows.begin() + at, r);
    m_cur = at;
    m_eof = m_bof = false;
    m_buffer.assign(static_cast<size_t>(fieldCount()), QVariant());
    m_editOld = m_buffer;
    m_touched.assign(m_buffer.size(), false);
    m_modified = false;
    m_state = State::Insert;
    notify([this, at] {
        emit rowInserted(at);
        emit stateChanged();
        emit currentChanged();
    });
    if (onNewRecord) {
        onNewRecord();
        // Defaults filled in by onNewRecord stay in the buffer but do not count as changes, so
        // leaving an otherwise untouched new record cancels it instead of posting it.
        m_touched.assign(m_buffer.size(), false);
        m_modified = false;
    }
    if (afterInsert)
        afterInsert();
    if (afterScroll)
        afterScroll();
}

void Query::insert()
{
    requireActive();
    // Must come before m_cur is read: ending an open insert can remove a row and move the cursor.
    checkBrowseMode();
    doInsert(m_cur < 0 ? 0 : m_cur);
}

void Query::append()
{
    requireActive();
    checkBrowseMode();
    doInsert(recordCount());
}

void Query::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Emitted directly, so disableControls does not hold it back. It comes before the buffer is
    // read, giving connected controls the chance to hand in values not yet written.
    emit updateRecord();
    if (beforePost)
        beforePost();
    const bool inserting = m_state == State::Insert;
    Row& r = m_rows[static_cast<size_t>(m_cur)];
    const Values oldVals = inserting ? Values(m_buffer.size()) : m_editOld;
    const UpdateKind kind = inserting ? UpdateKind::Insert : UpdateKind::Modify;
    // Executed before the row or the state changes: if the statement throws, the record is still
    // being edited with its buffer intact. Without cached updates and without update statements,
    // the change stays in memory.
    if (!m_cachedUpdates && m_update) {
        // Live update: the record is written at once.
        executeUpdate(inserting ? m_update->insertSql : m_update->modifySql, m_buffer, oldVals);
    }
    r.vals = std::make_shared<Values>(m_buffer);
    if (m_cachedUpdates)
        recordPending(kind, r.id, oldVals, m_buffer);
    m_state = State::Browse;
    m_modified = false;
    // The row has its new values and the state is Browse again, so the calculation reads and
    // writes the stored row.
    if (onCalcFields && fieldCount() > resultColumns())
        runCalcFields(m_cur);
    const int row = m_cur;
    notify([this, row] {
        emit rowChanged(row);
        emit stateChanged();
    });
    if (afterPost)
        afterPost();
}

void Query::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforeCancel)
        beforeCancel();
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    m_buffer.clear();
    if (inserting) {
        const int removed = m_cur;
        m_rows.erase(m_rows.begin() + removed);
        // The row that followed the removed one moves up and becomes current. If the last row was
        // removed, the cursor goes to the new last one, or to -1 when none remain.
        if (m_cur >= recordCount())
            m_cur = recordCount() - 1;
        m_eof = m_rows.empty();
        m_bof = m_rows.empty();
        notify([this, removed] {
            emit rowRemoved(removed);
            emit stateChanged();
            emit currentChanged();
        });
    } else {
        const int row = m_cur;
        notify([this, row] {
            emit rowChanged(row);
            emit stateChanged();
        });
    }
    if (afterCancel)
        afterCancel();
}

void Query::deleteRecord()
{
    requireActive();
    // A record still being inserted has reached neither the server nor m_pending, so deleting it
    // only cancels the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    checkBrowseMode();
    requireRecord();
    if (beforeDelete)
        beforeDelete();
    const Values oldVals = rowValues(m_cur);
    const Bookmark id = m_rows[static_cast<size_t>(m_cur)].id;
    // The statement precedes the erase, so a failure leaves the row in place. The old values are
    // passed for both sets, and ":id" and ":OLD_id" are bound alike.
    if (!m_cachedUpdates && m_update)
        executeUpdate(m_update->deleteSql, oldVals, oldVals);
    if (m_cachedUpdates)
        recordPending(UpdateKind::Delete, id, oldVals, oldVals);
    const int removed = m_cur;
    m_rows.erase(m_rows.begin() + removed);
    if (m_cur >= recordCount())
        m_cur = recordCount() - 1;
    m_eof = m_rows.empty();
    m_bof = m_rows.empty();
    notify([this, removed] {
        emit rowRemoved(removed);
        emit currentChanged();
    });
    if (afterDelete)
        afterDelete();
    if (afterScroll)
        afterScroll();
}

// Ends an open edit: posted if something was changed, cancelled if not, so that merely entering
// edit state runs no update statement. updateRecord comes first because its receivers may still
// set m_modified.
void Query::checkBrowseMode()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    emit updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

// ---------------------------------------------------------------- cached updates

void Query::setCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    if (isActive())
        throw DbError(
            QStringLiteral("Atualizações em cache só podem ser trocadas com a consulta %1 fechada").arg(objectName()));
    m_cachedUpdates = on;
}

// Keeps at most one entry per record by merging a new change into the existing one. A name changed
// from A to B and then to C leaves one Modify with old A and new C, and deleting the record after
// that leaves a Delete with old A.
void Query::recordPending(UpdateKind kind, Bookmark id, const Values& oldVals, const Values& newVals)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->id != id)
            continue;
        if (kind == UpdateKind::Delete) {
            if (it->kind == UpdateKind::Insert) {
                m_pending.erase(it); // never reached the server
                return;
            }
            it->kind = UpdateKind::Delete;
            it->newVals = it->oldVals;
            return;
        }
        it->newVals = newVals; // an insert stays an insert, a modify keeps its first old values
        return;
    }
    m_pending.push_back(Pending{kind, id, oldVals, newVals});
}

Query::UpdateKind Query::pendingKind(Bookmark row) const
{
    for (const Pending& p : m_pending)
        if (p.id == row)
            return p.kind;
    throw DbError(QStringLiteral("Registro sem atualização pendente"));
}

void Query::executeUpdate(const QStringList& sql, const Values& newVals, const Values& oldVals)
{
    // An operation for which no statement is given is skipped without an error.
    if (sql.isEmpty())
        return;
    const QString text = sql.join(QLatin1Char('\n'));
    Params params;
    params.reset(compileNamedParams(text).names);
    for (qsizetype i = 0; i < params.size(); ++i) {
        Param& p = params.at(i);
        QString name = p.name();
        // ":OLD_id" takes the value of field id from before the change and ":id" the new one;
        // mid(4) cuts off the four characters of the prefix.
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        if (old)
            name = name.mid(4);
        const Field* f = findField(name);
        if (!f)
            throw DbError(QStringLiteral("Parâmetro '%1' sem campo correspondente em %2").arg(p.name(), objectName()));
        const QVariant& v = (old ? oldVals : newVals)[static_cast<size_t>(f->index())];
        // clear passes the field's kind along with the null, where setValue would bind it as
        // Unknown.
        if (v.isNull())
            p.clear(f->kind());
        else
            p.setValue(v);
    }
    connectedDatabase()->execute(text, params);
}

// Sends the cached changes in the order in which the records were first changed and stops at the
// first exception. m_pending stays filled and no transaction is begun or ended here, so after a
// rollback by the caller the same changes can be applied again; commitUpdates then empties the
// list.
void Query::applyUpdates()
{
    requireActive();
    checkBrowseMode();
    if (m_pending.empty())
        return;
    if (!m_update)
        throw DbError(QStringLiteral("A consulta %1 não tem comandos de atualização").arg(objectName()));
    for (const Pending& p : m_pending) {
        switch (p.kind) {
        case UpdateKind::Insert:
            executeUpdate(m_update->insertSql, p.newVals, p.oldVals);
            break;
        case UpdateKind::Modify:
            executeUpdate(m_update->modifySql, p.newVals, p.oldVals);
            break;
        case UpdateKind::Delete:
            executeUpdate(m_update->deleteSql, p.oldVals, p.oldVals);
            break;
        }
    }
}

void Query::commitUpdates()
{
    m_pending.clear();
}

void Query::cancelUpdates()
{
    if (!isActive())
        return;
    // The open edit goes first, so that what remains to undo is exactly the posted changes in
    // m_pending.
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    if (m_pending.empty())
        return;
    // Undo in reverse posting order.
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
        const int r = findRowById(it->id);
        switch (it->kind) {
        case UpdateKind::Insert:
            if (r >= 0)
                m_rows.erase(m_rows.begin() + r);
            break;
        case UpdateKind::Modify:
            if (r >= 0)
                m_rows[static_cast<size_t>(r)].vals = std::make_shared<Values>(it->oldVals);
            break;
        case UpdateKind::Delete: {
            Row row;
            row.id = it->id;
            row.vals = std::make_shared<Values>(it->oldVals);
            // Back where it was among the rows that remain.
            auto pos = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& x) { return x.id > it->id; });
            m_rows.insert(pos, row);
            break;
        }
        }
    }
    m_pending.clear();
    // The cursor keeps its row number, limited to the rows that now exist. It was -1 if all rows
    // had been deleted, and moves to the first once some are back.
    if (m_cur >= recordCount())
        m_cur = recordCount() - 1;
    if (m_cur < 0 && !m_rows.empty())
        m_cur = 0;
    m_eof = m_bof = m_rows.empty();
    notify([this] {
        emit rowsReset();
        emit currentChanged();
    });
}

void Query::disableControls()
{
    ++m_disabled;
}

void Query::enableControls()
{
    // Calls nest, and the outermost enableControls sends the signals. A call without a matching
    // disableControls does nothing. Listeners get a full reset, since the single changes made in
    // between were not reported.
    if (m_disabled > 0 && --m_disabled == 0) {
        emit rowsReset();
        emit stateChanged();
        emit currentChanged();
    }
}

} // namespace db
