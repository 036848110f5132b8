// The count closing report, opened from the detail form's "&Imprimir":
// synthetic and analytic forms printed (into a PDF through the print
// dialog's printer) and read back with poppler, the preview, the export to
// .xlsx read back with openpyxl, and inventories without reads.

#include "LeiturasFixture.h"

#include "OutputReaders.h"
#include "QtPrinters.h"
#include "core/LanguageDispatcher.h"
#include "forms/base/Impressora.h"
#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Preview.h"
#include "forms/report/TF_RelatorioExportar.h"
#include "inventory/closing/TF_FechamentoContagemInventario.h"
#include "inventory/closing_report/RelatorioFechamentoContagem.h"
#include "inventory/closing_report/TF_RelFechamentoContagemInventario.h"
#include "inventory/register/TelasFechamento.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using Relatorio = TF_RelFechamentoContagemInventario;

// Runs the report through its real buttons and checks what it printed. A test seeds an inventory,
// opens the report form modally, sets proximoPdf, clicks print, and reads the PDF back as text
// once the forms have closed. The printer chooser is shared outside the fixture, so SetUp swaps it
// and TearDown puts it back.
class RelFechamentoContagemTest : public LeiturasFixture {
protected:
    void SetUp() override
    {
        LeiturasFixture::SetUp();
        // Kept before the swap below, because escolheImpressora() hands out the very object that
        // is then overwritten.
        padrao = forms::escolheImpressora();
        // The lambda reads proximoPdf when a print asks for a printer, not when it is installed
        // here, so each print goes to the path set just before its click. It holds this, so it
        // must not outlive the fixture.
        forms::escolheImpressora() = [this](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(proximoPdf);
            return true;
        };
        // A logo for the storeroom's company.
        QImage logo(240, 90, QImage::Format_RGB32);
        // A QImage built from a size starts with undefined pixels, so the whole area is filled
        // before the text is drawn.
        logo.fill(QColor(0x1f, 0x4e, 0x79));
        QPainter p(&logo);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
        p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("SERRA"));
        // The painter has to let go of the image before the image is encoded below.
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer is not opened by hand: Qt's image writer opens a closed device for writing.
        logo.save(&buffer, "PNG");
        // The PNG travels as hexadecimal text in an ordinary string parameter, and decode turns it
        // back into bytes in the database.
        sudo(QStringLiteral("update orvex_fis.empresa set logotipo = decode($1, 'hex') where codigo_empresa = 1"),
             {QString::fromLatin1(png.toHex())});
    }
    void TearDown() override
    {
        // Drops the lambda that points to this fixture before the fixture is destroyed.
        forms::escolheImpressora() = padrao;
        // Clears the column rather than restoring an earlier value, so company 1 is left without a
        // logo after each test.
        sudo(QStringLiteral("update orvex_fis.empresa set logotipo = null where codigo_empresa = 1"));
        LeiturasFixture::TearDown();
    }

    // The every-case inventory, plus: the third box of A read in count 2,
    // 150 more reads of A (so that A runs over pages), and C read by an EAN
    // code registered for another company.
    Cenario cenarioCompleto(int k)
    {
        // The tests here use different numbers: 1, 2, 3 and 6 for scenarios, 4 and 5 for the
        // storerooms made by hand. A new test should take a number of its own.
        Cenario s = cenario(k);
        // max runs on the column's own type and the cast comes after it, so the result is the
        // highest box number and not the last one in text order.
        const QString a3 = scalar(QStringLiteral("select max(numero_caixa)::text from orvex_pcp.lote_entrada"
                                                 " where sequencial_produto = $1"),
                                  {s.a})
                               .toString();
        // Weight 12 in count 2. As A's only read in that count, it gives A a second line in the
        // synthetic report.
        leitura(s.id, a3, s.a, 12, 2);
        // Gives the codes G001 to G150, zero-padded so that each has the same width and can be
        // searched for exactly. Each adds quantity 1 and weight 1 to count 1, and the times lie
        // one second apart, so no two of these reads share a time.
        sudo(QStringLiteral("insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto,"
                            " quantidade, peso, numero_contagem, data_leitura)"
                            " select $1, 'G' || lpad(g::text, 3, '0'), $2, 1, 1, 1, now() + g * interval '1 second'"
                            " from generate_series(1, 150) g"),
             {s.id, s.a});
        // The code is 79 followed by C's own number, which keeps it distinct from C's other EAN,
        // 78 followed by the same number. Together the two reads of C weigh 7 + 3 = 10.
        sudo(QStringLiteral("insert into orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)"
                            " values (2, $1, $2)"),
             {s.c, QStringLiteral("79%1").arg(s.c)});
        leitura(s.id, QStringLiteral("79%1").arg(s.c), s.c, 3);
        return s;
    }

    // Opens the report form from the detail form's "&Imprimir" and runs action in it.
    void relatorio(qlonglong id, const std::function<void(Relatorio&)>& action)
    {
        // The report form lives inside the detail form's lifetime, so action has to take what it
        // needs from the form before it returns.
        abre(id, [&](TF_InventarioDetalhe& d) {
            EXPECT_TRUE(d.btnImprimir->isVisible());
            // Announced before the click, because the click opens the modal form and comes back
            // only after that form has closed. The cast relies on the form name given here.
            seam->expectModal(QStringLiteral("F_RelFechamentoContagemInventario"),
                              [&](QDialog& w) { action(static_cast<Relatorio&>(w)); });
            QTest::mouseClick(d.btnImprimir, Qt::LeftButton);
        });
    }
    static void escolhe(Relatorio& r, bool analitico)
    {
        QRadioButton* b = analitico ? r.rdgTipoRelAnalitico : r.rdgTipoRelSintetico;
        // Clicks near the left edge, on the round indicator. A radio button answers only over its
        // indicator and text, so a click in the middle of a wide button with a short caption could
        // miss.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // "&Imprime" of the chosen type; the PDF the printer wrote.
    QString imprime(Relatorio& r, bool analitico, const QString& nome)
    {
        escolhe(r, analitico);
        // Must be set before the click, since the printer lambda reads it during the print. The
        // file sits in the fixture's temporary folder and is gone after the test.
        proximoPdf = pasta.filePath(nome);
        QTest::mouseClick(r.B_Imprime, Qt::LeftButton);
        // With INV_GRAB_DIR set, a copy of each PDF is kept there for viewing by eye; the checks
        // do not depend on it.
        const QString grab = qEnvironmentVariable("INV_GRAB_DIR");
        if (!grab.isEmpty()) {
            // QFile::copy refuses to overwrite, so a copy from an earlier run is removed first.
            QFile::remove(grab + QLatin1Char('/') + nome);
            QFile::copy(proximoPdf, grab + QLatin1Char('/') + nome);
        }
        return proximoPdf;
    }

    // The first line of the page text that starts with that code, blanks
    // collapsed.
    static QString linha(const QString& pagina, const QString& inicio)
    {
        // The blank added to the code makes it match as a whole word: 12 does not match a line
        // that starts with 123. With no match the result is empty, which fails the callers'
        // comparisons.
        for (const QString& l : pagina.split(QLatin1Char('\n')))
            if (l.simplified().startsWith(inicio + QLatin1Char(' ')))
                return l.simplified();
        return {};
    }
    // Which line of the text starts with that code (-1: none).
    static int posicao(const QString& texto, const QString& inicio)
    {
        // Uses the same matching as linha, but gives the line's index so that callers can compare
        // the order of groups.
        const QStringList l = texto.split(QLatin1Char('\n'));
        for (int i = 0; i < l.size(); ++i)
            if (l[i].simplified().startsWith(inicio + QLatin1Char(' ')))
                return i;
        return -1;
    }
    // Counts the lines that start with the code; each comparison adds 0 or 1. Continuation lines
    // of a wrapped critique do not start with the code and are not counted.
    static int linhasCom(const QString& pagina, const QString& inicio)
    {
        int n = 0;
        for (const QString& l : pagina.split(QLatin1Char('\n')))
            n += l.simplified().startsWith(inicio + QLatin1Char(' '));
        return n;
    }
    // Checks the page header on text with its blanks collapsed, so column spacing does not matter.
    // pagina counts from 1.
    void cabecalhoEsperado(const QString& p, const Cenario& s, const QString& titulo, int pagina)
    {
        const QString t = p.simplified();
        EXPECT_TRUE(t.contains(titulo)) << p.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Almoxarifado: %1 - Almox %1").arg(s.almox))) << p.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Inventário: %1").arg(s.id))) << p.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Data Inventário: ") + hoje.toString(QStringLiteral("dd/MM/yyyy"))));
        EXPECT_TRUE(t.contains(QStringLiteral("Usuário: ") + usuario())) << p.toStdString();
        // The pattern wants a blank right after the minutes, which rules out printed seconds. The
        // blank appended to the text lets it match even when the time is the last thing on the
        // page.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d "))
                        .match(t + QLatin1Char(' '))
                        .hasMatch())
            << p.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Página: %1").arg(pagina))) << p.toStdString();
    }

    // The chooser that was in place before SetUp, put back by TearDown.
    forms::PrinterChoice padrao;
    // Where the next print is written; set by imprime and read by the printer lambda.
    QString proximoPdf;
    QTemporaryDir pasta;
};

