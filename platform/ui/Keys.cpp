/*
 * Gives forms their keyboard handling: Enter moves on to the next control or grid column, F3 in a
 * field runs a search, and commands get shortcuts that work across their window. EnterAsTab
 * watches the key presses of the whole application, narrows them to its form, then hands a control
 * to focusNextControl() and an item view to nextGridColumn(). The F3 filter sits on a single field
 * instead. Searches and moves run through guard(), command handlers through connectGuarded().
 */
#include "ui/Keys.h"

#include "ui/Guard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace ui {

namespace {

// Shift+Enter is Enter to the forms as well; Ctrl and Alt make another key.
bool isEnter(const QKeyEvent* event)
{
    // The keypad's Enter arrives with KeypadModifier set, so that flag is masked out along with
    // Shift.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
}

bool isMultiLine(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// The view a widget is an item editor of (inside its viewport), else nullptr.
QAbstractItemView* editorOwner(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(p))
            return view;
    return nullptr;
}

QHeaderView* columnHeader(QAbstractItemView* view)
{
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

class SearchKey : public QObject {
public:
    SearchKey(QWidget* field, std::function<void()> search)
        : QObject(field)
        , m_search(std::move(search))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F3 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (m_search)
            guard(m_search);
        return true;
    }

private:
    std::function<void()> m_search;
};

} // namespace

EnterAsTab::EnterAsTab(QWidget* form)
    : QObject(form)
    , m_form(form)
{
    qApp->installEventFilter(this);
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    // Qt also delivers key presses to window objects that are not widgets; this test drops those
    // and makes the cast to QWidget below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_form)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key))
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target != m_form && !m_form->isAncestorOf(target))
        return false;

    // A key the focused control did not take travels up to its parents: it
    // was dealt with on its first delivery.
    QWidget* focus = target->window()->focusWidget();
    // A view that left Enter unhandled has already moved its column, so the key is swallowed
    // before a parent, such as a dialog with a default button, can act on it. From other controls
    // it travels on.
    if (focus && focus != target && target->isAncestorOf(focus))
        return qobject_cast<QAbstractItemView*>(focus) != nullptr;

    if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
        guard([&] { nextGridColumn(view); });
        return false;
    }
    // Enter in an open cell editor is left to the view's delegate, which commits the edit with it.
    if (editorOwner(target))
        return false;
    if (m_multiLinePasses && isMultiLine(target))
        return false;
    guard([&] { focusNextControl(target); });
    return true;
}

bool focusNextControl(QWidget* current)
{
    if (!current)
        return false;
    QWidget* window = current->window();
    // The focus chain is a ring, so coming back to current means no other control can take the
    // focus.
    for (QWidget* w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain()) {
        if (w->window() != window || w == window)
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy())
            continue;
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool nextGridColumn(QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->model())
        return false;
    const int columns = view->model()->columnCount(current.parent());
    QHeaderView* header = columnHeader(view);
    // Steps count in visual order, since columns can be moved or hidden. With 4 columns, starting
    // at 2 and position 3 hidden, step 1 gives 3 and is skipped; step 2 gives (2 + 2) % 4 = 0, the
    // first column of the same row.
    const int from = header ? header->visualIndex(current.column()) : current.column();
    for (int step = 1; step <= columns; ++step) {
        const int visual = (from + step) % columns;
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        const QModelIndex next = view->model()->index(current.row(), logical, current.parent());
        if (!next.isValid())
            continue;
        view->setCurrentIndex(next);
        return true;
    }
    return false;
}

QObject* installSearchKey(QWidget* field, std::function<void()> search)
{
    auto* filter = new SearchKey(field, std::move(search));
    // The filter installed last runs first and consumes F3, so after a second call on the same
    // field only the newer search runs.
    field->installEventFilter(filter);
    return filter;
}

QAction* addCommand(QWidget* form, const QString& objectName, const QString& text, const QKeySequence& shortcut,
                    std::function<void()> handler, QMenu* menu)
{
    auto* action = new QAction(text, form);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action sits on a widget, so the form gets the action even
    // when no menu is given.
    form->addAction(action);
    if (menu)
        menu->addAction(action);
    if (handler)
        connectGuarded(action, &QAction::triggered, form, std::move(handler));
    return action;
}

} // namespace ui
