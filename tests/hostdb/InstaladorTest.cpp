// hostdb/inventario-db over releases made for the test: the current SQL with
// further steps in a folder of its own (INVENTARIO_DB_DIR). Each case starts
// from a fresh install (a clone of the template, the current version) or an empty
// database.
#include "Cenario.h"
#include "Instalacao.h"
#include "QtPrinters.h"
#include "UsuarioComum.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <gtest/gtest.h>

namespace {

using instalacao::inventarioDb;
using instalacao::passosAtuais;
using instalacao::proximoPasso;
using instalacao::Saida;

// Cases share this one database name and each drops and recreates it, so two of them must not run
// at the same time on one cluster.
const QString Banco = QStringLiteral("t_instalador");
// The source tree's version: a case's steps come after it.
const int V = instalacao::versaoAtual();

// A release: the source tree's steps, routines, demo and expected privileges,
// plus the steps a case writes.
class Release {
public:
    // Builds the folder that inventarioDb passes as INVENTARIO_DB_DIR. The steps and
    // privilegios.txt are copied because cases change them: with a link, concede would append to
    // the source tree's own file. The sql and demo folders are only linked.
    Release()
    {
        const QString fonte = QString::fromStdString(testsupport::sourceDir()) + QStringLiteral("/hostdb");
        QDir raiz(m_dir.path());
        // The folder must exist before the loop, since QFile::copy does not create missing
        // directories.
        raiz.mkdir(QStringLiteral("steps"));
        for (const QString& nome : QDir(fonte + QStringLiteral("/steps")).entryList({QStringLiteral("*.sql")}))
            QFile::copy(fonte + QStringLiteral("/steps/") + nome, caminho(QStringLiteral("steps/") + nome));
        QFile::link(fonte + QStringLiteral("/sql"), caminho(QStringLiteral("sql")));
        QFile::link(fonte + QStringLiteral("/demo"), caminho(QStringLiteral("demo")));
        QFile::copy(fonte + QStringLiteral("/privilegios.txt"), caminho(QStringLiteral("privilegios.txt")));
    }

    // Writes one step file, replacing a file of the same name, and returns the release so that
    // calls chain. The name goes in unchecked, which lets a case write a wrongly named or numbered
    // step. The file is flushed and closed when f goes out of scope.
    Release& passo(const QString& nome, const QByteArray& sql)
    {
        QFile f(caminho(QStringLiteral("steps/") + nome));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(sql);
        return *this;
    }

    // A privilege the release grants beyond the source tree's (privilegios.txt).
    Release& concede(const QString& linha)
    {
        QFile f(caminho(QStringLiteral("privilegios.txt")));
        // Append keeps the source tree's lines, which status still compares. A line holds role,
        // kind, object and privilege, separated by tabs.
        f.open(QIODevice::WriteOnly | QIODevice::Append);
        f.write(linha.toUtf8() + '\n');
        return *this;
    }

    // Lets a case put another file under the same number: leaving the old one would make the
    // number appear twice, which the installer refuses.
    Release& semPasso(const QString& nome)
    {
        QFile::remove(caminho(QStringLiteral("steps/") + nome));
        return *this;
    }

    // The folder lasts as long as this Release, so the object must outlive the commands that get
    // its path.
    QString pasta() const { return m_dir.path(); }

private:
    QString caminho(const QString& relativo) const { return m_dir.path() + QLatin1Char('/') + relativo; }

