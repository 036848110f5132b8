/*
 * Fills a drop-down list from the rows of one query and uses the chosen row's key as the value of
 * a field. m_key is the real value and the selected item only mirrors it: rebuild(), showValue()
 * and setKeyValue() all end in selectKey(), which looks the key up again. A user's choice goes
 * through choose(), which stores the key and then announces it. closeUp() is held back until that
 * is done.
 */
#include "ui/DbLookupCombo.h"

#include "db/Field.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace ui {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QComboBox(parent)
    , DataControl(this)
{
    // The list hides itself before it reports the chosen item: the close-up
    // waits for the choice so that its handler sees the new key.
    connect(this, &QComboBox::activated, this, [this](int index) {
        choose(index);
        finishCloseUp();
    });
}

bool DbLookupCombo::sameKey(const QVariant& a, const QVariant& b)
{
    // Null equals only null. Integer 5 equals 5.0 as numbers, but the text "05" and the number 5
    // compare as texts and differ.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

void DbLookupCombo::setListSource(DataSource* source)
{
    // Without this the old source would go on triggering rebuilds.
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_list = source;
    if (source) {
        // When the source is destroyed, the QPointer is already null, so this rebuild empties the
        // list.
        auto again = [this] { guard([this] { rebuild(); }); };
        m_listConnections << connect(source, &DataSource::sourceChanged, this, again)
                          << connect(source, &DataSource::activeChanged, this, again)
                          << connect(source, &DataSource::rowsReset, this, again)
                          << connect(source, &DataSource::rowInserted, this, again)
                          << connect(source, &DataSource::rowRemoved, this, again)
                          << connect(source, &DataSource::rowChanged, this, again)
                          << connect(source, &QObject::destroyed, this, again);
    }
    rebuild();
}

void DbLookupCombo::setKeyField(const QString& name)
{
    m_keyField = name;
    rebuild();
}

void DbLookupCombo::setListField(const QString& name)
{
    m_listField = name;
    rebuild();
}

void DbLookupCombo::rebuild()
{
    // Clearing and refilling move the current index; listeners must not take that for a choice.
    const QSignalBlocker block(this);
    clear();
    db::Field* key = m_list ? m_list->findField(m_keyField) : nullptr;
    // Without a list field, the key itself is shown.
    db::Field* shown = m_list ? m_list->findField(m_listField.isEmpty() ? m_keyField : m_listField) : nullptr;
    if (key && shown) {
        const db::Query* q = m_list->query();
        const int rows = q->recordCount();
        for (int row = 0; row < rows; ++row)
            addItem(shown->formatValue(q->valueAt(row, shown->index())), q->valueAt(row, key->index()));
    }
    // m_key survives the refill, so a key whose row was absent is selected once the row appears.
    selectKey();
}

void DbLookupCombo::selectKey()
{
    // Stays -1 for a null or unknown key. Among duplicate keys the first row wins.
    int index = -1;
    if (!m_key.isNull()) {
        for (int i = 0; i < count(); ++i) {
            if (sameKey(itemData(i), m_key)) {
                index = i;
                break;
            }
        }
    }
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

void DbLookupCombo::setKeyValue(const QVariant& key)
{
    m_key = key;
    selectKey();
}

void DbLookupCombo::showValue(const db::Field* field)
{
    if (!isBound())
        return; // unbound: the key is our own
    m_key = field ? field->value() : QVariant();
    selectKey();
}

void DbLookupCombo::storeValue(db::Field& field)
{
    // Writes m_key, not the current item, so choose() must set it before committing. A key without
    // a row in the list is kept this way.
    field.setValue(m_key);
}

void DbLookupCombo::choose(int index)
{
    // Read before beginChange(), which may reload the control.
    const QVariant chosen = index >= 0 ? itemData(index) : QVariant();
    if (!beginChange()) {
        selectKey(); // back to the key we had
        return;
    }
    // Compared before m_key is overwritten. The signal waits until after commitChoice().
    const bool changed = !sameKey(chosen, m_key);
    m_key = chosen;
    selectKey();
    commitChoice();
    if (changed)
        emit keyValueChanged(m_key);
}

void DbLookupCombo::showPopup()
{
    if (m_readOnly) {
        interaction().beep();
        return;
    }
    QComboBox::showPopup();
}

void DbLookupCombo::hidePopup()
{
    // Must be read before the base class hides the list, as hidePopup() can also be called on a
    // closed one.
    const bool wasOpen = view()->window()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen || m_closeUpPending)
        return;
    // Both the activated handler and the queued call end in finishCloseUp(). The first to arrive
    // clears the flag, so closeUp() is emitted once per closing.
    m_closeUpPending = true;
    // Closed without a choice (Esc, a click elsewhere): nothing else follows.
    QMetaObject::invokeMethod(
        this, [this] { finishCloseUp(); }, Qt::QueuedConnection);
}

void DbLookupCombo::finishCloseUp()
{
    if (!m_closeUpPending)
        return;
    m_closeUpPending = false;
    emit closeUp();
}

void DbLookupCombo::keyPressEvent(QKeyEvent* event)
{
    // Arrows and letters would change the choice without opening the list.
    if (m_readOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab && event->key() != Qt::Key_Escape
        && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupCombo::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel would otherwise choose another row.
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(event);
}

void DbLookupCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    focusLeft(event);
}

} // namespace ui