TEST_F(RelFechamentoContagemTest, SyntheticSumsEachCountPerProductAndCritiqueInCaseOrder)
{
    const Cenario s = cenarioCompleto(1);
    QString pdf;
    relatorio(s.id, [&](Relatorio& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Fechamento Inventário"));
        EXPECT_EQ(r.rdgTipoRel->title(), QStringLiteral("Tipo"));
        EXPECT_TRUE(r.rdgTipoRelSintetico->isChecked()) << "synthetic by default";
        pdf = imprime(r, false, QStringLiteral("sintetico.pdf"));
    });
    const testsupport::PdfInfo info = testsupport::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // A4 portrait in points, 1/72 inch: 210 x 297 mm is about 595.3 x 841.9, hence the tolerance
    // of 1.
    EXPECT_NEAR(info.width, 595, 1);
    EXPECT_NEAR(info.height, 842, 1);
    const QStringList paginas = testsupport::pdfPages(pdf);
    ASSERT_EQ(paginas.size(), 1);
    const QString p = paginas[0];
    cabecalhoEsperado(p, s, QStringLiteral("Fechamento do Inventário (Sintético)"), 1);
    EXPECT_TRUE(p.simplified().contains(QStringLiteral("Saldo Contagem Diferença"))) << p.toStdString();
    EXPECT_TRUE(
        p.simplified().contains(QStringLiteral("Produto Descrição Cont. Und Qtde Peso Qtde Peso Qtde Peso Crítica")));

    // code -> the line as printed (balance, read, difference, critique's start).
    const struct {
        // esperado is only the start of the line, because a long critique wraps. Difference is
        // balance less read: for A in count 1, 3 - 152 = -149 and 33,00 - 160,50 = -127,50. The
        // 152 are two boxes plus the 150 G codes. vezes is the number of lines for the code, two
        // for A because it was read in two counts.
        QString codigo, esperado;
        int vezes;
    } linhas[] = {
        // A: count 1 read two of its boxes and 150 more codes, count 2 its third box.
        {QString::number(s.a), QStringLiteral("%1 Produto %1 1 CX 03 33,00 152 160,50 -149 -127,50").arg(s.a), 2},
        {QString::number(s.bb),
         QStringLiteral("%1 Produto %1 CX 01 5,00 00 0,00 01 5,00 (001) Nenhuma leitura realizada").arg(s.bb), 1},
        {QString::number(s.e),
         QStringLiteral("%1 Produto %1 1 CX 00 0,00 01 1,00 -01 -1,00 (002) Produto não adicionado").arg(s.e), 1},
        {QString::number(s.c),
         QStringLiteral("%1 Produto %1 1 KG 00 0,00 02 10,00 -02 -10,00 (003) Lido código EAN").arg(s.c), 1},
        {QStringLiteral("0000000000"),
         QStringLiteral("0000000000 PRODUTO NÃO LOCALIZADO 00 0,00 00 0,00 00 0,00 (004) Não localizado produto"), 1},
        {QString::number(s.d),
         QStringLiteral("%1 Produto %1 CX 00 0,00 00 0,00 00 0,00 (005) Produto do tipo").arg(s.d), 1},
    };
    // Starts at -1, the value posicao gives for a missing code, so a first group that is not
    // printed fails the strict comparison too.
    int anterior = -1;
    for (const auto& l : linhas) {
        EXPECT_TRUE(linha(p, l.codigo).startsWith(l.esperado))
            << "printed: " << linha(p, l.codigo).toStdString() << "\nexpected: " << l.esperado.toStdString();
        EXPECT_EQ(linhasCom(p, l.codigo), l.vezes) << l.codigo.toStdString();
        const int onde = posicao(p, l.codigo);
        EXPECT_GT(onde, anterior) << "groups in case order: " << l.codigo.toStdString();
        anterior = onde;
    }
    EXPECT_TRUE(p.contains(QStringLiteral("unidade de medida peso"))) << "the long critique wraps, whole";
    EXPECT_FALSE(p.contains(QStringLiteral("Total"))) << "no totals";
}

