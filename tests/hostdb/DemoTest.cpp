/*
 * Installs the host database with its demo data once for the suite, through the inventario-db
 * command, then checks the demo rows and a finalize-and-undo round trip on them. The suite setup
 * keeps the outcome and the command's output in static members, and the setup before each test
 * turns a failed install into a failed assertion before it opens a connection. Both tests share
 * the one installed database, so the round trip has to leave the boxes as it found them.
 */
#include "Cenario.h"
#include "QtPrinters.h"
#include "TestDatabase.h"
#include "db/Database.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The whole host database with its demo cold store, installed by the admin
// command into a database of its own, and the routines run over the demo inventories.
class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db::Database admin("Admin");
        admin.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(testsupport::clusterConnInfo())});
        admin.open();
        admin.execute("drop database if exists t_hostdb_demo with (force)");
        // PostgreSQL accepts an encoding different from the template's only when copying
        // template0, so UTF8 works here whatever the cluster's default is.
        admin.execute("create database t_hostdb_demo template template0 encoding 'UTF8'");

        QProcess load;
        load.setProcessChannelMode(QProcess::MergedChannels);
        load.start(QString::fromStdString(testsupport::sourceDir() + "/hostdb/inventario-db"),
                   {QStringLiteral("install"), QString::fromStdString(testsupport::connInfoFor("t_hostdb_demo")),
                    QStringLiteral("--demo")});
        // Waits up to 180000 ms, three minutes, where Qt's default is 30 seconds. A timeout or a
        // command that could not start gives false, and carregou is then false without looking at
        // the exit code.
        const bool ended = load.waitForFinished(180000);
        saida = QString::fromUtf8(load.readAll());
        carregou = ended && load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0;
    }

    void SetUp() override
    {
        ASSERT_TRUE(carregou) << "inventario-db install --demo failed:\n" << saida.toStdString();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=")
                             + QString::fromStdString(testsupport::connInfoFor("t_hostdb_demo"))});
        database->open();
        cenario = std::make_unique<Cenario>(*database);
    }

    // Casting the whole row to text puts every column in the comparison, and the fixed id order
    // lets two snapshots be compared line by line.
    QStringList retrato()
    {
        return cenario->linhas("select l::text from orvex_pcp.lote_entrada l order by id_lote_entrada");
    }

    static inline bool carregou = false;
    static inline QString saida;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<Cenario> cenario;
};

TEST_F(DemoTest, TheDemoColdStoreLoads)
{
    Cenario& c = *cenario;
    EXPECT_EQ(c.linhas("select id_inventario, situacao from orvex_pcp.inventario order by 1"),
              QStringList({"1|0", "2|1", "3|1"}));
    EXPECT_GT(c.valor("select count(*) from orvex_pcp.lote_entrada").toInt(), 3000);
    EXPECT_GT(c.valor("select count(*) from orvex_pcp.inventario_contagem").toInt(), 0);
    EXPECT_GT(c.valor("select count(*) from orvex_pcp.inventario_codbar").toInt(), 0);
}

TEST_F(DemoTest, TheDemoInventoriesFinalizeAndUndoExactly)
{
    Cenario& c = *cenario;
    const QStringList antes = retrato();

    // Inventory 2: by pallet and address, every line of count 1 marked.
    c.exec("select pkg_inventario.gera_temp_contagem_endereco(2, 1)");
    // With an empty work table the update below would mark nothing, so its rows are checked first.
    EXPECT_GT(c.valor("select count(*) from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = 2").toInt(),
              0);
    c.exec(
        "update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1 where id_inventario = 2");
    c.exec("select pkg_inventario.finalizar_inventario(2, 1)");
    EXPECT_EQ(c.linhas("select tipo_movimento from orvex_pcp.movimento_estoque where id_inventario = 2"
                       " group by 1 order by 1"),
              QStringList({"B", "D", "M"}))
        << "the demo's missing boxes are written off, the pallet found aside moves, the rest is released";

    // Inventory 3: label reads, its products marked to update.
    c.exec("update orvex_pcp.inventario_produto set atualizar = 1 where id_inventario = 3");
    c.exec("select pkg_inventario.finalizar_inventario_codbar(3, 1)");
    EXPECT_GT(c.valor("select count(*) from orvex_pcp.movimento_estoque where id_inventario = 3").toInt(), 0);

    // Undone in reverse order, so that inventory 2's undo meets the boxes as its own finalization
    // left them.
    c.exec("select pkg_inventario.desfaz_finalizar_inventario(3, 1)");
    c.exec("select pkg_inventario.desfaz_finalizar_inventario(2, 1)");
    EXPECT_EQ(retrato(), antes);
}

} // namespace
