/*
 * Draws the data grid and handles its input: a header with an optional strip of bands over the
 * titles, a delegate for cells and their editors, the tree view, and a footer of sums. The model's
 * node kind steers the view: data rows go through QTreeView and the delegate, while group, group
 * footer and detail rows are painted here across the columns. Master-level painting takes its x
 * positions from the header sections, which applyWidths sizes. For editing, the delegate records
 * the open editor and the view checks that record before it commits or closes, because a write can
 * reset the model.
 */
#include "ui/GridView.h"

#include "ui/GridTexts.h"

#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionHeader>
#include <qdrawutil.h>

#include <climits>
#include <cmath>

namespace ui::Internal {
namespace {

QColor gridLineColor(const QPalette& pal)
{
    return pal.color(QPalette::Midlight).darker(108);
}

QColor groupRowColor(const QPalette& pal)
{
    return pal.color(QPalette::Window);
}

QColor groupFooterColor(const QPalette& pal)
{
    return pal.color(QPalette::Window).lighter(104);
}

// Widths of a level's columns after its bands spread their widths; 0 for
// columns not shown.
std::vector<double> levelWidths(const GridLevel& level)
{
    std::vector<double> w(static_cast<size_t>(level.columnCount()), 0.0);
    for (int c = 0; c < level.columnCount(); ++c)
        if (level.isColumnShown(c))
            w[static_cast<size_t>(c)] = level.column(c).width();
    for (int b = 0; b < level.bandCount(); ++b) {
        const GridBand& band = level.band(b);
        if (band.width() <= 0)
            continue;
        double sum = 0;
        for (int c = 0; c < level.columnCount(); ++c)
            if (level.column(c).band() == b)
                sum += w[static_cast<size_t>(c)];
        // A band whose columns are all hidden sums to zero; leaving here avoids the division by
        // zero below.
        if (sum <= 0)
            continue;
        // The band's width is shared out in proportion: a band of 300 over columns of 100 and 50
        // has a factor of 2 and makes them 200 and 100. Hidden columns hold 0 and stay 0, so the
        // shown ones fill the whole band.
        for (int c = 0; c < level.columnCount(); ++c)
            if (level.column(c).band() == b)
                w[static_cast<size_t>(c)] *= band.width() / sum;
    }
    return w;
}

// Rounds widths so that their running sums stay exact.
std::vector<int> roundWidths(const std::vector<double>& w)
{
    std::vector<int> out(w.size(), 0);
    double acc = 0;
    int done = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        // Zero stays zero, because the callers read a width of 0 as a column that is not shown.
        if (w[i] <= 0)
            continue;
        acc += w[i];
        // The running sum is rounded, not each width. Three columns of 10.4 give sums of 10.4,
        // 20.8 and 31.2, rounded to 10, 21 and 31, so the columns become 10, 11 and 10. Rounding
        // each alone would give 30 and lose a pixel.
        const int upTo = static_cast<int>(std::lround(acc));
        // A shown column keeps at least one pixel, since 0 would read as hidden. The extra pixel
        // is counted in done, so later columns give it back: 0.3, 0.3 and 5 become 1, 1 and 4,
        // which still ends at 6.
        out[i] = std::max(1, upTo - done);
        done += out[i];
    }
    return out;
}

// Paints one header-like cell through the widget's style without a header section behind it, so
// bands and detail titles look like the real column titles. The section number and position are
// fixed, as no neighbour or sorting applies to such a cell.
void drawHeaderCell(QPainter* p, const QWidget* widget, const QRect& r, const QString& text, Qt::Alignment align)
{
    QStyleOptionHeader opt;
    opt.initFrom(widget);
    opt.state |= QStyle::State_Raised | QStyle::State_Horizontal;
    opt.orientation = Qt::Horizontal;
    opt.rect = r;
    opt.section = 0;
    opt.position = QStyleOptionHeader::Middle;
    // Titles wider than their cell are cut with an ellipsis, not clipped at both ends.
    const int room = std::max(0, r.width() - 8);
    opt.text = widget->fontMetrics().elidedText(text, Qt::ElideRight, room);
    opt.textAlignment = align;
    widget->style()->drawControl(QStyle::CE_Header, &opt, p, widget);
}

// Draws three dots at x 3.5, 8 and 12.5 on a transparent 16 by 16 pixmap. The colour is taken from
// the palette at this moment, so an icon already made does not follow a later palette change.
QIcon ellipsisIcon(const QPalette& pal)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::ButtonText));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(3.5 + i * 4.5, 11.0), 1.4, 1.4);
    return QIcon(pm);
}

} // namespace

