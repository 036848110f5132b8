#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace db {
class Field;
}

namespace ui {

class DataSource;
void clearFocus(QWidget* form);

namespace Internal {
class FieldLink;
// Whether a key typed into a text control changes its text.
bool changesText(const QKeyEvent* event, bool multiLine);
} // namespace Internal

// What every data-aware control shares: the binding to one field of a data
// source's query, the pending change of the user, and the exit handler.
//
// The control shows the field of the current record and follows the data
// source: another record, a reopen, a cancel or a change of its own field
// reloads it (dropping a change the user had not committed). Typing into a
// control whose query is browsing puts the query into edit state (an empty
// query into insert state) when the source's autoEdit allows it; a control
// that cannot write its field (read-only control or field, calculated field,
// autoEdit off, an edit the query refuses or fails) beeps and refuses the
// key. A failing edit goes to the guard; a silent abort stays silent.
//
// Text-entry controls keep the user's change pending and commit it when the
// focus leaves them, then run onExit. Choice controls (combo boxes, check
// box, calendar pick) write their field at once. An empty text writes null.
//
// Without a data source or field name the control works unbound: it keeps
// its own value and commit() does nothing.
class DataControl {
public:
    virtual ~DataControl();
    DataControl(const DataControl&) = delete;
    DataControl& operator=(const DataControl&) = delete;

    void setDataSource(DataSource* source); // not owned
    DataSource* dataSource() const;
    void setDataField(const QString& name);
    QString dataField() const { return m_fieldName; }
    bool isBound() const;
    // The bound field of the current query, nullptr while inactive or unknown.
    db::Field* field() const;

    // The user changed the shown value and it is not in the field yet.
    bool hasPendingChange() const { return m_modified; }
    // Writes a pending change into the field. Throws what the field refuses
    // (a text that is not a number or a date); the change then stays pending.
    void commit();
    // What leaving the control does: commit, then onExit. Exceptions reach
    // the caller.
    void leave();
    // Shows the field's value again, dropping a pending change (bound only).
    void reset();

    // Run after the focus left the control and its change was committed.
    // Removable and restorable by assignment.
    std::function<void()> onExit;

    // The data control a focused widget belongs to (itself or an ancestor,
    // for the inner edit of a spin box or combo box); nullptr if none.
    static DataControl* of(QWidget* widget);

protected:
    explicit DataControl(QWidget* self);

    // Shows the value of field; nullptr = nothing to show (inactive, no record,
    // or the binding was just removed).
    virtual void showValue(const db::Field* field) = 0;
    // Writes the shown value into field (the query is editing).
    virtual void storeValue(db::Field& field) = 0;
    // The control's own read-only setting.
    virtual bool controlReadOnly() const { return false; }

    // The user is about to change the value: puts the query into edit state.
    // False when the change must be refused (beeped already); a failure of
    // the query's edit goes to the guard and also refuses.
    bool beginChange();
    void markPending() { m_modified = true; }
    // beginChange once per change: true when the change may go ahead.
    bool startChange();
    // For keyPressEvent: the first key that changes the text starts the edit.
    // False when the key must go no further (already accepted here).
    bool admitKey(QKeyEvent* event, bool multiLine, bool readOnly);
    // For keyPressEvent: Esc drops a pending change (true: handled here).
    bool escapeDropsChange(QKeyEvent* event);
    // A choice control's change: commit at once through the guard.
    void commitChoice();
    // For focusOutEvent: commit and onExit through the guard; a failed commit
    // brings the focus back. Ignores popups and window switches.
    void focusLeft(QFocusEvent* event);
    // Shows the field's value again (used by focus changes that switch between
    // edit text and display text). Unbound: nothing happens.
    void refresh();
    bool isLoading() const { return m_loading; }
    QWidget* widget() const { return m_self; }

private:
    friend class Internal::FieldLink;
    friend void ui::clearFocus(QWidget* form);
    void rebind();
    void load(const db::Field* field);
    void sourceNotified();
    void fieldNotified(int fieldIndex);
    void rowNotified(int row);
    void stateNotified();

    QWidget* m_self; // the control itself
    Internal::FieldLink* m_link;
    QPointer<DataSource> m_source; // not owned
    QString m_fieldName;
    bool m_modified = false;
    bool m_loading = false;
    bool m_exitSuppressed = false;
};

// "Remove the focus from every control": the focused control of form's
// window loses the focus; a data control commits its pending change (a
// failure propagates and the focus stays) and runs its exit handler (a
// failure propagates). Works whether or not the window is active.
void clearFocus(QWidget* form);

} // namespace ui
