/*
 * Treats the elements of a report band as one unit: finds and removes them, measures how tall they
 * make the band at a row, prepares them and draws them. They are drawn in the order they were
 * added, so later ones paint over earlier ones.
 */
#include "report/Band.h"

#include <algorithm>

namespace report {

Band::Band(BandKind kind, double height_)
    : height(height_)
    , m_kind(kind)
{
}

Element* Band::find(const QString& name) const
{
    for (const auto& e : m_elements)
        if (e->name.compare(name, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

bool Band::remove(const Element* element)
{
    auto it = std::find_if(m_elements.begin(), m_elements.end(), [&](const auto& e) { return e.get() == element; });
    if (it == m_elements.end())
        return false;
    m_elements.erase(it);
    return true;
}

double Band::contentRight() const
{
    double r = 0;
    for (const auto& e : m_elements)
        r = std::max(r, e->rect.right());
    return r;
}

bool Band::stretches() const
{
    return std::any_of(m_elements.begin(), m_elements.end(),
                       [](const auto& e) { return e->visible && e->stretches(); });
}

// Growth is what a text needs beyond its own rectangle, and the largest one counts: a 10 mm band
// with a 5 mm text needing 12 mm becomes 17 mm, keeping the space below.
double Band::heightAt(const PrintContext& context) const
{
    double h = height;
    for (const auto& e : m_elements)
        if (e->visible && e->stretches())
            h = std::max(h, height + e->neededHeight(context) - e->rect.height());
    return h;
}

void Band::prepare(const Report& report)
{
    for (const auto& e : m_elements)
        e->prepare(report);
}

void Band::draw(Canvas& canvas, const PrintContext& context) const
{
    // Runs before visible is read, so the hook can still hide an element.
    if (beforePrint)
        beforePrint(context);
    for (const auto& e : m_elements)
        if (e->visible)
            e->draw(canvas, context);
}

// A second call frees the previous header; references to it dangle.
Band& Group::addHeader(double height)
{
    header = std::make_unique<Band>(BandKind::GroupHeader, height);
    return *header;
}

Band& Group::addFooter(double height)
{
    footer = std::make_unique<Band>(BandKind::GroupFooter, height);
    return *footer;
}

} // namespace report
