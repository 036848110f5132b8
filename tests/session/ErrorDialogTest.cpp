/*
 * Drives the error dialog through Translate, with a scripted interaction in place of the user. A
 * test first registers the window it expects, because Translate shows that window before it
 * returns, and the callback inspects or operates it while it is open. An ordinary error shows the
 * server's wording in the memo and keeps the raw text for copying. An error containing CTB_ONLINE
 * opens the accounting inconsistencies instead, provided that window was installed on the dialog
 * object and the company has open entries. The session's list on the server must be empty again
 * afterwards, also when showing the window fails.
 */
#include "SessionFixture.h"

#include "OutputReaders.h"
#include "ScriptedInteraction.h"
#include "db/DbError.h"
#include "forms/base/Impressora.h"
#include "forms/base/TF_ProcessarContabilizacaoInconsistencia.h"
#include "session/TF_Erro.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using testsupport::ScriptedInteraction;

// The tests pass this text both with and without an SQLSTATE and expect the same translated
// sentence.
const QString Unique = QStringLiteral(R"(duplicate key value violates unique constraint "uk_inventario_produto")");

class ErrorDialogTest : public SessionFixture {
protected:
    void TearDown() override
    {
        // Deletes by prefix, so a test document must be named "TST-..." or it stays behind for
        // later tests.
        admin("delete from orvex_fis.verificacao_contabil where documento like 'TST-%'");
        SessionFixture::TearDown();
    }

    // Adds one entry dated with the server's current date. The document also forms the key, so
    // "TST-1" gets "CH-TST-1". A resolvido of 1 marks the entry as settled, which keeps it out of
    // the window.
    void verificacao(int empresa, const QString& documento, const QString& erro, int resolvido = 0)
    {
        admin("insert into orvex_fis.verificacao_contabil (codigo_empresa, data, chave, especie, documento,"
              " descricao_erro, resolvido) values ($1, current_date, 'CH-' || $2, 'NFE', $2, $3, $4)",
              {empresa, documento, erro, resolvido});
    }

    // Counts in the user's own session, the one in which Translate fills and clears the list.
    int listaDaSessao() { return scalar("select count(*) from orvex_fis.inconsistencia_contabilizacao").toInt(); }

    // "&Imprime" of the inconsistency window, clicked while it is shown, with
    // the print dialog answered by a PDF printer; the pages' text.
    QStringList imprimeInconsistencias()
    {
        InstalaInconsistenciaContabil(erro);
        const QString pdf = pasta.filePath(QStringLiteral("inconsistencias.pdf"));
        // The printer chooser is a replaceable function shared beyond this test, so the current
        // one is kept and put back after Translate.
        const forms::PrinterChoice padrao = forms::escolheImpressora();
        // Returning true stands for a user who accepted the print dialog.
        forms::escolheImpressora() = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        // The click happens while the window is open, so the chooser must already be replaced when
        // Translate is called.
        seam.expectModal("TF_ProcessarContabilizacaoInconsistencia", [&](QDialog& d) {
            QTest::mouseClick(static_cast<TF_ProcessarContabilizacaoInconsistencia&>(d).B_Imprime, Qt::LeftButton);
        });
        erro.Translate(nullptr, std::runtime_error("CTB_ONLINE rejeitado"));
        forms::escolheImpressora() = padrao;
        // The temporary folder disappears with the test, so INV_GRAB_DIR can name a place to keep
        // the PDF for viewing. The page count goes into the file name. QFile::copy does not
        // overwrite, so an existing file of that name stays as it was.
        const QString grab = qEnvironmentVariable("INV_GRAB_DIR");
        if (!grab.isEmpty())
            QFile::copy(pdf, grab + QStringLiteral("/inconsistencias-%1.pdf").arg(testsupport::pdfInfo(pdf).pages));
        return testsupport::pdfPages(pdf);
    }
    // Text read from a PDF has uneven spaces and line breaks between columns; reducing them to
    // single spaces lets a printed row be compared as one phrase.
    static QString simples(QString s) { return s.simplified(); }

    ScriptedInteraction seam;
    TF_Erro erro;
    QTemporaryDir pasta;
};

