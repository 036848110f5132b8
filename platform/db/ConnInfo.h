#pragma once

#include <QHash>
#include <QString>

#include <optional>

// libpq connection strings as text: reading the keywords of one, writing a
// value back, naming a target in messages. Pure functions; the host uses them
// too, so they do not depend on the rest of this library.
namespace db {

using ConnKeywords = QHash<QString, QString>;

// A keyword value as a connection string needs it: in single quotes, with \'
// and \\ escaped, when it is empty or holds a blank, quote or backslash; as
// it is otherwise.
QString quoteConnValue(const QString& value);

// The non-empty keywords of a connection string or URI. nullopt when libpq
// refuses it (its error text is not kept: it quotes pieces of the string).
std::optional<ConnKeywords> parseConnInfo(const QString& conninfo);

// SERVER NAME as libpq reads it when it expands dbname: a connection string
// or URI (parseConnInfo), else a plain database name.
std::optional<ConnKeywords> parseServerName(const QString& server);

// "host=… hostaddr=… port=… dbname=… user=…" (those present, values quoted):
// the target without any keyword that may carry a secret (password,
// sslpassword, …). `user` replaces the keywords' user when not empty.
QString describeConnTarget(const ConnKeywords& keywords, const QString& user = {});

} // namespace db
