/*
 * Joins a tree view, its model and a summary footer to a data source, keeping the view's current
 * cell and the query's record together. Query moves arrive in syncFromQuery(); user moves go from
 * onCurrentChanged() to moveQueryTo(), and m_syncing stops one direction from answering the other.
 * A model reset runs layout, expansion and synchronisation in that order. Open groups and masters
 * are remembered by key, as indexes do not survive a reset. Cell writes move the query, start an
 * edit, set the field and post if asked.
 */
#include "ui/DataGrid.h"

#include "ui/GridTexts.h"

#include <QMenu>

#include "db/Field.h"
#include "db/Query.h"
#include "ui/DataSource.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

using Internal::GridFooter;
using Internal::GridModel;
using Internal::GridView;
using Internal::NodeKind;

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The master and the detail level share one callback, told apart by its first argument. They
    // exist before the model and view, which read them.
    m_master.reset(new GridLevel([this](int what) { levelChanged(false, what); }));
    m_detail.reset(new GridLevel([this](int what) { levelChanged(true, what); }));
    m_model = new GridModel(this);
    m_view = new GridView(this, m_model, this);
    m_footer = new GridFooter(this, m_model, m_view, this);
    m_footer->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);

    // Rebuilding the model discards the view's expansion and current cell; onModelReset() puts
    // both back.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_model, &GridModel::summariesChanged, m_footer, qOverload<>(&QWidget::update));
    QHeaderView* header = m_view->header();
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::onUserResize);
    connect(header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& i) { onExpansion(i, true); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& i) { onExpansion(i, false); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const int row = m_model->queryRow(i);
        if (row >= 0)
            emit doubleClicked(row);
    });
    // Focus changes are watched application-wide, because leaving the grid shows as a move between
    // two widgets that may both be unknown to it.
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::onFocusChanged);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        // exec() returns once the menu is closed, and the pointer then deletes it; as a mere child
        // of the grid it would live on after each right-click.
        std::unique_ptr<QMenu> menu(headerMenu(header->logicalIndexAt(pos)));
        menu->exec(header->mapToGlobal(pos));
    });
    applyLayout();
}

QMenu* DataGrid::headerMenu(int column)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gridHeaderMenu"));
    QAction* expand = menu->addAction(gridText(GridText::ExpandAll), this, &DataGrid::expandAll);
    QAction* collapse = menu->addAction(gridText(GridText::CollapseAll), this, &DataGrid::collapseAll);
    // There is nothing to expand or collapse without a group column.
    expand->setEnabled(m_groupColumn >= 0);
    collapse->setEnabled(m_groupColumn >= 0);
    menu->addSeparator();
    QAction* fit =
        menu->addAction(gridText(GridText::BestFit), this, [this, column] { m_view->resizeColumnToContents(column); });
    // A click beside the last section gives column -1, which has no width to fit.
    fit->setEnabled(column >= 0);
    menu->addAction(gridText(GridText::BestFitAll), this, [this] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!m_view->isColumnHidden(c))
                m_view->resizeColumnToContents(c);
    });
    return menu;
}

DataGrid::~DataGrid()
{
    // The view and model read the levels: they go first, quietly.
    disconnect(qApp, nullptr, this, nullptr);
    // Stops a late modelReset from running onModelReset() on a grid that is being taken apart.
    m_model->disconnect(this);
    // Users go before what they use: the footer was given the view and the model, the view was
    // given the model.
    delete m_footer;
    delete m_view;
    delete m_model;
    // levelChanged(), applyLayout() and syncFromQuery() test these pointers and return, so a late
    // call finds nothing to touch.
    m_footer = nullptr;
    m_view = nullptr;
    m_model = nullptr;
}

DataGrid* DataGrid::fromWidget(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* grid = qobject_cast<DataGrid*>(widget))
            return grid;
    return nullptr;
}

QTreeView* DataGrid::view() const
{
    return m_view;
}

QAbstractItemModel* DataGrid::model() const
{
    return m_model;
}

QModelIndex DataGrid::index(int row, int column) const
{
    return m_model->indexOfRow(row, column);
}

QRect DataGrid::cellRect(int row, int column) const
{
    const QModelIndex i = m_model->indexOfRow(row, column);
    if (!i.isValid() || m_view->isColumnHidden(column))
        return {};
    // A row is on screen only if all its ancestors are open; one collapsed parent is enough for an
    // empty rectangle.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        if (!m_view->isExpanded(p))
            return {};
    return m_view->visualRect(i);
}

