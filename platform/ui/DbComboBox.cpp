/*
 * Shows a number field as the item at that index and stores the index of the item the user picks.
 * A choice arrives through activated, asks beginChange(), and is then committed or reset. Changes
 * to the item list reload the field, because its number may only now have an item.
 */
#include "ui/DbComboBox.h"

#include "db/Field.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QKeyEvent>

namespace ui {

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent)
    , DataControl(this)
{
    connect(this, &QComboBox::activated, this, [this](int index) {
        const int chosen = index;
        if (!beginChange()) {
            // The combo has already moved to the chosen item, so a refusal must put the field's
            // index back.
            reset();
            return;
        }
        // Entering edit state reloaded the old index.
        setCurrentIndex(chosen);
        commitChoice();
    });
    // Items given after binding still show the field's index.
    auto again = [this] {
        if (!isLoading())
            guard([this] { refresh(); });
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, again);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, again);
    connect(model(), &QAbstractItemModel::modelReset, this, again);
}

void DbComboBox::showPopup()
{
    if (m_readOnly) {
        interaction().beep();
        return;
    }
    QComboBox::showPopup();
}

void DbComboBox::showValue(const db::Field* field)
{
    int index = -1;
    if (field && !field->isNull()) {
        // Checked as a 64-bit number before narrowing to int. With three items, 2 selects the
        // last, while 3 and -1 select nothing.
        const qlonglong n = field->asInteger();
        if (n >= 0 && n < count())
            index = int(n);
    }
    setCurrentIndex(index);
}

void DbComboBox::storeValue(db::Field& field)
{
    if (currentIndex() < 0)
        field.clear();
    else
        field.setValue(qlonglong(currentIndex()));
}

void DbComboBox::keyPressEvent(QKeyEvent* event)
{
    // Arrows and letters would change the choice even with the list closed. Tab, Esc and Enter
    // pass on, so focus and dialog keys keep working.
    if (m_readOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab && event->key() != Qt::Key_Escape
        && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbComboBox::wheelEvent(QWheelEvent* event)
{
    // The base class would step to another item.
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(event);
}

void DbComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    focusLeft(event);
}

} // namespace ui