// ================================================================ header

GridHeader::GridHeader(const GridLevel* level, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_level(level)
{
}

// Height of the title row alone. The base class's sizeHint is named explicitly: the override in
// this class adds bandHeight, which calls back here, and a plain sizeHint() would recurse without
// end. The font gives a height when the base has none to offer.
int GridHeader::baseHeight() const
{
    const int h = QHeaderView::sizeHint().height();
    return h > 0 ? h : fontMetrics().height() + 8;
}

int GridHeader::bandHeight() const
{
    return m_level->hasBands() ? baseHeight() : 0;
}

// With bands the header asks for one more row of the title height; paintSection and paintEvent
// rely on that extra room at the top.
QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (s.height() <= 0)
        s.setHeight(baseHeight());
    s.setHeight(s.height() + bandHeight());
    return s;
}

// Moves the top of the section down below the band strip and keeps its bottom, so the base class
// draws the title in the lower row. Without bands the offset is 0 and the rectangle is unchanged.
void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QRect r = rect;
    r.setTop(rect.top() + bandHeight());
    QHeaderView::paintSection(painter, r, logicalIndex);
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // A title wider than its column ends in an ellipsis.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
    // The room is what is left after both margins and, on the sorted column, the arrow and its
    // margin. With a section of 100, a margin of 4 and an arrow of 12 it is 100 - 8 - 16 = 76
    // pixels.
    int room = sectionSize(logicalIndex) - 2 * margin;
    if (option->sortIndicator != QStyleOptionHeader::None)
        room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
    option->text = fontMetrics().elidedText(option->text, Qt::ElideRight, std::max(0, room));
}

void GridHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    const int bh = bandHeight();
    if (bh <= 0)
        return;
    QPainter p(viewport());
    // Each span starts inverted, with its left edge above its right edge. A band that meets no
    // shown column stays that way and is skipped in the second loop.
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(m_level->bandCount()), {INT_MAX, INT_MIN});
    // The header's sections and the level's columns are counted separately, so the smaller count
    // keeps both lookups in range.
    const int n = std::min(count(), m_level->columnCount());
    for (int c = 0; c < n; ++c) {
        if (isSectionHidden(c))
            continue;
        const int x = sectionViewportPosition(c);
        const int w = sectionSize(c);
        const int b = m_level->column(c).band();
        if (b >= 0 && b < m_level->bandCount()) {
            auto& s = spans[static_cast<size_t>(b)];
            // The span grows to the outermost edges of the band's shown columns and is painted as
            // one cell. Columns of a band therefore need to be neighbours: another column between
            // them would have its strip covered.
            s.first = std::min(s.first, x);
            s.second = std::max(s.second, x + w);
        } else {
            // A column without a band gets an empty cell, so the strip has no gap above it.
            drawHeaderCell(&p, this, QRect(x, 0, w, bh), QString(), Qt::AlignCenter);
        }
    }
    for (int b = 0; b < m_level->bandCount(); ++b) {
        const auto& s = spans[static_cast<size_t>(b)];
        if (s.first >= s.second || !m_level->band(b).isVisible())
            continue;
        drawHeaderCell(&p, this, QRect(s.first, 0, s.second - s.first, bh), m_level->band(b).title(), Qt::AlignCenter);
    }
}

