/*
 * Holds the settings of a grid's columns and bands and reports changes that affect the view to the
 * level's listener. A setter stores its value, then passes a mask of GridLevel::Change bits to
 * GridLevel::changed, which hands it to the callback given at construction; the bits tell the
 * listener how much to redo. The level owns columns and bands through unique_ptr, so their
 * addresses stay put while the vectors grow, and they point back to it without owning it.
 */
#include "ui/GridColumn.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ui {

namespace {
// Applies when the constructor gets a width of 0 or less. addColumn passes 0 by default, so a
// column added without a width is 80 wide.
constexpr int DefaultWidth = 80;
}

// ---------------------------------------------------------------- column

GridColumn::GridColumn(GridLevel* level, int index, QString fieldName, QString title, int width)
    : m_level(level)
    , m_index(index)
    , m_fieldName(std::move(fieldName))
    , m_title(std::move(title))
    , m_width(width > 0 ? width : DefaultWidth)
{
}

// A column has no listener of its own; the level's single callback serves its columns and bands
// alike.
void GridColumn::changed(int what)
{
    m_level->changed(what);
}

GridColumn& GridColumn::setFieldName(const QString& name)
{
    // Setting the same name again is ignored, which matters because GridModel answers the Fields
    // bit with a full rebuild.
    if (name != m_fieldName) {
        m_fieldName = name;
        changed(GridLevel::Fields);
    }
    return *this;
}

GridColumn& GridColumn::setTitle(const QString& title)
{
    if (title != m_title) {
        m_title = title;
        changed(GridLevel::Texts);
    }
    return *this;
}

GridColumn& GridColumn::setWidth(int width)
{
    // Clamped before the comparison, so asking for 0 on a column already 1 wide counts as no
    // change. Unlike in the constructor, 0 gives 1 here and not the default width.
    width = std::max(width, 1);
    if (width != m_width) {
        m_width = width;
        changed(GridLevel::Layout);
    }
    return *this;
}

GridColumn& GridColumn::setDisplayFormat(const QString& format)
{
    if (format != m_displayFormat) {
        m_displayFormat = format;
        // Summaries are included because a summary without a format of its own falls back to this
        // one.
        changed(GridLevel::Texts | GridLevel::Summaries);
    }
    return *this;
}

GridColumn& GridColumn::setAlignment(Qt::Alignment alignment)
{
    if (alignment != m_alignment) {
        m_alignment = alignment;
        changed(GridLevel::Texts);
    }
    return *this;
}

GridColumn& GridColumn::setVisible(bool visible)
{
    if (visible != m_visible) {
        m_visible = visible;
        changed(GridLevel::Layout);
    }
    return *this;
}

GridColumn& GridColumn::setReadOnly(bool readOnly)
{
    // Stored without a notification, so this call by itself refreshes nothing.
    m_readOnly = readOnly;
    return *this;
}

GridColumn& GridColumn::setBand(int band)
{
    // The number is not checked against the level's bands, so a column may name a band before that
    // band is added.
    if (band != m_band) {
        m_band = band;
        changed(GridLevel::Layout);
    }
    return *this;
}

GridColumn& GridColumn::setCheckBox(const QVariant& checkedValue, const QVariant& uncheckedValue)
{
    m_checkBox = true;
    m_checked = checkedValue;
    m_unchecked = uncheckedValue;
    // Sent without comparing old and new values, so a repeated call notifies again.
    changed(GridLevel::Texts);
    return *this;
}

GridColumn& GridColumn::setFooterSummary(SummaryKind kind, const QString& format)
{
    m_footerKind = kind;
    m_footerFormat = format;
    changed(GridLevel::Summaries | GridLevel::Layout);
    return *this;
}

GridColumn& GridColumn::setGroupSummary(SummaryKind kind, const QString& format)
{
    m_groupKind = kind;
    m_groupFormat = format;
    // The Summaries bit makes GridModel check whether group footer rows must appear or vanish,
    // which takes a rebuild.
    changed(GridLevel::Summaries | GridLevel::Layout);
    return *this;
}

