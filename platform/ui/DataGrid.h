#pragma once

#include "ui/GridColumn.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QMenu;
class QTreeView;

namespace db {
class Query;
}

namespace ui {

class DataSource;

namespace Internal {
class GridModel;
class GridView;
class GridFooter;
class GridDelegate;
} // namespace Internal

// Colours of one data row; an invalid colour keeps the palette's.
struct RowColors {
    QColor text;
    QColor background;
};

// The data grid: a tree view over a query, one row per record, no widget per
// row. Owns its columns and bands (master level and optional detail level),
// its model and its view; observes the query (and the detail query) through a
// data source, and owns neither. Starts read-only (editing off).
//
// What it shows: columns bound to fields (title, width, display format,
// alignment, visible, read-only, hidden-but-present), check-box columns,
// bands above the column headers, grouping by one column (groups in ascending
// order of their value, rows in query order inside a group; expansion kept
// across reopen by group value), a footer row and group footer rows with
// summaries, detail rows under a master row linked on key fields, row
// colours from a callback.
//
// Focus: the focused record follows the query's current row and moves it
// (a record inside a collapsed group is stood for by its group row, unless it
// is being inserted: then its group opens); the focused column is the view's
// current column. Left collapses and Right expands the focused group or
// master row; on other rows they move the focused column. A double click on
// a group row opens or closes it.
//
// Editing: with editing on, cells of columns that are not read-only (and
// whose field is not read-only) can be edited; a typed text goes through the
// column's validate handler and then into the field (edit, set, and with
// immediate post on, post). A click or Space on a check box writes the
// checked or unchecked value and posts at once, whatever immediate post says.
// Failures go to the handler guard; a refused check-box post is cancelled.
//
// Events: valueChanged(column, row) after a cell's value was written,
// headerClicked(column, sortState) with the column's sort state before the
// click (the grid then toggles it: none/descending -> ascending -> descending;
// it never reorders rows itself), doubleClicked(row) on a data row,
// focusedRecordChanged(row), focusedColumnChanged(column), exited() when the
// focus leaves the grid for another control.
//
// Not supported: sorting rows in the view, grouping by several columns,
// editing detail rows, deleting rows from the keyboard, moving columns by
// dragging.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The grid that a widget belongs to (the grid itself, its view, an
    // editor of a cell ...), or nullptr.
    static DataGrid* fromWidget(QWidget* widget);

    // ------------------------------------------------------------ data
    // The grid shows the query of its data source and follows its
    // notifications; nothing is shown while the source is disabled.
    void setDataSource(DataSource* source); // not owned
    DataSource* dataSource() const;
    // Shows a query through a data source of the grid's own.
    void setQuery(db::Query* query); // not owned; nullptr = none
    db::Query* query() const;

    // ------------------------------------------------------------ columns
    GridLevel& master() { return *m_master; }
    GridColumn& addColumn(const QString& fieldName, const QString& title = {}, int width = 0);
    GridBand& addBand(const QString& title, int width = 0);
    int columnCount() const { return m_master->columnCount(); }
    GridColumn& column(int index) const { return m_master->column(index); }
    GridColumn* columnByField(const QString& fieldName) const { return m_master->columnByField(fieldName); }
    // Columns fill the grid's width in proportion to their widths.
    void setAutoWidth(bool on);
    bool autoWidth() const { return m_autoWidth; }

    // ------------------------------------------------------------ master-detail
    // Detail rows come from a second query: those whose detailKeys values equal
    // the master row's masterKeys values (compared as texts; null matches
    // null). Returns the detail level to add columns and bands to.
    GridLevel& setDetail(DataSource* detail, const QStringList& masterKeys, const QStringList& detailKeys);
    GridLevel& setDetail(db::Query* detail, const QStringList& masterKeys, const QStringList& detailKeys);
    void clearDetail();
    GridLevel* detail() const;
    DataSource* detailSource() const;
    // Detail query rows under a master row, in the detail query's order.
    QList<int> detailRows(int masterRow) const;
    void setMasterExpanded(int row, bool expanded);
    bool isMasterExpanded(int row) const;

