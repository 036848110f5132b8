/*
 * Checks the listing report built from a grid, both as the object tree of bands and elements and
 * as the text of the PDF written from it. One test goes the whole way from the browse form's print
 * button through the preview to a saved file; the others call CriaRelatorio directly on a grid and
 * look at orientation, columns, alignment and the empty case. Positions are compared in
 * millimetres, converted from the grid's pixels. The database comes from the fixture, and extra
 * rows are added where several pages are needed.
 */
#include "FormsFixture.h"
#include "OutputReaders.h"
#include "SampleForms.h"

#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Listagem5.h"
#include "forms/report/TF_Preview.h"
#include "report/Render.h"
#include "report/Units.h"
#include "ui/DataGrid.h"
#include "ui/NumEdit.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Output files go to a temporary folder, or to $INV_REPORT_OUT to look at them.
QString saida(const QTemporaryDir& dir, const QString& name)
{
    // Read on each call, so the folder can be set for a single run without a rebuild.
    const QString keep = qEnvironmentVariable("INV_REPORT_OUT");
    if (keep.isEmpty())
        return dir.filePath(name);
    // The kept folder may not exist yet; mkpath creates missing parents too and succeeds if it is
    // already there.
    QDir().mkpath(keep);
    return QDir(keep).filePath(name);
}

class ListagemTest : public FormsFixture {
protected:
    void TearDown() override
    {
        // The factory set by a test captures that test's locals by reference, so it must not stay
        // behind for the next one.
        TF_EntryGrid5::CriaListagem5 = nullptr;
        FormsFixture::TearDown();
    }

    // The item table grows to n rows: "Nome <id>", value id * 10.5.
    void linhas(int n)
    {
        // Ids 1 to 3 belong to the fixture's rows, so the series starts at 4: linhas(130) adds 127
        // rows and leaves 130 in the table.
        exec("insert into item select g, 'Nome ' || g, 'ap' || g, g * 10.5 from generate_series(4, $1) g",
             QVariantList{n});
    }

    // Deleted with its files when the fixture object is destroyed, after each test.
    QTemporaryDir dir;
};

TEST_F(ListagemTest, PrintOfTheBrowseFormPreviewsAListingOfItsGridOverSeveralPages)
{
    linhas(130);
    int logos = 0;
    // Stands in for the real factory so that the logo callback can count its calls; a plain filled
    // image replaces the company's logo.
    TF_EntryGrid5::CriaListagem5 = [&] {
        auto l = std::make_unique<TF_Listagem5>();
        l->LogotipoEmpresa = [&] {
            ++logos;
            QImage logo(120, 48, QImage::Format_RGB32);
            logo.fill(QColor(0x20, 0x60, 0xa0));
            return logo;
        };
        return l;
    };
    Navegacao nav;
    nav.show();
    nav.cxGridBandTV = nav.grade;
    const QString pdf = saida(dir, "listagem.pdf");
    // The save dialog and the success message appear while the preview is still open, so they are
    // queued from inside this function and not before the click.
    seam.expectModal("F_Preview", [&](QDialog& d) {
        auto& preview = static_cast<TF_Preview&>(d);
        EXPECT_TRUE(preview.Executed) << "generated when the page box got the focus";
        EXPECT_TRUE(preview.isMaximized());
        EXPECT_EQ(preview.ppViewer1->zoomMode(), forms::ReportViewer::ZoomMode::WholePage);
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), "Página Inteira") << "the list reads the zoom shown";
        EXPECT_EQ(preview.L_Status->text(), "Página 1 de 3");
        preview.grab().save(saida(dir, "preview.png"));
        // Saved as PDF from the preview, with the keys of the page box.
        seam.expectSaveFile(pdf.chopped(4));
        // The name given to the save dialog lacks its last four characters, ".pdf", yet the file
        // is read below under the full name: the export has to add the extension itself.
        seam.expectMessage("Relatório exportado com sucesso");
        QTest::keyClick(preview.NumEdit1, Qt::Key_S, Qt::ControlModifier);
    });
    nav.B_Print->click();
    seam.verifyAllConsumed();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(logos, 1) << "the logo is read once per report";

    const auto info = testsupport::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 3);
    EXPECT_LT(info.width, info.height) << "four columns fit a portrait page";
    const QStringList pages = testsupport::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    // Matches one printed row with id, "Nome n", "ap n" and value. The fixture's own rows, such as
    // Caixa with cx, do not fit the pattern and are not counted.
    static const QRegularExpression linha(QStringLiteral("^\\s*(\\d+)\\s+Nome \\d+\\s+ap\\d+\\s+([\\d.,]+)\\s*$"),
                                          QRegularExpression::MultilineOption);
    // Runs on across the pages: a row lost, repeated or moved at a page break makes the next id
    // differ from the expected one. Starting at 4 and counting 127 matches, it ends at 131.
    int esperado = 4;
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains("Listagem Itens")) << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(QRegularExpression("Código\\s+Nome\\s+Apelido\\s+Valor")));
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("Página:\\s+%1 de 3").arg(p + 1))));
        EXPECT_TRUE(pages[p].contains("ORVEX - Sistemas Corporativos"));
        EXPECT_TRUE(pages[p].contains("Emissão:"));
        for (auto it = linha.globalMatch(pages[p]); it.hasNext();) {
            const auto m = it.next();
            EXPECT_EQ(m.captured(1).toInt(), esperado) << "rows in the query's order";
            ++esperado;
        }
    }
    EXPECT_EQ(esperado, 131) << "every row of the query listed (the three of the fixture come first)";
    EXPECT_TRUE(pages[2].contains("1365")) << "130 * 10.5 as the field shows it";
}