    // Deletes the folder when the Release goes; for sql and demo it removes the links, not the
    // folders they point to.
    QTemporaryDir m_dir;
};

// A data step: a column on counted rows, filled for the rows already there.
const QByteArray PassoColuna = "ALTER TABLE orvex_pcp.inventario_contagem ADD COLUMN origem_teste varchar(10);\n"
                               "UPDATE orvex_pcp.inventario_contagem SET origem_teste = 'anterior';\n"
                               "CREATE TABLE orvex_pcp.teste_passo_2 (id integer PRIMARY KEY);\n";
// Creates the same table as PassoFalho, without IF NOT EXISTS, so applying it after the failed
// step also shows that the rollback left no such table behind.
const QByteArray PassoTabela = "CREATE TABLE orvex_pcp.teste_passo_3 (id integer PRIMARY KEY);\n";
// Fails after its first statement.
const QByteArray PassoFalho = "CREATE TABLE orvex_pcp.teste_passo_3 (id integer PRIMARY KEY);\n"
                              "SELECT 1 / 0;\n";

// Works on a database of its own, because the cases install, upgrade and drop it. A case first
// calls instalado() or criaBanco; until then banco and cenario are null, and the helpers below
// need them. The exit codes the cases expect are 0 for done or current, 1 for a refused or failed
// command, 3 for a status that finds no complete module, pending steps or differing grants, and 4
// for a database newer than the installer.
class InstaladorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The test's own session closes first; otherwise the forced drop would cut it off while
        // the object still holds it. TearDown also runs after a failed ASSERT, and "if exists"
        // covers a case that stopped before creating the database.
        banco.reset();
        instalacao::administrador()->execute(QStringLiteral("drop database if exists %1 with (force)").arg(Banco));
    }

    // Clones the template instead of running the installer, so the case starts at version V with
    // the history rows the template carries. Cases therefore compare with a copy of historico()
    // taken beforehand, not with fixed rows.
    void instalado()
    {
        instalacao::criaBanco(Banco, true);
        banco = instalacao::conecta(Banco);
        cenario = std::make_unique<Cenario>(*banco);
    }

    // One string per history row, its columns joined by "|", in the order they were recorded. A
    // routines row has no file, and coalesce turns that null into an empty last field, as in
    // "6|rotinas|".
    QStringList historico()
    {
        return cenario->linhas("select versao, tipo, coalesce(arquivo, '') from inventario_db.historico order by id");
    }

    // Reads the first column of the first row straight through banco, for a case that makes no
    // Cenario. The query must return a row. A null would read as an empty string, and the text is
    // copied while r still holds the result.
    QString valor(const QString& sql)
    {
        db::ResultPtr r = banco->execute(sql);
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    // Gives "t" or "f". For an absent table or schema to_regclass returns null where a cast to
    // regclass would raise an error.
    QString existe(const QString& tabela)
    {
        return cenario->valor("select to_regclass($1) is not null", {tabela}).toString();
    }

    std::unique_ptr<db::Database> banco;
    std::unique_ptr<Cenario> cenario;
};

// A box is counted before the upgrade, so the data step has an existing row to fill and the test
// can tell that the row survived.
TEST_F(InstaladorTest, UpgradeAppliesOnlyTheNewerStepsInOrderKeepingTheRows)
{
    instalado();
    Cenario& c = *cenario;
    const qlonglong almox = c.almoxarifado();
    const qlonglong inventario = c.inventario(almox, c.operacao({}));
    const qlonglong caixa = c.caixa(c.produto(), almox);
    const qlonglong contada = c.conta(inventario, caixa, 1, {});
    const QStringList antes = historico();
    Release r;
    r.passo(proximoPasso(1, "coluna"), PassoColuna).passo(proximoPasso(2, "tabela"), PassoTabela);
    // The steps' new tables become readable by orvex_user, and status compares grants both ways.
    // Without these two lines the last status would list them as not granted by this release and
    // exit with 3.
    r.concede(QStringLiteral("orvex_user\ttabela\torvex_pcp.teste_passo_2\tSELECT"));
    r.concede(QStringLiteral("orvex_user\ttabela\torvex_pcp.teste_passo_3\tSELECT"));

    const Saida s = inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta());
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    // Both lines are matched as one string, so the order counts and nothing may be printed between
    // them.
    EXPECT_TRUE(s.texto.contains(QStringLiteral("applied step %1: version %2\napplied step %3: version %4")
                                     .arg(proximoPasso(1, "coluna"))
                                     .arg(V + 1)
                                     .arg(proximoPasso(2, "tabela"))
                                     .arg(V + 2)))
        << s.texto.toStdString();
    // The routines are recorded once, after the last step, not once per step. With V at 5 the new
    // rows would be "6|passo|006_coluna.sql", "7|passo|007_tabela.sql" and "7|rotinas|".
    EXPECT_EQ(historico(),
              antes
                  + QStringList({QStringLiteral("%1|passo|%2").arg(V + 1).arg(proximoPasso(1, "coluna")),
                                 QStringLiteral("%1|passo|%2").arg(V + 2).arg(proximoPasso(2, "tabela")),
                                 QStringLiteral("%1|rotinas|").arg(V + 2)}));
    // The same ids as before show that the row was kept, and "anterior" that the step's UPDATE
    // reached it.
    EXPECT_EQ(
        c.linhas("select id_inventario_contagem, id_lote_entrada, origem_teste from orvex_pcp.inventario_contagem"),
        QStringList{QStringLiteral("%1|%2|anterior").arg(contada).arg(caixa)})
        << "the data step filled the column of the row already there";

    const Saida segunda = inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta());
    EXPECT_EQ(segunda.codigo, 0) << segunda.texto.toStdString();
    EXPECT_TRUE(segunda.texto.contains(QStringLiteral("nothing to apply"))) << segunda.texto.toStdString();
    // The three extra rows are those of the first run: two steps and the routines.
    EXPECT_EQ(historico().size(), antes.size() + 3) << "a second upgrade records nothing";
    const Saida status = inventarioDb(QStringLiteral("status"), Banco, {}, r.pasta());
    EXPECT_EQ(status.codigo, 0) << status.texto.toStdString();
    EXPECT_TRUE(status.texto.contains(QStringLiteral("database: version %1").arg(V + 2))) << status.texto.toStdString();
}