// What the user saw in the dialog: the memo, and the dialog's result.
struct Seen {
    QString memo;
    int result = 0;
};

TEST_F(ErrorDialogTest, ShowsTheServersTextAndKeepsTheRawOne)
{
    Seen seen;
    // The memo is read while the dialog is open, to catch what the user sees, and the button then
    // ends it with mrOk.
    seam.expectModal("F_Erro", [&](QDialog& d) {
        seen.memo = static_cast<TF_Erro&>(d).Memo1->toPlainText();
        static_cast<TF_Erro&>(d).SpeedButton1->click();
    });
    // The SQLSTATE travels as a separate field. The memo shows the translated sentence, while the
    // technical text gets "SQLSTATE: 23505" as an extra line.
    erro.Translate(nullptr, db::DbError(Unique, "23505"));

    EXPECT_EQ(seen.memo, "Produto já incluído no inventário.");
    EXPECT_EQ(erro.sMensagemTecnica, Unique + "\nSQLSTATE: 23505") << "the raw text and the error's fields";
    ASSERT_EQ(seam.windows().size(), 1u);
    EXPECT_EQ(seam.windows()[0].result, ui::mrOk);
    EXPECT_EQ(seam.windows()[0].title, "Mensagem");
}

TEST_F(ErrorDialogTest, CopiesShownAndTechnicalTextsAsLines)
{
    seam.expectModal("F_Erro");
    erro.Translate(nullptr, db::DbError(Unique));
    // Copying works after the dialog has closed, because it uses the texts that Translate left in
    // erro. This error has no SQLSTATE, so the technical part is the message alone.
    erro.Copiarinformaestcnicas1Click();
    EXPECT_EQ(seam.clipboardText(),
              "****** Mensagem Exibida ******\n"
              "Produto já incluído no inventário.\n"
              "\n"
              "****** Mensagem Técnica ******\n"
                  + Unique);
}

TEST_F(ErrorDialogTest, NullServerTextShowsAnEmptyDialog)
{
    // The server's function answers null, for this case only.
    const auto definition =
        superuser->execute("select pg_get_functiondef('pkg_erro.mensagem_erro(text)'::regprocedure)");
    // pg_get_functiondef returns a complete "create or replace" statement, so the saved text can
    // be executed as it stands to restore the function.
    const QString original = QString::fromUtf8(PQgetvalue(definition.get(), 0, 0));
    admin(
        "create or replace function pkg_erro.mensagem_erro(p_mensagem text) returns text language sql as 'select null::text'");
    Seen seen;
    seam.expectModal("F_Erro", [&](QDialog& d) { seen.memo = static_cast<TF_Erro&>(d).Memo1->toPlainText(); });
    erro.Translate(nullptr, std::runtime_error("ORA-00001: unique constraint violated"));
    // Restored before the checks, since the function belongs to the database and other tests rely
    // on its real answer.
    admin(original);

    EXPECT_EQ(seen.memo, "");
    erro.Copiarinformaestcnicas1Click();
    // An empty shown text still takes up its own line, which gives two blank lines before the
    // technical heading.
    EXPECT_EQ(seam.clipboardText(),
              "****** Mensagem Exibida ******\n"
              "\n"
              "\n"
              "****** Mensagem Técnica ******\n"
              "ORA-00001: unique constraint violated");
}

TEST_F(ErrorDialogTest, FailedLookupShowsTheRawMessage)
{
    // Without a connection the server cannot be asked for a translation, so the dialog must fall
    // back to the raw message.
    database().close();
    Seen seen;
    seam.expectModal("F_Erro", [&](QDialog& d) { seen.memo = static_cast<TF_Erro&>(d).Memo1->toPlainText(); });
    erro.Translate(nullptr, std::runtime_error("server closed the connection unexpectedly"));
    EXPECT_EQ(seen.memo, "server closed the connection unexpectedly");
    // Leaves the database open again, as the fixture had provided it.
    database().open();
}

