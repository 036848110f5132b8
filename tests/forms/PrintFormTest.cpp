/*
 * Checks the base form of the reports: its two action buttons, the exports to spreadsheet and PDF,
 * and the dialog that chooses between them. Messages, save dialogs and modal windows are answered
 * through the scripted seam, which must be told of each one before the call that raises it. The
 * exported files are then read back and compared by content. Opening a finished file goes through
 * a static hook that the fixture replaces with a recorder, so no other program is started.
 */
#include "FormsFixture.h"
#include "OutputReaders.h"

#include "forms/report/TF_Preview.h"
#include "forms/report/TF_Print_Form5.h"
#include "forms/report/TF_RelatorioExportar.h"
#include "report/Report.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// With INV_GRAB_DIR set, a picture of the window to look at.
void foto(QWidget& w, const char* nome)
{
    // An unset variable gives an empty string, and nothing is saved.
    if (const QString dir = qEnvironmentVariable("INV_GRAB_DIR"); !dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"));
}

// A report form whose preview handler clicks both buttons again while it runs.
class RelatorioTeste : public TF_Print_Form5 {
public:
    void B_VisualizaClick(QObject* sender) override
    {
        ++visualizacoes;
        // The handler receives the button itself as sender.
        EXPECT_EQ(sender, B_Visualiza);
        B_Visualiza->click();
        B_Imprime->click();
        if (falha)
            throw std::runtime_error("falhou");
    }
    void B_ImprimeClick(QObject*) override { ++impressoes; }
    int visualizacoes = 0;
    int impressoes = 0;
    bool falha = false;
};

class PrintFormTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // Records the path instead of opening it and answers with abre, so a test can play a
        // desktop where opening fails.
        TF_Print_Form5::AbreArquivo = [this](const QString& f) {
            abertos << f;
            return abre;
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture and is static, so it must be emptied before the fixture
        // is gone.
        TF_Print_Form5::AbreArquivo = nullptr;
        FormsFixture::TearDown();
    }

    // Every kind of column, with a null number and a null date in the second row.
    std::unique_ptr<db::Query> tipos()
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName("Data_Base");
        // The first row's casts give the columns their types, so the nulls of the second row still
        // belong to a numeric, a date and a timestamp column.
        q->setSql("select * from (values ('Caixa'::text, 7::int4, 2.5::numeric, date '2026-03-04',"
                  "  timestamp '2026-03-04 05:06:07', true),"
                  " ('Pallet', 8, null, null, null, false)) t(nome, inteiro, peso, dia, momento, ativo)");
        q->open();
        // Only this field gets a label of its own; the others show in the header under their field
        // names.
        q->fieldByName("nome").displayLabel = "Nome do item";
        return q;
    }

    QTemporaryDir dir;
    QStringList abertos;
    bool abre = true;
};

TEST_F(PrintFormTest, OneActionAtATimeAlsoWhenTheHandlerClicksOrFails)
{
    RelatorioTeste f;
    f.show();
    foto(f, "print_form");
    // The handler clicks both buttons from within this click. BotaoClicado is still set then, so
    // neither inner click reaches a handler, and it is false again afterwards.
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(f.visualizacoes, 1) << "clicks issued while the preview runs are dropped";
    EXPECT_EQ(f.impressoes, 0);
    EXPECT_FALSE(f.BotaoClicado);

    f.falha = true;
    QTest::mouseClick(f.B_Visualiza, Qt::LeftButton);
    // The exception does not leave the click: it ends in the handler installed by the fixture,
    // which keeps its text.
    EXPECT_EQ(errors, QStringList{"falhou"});
    EXPECT_FALSE(f.BotaoClicado) << "cleared also when the handler fails";
    // Proves that the failed preview did not leave the form locked.
    QTest::mouseClick(f.B_Imprime, Qt::LeftButton);
    EXPECT_EQ(f.impressoes, 1);

    EXPECT_EQ(f.windowTitle(), "Relatorio");
    EXPECT_TRUE(f.B_Exportar->isHidden());
    EXPECT_TRUE(f.B_Envia->isHidden());
    EXPECT_EQ(f.B_Visualiza->toolTip(), "Exibir o relatório em vídeo");
}