bool GridHeader::inBandRow(const QPoint& pos) const
{
    return pos.y() < bandHeight();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    // Where the press landed decides the whole gesture. The flag makes the moves and the release
    // that follow stay away from QHeaderView too, so it does not see half a click and a press on a
    // band neither sorts nor resizes a column.
    m_pressedInBands = inBandRow(event->position().toPoint());
    if (m_pressedInBands) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedInBands) {
        m_pressedInBands = false;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (inBandRow(event->position().toPoint())) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedInBands)
        return;
    // With no button down, the pointer over the bands must drop the resize cursor that the base
    // class may have set while it was over a section edge in the title row.
    if (event->buttons() == Qt::NoButton && inBandRow(event->position().toPoint())) {
        unsetCursor();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

// ================================================================ delegate

GridDelegate::GridDelegate(DataGrid* grid, GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_grid(grid)
    , m_model(model)
{
}

// Lets the grid recolour a data row before it is painted; other kinds have no query row and leave
// at once. The style paints a selected row from the highlight roles, so the colours go there, for
// the active and inactive groups alike, and hold when the view loses focus. Unselected rows use
// the background brush and the text role. An invalid colour keeps the default.
void GridDelegate::applyRowColors(QStyleOptionViewItem& opt, const QModelIndex& index) const
{
    const int row = m_model->queryRow(index);
    if (row < 0)
        return;
    const bool selected = opt.state & QStyle::State_Selected;
    RowColors colors;
    if (!m_grid->styleRow(row, selected, colors))
        return;
    if (selected) {
        if (colors.background.isValid()) {
            opt.palette.setColor(QPalette::Active, QPalette::Highlight, colors.background);
            opt.palette.setColor(QPalette::Inactive, QPalette::Highlight, colors.background);
        }
        if (colors.text.isValid()) {
            opt.palette.setColor(QPalette::Active, QPalette::HighlightedText, colors.text);
            opt.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, colors.text);
        }
    } else {
        if (colors.background.isValid())
            opt.backgroundBrush = colors.background;
        if (colors.text.isValid())
            opt.palette.setColor(QPalette::Text, colors.text);
    }
}

// Centres the style's check indicator in the cell: a 16 by 16 box in a 100 by 20 cell sits 42
// pixels in and 2 down. Both paint and editorEvent use it, so the area that reacts to a click is
// the box that is seen.
QRect GridDelegate::checkRect(const QStyleOptionViewItem& option) const
{
    const QStyle* s = option.widget ? option.widget->style() : QApplication::style();
    const int w = s->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = s->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    return QRect(option.rect.x() + (option.rect.width() - w) / 2, option.rect.y() + (option.rect.height() - h) / 2, w,
                 h);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    applyRowColors(opt, index);
    const QWidget* w = opt.widget;
    QStyle* s = w ? w->style() : QApplication::style();
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
        const Qt::CheckState state = opt.checkState;
        // With the indicator and the text removed, the style paints just the background, selection
        // and focus of the cell. The box is then drawn separately in the centre; left in the
        // option, it would be placed by the style and drawn twice.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        s->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        QStyleOptionViewItem box = opt;
        box.rect = checkRect(option);
        // The focus was already painted with the cell, so the box goes without it. A box that the
        // user cannot change is shown disabled.
        box.state &= ~QStyle::State_HasFocus;
        box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            box.state &= ~QStyle::State_Enabled;
        s->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
        return;
    }
    s->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Leaves at least 6 pixels beyond the font height, so a row stays readable under a style that
    // gives tighter hints.
    s.setHeight(std::max(s.height(), option.fontMetrics.height() + 6));
    return s;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    const int col = index.column();
    // This record of the open editor lasts until destroyEditor. F3 handling here and the view's
    // closeEditor and commitPendingEdit compare against it, so an editor that is not recorded
    // would be ignored by all of them.
    m_editor = editor;
    m_editorColumn = col;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setAlignment(m_model->masterAlignment(col) | Qt::AlignVCenter);
        if (col >= 0 && col < m_grid->columnCount() && m_grid->column(col).buttonClick()) {
            QAction* button = line->addAction(ellipsisIcon(line->palette()), QLineEdit::TrailingPosition);
            button->setToolTip(QStringLiteral("F3"));
            // Creating an editor is a const method in Qt, but emitting closeEditor and running the
            // button are not const. The delegate is also the context of the connection, which ends
            // with it.
            auto* self = const_cast<GridDelegate*>(this);
            connect(button, &QAction::triggered, self, [self, line, col] {
                // The handler writes the field itself: the typed text is dropped.
                emit self->closeEditor(line, QAbstractItemDelegate::NoHint);
                self->m_grid->runButton(col);
            });
        }
    }
    return editor;
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Clears the record just for the editor it names; the release of another editor must not erase
    // the one now open.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_editorColumn = -1;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 && object == m_editor
        && m_editorColumn >= 0 && m_editorColumn < m_grid->columnCount()
        && m_grid->column(m_editorColumn).buttonClick()) {
        auto* editor = static_cast<QWidget*>(object);
        // The column is copied first, because closing the editor can reach destroyEditor, which
        // sets m_editorColumn to -1. As with the ellipsis button, the editor is closed without a
        // commit before the button runs.
        const int col = m_editorColumn;
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        m_grid->runButton(col);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (m_model->kind(index) != NodeKind::Data || !m_grid->column(index.column()).isCheckBox())
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = index.flags();
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !checkRect(option).contains(me->position().toPoint()))
            return false;
        // A press or double click in the box is consumed without a change, and the release does
        // the toggling. One click thus flips the value once, and a double click, which has two
        // releases, flips it twice.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        toggle = true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        toggle = true;
        break;
    }
    default:
        return false;
    }
    if (toggle) {
        // Any state other than Checked, a partial one included, turns into Checked. The change
        // goes through the model's setData with the check state role, not straight to the query.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return true;
}

