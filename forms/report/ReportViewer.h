#pragma once

#include "forms/base/Impressora.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>
#include <memory>

class QPrinter;

namespace report {
class Report;
class Document;
} // namespace report

namespace forms {

// The report viewer of the preview window: one page at a time on a grey
// desk with a dead space around it, zoomed to the page width, the whole page
// or a percentage. Pages are drawn on demand (only the page shown), so a
// long report shows its first page as soon as it is laid out.
//
// Observes the report (not owned). generate() lays the report out again;
// until then the viewer shows nothing. Emits pageChanged(page from 1) when
// another page is shown and statusChanged(text) with "Página x de y".
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    void setReport(report::Report* report);
    report::Report* report() const { return m_report; }
    void generate();
    bool generated() const { return m_document != nullptr; }
    const report::Document* document() const { return m_document.get(); }

    int deadSpace = 30;
    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercent() const { return m_percent; }
    double scale() const; // 1.0 = 100 %

    int pageCount() const;
    int page() const { return m_page; } // from 1; 0 before generation
    void gotoPage(int page);            // clamped
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }

    // Scrolling inside the page: steps of the scroll bars.
    void scrollVertical(int steps);
    void scrollHorizontal(int steps);
    bool atTop() const;
    bool atBottom() const;
    void scrollToTop();
    void scrollToBottom();

    // Prints through escolheImpressora(); false when cancelled.
    bool print();
    // The page as the viewer draws it (for tests and pictures).
    QImage pageImage() const;

signals:
    void pageChanged(int page);
    void statusChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF pageSizeMm() const;
    QSize pagePixels() const;
    void updateBars();
    void invalidate();

    report::Report* m_report = nullptr; // not owned
    std::shared_ptr<const report::Document> m_document;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    int m_page = 0;
    mutable QImage m_cache;
    mutable int m_cachePage = -1;
    mutable double m_cacheScale = 0;
};

} // namespace forms