// Each step commits in its own transaction, so a failure loses that step alone. With V at 5, step
// 006 stays, step 007 is rolled back, and the next run starts at 007.
TEST_F(InstaladorTest, AFailingStepChangesNothingAndTheNextUpgradeGoesOnFromTheStepBefore)
{
    instalado();
    Release r;
    r.passo(proximoPasso(1, "coluna"), PassoColuna).passo(proximoPasso(2, "falho"), PassoFalho);

    const Saida s = inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta());
    EXPECT_EQ(s.codigo, 1) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("step %1 failed").arg(proximoPasso(2, "falho"))))
        << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("stays at version %1").arg(V + 1))) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(proximoPasso(2, "falho") + QStringLiteral(":2: ")))
        << "psql names the file and line: " << s.texto.toStdString();
    EXPECT_EQ(existe("orvex_pcp.teste_passo_2"), "t") << "step 2 committed on its own";
    EXPECT_EQ(existe("orvex_pcp.teste_passo_3"), "f") << "nothing of step 3 stays";
    EXPECT_EQ(cenario->valor("select max(versao) from inventario_db.historico").toInt(), V + 1);

    // The failed file goes before its replacement comes in, as both carry the number V + 2.
    r.semPasso(proximoPasso(2, "falho")).passo(proximoPasso(2, "tabela"), PassoTabela);
    const Saida corrigido = inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta());
    EXPECT_EQ(corrigido.codigo, 0) << corrigido.texto.toStdString();
    // Step V + 1 must not run again: its ADD COLUMN would fail on the column that is already
    // there.
    EXPECT_FALSE(corrigido.texto.contains(proximoPasso(1, "coluna"))) << corrigido.texto.toStdString();
    EXPECT_TRUE(corrigido.texto.contains(
        QStringLiteral("applied step %1: version %2").arg(proximoPasso(2, "tabela")).arg(V + 2)))
        << corrigido.texto.toStdString();
    EXPECT_EQ(existe("orvex_pcp.teste_passo_3"), "t");
}