// ================================================================ view

GridView::GridView(DataGrid* grid, GridModel* model, QWidget* parent)
    : QTreeView(parent)
    , m_grid(grid)
    , m_model(model)
{
    m_header = new GridHeader(&grid->master(), this);
    m_header->setSectionsMovable(false);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setMinimumSectionSize(8);
    m_header->setTextElideMode(Qt::ElideRight);
    setHeader(m_header);
    m_delegate = new GridDelegate(grid, model, this);
    setItemDelegate(m_delegate);
    // All rows, whatever their kind, share one height. The view can then lay out many rows without
    // measuring each, but a taller row kind would need this turned off.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No key or click opens an editor with these settings; editing needs the triggers to be
    // changed later.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setIndentation(14);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAllColumnsShowFocus(false);
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setModel(model);
    // The tree view ties clicks and the sort indicator to its own sorting.
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
}

// Walks the header in visual order and returns the logical number of the leftmost shown column, or
// -1 when all are hidden. Indentation is counted in this column, and the row painters below stop
// or skip their indent on -1.
int GridView::firstShownColumn() const
{
    for (int v = 0; v < m_header->count(); ++v) {
        const int c = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(c))
            return c;
    }
    return -1;
}

// Space taken from the tree column before a data row's content. With an indentation of 14 it is 28
// when grouped, 14 when not, and 0 when the root is not decorated.
int GridView::treeIndent() const
{
    if (!rootIsDecorated())
        return 0;
    return ((m_model->isGrouped() ? 1 : 0) + 1) * indentation();
}

