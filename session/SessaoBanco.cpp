/*
 * Defines the session alias and builds queries already bound to it; without SQL, callers add their
 * own.
 */
#include "session/SessaoBanco.h"

#include "db/Query.h"

const QString AliasSessao = QStringLiteral("Data_Base");

std::unique_ptr<db::Query> ConsultaSessao(const QString& sql)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(AliasSessao);
    if (!sql.isEmpty())
        q->setSql(sql);
    return q;
}
