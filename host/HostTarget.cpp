/*
 * Splits a libpq connection string into the login and a rebuilt string of the remaining keywords,
 * sorted so that the order of the input does not change the result.
 */
#include "HostTarget.h"

#include "db/ConnInfo.h"

#include <QStringList>

#include <algorithm>

std::optional<HostTarget> splitConnInfo(const QByteArray& conninfo)
{
    const std::optional<db::ConnKeywords> keywords = db::parseConnInfo(QString::fromUtf8(conninfo));
    if (!keywords)
        return std::nullopt;
    HostTarget t;
    t.user = keywords->value(QStringLiteral("user"));
    t.password = keywords->value(QStringLiteral("password"));
    QStringList keys = keywords->keys();
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    // From port=1 user=u host=a only host and then port are kept, each with its value quoted
    // again.
    for (const QString& key : std::as_const(keys))
        if (key != QLatin1String("user") && key != QLatin1String("password"))
            parts << key + QLatin1Char('=') + db::quoteConnValue(keywords->value(key));
    t.serverName = parts.join(QLatin1Char(' '));
    t.description = db::describeConnTarget(*keywords);
    return t;
}