// The database is first taken to V + 1 with a made release, then handled without a folder, so the
// command falls back on the source tree's SQL, which ends at V.
TEST_F(InstaladorTest, AnOlderInstallerRefusesANewerDatabaseAndChangesNothing)
{
    instalado();
    Release r;
    r.passo(proximoPasso(1, "coluna"), PassoColuna);
    ASSERT_EQ(inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta()).codigo, 0);
    const QStringList antes = historico();
    // The history alone would not show a routine replaced or a grant changed without a record, so
    // the whole schema dump is compared too.
    const QString esquemaAntes = instalacao::esquema(Banco);

    // The source tree's installer knows its own version only.
    for (const QString& comando : {QStringLiteral("upgrade"), QStringLiteral("install")}) {
        const Saida s = inventarioDb(comando, Banco);
        EXPECT_EQ(s.codigo, 4) << comando.toStdString() << ": " << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains(
            QStringLiteral("the database is at version %1, newer than this installer (version %2)").arg(V + 1).arg(V)))
            << s.texto.toStdString();
    }
    const Saida status = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(status.codigo, 4) << status.texto.toStdString();
    EXPECT_TRUE(status.texto.contains(QStringLiteral("newer than this installer"))) << status.texto.toStdString();
    EXPECT_EQ(historico(), antes);
    EXPECT_EQ(instalacao::esquema(Banco), esquemaAntes);
}

// Refused before anything runs: the database stays at its version.
TEST_F(InstaladorTest, WronglyMadeStepsAreRefusedBeforeAnythingRuns)
{
    // One wrongly made release: the files added to the source tree's steps and a part of the
    // message that must refuse them.
    struct Caso {
        const char* descricao;
        QList<QPair<QString, QByteArray>> passos;
        QString mensagem;
    };
    // Pads to three digits, as in the file names. With V at 5, a gap leaves 007 where "expected
    // 006 here" applies; with 006 given twice, the second file stands where 007 is expected.
    const auto esperado = [](int v) { return QStringLiteral("expected %1 here").arg(v, 3, 10, QLatin1Char('0')); };
    const QList<Caso> casos = {
        {"a gap in the numbers", {{proximoPasso(2, "tabela"), PassoTabela}}, esperado(V + 1)},
        {"a number twice",
         {{proximoPasso(1, "coluna"), PassoColuna}, {proximoPasso(1, "tabela"), PassoTabela}},
         esperado(V + 2)},
        {"a name that is not NNN_name.sql", {{"2_coluna.sql", PassoColuna}}, "a step is named NNN_name.sql"},
        {"a step that commits",
         {{proximoPasso(1, "coluna"), "CREATE TABLE orvex_pcp.teste_passo_2 (id integer);\nCOMMIT;\n"}},
         "ends or changes the transaction"},
        {"a step that connects elsewhere",
         {{proximoPasso(1, "coluna"), "\\connect postgres\n"}},
         "ends or changes the transaction"},
    };
    // One install serves all the cases: a refused release changes nothing, so the history read
    // here stays the right one to compare with in each round.
    instalado();
    const QStringList antes = historico();
    for (const Caso& caso : casos) {
        // A new folder each round, so that the steps of one case do not reach the next.
        Release r;
        for (const auto& [nome, sql] : caso.passos)
            r.passo(nome, sql);
        const Saida s = inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta());
        EXPECT_EQ(s.codigo, 1) << caso.descricao << ": " << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains(caso.mensagem)) << caso.descricao << ": " << s.texto.toStdString();
        EXPECT_EQ(historico(), antes) << caso.descricao;
        // In the case with COMMIT the table is created ahead of it, so "f" shows that the file was
        // refused as a whole and not run up to the forbidden statement.
        EXPECT_EQ(existe("orvex_pcp.teste_passo_2"), "f") << caso.descricao;
    }
}

