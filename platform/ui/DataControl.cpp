/*
 * Connects an input widget to one field of a data source. FieldLink turns the source's signals
 * into calls on the control, which reload the shown value through load() or, for updateRecord,
 * write the pending one through commit(). In the other direction a key press passes admitKey() and
 * startChange(), which put the query into edit state once, and m_modified then marks the change
 * until commit() stores it or a reload drops it. Focus loss commits through a guard, while leave()
 * and clearFocus() let exceptions reach their caller.
 */
#include "ui/DataControl.h"

#include <QKeyEvent>

#include "db/Field.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace Internal {

// Carries the data source's notifications to its control.
class FieldLink : public QObject {
public:
    // DataControl is no QObject, so this child of the widget serves as the receiver for its
    // connections.
    FieldLink(DataControl* control, QWidget* widget)
        : QObject(widget)
        , m_control(control)
    {
    }

    void link(DataSource* source)
    {
        // The old source is cut off first; otherwise its signals would go on reloading a control
        // that now shows another source.
        for (const auto& c : std::as_const(m_connections))
            disconnect(c);
        m_connections.clear();
        if (!source)
            return;
        auto all = [this] { m_control->sourceNotified(); };
        m_connections << connect(source, &DataSource::updateRecord, this, [this] { m_control->commit(); })
                      << connect(source, &DataSource::sourceChanged, this, all)
                      << connect(source, &DataSource::activeChanged, this, all)
                      << connect(source, &DataSource::rowsReset, this, all)
                      << connect(source, &DataSource::currentChanged, this, all)
                      << connect(source, &DataSource::stateChanged, this, [this] { m_control->stateNotified(); })
                      << connect(source, &DataSource::fieldChanged, this,
                                 [this](int index) { m_control->fieldNotified(index); })
                      << connect(source, &DataSource::rowChanged, this,
                                 [this](int row) { m_control->rowNotified(row); })
                      << connect(source, &QObject::destroyed, this, all);
    }

private:
    DataControl* m_control;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace Internal

// The link becomes a child of self, so the QWidget part of self must be constructed before this
// base.
DataControl::DataControl(QWidget* self)
    : m_self(self)
    , m_link(new Internal::FieldLink(this, self))
{
}

DataControl::~DataControl()
{
    delete m_link; // no notification may reach a half-destroyed control
}

void DataControl::setDataSource(DataSource* source)
{
    if (m_source == source)
        return;
    // Stored before rebind(), because field() looks the name up in m_source.
    m_source = source;
    m_link->link(source);
    rebind();
}

DataSource* DataControl::dataSource() const
{
    return m_source;
}

void DataControl::setDataField(const QString& name)
{
    m_fieldName = name;
    rebind();
}

bool DataControl::isBound() const
{
    return m_source && !m_fieldName.isEmpty();
}

db::Field* DataControl::field() const
{
    return m_source ? m_source->findField(m_fieldName) : nullptr;
}

// Does nothing without a pending change. An unbound control, or one whose query was closed, just
// forgets the change; an unknown field name on an open query throws instead.
void DataControl::commit()
{
    if (!m_modified)
        return;
    if (!isBound()) {
        m_modified = false;
        return;
    }
    db::Field* f = field();
    if (!f) {
        if (m_source->isActive())
            m_source->query()->fieldByName(m_fieldName); // fails with the unknown name
        m_modified = false;                              // closed meanwhile: nothing to write to
        return;
    }
    m_source->edit();
    storeValue(*f);
    // Cleared last: when edit() or storeValue() throws, the change stays pending and can be tried
    // again.
    m_modified = false;
}

void DataControl::leave()
{
    commit();
    if (onExit) {
        const auto handler = onExit; // the handler may replace itself
        handler();
    }
}

void DataControl::reset()
{
    refresh();
}

void DataControl::refresh()
{
    // An unbound control keeps its own value here, unlike in rebind(), which shows it as empty.
    if (isBound())
        load(field());
}

void DataControl::rebind()
{
    load(isBound() ? field() : nullptr);
}

void DataControl::load(const db::Field* field)
{
    // Lets a subclass tell, through isLoading(), its own showValue() from typing by the user. It
    // is reset on a throw as well, while m_modified then keeps its state.
    m_loading = true;
    try {
        showValue(field);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    m_modified = false;
}

bool DataControl::startChange()
{
    // Later keys of the same change stop here, so the query's edit state is asked for once per
    // change.
    if (hasPendingChange())
        return true;
    if (!beginChange())
        return false;
    markPending();
    return true;
}

bool DataControl::admitKey(QKeyEvent* event, bool multiLine, bool readOnly)
{
    // The order matters: startChange() may beep or start an edit, so it is reached only for a
    // writable control and a key that changes text. Cursor keys and the like pass straight
    // through.
    if (readOnly || !Internal::changesText(event, multiLine) || startChange())
        return true;
    event->accept();
    return false;
}

bool DataControl::escapeDropsChange(QKeyEvent* event)
{
    // Without a pending change Esc is left alone, so it can still reach whatever else handles it,
    // such as a dialog.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !hasPendingChange())
        return false;
    reset();
    event->accept();
    return true;
}

bool DataControl::beginChange()
{
    if (controlReadOnly()) {
        interaction().beep();
        return false;
    }
    if (!isBound())
        return true;
    // Starts as false, so a missing, read-only or calculated field, a refusal by the source and an
    // exception inside the guard all end in the same beep and refusal.
    bool editing = false;
    guard([&] {
        const db::Field* f = field();
        if (f && !f->readOnly && !f->isCalculated())
            editing = m_source->edit();
    });
    if (!editing)
        interaction().beep();
    return editing;
}

void DataControl::commitChoice()
{
    markPending();
    guard([&] {
        try {
            commit();
        } catch (...) {
            // A refused choice must not stay on display: the field's value is shown again before
            // the guard gets the exception.
            refresh();
            throw;
        }
    });
}

void DataControl::focusLeft(QFocusEvent* event)
{
    // clearFocus() sets this flag because it commits and runs onExit itself.
    if (m_exitSuppressed)
        return;
    // A popup or a switch of windows is not leaving the control, so the change stays pending.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    guard([&] {
        try {
            commit();
            // A leave step that refuses (its message shown, then an abort)
            // keeps the user in the control as well.
            if (onExit) {
                const auto handler = onExit;
                handler();
            }
        } catch (...) {
            // Classic behaviour: the control keeps the focus with its text selected.
            QPointer<QWidget> self = m_self;
            // Delayed until the current focus change is over, since taking the focus back in the
            // middle of it would be undone. The widget may be gone by then, hence the QPointer.
            QTimer::singleShot(0, m_self, [self] {
                if (!self)
                    return;
                self->setFocus(Qt::OtherFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(self.data()))
                    edit->selectAll();
            });
            throw;
        }
    });
}