TEST_F(PrintFormTest, SpreadsheetExportTypesItsCellsAndOffersToOpenTheFile)
{
    auto q = tipos();
    TF_Print_Form5 f;
    const QString arquivo = dir.filePath("tipos.xlsx");
    // The question comes after the file is written; Yes hands the path to the opening hook.
    seam.expectMessage("Exportação concluída! \r\nDeseja visualizar a planilha?", ui::mrYes);
    f.exportar_excel2(q.get(), arquivo);
    seam.verifyAllConsumed();
    EXPECT_EQ(abertos, QStringList{arquivo});
    EXPECT_EQ(seam.shown().at(0).caption, ".:: Processo Concluído ::.");

    const QJsonObject x = testsupport::xlsxContents(arquivo);
    EXPECT_EQ(x["sheets"].toArray().at(0).toString(), "Relatório");
    const QJsonArray rows = x["rows"].toArray();
    // One header row and the two rows of the query.
    ASSERT_EQ(rows.size(), 3);
    QStringList cabecalho;
    for (const auto& c : rows[0].toArray())
        cabecalho << c.toObject()["v"].toString();
    EXPECT_EQ(cabecalho, (QStringList{"Nome do item", "inteiro", "peso", "dia", "momento", "ativo"}));
    // Row 0 is the header, so data starts at row 1; type is the name the reader gives to the
    // cell's content.
    struct Celula {
        int row, col;
        const char* type;
        QJsonValue value;
    };
    // A date without a time becomes a datetime at midnight, and a boolean the text True or False.
    // The nulls of the second row must leave empty cells, not a zero or a first date.
    const Celula celulas[] = {
        {1, 0, "str", "Caixa"},
        {1, 1, "int", 7},
        {1, 2, "float", 2.5},
        {1, 3, "datetime", "2026-03-04T00:00:00"},
        {1, 4, "datetime", "2026-03-04T05:06:07"},
        {1, 5, "str", "True"},
        {2, 2, "NoneType", QJsonValue()},
        {2, 3, "NoneType", QJsonValue()},
        {2, 4, "NoneType", QJsonValue()},
        {2, 5, "str", "False"},
    };
    for (const Celula& c : celulas) {
        const QJsonObject cell = rows[c.row].toArray().at(c.col).toObject();
        EXPECT_EQ(cell["t"].toString(), c.type) << "row " << c.row << " col " << c.col;
        // For an empty cell the type says everything, so no value is compared.
        if (!c.value.isNull()) {
            EXPECT_EQ(cell["v"], c.value) << "row " << c.row << " col " << c.col;
        }
    }

    // No: not opened. A desktop without a program for it: the warning.
    seam.expectMessage("Deseja visualizar a planilha?", ui::mrNo);
    // The text expected here is only the end of the message written out in full above; the seam
    // accepts a part of it.
    f.exportar_excel2(q.get(), arquivo);
    EXPECT_EQ(abertos.size(), 1);
    // From here the hook still records the path but reports failure, which brings up the warning
    // after the Yes.
    abre = false;
    seam.expectMessage("Deseja visualizar a planilha?", ui::mrYes);
    seam.expectMessage(
        "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!");
    f.exportar_excel2(q.get(), arquivo);
    seam.verifyAllConsumed();

    seam.expectMessage(
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
    // The folder does not exist, so the file cannot be written; the form answers with a message
    // and does not offer to open anything.
    f.exportar_excel2(q.get(), "/nonexistent-folder/x.xlsx");
    seam.verifyAllConsumed();
}

TEST_F(PrintFormTest, TheSpreadsheetProgramPathAsksBeforeOverwritingAndTypesByText)
{
    auto q = tipos();
    TF_Print_Form5 f;
    const QString arquivo = dir.filePath("auto.xlsx");
    seam.expectMessage("Relatório exportado com sucesso");
    // The 3 limits the export to the first three of the query's six columns, which still include
    // the numeric peso.
    f.exportar_excel(q.get(), arquivo, 3);
    const QJsonArray rows = testsupport::xlsxContents(arquivo)["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray().size(), 3) << "NumeroTotalColunas columns";
    // The cell must hold a number that can be calculated with, not the text of 2.5.
    EXPECT_EQ(rows[1].toArray().at(2).toObject()["t"].toString(), "float");

    seam.expectMessage("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?", ui::mrNo);
    // The file left by the first export raises the question. No ends the export there, so no
    // success message is queued.
    f.exportar_excel(q.get(), arquivo, 0);
    seam.verifyAllConsumed();
}

TEST_F(PrintFormTest, PdfExportAsksBeforeOverwriting)
{
    report::Report r;
    r.band(report::BandKind::PageHeader).height = 10;
    r.band(report::BandKind::PageHeader).add<report::Label>("t", QRectF(0, 0, 100, 8), "Exportado");
    TF_Print_Form5 f;
    const QString arquivo = dir.filePath("r.pdf");
    {
        // The inner block closes the file, so its content is on disk before the export looks at
        // it.
        QFile old(arquivo);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("antigo");
    }
    seam.expectMessage("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?", ui::mrNo);
    f.exportar_pdf(&r, arquivo);
    seam.verifyAllConsumed();
    QFile old(arquivo);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // Comparing the content, and not just that the file exists, shows that it was not emptied
    // before the question was answered.
    EXPECT_EQ(old.readAll(), "antigo") << "No leaves the file as it was";

    // After Yes two messages follow in this order, the question and then the success, and the old
    // text gives way to a real PDF.
    seam.expectMessage("O Arquivo informado já existe.", ui::mrYes);
    seam.expectMessage("Relatório exportado com sucesso");
    f.exportar_pdf(&r, arquivo);
    seam.verifyAllConsumed();
    EXPECT_TRUE(testsupport::pdfText(arquivo).contains("Exportado"));
}

TEST_F(PrintFormTest, ExportDialogChecksThePathAndGivesItTheFormatsExtension)
{
    auto q = tipos();
    report::Report r;
    r.band(report::BandKind::PageHeader).height = 10;
    r.band(report::BandKind::PageHeader).add<report::Label>("t", QRectF(0, 0, 100, 8), "Exportado");
    TF_Print_Form5 f;
    struct Caso {
        const char* formato;
        const char* digitado;
        const char* gravado;
    };
    // A known extension of the wrong format is replaced, so sintetico.xlsx becomes sintetico.pdf
    // and antigo.xls becomes antigo.xlsx. The right one is kept as typed, even in capitals. An
    // ending that is no known format stays part of the name: inventario.v2 becomes
    // inventario.v2.xlsx.
    const Caso casos[] = {
        {"PDF", "saida", "saida.pdf"},
        {"PDF", "analitico.pdf", "analitico.pdf"},
        {"PDF", "Maiusculo.PDF", "Maiusculo.PDF"},
        {"PDF", "sintetico.xlsx", "sintetico.pdf"},
        {"Excel", "planilha", "planilha.xlsx"},
        {"Excel", "trocado.pdf", "trocado.xlsx"},
        {"Excel", "antigo.xls", "antigo.xlsx"},
        {"Excel", "inventario.v2", "inventario.v2.xlsx"},
    };
    seam.expectModal("F_RelatorioExportar", [&](QDialog& d) {
        auto& e = static_cast<TF_RelatorioExportar&>(d);
        EXPECT_EQ(e.windowTitle(), "Exportar");
        EXPECT_EQ(e.B_Localiza->text(), "&Salvar");
        EXPECT_EQ(e.cxComboFormaExportar->currentText(), "Excel");
        foto(e, "exportar");

        // The path is still empty on the first click, so nothing is exported and the focus moves
        // to the field to be filled.
        seam.expectMessage("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
        QTest::mouseClick(e.B_Localiza, Qt::LeftButton);
        EXPECT_TRUE(e.caminho->hasFocus());

        // All cases run in one showing, because the dialog stays open after an export.
        for (const Caso& c : casos) {
            e.cxComboFormaExportar->setFocus();
            // The list has Excel above PDF. Pressing the key again at the end of the list changes
            // nothing, so cases of the same format can follow each other. The comparison uses
            // std::string because two plain char pointers would be compared by address.
            QTest::keyClick(e.cxComboFormaExportar, c.formato == std::string("PDF") ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(e.cxComboFormaExportar->currentText(), c.formato);
            e.caminho->setFocus();
            // Selects the path of the case before, so that typing replaces it.
            QTest::keyClick(e.caminho, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e.caminho, dir.filePath(c.digitado));
            // Each format ends differently: PDF with a notice, Excel with the question, answered
            // No so that nothing is opened.
            if (c.formato == std::string("PDF"))
                seam.expectMessage("Relatório exportado com sucesso");
            else
                seam.expectMessage("Deseja visualizar a planilha?", ui::mrNo);
            QTest::mouseClick(e.B_Localiza, Qt::LeftButton);
            EXPECT_TRUE(QFile::exists(dir.filePath(c.gravado))) << c.formato << " " << c.digitado;
        }
        const QStringList gravados = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // The names written are all different, so eight cases must give eight files; a file also
        // saved under the name as typed would raise the count.
        EXPECT_EQ(gravados.size(), std::size(casos)) << gravados.join(' ').toStdString();

        // The file button offers the chosen format's extension.
        e.cxComboFormaExportar->setFocus();
        // The last case left Excel selected; one step down chooses PDF, and the name picked
        // without an extension comes back with .pdf.
        QTest::keyClick(e.cxComboFormaExportar, Qt::Key_Down);
        seam.expectSaveFile(dir.filePath("escolhido"));
        QTest::mouseClick(e.b_arquivo, Qt::LeftButton);
        EXPECT_EQ(e.caminho->text(), dir.filePath("escolhido.pdf"));
    });
    // Query and report are both passed because the format is chosen only in the dialog: the
    // spreadsheet is made from the query, the PDF from the report.
    f.exportar_relatorio(q.get(), &r, 0);
    seam.verifyAllConsumed();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
