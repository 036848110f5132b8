#pragma once

#include "report/Element.h"

#include <functional>
#include <memory>
#include <vector>

namespace report {

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// A horizontal strip of a page with its elements (owned). The width is the
// page's printable width; elements are placed relative to the band's top-left
// corner. A band never splits across pages.
//
// printIf runs while pages are laid out (for detail, group and summary bands
// with their row): false leaves the band out and takes no space.
// beforePrint runs each time the band is drawn, before its elements (page
// images are drawn on demand, so it may run more than once per page).
class Band {
public:
    Band(BandKind kind, double height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return m_kind; }
    double height; // millimetres
    bool enabled = true;
    std::function<bool(const PrintContext&)> printIf;
    std::function<void(const PrintContext&)> beforePrint;

    template <class E, class... Args> E& add(Args&&... args)
    {
        auto e = std::make_unique<E>(std::forward<Args>(args)...);
        E& ref = *e;
        m_elements.push_back(std::move(e));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }
    Element* find(const QString& name) const;
    // Removes and frees the element; false when it is not on this band.
    bool remove(const Element* element);
    // The right edge of the rightmost element (0 when empty).
    double contentRight() const;
    // Whether some element grows with its text; then heightAt measures the row.
    bool stretches() const;
    double heightAt(const PrintContext& context) const;

    void prepare(const Report& report);
    void draw(Canvas& canvas, const PrintContext& context) const;

private:
    BandKind m_kind;
    std::vector<std::unique_ptr<Element>> m_elements;
};

// A grouping of consecutive rows with the same key: a header printed before
// the group's first row, a footer after its last. The key is the value of
// fieldName, or what key returns for a row when set.
struct Group {
    QString fieldName;
    std::function<QVariant(int row)> key;
    std::unique_ptr<Band> header; // optional
    std::unique_ptr<Band> footer; // optional
    bool repeatHeader = false;    // header again at the top of each page the group continues on
    bool keepTogether = false;    // start the group on a new page when it would split and fits on one
    bool startNewPage = false;    // every group but the first on a new page

    Band& addHeader(double height);
    Band& addFooter(double height);
};

} // namespace report