void DataControl::sourceNotified()
{
    guard([&] { refresh(); });
}

void DataControl::fieldNotified(int fieldIndex)
{
    const db::Field* f = isBound() ? field() : nullptr;
    // Changes of other fields are ignored, so they do not drop what the user is typing here.
    if (f && f->index() == fieldIndex)
        guard([&] { refresh(); });
}

void DataControl::rowNotified(int row)
{
    // The control shows the current record, so news about another row does not concern it.
    if (m_source && m_source->isActive() && m_source->query()->row() == row)
        guard([&] { refresh(); });
}

void DataControl::stateNotified()
{
    // Entering edit state because of the user's own typing keeps the typing.
    if (m_modified && m_source && m_source->isEditing())
        return;
    // Reached after a cancel or a post too, where the field's value replaces what is shown.
    guard([&] { refresh(); });
}

DataControl* DataControl::of(QWidget* widget)
{
    // Each widget is tested before the walk moves up, and the walk ends after a window, so a
    // control in a parent window is not found from a dialog.
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* control = dynamic_cast<DataControl*>(w))
            return control;
    return nullptr;
}

void clearFocus(QWidget* form)
{
    if (!form)
        return;
    QWidget* window = form->window();
    // A window remembers its focus widget even while inactive; the application's focus widget is
    // the fallback.
    QWidget* focused = window->focusWidget();
    if (!focused)
        focused = QApplication::focusWidget();
    if (!focused || !(focused == form || form->isAncestorOf(focused)))
        return;
    DataControl* control = DataControl::of(focused);
    if (!control) {
        focused->clearFocus();
        return;
    }
    // The focus-out of the control must not commit and exit a second time.
    control->m_exitSuppressed = true;
    // The focus goes first and the commit follows outside any guard, so a refused value reaches
    // the caller as an exception.
    focused->clearFocus();
    control->m_exitSuppressed = false;
    try {
        control->commit();
    } catch (...) {
        // Gives the focus back, so the user can correct the value that was refused and is still
        // pending.
        focused->setFocus(Qt::OtherFocusReason);
        throw;
    }
    if (control->onExit) {
        // A copy, because the handler may assign a new onExit while it runs.
        const auto handler = control->onExit;
        handler();
    }
}

} // namespace ui