GridColumn& GridColumn::setButtonClick(std::function<void()> handler)
{
    m_buttonClick = std::move(handler);
    return *this;
}

GridColumn& GridColumn::setValidate(std::function<void(QString&)> handler)
{
    m_validate = std::move(handler);
    return *this;
}

GridColumn& GridColumn::setSortOrder(SortOrder order)
{
    if (order != m_sortOrder) {
        m_sortOrder = order;
        // Texts alone: GridModel re-announces its headers, and the rows keep their places.
        changed(GridLevel::Texts);
    }
    return *this;
}

// ---------------------------------------------------------------- band

GridBand::GridBand(GridLevel* level, int index, QString title, int width)
    : m_level(level)
    , m_index(index)
    , m_title(std::move(title))
    , m_width(std::max(width, 0))
{
}

GridBand& GridBand::setTitle(const QString& title)
{
    if (title != m_title) {
        m_title = title;
        m_level->changed(GridLevel::Texts);
    }
    return *this;
}

GridBand& GridBand::setWidth(int width)
{
    // The floor is 0, not 1 as for a column, because 0 has a meaning here: the band takes its
    // width from its columns.
    width = std::max(width, 0);
    if (width != m_width) {
        m_width = width;
        m_level->changed(GridLevel::Layout);
    }
    return *this;
}

GridBand& GridBand::setVisible(bool visible)
{
    if (visible != m_visible) {
        m_visible = visible;
        m_level->changed(GridLevel::Layout);
    }
    return *this;
}

// ---------------------------------------------------------------- level

GridLevel::GridLevel(std::function<void(int)> notify)
    : m_notify(std::move(notify))
{
}

void GridLevel::changed(int what)
{
    // Calling an empty std::function would throw, so a level without a listener stays silent.
    if (m_notify)
        m_notify(what);
}

GridColumn& GridLevel::addColumn(const QString& fieldName, const QString& title, int width)
{
    // columnCount() is read before the push, so the stored index equals the position in m_columns.
    // Plain new is needed because the constructor is private and std::make_unique cannot reach it.
    m_columns.push_back(std::unique_ptr<GridColumn>(new GridColumn(this, columnCount(), fieldName,
                                                                   title.isNull() ? fieldName : title, width)));
    // Sent after the push, so the listener already finds the new column in the level.
    changed(Fields | Layout);
    return *m_columns.back();
}

GridBand& GridLevel::addBand(const QString& title, int width)
{
    m_bands.push_back(std::unique_ptr<GridBand>(new GridBand(this, bandCount(), title, width)));
    changed(Layout);
    return *m_bands.back();
}

GridColumn& GridLevel::column(int index) const
{
    if (index < 0 || index >= columnCount())
        throw std::out_of_range("grid column " + std::to_string(index) + " does not exist");
    return *m_columns[static_cast<size_t>(index)];
}

GridColumn* GridLevel::columnByField(const QString& fieldName) const
{
    // A linear search; when several columns share a field, the one added first wins. Null means no
    // match.
    for (const auto& c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

GridBand& GridLevel::band(int index) const
{
    if (index < 0 || index >= bandCount())
        throw std::out_of_range("grid band " + std::to_string(index) + " does not exist");
    return *m_bands[static_cast<size_t>(index)];
}

bool GridLevel::isColumnShown(int index) const
{
    const GridColumn& c = column(index);
    if (!c.isVisible())
        return false;
    // A band number outside the existing bands counts as no band, so such a column depends on its
    // own flag alone.
    if (c.band() >= 0 && c.band() < bandCount())
        return band(c.band()).isVisible();
    return true;
}

void GridLevel::clear()
{
    // Everything is destroyed before the notification, so the listener sees an empty level and
    // must not touch references it kept.
    m_columns.clear();
    m_bands.clear();
    changed(Fields | Layout);
}

} // namespace ui
