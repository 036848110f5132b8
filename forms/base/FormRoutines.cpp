/*
 * Supplies the base forms with the server's permission flags and with sorting of a grid by a
 * clicked column title. A title click reaches the form's sort function through
 * LigaTituloAscendente; the forms here pass it on to OrdenaGradePorTitulo, which swaps the
 * ordering in the SQL of the grid's query and opens it again. The SQL is handled as a list of
 * lines: it is cut at the ORDER BY marker when there is one, otherwise a small scanner finds the
 * statement's own final ORDER BY. The new text carries the marker, so the next click cuts there.
 */
#include "forms/base/FormRoutines.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "session/SessaoBanco.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QTimer>

#include <memory>

namespace forms {

PermissoesServidor LePermissoes()
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(AliasSessao);
    // coalesce turns a null flag into 0, so a flag the server leaves unset reads as not forbidden.
    q->setSql(QStringLiteral("SELECT coalesce(pkg_orvex.get_no_insert(),0) NO_INSERT, "
                             "coalesce(pkg_orvex.get_no_update(),0) NO_UPDATE, "
                             "coalesce(pkg_orvex.get_no_delete(),0) NO_DELETE"));
    q->open();
    PermissoesServidor p;
    p.NO_Insert = q->fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
    p.NO_Update = q->fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
    p.NO_Delete = q->fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
    return p;
}

