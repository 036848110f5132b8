/*
 * Shows one page of a laid-out report as an image in a scroll area. generate() turns the observed
 * report into a document, gotoPage() picks the page, and painting asks pageImage() for it at the
 * current scale(). A new report, layout, zoom or viewport size goes through invalidate(), which
 * drops the cached image and recomputes the scroll ranges. setReport() has to come before
 * generate(), which does nothing without a report.
 */
#include "forms/report/ReportViewer.h"

#include "report/Render.h"
#include "report/Units.h"

#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

namespace forms {

ReportViewer::ReportViewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(report::Report* report)
{
    m_report = report;
    // The old layout belongs to the previous report, so it goes too; page 0 keeps the viewer blank
    // until generate().
    m_document.reset();
    m_page = 0;
    invalidate();
}

void ReportViewer::generate()
{
    if (!m_report)
        return;
    m_document = m_report->generate();
    // Starting from page 0 makes gotoPage(1) see a change, so its signals go out even if page 1
    // was showing before.
    m_page = 0;
    invalidate();
    gotoPage(1);
}

int ReportViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

QSizeF ReportViewer::pageSizeMm() const
{
    if (!m_report)
        return {210, 297};
    QSizeF s = QPageSize(m_report->pageSize).size(QPageSize::Millimeter);
    // Once there is a layout, its orientation counts rather than the report's present setting.
    const auto o = m_document ? m_document->orientation : m_report->orientation;
    return o == QPageLayout::Landscape ? s.transposed() : s;
}

double ReportViewer::scale() const
{
    const QSizeF mm = pageSizeMm();
    const double w100 = report::mmToPx(mm.width(), report::designDpi);
    const double h100 = report::mmToPx(mm.height(), report::designDpi);
    const QSize vp = viewport()->size();
    switch (m_zoomMode) {
    case ZoomMode::PageWidth:
        // The dead space is taken off both sides: with 30, a viewport 1000 pixels wide leaves 940
        // for the page. The floor of 0.05 keeps the scale positive when the viewport is narrower
        // than the dead space.
        return std::max(0.05, (vp.width() - 2.0 * deadSpace) / w100);
    case ZoomMode::WholePage:
        return std::max(0.05, std::min((vp.width() - 2.0 * deadSpace) / w100, (vp.height() - 2.0 * deadSpace) / h100));
    case ZoomMode::Percent:
        break;
    }
    return m_percent / 100.0;
}

QSize ReportViewer::pagePixels() const
{
    const QSizeF mm = pageSizeMm();
    const double dpi = report::designDpi * scale();
    return QSize(qRound(report::mmToPx(mm.width(), dpi)), qRound(report::mmToPx(mm.height(), dpi)));
}

void ReportViewer::setZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    m_percent = percent;
    invalidate();
}

void ReportViewer::gotoPage(int page)
{
    const int n = pageCount();
    if (n == 0)
        return;
    // priorPage() on page 1 asks for 0, which becomes 1 and ends below without signals.
    page = std::clamp(page, 1, n);
    if (page == m_page)
        return;
    m_page = page;
    viewport()->update();
    emit pageChanged(m_page);
    emit statusChanged(QStringLiteral("Página %1 de %2").arg(m_page).arg(n));
}

void ReportViewer::scrollVertical(int steps)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

void ReportViewer::scrollHorizontal(int steps)
{
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() + steps * bar->singleStep());
}

bool ReportViewer::atTop() const
{
    return verticalScrollBar()->value() == verticalScrollBar()->minimum();
}

bool ReportViewer::atBottom() const
{
    return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

void ReportViewer::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void ReportViewer::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool ReportViewer::print()
{
    if (!m_report)
        return false;
    // The printer's page range needs the page count, so the layout has to exist before the dialog
    // opens.
    if (!m_document)
        generate();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, std::max(1, pageCount()));
    if (!escolheImpressora()(printer, this))
        return false;
    report::print(*m_report, *m_document, printer);
    return true;
}

QImage ReportViewer::pageImage() const
{
    if (!m_report || !m_document || m_page < 1)
        return {};
    const double s = scale();
    // Repeated paints, as while scrolling, reuse the image; only another page or scale draws it
    // again.
    if (m_cachePage != m_page || m_cacheScale != s) {
        m_cache = report::pageImage(*m_report, *m_document, m_page - 1, report::designDpi * s);
        m_cachePage = m_page;
        m_cacheScale = s;
    }
    return m_cache;
}

void ReportViewer::invalidate()
{
    // No page has number -1, so the next pageImage() must draw.
    m_cachePage = -1;
    updateBars();
    viewport()->update();
}

void ReportViewer::updateBars()
{
    const QSize page = pagePixels();
    const QSize vp = viewport()->size();
    verticalScrollBar()->setPageStep(vp.height());
    horizontalScrollBar()->setPageStep(vp.width());
    // A page 1200 pixels high in a viewport of 800 gives 1200 + 60 - 800 = 460; a page that fits
    // gives 0.
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * deadSpace - vp.height()));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * deadSpace - vp.width()));
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    invalidate();
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QImage img = pageImage();
    if (img.isNull())
        return;
    // Centres a narrow page: 600 pixels in 1000 start at 200. A page of 980 would start at 10, so
    // the dead space of 30 wins and the bar scrolls the rest.
    const int x = std::max(deadSpace, (viewport()->width() - img.width()) / 2) - horizontalScrollBar()->value();
    const int y = deadSpace - verticalScrollBar()->value();
    p.fillRect(QRect(x + 4, y + 4, img.width(), img.height()), QColor(0x40, 0x40, 0x40));
    p.drawImage(x, y, img);
}

} // namespace forms
