#include "forms/base/FormRoutines.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/SqlText.h"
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
    q->setDatabaseName(QStringLiteral("Data_Base"));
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

QStringList comOrderBy(QStringList lines, const QString& campo, const QString& direcao)
{
    QString orderBy = QStringLiteral("ORDER BY ") + db::quoteIdentifier(campo);
    if (!direcao.isEmpty())
        orderBy += QLatin1Char(' ') + direcao;
    lines << db::OrderByMarker << orderBy;
    return lines;
}

} // namespace

QStringList OrdenaSqlPorCampo(const QStringList& sql, const QString& campo)
{
    QStringList lines = sql;
    const qsizetype at = db::lastMarkerLine(lines, db::OrderByMarker);
    if (at > 0)
        lines = lines.mid(0, at);
    else
        lines << db::WhereMarker;
    return comOrderBy(lines, campo, {});
}

QStringList OrdenaSqlNavegacao(const QStringList& sql, const QString& campo, const QString& direcao)
{
    QStringList lines = sql;
    const bool temWhere = lines.join(QLatin1Char('\n')).contains(db::WhereMarker);
    const qsizetype at = db::lastMarkerLine(lines, db::OrderByMarker);
    if (at > 0)
        lines = lines.mid(0, at);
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
    query.setSql(OrdenaSqlPorCampo(query.sql(), CampoDaColuna(*grid, column)));
    query.open();
}

void LigaTituloAscendente(QObject* context, ui::DataGrid* grid, std::function<void(ui::DataGrid*, int)> sort)
{
    ui::connectGuarded(grid, &ui::DataGrid::headerClicked, context, [grid, sort](int column, ui::SortOrder) {
        sort(grid, column);
        // The grid toggles its indicator after the click.
        QTimer::singleShot(0, grid, [grid, column] {
            if (column < grid->columnCount())
                grid->setSortOrder(column, ui::SortOrder::Ascending);
        });
    });
}

} // namespace forms
