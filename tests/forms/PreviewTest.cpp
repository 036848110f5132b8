/*
 * Runs the preview window over a small report and checks its page keys, zoom, buttons and
 * printing. Execute shows the window modally, so the checks sit in functions queued on the
 * scripted seam beforehand and run while Execute is still waiting. The page box, the viewer and
 * the status text must stay in step whichever of them starts a page change. A counter in the
 * report's beforePrint tells how often the report was generated.
 */
#include "FormsFixture.h"
#include "OutputReaders.h"

#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Preview.h"
#include "report/Report.h"
#include "ui/NumEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using namespace report;

class PreviewTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // Generated rows keep the page count independent of the item table: 120 rows at 53 a page
        // fill two pages and leave 14 for the third.
        q = std::make_unique<db::Query>();
        q->setDatabaseName("Data_Base");
        q->setSql("select g as id, 'Linha ' || g as nome from generate_series(1, 120) g");
        q->open();
        r.dataSet = q.get();
        r.band(BandKind::PageHeader).height = 10;
        r.band(BandKind::PageHeader).add<Label>("t", QRectF(0, 0, 100, 8), "Prévia");
        r.band(BandKind::Detail).height = 5;
        r.band(BandKind::Detail).add<DataText>("n", QRectF(0, 0, 60, 5), q.get(), "nome");
        // Captures the fixture, whose counter lives as long as the report, since both are its
        // members.
        r.beforePrint = [this] { ++geracoes; };
    }
    void TearDown() override
    {
        // The chooser is reached by reference and shared by the whole program, so a test's
        // replacement would otherwise reach later tests.
        forms::escolheImpressora() = padrao;
        FormsFixture::TearDown();
    }

    // Declared before the report, which keeps a plain pointer to it: members are destroyed in
    // reverse order, so the report goes first.
    std::unique_ptr<db::Query> q;
    Report r; // 120 lines of 5 mm, 53 a page: 3 pages
    int geracoes = 0;
    // Copied when the fixture is constructed, before a test can replace the chooser.
    forms::PrinterChoice padrao = forms::escolheImpressora();
    QTemporaryDir dir;
};

TEST_F(PreviewTest, PageBoxKeysMoveThroughPagesAndScrollInsideThem)
{
    TF_Preview p;
    seam.expectModal("F_Preview", [&](QDialog&) {
        forms::ReportViewer& v = *p.ppViewer1;
        EXPECT_TRUE(p.Executed);
        EXPECT_EQ(geracoes, 1);
        EXPECT_EQ(v.pageCount(), 3);
        EXPECT_EQ(p.AdrockComboBox1->currentText(), "Largura da Página");
        EXPECT_EQ(p.L_Status->text(), "Página 1 de 3");
        // The keys below are sent to this box, so the test stops here if it lacks the focus.
        ASSERT_TRUE(p.NumEdit1->hasFocus());

        QTest::keyClick(p.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v.page(), 3);
        EXPECT_EQ(p.NumEdit1->Value(), 3) << "page changes come back to the box";
        EXPECT_EQ(p.L_Status->text(), "Página 3 de 3");
        QTest::keyClick(p.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v.page(), 1);

        // A page taller than the window: Page Down scrolls, then turns the page.
        p.AdrockComboBox1->setCurrentIndex(p.AdrockComboBox1->findText("150%"));
        // QComboBox does not emit activated for an index set in code, and the handler is called
        // directly.
        p.AdrockComboBox1Change();
        ASSERT_TRUE(p.NumEdit1->hasFocus()) << "the focus returns to the page box";
        QTest::keyClick(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(v.page(), 1);
        // One Page Down moves ten single steps and stays on page 1 as long as there is more of it
        // below.
        EXPECT_EQ(v.verticalScrollBar()->value(), 10 * v.verticalScrollBar()->singleStep());
        // Without Ctrl, End goes to the bottom of the current page and not to the last page.
        QTest::keyClick(p.NumEdit1, Qt::Key_End);
        EXPECT_TRUE(v.atBottom());
        EXPECT_EQ(v.page(), 1);
        QTest::keyClick(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(v.page(), 2);
        EXPECT_TRUE(v.atTop()) << "the next page from its top";
        QTest::keyClick(p.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(v.page(), 1);
        EXPECT_TRUE(v.atBottom()) << "the previous page from its bottom";
        // Unlike Page Down, the arrow key at the bottom does not go on to the top of the next
        // page.
        QTest::keyClick(p.NumEdit1, Qt::Key_Down);
        EXPECT_TRUE(v.atBottom());
        QTest::keyClick(p.NumEdit1, Qt::Key_Home);
        EXPECT_TRUE(v.atTop());

        // The typed digit has to replace the number in the box; added to it, "2" could become 12.
        p.NumEdit1->selectAll();
        QTest::keyClicks(p.NumEdit1, "2");
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(v.page(), 2);
        p.NumEdit1->selectAll();
        QTest::keyClicks(p.NumEdit1, "9");
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(v.page(), 3) << "beyond the last page: the last";

        QTest::mouseClick(p.B_Primeira, Qt::LeftButton);
        EXPECT_EQ(v.page(), 1);
        QTest::mouseClick(p.B_Proxima, Qt::LeftButton);
        EXPECT_EQ(v.page(), 2);
        QTest::mouseClick(p.B_Ultima, Qt::LeftButton);
        EXPECT_EQ(v.page(), 3);
        QTest::mouseClick(p.B_Anterior, Qt::LeftButton);
        EXPECT_EQ(v.page(), 2);
        // All the paging, zooming and scrolling so far worked on pages already generated.
        EXPECT_EQ(geracoes, 1) << "generated once per showing";
        // The window's shortcuts work from the page box: Ctrl+Z is Zoom, not Undo.
        QTest::keyClick(p.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(p.AdrockComboBox1->hasFocus());
        QTest::keyClick(p.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(p.NumEdit1->hasFocus());
        QTest::keyClick(p.NumEdit1, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
    p.Execute(&r);
    seam.verifyAllConsumed();

    // An expectation serves one showing, so the second needs its own.
    seam.expectModal("F_Preview", [&](QDialog&) { EXPECT_EQ(geracoes, 2) << "generated again on the second showing"; });
    p.Execute(&r);
    seam.verifyAllConsumed();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PreviewTest, PrintGoesThroughThePrinterDialogWithItsPageRange)
{
    const QString arquivo = dir.filePath("impresso.pdf");
    int dialogos = 0;
    // Takes the place of the printer dialog: it sends the output to a PDF, asks for pages 2 to 3
    // and returns true, as when the user accepts.
    forms::escolheImpressora() = [&](QPrinter& printer, QWidget*) {
        ++dialogos;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(arquivo);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    };
    TF_Preview p;
    seam.expectModal("F_Preview", [&](QDialog&) {
        // The button and Ctrl+P each go through the chooser, hence two calls. Both print to the
        // same file, so the pages read below are those of the second run.
        QTest::mouseClick(p.B_Imprime, Qt::LeftButton);
        QTest::keyClick(p.NumEdit1, Qt::Key_P, Qt::ControlModifier);
    });
    p.Execute(&r);
    EXPECT_EQ(dialogos, 2);
    const QStringList pages = testsupport::pdfPages(arquivo);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Linha 54")) << "53 lines a page";
    EXPECT_FALSE(pages[0].contains("Linha 53\n"));
}

} // namespace