void GridView::applyWidths()
{
    if (m_applyingWidths)
        return;
    // Resizing sections can lead back here, for instance through resizeEvent when a scroll bar
    // comes or goes. The flag stops that inner call and is reset on every way out.
    QScopedValueRollback guard(m_applyingWidths, true);
    const GridLevel& level = m_grid->master();
    std::vector<double> w = levelWidths(level);
    if (w.empty())
        return;
    const int tree = firstShownColumn();
    // The indent is added on top of the configured width, so the tree column's content keeps the
    // room it was given.
    if (tree >= 0 && tree < static_cast<int>(w.size()))
        w[static_cast<size_t>(tree)] += treeIndent();
    if (m_grid->autoWidth()) {
        double total = 0;
        for (double x : w)
            total += x;
        // In automatic width the columns are scaled to fill the viewport: 100 and 300 in a
        // viewport of 600 get a factor of 1.5 and become 150 and 450. A viewport with no width yet
        // leaves them unscaled instead of shrinking them to nothing.
        const int avail = viewport()->width();
        if (total > 0 && avail > 0)
            for (double& x : w)
                x *= avail / total;
    }
    const std::vector<int> sizes = roundWidths(w);
    const int n = std::min(m_header->count(), static_cast<int>(sizes.size()));
    // Computed widths would be undone by a drag followed by the next resize, so the user may drag
    // sections just when automatic width is off.
    m_header->setSectionResizeMode(m_grid->autoWidth() ? QHeaderView::Fixed : QHeaderView::Interactive);
    // Sections that already have their size are skipped, which avoids needless resize signals.
    // Those with a width of 0 are left as they are, since hiding is not done here.
    for (int c = 0; c < n; ++c)
        if (sizes[static_cast<size_t>(c)] > 0 && m_header->sectionSize(c) != sizes[static_cast<size_t>(c)])
            m_header->resizeSection(c, sizes[static_cast<size_t>(c)]);
}

void GridView::setExpandedBulk(const QModelIndexList& indexes, bool expanded)
{
    if (indexes.isEmpty())
        return;
    // While a layout is pending, expand/collapse only record the state.
    scheduleDelayedItemsLayout();
    for (const QModelIndex& i : indexes) {
        if (expanded)
            expand(i);
        else
            collapse(i);
    }
    // Runs the one layout that the whole batch shares, so the rows are in place when the caller
    // goes on.
    executeDelayedItemsLayout();
}

void GridView::commitData(QWidget* editor)
{
    // What the write runs (a post and its handlers) may turn editing off;
    // the view closes this editor itself once the write is done.
    QScopedValueRollback<QWidget*> committing(m_committing, editor);
    QTreeView::commitData(editor);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A write that reset the model (a regroup, a reopen) has already released
    // the editor whose focus-out or key asks to close it now.
    if (editor != m_delegate->currentEditor())
        return;
    QTreeView::closeEditor(editor, hint);
}