// The three commands meet the empty database in turn: status reports it with 3, upgrade refuses
// with 1, and only install builds the module, by running all steps from version 1.
TEST_F(InstaladorTest, AnEmptyDatabaseIsInstalledOnlyByInstall)
{
    instalacao::criaBanco(Banco);
    const Saida status = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(status.codigo, 3) << status.texto.toStdString();
    EXPECT_TRUE(
        status.texto.contains(QStringLiteral("no inventory module (inventario-db install installs version %1)").arg(V)))
        << status.texto.toStdString();
    const Saida upgrade = inventarioDb(QStringLiteral("upgrade"), Banco);
    EXPECT_EQ(upgrade.codigo, 1) << upgrade.texto.toStdString();
    EXPECT_TRUE(upgrade.texto.contains(QStringLiteral("no inventory module in this database")))
        << upgrade.texto.toStdString();

    const Saida install = inventarioDb(QStringLiteral("install"), Banco);
    ASSERT_EQ(install.codigo, 0) << install.texto.toStdString();
    banco = instalacao::conecta(Banco);
    cenario = std::make_unique<Cenario>(*banco);
    QStringList instalado;
    // The step at index i brings the database to version i + 1, because the names are sorted and
    // the numbers have no gaps. The routines row follows at version V.
    for (int i = 0; i < V; ++i)
        instalado << QStringLiteral("%1|passo|%2").arg(i + 1).arg(passosAtuais()[i]);
    EXPECT_EQ(historico(), instalado << QStringLiteral("%1|rotinas|").arg(V));
    const Saida demo = inventarioDb(QStringLiteral("install"), Banco, {QStringLiteral("--demo")});
    EXPECT_EQ(demo.codigo, 1) << demo.texto.toStdString();
    EXPECT_TRUE(demo.texto.contains(QStringLiteral("--demo loads the demo data only into a new database")))
        << demo.texto.toStdString();
    // No company row: the refused --demo loaded nothing into the module that was already
    // installed.
    EXPECT_EQ(cenario->valor("select count(*) from orvex_fis.empresa").toInt(), 0);
}

// Objects of the module without those of version 1 (an older load, or
// another product's schema of the same name) are neither built on nor adopted.
TEST_F(InstaladorTest, APartOfTheModuleIsNeitherInstalledOverNorAdopted)
{
    instalacao::criaBanco(Banco);
    banco = instalacao::conecta(Banco);
    // Sets up a schema and a table with the module's names but without movimento_estoque, the
    // table the message then reports as missing.
    banco->execute(QStringLiteral("create schema orvex_pcp"));
    banco->execute(QStringLiteral("create table orvex_pcp.inventario (id_inventario numeric)"));
    for (const QString& comando : {QStringLiteral("install"), QStringLiteral("upgrade")}) {
        const Saida s = inventarioDb(comando, Banco);
        EXPECT_EQ(s.codigo, 1) << comando.toStdString() << ": " << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains(QStringLiteral("older than version 1 (missing: orvex_pcp.movimento_estoque")))
            << s.texto.toStdString();
    }
    const Saida status = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(status.codigo, 3) << status.texto.toStdString();
    // orvex_pcp is left out of the count since the test made it itself; the schemas listed would
    // be there only if install or upgrade had gone ahead.
    EXPECT_EQ(valor("select count(*) from pg_namespace where nspname in ('inventario_db', 'orvex', 'pkg_inventario')"),
              "0")
        << "nothing was created";
}