TEST_F(ErrorDialogTest, EnterInTheMemoClosesTheDialog)
{
    ASSERT_EQ(erro.PopupMenu1->actions().size(), 2);
    EXPECT_EQ(erro.Copiarinformaestcnicas1->text(), "Copiar informações técnicas");
    EXPECT_EQ(erro.Fechar1->text(), "Fechar");
    // Both flags start with the opposite of the expected value, so the test also fails if the
    // callback never runs.
    bool visibleBefore = false;
    bool visibleAfter = true;
    seam.expectModal("F_Erro", [&](QDialog& d) {
        auto& dialog = static_cast<TF_Erro&>(d);
        dialog.Memo1->setFocus();
        visibleBefore = dialog.isVisible();
        // The key goes to the memo, which has the focus, and not to the dialog; the dialog must
        // close all the same.
        QTest::keyClick(dialog.Memo1, Qt::Key_Return);
        visibleAfter = dialog.isVisible();
    });
    erro.Translate(nullptr, std::runtime_error("x"));
    EXPECT_TRUE(visibleBefore);
    EXPECT_FALSE(visibleAfter);
    ASSERT_EQ(seam.windows().size(), 1u);
    EXPECT_EQ(seam.windows()[0].result, ui::mrOk);
}

TEST_F(ErrorDialogTest, AccountingMessageShowsTheInconsistenciesInstead)
{
    InstalaInconsistenciaContabil(erro);
    // Of the four entries only two belong in the window: TST-3 is settled and TST-4 is for company
    // 2, while the session is on company 1. TST-2 is inserted before TST-1, so sorting by document
    // would give a different order from the one expected.
    verificacao(1, "TST-2", "Conta contábil não informada para a natureza 5102");
    verificacao(1, "TST-1", "Centro de custo inativo");
    verificacao(1, "TST-3", "Já resolvida", 1);
    verificacao(2, "TST-4", "De outra empresa");

    // A QPointer becomes null when its object is destroyed, which tells a deleted window from one
    // that is merely hidden.
    QPointer<QDialog> janela;
    QStringList documentos;
    QString rodape;
    QString empresa;
    // The window no longer exists once Translate returns, so its contents are copied out here.
    seam.expectModal("TF_ProcessarContabilizacaoInconsistencia", [&](QDialog& d) {
        auto& w = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(d);
        janela = &w;
        for (int row : w.cxGrid1->displayedRows())
            documentos << w.cxGrid1->displayText(row, 4);
        rodape = w.cxGrid1->footerText(0);
        empresa = w.sEmpresaContabil;
        EXPECT_EQ(w.windowTitle(), "Inconsistências Contábeis");
        EXPECT_EQ(w.B_Imprime->text(), "&Imprime");
        EXPECT_EQ(w.B_Imprime->toolTip(), "Imprimir o relatório");
        EXPECT_TRUE(w.sPeriodoContabil.contains(" a "));
    });
    erro.Translate(nullptr, db::DbError("ORA-20100: CTB_ONLINE - lançamento contábil rejeitado"));

    EXPECT_EQ(documentos, QStringList({"TST-2", "TST-1"}));
    EXPECT_EQ(rodape, "Total:2");
    EXPECT_EQ(empresa, "FRIGORÍFICO SERRA AZUL LTDA");
    EXPECT_TRUE(janela.isNull()) << "released at the end of Translate";
    EXPECT_EQ(listaDaSessao(), 0) << "the server list is cleared";
    EXPECT_TRUE(erro.sMensagemTecnica.isEmpty()) << "the error dialog is not used";
}

