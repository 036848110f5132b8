/*
 * Splits a report into pages by walking its rows once and recording a Placement for each band that
 * prints. m_y is the next free position on the page, m_bodyTop the place where the body begins and
 * m_bottom the limit above the page footer. For each row, run closes the groups that ended, opens
 * the new ones and places the detail band; a step that lacks room calls newPage, which finishes
 * the old page and repeats the headers. Nothing is drawn here. A Paginator serves one run, because
 * run appends to its group lists.
 */
#include "report/Paginator.h"

#include "db/Query.h"

#include <algorithm>

namespace report {
namespace {

bool usable(const Band* band)
{
    return band && band->enabled;
}

// Tolerance in millimetres, so that rounding in the summed heights does not push a band that fits
// exactly onto a new page.
constexpr double epsilon = 1e-6;

} // namespace

Paginator::Paginator(const Report& report, Document& document)
    : m_report(report)
    , m_doc(document)
{
}

// The context holds only the report and the rows; page and pageCount are still 0 here, so a
// printIf cannot decide by page number.
bool Paginator::prints(const Band* band, int row, int firstRow) const
{
    if (!usable(band))
        return false;
    if (!band->printIf)
        return true;
    PrintContext ctx;
    ctx.report = &m_report;
    ctx.row = row;
    ctx.firstRow = firstRow;
    return band->printIf(ctx);
}

QVariant Paginator::key(int group, int row) const
{
    const Group& g = *m_groups[group];
    if (g.key)
        return g.key(row);
    return m_report.dataSet->valueAt(row, m_keyField[group]);
}

// Adds up declared heights for the rows from this one on that share the key. With an 8 mm header,
// two 5 mm details and a 6 mm footer the result is 24 mm.
double Paginator::groupHeight(int group, int row) const
{
    const QVariant k = key(group, row);
    double h = 0;
    for (int g = group; g < int(m_groups.size()); ++g)
        if (usable(m_groups[g]->header.get()))
            h += m_groups[g]->header->height;
    for (int r = row; r < m_rows && key(group, r) == k; ++r) {
        if (r > row)
            for (int g = group + 1; g < int(m_groups.size()); ++g)
                if (key(g, r) != key(g, r - 1)) {
                    // A change at level g also ends and restarts the levels inside it, so each of
                    // them adds another header and footer.
                    for (int i = g; i < int(m_groups.size()); ++i) {
                        if (usable(m_groups[i]->header.get()))
                            h += m_groups[i]->header->height;
                        if (usable(m_groups[i]->footer.get()))
                            h += m_groups[i]->footer->height;
                    }
                    break;
                }
        if (usable(m_detail))
            h += m_detail->height;
    }
    for (int g = group; g < int(m_groups.size()); ++g)
        if (usable(m_groups[g]->footer.get()))
            h += m_groups[g]->footer->height;
    return h;
}

double Paginator::heightOf(const Band* band, int row, int firstRow, quint8 flags) const
{
    if (!band->stretches())
        return band->height;
    PrintContext ctx;
    ctx.report = &m_report;
    ctx.row = row;
    ctx.firstRow = firstRow;
    ctx.firstOnPage = flags & Placement::FirstOnPage;
    ctx.newGroup = flags & Placement::NewGroup;
    ctx.reprinted = flags & Placement::Reprinted;
    return band->heightAt(ctx);
}

void Paginator::place(const Band* band, int row, int firstRow, quint8 flags, double height)
{
    // A stretched band taller than the page is cut at the page's foot.
    if (height > band->height && band->kind() != BandKind::PageFooter && m_y + height > m_bottom)
        height = std::max(band->height, m_bottom - m_y);
    m_doc.m_placements.push_back(Placement{band, row, firstRow, m_y, height, flags});
    m_y += height;
}

void Paginator::closePage(bool last)
{
    if (m_doc.m_pageStart.empty() || !usable(m_footer) || (last && !m_report.printLastPageFooter))
        return;
    // The footer sits at the foot of the page, wherever the body ended.
    m_y = m_report.printableHeight() - m_footer->height;
    place(m_footer, -1, -1, 0);
}

void Paginator::newPage()
{
    // Must come before the new start index is recorded, or the old page's footer would belong to
    // the new page. On the first call there is no page yet and closePage does nothing.
    closePage(false);
    m_doc.m_pageStart.push_back(m_doc.m_placements.size());
    const bool first = m_doc.m_pageStart.size() == 1;
    m_y = 0;
    const Band* header = m_report.findBand(BandKind::PageHeader);
    if (usable(header) && (!first || m_report.printFirstPageHeader))
        place(header, -1, -1, 0);
    const Band* title = m_report.findBand(BandKind::Title);
    if (first && usable(title))
        place(title, -1, -1, 0);
    const Band* columns = m_report.findBand(BandKind::ColumnHeader);
    if (usable(columns))
        place(columns, -1, -1, 0);
    for (int g = 0; g < m_open; ++g) {
        const Band* h = m_groups[g]->header.get();
        if (m_groups[g]->repeatHeader && prints(h, m_currentRow, m_groupStart[g]))
            place(h, m_currentRow, m_groupStart[g], Placement::Reprinted);
    }
    // Set after the repeated headers, so a page holding only those still counts as empty.
    m_bodyTop = m_y;
    m_firstDetailOnPage = true;
}

// On an empty page the band is placed even if it is too tall, since another page would give it no
// more room.
void Paginator::makeRoom(double height)
{
    if (m_y + height > m_bottom + epsilon && !pageEmpty())
        newPage();
}

void Paginator::openGroup(int group, int row)
{
    const Group& g = *m_groups[group];
    m_keys[group] = key(group, row);
    m_groupStart[group] = row;
    if (g.startNewPage && row > 0 && !pageEmpty())
        newPage();
    if (g.keepTogether) {
        const double h = groupHeight(group, row);
        // Breaks only if the group fits on a page at all: with m_bodyTop 30, m_bottom 270 and m_y
        // 250, a 50 mm group moves to a new page, while one of 260 mm starts here.
        if (h <= m_bottom - m_bodyTop && m_y + h > m_bottom + epsilon && !pageEmpty())
            newPage();
    }
    const Band* header = g.header.get();
    if (prints(header, row, row)) {
        // A header never stays alone at the foot of a page.
        const double next = prints(m_detail, row, -1) ? heightOf(m_detail, row, -1, Placement::NewGroup) : 0;
        makeRoom(heightOf(header, row, row, Placement::NewGroup) + next);
        place(header, row, row, Placement::NewGroup);
    }
    // Counted as open only now, so a page break made for this header does not also repeat it.
    m_open = group + 1;
}

void Paginator::closeGroup(int group, int lastRow)
{
    const Band* footer = m_groups[group]->footer.get();
    // Closed before room is made, so a page started for the footer does not repeat this group's
    // header.
    m_open = group;
    if (prints(footer, lastRow, m_groupStart[group])) {
        makeRoom(heightOf(footer, lastRow, m_groupStart[group], 0));
        place(footer, lastRow, m_groupStart[group], 0);
    }
}

void Paginator::run()
{
    m_rows = m_report.rowCount();
    if (m_rows == 0 && !m_report.printIfEmpty)
        return;
    for (const auto& g : m_report.groups()) {
        m_groups.push_back(g.get());
        m_keyField.push_back(g->key || !m_report.dataSet || !m_report.dataSet->isActive()
                                 ? -1
                                 : m_report.dataSet->fieldByName(g->fieldName).index());
    }
    const int n = int(m_groups.size());
    m_keys.assign(n, QVariant());
    m_groupStart.assign(n, -1);
    m_detail = m_report.findBand(BandKind::Detail);
    m_footer = m_report.findBand(BandKind::PageFooter);
    // The footer's height is reserved on each page, including a last page that prints none.
    m_bottom = m_report.printableHeight() - (usable(m_footer) ? m_footer->height : 0);
    newPage();

    for (int row = 0; row < m_rows; ++row) {
        m_currentRow = row;
        int changed = n;
        if (row == 0) {
            changed = 0;
        } else {
            for (int g = 0; g < n; ++g)
                if (key(g, row) != m_keys[g]) {
                    changed = g;
                    break;
                }
            // changed is the outermost group with a new key; it and all groups inside it restart.
            // With three groups and changed 1, groups 2 and 1 close, then 1 and 2 open. When
            // changed equals n, nothing closes or opens.
            for (int g = n - 1; g >= changed; --g)
                closeGroup(g, row - 1);
        }
        for (int g = changed; g < n; ++g)
            openGroup(g, row);
        if (prints(m_detail, row, -1)) {
            quint8 flags = changed < n ? Placement::NewGroup : 0;
            if (m_firstDetailOnPage)
                flags |= Placement::FirstOnPage;
            double h = heightOf(m_detail, row, -1, flags);
            if (m_y + h > m_bottom + epsilon && !pageEmpty()) {
                newPage();
                flags |= Placement::FirstOnPage;
                // Measured again because FirstOnPage can make texts with repeat off print here,
                // and they may need more height.
                h = heightOf(m_detail, row, -1, flags);
            }
            place(m_detail, row, -1, flags, h);
            // Cleared only when a detail is placed, so rows left out by printIf do not use up the
            // first line.
            m_firstDetailOnPage = false;
        }
    }
    if (m_rows > 0)
        for (int g = n - 1; g >= 0; --g)
            closeGroup(g, m_rows - 1);
    const Band* summary = m_report.findBand(BandKind::Summary);
    if (prints(summary, -1, 0)) {
        makeRoom(heightOf(summary, -1, 0, 0));
        place(summary, -1, 0, 0);
    }
    closePage(true);
}

} // namespace report
