#pragma once

// The benchmarks' database connection and their data scripts.
#include "BenchCommon.h"

#include "db/Database.h"

#include <QString>

namespace bench {

// Opens the benchmark database under the session alias the module's forms use.
inline void abreBanco(db::Database& database)
{
    database.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo())});
    database.open();
}

// Runs a script of statements separated by ";\n".
inline void executaScript(db::Database& database, const char* script)
{
    for (const QString& sql : QString::fromUtf8(script).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        if (!sql.trimmed().isEmpty())
            database.execute(sql);
}

} // namespace bench