void GridView::commitPendingEdit()
{
    // Without an open editor there is nothing to write. If the open one is already being
    // committed, this call comes from inside its own write, and a second commit would write the
    // same value again.
    QWidget* editor = m_delegate->currentEditor();
    if (!editor || editor == m_committing)
        return;
    commitData(editor);
    // The write may have closed it already (a regroup resets the model).
    if (m_delegate->currentEditor() == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Counts the ancestors: a group is at 0, a data row or group footer inside it at 1, and a detail
// row under that data row at 2.
int GridView::depthOf(const QModelIndex& index) const
{
    int d = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++d;
    return d;
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const NodeKind kind = m_model->kind(index);
    switch (kind) {
    case NodeKind::Group:
    case NodeKind::GroupFooter:
        drawSpanningRow(painter, option, index);
        return;
    case NodeKind::DetailBands:
    case NodeKind::DetailHeader:
    case NodeKind::Detail:
        drawDetailRow(painter, option, index, static_cast<int>(kind));
        return;
    default:
        break;
    }
    QTreeView::drawRow(painter, option, index);
    // Grid lines: under the row and at the right of each cell.
    painter->save();
    painter->setPen(gridLineColor(palette()));
    const int y = option.rect.y();
    const int h = option.rect.height();
    int left = INT_MAX, right = INT_MIN;
    for (int c = 0; c < m_header->count(); ++c) {
        if (m_header->isSectionHidden(c))
            continue;
        const int x = m_header->sectionViewportPosition(c);
        // The line sits on the section's last pixel: a section at 0 that is 100 wide has it at 99,
        // inside the cell and not on its neighbour.
        const int r = x + m_header->sectionSize(c) - 1;
        painter->drawLine(r, y, r, y + h - 1);
        left = std::min(left, x);
        right = std::max(right, r);
    }
    // With every section hidden, left is still above right and no line is drawn. In a grouped grid
    // the bottom line starts after the indent, leaving the branch area open.
    if (left <= right) {
        if (const int tree = firstShownColumn(); tree >= 0 && m_model->isGrouped())
            left = m_header->sectionViewportPosition(tree) + treeIndent();
        painter->drawLine(left, y + h - 1, right, y + h - 1);
    }
    painter->restore();
}

void GridView::drawSpanningRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const NodeKind kind = m_model->kind(index);
    const int y = option.rect.y();
    const int h = option.rect.height();
    const int tree = firstShownColumn();
    if (tree < 0)
        return;
    const int treeX = m_header->sectionViewportPosition(tree);
    // Takes the further of the viewport's edge and the end of the columns after scrolling. With a
    // viewport of 800, columns of 1200 scrolled by 100 end at 1100, while columns of 500 still
    // fill up to 800.
    const int right = std::max(viewport()->width(), m_header->length() - m_header->offset());
    // One step per ancestor, plus one for the root decoration: with steps of 14, a group is
    // indented by 14 and its footer by 28.
    const int indent = (depthOf(index) + (rootIsDecorated() ? 1 : 0)) * indentation();
    const QPalette& pal = palette();
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    const QPalette::ColorGroup cg = hasFocus() ? QPalette::Active : QPalette::Inactive;

    painter->save();
    if (kind == NodeKind::Group) {
        const QRect rowRect(treeX, y, right - treeX, h);
        painter->fillRect(rowRect, selected ? pal.color(cg, QPalette::Highlight) : groupRowColor(pal));
        QTreeView::drawBranches(painter, QRect(treeX, y, indent, h), index);
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(pal.color(cg, selected ? QPalette::HighlightedText : QPalette::WindowText));
        const QRect textRect(treeX + indent + 2, y, right - treeX - indent - 6, h);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
        painter->setPen(gridLineColor(pal));
        painter->drawLine(treeX, y + h - 1, right, y + h - 1);
    } else {
        // Group sums are placed under their own columns by the header's positions, and a column
        // without a sum text stays blank. The tree column's cell starts after the indent so that
        // it does not run into the branch area.
        const int group = m_model->groupOfIndex(index);
        const int left = treeX + indent;
        const QRect rowRect(left, y, right - left, h);
        painter->fillRect(rowRect, groupFooterColor(pal));
        painter->setPen(pal.color(QPalette::Text));
        for (int c = 0; c < m_header->count(); ++c) {
            if (m_header->isSectionHidden(c))
                continue;
            const QString text = m_model->summaryText(c, group);
            if (text.isEmpty())
                continue;
            QRect cell(m_header->sectionViewportPosition(c), y, m_header->sectionSize(c), h);
            if (c == tree)
                cell.setLeft(cell.left() + indent);
            cell.adjust(1, 1, -1, -2);
            qDrawShadePanel(painter, cell, pal, true, 1);
            painter->setPen(pal.color(QPalette::Text));
            const QRect textRect = cell.adjusted(2, 0, -2, 0);
            painter->drawText(textRect, int(m_model->masterAlignment(c) | Qt::AlignVCenter),
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
        }
        painter->setPen(gridLineColor(pal));
        painter->drawLine(left, y + h - 1, right, y + h - 1);
    }
    painter->restore();
}

// Paints a whole detail row by hand, since detail columns do not follow the master header's
// sections. Bands, titles and values line up with each other because each kind starts at the same
// x0 and steps through the same rounded widths. The delegate is not involved, so row colours from
// applyRowColors do not reach these rows.
void GridView::drawDetailRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                             int kindValue) const
{
    const GridLevel* level = m_grid->detail();
    const int tree = firstShownColumn();
    if (!level || tree < 0)
        return;
    const auto kind = static_cast<NodeKind>(kindValue);
    const int y = option.rect.y();
    const int h = option.rect.height();
    const int indent = (depthOf(index) + (rootIsDecorated() ? 1 : 0)) * indentation();
    const int x0 = m_header->sectionViewportPosition(tree) + indent;
    const std::vector<int> widths = roundWidths(levelWidths(*level));
    const QPalette& pal = palette();

    painter->save();
    if (kind == NodeKind::DetailHeader) {
        int x = x0;
        for (int c = 0; c < level->columnCount(); ++c) {
            const int w = widths[static_cast<size_t>(c)];
            if (w <= 0)
                continue;
            drawHeaderCell(painter, this, QRect(x, y, w, h), level->column(c).title(),
                           Qt::AlignLeft | Qt::AlignVCenter);
            x += w;
        }
    } else if (kind == NodeKind::DetailBands) {
        // Works as in the header's paintEvent: inverted spans grow over the shown columns, and a
        // band that got none is not drawn.
        std::vector<std::pair<int, int>> spans(static_cast<size_t>(level->bandCount()), {INT_MAX, INT_MIN});
        int x = x0;
        for (int c = 0; c < level->columnCount(); ++c) {
            const int w = widths[static_cast<size_t>(c)];
            if (w <= 0)
                continue;
            const int b = level->column(c).band();
            if (b >= 0 && b < level->bandCount()) {
                auto& s = spans[static_cast<size_t>(b)];
                s.first = std::min(s.first, x);
                s.second = std::max(s.second, x + w);
            } else {
                drawHeaderCell(painter, this, QRect(x, y, w, h), QString(), Qt::AlignCenter);
            }
            x += w;
        }
        for (int b = 0; b < level->bandCount(); ++b) {
            const auto& s = spans[static_cast<size_t>(b)];
            if (s.first < s.second)
                drawHeaderCell(painter, this, QRect(s.first, y, s.second - s.first, h), level->band(b).title(),
                               Qt::AlignCenter);
        }
    } else {
        const int row = m_model->detailRow(index);
        const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
        const QPalette::ColorGroup cg = hasFocus() ? QPalette::Active : QPalette::Inactive;
        int x = x0;
        for (int c = 0; c < level->columnCount(); ++c) {
            const int w = widths[static_cast<size_t>(c)];
            if (w <= 0)
                continue;
            const QRect cell(x, y, w, h);
            painter->fillRect(cell, selected ? pal.color(cg, QPalette::Highlight) : pal.color(cg, QPalette::Base));
            painter->setPen(pal.color(cg, selected ? QPalette::HighlightedText : QPalette::Text));
            const QRect textRect = cell.adjusted(4, 0, -4, 0);
            painter->drawText(textRect, int(m_model->detailAlignment(c) | Qt::AlignVCenter),
                              painter->fontMetrics().elidedText(m_model->detailText(row, c), Qt::ElideRight,
                                                                textRect.width()));
            painter->setPen(gridLineColor(pal));
            painter->drawLine(x + w - 1, y, x + w - 1, y + h - 1);
            painter->drawLine(x, y + h - 1, x + w - 1, y + h - 1);
            x += w;
        }
    }
    painter->restore();
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const NodeKind kind = m_model->kind(current);
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!plain || state() == QAbstractItemView::EditingState)
            break;
        // Children hang on the first column, so the question is put to that sibling and not to the
        // current cell. A row that has children opens or closes, even if it is a data row; other
        // data rows move the focused column instead.
        if (m_model->hasChildren(current.siblingAtColumn(0))) {
            if (event->key() == Qt::Key_Left)
                m_grid->collapseFocused();
            else
                m_grid->expandFocused();
            event->accept();
            return;
        }
        if (kind == NodeKind::Data) {
            m_grid->moveFocusedColumn(event->key() == Qt::Key_Left ? -1 : 1, false);
            event->accept();
            return;
        }
        break;
    case Qt::Key_F3:
        // Serves F3 while no editor has the keyboard; inside an open editor the delegate's
        // eventFilter takes the key first.
        if (kind == NodeKind::Data && m_grid->column(current.column()).buttonClick()) {
            m_grid->runButton(current.column());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A group row spans the row: a double click anywhere on it but its
    // arrow opens or closes it (the arrow's own click already did).
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int tree = firstShownColumn();
    if (m_model->kind(index) == NodeKind::Group && event->button() == Qt::LeftButton && tree >= 0
        && pos.x() >= m_header->sectionViewportPosition(tree) + (rootIsDecorated() ? indentation() : 0)) {
        // The tree view records expansion by the first column's index, so the clicked cell's index
        // would read as collapsed.
        const QModelIndex first = index.siblingAtColumn(0);
        setExpanded(first, !isExpanded(first));
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Automatic widths depend on the viewport's width and must be worked out again; otherwise the
    // columns keep their sizes.
    if (m_grid->autoWidth())
        applyWidths();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class goes first, so the view has dealt with the change before the grid reacts to
    // it.
    QTreeView::currentChanged(current, previous);
    m_grid->onCurrentChanged(current, previous);
}

// ================================================================ footer

GridFooter::GridFooter(DataGrid* grid, GridModel* model, GridView* view, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_model(model)
    , m_view(view)
{
    setAutoFillBackground(false);
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 10);
}

void GridView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (model()->rowCount() > 0)
        return;
    // An empty grid says so instead of looking broken.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(4, 8, -4, -4), Qt::AlignHCenter | Qt::AlignTop,
               gridText(GridText::NoDataInfoText));
}

