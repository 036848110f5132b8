#include "db/DbError.h"

namespace db {

DbError::DbError(const QString& message, const QString& sqlState, const QString& detail,
                 const QString& constraint)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqlState(sqlState)
    , m_detail(detail)
    , m_constraint(constraint)
{
}

void DbError::addContext(const QString& context)
{
    if (!m_context.isEmpty())
        m_context += QLatin1Char('\n');
    m_context += context;
}

} // namespace db