// The grid leaves c8 and c11 of the query out on purpose, so the report must follow the grid's
// columns and not the query's fields.
TEST_F(ListagemTest, AWideGridTurnsLandscapeOnceAndLeavesOutWhatStillDoesNotFit)
{
    // Declared before the grid, so the grid that points to it is destroyed first.
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName("Data_Base");
    q->setSql("select 1::int4 as c1, 'dois' as c2, 3.5 as c3, 'quatro' as c4, 'cinco' as c5, 'seis' as c6,"
              " 'sete' as c7, 'oito' as c8, 'nove' as c9, 'x' as c10, now()::timestamp as c11");
    q->open();
    ui::DataGrid grade;
    grade.setQuery(q.get());
    for (int c = 1; c <= 7; ++c)
        grade.addColumn(QStringLiteral("c%1").arg(c), QStringLiteral("Coluna %1").arg(c), 140);
    grade.addColumn("c9", "Larga", 100); // 7 * 140 + 100 px: past a landscape page
    grade.addColumn("c10", "X", 40);     // still fits after the left-out one

    TF_Listagem5 l;
    l.LogotipoEmpresa = [] { return QImage(); };
    // A copy of the page number's place in the untouched report, taken before CriaRelatorio moves
    // it.
    const QPointF rodape = l.QRSysData2->rect.topLeft();
    l.CriaRelatorio(grade, TipoGrade::Grade);
    EXPECT_EQ(l.orientation, QPageLayout::Landscape);
    // A single shift of 328 px. Were it applied again for a later column that also passes the
    // portrait edge, the distance would be 656 px.
    EXPECT_NEAR(l.QRSysData2->rect.left() - rodape.x(), report::pxToMm(328), 1e-9);
    EXPECT_NEAR(l.QRSysData2->rect.right(), l.printableWidth(), 0.5) << "page number at the band's right edge";
    EXPECT_EQ(l.ColumnHeaderBand1->find("QRLabel_c9"), nullptr);
    EXPECT_EQ(l.DetailBand1->find("QRDBText_c9"), nullptr);
    ASSERT_NE(l.DetailBand1->find("QRDBText_c10"), nullptr);
    // Seven columns of 140 px and c10. With c9 the width would be 980 + 100 px; without it c10
    // ends at 980 + 40 px.
    EXPECT_EQ(l.DetailBand1->elements().size(), 8u);

    l.setTitulo("Listagem Larga");
    const QString pdf = saida(dir, "larga.pdf");
    report::writePdf(l, pdf);
    const auto info = testsupport::pdfInfo(pdf);
    EXPECT_GT(info.width, info.height);
    const QString text = testsupport::pdfText(pdf);
    // The dot does not match a line break, so the titles from Coluna 2 to Coluna 7 must share one
    // line, and X must follow where Larga was left out.
    EXPECT_TRUE(text.contains(QRegularExpression("Coluna 1\\s+Coluna 2.*Coluna 7\\s+X"))) << text.toStdString();
    // A header for c9 would bring a second "Larga" besides the one in "Listagem Larga".
    EXPECT_EQ(text.count("Larga"), 1) << "in the title only";
    EXPECT_FALSE(text.contains("nove"));
    EXPECT_TRUE(text.contains(QRegularExpression("Página:\\s+1 de 1")));
}

