/*
 * Carries a failure as exception text and as separate fields, which technicalText() lists for
 * support.
 */
#include "db/DbError.h"

#include <QStringList>

namespace db {

// The base class gets the message as UTF-8 for what(); m_message keeps it as a QString.
DbError::DbError(const QString& message, const QString& sqlState, const QString& detail, const QString& constraint,
                 const QString& table, const QString& column)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqlState(sqlState)
    , m_detail(detail)
    , m_constraint(constraint)
    , m_table(table)
    , m_column(column)
{
}

QString DbError::technicalText() const
{
    QStringList lines;
    // Names are read as UTF-8 because some, such as "Restrição", hold non-ASCII letters.
    const auto add = [&lines](const char* name, const QString& value) {
        if (!value.isEmpty())
            lines << QString::fromUtf8(name) + QStringLiteral(": ") + value;
    };
    add("SQLSTATE", m_sqlState);
    add("Detalhe", m_detail);
    add("Restrição", m_constraint);
    add("Tabela", m_table);
    add("Coluna", m_column);
    add("Contexto", m_context);
    return lines.join(QLatin1Char('\n'));
}

void DbError::addContext(const QString& context)
{
    // Contexts pile up one per line, the innermost first, as outer callers add theirs later.
    if (!m_context.isEmpty())
        m_context += QLatin1Char('\n');
    m_context += context;
}

} // namespace db
