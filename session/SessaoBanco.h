#pragma once

#include <QString>

#include <memory>

namespace db {
class Query;
}

// The session connection (Database1 of the data module) is found by this
// alias by every query of the module's windows.
extern const QString AliasSessao;

// A query on the session connection with this statement, owned by the caller.
std::unique_ptr<db::Query> ConsultaSessao(const QString& sql = {});
