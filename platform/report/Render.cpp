/*
 * Draws the pages of a laid-out document on a painter, an image, a PDF or a printer. The public
 * functions set up their device and its resolution, and all of them paint through renderPage,
 * which replays the placements of one page. Placements point to the report's bands, so the report
 * must still hold the bands it was laid out with.
 */
#include "report/Render.h"

#include "report/Units.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {
namespace {

constexpr int pdfDpi = 600;

void setLayout(const Report& report, const Document& document, QPagedPaintDevice& device)
{
    // Zero device margins, because renderPage adds the report's margins itself; otherwise they
    // would count twice.
    device.setPageLayout(QPageLayout(QPageSize(report.pageSize), document.orientation, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
}

} // namespace

// page counts from 0 while the context shows it from 1. A page out of range draws nothing. dpi
// must match the painter's device, or positions and point-sized fonts would disagree.
void renderPage(const Report& report, const Document& document, int page, QPainter& painter, double dpi)
{
    if (page < 0 || page >= document.pageCount())
        return;
    Canvas canvas(painter, dpi);
    PrintContext ctx;
    ctx.report = &report;
    ctx.page = page + 1;
    ctx.pageCount = document.pageCount();
    ctx.printedAt = document.printedAt;
    for (const Placement* p = document.pageBegin(page); p != document.pageEnd(page); ++p) {
        ctx.row = p->row;
        ctx.firstRow = p->firstRow;
        ctx.firstOnPage = p->flags & Placement::FirstOnPage;
        ctx.newGroup = p->flags & Placement::NewGroup;
        ctx.reprinted = p->flags & Placement::Reprinted;
        // What the layout added for this row: a 5 mm band placed at 12 mm gives 7, which
        // stretching texts add to their rectangles.
        ctx.grow = p->height - p->band->height;
        canvas.setOrigin(QPointF(report.margins.left(), report.margins.top() + p->y));
        p->band->draw(canvas, ctx);
    }
}

QImage pageImage(const Report& report, const Document& document, int page, double dpi)
{
    QSizeF mm = QPageSize(report.pageSize).size(QPageSize::Millimeter);
    if (document.orientation == QPageLayout::Landscape)
        mm.transpose();
    QImage image(qRound(mmToPx(mm.width(), dpi)), qRound(mmToPx(mm.height(), dpi)), QImage::Format_RGB32);
    // Point-sized fonts take their pixel size from this, so it is set before the painter opens. 96
    // dpi gives 3780 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderPage(report, document, page, painter, dpi);
    return image;
}

void paintPages(const Report& report, const Document& document, QPagedPaintDevice& device, double dpi, int first,
                int last)
{
    setLayout(report, document, device);
    QPainter painter;
    if (!painter.begin(&device))
        throw RenderError("cannot paint on the output device");
    for (int page = first; page <= last && page < document.pageCount(); ++page) {
        // Opening the painter already starts the first page.
        if (page > first)
            device.newPage();
        renderPage(report, document, page, painter, dpi);
    }
    if (!painter.end())
        throw RenderError("the output device failed");
}

void writePdf(const Report& report, const Document& document, const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(pdfDpi);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("ORVEX"));
    QPainter probe;
    setLayout(report, document, writer);
    if (!probe.begin(&writer))
        throw RenderError(("cannot write " + QFileInfo(fileName).absoluteFilePath()).toStdString());
    // A document without pages still passes once; renderPage then draws nothing and the PDF holds
    // one blank page.
    for (int page = 0; page < std::max(1, document.pageCount()); ++page) {
        if (page > 0)
            writer.newPage();
        renderPage(report, document, page, probe, pdfDpi);
    }
    if (!probe.end())
        throw RenderError(("cannot write " + QFileInfo(fileName).absoluteFilePath()).toStdString());
}

void writePdf(Report& report, const QString& fileName)
{
    const auto document = report.generate();
    writePdf(report, *document, fileName);
}

void print(const Report& report, const Document& document, QPrinter& printer)
{
    // Puts the origin at the corner of the paper, where renderPage starts counting the margins.
    printer.setFullPage(true);
    printer.setDocName(report.title);
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The printer counts pages from 1: a range of 2 to 5 in a four-page document gives first 1
        // and last 3.
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() - 1);
    }
    paintPages(report, document, printer, printer.resolution(), first, last);
}

} // namespace report
