#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A statement with its named parameters turned into positional ones.
struct CompiledSql {
    QString text;      // ":name" replaced by "$n"
    QStringList names; // names[n-1] is the parameter of "$n", first spelling kept
};

// Turns ":name" into "$n" once per statement; a repeated name (compared
// without case) gets the same "$n". Skips '...', E'...', "...", $tag$...$tag$,
// -- and /* */ comments, "::" casts and ":=".
CompiledSql compileNamedParams(const QString& sql);

} // namespace db
