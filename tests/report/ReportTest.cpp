/*
 * Checks the report engine from layout to output. The tests build one list report over generated
 * rows, change a property or band, and then either inspect the placements from generate() or write
 * a PDF and read its text back. Band heights are chosen so that the number of lines on a page can
 * be worked out by hand, and the expected page breaks follow from that. The query must outlive the
 * report, because the report and its elements hold plain pointers to it.
 */
#include "ReportFixture.h"

#include "report/Units.h"
#include "report/ValueText.h"

#include <QSet>

#include <QPrinter>
#include <QRegularExpression>

using namespace report;

namespace {

// A4, 10 mm margins: page header 10, column header 6, detail 5, page footer
// 8 mm leave 253 mm for 50 detail lines a page.
std::unique_ptr<Report> listagem(db::Query* q)
{
    // Tests change this report afterwards through band(), which returns the band already built
    // here, and through the element names, so renaming an element breaks them.
    auto r = std::make_unique<Report>();
    r->dataSet = q;
    Band& cab = r->band(BandKind::PageHeader);
    cab.height = 10;
    cab.add<Label>("titulo", QRectF(0, 0, 190, 8), "Relatório de Teste").font = reportFont(14, true);
    Band& col = r->band(BandKind::ColumnHeader);
    col.height = 6;
    col.add<Label>("h1", QRectF(0, 0, 20, 6), "Código").font = reportFont(8, true);
    col.add<Label>("h2", QRectF(20, 0, 60, 6), "Nome").font = reportFont(8, true);
    // Same left edge, width and alignment as the VALOR text in the detail band, so that heading
    // and numbers line up.
    auto& hv = col.add<Label>("h3", QRectF(80, 0, 40, 6), "Valor");
    hv.font = reportFont(8, true);
    hv.alignment = Qt::AlignRight | Qt::AlignVCenter;
    col.add<Label>("h4", QRectF(125, 0, 30, 6), "Dia").font = reportFont(8, true);
    Band& det = r->band(BandKind::Detail);
    det.height = 5;
    det.add<DataText>("id", QRectF(0, 0, 20, 5), q, "ID");
    det.add<DataText>("nome", QRectF(20, 0, 60, 5), q, "NOME");
    auto& valor = det.add<DataText>("valor", QRectF(80, 0, 40, 5), q, "VALOR");
    valor.displayFormat = ",0.00";
    valor.alignment = Qt::AlignRight | Qt::AlignVCenter;
    det.add<DataText>("dia", QRectF(125, 0, 30, 5), q, "DIA").displayFormat = "dd/mm/yyyy";
    Band& rod = r->band(BandKind::PageFooter);
    rod.height = 8;
    auto& pag = rod.add<SystemData>("pagina", QRectF(130, 2, 60, 5), SystemData::Kind::PageOfPages);
    pag.prefix = "Página ";
    pag.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return r;
}

// Ids of the detail lines of a page of pdftotext -layout output, in order.
QList<int> ids(const QString& page)
{
    // A line counts only when a number is followed by "Item" and a second number, so headings and
    // footers are passed over. A row missing from the page is missing from the list, and a row
    // printed twice appears twice.
    QList<int> out;
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+Item \\d+"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(page); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

using ReportTest = ReportFixture;

TEST_F(ReportTest, PdfPagesHoldTheRowsInOrderWithPageNumbersAndFormats)
{
    // 120 rows at 50 a page give 50, 50 and 20 lines, so three pages.
    auto q = linhas(120);
    auto r = listagem(q.get());
    writePdf(*r, path("l.pdf"));

    const auto info = testsupport::pdfInfo(path("l.pdf"));
    EXPECT_EQ(info.pages, 3);
    // A4 is 210 x 297 mm, which is 595.3 x 841.9 points at 72 to the inch.
    EXPECT_NEAR(info.width, 595.3, 1);
    EXPECT_NEAR(info.height, 841.9, 1);
    EXPECT_EQ(info.title, "Visualização");

    const QStringList pages = testsupport::pdfPages(path("l.pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(ids(pages[0]), range(1, 50));
    EXPECT_EQ(ids(pages[1]), range(51, 100));
    EXPECT_EQ(ids(pages[2]), range(101, 120));
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains("Relatório de Teste")) << "page header on page " << p + 1;
        EXPECT_TRUE(pages[p].contains("Código")) << "column header on page " << p + 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de 3").arg(p + 1))) << pages[p].toStdString();
    }
    EXPECT_TRUE(pages[2].contains("148.140,00")) << "120 * 1234.5 with ',0.00'";
    EXPECT_TRUE(pages[0].contains("03/01/2026"));

    // Right-aligned numbers end in the same text column on every line.
    static const QRegularExpression valor(QStringLiteral("\\d{1,3}(\\.\\d{3})*,\\d\\d"));
    // Collects the column where each value ends; a set with a single element means that all lines
    // agree. The pattern needs a decimal comma, so the id and the number in the name cannot match
    // in its place.
    QSet<qsizetype> ends;
    for (const QString& line : pages[0].split('\n'))
        if (auto m = valor.match(line); m.hasMatch() && line.contains("Item"))
            ends << m.capturedEnd();
    EXPECT_EQ(ends.size(), 1) << "value column not right-aligned";
}

TEST_F(ReportTest, StretchingTextsGrowTheirLineAndPushTheNextLinesDownAndOver)
{
    // Every tenth name is long enough for several lines of its 60 mm column.
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    // The word "termo" with the row's number closes each long text, so finding it later proves
    // that the text was not cut off.
    q->setSql(
        QStringLiteral("select g::int4 as id, case when g % 10 = 0 then repeat('palavra longa ', 30) || 'termo' || g"
                       " else 'Item ' || g end as nome, g * 1234.5 as valor, date '2026-01-02' + g as dia"
                       " from generate_series(1, 120) g order by g"));
    q->open();
    auto r = listagem(q.get());
    auto* nome = static_cast<DataText*>(r->findElement("nome"));
    // Both are needed here: wrapping breaks the text into lines, and stretching lets the band grow
    // to hold them.
    nome->wordWrap = nome->stretch = true;

    const auto doc = r->generate();
    int altas = 0;
    for (int p = 0; p < doc->pageCount(); ++p) {
        // Below zero means that no detail line has been seen on this page yet, so the first one is
        // not compared with a predecessor.
        double fim = -1;
        for (const Placement* pl = doc->pageBegin(p); pl != doc->pageEnd(p); ++pl) {
            if (pl->band->kind() != BandKind::Detail)
                continue;
            // Rows count from 0 while ids count from 1: row 9 is id 10, the first long one.
            const bool longa = (pl->row + 1) % 10 == 0;
            if (longa) {
                // More than 15 mm means that the text took more than three times the plain 5 mm
                // line.
                EXPECT_GT(pl->height, 15) << "row " << pl->row;
                ++altas;
            } else {
                EXPECT_EQ(pl->height, 5) << "row " << pl->row;
            }
            if (fim >= 0) {
                EXPECT_NEAR(pl->y, fim, 1e-9) << "lines follow each other";
            }
            fim = pl->y + pl->height;
            // 297 mm less two margins of 10 leaves 277, and the footer takes the last 8, so lines
            // must end by 269 mm. The small tolerance absorbs rounding in the summed heights.
            EXPECT_LE(fim, 277 - 8 + 1e-9) << "a line never runs into the page footer";
        }
    }
    // 120 rows with every tenth one long make 12.
    EXPECT_EQ(altas, 12);
    EXPECT_GT(doc->pageCount(), 3);

    writePdf(*r, *doc, path("s.pdf"));
    QString tudo;
    for (const QString& page : testsupport::pdfPages(path("s.pdf")))
        tudo += page;
    // The wrapped lines of a long text start with a word and not with a number, so each row is
    // counted once, at its first line.
    QList<int> todos;
    for (const QString& page : testsupport::pdfPages(path("s.pdf")))
        for (const QString& l : page.split('\n'))
            if (auto m = QRegularExpression(QStringLiteral("^\\s*(\\d+)\\s+(Item|palavra)")).match(l); m.hasMatch())
                todos << m.captured(1).toInt();
    EXPECT_EQ(todos, range(1, 120)) << "every line once, in order";
    for (int g = 10; g <= 120; g += 10) {
        const qsizetype fim = tudo.indexOf(QStringLiteral("termo%1").arg(g));
        EXPECT_GT(fim, 0) << "the whole text of row " << g;
        // Row 120 is the last and has no next line to compare with.
        if (g < 120) {
            EXPECT_LT(fim, tudo.indexOf(QStringLiteral("Item %1").arg(g + 1))) << "printed before the next line";
        }
    }
}

TEST_F(ReportTest, LandscapePagesAreWiderThanHighAndHoldFewerLines)
{
    auto q = linhas(40);
    auto r = listagem(q.get());
    // The page is now 210 mm high: less 20 of margins and 24 of other bands, 166 mm remain. At 5
    // mm a line that is 33 lines, and the other 7 of the 40 rows go to page two.
    r->orientation = QPageLayout::Landscape;
    // 190 - 24 mm of body: 33 lines a page.
    const auto doc = r->generate();
    EXPECT_EQ(doc->pageCount(), 2);
    writePdf(*r, *doc, path("p.pdf"));
    const auto info = testsupport::pdfInfo(path("p.pdf"));
    EXPECT_NEAR(info.width, 841.9, 1);
    EXPECT_NEAR(info.height, 595.3, 1);
    EXPECT_EQ(ids(testsupport::pdfPages(path("p.pdf")).value(0)), range(1, 33));
}

TEST_F(ReportTest, GroupsRepeatTheirHeaderOnANewPageAndCloseWithTheirFooter)
{
    auto q = linhas(30);
    auto r = listagem(q.get());
    Band& det = r->band(BandKind::Detail);
    det.height = 20; // 10 lines of a group: 200 mm
    // Reuses the id column for the group number. With repeat off, it prints only where the comment
    // on the counts below says, and stays blank on the other lines.
    auto& grupo = dynamic_cast<DataText&>(*det.find("id"));
    grupo.fieldName = "GRUPO";
    grupo.repeat = false;
    Group& g = r->addGroup("GRUPO");
    g.repeatHeader = true;
    // The indexes are looked up once, and valueAt then reads a row by number. The texts below
    // capture these locals by reference, so they must live until the last writePdf.
    const int campoGrupo = q->fieldByName("GRUPO").index();
    const int campoValor = q->fieldByName("VALOR").index();
    g.addHeader(6).add<ComputedText>("cabGrupo", QRectF(0, 0, 100, 6), [&](const PrintContext& c) {
        return QStringLiteral("Grupo %1%2")
            .arg(q->valueAt(c.row, campoGrupo).toInt())
            .arg(c.reprinted ? " (cont.)" : "");
    });
    // For a footer, firstRow and row bound the closed group, so the sum runs over its rows alone.
    // Group 0 gives 1234.5 * 55 = 67897.5, and group 2, with ids 21 to 30, gives 1234.5 * 255 =
    // 314797.5.
    g.addFooter(6).add<ComputedText>("soma", QRectF(0, 0, 120, 6), [&](const PrintContext& c) {
        double s = 0;
        for (int row = c.firstRow; row <= c.row; ++row)
            s += q->valueAt(row, campoValor).toDouble();
        return QStringLiteral("Total do grupo: ") + valueText(s, ",0.00");
    });

    writePdf(*r, path("g.pdf"));
    const QStringList pages = testsupport::pdfPages(path("g.pdf"));
    ASSERT_GE(pages.size(), 2);
    // Group 0: 6 + 200 + 6 mm; group 1's header and first line still fit.
    EXPECT_TRUE(pages[0].contains("Grupo 1")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("Total do grupo: 67.897,50")) << "1234.5 * (1 + ... + 10)";
    // Group 0 uses 212 of the 253 mm. The 41 left hold group 1's header (6) and row 11 (20), but
    // the remaining 15 are too few for row 12, which opens page two under the repeated header.
    const qsizetype cont = pages[1].indexOf("Grupo");
    EXPECT_EQ(pages[1].mid(cont, 15), "Grupo 1 (cont.)") << pages[1].toStdString();
    EXPECT_LT(cont, pages[1].indexOf("Item 12")) << "the repeated header comes first";
    // The group column prints on a group's first line and on a page's first line only.
    static const QRegularExpression linhaComGrupo(QStringLiteral("^\\s*1\\s+Item"),
                                                  QRegularExpression::MultilineOption);
    // The pattern matches a line whose group column shows 1. Page one has it on row 11 and page
    // two on row 12, while rows 13 to 20 leave the column blank.
    EXPECT_EQ(pages[0].count(linhaComGrupo), 1);
    EXPECT_EQ(pages[1].count(linhaComGrupo), 1);
    EXPECT_TRUE(pages.last().contains("Total do grupo: 314.797,50")) << "sum of group 2";

    // Kept together, group 1 starts on the second page.
    g.keepTogether = true;
    writePdf(*r, path("k.pdf"));
    const QStringList kept = testsupport::pdfPages(path("k.pdf"));
    // Group 1 needs 212 mm and only 41 are left, so it moves as a whole. A fresh page holds it,
    // and its header is therefore never a reprinted one.
    EXPECT_FALSE(kept.value(0).contains("Grupo 1"));
    EXPECT_TRUE(kept.value(1).contains("Grupo 1"));
    EXPECT_FALSE(kept.value(1).contains("(cont.)"));
}

TEST_F(ReportTest, EmptyReportsPrintTheirFrameOrNothing)
{
    // No rows at all: the headers, the summary and the footer still make one page, and the page
    // count in the footer is 1.
    auto q = linhas(0);
    auto r = listagem(q.get());
    r->band(BandKind::Summary).height = 6;
    r->band(BandKind::Summary).add<Label>("fim", QRectF(0, 0, 50, 6), "Fim do relatório");
    EXPECT_EQ(r->generate()->pageCount(), 1);
    writePdf(*r, path("e.pdf"));
    const QString text = testsupport::pdfText(path("e.pdf"));
    EXPECT_TRUE(text.contains("Relatório de Teste"));
    EXPECT_TRUE(text.contains("Fim do relatório"));
    EXPECT_TRUE(text.contains("Página 1 de 1"));

    r->printIfEmpty = false;
    EXPECT_EQ(r->generate()->pageCount(), 0);

    // Switched back on first, since with it off an empty report has no pages and the missing
    // dataset could not be told apart from that.
    r->printIfEmpty = true;
    r->dataSet = nullptr;
    EXPECT_EQ(r->generate()->pageCount(), 1) << "no dataset: the frame";
}

TEST_F(ReportTest, RowsLeftOutTakeNoSpaceAndTheLastFooterCanBeLeftOut)
{
    auto q = linhas(120);
    auto r = listagem(q.get());
    const int id = q->fieldByName("ID").index();
    // 60 of the 120 rows have an even id. Page one takes 50 of them, ids 2 to 100, and page two
    // the other 10; if skipped rows kept their space there would be three pages.
    r->band(BandKind::Detail).printIf = [&](const PrintContext& c) { return q->valueAt(c.row, id).toInt() % 2 == 0; };
    r->printLastPageFooter = false;
    writePdf(*r, path("f.pdf"));
    const QStringList pages = testsupport::pdfPages(path("f.pdf"));
    ASSERT_EQ(pages.size(), 2);
    QList<int> pares;
    for (int i = 2; i <= 100; i += 2)
        pares << i;
    EXPECT_EQ(ids(pages[0]), pares);
    EXPECT_TRUE(pages[0].contains("Página 1 de 2"));
    EXPECT_FALSE(pages[1].contains("Página")) << "last page footer off";
}

TEST_F(ReportTest, PicturesAreLoadedOncePerReportAndAFailingOneLeavesAGap)
{
    auto q = linhas(120);
    auto r = listagem(q.get());
    // Counts the loader's calls across two generate() runs and the drawing of every page in
    // between. It must stay at 1, so the report has to keep the loaded picture.
    int cargas = 0;
    auto& logo = r->band(BandKind::PageHeader).add<Image>("logo", QRectF(0, 0, 20, 10));
    logo.loader = [&] {
        ++cargas;
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        return img;
    };
    auto doc = r->generate();
    for (int p = 0; p < doc->pageCount(); ++p)
        pageImage(*r, *doc, p, 48);
    doc = r->generate();
    EXPECT_EQ(cargas, 1);

    const QImage page = pageImage(*r, *doc, 1, 96);
    EXPECT_EQ(page.size(), QSize(794, 1123)) << "A4 at 96 dpi";
    // The logo covers 10 to 30 mm across and 10 to 20 mm down, once the 10 mm margins are added.
    // Its middle, 20 and 15 mm, is pixel 76, 57 at 96 dpi.
    const int x = qRound(mmToPx(20, 96)), y = qRound(mmToPx(15, 96));
    EXPECT_EQ(QColor(page.pixel(x, y)), QColor(Qt::red)) << "logo on the second page's header too";

    Report falha;
    auto& img = falha.band(BandKind::PageHeader).add<Image>("logo", QRectF(0, 0, 20, 10));
    // The loader's exception must not leave generate(): the report is still laid out and the
    // picture stays null.
    img.loader = []() -> QImage { throw std::runtime_error("sem logotipo"); };
    EXPECT_NO_THROW(falha.generate());
    EXPECT_TRUE(img.image.isNull());
}

TEST_F(ReportTest, PrintingHonoursThePageRangeOfThePrinter)
{
    auto q = linhas(120);
    auto r = listagem(q.get());
    const auto doc = r->generate();
    QPrinter printer(QPrinter::HighResolution);
    // Printing goes to a PDF file, so the test needs no real printer and can read the pages back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("i.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // Pages count from 1 here, so this leaves out the first page. The printed footers keep the
    // numbers of the whole document, which is why the second printed page reads 3 of 3.
    printer.setFromTo(2, 3);
    print(*r, *doc, printer);
    const QStringList pages = testsupport::pdfPages(path("i.pdf"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(ids(pages[0]), range(51, 100));
    EXPECT_TRUE(pages[1].contains("Página 3 de 3"));
}

TEST_F(ReportTest, AnUnwritablePdfPathFails)
{
    auto q = linhas(1);
    auto r = listagem(q.get());
    // The folder does not exist, so the file cannot be created; the failure has to reach the
    // caller as an exception.
    EXPECT_THROW(writePdf(*r, "/nonexistent-folder/x.pdf"), RenderError);
}

} // namespace