TEST_F(ErrorDialogTest, AccountingMessageWithAnEmptyListShowsTheErrorDialog)
{
    InstalaInconsistenciaContabil(erro);
    // The only entry is settled, so the accounting message finds nothing to list and has to fall
    // back to the ordinary dialog.
    verificacao(1, "TST-1", "Resolvida", 1);
    Seen seen;
    // A count cannot be -1, so reading 0 later proves that the callback ran.
    int listaAoMostrar = -1;
    seam.expectModal("F_Erro", [&](QDialog& d) {
        seen.memo = static_cast<TF_Erro&>(d).Memo1->toPlainText();
        // Counting while the dialog is open shows that the list is cleared before the user is
        // told, not after.
        listaAoMostrar = listaDaSessao();
    });
    erro.Translate(nullptr, std::runtime_error("CTB_ONLINE falhou"));
    ASSERT_EQ(seam.windows().size(), 1u) << "the save was rolled back: the user is told";
    EXPECT_EQ(seen.memo, "CTB_ONLINE falhou");
    EXPECT_EQ(erro.sMensagemTecnica, "CTB_ONLINE falhou");
    EXPECT_EQ(listaAoMostrar, 0) << "the list is cleared first";
    EXPECT_EQ(listaDaSessao(), 0);
}

TEST_F(ErrorDialogTest, FailureWhileShowingStillClearsTheListAndReleasesTheWindow)
{
    InstalaInconsistenciaContabil(erro);
    verificacao(1, "TST-1", "Centro de custo inativo");
    QPointer<QDialog> janela;
    seam.expectModal("TF_ProcessarContabilizacaoInconsistencia", [&](QDialog& d) {
        janela = &d;
        // The exception travels from the open window out through Translate, and both the list and
        // the window have to be cleaned up on that path too.
        throw std::runtime_error("printer on fire");
    });
    EXPECT_THROW(erro.Translate(nullptr, std::runtime_error("x CTB_ONLINE y")), std::runtime_error);
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(listaDaSessao(), 0);
}

TEST_F(ErrorDialogTest, AccountingWordMatchesOnlyInCapitals)
{
    InstalaInconsistenciaContabil(erro);
    // There is an open entry to show, so only the small letters of "ctb_online" keep the
    // accounting window away.
    verificacao(1, "TST-1", "Centro de custo inativo");
    Seen seen;
    seam.expectModal("F_Erro", [&](QDialog& d) { seen.memo = static_cast<TF_Erro&>(d).Memo1->toPlainText(); });
    erro.Translate(nullptr, std::runtime_error("ctb_online falhou"));
    EXPECT_EQ(seen.memo, "ctb_online falhou");
    EXPECT_EQ(erro.sMensagemTecnica, "ctb_online falhou");
}

TEST_F(ErrorDialogTest, AccountingMessageWithoutTheWindowIsShownAsAnyOther)
{
    Seen seen;
    seam.expectModal("F_Erro", [&](QDialog& d) { seen.memo = static_cast<TF_Erro&>(d).Memo1->toPlainText(); });
    // The inconsistency window was not installed on erro, so even a message with CTB_ONLINE takes
    // the ordinary path.
    erro.Translate(nullptr, std::runtime_error("CTB_ONLINE falhou"));
    EXPECT_EQ(seen.memo, "CTB_ONLINE falhou");
}

// Support reads the error's fields from the copied text, whatever the
// server's language; the user reads the window's text.
TEST_F(ErrorDialogTest, CopiedTechnicalTextCarriesTheErrorsFields)
{
    // The Spanish wording must lead to the same Portuguese sentence as the English one. In the
    // copy the fields follow the message as labelled lines: code, detail, constraint, table and
    // last the added context.
    db::DbError e(QStringLiteral("llave duplicada viola restricción de unicidad «uk_inventario_produto»"), "23505",
                  QStringLiteral("Ya existe la llave (id_inventario, sequencial_produto)=(1, 2)."),
                  QStringLiteral("uk_inventario_produto"), QStringLiteral("inventario_produto"));
    e.addContext(QStringLiteral("ao gravar Q_InventarioProduto"));
    seam.expectModal("F_Erro");
    erro.Translate(nullptr, e);
    erro.Copiarinformaestcnicas1Click();
    EXPECT_EQ(seam.clipboardText(),
              "****** Mensagem Exibida ******\n"
              "Produto já incluído no inventário.\n"
              "\n"
              "****** Mensagem Técnica ******\n"
              "llave duplicada viola restricción de unicidad «uk_inventario_produto»\n"
              "SQLSTATE: 23505\n"
              "Detalhe: Ya existe la llave (id_inventario, sequencial_produto)=(1, 2).\n"
              "Restrição: uk_inventario_produto\n"
              "Tabela: inventario_produto\n"
              "Contexto: ao gravar Q_InventarioProduto");
}

