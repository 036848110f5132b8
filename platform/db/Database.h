#pragma once

#include "db/Param.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;

namespace db {

class Query;

// Owns a server result.
using ResultPtr = std::unique_ptr<pg_result, void (*)(pg_result*)>;

// A database connection known by an alias (compared without case), with a
// parameter list of "NAME=value" lines. It either connects by itself from its
// parameters (SERVER NAME holds the libpq keywords that locate the database,
// USER NAME and PASSWORD the login; the afterConnect callback then runs) or
// adopts a connection handle owned by someone else, which it never closes.
// Queries attach to it by alias; close() closes them first. A query that runs
// while no handle is held logs it in (open()). When afterConnect fails the
// connection is closed again and the failure raised.
//
// Outside an explicit transaction every statement commits on its own; whether
// a transaction is open is read from the connection.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(const QString& alias = {}, QObject* parent = nullptr);
    ~Database() override;

    QString alias() const { return m_alias; }
    void setAlias(const QString& alias) { m_alias = alias; }
    // The live database with this alias, or nullptr.
    static Database* find(const QString& alias);

    // Parameter list; may be replaced only while no handle is held.
    QStringList params() const { return m_params; }
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text);  // one "NAME=value" a line
    QString param(const QString& name) const; // "" when missing; name without case
    bool hasParam(const QString& name) const;

    // Connects from SERVER NAME / USER NAME / PASSWORD and runs afterConnect.
    void open();
    // Uses an external connection; no login, no afterConnect.
    void adoptHandle(pg_conn* handle);
    // Forgets the handle without closing it (own connections are closed).
    void detachHandle();
    pg_conn* handle() const { return m_conn; }
    bool isConnected() const { return m_conn != nullptr; }
    bool ownsHandle() const { return m_owned; }
    void close();
    void closeDataSets();
    // The open queries of this database, in the order they were attached.
    QList<Query*> activeDataSets() const;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    // An open transaction in which a statement failed: only ROLLBACK helps.
    bool transactionFailed() const;

    // Runs one statement with its parameters bound; fails with a DbError.
    ResultPtr execute(const QString& sql, const Params& params = {}) const;
    ResultPtr execute(const QString& sql, const QVariantList& positional) const;

    std::function<void(Database&)> afterConnect;

    // Connection target for messages: host, hostaddr, port, dbname and user
    // of SERVER NAME / USER NAME, and nothing else (no other keyword, since
    // password, sslpassword and the like carry secrets).
    QString describeTarget() const;

private:
    friend class Query;
    void attach(Query* q);
    void detach(Query* q);
    ResultPtr run(const QString& compiledSql, const std::vector<QByteArray>& values,
                  const std::vector<bool>& nulls) const;

    QString m_alias;
    QStringList m_params;
    pg_conn* m_conn = nullptr;
    bool m_owned = false;
    QList<Query*> m_queries; // not owned
};

} // namespace db
