// Reports over a 100,000-row query: the listing of a grid written to PDF
// against the same lines drawn on a bare QPdfWriter; the preview's first
// page (layout of every page, first page drawn) against drawing one page
// bare; the .xlsx export of 100,000 rows x 10 against writing the same cells
// with libxlsxwriter directly.
#include "BenchBanco.h"

#include "db/Database.h"
#include "db/Query.h"
#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Listagem5.h"
#include "forms/report/TF_Preview.h"
#include "forms/report/TF_Print_Form5.h"
#include "report/Render.h"
#include "report/Units.h"
#include "ui/DataGrid.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// Ten columns of numbers, text, a date and a timestamp, the kinds bareXlsx tells apart. peso is an
// eighth of g % 1000, so row 1001 gives 0.125 and three decimals show it exactly.
const char* const Sql =
    "select g::numeric as id, 'Produto ' || g as descricao, 'Câmara ' || lpad((g % 40)::text, 2, '0') as camara,"
    " (g % 1000)::numeric / 8 as peso, (g % 17)::int4 as volume, g % 3 as situacao,"
    " date '2026-01-01' + (g % 365) as data, timestamp '2026-01-01 08:00' + g * interval '1 minute' as leitura,"
    " md5(g::text) as codbar, 'Usuário ' || (g % 9) as usuario"
    " from generate_series(1, 100000) g";

// Answers every prompt with No (the export's "open it?" question).
class Silent : public ui::Interaction {
public:
    int messageBox(const QString&, const QString&, ui::MsgIcon, ui::MsgButtons, QWidget*) override { return ui::mrNo; }
    int messageDlg(const QString&, ui::DlgType, int, QWidget*) override { return ui::mrNo; }
    // Returns at once without showing the dialog, so no modal loop can hold up an unattended run.
    int showModal(QDialog*) override { return ui::mrCancel; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&, QWidget*) override
    {
        return {};
    }
    QString openFileName(const QString&, const QString&, QWidget*) override { return {}; }
    void setClipboardText(const QString&) override {}
    QString clipboardText() override { return {}; }
    void beep() override {}
    void processEvents() override {}
};

// The listing's lines drawn straight on a QPdfWriter: same font, cells and
// lines per page, no engine.
int barePdf(db::Query& q, const QString& file, int linesPerPage, const std::vector<std::pair<int, double>>& cells)
{
    QPdfWriter w(file);
    w.setResolution(600);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Declared after w and so destroyed before it: the painter ends the document while the writer
    // still exists.
    QPainter p(&w);
    p.setFont(report::reportFont(8));
    // Dots per millimetre, about 23.6; the 600 must equal the resolution set above, or positions
    // and widths in millimetres come out scaled.
    const double px = 600 / 25.4;
    int pages = 1;
    for (int r = 0, line = 0; r < q.recordCount(); ++r, ++line) {
        if (line == linesPerPage) {
            w.newPage();
            ++pages;
            line = 0;
        }
        double x = 10;
        for (const auto& [field, width] : cells) {
            p.drawText(QRectF(x * px, (38 + line * 5) * px, width * px, 5 * px), Qt::AlignLeft | Qt::AlignVCenter,
                       q.field(field).formatValue(q.valueAt(r, field)));
            x += width;
        }
    }
    return pages;
}

