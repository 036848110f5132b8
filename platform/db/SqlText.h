#pragma once

#include <QString>
#include <QStringList>

namespace db {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// Index of the last line containing the marker, or -1.
qsizetype lastMarkerLine(const QStringList& lines, const QString& marker);
// The lines before the last marker line (all lines when there is none).
QStringList cutAtMarker(const QStringList& lines, const QString& marker);
// Inserts lines just before the last marker line (appends when there is none).
QStringList insertBeforeMarker(const QStringList& lines, const QString& marker, const QStringList& insert);

// 'text' with inner quotes doubled.
QString quoteLiteral(const QString& text);
// "name" with inner double quotes doubled.
QString quoteIdentifier(const QString& name);
// true for a plain identifier, optionally qualified: schema.name or schema.pkg.name.
bool isPlainQualifiedName(const QString& name, int maxParts = 3);

} // namespace db