// What status compares: the grants of this release (privilegios.txt) both
// ways, and the session limits of the roles' logins.
TEST_F(InstaladorTest, StatusNamesPendingStepsAndGrantsThatDifferAndReapplyRestoresThem)
{
    instalado();
    Cenario& c = *cenario;
    Release r;
    r.passo(proximoPasso(1, "coluna"), PassoColuna);
    // A pending step is enough for exit code 3, even with nothing else changed yet.
    const Saida pendente = inventarioDb(QStringLiteral("status"), Banco, {}, r.pasta());
    EXPECT_EQ(pendente.codigo, 3) << pendente.texto.toStdString();
    EXPECT_TRUE(
        pendente.texto.contains(QStringLiteral("an upgrade applies: %1, the routines").arg(proximoPasso(1, "coluna"))))
        << pendente.texto.toStdString();

    // A login created after the install, and grants changed by hand.
    const QString login = QStringLiteral("inv_login_sem_limites");
    // Roles belong to the cluster, not to the database, so this login outlives the drop in
    // TearDown and may already exist. The advisory lock, held to the end of the block, keeps two
    // sessions from both finding it absent and both creating it.
    c.exec(
        QStringLiteral("DO $$ BEGIN PERFORM pg_advisory_xact_lock(hashtext('%1'));"
                       " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN CREATE ROLE %1 LOGIN; END IF;"
                       " END $$")
            .arg(login));
    c.exec(QStringLiteral("GRANT orvex_user TO %1").arg(login));
    // An earlier run's --reapply may have left the limits on this lasting login; they are cleared
    // so that status has something to report.
    c.exec(QStringLiteral("ALTER ROLE %1 RESET ALL").arg(login));
    // One grant is taken away and one added, so that status has a difference to name in each
    // direction.
    c.exec("REVOKE EXECUTE ON FUNCTION pkg_inventario.finalizar_inventario(numeric, numeric) FROM orvex_user");
    c.exec("GRANT UPDATE ON orvex_pcp.lote_entrada TO orvex_user");

    // Without the made release no step is pending, so here code 3 comes from the grants while "an
    // upgrade applies: nothing" still holds.
    const Saida s = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(s.codigo, 3) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("an upgrade applies: nothing"))) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(QStringLiteral("grants: differ from this release's"))) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(
        QStringLiteral("missing (this release grants them; upgrade --reapply grants them again):\n"
                       "    orvex_user\tfuncao\tpkg_inventario.finalizar_inventario(numeric,numeric)\tEXECUTE")))
        << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(
        QStringLiteral("not granted by this release (granted by hand? revoke them if nobody needs them):\n"
                       "    orvex_user\ttabela\torvex_pcp.lote_entrada\tUPDATE")))
        << s.texto.toStdString();
    // The dot does not match a line break, so the login must stand on the note's own line, though
    // other logins may come before it.
    EXPECT_TRUE(
        s.texto.contains(QRegularExpression(QStringLiteral("note: logins without the session limits .*%1").arg(login))))
        << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains(QStringLiteral("\ncurrent"))) << s.texto.toStdString();

    // The version is already V and a plain upgrade would find nothing to apply; --reapply runs the
    // routines all the same, and with them the grants and the session limits.
    const Saida reaplica = inventarioDb(QStringLiteral("upgrade"), Banco, {QStringLiteral("--reapply")});
    EXPECT_EQ(reaplica.codigo, 0) << reaplica.texto.toStdString();
    EXPECT_TRUE(reaplica.texto.contains(QStringLiteral("applied the routines"))) << reaplica.texto.toStdString();
    EXPECT_EQ(
        c.valor("select has_function_privilege('orvex_user', 'pkg_inventario.finalizar_inventario(numeric, numeric)',"
                " 'EXECUTE')")
            .toString(),
        "t");
    // A setdatabase of 0 picks the settings that hold for the role in every database; unnest gives
    // one row per setting.
    EXPECT_EQ(c.linhas(QStringLiteral(
                           "select unnest(s.setconfig) from pg_db_role_setting s join pg_roles r on r.oid = s.setrole"
                           " where r.rolname = '%1' and s.setdatabase = 0 order by 1")
                           .arg(login)),
              QStringList({"idle_in_transaction_session_timeout=5min", "lock_timeout=30s"}))
        << "a login of the users' role that exists when the routines are applied carries the limits";
    // The missing grant and the login are no longer named, and the hand-made UPDATE alone keeps
    // the code at 3.
    const Saida depois = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(depois.codigo, 3) << "a grant made by hand is reported, never revoked: " << depois.texto.toStdString();
    EXPECT_FALSE(depois.texto.contains(QStringLiteral("missing"))) << depois.texto.toStdString();
    EXPECT_FALSE(depois.texto.contains(login)) << depois.texto.toStdString();

    // Once the extra grant is revoked by hand nothing differs, and "current" must be the last
    // line.
    c.exec("REVOKE UPDATE ON orvex_pcp.lote_entrada FROM orvex_user");
    const Saida atual = inventarioDb(QStringLiteral("status"), Banco);
    EXPECT_EQ(atual.codigo, 0) << atual.texto.toStdString();
    EXPECT_TRUE(atual.texto.endsWith(QStringLiteral("\ncurrent\n"))) << atual.texto.toStdString();
}