void bareXlsx(db::Query& q, const QString& file)
{
    lxw_workbook_options options{};
    // In this mode libxlsxwriter writes out each row once a later one begins, so cells must arrive
    // in row order: the header in row 0, then record r in row r + 1.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.toLocal8Bit().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Relatório");
    lxw_format* date = workbook_add_format(book);
    // A date is stored as a serial number and would show as one without this format.
    format_set_num_format(date, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < q.fieldCount(); ++c)
        worksheet_write_string(sheet, 0, c, q.field(c).name().toUtf8().constData(), nullptr);
    for (int r = 0; r < q.recordCount(); ++r)
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant v = q.valueAt(r, c);
            switch (q.field(c).kind()) {
            case db::FieldKind::Float:
            case db::FieldKind::Integer:
                worksheet_write_number(sheet, r + 1, c, v.toDouble(), nullptr);
                break;
            case db::FieldKind::Date:
            case db::FieldKind::DateTime: {
                // A plain date converts to midnight, so both kinds share this branch and the one
                // format.
                const QDateTime dt = v.toDateTime();
                lxw_datetime d{dt.date().year(), dt.date().month(),  dt.date().day(),
                               dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(sheet, r + 1, c, &d, date);
                break;
            }
            default:
                worksheet_write_string(sheet, r + 1, c, v.toString().toUtf8().constData(), nullptr);
            }
        }
    // Writes the file and frees the workbook together with its sheet and format, so none of these
    // pointers may be used afterwards.
    workbook_close(book);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QApplication constructor, which picks the platform plugin. A value
    // already set from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Silent silent;
    // Only the address is handed over, so silent must outlive its use; it is unregistered at the
    // end of main.
    ui::setInteraction(&silent);
    QTemporaryDir dir;

    db::Database database(QStringLiteral("Data_Base"));
    bench::abreBanco(database);
    db::Query q(&database);
    q.setSql(QString::fromUtf8(Sql));
    // Opened once and kept open, so none of the figures includes the time of the query.
    q.open();
    q.fieldByName("PESO").displayFormat = ",0.000";

    ui::DataGrid grid;
    grid.setQuery(&q);
    grid.addColumn("ID", "Código", 60);
    grid.addColumn("DESCRICAO", "Produto", 150);
    grid.addColumn("CAMARA", "Câmara", 80);
    grid.addColumn("PESO", "Peso", 80);
    grid.addColumn("VOLUME", "Volumes", 60);
    grid.addColumn("DATA", "Data", 80);

    // Listing to PDF.
    int pages = 0;
    // The listing is built from the grid anew in each round, so that work counts in the time.
    // pages is carried out of the lambda because the bare side needs it.
    const double ours = bench::best(3, [&] {
        TF_Listagem5 l;
        l.LogotipoEmpresa = [] { return QImage(); };
        l.CriaRelatorio(grid, TipoGrade::Grade);
        l.setTitulo("Listagem Produtos");
        const auto doc = l.generate();
        pages = doc->pageCount();
        report::writePdf(l, *doc, dir.filePath("l.pdf"));
    });
    std::vector<std::pair<int, double>> cells;
    // Pairs the field index with the column width in millimetres, the unit barePdf advances by.
    for (int c = 0; c < grid.columnCount(); ++c)
        cells.emplace_back(q.fieldByName(grid.column(c).fieldName()).index(), report::pxToMm(grid.column(c).width()));
    // Rounds up, so the bare side needs no more pages than the report: 1,500 pages would give 67
    // lines each, where rounding down to 66 would leave 1,000 rows over. The 100000 must match the
    // row count in Sql, and the listing must have run first, or pages is still 0.
    const int linesPerPage = (100000 + pages - 1) / pages;
    const double reference = bench::best(3, [&] { barePdf(q, dir.filePath("b.pdf"), linesPerPage, cells); });
    bench::report("report_listing_pdf", ours, reference);
    std::printf("  report_listing_pdf: %d pages in %.3f s, %.0f pages per second\n", pages, ours, pages / ours);

    // Preview: every page laid out, the first one drawn.
    TF_Listagem5 l;
    l.LogotipoEmpresa = [] { return QImage(); };
    l.CriaRelatorio(grid, TipoGrade::Grade);
    // Here l is built once, outside the timing; each round pays for a new preview window, the
    // layout and the drawing.
    const double first = bench::best(3, [&] {
        TF_Preview preview;
        preview.resize(1100, 800);
        preview.ppViewer1->setReport(&l);
        preview.ppViewer1->generate();
        // Grabbing the viewport forces it to paint although the window is never shown.
        preview.ppViewer1->viewport()->grab();
    });
    const auto doc = l.generate();
    // Draws the first linesPerPage rows as raw text in fixed cells of 100 by 20 pixels, on an
    // image filled first because a new QImage holds undefined pixels.
    const double onePage = bench::best(3, [&] {
        QImage img(900, 1270, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(report::reportFont(8));
        for (int line = 0; line < linesPerPage; ++line)
            for (size_t c = 0; c < cells.size(); ++c)
                p.drawText(QRectF(c * 100.0, line * 20.0, 100, 20), q.valueAt(line, cells[c].first).toString());
    });
    bench::report("report_preview_first_page", first, onePage);
    std::printf("  report_preview_first_page: %.3f s for a listing of %d pages\n", first, doc->pageCount());

    // Spreadsheet export.
    TF_Print_Form5 form;
    const double xlsx = bench::best(3, [&] { form.exportar_excel2(&q, dir.filePath("o.xlsx")); });
    const double bare = bench::best(3, [&] { bareXlsx(q, dir.filePath("b.xlsx")); });
    bench::report("report_xlsx_export", xlsx, bare);
    // Done before main returns, while silent still exists, so no dangling pointer stays
    // registered.
    ui::setInteraction(nullptr);
    return 0;
}
