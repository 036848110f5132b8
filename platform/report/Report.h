#pragma once

#include "report/Band.h"

#include <QDateTime>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Query;
}

namespace report {

// One band placed on a page: its top in millimetres from the top margin, its
// data row (-1 for page bands) and, for footers, the first row it closes.
struct Placement {
    enum Flag : quint8 { FirstOnPage = 1, NewGroup = 2, Reprinted = 4 };
    const Band* band = nullptr; // not owned
    int row = -1;
    int firstRow = -1;
    double y = 0;
    double height = 0; // the band's, or more when it stretched for its row
    quint8 flags = 0;
};

// The laid-out pages of one generation of a report. Holds no pictures of
// pages: they are drawn on demand from the placements.
class Document {
public:
    int pageCount() const { return static_cast<int>(m_pageStart.size()); }
    // Placements of a page (from 0), page bands included.
    const Placement* pageBegin(int page) const { return m_placements.data() + m_pageStart[page]; }
    const Placement* pageEnd(int page) const;
    QDateTime printedAt;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

private:
    friend class Paginator;
    std::vector<Placement> m_placements;
    std::vector<size_t> m_pageStart;
};

// A banded report over one dataset (rows in the dataset's order, read
// without moving its cursor). Owns its bands, groups and elements; observes
// the dataset.
//
// A page holds, top to bottom: the page header (also on the first page
// unless printFirstPageHeader is off), the title (first page only), the
// column header, the group headers, detail lines and group footers of the
// rows that fit, the summary after the last row; the page footer sits at the
// bottom of every page (the last one too unless printLastPageFooter is off).
// A new page repeats the group headers marked repeatHeader. Without a dataset
// or rows the report prints one page of its frame, or none with printIfEmpty
// off.
//
// generate() runs beforePrint, prepares the elements (fields bound, pictures
// loaded), and lays out every page first, so that "page x of y" is known
// when the first page is drawn.
class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title = QStringLiteral("Visualização");
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    db::Query* dataSet = nullptr;      // not owned
    bool printIfEmpty = true;
    bool printFirstPageHeader = true;
    bool printLastPageFooter = true;
    std::function<void()> beforePrint;

    // The band of that kind, created (empty, 0 high) on first use. Group
    // headers and footers belong to their groups.
    Band& band(BandKind kind);
    Band* findBand(BandKind kind) const;
    Group& addGroup(const QString& fieldName);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }
    // An element of any band by name, or nullptr.
    Element* findElement(const QString& name) const;

    QSizeF paperSize() const; // millimetres, oriented
    double printableWidth() const;
    double printableHeight() const;
    int rowCount() const;

    std::shared_ptr<const Document> generate();

private:
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
};

} // namespace report