TEST_F(ErrorDialogTest, PrintedListCarriesCompanyPeriodAndEveryWholeErrorText)
{
    // Eight times 50 characters plus the end marker makes 410, far more than one line of the
    // column holds. FIMDOTEXTO is found in the print only if the text was wrapped and not cut.
    const QString longo =
        QStringLiteral("Conta contábil não informada para a natureza 5102 ").repeated(8) + QStringLiteral("FIMDOTEXTO");
    verificacao(1, "TST-2", longo);
    verificacao(1, "TST-1", "Centro de custo inativo");
    // Asks the server for the date, because the entries are dated with its current_date and the
    // printed period comes from them. Both entries are from the same day, so the period starts and
    // ends on it.
    const QString hoje =
        QDate::fromString(scalar("select current_date").toString(), Qt::ISODate).toString("dd/MM/yyyy");

    const QStringList paginas = imprimeInconsistencias();

    ASSERT_EQ(paginas.size(), 1);
    const QString p = paginas[0];
    EXPECT_TRUE(p.contains("Relação Inconsistências Contabilização")) << p.toStdString();
    EXPECT_TRUE(simples(p).contains("Empresa: FRIGORÍFICO SERRA AZUL LTDA")) << p.toStdString();
    EXPECT_TRUE(simples(p).contains("Período: " + hoje + " a " + hoje)) << p.toStdString();
    EXPECT_TRUE(simples(p).contains("Empresa Espécie Documento Descrição Data Chave")) << p.toStdString();
    EXPECT_TRUE(simples(p).contains("1 NFE TST-2 Conta contábil não informada")) << p.toStdString();
    EXPECT_TRUE(p.contains("FIMDOTEXTO")) << "the whole error text, wrapped: " << p.toStdString();
    EXPECT_TRUE(simples(p).contains(hoje + " CH-TST-2")) << p.toStdString();
    EXPECT_LT(p.indexOf("TST-2"), p.indexOf("TST-1")) << "ordered by date, then kind, as listed";
    EXPECT_TRUE(simples(p).contains("Emissão: " + QDate::currentDate().toString("dd/MM/yyyy"))) << p.toStdString();
    EXPECT_TRUE(simples(p).contains("Pag.: 1")) << p.toStdString();
    EXPECT_EQ(listaDaSessao(), 0);
}

TEST_F(ErrorDialogTest, PrintedListOverSeveralPagesRepeatsItsHeaderAndNumbersThePages)
{
    // Every third entry repeats its phrase 12 times and the others have it once, so rows of
    // different heights meet the page breaks.
    for (int i = 1; i <= 90; ++i)
        verificacao(1, QStringLiteral("TST-%1").arg(i, 3, 10, QLatin1Char('0')),
                    QStringLiteral("Falha %1 ao contabilizar: ").arg(i)
                        + QStringLiteral("histórico sem conta ").repeated(i % 3 ? 1 : 12));

    const QStringList paginas = imprimeInconsistencias();

    // With a single page the checks for repeated headers and page numbers would prove nothing, so
    // the test stops here.
    ASSERT_GE(paginas.size(), 2);
    QString tudo;
    for (int n = 0; n < paginas.size(); ++n) {
        EXPECT_TRUE(paginas[n].contains("Relação Inconsistências Contabilização")) << "page " << n + 1;
        EXPECT_TRUE(simples(paginas[n]).contains("Empresa Espécie Documento Descrição Data Chave")) << "page " << n + 1;
        EXPECT_TRUE(simples(paginas[n]).contains(QStringLiteral("Pag.: %1").arg(n + 1))) << paginas[n].toStdString();
        tudo += paginas[n];
    }
    // The "ao" after the number keeps "Falha 1 ao" from also matching "Falha 10 ao". A count of
    // exactly 1 shows that an entry was neither lost nor printed again at a page break.
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(tudo.count(QStringLiteral("Falha %1 ao").arg(i)), 1) << "line " << i << " printed once";
}

} // namespace
