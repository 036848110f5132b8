/*
 * Manages one libpq connection and runs statements on it for the datasets attached to it. Both
 * execute() overloads turn their parameters into text values plus null flags and hand them to
 * run(), the single place that sends a statement and turns a failure into a DbError. The
 * transaction methods use the same path and ask libpq for the state instead of keeping a flag.
 * m_conn and m_owned change together: the second decides whether close() ends the session or just
 * lets go of the handle. Live objects sit in a process-wide list that find() searches by alias.
 */
#include "db/Database.h"

#include "db/ConnInfo.h"

#include "db/DbError.h"
#include "db/ParamParser.h"
#include "db/PgTypes.h"
#include "db/Query.h"

#include <libpq-fe.h>

namespace db {
namespace {

QList<Database*>& registry()
{
    // Built on first use, so a Database created during static initialization already finds the
    // list ready.
    static QList<Database*> all;
    return all;
}

// Prefers the fields of the result; without a primary message there, it takes the connection's
// text, and then a fixed one. res may be null, which leaves the fields empty.
DbError errorFrom(const pg_conn* conn, const PGresult* res)
{
    auto field = [res](int code) {
        const char* v = res ? PQresultErrorField(res, code) : nullptr;
        return v ? QString::fromUtf8(v) : QString();
    };
    QString message = field(PG_DIAG_MESSAGE_PRIMARY);
    QString state = field(PG_DIAG_SQLSTATE);
    if (message.isEmpty()) {
        message = QString::fromUtf8(conn ? PQerrorMessage(conn) : "").trimmed();
        if (message.isEmpty())
            message = QStringLiteral("Falha desconhecida do banco de dados");
    }
    // A dropped connection often yields no SQLSTATE. Class 08 is what DbError::isConnectionLoss()
    // tests, so the code is filled in here.
    if (state.isEmpty() && (!conn || PQstatus(conn) != CONNECTION_OK))
        state = QStringLiteral("08006");
    return DbError(message, state, field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_CONSTRAINT_NAME),
                   field(PG_DIAG_TABLE_NAME), field(PG_DIAG_COLUMN_NAME));
}

} // namespace

Database::Database(const QString& alias, QObject* parent)
    : QObject(parent)
    , m_alias(alias)
{
    registry().append(this);
}

Database::~Database()
{
    // Unlisted first, so find() cannot return an object that is being destroyed.
    registry().removeAll(this);
    // An exception leaving a destructor would end the program.
    try {
        close();
    } catch (...) {
    }
    // Queries are not owned and may outlive the database; clearing the pointer keeps them from
    // using a dead object.
    for (Query* q : std::as_const(m_queries))
        q->m_database = nullptr;
}

