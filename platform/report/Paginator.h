#pragma once

#include "report/Report.h"

#include <QVariant>

#include <vector>

namespace report {

// Lays out the bands of a report on pages (Report::generate's second step).
// Internal to the engine.
class Paginator {
public:
    Paginator(const Report& report, Document& document);
    void run();

private:
    bool prints(const Band* band, int row, int firstRow) const;
    QVariant key(int group, int row) const;
    double groupHeight(int group, int row) const;
    void newPage();
    void closePage(bool last);
    // The band's height at that row (more when a text of it stretches).
    double heightOf(const Band* band, int row, int firstRow, quint8 flags) const;
    void place(const Band* band, int row, int firstRow, quint8 flags, double height);
    void place(const Band* band, int row, int firstRow, quint8 flags)
    {
        place(band, row, firstRow, flags, heightOf(band, row, firstRow, flags));
    }
    bool pageEmpty() const { return m_y <= m_bodyTop; }
    void makeRoom(double height);
    void openGroup(int group, int row);
    void closeGroup(int group, int lastRow);

    const Report& m_report;
    Document& m_doc;
    std::vector<const Group*> m_groups;
    std::vector<int> m_keyField;
    std::vector<QVariant> m_keys;
    std::vector<int> m_groupStart;
    const Band* m_detail = nullptr;
    const Band* m_footer = nullptr;
    int m_rows = 0;
    int m_open = 0; // groups open, outermost first
    int m_currentRow = -1;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_bottom = 0;
    bool m_firstDetailOnPage = true;
};

} // namespace report