// ---------------------------------------------------------------- data

void DataGrid::setDataSource(DataSource* source)
{
    // Null is let through even when no source is set, so that clearing always reaches the model.
    if (m_source == source && source)
        return;
    // Without this the previous source's moves would go on calling syncFromQuery().
    disconnect(m_currentConnection);
    m_source = source;
    if (source)
        m_currentConnection = connect(source, &DataSource::currentChanged, this, &DataGrid::syncFromQuery);
    m_model->setSource(source);
}

void DataGrid::setQuery(db::Query* query)
{
    // Made on first use and kept, so later queries are swapped inside the same source and the grid
    // needs no new binding.
    if (!m_ownSource)
        m_ownSource = new DataSource(this);
    m_ownSource->setQuery(query);
    if (m_source != m_ownSource)
        setDataSource(m_ownSource);
}

DataSource* DataGrid::dataSource() const
{
    return m_source;
}

DataSource* DataGrid::detailSource() const
{
    return m_detailSource;
}

GridLevel* DataGrid::detail() const
{
    // The level object exists from the start, but it is reported only while a detail source is
    // set.
    return m_detailSource ? m_detail.get() : nullptr;
}

db::Query* DataGrid::query() const
{
    return m_source ? m_source->query() : nullptr;
}

// ---------------------------------------------------------------- columns

GridColumn& DataGrid::addColumn(const QString& fieldName, const QString& title, int width)
{
    return m_master->addColumn(fieldName, title, width);
}

GridBand& DataGrid::addBand(const QString& title, int width)
{
    return m_master->addBand(title, width);
}

void DataGrid::setAutoWidth(bool on)
{
    m_autoWidth = on;
    applyLayout();
}

void DataGrid::levelChanged(bool detail, int what)
{
    if (!m_model)
        return;
    if (detail) {
        // A change of the detail's fields alters the model's structure and needs a rebuild; for
        // other changes a repaint is enough.
        if (what & GridLevel::Fields)
            m_model->rebuild();
        else
            m_view->viewport()->update();
        return;
    }
    m_model->columnsChanged(what); // a rebuild lays the view out again
    // The flags in what can be combined; one of these three is enough to lay the view out again.
    if (what & (GridLevel::Layout | GridLevel::Texts | GridLevel::Summaries))
        applyLayout();
}