Database* Database::find(const QString& alias)
{
    // With two databases of the same alias, the one created first is returned.
    for (Database* d : std::as_const(registry()))
        if (d->m_alias.compare(alias, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void Database::setParams(const QStringList& lines)
{
    if (m_conn)
        throw DbError(QStringLiteral("Os parâmetros do banco de dados '%1' não podem ser trocados com a conexão aberta")
                          .arg(m_alias));
    m_params = lines;
}

void Database::setParamsText(const QString& text)
{
    // "A=1\r\nB=2\r\n" splits into "A=1\r", "B=2\r" and ""; the steps below leave "A=1" and "B=2".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

QString Database::param(const QString& name) const
{
    for (const QString& line : m_params) {
        // Cut at the first "=" only, because a value may hold more: "SERVER NAME=host=db
        // port=5433" gives "host=db port=5433". The first line with the name wins, and a line
        // without "=" is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

bool Database::hasParam(const QString& name) const
{
    // Tells a parameter that is present but empty from a missing one; param() returns "" for both.
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Database::describeTarget() const
{
    const std::optional<ConnKeywords> keywords = parseServerName(param(QStringLiteral("SERVER NAME")).trimmed());
    if (!keywords)
        return QStringLiteral("(parâmetros de conexão inválidos)");
    return describeConnTarget(*keywords, param(QStringLiteral("USER NAME")).trimmed());
}

void Database::open()
{
    if (m_conn)
        return;
    // These arrays must live until PQconnectdbParams returns, since the vectors below hold
    // pointers into them.
    const QByteArray server = param(QStringLiteral("SERVER NAME")).toUtf8();
    const QByteArray user = param(QStringLiteral("USER NAME")).toUtf8();
    const QByteArray password = param(QStringLiteral("PASSWORD")).toUtf8();
    std::vector<const char*> keys{"dbname"};
    std::vector<const char*> values{server.constData()};
    // libpq lets a later entry win, so USER NAME and PASSWORD override a user or password inside
    // SERVER NAME. When empty they are left out and the ones in SERVER NAME apply.
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back("application_name");
    values.push_back("inventario");
    // libpq finds the end of the lists by the null keyword.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // libpq's own text for a malformed string quotes pieces of it, which may
    // be pieces of a secret.
    if (!parseServerName(QString::fromUtf8(server)))
        throw DbError(
            QStringLiteral(
                "Não foi possível conectar ao banco de dados %1: os parâmetros de conexão (SERVER NAME) são inválidos")
                .arg(m_alias),
            QStringLiteral("08001"));
    // The last argument lets libpq expand dbname, so SERVER NAME may be a whole connection string
    // or URI.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the buffer PQerrorMessage points into. A failed
        // connection object has to be finished as well.
        const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("sem memória");
        PQfinish(conn);
        throw DbError(QStringLiteral("Não foi possível conectar ao banco de dados %1 (%2): %3")
                          .arg(m_alias, describeTarget(), why),
                      QStringLiteral("08001"));
    }
    // Set before the callback, which may run statements on this object; m_owned lets the close()
    // in the handler end the session.
    m_conn = conn;
    m_owned = true;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            // A session left without its role or company would run the next
            // statements with the wrong rights and data: it is not kept, and
            // the next statement logs in again.
            close();
            throw;
        }
    }
}

void Database::adoptHandle(pg_conn* handle)
{
    // Adopting the handle already held changes nothing, ownership included.
    if (m_conn == handle)
        return;
    // Only an own connection is closed here, together with its datasets; a borrowed one is just
    // replaced.
    if (m_owned)
        close();
    m_conn = handle;
    m_owned = false;
}

void Database::detachHandle()
{
    // close() already clears both members; the assignments below serve the borrowed handle.
    if (m_owned)
        close();
    m_conn = nullptr;
    m_owned = false;
}

void Database::closeDataSets()
{
    // Loops over a copy, so a change to m_queries while a query closes cannot disturb the
    // iteration.
    const QList<Query*> queries = m_queries;
    for (Query* q : queries)
        q->close();
}

QList<Query*> Database::activeDataSets() const
{
    QList<Query*> active;
    for (Query* q : m_queries)
        if (q->isActive())
            active << q;
    return active;
}

void Database::close()
{
    // Datasets go first, while the handle is still there for them.
    closeDataSets();
    if (m_conn && m_owned)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_owned = false;
}

void Database::startTransaction()
{
    // PostgreSQL answers a nested BEGIN with a mere warning, and the inner commit would then end
    // the outer transaction.
    if (inTransaction())
        throw DbError(QStringLiteral("Já existe uma transação aberta na conexão %1").arg(m_alias));
    execute(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    // The server ends a failed transaction with ROLLBACK and no error: that
    // must not pass for a save.
    const ResultPtr r = execute(QStringLiteral("COMMIT"));
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw DbError(QStringLiteral("A transação foi desfeita por um erro anterior; nada foi gravado"),
                      QStringLiteral("25P02"));
}

void Database::rollback()
{
    execute(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType st = PQtransactionStatus(m_conn);
    // A failed transaction still counts as open, since it needs a ROLLBACK. A broken connection
    // reports PQTRANS_UNKNOWN and gives false.
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

bool Database::transactionFailed() const
{
    return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
}

ResultPtr Database::run(const QString& compiledSql, const std::vector<QByteArray>& values,
                        const std::vector<bool>& nulls) const
{
    // Does not log in by itself; the caller must have a handle by now.
    if (!m_conn)
        throw DbError(QStringLiteral("Banco de dados %1 não conectado").arg(m_alias), QStringLiteral("08003"));
    std::vector<const char*> ptrs(values.size());
    // A null pointer means SQL NULL to libpq, while an empty array still points at "" and is sent
    // as an empty string. That is why the flags travel beside the values.
    for (size_t i = 0; i < values.size(); ++i)
        ptrs[i] = nulls[i] ? nullptr : values[i].constData();
    const QByteArray text = compiledSql.toUtf8();
    // No parameter types are given, so the server infers them; parameters and results both use the
    // text format.
    ResultPtr res(PQexecParams(m_conn, text.constData(), static_cast<int>(values.size()), nullptr, ptrs.data(), nullptr,
                               nullptr, 0),
                  &PQclear);
    // PQexecParams can return null, for example when memory runs out; that is treated as a fatal
    // error.
    const ExecStatusType st = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        DbError e = errorFrom(m_conn, res.get());
        // Only the statement text is added, cut to 500 characters, not the bound values.
        e.addContext(QStringLiteral("while executing: ") + compiledSql.left(500));
        throw e;
    }
    return res;
}

ResultPtr Database::execute(const QString& sql, const Params& params) const
{
    const CompiledSql c = compileNamedParams(sql);
    std::vector<QByteArray> values(static_cast<size_t>(c.names.size()));
    std::vector<bool> nulls(values.size());
    for (qsizetype i = 0; i < c.names.size(); ++i) {
        const Param* p = params.find(c.names[i]);
        // Unbound and null differ: a parameter never given a value is an error, one bound to null
        // is sent as NULL.
        if (!p || !p->isBound())
            throw DbError(QStringLiteral("Parâmetro '%1' sem valor").arg(c.names[i]));
        nulls[static_cast<size_t>(i)] = p->isNull();
        if (!p->isNull())
            values[static_cast<size_t>(i)] = toPgText(p->value());
    }
    return run(c.text, values, nulls);
}

// The text goes to the server unchanged, so it must use $1, $2 and so on; positional[0] fills $1.
ResultPtr Database::execute(const QString& sql, const QVariantList& positional) const
{
    std::vector<QByteArray> values(static_cast<size_t>(positional.size()));
    std::vector<bool> nulls(values.size());
    for (qsizetype i = 0; i < positional.size(); ++i) {
        nulls[static_cast<size_t>(i)] = positional[i].isNull();
        if (!positional[i].isNull())
            values[static_cast<size_t>(i)] = toPgText(positional[i]);
    }
    return run(sql, values, nulls);
}

void Database::attach(Query* q)
{
    // A query listed twice would be closed twice and appear twice in activeDataSets().
    if (!m_queries.contains(q))
        m_queries.append(q);
}

void Database::detach(Query* q)
{
    m_queries.removeAll(q);
}

} // namespace db
