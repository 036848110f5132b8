/*
 * Builds and rewrites the SQL lines of a search as plain text, without touching the database.
 * searchLayout makes the frame with its two marker lines, and withCondition and withOrder later
 * return changed copies that find their place by those markers. searchColumn and searchPredicate
 * give the two halves of a condition, while the typed value goes out separately for binding.
 */
#include "forms/dialogs/SearchSql.h"

#include "db/SqlText.h"

#include <stdexcept>

namespace dialogs {

QStringList searchOperators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

bool isSearchOperator(const QString& op)
{
    return searchOperators().contains(op);
}

QStringList searchLayout(const QString& sql, const QString& orderField)
{
    // PostgreSQL wants a name for a sub-select in FROM.
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(") T"), db::WhereMarker,
                      db::OrderByMarker};
    // A blank field adds no ORDER BY line, but the marker stays so that withCondition still knows
    // where the condition ends.
    if (!orderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + db::quoteIdentifier(orderField.trimmed());
    return lines;
}

SearchPredicate searchPredicate(const QString& op, const QString& value)
{
    const QString v = value.trimmed();
    const QString param = QLatin1Char(':') + WordSearchParam;
    if (op == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + v + QLatin1Char('%')};
    if (op == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + param, v + QLatin1Char('%')};
    if (op == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + param, QLatin1Char('%') + v};
    // The operator is pasted into the SQL text below, so only words from the fixed list may pass
    // this point.
    if (!isSearchOperator(op))
        throw std::invalid_argument("unknown search operator: " + op.toStdString());
    return {op + QLatin1Char(' ') + param, v};
}

QString searchColumn(const QString& column, db::FieldKind kind, CaseMode mode)
{
    const QString quoted = db::quoteIdentifier(column);
    QString text;
    switch (kind) {
    case db::FieldKind::Text:
    case db::FieldKind::Unknown:
        text = quoted;
        break;
    case db::FieldKind::Date:
        text = QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(quoted);
        break;
    case db::FieldKind::DateTime:
        text = QStringLiteral("to_char(%1, 'DD/MM/YYYY HH24:MI:SS')").arg(quoted);
        break;
    default:
        // Numbers and the rest compare by their text, as the typed value is text.
        text = quoted + QStringLiteral("::text");
        break;
    }
    switch (mode) {
    case CaseMode::Maiusculas:
        return QStringLiteral("Upper(%1)").arg(text);
    case CaseMode::Minusculas:
        return QStringLiteral("Lower(%1)").arg(text);
    case CaseMode::Identico:
        break;
    }
    return text;
}

// Must get the same mode as searchColumn: under Maiusculas, "frango" becomes "FRANGO" to match
// Upper(column).
QString searchValue(const QString& value, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Maiusculas:
        return value.toUpper();
    case CaseMode::Minusculas:
        return value.toLower();
    case CaseMode::Identico:
        break;
    }
    return value;
}

QStringList withCondition(const QStringList& lines, const QString& condition)
{
    return withCondition(lines, QStringList{condition});
}

QStringList withCondition(const QStringList& lines, const QStringList& conditions)
{
    QStringList out = lines;
    qsizetype where = db::lastMarkerLine(out, db::WhereMarker);
    const qsizetype order = db::lastMarkerLine(out, db::OrderByMarker);
    if (where >= 0 && order > where)
        out.remove(where, order - where);
    // Without a WHERE marker the condition goes just before the ORDER BY marker, or at the end
    // when there is none.
    if (where < 0)
        where = order >= 0 ? order : out.size();
    // Inserting backwards at one fixed index leaves the lines in their given order, and the marker
    // goes in last to stand above them. With the plain layout, WHERE marker 3 and ORDER BY marker
    // 4 become marker 3, one condition 4 and ORDER BY marker 5.
    for (qsizetype i = conditions.size() - 1; i >= 0; --i)
        out.insert(where, conditions[i]);
    out.insert(where, db::WhereMarker);
    return out;
}

QStringList withOrder(const QStringList& lines, const QString& fieldName)
{
    QStringList out = lines;
    const qsizetype order = db::lastMarkerLine(out, db::OrderByMarker);
    if (order >= 0)
        out.remove(order, out.size() - order);
    out << db::OrderByMarker << QStringLiteral("ORDER BY ") + db::quoteIdentifier(fieldName);
    return out;
}

} // namespace dialogs