void DataGrid::applyLayout()
{
    if (!m_view)
        return;
    // Hiding columns and setting widths below makes the header report resizes, which
    // onUserResize() must not take for the user's.
    QScopedValueRollback layingOut(m_layingOut, true);
    m_view->setRootIsDecorated(m_model->isGrouped() || m_model->hasDetail());
    for (int c = 0; c < columnCount(); ++c)
        m_view->setColumnHidden(c, !m_master->isColumnShown(c));
    // Asked after the columns were hidden or shown, since the tree branches belong in the first
    // one still visible. A negative result means that none is.
    const int first = m_view->firstShownColumn();
    if (first >= 0)
        m_view->setTreePosition(first);
    m_view->applyWidths();

    // The first column with a sort order gets the indicator. If there is none, -1 removes it.
    int sorted = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (int c = 0; c < columnCount() && sorted < 0; ++c)
        if (column(c).sortOrder() != SortOrder::None) {
            sorted = c;
            order = column(c).sortOrder() == SortOrder::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
    m_view->header()->setSortIndicator(sorted, order);

    // The band row changes the header's height.
    m_view->header()->updateGeometry();
    m_view->refreshGeometry();
    m_view->header()->viewport()->update();
    m_view->viewport()->update();
    m_footer->setVisible(m_footerVisible);
    m_footer->update();

    // The focused column may have been removed or hidden, in which case the focus falls back to
    // the first shown column, or to none.
    if (m_focusedColumn < 0 || m_focusedColumn >= columnCount() || !m_master->isColumnShown(m_focusedColumn)) {
        const int before = m_focusedColumn;
        // Set before the current cell moves, so onCurrentChanged() sees no difference and the
        // column change is signalled once, below.
        m_focusedColumn = first;
        const QModelIndex cur = m_view->currentIndex();
        if (first >= 0 && m_model->kind(cur) == NodeKind::Data && cur.column() != first) {
            // The cell moves sideways in the same record, so the query must not be asked to move.
            QScopedValueRollback guard(m_syncing, true);
            m_view->selectionModel()->setCurrentIndex(cur.siblingAtColumn(first), QItemSelectionModel::NoUpdate);
        }
        if (before != m_focusedColumn)
            emit focusedColumnChanged(m_focusedColumn);
    }
}

void DataGrid::onUserResize(int section, int, int newSize)
{
    m_footer->update();
    // Only a user dragging a shown column's edge counts; hiding a column
    // also "resizes" it to nothing.
    if (m_layingOut || m_view->m_applyingWidths || m_autoWidth || section < 0 || section >= columnCount()
        || newSize <= 0 || m_view->isColumnHidden(section))
        return;
    // The user's width becomes the column's; a band with a width takes the new sum.
    const int tree = m_view->firstShownColumn();
    // The first shown column also holds the tree indent, which is not part of its own width. A
    // section of 120 with an indent of 20 is stored as 100, and never less than 1.
    const auto baseSize = [&](int c, int size) { return std::max(1, size - (c == tree ? m_view->treeIndent() : 0)); };
    GridColumn& col = column(section);
    const int b = col.band();
    // In a band with a width of its own every shown column is read again, so band and columns stay
    // in step: columns of 80 and 40 make a band of 120. The members are written directly, so no
    // layout runs during the drag.
    if (b >= 0 && b < m_master->bandCount() && m_master->band(b).width() > 0) {
        int sum = 0;
        for (int c = 0; c < columnCount(); ++c)
            if (column(c).band() == b && m_master->isColumnShown(c)) {
                column(c).m_width = baseSize(c, m_view->header()->sectionSize(c));
                sum += column(c).m_width;
            }
        m_master->band(b).m_width = sum;
    } else {
        col.m_width = baseSize(section, newSize);
    }
}

// Keeps at most one sorted column; an index outside the columns, such as -1, clears the order.
// This sets the mark in the header and moves no rows.
void DataGrid::setSortOrder(int col, SortOrder order)
{
    for (int c = 0; c < columnCount(); ++c)
        column(c).m_sortOrder = c == col ? order : SortOrder::None;
    applyLayout();
}

SortOrder DataGrid::sortOrder(int col) const
{
    return col >= 0 && col < columnCount() ? column(col).sortOrder() : SortOrder::None;
}

void DataGrid::onHeaderClicked(int section)
{
    if (section < 0 || section >= columnCount())
        return;
    const SortOrder before = column(section).sortOrder();
    // Listeners get the order from before the click, as the new one is set afterwards.
    emit headerClicked(section, before);
    // Checked again because a listener may have changed the columns. The order goes from none to
    // ascending, then switches between descending and ascending.
    if (section < columnCount())
        setSortOrder(section, before == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending);
}

// ---------------------------------------------------------------- detail

GridLevel& DataGrid::setDetail(DataSource* detail, const QStringList& masterKeys, const QStringList& detailKeys)
{
    m_masterKeys = masterKeys;
    m_detailKeys = detailKeys;
    m_detailSource = detail;
    // Emptied before the model gets its new source, so that restoreExpansion() cannot open masters
    // remembered for the previous detail.
    m_expandedMasters.clear();
    m_model->setDetailSource(detail);
    return *m_detail;
}

GridLevel& DataGrid::setDetail(db::Query* detail, const QStringList& masterKeys, const QStringList& detailKeys)
{
    // Same arrangement as in setQuery(): the grid's own source is made once and then given each
    // new query.
    if (!m_ownDetailSource)
        m_ownDetailSource = new DataSource(this);
    m_ownDetailSource->setQuery(detail);
    return setDetail(m_ownDetailSource, masterKeys, detailKeys);
}

void DataGrid::clearDetail()
{
    m_detailSource = nullptr;
    m_masterKeys.clear();
    m_detailKeys.clear();
    m_expandedMasters.clear();
    m_model->setDetailSource(nullptr);
}

QList<int> DataGrid::detailRows(int masterRow) const
{
    const std::vector<int>& rows = m_model->details(masterRow);
    return QList<int>(rows.begin(), rows.end());
}

void DataGrid::setMasterExpanded(int row, bool expanded)
{
    // Column 0 is used because child rows hang on the first column's index in the model.
    const QModelIndex i = m_model->indexOfRow(row, 0);
    if (!i.isValid() || !m_model->hasChildren(i))
        return;
    // The view's expanded and collapsed signals lead to onExpansion(), which remembers the state
    // for the next reset.
    if (expanded)
        m_view->expand(i);
    else
        m_view->collapse(i);
}

bool DataGrid::isMasterExpanded(int row) const
{
    const QModelIndex i = m_model->indexOfRow(row, 0);
    return i.isValid() && m_view->isExpanded(i);
}

// ---------------------------------------------------------------- grouping

void DataGrid::setGroupColumn(int col)
{
    // Any index outside the columns means no grouping.
    if (col < 0 || col >= columnCount())
        col = -1;
    if (col == m_groupColumn)
        return;
    m_groupColumn = col;
    // The remembered keys are values of the old group column and would mean nothing for the new
    // one.
    m_expandedGroups.clear();
    m_model->rebuild();
}

QVariantList DataGrid::groupValues() const
{
    QVariantList out;
    for (int g = 0; g < m_model->groupCount(); ++g)
        out << m_model->group(g).value;
    return out;
}

QModelIndexList DataGrid::groupIndexes() const
{
    QModelIndexList out;
    for (int g = 0; g < m_model->groupCount(); ++g)
        out << m_model->groupIndex(g);
    return out;
}

void DataGrid::setGroupExpanded(const QVariant& value, bool expanded)
{
    // The wish is noted before the group is looked up, so a group that is absent now opens when a
    // later rebuild brings it.
    const QString key = GridModel::keyOf(value);
    if (expanded)
        m_expandedGroups.insert(key);
    else
        m_expandedGroups.remove(key);
    const int g = m_model->findGroup(key);
    if (g < 0)
        return;
    if (expanded)
        m_view->expand(m_model->groupIndex(g));
    else
        m_view->collapse(m_model->groupIndex(g));
}

bool DataGrid::isGroupExpanded(const QVariant& value) const
{
    const QString key = GridModel::keyOf(value);
    const int g = m_model->findGroup(key);
    // For a group that is present the view decides; for an absent one the remembered wish answers.
    return g >= 0 ? m_view->isExpanded(m_model->groupIndex(g)) : m_expandedGroups.contains(key);
}

void DataGrid::expandAll()
{
    // The keys are noted as well as the view opened, so that the next rebuild finds the same
    // groups open.
    for (int g = 0; g < m_model->groupCount(); ++g)
        m_expandedGroups.insert(m_model->group(g).key);
    m_view->setExpandedBulk(groupIndexes(), true);
    // The query's record is shown now: it takes the focus from its group row.
    syncFromQuery();
}

void DataGrid::collapseAll()
{
    // Forgotten first; otherwise a later reset would open these groups again.
    m_expandedGroups.clear();
    m_view->setExpandedBulk(groupIndexes(), false);
}

void DataGrid::setGroupFooterVisible(bool visible)
{
    if (visible == m_groupFooter)
        return;
    m_groupFooter = visible;
    m_model->rebuild();
}

void DataGrid::onExpansion(const QModelIndex& index, bool expanded)
{
    QString key;
    QSet<QString>* set = nullptr;
    switch (m_model->kind(index)) {
    case NodeKind::Group:
        key = m_model->group(index.row()).key;
        set = &m_expandedGroups;
        break;
    case NodeKind::Data:
        // Masters are remembered by the key of their record, since row numbers can shift when the
        // query is read again.
        key = m_model->masterKey(m_model->queryRow(index));
        set = &m_expandedMasters;
        break;
    default:
        // Other kinds of row have no expansion worth keeping.
        return;
    }
    if (expanded)
        set->insert(key);
    else
        set->remove(key);
}

void DataGrid::restoreExpansion()
{
    QModelIndexList list;
    for (int g = 0; g < m_model->groupCount(); ++g)
        if (m_expandedGroups.contains(m_model->group(g).key))
            list << m_model->groupIndex(g);
    if (m_model->hasDetail() && !m_expandedMasters.isEmpty()) {
        // Every record is checked against the remembered keys. One without detail rows is skipped,
        // but its key stays, so it opens again if details return.
        const int n = m_model->query()->recordCount();
        for (int r = 0; r < n; ++r)
            if (m_expandedMasters.contains(m_model->masterKey(r)))
                if (const QModelIndex i = m_model->indexOfRow(r, 0); m_model->hasChildren(i))
                    list << i;
    }
    // Handed over in one list, so the view can open them together.
    m_view->setExpandedBulk(list, true);
}

void DataGrid::onModelReset()
{
    // Layout comes first to settle the focused column, and expansion comes before the
    // synchronisation, which picks the group row instead of the record when the group is closed.
    applyLayout();
    restoreExpansion();
    syncFromQuery();
}

// ---------------------------------------------------------------- summaries

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
}

