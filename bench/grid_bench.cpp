// The data grid over a 100,000-row query: opening the query with a shown
// grid over it (rows laid out, footer summed, first page painted) against
// opening the query alone, and grouping those rows by a column (groups
// built, all expanded, painted) against the same query open.
#include "BenchBanco.h"

#include "db/Database.h"
#include "db/Query.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace {

const char* const Sql =
    "select g::numeric as id, 'Produto ' || g as descricao, 'Câmara ' || lpad((g % 40)::text, 2, '0') as camara,"
    " (g % 1000)::numeric / 8 as peso, g % 17 as volume, case when g % 3 = 0 then '1' else '0' end as atualizar,"
    " date '2026-01-01' + (g % 365) as data, md5(g::text) as codbar"
    " from generate_series(1, 100000) g";

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    db::Database database(QStringLiteral("Data_Base"));
    bench::abreBanco(database);
    // Two equal queries: one alone (the reference), one under a shown grid.
    db::Query alone(&database);
    alone.setSql(QString::fromUtf8(Sql));
    db::Query q(&database);
    q.setSql(QString::fromUtf8(Sql));
    alone.open(); // warm the server and the connection

    ui::DataGrid grid;
    grid.addColumn("ID", "Código", 70).setDisplayFormat("0");
    grid.addColumn("DESCRICAO", "Produto", 160);
    grid.addColumn("CAMARA", "Câmara", 90);
    grid.addColumn("PESO", "Peso", 90)
        .setDisplayFormat(",0.000")
        .setFooterSummary(ui::SummaryKind::Sum, ",0.000")
        .setGroupSummary(ui::SummaryKind::Sum, ",0.000");
    grid.addColumn("VOLUME", "Volumes", 70).setFooterSummary(ui::SummaryKind::Sum, ",0");
    grid.addColumn("ATUALIZAR", "Atualizar", 60).setCheckBox("1", "0");
    grid.addColumn("DATA", "Data", 80);
    grid.addColumn("CODBAR", "CodBar", 220).setFooterSummary(ui::SummaryKind::Count, "Total:,0");
    grid.setFooterVisible(true);
    grid.setGroupFooterVisible(true);
    grid.resize(1100, 700);
    grid.show();
    QCoreApplication::processEvents();
    grid.setQuery(&q);

    // Runs alternate, so that load from elsewhere hits both sides alike; the
    // best of each side counts.
    double reference = 1e100, open = 1e100, group = 1e100;
    for (int i = 0; i < 7; ++i) {
        reference = std::min(reference, bench::seconds([&] {
                                 alone.close();
                                 alone.open();
                             }));
        grid.setGroupColumn(-1);
        open = std::min(open, bench::seconds([&] {
                            q.close();
                            q.open();
                            grid.grab(); // laid out, summed and painted
                        }));
        group = std::min(group, bench::seconds([&] {
                             grid.setGroupColumn(2);
                             grid.expandAll();
                             grid.grab();
                         }));
    }
    bench::report("grid_open", open, reference);
    bench::report("grid_group", group, reference);

    // Scrolling: a hundred pages, each painted.
    QScrollBar* bar = grid.view()->verticalScrollBar();
    const double scroll = bench::seconds([&] {
        for (int i = 1; i <= 100; ++i) {
            bar->setValue(bar->maximum() * i / 100);
            grid.view()->viewport()->grab();
        }
    });
    std::printf("  grid_scroll: 100 pages of %d rows painted in %.4f s (%.2f ms a page), %d widgets in the view\n",
                static_cast<int>(grid.view()->viewport()->height() / std::max(1, grid.view()->sizeHintForRow(0))),
                scroll, scroll * 10, static_cast<int>(grid.view()->findChildren<QWidget*>().size()));
    return 0;
}
