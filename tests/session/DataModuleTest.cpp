/*
 * Checks the session data module against a live database and, separately, the loading of grid
 * texts from an ini file. The first group closes the fixture's database, changes its parameters or
 * hands it a foreign connection, then reads back what the session holds. The second group does not
 * use the fixture's connection: it points a static host folder at a temporary directory and then
 * constructs a data module. That order matters, because the texts are read during construction.
 */
#include "SessionFixture.h"

#include "ScriptedInteraction.h"
using testsupport::ScriptedInteraction;
#include "core/LanguageDispatcher.h"
#include "session/DataModuleLibrary.h"
#include "session/ServerRoutines.h"
#include "ui/DataGrid.h"
#include "ui/GridTexts.h"

#include <QAction>
#include <QMenu>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DataModuleTest : public SessionFixture {};

TEST_F(DataModuleTest, AfterConnectSetsRoleDateStyleAndDefaultCompany)
{
    EXPECT_EQ(scalar("select current_user").toString(), "orvex_user");
    EXPECT_TRUE(scalar("select current_setting('datestyle')").toString().startsWith("ISO"));
    EXPECT_EQ(EmpresaAtual(), QVariant(1));

    // The company is set when the database opens: "2" gives 2, while the empty text and "dois",
    // which is no number, both fall back to 1.
    const std::vector<std::pair<QString, int>> cases{{"2", 2}, {"", 1}, {"dois", 1}};
    for (const auto& [value, expected] : cases) {
        db::Database& d = database();
        d.close();
        d.setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(userConninfo),
                     QStringLiteral("DEFAULT COMPANY=") + value});
        d.open();
        EXPECT_EQ(EmpresaAtual(), QVariant(expected)) << value.toStdString();
    }
    database().close();
    // Only the server name is passed here, so company 1 has to come from the default and not from
    // a parameter.
    database().setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(userConninfo)});
    database().open();
    EXPECT_EQ(EmpresaAtual(), QVariant(1)) << "parameter missing";
}

TEST_F(DataModuleTest, AdoptingAHandleIsNotAConnect)
{
    // The test opens this connection itself and keeps ownership of it; the database only borrows
    // it.
    PGconn* host = PQconnectdb(userConninfo.c_str());
    database().close();
    database().adoptHandle(host);
    EXPECT_EQ(scalar("select current_user").toString(), QString::fromUtf8(PQuser(host)));
    // The value 0 shows that adopting skips the work done after a connect, which would have set
    // company 1.
    EXPECT_EQ(EmpresaAtual(), QVariant(0)) << "no company set on the host's session";
    // Closing lets go of an adopted handle without ending it, so the connection is still good and
    // the test has to call PQfinish.
    database().close();
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    PQfinish(host);
}

TEST_F(DataModuleTest, DesignTimeParametersKeepSecretsOutOfTheCode)
{
    // A second module that is never opened, so the parameters read below are the ones given at
    // creation.
    TDataModule_Library fresh;
    const QStringList params = fresh.Database1->params();
    EXPECT_EQ(params.size(), 21);
    EXPECT_EQ(fresh.Database1->param("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    EXPECT_EQ(fresh.Database1->param("DEFAULT COMPANY"), "1");
    EXPECT_EQ(fresh.Database1->param("PASSWORD"), qEnvironmentVariable("INVENTARIO_PASSWORD"));
    EXPECT_EQ(fresh.siLangDispatcher_Main->activeLanguage(), 1);
    EXPECT_FALSE(fresh.Database1->isConnected()) << "no database work at creation";
}

class GridTextsTest : public ::testing::Test {
protected:
    // The folder is static and outlives the module, so without this reset the next test would
    // start with the path of a deleted directory.
    void TearDown() override { TDataModule_Library::setHostFolder({}); }
    QTemporaryDir dir;
};

TEST_F(GridTextsTest, MissingFileKeepsBuiltInTexts)
{
    TDataModule_Library::setHostFolder(dir.path());
    TDataModule_Library dm;
    EXPECT_FALSE(dm.cxLocalizer.isActive());
    EXPECT_EQ(dm.cxLocalizer.text("GroupByBox", "builtin"), "builtin");
}

TEST_F(GridTextsTest, FileLoadsTheSecondLanguageClamped)
{
    QFile f(QDir(dir.path()).filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Languages]\n1=English\n2=Portuguese\n[English]\nGroupByBox=Drag here\n"
            "[Portuguese]\nGroupByBox=Arraste aqui\n");
    f.close();
    TDataModule_Library::setHostFolder(dir.path());
    TDataModule_Library dm;
    EXPECT_TRUE(dm.cxLocalizer.isActive());
    // The file numbers languages from 1 and the index counts from 0, so index 1 is "2=Portuguese".
    EXPECT_EQ(dm.cxLocalizer.languageIndex(), 1);
    EXPECT_EQ(dm.cxLocalizer.text("GroupByBox", "x"), "Arraste aqui");
    EXPECT_EQ(dm.cxLocalizer.text("Other", "x"), "x");
    // With two languages the highest index is 1, and 7 is brought back to it.
    dm.cxLocalizer.setLanguageIndex(7);
    EXPECT_EQ(dm.cxLocalizer.languageIndex(), 1);
}

TEST_F(GridTextsTest, UnreadableFileIsReportedAndTheModuleStillCreated)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("traducaodevexpress.ini")); // a folder: cannot be read as a file
    TDataModule_Library::setHostFolder(dir.path());
    ScriptedInteraction seam;
    // The message is shown from the module's constructor, so it must be expected before dm is
    // declared.
    seam.expectMessage("traducaodevexpress.ini", ui::mrOk);
    TDataModule_Library dm;
    EXPECT_FALSE(dm.cxLocalizer.isActive());
    EXPECT_NE(dm.Database1, nullptr);
}

TEST_F(GridTextsTest, GridsTakeTheirTextsFromTheFileWhileTheModuleLives)
{
    QFile f(QDir(dir.path()).filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Languages]\n1=English\n2=Portuguese\n[English]\nExpandAll=Expand all\n"
            "[Portuguese]\nExpandAll=Abrir todos os grupos\nNoDataInfoText=<Vazio>\n");
    f.close();
    // Builds a new grid and menu on each call, so the texts are looked up again and not kept from
    // an earlier state. The caller owns the menu.
    const auto menuTexts = [] {
        ui::DataGrid grid;
        std::unique_ptr<QMenu> menu(grid.headerMenu(0));
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    };
    const QStringList builtIn{"Expandir tudo", "Recolher tudo", "Ajustar largura da coluna",
                              "Ajustar largura de todas as colunas"};
    EXPECT_EQ(menuTexts(), builtIn);
    {
        TDataModule_Library::setHostFolder(dir.path());
        TDataModule_Library dm;
        // The Portuguese section translates only ExpandAll among the menu's entries; the other
        // three keep their built-in texts.
        EXPECT_EQ(menuTexts(),
                  QStringList({"Abrir todos os grupos", "Recolher tudo", "Ajustar largura da coluna",
                               "Ajustar largura de todas as colunas"}));
        EXPECT_EQ(ui::gridText(ui::GridText::NoDataInfoText), "<Vazio>");
    }
    EXPECT_EQ(menuTexts(), builtIn) << "built-in texts again once the module is gone";
}

} // namespace