QString DataGrid::footerText(int col) const
{
    if (col < 0 || col >= columnCount() || column(col).footerSummary() == SummaryKind::None)
        return {};
    // Index -1 asks the model for the summary of the whole grid; zero and up name a group, as in
    // groupFooterText().
    return m_model->summaryText(col, -1);
}

QVariant DataGrid::footerValue(int col) const
{
    if (col < 0 || col >= columnCount() || column(col).footerSummary() == SummaryKind::None)
        return {};
    return m_model->summary(col, -1);
}

QString DataGrid::groupFooterText(const QVariant& groupValue, int col) const
{
    const int g = m_model->findGroup(GridModel::keyOf(groupValue));
    if (g < 0 || col < 0 || col >= columnCount() || column(col).groupSummary() == SummaryKind::None)
        return {};
    return m_model->summaryText(col, g);
}

QVariant DataGrid::groupFooterValue(const QVariant& groupValue, int col) const
{
    const int g = m_model->findGroup(GridModel::keyOf(groupValue));
    if (g < 0 || col < 0 || col >= columnCount() || column(col).groupSummary() == SummaryKind::None)
        return {};
    return m_model->summary(col, g);
}

// ---------------------------------------------------------------- rows

QList<int> DataGrid::displayedRows() const
{
    QList<int> out;
    // Without groups the top-level rows are the query's rows in order. With groups, rows of
    // collapsed ones are left out and the rest follow the group order.
    if (!m_model->isGrouped()) {
        const int n = m_model->rowCount();
        out.reserve(n);
        for (int r = 0; r < n; ++r)
            out << r;
        return out;
    }
    for (int g = 0; g < m_model->groupCount(); ++g)
        if (m_view->isExpanded(m_model->groupIndex(g)))
            for (int r : m_model->group(g).rows)
                out << r;
    return out;
}