// Keeps no positions of its own and reads the view's header at each paint, so it needs a repaint
// whenever columns scroll, resize or change their sums.
void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    const QHeaderView* header = m_view->header();
    // Footer and viewport are separate widgets, so both are mapped to the window and subtracted. A
    // viewport at x 21 and a footer at x 1 give an origin of 20, which is added to each section
    // position.
    const QPoint origin = m_view->viewport()->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    // Sections scrolled partly out of view have positions beyond the viewport; the clip cuts their
    // cells at the same edges as the rows above.
    p.setClipRect(QRect(origin.x(), 0, m_view->viewport()->width(), height()));
    const int tree = m_view->firstShownColumn();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || c >= m_grid->columnCount()
            || m_grid->column(c).footerSummary() == SummaryKind::None)
            continue;
        QRect cell(origin.x() + header->sectionViewportPosition(c), 3, header->sectionSize(c), height() - 5);
        // Matches the indent that applyWidths added to this column, so the sum stands under the
        // values and not under the branches.
        if (c == tree)
            cell.setLeft(cell.left() + m_view->treeIndent());
        cell.adjust(1, 0, -1, 0);
        qDrawShadePanel(&p, cell, pal, true, 1);
        p.setPen(pal.color(QPalette::WindowText));
        const QRect textRect = cell.adjusted(2, 0, -2, 0);
        p.drawText(textRect, int(m_model->masterAlignment(c) | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(m_model->summaryText(c, -1), Qt::ElideRight, textRect.width()));
    }
}

} // namespace ui::Internal
