#pragma once

#include "db/PgTypes.h"

#include <QString>
#include <QStringList>

// The statement text of the search dialogs: the caller's SELECT wrapped in a
// sub-select, followed by the WHERE and ORDER BY marker lines that a search
// and a title click rewrite. The searched column is always one of the
// result's own fields, quoted as an identifier; the typed value travels only
// as the bound parameter WordSearchParam.
namespace dialogs {

// Search style of a call.
enum pgStyle { pgSingle, pgWordSearch };

// How the typed text and the column are compared.
enum class CaseMode { Maiusculas, Minusculas, Identico };

// Parameter that carries the search value.
inline const QString WordSearchParam = QStringLiteral("WORD_SEARCH");

// The comparison of a condition line ("LIKE :WORD_SEARCH") and the value to
// bind to WordSearchParam ("%FRANGO%").
struct SearchPredicate {
    QString sql;
    QString value;
};

// Operators of the word search, in the order of the newer dialog.
QStringList searchOperators();

// True for one of the nine operators.
bool isSearchOperator(const QString& op);

// "SELECT * FROM (", the statement, ") T", the markers and, when orderField
// is not empty, ORDER BY "orderField" (trimmed).
QStringList searchLayout(const QString& sql, const QString& orderField = {});

// The comparison for an operator and a typed value (trimmed). Fails with
// std::invalid_argument for an operator outside searchOperators().
SearchPredicate searchPredicate(const QString& op, const QString& value);

// The column as compared: its text as the grid shows it (dates as
// dd/mm/yyyy), upper- or lower-cased by the mode.
QString searchColumn(const QString& column, db::FieldKind kind, CaseMode mode);

// The value as compared under the mode.
QString searchValue(const QString& value, CaseMode mode);

// Drops the previous condition (the lines from the last WHERE marker up to
// the last ORDER BY marker, when that comes after it) and puts the marker
// and the condition line in its place.
QStringList withCondition(const QStringList& lines, const QString& condition);
// The same with several condition lines (the first one starts with WHERE).
QStringList withCondition(const QStringList& lines, const QStringList& conditions);

// Drops the last ORDER BY marker and everything after it, then appends the
// marker and ORDER BY "fieldName".
QStringList withOrder(const QStringList& lines, const QString& fieldName);

} // namespace dialogs