QVariant DataGrid::value(int row, int col) const
{
    return m_model->cellValue(row, col);
}

QString DataGrid::displayText(int row, int col) const
{
    return m_model->cellText(row, col);
}

bool DataGrid::isChecked(int row, int col) const
{
    return col >= 0 && col < columnCount() && column(col).isCheckBox() && m_model->cellChecked(row, col);
}

void DataGrid::setChecked(int row, int col, bool checked)
{
    if (col < 0 || col >= columnCount() || !column(col).isCheckBox())
        return;
    // A check box has no editor to leave, so the change is posted at once, and an edit begun for
    // it is cancelled on failure.
    writeValue(row, col, checked ? column(col).checkedValue() : column(col).uncheckedValue(), true, true);
}

// ---------------------------------------------------------------- focus

int DataGrid::focusedRecord() const
{
    return m_model->queryRow(m_view->currentIndex());
}

void DataGrid::setFocusedRecord(int row)
{
    // Falls back to the first shown column, and below to column 0 when every column is hidden.
    const int col = m_focusedColumn >= 0 ? m_focusedColumn : m_view->firstShownColumn();
    const QModelIndex i = m_model->indexOfRow(row, std::max(col, 0));
    if (!i.isValid())
        return;
    // The record's group is opened first, so that the new current cell is visible.
    if (i.parent().isValid() && !m_view->isExpanded(i.parent()))
        m_view->expand(i.parent());
    // Selecting the index that is current already would signal nothing, so in that case the query
    // is moved directly.
    if (m_view->currentIndex() != i)
        m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        moveQueryTo(row);
}