namespace {

// The dollar sign counts as part of a word, so that one inside an identifier does not open a
// dollar-quoted string in orderByFinal.
bool ehLetra(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Where the statement's own ordering starts: the offset of an ORDER BY outside
// parentheses, quotes and comments that nothing but its list follows (no
// LIMIT, OFFSET, FETCH or FOR after it); -1 when there is none.
qsizetype orderByFinal(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype orderBy = -1;
    int depth = 0;
    qsizetype palavraAnterior = -1; // start of the previous top-level word
    QString anterior;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int nivel = 1;
            i += 2;
            while (i < n && nivel > 0) {
                if (sql[i] == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*'))
                    ++nivel, i += 2;
                else if (sql[i] == QLatin1Char('*') && i + 1 < n && sql[i + 1] == QLatin1Char('/'))
                    --nivel, i += 2;
                else
                    ++i;
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Backslash escapes hold only in strings with the prefix E. The character before the E
            // must not belong to a word: in DATE'...' the E ends a longer word, so a backslash
            // there is plain text.
            const bool escapes = c == QLatin1Char('\'') && i > 0 && sql[i - 1].toUpper() == QLatin1Char('E')
                && (i < 2 || !ehLetra(sql[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && sql[i] == QLatin1Char('\\')) {
                    i += 2;
                } else if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        i += 2;
                    else
                        break;
                } else {
                    ++i;
                }
            }
            // Steps over the closing quote. An unclosed string takes i past n, which simply ends
            // the scan.
            ++i;
        } else if (c == QLatin1Char('$') && (i == 0 || !ehLetra(sql[i - 1]))) {
            qsizetype fim = i + 1;
            while (fim < n && sql[fim] != QLatin1Char('$')
                   && (sql[fim].isLetterOrNumber() || sql[fim] == QLatin1Char('_')))
                ++fim;
            if (fim < n && sql[fim] == QLatin1Char('$')) {
                // The whole tag closes the string, so in "$a$ x $$ y $a$" the inner $$ is content.
                // Without a closing tag the rest of the text counts as string.
                const QString tag = sql.mid(i, fim - i + 1);
                const qsizetype fecha = sql.indexOf(tag, fim + 1);
                i = fecha < 0 ? n : fecha + tag.size();
            } else {
                ++i; // $1 and the like
            }
        } else if (c == QLatin1Char('(')) {
            ++depth, ++i;
        } else if (c == QLatin1Char(')')) {
            --depth, ++i;
        } else if (ehLetra(c)) {
            const qsizetype inicio = i;
            while (i < n && ehLetra(sql[i]))
                ++i;
            // Words in parentheses are not even remembered as the previous word, so OVER (ORDER BY
            // x) or a subquery's ordering cannot be mistaken for the final one.
            if (depth != 0)
                continue;
            const QString palavra = sql.mid(inicio, i - inicio).toUpper();
            // In "SELECT a FROM t ORDER BY a" the word BY finds ORDER before it, and the result is
            // 16, the offset of ORDER. GROUP BY does not match, and a later top-level ORDER BY
            // replaces an earlier one.
            if (palavra == QLatin1String("BY") && anterior == QLatin1String("ORDER"))
                orderBy = palavraAnterior;
            else if (orderBy >= 0
                     && (palavra == QLatin1String("LIMIT") || palavra == QLatin1String("OFFSET")
                         || palavra == QLatin1String("FETCH") || palavra == QLatin1String("FOR")))
                return -1;
            anterior = palavra;
            palavraAnterior = inicio;
        } else {
            ++i;
        }
    }
    return orderBy;
}

// A statement without markers that ends in its own ORDER BY loses it, so that
// the ordering appended in its place is the only one.
QStringList semOrderByProprio(const QStringList& sql)
{
    const QString text = sql.join(QLatin1Char('\n'));
    const qsizetype at = orderByFinal(text);
    if (at < 0)
        return sql;
    // The cut can leave blank remains of the ordering's line. "SELECT a", "FROM t", "  ORDER BY a"
    // first becomes "SELECT a", "FROM t", "  "; the loop then drops the blank last line.
    QStringList lines = text.left(at).split(QLatin1Char('\n'));
    while (!lines.isEmpty()) {
        QString& last = lines.last();
        while (!last.isEmpty() && last.back().isSpace())
            last.chop(1);
        if (!last.isEmpty())
            break;
        lines.removeLast();
    }
    return lines;
}

QStringList comOrderBy(QStringList lines, const QString& campo, const QString& direcao)
{
    // Quoting makes the name case-sensitive on the server, which is why callers take it from
    // CampoDaColuna.
    QString orderBy = QStringLiteral("ORDER BY ") + db::quoteIdentifier(campo);
    if (!direcao.isEmpty())
        orderBy += QLatin1Char(' ') + direcao;
    lines << db::OrderByMarker << orderBy;
    return lines;
}

} // namespace

// Sorting "SELECT a", "FROM t" by a gives five lines: those two, the WHERE marker, the ORDER BY
// marker and the ORDER BY. Sorting that by b finds the marker at index 3, keeps the first three
// lines and appends the last two anew.
QStringList OrdenaSqlPorCampo(const QStringList& sql, const QString& campo)
{
    QStringList lines = sql;
    const qsizetype at = db::lastMarkerLine(lines, db::OrderByMarker);
    if (at > 0)
        lines = lines.mid(0, at);
    else
        lines = semOrderByProprio(lines) << db::WhereMarker;
    return comOrderBy(lines, campo, {});
}

QStringList OrdenaSqlNavegacao(const QStringList& sql, const QString& campo, const QString& direcao)
{
    QStringList lines = sql;
    const bool temWhere = lines.join(QLatin1Char('\n')).contains(db::WhereMarker);
    const qsizetype at = db::lastMarkerLine(lines, db::OrderByMarker);
    if (at > 0)
        lines = lines.mid(0, at);
    else
        lines = semOrderByProprio(lines);
    if (!temWhere)
        lines << db::WhereMarker;
    return comOrderBy(lines, campo, direcao);
}

db::Query& ConsultaDaGrade(const ui::DataGrid& grid)
{
    db::Query* query = grid.dataSource() ? grid.dataSource()->query() : nullptr;
    if (!query)
        throw db::DbError(QStringLiteral("A grade %1 não está ligada a uma consulta").arg(grid.objectName()));
    return *query;
}

QString CampoDaColuna(const ui::DataGrid& grid, int column)
{
    const QString name = grid.column(column).fieldName();
    const db::Field* field = ConsultaDaGrade(grid).findField(name);
    return field ? field->name() : name;
}

void OrdenaGradePorTitulo(ui::DataGrid* grid, int column)
{
    ui::BusyCursor busy;
    db::Query& query = ConsultaDaGrade(*grid);
    // The field name is looked up before setSql replaces the text it belongs to.
    query.setSql(OrdenaSqlPorCampo(query.sql(), CampoDaColuna(*grid, column)));
    query.open();
}

void LigaTituloAscendente(QObject* context, ui::DataGrid* grid, std::function<void(ui::DataGrid*, int)> sort)
{
    // The order sent with the click is ignored, since the sort is ascending whatever the header
    // shows.
    ui::connectGuarded(grid, &ui::DataGrid::headerClicked, context, [grid, sort](int column, ui::SortOrder) {
        sort(grid, column);
        // The grid toggles its indicator after the click.
        QTimer::singleShot(0, grid, [grid, column] {
            // The sort may have changed the grid's columns before the timer fires, so the index is
            // checked again.
            if (column < grid->columnCount())
                grid->setSortOrder(column, ui::SortOrder::Ascending);
        });
    });
}

} // namespace forms