// The privileges the README names for the installing login: CREATEROLE and
// the right to create schemas in the database (its owner). The objects are
// that login's; a superuser upgrading them acts as their owner.
TEST_F(InstaladorTest, TheDatabaseOwnerWithCreateroleInstallsAndKeepsOwningWhatASuperuserUpgrades)
{
    // This role also stays in the cluster between runs, so it is created under the same kind of
    // lock and only when absent.
    const QString dono = QStringLiteral("inv_dono_modulo");
    auto admin = instalacao::administrador();
    admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(Banco));
    admin->execute(QStringLiteral("DO $$ BEGIN PERFORM pg_advisory_xact_lock(hashtext('%1'));"
                                  " IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN"
                                  "   CREATE ROLE %1 LOGIN CREATEROLE PASSWORD 'dono-teste'; END IF; END $$")
                       .arg(dono));
    // Created here and not by criaBanco, which sets no owner: the database has to belong to the
    // installing login.
    admin->execute(QStringLiteral("create database %1 owner %2 template template0 encoding 'UTF8'").arg(Banco, dono));
    // Swaps the user in the superuser's connection string for the owner. The string must contain a
    // "user=" entry, or the replacement changes nothing.
    const QString comoDono = instalacao::conninfo(Banco).replace(QRegularExpression(QStringLiteral("user=\\S+")),
                                                                 QStringLiteral("user=") + dono)
        + QStringLiteral(" password=dono-teste");

    const Saida demo = inventarioDb(QStringLiteral("install"), Banco, {QStringLiteral("--demo")}, {}, comoDono);
    EXPECT_EQ(demo.codigo, 1) << demo.texto.toStdString();
    EXPECT_TRUE(demo.texto.contains(QStringLiteral("--demo needs a superuser"))) << demo.texto.toStdString();
    // The refused --demo must leave the database empty enough for this plain install to succeed.
    // The connection string given last takes the place of the one made from Banco.
    const Saida install = inventarioDb(QStringLiteral("install"), Banco, {}, {}, comoDono);
    ASSERT_EQ(install.codigo, 0) << install.texto.toStdString();
    EXPECT_FALSE(install.texto.contains(QStringLiteral("warning"))) << install.texto.toStdString();

    Release r;
    r.passo(proximoPasso(1, "coluna"), PassoColuna);
    r.concede(QStringLiteral("orvex_user\ttabela\torvex_pcp.teste_passo_2\tSELECT"));
    // No connection string is given, so this upgrade runs as the cluster's superuser over objects
    // owned by the other login.
    const Saida upgrade = inventarioDb(QStringLiteral("upgrade"), Banco, {}, r.pasta());
    ASSERT_EQ(upgrade.codigo, 0) << upgrade.texto.toStdString();
    banco = instalacao::conecta(Banco);
    cenario = std::make_unique<Cenario>(*banco);
    // One table comes from the owner's install and the other from the superuser's upgrade; both
    // must belong to the owner.
    EXPECT_EQ(cenario->linhas("select c.relname, pg_get_userbyid(c.relowner) from pg_class c"
                              " where c.oid in ('orvex_pcp.inventario'::regclass, 'orvex_pcp.teste_passo_2'::regclass)"
                              " order by 1"),
              QStringList({"inventario|" + dono, "teste_passo_2|" + dono}));
    EXPECT_EQ(
        cenario->valor("select has_table_privilege('orvex_user', 'orvex_pcp.teste_passo_2', 'SELECT')").toString(), "t")
        << "the new table got the owner's default privileges";
    // The two rows are the upgrade's single step and its routines; the install's rows carry the
    // owner's name.
    EXPECT_EQ(cenario->valor("select count(*) from inventario_db.historico where usuario = 'postgres'").toInt(), 2)
        << "the history still names who ran the upgrade";
    const Saida status = inventarioDb(QStringLiteral("status"), Banco, {}, r.pasta());
    EXPECT_EQ(status.codigo, 0) << status.texto.toStdString();
}

} // namespace