    // ------------------------------------------------------------ grouping
    // Groups start collapsed, except those whose value was open before (a
    // reopen keeps them); -1 = no grouping.
    void setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }
    QVariantList groupValues() const; // in display order
    void setGroupExpanded(const QVariant& value, bool expanded);
    bool isGroupExpanded(const QVariant& value) const;
    void expandAll(); // every group
    void collapseAll();
    void setGroupFooterVisible(bool visible);
    bool groupFooterVisible() const { return m_groupFooter; }

    // ------------------------------------------------------------ summaries
    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    // The footer summary of a column as shown ("" when the column has none).
    QString footerText(int column) const;
    QVariant footerValue(int column) const;
    QString groupFooterText(const QVariant& groupValue, int column) const;
    QVariant groupFooterValue(const QVariant& groupValue, int column) const;

    // ------------------------------------------------------------ rows
    // Query rows of the data rows as shown, top to bottom; rows inside
    // collapsed groups are left out.
    QList<int> displayedRows() const;
    // A cell's value and text, also for hidden columns.
    QVariant value(int row, int column) const;
    QString displayText(int row, int column) const;
    bool isChecked(int row, int column) const;
    // Writes the checked or unchecked value as a click on the check box does.
    void setChecked(int row, int column, bool checked);

    // ------------------------------------------------------------ focus
    int focusedRecord() const;      // query row, -1 on a group row or when empty
    void setFocusedRecord(int row); // moves the query too
    int focusedColumn() const { return m_focusedColumn; }
    void setFocusedColumn(int column);
    // Next shown column, wrapping from the last to the first.
    void focusNextColumn();
    void focusPriorColumn();
    // Left/Right on the focused row: a group or a master row with details.
    void collapseFocused();
    void expandFocused();

    // ------------------------------------------------------------ editing
    void setEditing(bool on); // "editing off/on" of the view
    bool editing() const { return m_editing; }
    void setImmediatePost(bool on) { m_immediatePost = on; }
    bool immediatePost() const { return m_immediatePost; }
    // Ends a cell edit in progress, writing its text.
    void commitEdit();

    // ------------------------------------------------------------ look
    using RowStyler = std::function<void(int row, bool selected, RowColors& colors)>;
    void setRowStyler(RowStyler styler);
    const RowStyler& rowStyler() const { return m_rowStyler; }
    // The header's context menu for a column (-1: none), owned by the caller:
    // expand/collapse all groups, fit one or all column widths. Its texts
    // follow the grid texts of the session (ui/GridTexts.h).
    QMenu* headerMenu(int column);

    void setSortOrder(int column, SortOrder order); // the header's indicator; others go to none
    SortOrder sortOrder(int column) const;

    QTreeView* view() const;
    QAbstractItemModel* model() const;
    // The model index of a data row's cell (for code that works on the view),
    // and where it is drawn in the view's viewport (empty when not shown).
    QModelIndex index(int row, int column) const;
    QRect cellRect(int row, int column) const;

signals:
    void valueChanged(int column, int row);
    void headerClicked(int column, ui::SortOrder sortState);
    void doubleClicked(int row);
    void focusedRecordChanged(int row);
    void focusedColumnChanged(int column);
    void exited();

private:
    friend class Internal::GridModel;
    friend class Internal::GridView;
    friend class Internal::GridDelegate;
    void levelChanged(bool detail, int what);
    void applyLayout();
    void syncFromQuery();
    void onModelReset();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onHeaderClicked(int section);
    void onUserResize(int section, int oldSize, int newSize);
    void onExpansion(const QModelIndex& index, bool expanded);
    void onFocusChanged(QWidget* old, QWidget* now);
    void restoreExpansion();
    bool moveQueryTo(int row);
    bool writeValue(int row, int column, const QVariant& value, bool post, bool cancelOnFailure);
    bool writeText(int row, int column, QString text);
    bool cellEditable(int row, int column) const;
    void runButton(int column);
    bool styleRow(int row, bool selected, RowColors& colors) const;
    void moveFocusedColumn(int step, bool wrap);
    QModelIndexList groupIndexes() const;

    std::unique_ptr<GridLevel> m_master;
    std::unique_ptr<GridLevel> m_detail;
    QPointer<DataSource> m_source;       // not owned
    QPointer<DataSource> m_detailSource; // not owned
    DataSource* m_ownSource = nullptr;   // for setQuery
    DataSource* m_ownDetailSource = nullptr;
    QStringList m_masterKeys;
    QStringList m_detailKeys;
    Internal::GridModel* m_model = nullptr;
    Internal::GridView* m_view = nullptr;
    Internal::GridFooter* m_footer = nullptr;
    int m_groupColumn = -1;
    bool m_groupFooter = false;
    bool m_footerVisible = false;
    bool m_autoWidth = false;
    bool m_editing = false;
    bool m_immediatePost = false;
    int m_focusedColumn = -1;
    int m_focusedRecord = -1;
    bool m_syncing = false;
    bool m_layingOut = false; // section sizes change by our hand
    RowStyler m_rowStyler;
    mutable bool m_stylerFailed = false;
    QSet<QString> m_expandedGroups;  // keys of expanded groups, kept across reopen
    QSet<QString> m_expandedMasters; // link keys of expanded master rows
    QMetaObject::Connection m_currentConnection;
};

} // namespace ui