void DataGrid::setFocusedColumn(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    const int before = m_focusedColumn;
    // Set before the cell moves, so that onCurrentChanged() does not signal the same change as
    // well.
    m_focusedColumn = col;
    const QModelIndex cur = m_view->currentIndex();
    // On a group row the column is just remembered, and used when a record gets the focus.
    if (m_model->kind(cur) == NodeKind::Data && cur.column() != col)
        m_view->selectionModel()->setCurrentIndex(cur.siblingAtColumn(col),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (before != m_focusedColumn)
        emit focusedColumnChanged(col);
}

void DataGrid::moveFocusedColumn(int step, bool wrap)
{
    QList<int> shown;
    for (int c = 0; c < columnCount(); ++c)
        if (m_master->isColumnShown(c))
            shown << c;
    if (shown.isEmpty())
        return;
    int pos = shown.indexOf(m_focusedColumn);
    // A focused column that is missing or hidden has no place in the list, so the first shown one
    // is taken whatever the step.
    if (pos < 0) {
        setFocusedColumn(shown.first());
        return;
    }
    pos += step;
    if (pos < 0 || pos >= shown.size()) {
        if (!wrap)
            return;
        // With columns 0, 2 and 3 shown, a step of 1 from column 3 gives (3 + 3) % 3 = 0, column
        // 0; a step of -1 from column 0 gives (-1 + 3) % 3 = 2, column 3. Adding the size once
        // covers going back by at most one full round.
        pos = (pos + static_cast<int>(shown.size())) % static_cast<int>(shown.size());
    }
    setFocusedColumn(shown[pos]);
}

void DataGrid::focusNextColumn()
{
    moveFocusedColumn(1, true);
}

void DataGrid::focusPriorColumn()
{
    moveFocusedColumn(-1, true);
}

void DataGrid::collapseFocused()
{
    // The current cell may be in any column, but the children hang on column 0.
    const QModelIndex i = m_view->currentIndex().siblingAtColumn(0);
    if (i.isValid() && m_model->hasChildren(i) && m_view->isExpanded(i))
        m_view->collapse(i);
}

void DataGrid::expandFocused()
{
    const QModelIndex i = m_view->currentIndex().siblingAtColumn(0);
    if (i.isValid() && m_model->hasChildren(i) && !m_view->isExpanded(i))
        m_view->expand(i);
}

void DataGrid::syncFromQuery()
{
    // A move that began in the view must not be answered by moving the view again.
    if (m_syncing || !m_view)
        return;
    QScopedValueRollback guard(m_syncing, true);
    db::Query* q = m_model->query();
    // Without a query the row is -1, which has no index, and the selection is cleared at the end.
    const int row = q ? q->row() : -1;
    const int col = std::max(0, m_focusedColumn >= 0 ? m_focusedColumn : m_view->firstShownColumn());
    QModelIndex target = m_model->indexOfRow(row, col);
    // A record inside a collapsed group is stood for by its group row; a
    // record being inserted or edited opens its group, to be typed into (its
    // group may change as it is typed).
    if (target.isValid() && target.parent().isValid() && !m_view->isExpanded(target.parent())) {
        if (q->state() == db::Query::State::Insert || q->state() == db::Query::State::Edit)
            m_view->expand(target.parent());
        else
            target = target.parent();
    }
    if (target == m_view->currentIndex())
        return;
    if (target.isValid())
        m_view->selectionModel()->setCurrentIndex(target,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_view->selectionModel()->clear();
}

bool DataGrid::moveQueryTo(int row)
{
    db::Query* q = m_model->query();
    if (!q)
        return false;
    if (q->row() == row)
        return true;
    // Moving the query makes the source announce a new current record; the flag keeps
    // syncFromQuery() out until the move is done.
    QScopedValueRollback guard(m_syncing, true);
    try {
        q->setRow(row);
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
    // Success is judged by where the query ended up, not by the lack of an exception.
    return q->row() == row;
}

void DataGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    const NodeKind kind = m_model->kind(current);
    if (kind == NodeKind::Data && current.column() != m_focusedColumn) {
        m_focusedColumn = current.column();
        emit focusedColumnChanged(m_focusedColumn);
    }
    // A group or footer row stands for no record: the query stays where it is, and listeners are
    // told -1.
    const int row = kind == NodeKind::Data ? m_model->queryRow(current) : -1;
    if (!m_syncing && row >= 0 && !moveQueryTo(row)) {
        // The query refused to move (a pending post failed): back to its row.
        QMetaObject::invokeMethod(this, &DataGrid::syncFromQuery, Qt::QueuedConnection);
        // Returns before the record signal, so listeners never hear of a row the query did not
        // reach. The way back is queued because the view is still in the middle of its own change.
        return;
    }
    if (row != m_focusedRecord) {
        m_focusedRecord = row;
        emit focusedRecordChanged(row);
    }
}

void DataGrid::onFocusChanged(QWidget* old, QWidget* now)
{
    // A null widget means the focus left or entered the application, and another window does not
    // count as leaving the grid either.
    if (!old || !now || now->window() != window())
        return;
    // Moves between the grid's own parts, such as from the view to a cell editor, are not an exit.
    const bool wasIn = old == this || isAncestorOf(old);
    const bool isIn = now == this || isAncestorOf(now);
    if (wasIn && !isIn)
        emit exited();
}

// ---------------------------------------------------------------- editing

void DataGrid::setEditing(bool on)
{
    // The open editor is committed while editing is still on, as cellEditable() refuses every cell
    // afterwards.
    if (!on)
        m_view->commitPendingEdit();
    m_editing = on;
    m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
    m_view->viewport()->update();
}

void DataGrid::commitEdit()
{
    m_view->commitPendingEdit();
}

bool DataGrid::cellEditable(int row, int col) const
{
    if (!m_editing || row < 0 || col < 0 || col >= columnCount() || column(col).isReadOnly())
        return false;
    // The column may allow editing while its field does not; a column without a field is never
    // editable.
    const db::Field* f = m_model->masterField(col);
    return f && !f->readOnly;
}

bool DataGrid::writeText(int row, int col, QString text)
{
    db::Query* q = m_model->query();
    if (!q || col < 0 || col >= columnCount())
        return false;
    try {
        if (q->row() != row) {
            // Covers just the move to the row; the flag is restored before the edit starts, so
            // later changes synchronise as usual.
            QScopedValueRollback guard(m_syncing, true);
            q->setRow(row);
        }
        if (!m_source->edit())
            return false;
        const GridColumn& c = column(col);
        // Runs before the field is touched, so a validator that throws leaves the field's value as
        // it was. The query stays in edit state, since nothing is cancelled here.
        if (const auto validate = c.validate())
            validate(text);
        q->fieldByName(c.fieldName()).setAsString(text);
        if (m_immediatePost)
            q->post();
        emit valueChanged(col, row);
        return true;
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

bool DataGrid::writeValue(int row, int col, const QVariant& value, bool post, bool cancelOnFailure)
{
    db::Query* q = m_model->query();
    if (!q || col < 0 || col >= columnCount())
        return false;
    // Tells an edit begun by this call from one already under way, whose other changes must not be
    // lost to a cancel.
    bool started = false;
    try {
        if (q->row() != row) {
            QScopedValueRollback guard(m_syncing, true);
            q->setRow(row);
        }
        if (q->state() == db::Query::State::Browse) {
            if (!m_source->edit())
                return false;
            started = true;
        }
        q->fieldByName(column(col).fieldName()).setValue(value);
        if (post)
            q->post();
        emit valueChanged(col, row);
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The record is cancelled before the error is reported, and a failure of the cancel goes
        // to the guard, so the first error is still the one passed on.
        if (cancelOnFailure && started && q->state() == db::Query::State::Edit)
            guard([q] { q->cancel(); });
        handleException(error);
        return false;
    }
}

void DataGrid::runButton(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    // A copy, so the handler stays alive even if it removes or replaces its own column.
    const std::function<void()> handler = column(col).buttonClick();
    if (handler)
        guard(handler);
}

// ---------------------------------------------------------------- look

void DataGrid::setRowStyler(RowStyler styler)
{
    m_rowStyler = std::move(styler);
    // A new styler gets a fresh chance after an earlier one failed.
    m_stylerFailed = false;
    m_view->viewport()->update();
}

bool DataGrid::styleRow(int row, bool selected, RowColors& colors) const
{
    // False tells the caller to use the standard colours. After one failure the styler is not
    // called again, or it would fail for each row at every repaint.
    if (!m_rowStyler || m_stylerFailed)
        return false;
    try {
        m_rowStyler(row, selected, colors);
        return true;
    } catch (...) {
        // Reported once, after the paint; the rows keep the palette's colours.
        m_stylerFailed = true;
        // Holding the pointer keeps the exception alive until the queued call runs, after this
        // block has ended.
        const std::exception_ptr error = std::current_exception();
        QMetaObject::invokeMethod(
            const_cast<DataGrid*>(this), [error] { handleException(error); }, Qt::QueuedConnection);
        return false;
    }
}

} // namespace ui
