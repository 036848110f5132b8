/*
 * Edits SQL kept as a list of lines by splicing at marker text, and prepares names and literals to
 * be placed in a statement. Cutting and inserting both find their place through lastMarkerLine, so
 * with a repeated marker they work at the same line.
 */
#include "db/SqlText.h"

#include <QRegularExpression>

namespace db {

qsizetype lastMarkerLine(const QStringList& lines, const QString& marker)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

QStringList cutAtMarker(const QStringList& lines, const QString& marker)
{
    const qsizetype at = lastMarkerLine(lines, marker);
    return at < 0 ? lines : lines.mid(0, at);
}

QStringList insertBeforeMarker(const QStringList& lines, const QString& marker, const QStringList& insert)
{
    const qsizetype at = lastMarkerLine(lines, marker);
    if (at < 0)
        return lines + insert;
    QStringList out = lines.mid(0, at);
    out += insert;
    // The marker line stays in the result, so a second insert at the same marker lands after the
    // first one's lines.
    out += lines.mid(at);
    return out;
}

QString quoteLiteral(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString quoteIdentifier(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

bool isPlainQualifiedName(const QString& name, int maxParts)
{
    static const QRegularExpression part(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    const QStringList parts = name.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > maxParts)
        return false;
    // split keeps empty parts, so "", "a." and "a..b" fail the pattern here.
    for (const QString& p : parts)
        if (!part.match(p).hasMatch())
            return false;
    return true;
}

} // namespace db
