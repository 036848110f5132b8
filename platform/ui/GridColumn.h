#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class DataGrid;
class GridLevel;

enum class SortOrder { None, Ascending, Descending };

// Summaries of a column over the rows of the view (footer) or of a group
// (group footer). Count counts rows; the others skip nulls and non-numbers.
enum class SummaryKind { None, Sum, Count, Min, Max, Average };

// One column of a grid level, bound to a field of the level's query by name.
// Owned by its level; references stay valid until the level is cleared.
// Setters return the column so that settings can be chained.
class GridColumn {
public:
    int index() const { return m_index; }
    GridLevel& level() const { return *m_level; }

    const QString& fieldName() const { return m_fieldName; }
    GridColumn& setFieldName(const QString& name);
    const QString& title() const { return m_title; }
    GridColumn& setTitle(const QString& title);
    int width() const { return m_width; }
    GridColumn& setWidth(int width);
    // Display format for numbers (",0.000") and dates ("dd/mm/yyyy"); empty =
    // the field's own display format.
    const QString& displayFormat() const { return m_displayFormat; }
    GridColumn& setDisplayFormat(const QString& format);
    // Set alignment, or by the field's kind when none was set: numbers right,
    // check boxes centred, the rest left.
    Qt::Alignment alignment() const { return m_alignment; }
    GridColumn& setAlignment(Qt::Alignment alignment);
    // A hidden column is still present: its values can be read through the grid.
    bool isVisible() const { return m_visible; }
    GridColumn& setVisible(bool visible);
    bool isReadOnly() const { return m_readOnly; }
    GridColumn& setReadOnly(bool readOnly);
    int band() const { return m_band; } // -1 = no band
    GridColumn& setBand(int band);

    // A check box shows checked when the value's text equals the checked
    // value's text ("1" matches 1 and 1.0); null and anything else is unchecked.
    bool isCheckBox() const { return m_checkBox; }
    GridColumn& setCheckBox(const QVariant& checkedValue = QStringLiteral("1"),
                            const QVariant& uncheckedValue = QStringLiteral("0"));
    const QVariant& checkedValue() const { return m_checked; }
    const QVariant& uncheckedValue() const { return m_unchecked; }

    SummaryKind footerSummary() const { return m_footerKind; }
    const QString& footerFormat() const { return m_footerFormat; }
    // format: a FormatFloat pattern ("Total:,0"); empty = the column's format.
    GridColumn& setFooterSummary(SummaryKind kind, const QString& format = {});
    SummaryKind groupSummary() const { return m_groupKind; }
    const QString& groupFormat() const { return m_groupFormat; }
    GridColumn& setGroupSummary(SummaryKind kind, const QString& format = {});

    // Editor button ("..." in the cell editor; F3 on the cell or in its
    // editor runs it too). Empty = no button.
    GridColumn& setButtonClick(std::function<void()> handler);
    const std::function<void()>& buttonClick() const { return m_buttonClick; }
    // Runs with the typed text before it is written to the field; it may
    // change the text or write the field itself. Throwing refuses the text.
    GridColumn& setValidate(std::function<void(QString& text)> handler);
    const std::function<void(QString&)>& validate() const { return m_validate; }

    SortOrder sortOrder() const { return m_sortOrder; }
    GridColumn& setSortOrder(SortOrder order);

private:
    friend class GridLevel;
    friend class DataGrid;
    GridColumn(GridLevel* level, int index, QString fieldName, QString title, int width);
    void changed(int what);

    GridLevel* m_level; // not owned
    int m_index;
    QString m_fieldName;
    QString m_title;
    int m_width;
    QString m_displayFormat;
    Qt::Alignment m_alignment;
    bool m_visible = true;
    bool m_readOnly = false;
    int m_band = -1;
    bool m_checkBox = false;
    QVariant m_checked;
    QVariant m_unchecked;
    SummaryKind m_footerKind = SummaryKind::None;
    QString m_footerFormat;
    SummaryKind m_groupKind = SummaryKind::None;
    QString m_groupFormat;
    std::function<void()> m_buttonClick;
    std::function<void(QString&)> m_validate;
    SortOrder m_sortOrder = SortOrder::None;
};

// A band: a title over a run of adjacent columns. A band with a width spreads
// it over its visible columns in proportion to their widths; a hidden band
// hides its columns.
class GridBand {
public:
    int index() const { return m_index; }
    const QString& title() const { return m_title; }
    GridBand& setTitle(const QString& title);
    int width() const { return m_width; } // 0 = the sum of its columns
    GridBand& setWidth(int width);
    bool isVisible() const { return m_visible; }
    GridBand& setVisible(bool visible);

private:
    friend class GridLevel;
    friend class DataGrid;
    GridBand(GridLevel* level, int index, QString title, int width);

    GridLevel* m_level; // not owned
    int m_index;
    QString m_title;
    int m_width;
    bool m_visible = true;
};

// The columns and bands of one level of a grid: the master rows, or the
// detail rows of a master-detail grid. Owned by the grid.
class GridLevel {
public:
    enum Change { Layout = 1, Texts = 2, Fields = 4, Summaries = 8 };

    // A null title is the field's name; an empty one shows no title.
    GridColumn& addColumn(const QString& fieldName, const QString& title = {}, int width = 0);
    GridBand& addBand(const QString& title, int width = 0);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    GridColumn& column(int index) const;                       // fails when out of range
    GridColumn* columnByField(const QString& fieldName) const; // name without case
    int bandCount() const { return static_cast<int>(m_bands.size()); }
    GridBand& band(int index) const;
    bool hasBands() const { return !m_bands.empty(); }
    // A column is shown when it is visible and its band, if any, is visible.
    bool isColumnShown(int index) const;
    void clear();

private:
    friend class DataGrid;
    friend class GridColumn;
    friend class GridBand;
    explicit GridLevel(std::function<void(int change)> notify);
    void changed(int what);

    std::function<void(int)> m_notify;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<std::unique_ptr<GridBand>> m_bands;
};

} // namespace ui
