#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace db {

// The one exception type of the dataset layer: a server error (with its
// SQLSTATE), a lost or missing connection, or a misuse of a dataset (unknown
// field, unbound parameter, wrong state). what() is the message alone, the
// text the error dialog translates; the statement context is kept apart.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& sqlState = {}, const QString& detail = {},
                     const QString& constraint = {}, const QString& table = {}, const QString& column = {});

    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    QString detail() const { return m_detail; }
    QString constraint() const { return m_constraint; }
    QString table() const { return m_table; }
    QString column() const { return m_column; }
    QString context() const { return m_context; }

    // Adds "while ..." information as the error travels up (values left out).
    void addContext(const QString& context);

    bool isConnectionLoss() const { return m_sqlState.startsWith(QLatin1String("08")); }

    // The fields for a support person, one "Name: value" a line, empty ones
    // left out: SQLSTATE, detail, constraint, table, column, context.
    QString technicalText() const;

private:
    QString m_message;
    QString m_sqlState;
    QString m_detail;
    QString m_constraint;
    QString m_table;
    QString m_column;
    QString m_context;
};

} // namespace db
