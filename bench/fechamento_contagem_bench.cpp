// The count closing screen over 200,000 label reads of 2,000 products:
// opening it (stock preparation, the four list queries, both grids laid out
// and painted) against the same statements run bare; and marking every line
// (one set-based write, then the main list reread) against one bare update
// of the same rows and the main list's statement.
#include "BenchBanco.h"
#include "LeiturasBench.h"

#include "db/Database.h"
#include "db/Query.h"
#include "inventory/closing/FechamentoContagemSql.h"
#include "inventory/closing/TF_FechamentoContagemInventario.h"
#include "inventory/common/SaldoEstoque.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must come first. A value
    // already set in the environment wins, which lets the bench run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    db::Database database(QStringLiteral("Data_Base"));
    bench::abreBanco(database);
    bench::executaScript(database, bench::Leituras);
    const QDate hoje = QDate::currentDate();

    // The yardstick for opening: the same date, storeroom 9901, company 99 and inventory 990001
    // that tela gives the screen. If one side changes, the other must follow, or the two times no
    // longer compare.
    const auto bare = [&] {
        db::Query prepara(&database);
        prepara.setSql(inventario::sql::preparaDados());
        // The preparation's remaining parameters are all bound to 0, so the statement runs with
        // every one of them set.
        for (const char* p : {"custo", "tabela_preco_estoque", "linha", "grupo_sif", "sequencial_produto"})
            prepara.paramByName(QString::fromLatin1(p)).setAsFloat(0);
        prepara.paramByName(QStringLiteral("data_base")).setAsDate(hoje);
        prepara.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(9901);
        prepara.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(99);
        prepara.execSQL();
        namespace f = inventario::sql::fechamento;
        for (const QString& sql :
             {f::qryFechamento(), f::qryFechamentoItem(), f::qryFechamentoFalhas(), f::qryFechamentoItemFalhas()}) {
            db::Query q(&database);
            q.setSql(sql);
            q.paramByName(QStringLiteral("id_inventario")).setAsFloat(990001);
            q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(1);
            q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(99);
            q.open();
            // Reads the first column of every row and discards it, so that walking the result is
            // part of the time.
            for (int r = 0; r < q.recordCount(); ++r)
                q.valueAt(r, 0);
        }
    };
    // Builds and destroys a new screen on each run, so no run finds lists already loaded by the
    // one before.
    const auto tela = [&] {
        TF_FechamentoContagemInventario t(nullptr, 990001);
        t.PreparaDados(hoje, 9901, 99);
        t.ModoFinalizar(true);
        // A fixed size keeps the painted area equal between runs.
        t.resize(1280, 800);
        t.show();
        // show() only queues the painting; handling the pending events here brings it inside the
        // measured time.
        QCoreApplication::processEvents();
        t.hide();
    };
    bare(); // warm the server and the connection
    bench::report("fechamento_contagem open (200k reads, 2k products)", bench::best(3, tela), bench::best(3, bare));

    // A second screen, opened outside any timing and kept for all the clicks, so that the marking
    // figure holds no opening cost.
    TF_FechamentoContagemInventario t(nullptr, 990001);
    t.PreparaDados(hoje, 9901, 99);
    t.ModoFinalizar(true);
    t.show();
    QCoreApplication::processEvents();
    // click() returns after the directly connected handlers have run, so the write and the reread
    // fall within the time.
    const double marca = bench::best(3, [&] { t.b_SelecionarTodosEtqOV->click(); });
    // The WHERE tests only the inventory, so PostgreSQL writes every row again on each run, even
    // those already at 1.
    const double update = bench::best(3, [&] {
        database.execute(
            QStringLiteral("UPDATE orvex_pcp.inventario_produto SET atualizar = 1 WHERE id_inventario = 990001"));
        // A new query each time, so the list is fetched again after the update instead of being
        // served from an open result.
        db::Query q(&database);
        q.setSql(inventario::sql::fechamento::qryFechamento());
        q.paramByName(QStringLiteral("id_inventario")).setAsFloat(990001);
        q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(1);
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(99);
        q.open();
    });
    bench::report("fechamento_contagem mark all (1,990 lines, list reread)", marca, update);
    return 0;
}
