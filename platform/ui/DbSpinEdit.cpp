/*
 * Edits an integer field in a spin box that can also be empty, which stands for null. QSpinBox
 * always holds a number, so emptiness lives only in the line edit's text, and loading, storing and
 * leaving each check that text. Typed keys pass admitKey() and steps pass startChange() before
 * anything changes.
 */
#include "ui/DbSpinEdit.h"

#include "db/Field.h"
#include "ui/DbEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace ui {

DbSpinEdit::DbSpinEdit(QWidget* parent)
    : QSpinBox(parent)
    , DataControl(this)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void DbSpinEdit::setClamp(bool on)
{
    m_clamp = on;
    setCorrectionMode(on ? QAbstractSpinBox::CorrectToNearestValue : QAbstractSpinBox::CorrectToPreviousValue);
}

int DbSpinEdit::maxLength() const
{
    return lineEdit()->maxLength();
}

void DbSpinEdit::setMaxLength(int length)
{
    lineEdit()->setMaxLength(length);
}

QValidator::State DbSpinEdit::validate(QString& input, int& pos) const
{
    if (input.isEmpty() && isBound())
        return QValidator::Intermediate; // emptied: null on leaving
    return QSpinBox::validate(input, pos);
}

void DbSpinEdit::fixup(QString& input) const
{
    if (m_clamp) {
        bool ok = false;
        // Parsed as 64 bits, so a number too large for int can still be clamped. With a range of 0
        // to 100, 150 becomes 100.
        const qlonglong typed = input.trimmed().toLongLong(&ok);
        if (ok) {
            input = textFromValue(int(std::clamp<qlonglong>(typed, minimum(), maximum())));
            return;
        }
    }
    QSpinBox::fixup(input);
}

void DbSpinEdit::stepBy(int steps)
{
    // Buttons, arrow keys and the wheel all step through here.
    if (!startChange())
        return;
    QSpinBox::stepBy(steps);
}

void DbSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (!admitKey(event, false, isReadOnly()))
        return;
    QSpinBox::keyPressEvent(event);
}

void DbSpinEdit::showValue(const db::Field* field)
{
    if (!isBound())
        return; // unbound: the value is our own
    // Loading a record must not emit valueChanged as if the user had changed it.
    const QSignalBlocker block(this);
    if (!field || field->isNull()) {
        // setValue() writes the minimum as text, so the clearing has to follow it.
        setValue(minimum());
        lineEdit()->clear();
        return;
    }
    const int v = int(std::clamp<qlonglong>(field->asInteger(), minimum(), maximum()));
    // After a null, value() is the minimum with an empty text, so an equal number alone does not
    // mean it is shown.
    if (v == value() && !lineEdit()->text().isEmpty())
        return; // keeps the user's selection
    setValue(v);
    if (lineEdit()->text().isEmpty())
        lineEdit()->setText(textFromValue(v));
}

void DbSpinEdit::storeValue(db::Field& field)
{
    // Comes before interpretText(), which could turn an empty text back into a number.
    if (lineEdit()->text().trimmed().isEmpty()) {
        field.clear();
        return;
    }
    interpretText();
    field.setValue(qlonglong(value()));
}

void DbSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Read before the base class handles the event, because that refills the text.
    const bool emptied = isBound() && lineEdit()->text().trimmed().isEmpty();
    QSpinBox::focusOutEvent(event);
    if (emptied)
        lineEdit()->clear(); // the spin box put its last value back: null stays empty
    // Last, so that it finds the emptied text and not the refilled number.
    focusLeft(event);
}

} // namespace ui
