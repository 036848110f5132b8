#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;

namespace ui {

// Enter as Tab for one form, seeing keys before the focused control (the
// form's key preview). For Enter (main or keypad, alone or with Shift) in the
// form's window:
// - in a data grid (a QAbstractItemView with the focus) the current column
//   moves one visible column to the right, from the last back to the first,
//   and the grid still receives the key (it does not travel on to the form,
//   so no default button fires);
// - in a multi-line text control the key passes unchanged (unless
//   setMultiLinePasses(false): browse forms treat it like any control);
// - in an item editor inside a grid the key passes unchanged (it ends the edit);
// - anywhere else the key is swallowed and the focus moves to the next control
//   in tab order, as Tab would.
// Owned by the form; filters the application's events while it lives.
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTab(QWidget* form);
    static EnterAsTab* install(QWidget* form) { return new EnterAsTab(form); }

    bool multiLinePasses() const { return m_multiLinePasses; }
    void setMultiLinePasses(bool on) { m_multiLinePasses = on; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_form;
    bool m_multiLinePasses = true;
};

// Moves the focus from `current` to the next control of its window in tab
// order that is visible, enabled and takes Tab focus. False if there is none.
bool focusNextControl(QWidget* current);

// Moves a view's current index to the next visible column of the same row,
// wrapping from the last to the first (in the header's visual order). False
// without a current index.
bool nextGridColumn(QAbstractItemView* view);

// F3 on the field (a control with a search button) runs search through the
// guard; the key is swallowed. Returns the filter, owned by the field.
QObject* installSearchKey(QWidget* field, std::function<void()> search);

// A command of a form with a shortcut that works anywhere in the form's
// window, also while its menu is closed (Esc for "Sair", Ctrl+S ...). The
// action is owned by the form and added to it, and to menu when given;
// handler runs through the guard.
QAction* addCommand(QWidget* form, const QString& objectName, const QString& text, const QKeySequence& shortcut = {},
                    std::function<void()> handler = {}, QMenu* menu = nullptr);

} // namespace ui