TEST_F(ListagemTest, ColumnsAndAlignmentByTheKindOfGrid)
{
    using K = db::FieldKind;
    struct Caso {
        K kind;
        bool grade, tabela;
    };
    // The two flags differ only for DateTime, which is right-aligned in the table views and left
    // alone in a plain grid.
    const Caso casos[] = {{K::Integer, true, true}, {K::Float, true, true},  {K::DateTime, false, true},
                          {K::Text, false, false},  {K::Date, false, false}, {K::Boolean, false, false}};
    for (const Caso& c : casos) {
        EXPECT_EQ(TF_Listagem5::alinhaDireita(c.kind, TipoGrade::Grade), c.grade) << db::fieldKindName(c.kind);
        EXPECT_EQ(TF_Listagem5::alinhaDireita(c.kind, TipoGrade::TableView), c.tabela) << db::fieldKindName(c.kind);
        EXPECT_EQ(TF_Listagem5::alinhaDireita(c.kind, TipoGrade::BandedTableView), c.tabela);
    }

    Navegacao nav;
    nav.show();
    // The same grid, with one column hidden, feeds both reports below, so the difference of 3 to 4
    // columns comes from the kind of grid alone.
    nav.grade->column(2).setVisible(false);
    TF_Listagem5 banded;
    banded.CriaRelatorio(*nav.grade, TipoGrade::BandedTableView);
    EXPECT_EQ(banded.DetailBand1->elements().size(), 3u) << "a banded view lists its visible columns";
    // Elements are found by "QRDBText_" and the column's field name. The static cast is unchecked
    // and relies on detail elements being text.
    auto* valor = static_cast<report::TextElement*>(banded.DetailBand1->find("QRDBText_valor"));
    ASSERT_NE(valor, nullptr);
    EXPECT_TRUE(valor->alignment & Qt::AlignRight);
    TF_Listagem5 plain;
    plain.CriaRelatorio(*nav.grade, TipoGrade::Grade);
    EXPECT_EQ(plain.DetailBand1->elements().size(), 4u) << "a plain grid lists all its columns";
    // The left edge follows from the column before it: 60 px, converted to millimetres.
    EXPECT_NEAR(plain.DetailBand1->find("QRDBText_NOME")->rect.left(), report::pxToMm(60), 1e-9);
}

// The grid has a column but no query. The column is dropped, while the preset title and the footer
// still print on a single page.
TEST_F(ListagemTest, AGridWithoutDatasetGivesAnEmptyFrame)
{
    ui::DataGrid grade;
    grade.addColumn("id", "Código", 60);
    TF_Listagem5 l;
    l.LogotipoEmpresa = [] { return QImage(); };
    l.CriaRelatorio(grade, TipoGrade::TableView);
    EXPECT_TRUE(l.ColumnHeaderBand1->elements().empty());
    const QString pdf = saida(dir, "vazia.pdf");
    report::writePdf(l, pdf);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains("Título do Relatório"));
    EXPECT_TRUE(text.contains(QRegularExpression("Página:\\s+1 de 1")));
    EXPECT_FALSE(text.contains("Código"));
}

} // namespace
