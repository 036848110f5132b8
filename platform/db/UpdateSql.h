#pragma once

#include <QStringList>

namespace db {

// The statements that write a query's posted records back: ":FIELD" takes the
// record's new value, ":OLD_FIELD" its value before the change.
struct UpdateSql {
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
};

} // namespace db
