/*
 * Turns libpq connection text into a keyword map, and parts of such a map back into text for
 * messages. parseServerName hands keyword strings and URIs to libpq's own parser and takes other
 * text as a database name. describeConnTarget picks from the map by a fixed list of keys, so a new
 * keyword stays out of messages until it is added there.
 */
#include "db/ConnInfo.h"

#include <QStringList>

#include <libpq-fe.h>

namespace db {

QString quoteConnValue(const QString& value)
{
    bool plain = !value.isEmpty();
    for (const QChar c : value)
        if (c.isSpace() || c == u'\'' || c == u'\\')
            plain = false;
    if (plain)
        return value;
    QString out = QStringLiteral("'");
    for (const QChar c : value) {
        // The value O'Neil comes out as 'O\'Neil'.
        if (c == u'\'' || c == u'\\')
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('\'');
}

std::optional<ConnKeywords> parseConnInfo(const QString& conninfo)
{
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!opts) {
        // libpq allocates the message, so it is freed even though it is not read; PQfreemem
        // accepts null.
        PQfreemem(err);
        return std::nullopt;
    }
    ConnKeywords keywords;
    // The array ends at a null keyword; options the string did not set have a null val.
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (o->val && *o->val)
            keywords.insert(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(opts);
    return keywords;
}

std::optional<ConnKeywords> parseServerName(const QString& server)
{
    if (server.contains(QLatin1Char('=')) || server.startsWith(QLatin1String("postgresql://"))
        || server.startsWith(QLatin1String("postgres://")))
        return parseConnInfo(server);
    ConnKeywords keywords;
    // An empty name gives an empty map, not nullopt, so it still counts as valid.
    if (!server.isEmpty())
        keywords.insert(QStringLiteral("dbname"), server);
    return keywords;
}

QString describeConnTarget(const ConnKeywords& keywords, const QString& user)
{
    QStringList parts;
    for (const char* key : {"host", "hostaddr", "port", "dbname"})
        if (const QString v = keywords.value(QLatin1String(key)); !v.isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + quoteConnValue(v);
    const QString login = user.isEmpty() ? keywords.value(QStringLiteral("user")) : user;
    if (!login.isEmpty())
        parts << QStringLiteral("user=") + quoteConnValue(login);
    return parts.isEmpty() ? QStringLiteral("(sem parâmetros de conexão)") : parts.join(QLatin1Char(' '));
}

} // namespace db