TEST_F(RelFechamentoContagemTest, AnalyticListsEveryReadGroupedByProductAndRepeatsTheProductAtThePageTop)
{
    const Cenario s = cenarioCompleto(2);
    QString pdf;
    relatorio(s.id, [&](Relatorio& r) { pdf = imprime(r, true, QStringLiteral("analitico.pdf")); });
    const QStringList paginas = testsupport::pdfPages(pdf);
    // The 159 lines are 153 reads of A (2 boxes, 150 G codes and the count-2 box), two of C, one
    // of E, one unresolved, and one line each for the two products without reads.
    ASSERT_GE(paginas.size(), 3) << "159 lines run over three pages";
    EXPECT_EQ(testsupport::pdfInfo(pdf).pages, paginas.size());
    const QString a = QString::number(s.a);
    QString tudo;
    for (int n = 0; n < paginas.size(); ++n) {
        const QString& p = paginas[n];
        cabecalhoEsperado(p, s, QStringLiteral("Fechamento do Inventário (Analítico)"), n + 1);
        EXPECT_TRUE(p.simplified().contains(QStringLiteral("Saldo Contagem")));
        EXPECT_FALSE(p.contains(QStringLiteral("Diferença")));
        EXPECT_TRUE(p.simplified().contains(
            QStringLiteral("Produto Descrição Und Qtde Peso CodBar Qtde Peso Usuário Leitura Data Leitura")));
        // A's product, description and balance: once per page while its reads run.
        if (p.contains(QStringLiteral(" G0")) || p.contains(QStringLiteral(" G1"))) {
            // Only the first line of A on a page carries the product columns; the others begin
            // with the read code. A count of 0 would mean the product was not repeated after a
            // page break, and more than 1 that it was printed on further reads.
            EXPECT_EQ(linhasCom(p, a), 1) << "page " << n + 1 << ":\n" << p.toStdString();
        }
        // The pages are joined so that reads and group order can be checked across page breaks.
        tudo += p;
    }
    EXPECT_TRUE(linha(tudo, a).startsWith(QStringLiteral("%1 Produto %1 CX 03 33,00").arg(s.a)))
        << linha(tudo, a).toStdString();
    // Every read, both counts, with its values, user and time.
    for (int g = 1; g <= 150; ++g)
        EXPECT_EQ(tudo.count(QStringLiteral(" G%1 ").arg(g, 3, 10, QLatin1Char('0'))), 1) << g;
    // Looks the box number up again with the query of cenarioCompleto, which does not hand it
    // back.
    const QString a3 = scalar(QStringLiteral("select max(numero_caixa)::text from orvex_pcp.lote_entrada"
                                             " where sequencial_produto = $1"),
                              {s.a})
                           .toString();
    // Box code, quantity 01, weight 12,00, a user name without blanks, then date and time. Unlike
    // the header's issue time, the read time has seconds.
    EXPECT_TRUE(QRegularExpression(a3 + QStringLiteral(" 01 12,00 \\S+ \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"))
                    .match(tudo.simplified())
                    .hasMatch())
        << "the count-2 read";
    // Products without reads: one line with no read data; unresolved reads: 0 read.
    EXPECT_EQ(linha(tudo, QString::number(s.bb)), QStringLiteral("%1 Produto %1 CX 01 5,00 00 0,00").arg(s.bb));
    EXPECT_EQ(linha(tudo, QString::number(s.d)), QStringLiteral("%1 Produto %1 CX 00 0,00 00 0,00").arg(s.d));
    // The unresolved read keeps its code, ABC, but shows quantity and weight 0 on both sides.
    EXPECT_TRUE(linha(tudo, QStringLiteral("0000000000"))
                    .startsWith(QStringLiteral("0000000000 PRODUTO NÃO LOCALIZADO 00 0,00 ABC 00 0,00")))
        << linha(tudo, QStringLiteral("0000000000")).toStdString();
    // C read by its own EAN and by another company's: both EAN reads.
    EXPECT_TRUE(tudo.simplified().contains(QStringLiteral("%1 Produto %1 KG 00 0,00 78%1 01 7,00").arg(s.c)));
    // Searched without product columns, since C's product is printed with the first read of its
    // group.
    EXPECT_TRUE(tudo.simplified().contains(QStringLiteral("79%1 01 3,00").arg(s.c)));
    // Group order: A (case 0), B (1), E (2), C (3), unresolved (4), D (5).
    int anterior = -1;
    // posicao gives the first line found, so A, which is repeated on later pages, counts by where
    // its group begins.
    for (const QString& c : {a, QString::number(s.bb), QString::number(s.e), QString::number(s.c),
                             QStringLiteral("0000000000"), QString::number(s.d)}) {
        const int onde = posicao(tudo, c);
        EXPECT_GT(onde, anterior) << c.toStdString();
        anterior = onde;
    }
}

