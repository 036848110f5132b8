#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace ui {
class DataGrid;
class GridLevel;
} // namespace ui

namespace ui::Internal {

class GridModel;

// Column header of a grid: one row of column titles, with a second row of
// band titles above it when the level has bands. Clicks on the band row do
// nothing.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(const GridLevel* level, QWidget* parent);

    int bandHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool inBandRow(const QPoint& pos) const;
    int baseHeight() const;

    const GridLevel* m_level; // not owned
    bool m_pressedInBands = false;
};

// Paints data cells: row colours from the grid's styler, check boxes centred,
// and the editor with its button.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(DataGrid* grid, GridModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* currentEditor() const { return m_editor; }

    QRect checkRect(const QStyleOptionViewItem& option) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void applyRowColors(QStyleOptionViewItem& option, const QModelIndex& index) const;

    DataGrid* m_grid;   // not owned
    GridModel* m_model; // not owned
    mutable QPointer<QWidget> m_editor;
    mutable int m_editorColumn = -1;
};

// The tree view of a grid: paints group, group footer and detail rows itself
// across the row, and turns Left/Right into collapse/expand.
class GridView : public QTreeView {
    Q_OBJECT
public:
    GridView(DataGrid* grid, GridModel* model, QWidget* parent);

    GridHeader* gridHeader() const { return m_header; }
    GridDelegate* gridDelegate() const { return m_delegate; }
    // Expands or collapses many rows with a single relayout.
    void setExpandedBulk(const QModelIndexList& indexes, bool expanded);
    void applyWidths();
    int treeIndent() const; // indentation in the tree column of a data row
    int firstShownColumn() const;
    void commitPendingEdit();
    void refreshGeometry() { updateGeometries(); }
    QModelIndex moveCursorPublic(CursorAction action) { return moveCursor(action, Qt::NoModifier); }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

protected slots:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void drawSpanningRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void drawDetailRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int kind) const;
    int depthOf(const QModelIndex& index) const;

    DataGrid* m_grid;   // not owned
    GridModel* m_model; // not owned
    GridHeader* m_header;
    GridDelegate* m_delegate;
    bool m_applyingWidths = false;
    QWidget* m_committing = nullptr; // the editor whose text is being written

    friend class ui::DataGrid;
};

// The footer row under the view: the footer summaries of the columns.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(DataGrid* grid, GridModel* model, GridView* view, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;   // not owned
    GridModel* m_model; // not owned
    GridView* m_view;   // not owned
};

} // namespace ui::Internal
