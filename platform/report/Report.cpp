/*
 * Keeps a report's bands and groups and lays them out into a Document. Lookups go through the
 * report's own bands first, then the header and footer of each group. generate() depends on its
 * order: the hook may still change the report, preparation then sees the final bands, and the
 * Paginator fills the document last.
 */
#include "report/Report.h"

#include "report/Paginator.h"

#include "db/Query.h"

namespace report {

const Placement* Document::pageEnd(int page) const
{
    // A page ends where the next one starts, and the last page ends with the vector. With starts
    // {0, 5} and 8 placements, page 0 is 0..4 and page 1 is 5..7.
    const size_t end = page + 1 < pageCount() ? m_pageStart[page + 1] : m_placements.size();
    return m_placements.data() + end;
}

Report::Report() = default;
Report::~Report() = default;

Band& Report::band(BandKind kind)
{
    if (Band* b = findBand(kind))
        return *b;
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    m_bands.push_back(std::make_unique<Band>(kind, 0));
    return *m_bands.back();
}

Band* Report::findBand(BandKind kind) const
{
    for (const auto& b : m_bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

Group& Report::addGroup(const QString& fieldName)
{
    m_groups.push_back(std::make_unique<Group>());
    m_groups.back()->fieldName = fieldName;
    return *m_groups.back();
}

Element* Report::findElement(const QString& name) const
{
    for (const auto& b : m_bands)
        if (Element* e = b->find(name))
            return e;
    for (const auto& g : m_groups) {
        if (g->header)
            if (Element* e = g->header->find(name))
                return e;
        if (g->footer)
            if (Element* e = g->footer->find(name))
                return e;
    }
    return nullptr;
}

QSizeF Report::paperSize() const
{
    const QSizeF s = QPageSize(pageSize).size(QPageSize::Millimeter);
    // A4 is 210 x 297 upright, so landscape gives 297 x 210.
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double Report::printableWidth() const
{
    return paperSize().width() - margins.left() - margins.right();
}

double Report::printableHeight() const
{
    return paperSize().height() - margins.top() - margins.bottom();
}

int Report::rowCount() const
{
    // A closed dataset counts as empty, so recordCount() is not asked of it.
    return dataSet && dataSet->isActive() ? dataSet->recordCount() : 0;
}

std::shared_ptr<const Document> Report::generate()
{
    if (beforePrint)
        beforePrint();
    for (const auto& b : m_bands)
        b->prepare(*this);
    for (const auto& g : m_groups) {
        if (g->header)
            g->header->prepare(*this);
        if (g->footer)
            g->footer->prepare(*this);
    }
    auto doc = std::make_shared<Document>();
    doc->printedAt = QDateTime::currentDateTime();
    doc->orientation = orientation;
    Paginator(*this, *doc).run();
    return doc;
}

} // namespace report