TEST_F(RelFechamentoContagemTest, PreviewPrintAndExportReadTheLogoOnceAndExportTheRows)
{
    const Cenario s = cenarioCompleto(3);
    // These variables are filled inside the modal handlers and checked after the forms have
    // closed. Had the preview not opened, paginasVistas would still be 0 and the check would fail.
    int leiturasLogo = 0;
    QString pdf;
    QString planilha = pasta.filePath(QStringLiteral("sintetico.xlsx"));
    int paginasVistas = 0;
    relatorio(s.id, [&](Relatorio& r) {
        if (const QString grab = qEnvironmentVariable("INV_GRAB_DIR"); !grab.isEmpty()) {
            // Lets pending layout and paint events run first, so that the picture shows the
            // finished form.
            QCoreApplication::processEvents();
            r.grab().save(grab + QStringLiteral("/rel-fechamento-form.png"));
        }
        // The form follows the language switch, and comes back.
        dataModule->siLangDispatcher_Main->setActiveLanguage(3);
        EXPECT_EQ(QStringList({r.windowTitle(), r.rdgTipoRel->title(), r.rdgTipoRelSintetico->text(),
                               r.B_Visualiza->text()}),
                  QStringList({"Inventory Closing", "Type", "Summary", "&Preview"}));
        // The switch back has to come before the rest of the test, which expects Portuguese
        // captions, messages and column titles.
        dataModule->siLangDispatcher_Main->setActiveLanguage(1);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Fechamento Inventário"));
        // A copy taken before the member is replaced; without it the wrapper below would call
        // itself.
        const auto original = r.LogotipoEmpresa;
        // Counts the call and passes it on, so the report still gets the real logo while the
        // number of reads is measured.
        r.LogotipoEmpresa = [&](double empresa) {
            ++leiturasLogo;
            EXPECT_EQ(empresa, 1);
            return original(empresa);
        };
        // Runs while the preview is open: the report form's F_Preview points to it then, and is
        // null again once the click returns.
        seam->expectModal(QStringLiteral("F_Preview"), [&](QDialog& w) {
            auto& preview = static_cast<TF_Preview&>(w);
            EXPECT_EQ(r.F_Preview, &preview);
            // The page count is read only after the pages have been generated.
            preview.ppViewer1->generate();
            paginasVistas = preview.ppViewer1->pageCount();
            const QString grab = qEnvironmentVariable("INV_GRAB_DIR");
            if (!grab.isEmpty()) {
                preview.resize(1100, 800);
                preview.grab().save(grab + QStringLiteral("/rel-fechamento-preview.png"));
            }
        });
        QTest::mouseClick(r.B_Visualiza, Qt::LeftButton);
        EXPECT_EQ(r.F_Preview, nullptr) << "released";
        pdf = imprime(r, false, QStringLiteral("sintetico-logo.pdf"));
        // With the preview and the print before it, this is the third output from the same form,
        // yet the logo may be read only once.
        imprime(r, false, QStringLiteral("sintetico-logo2.pdf"));
        EXPECT_TRUE(r.ppReport2->ppImage1->image.width() > 0);

        EXPECT_TRUE(r.B_Exportar->isVisible());
        // The export click leads through both this dialog and the message announced below, so both
        // are set up before it.
        seam->expectModal(QStringLiteral("F_RelatorioExportar"), [&](QDialog& w) {
            auto& e = static_cast<TF_RelatorioExportar&>(w);
            e.cxComboFormaExportar->setCurrentIndex(0);
            // The path is typed in before B_Localiza is clicked, and the workbook is read back
            // from that same path.
            e.caminho->setText(planilha);
            QTest::mouseClick(e.B_Localiza, Qt::LeftButton);
        });
        // Answering no ends the export without opening the spreadsheet.
        seam->expectMessage(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"), ui::mrNo);
        QTest::mouseClick(r.B_Exportar, Qt::LeftButton);
    });
    EXPECT_EQ(paginasVistas, 1);
    EXPECT_EQ(leiturasLogo, 1) << "one read for the synthetic report, whatever it was generated for";
    // pdfimages -list prints two heading lines and then one line per image, so three lines mean at
    // least one image in the PDF.
    const QString imagens = testsupport::runReader(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_GE(imagens.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3) << "the logo is on the page:\n"
                                                                              << imagens.toStdString();

    const QJsonObject x = testsupport::xlsxContents(planilha);
    EXPECT_EQ(x[QStringLiteral("sheets")].toArray().at(0).toString(), QStringLiteral("Relatório"));
    const QJsonArray rows = x[QStringLiteral("rows")].toArray();
    // The seven lines are A twice, then B, E, C, the unresolved read and D.
    ASSERT_EQ(rows.size(), 8) << "header and seven lines (A in two counts)";
    QStringList cabecalho;
    for (const auto& c : rows[0].toArray())
        cabecalho << c.toObject()[QStringLiteral("v")].toString();
    // The sheet has its own column order, unlike the printed page; the cell indexes below follow
    // this list.
    EXPECT_EQ(cabecalho,
              QStringList({"Produto", "Descrição", "Und", "Cont.", "Crítica", "Peso Contagem", "Qtde Contagem",
                           "Qtde Saldo", "Peso Saldo", "Qtde Diferença", "Peso Diferença"}))
        << "the report's captions; its keys and case numbers stay out";
    // Row 1 is A in count 1, with the same figures as on paper: columns 5 and 6 are weight and
    // quantity read, column 10 the weight difference.
    const QJsonArray a = rows[1].toArray();
    EXPECT_EQ(a[0].toObject()[QStringLiteral("v")].toString(), QString::number(s.a));
    EXPECT_EQ(a[3].toObject()[QStringLiteral("v")].toDouble(), 1);
    EXPECT_EQ(a[5].toObject()[QStringLiteral("v")].toDouble(), 160.5);
    EXPECT_EQ(a[6].toObject()[QStringLiteral("v")].toDouble(), 152);
    EXPECT_EQ(a[10].toObject()[QStringLiteral("v")].toDouble(), -127.5);
    EXPECT_NE(a[5].toObject()[QStringLiteral("t")].toString(), QStringLiteral("str")) << "numbers as numbers";
    // Row 6 is the unresolved read, after A twice, B, E and C. The critique stands whole in one
    // cell here, while on paper it may wrap.
    EXPECT_EQ(rows[6].toArray()[4].toObject()[QStringLiteral("v")].toString(),
              QStringLiteral("(004) Não localizado produto para o CodBar lido"));
}

TEST_F(RelFechamentoContagemTest, InventoriesWithoutReadsListTheirProductsAsUnreadOrPrintTheFrameAlone)
{
    unidadeMaterial();
    const qlonglong almox = almoxarifado(1, 4);
    const qlonglong op = operacao(4);
    const qlonglong comProdutos = inventario(almox, op, 1);
    // The two products differ in their last argument, and the expected critiques follow it: p1
    // gets (001), p2 gets (005), although neither was read.
    const qlonglong p1 = produtoDe(41, QStringLiteral("CX"), 1);
    const qlonglong p2 = produtoDe(42, QStringLiteral("CX"), 2);
    inventarioProduto(comProdutos, p1);
    inventarioProduto(comProdutos, p2);
    // Has neither products nor reads, so only the page frame can be printed.
    const qlonglong vazio = inventario(almoxarifado(1, 5), operacao(5), 1);

    // The detail form offers the report only with reads; the form itself
    // still prints for any header.
    const struct {
        // Each inventory is printed in both forms. An empty linhas means that no detail line is
        // expected.
        qlonglong id;
        bool analitico;
        QStringList linhas; // every detail line, in order
    } casos[] = {
        {comProdutos,
         false,
         {QStringLiteral("%1 Produto %1 CX 00 0,00 00 0,00 00 0,00 (001) Nenhuma leitura realizada").arg(p1),
          QStringLiteral("%1 Produto %1 CX 00 0,00 00 0,00 00 0,00 (005) Produto do tipo aplicação direta").arg(p2)}},
        {comProdutos,
         true,
         {QStringLiteral("%1 Produto %1 CX 00 0,00 00 0,00").arg(p1),
          QStringLiteral("%1 Produto %1 CX 00 0,00 00 0,00").arg(p2)}},
        {vazio, false, {}},
        {vazio, true, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(
            QStringLiteral("inventory %1, %2").arg(c.id).arg(c.analitico ? "analytic" : "synthetic").toStdString());
        QString pdf;
        abre(c.id, [&](TF_InventarioDetalhe& d) {
            EXPECT_FALSE(d.btnImprimir->isVisible());
            // Built directly, since the hidden button gives no way in. It is local to this lambda,
            // so it is destroyed before d, its parent.
            Relatorio r(&d, registro().MainTable);
            // The cases write to the same file name, so each PDF is read back before the next case
            // prints.
            seam->expectModal(QStringLiteral("F_RelFechamentoContagemInventario"),
                              [&](QDialog&) { pdf = imprime(r, c.analitico, QStringLiteral("sem-leituras.pdf")); });
            // Shown through ui::interaction() so that the handler announced above runs inside it.
            ui::interaction().showModal(&r);
        });
        const QStringList paginas = testsupport::pdfPages(pdf);
        // Even the inventory without any product yields one page.
        ASSERT_EQ(paginas.size(), 1);
        const QString p = paginas[0];
        EXPECT_TRUE(p.contains(QStringLiteral("Página: 1")) || p.simplified().contains(QStringLiteral("Página: 1")));
        EXPECT_FALSE(p.contains(QStringLiteral("PRODUTO NÃO LOCALIZADO"))) << "no unresolved read, no line";
        QStringList detalhe;
        for (const QString& l : p.split(QLatin1Char('\n'))) {
            const QString t = l.simplified();
            if (t.startsWith(QString::number(b)))
                detalhe << t;
        }
        EXPECT_EQ(detalhe, c.linhas);
    }
}

// Printed right after a finish in the same detail form, the report compares
// the reads with the stock as the finish left it.
TEST_F(RelFechamentoContagemTest, AfterAFinishTheReportShowsTheAdjustedBalance)
{
    // Makes the closing form available to the detail form's finish button; contagem is cleared
    // again at the end of the test.
    TF_FechamentoContagemInventario::Registra();
    // The plain scenario, without the extra reads of cenarioCompleto, so A's third box is still
    // unread when the inventory is finished.
    const Cenario s = cenario(6);
    QString pdf;
    abre(s.id, [&](TF_InventarioDetalhe& d) {
        seam->expectModal(QStringLiteral("F_FechamentoContagemInventario"), [&](QDialog& w) {
            auto& t = static_cast<TF_FechamentoContagemInventario&>(w);
            QTest::mouseClick(t.b_SelecionarTodosEtqOV, Qt::LeftButton);
            // Both messages are announced before the click that raises them: first the
            // confirmation, answered yes, then the success notice.
            seam->expectMessage(QStringLiteral("Confirma?"), ui::mrYes);
            seam->expectMessage(QStringLiteral("Finalizado com sucesso"));
            QTest::mouseClick(t.btnFecharInventario, Qt::LeftButton);
        });
        QTest::mouseClick(d.b_finaliza, Qt::LeftButton);
        // The report is worth printing only after a finish that took effect. Inside a lambda a
        // failed ASSERT leaves just the lambda, so the cleanup of contagem below still runs.
        ASSERT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 2);
        seam->expectModal(QStringLiteral("F_RelFechamentoContagemInventario"), [&](QDialog& w) {
            pdf = imprime(static_cast<Relatorio&>(w), false, QStringLiteral("apos.pdf"));
        });
        // Clicked in the detail form that did the finish, without opening it anew, so the report
        // has to pick up the changed stock.
        QTest::mouseClick(d.btnImprimir, Qt::LeftButton);
    });
    // This pointer lives outside the fixture and is cleared so that later tests do not find the
    // closing form still registered.
    telasFechamento().contagem = nullptr;
    const QStringList paginas = testsupport::pdfPages(pdf);
    ASSERT_EQ(paginas.size(), 1);
    // The check stops after the balance quantity, 02 where the full scenario prints 03: one box
    // less after the finish.
    EXPECT_TRUE(linha(paginas[0], QString::number(s.a)).startsWith(QStringLiteral("%1 Produto %1 1 CX 02 ").arg(s.a)))
        << "the unread box of A was written off: " << linha(paginas[0], QString::number(s.a)).toStdString();
}

} // namespace
