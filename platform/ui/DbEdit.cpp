/*
 * Edits a field as one line of text, and holds the key test that tells typing from navigation. The
 * first user change asks beginChange() and marks the edit pending; storeValue() later turns the
 * text into the field's value. Gaining or losing focus reloads the edit, because showValue() picks
 * the plain or the formatted text by focus.
 */
#include "ui/DbEdit.h"

#include "core/FormatSettings.h"
#include "db/Field.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QKeyEvent>

namespace ui {

namespace Internal {

bool changesText(const QKeyEvent* event, bool multiLine)
{
    // Standard key sequences are tested first because their keys differ between platforms. The two
    // that insert a line break change the text only in a multi-line edit.
    for (auto key : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                     QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteEndOfWord,
                     QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
                     QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator})
        if (event->matches(key))
            return multiLine
                || (key != QKeySequence::InsertParagraphSeparator && key != QKeySequence::InsertLineSeparator);
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return multiLine;
    default:
        break;
    }
    // Other Ctrl combinations, such as copy, leave the text as it is.
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QString text = event->text();
    // Arrow keys carry no text, and the text of Tab or Esc is a control character.
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace Internal

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent)
    , DataControl(this)
{
    // Paste from the context menu and input methods reach here without a key.
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Only the first change asks for permission; later ones find it pending.
        if (isLoading() || hasPendingChange())
            return;
        if (beginChange())
            markPending();
        else
            reset();
    });
}

void DbEdit::showValue(const db::Field* field)
{
    const QString shown = !field ? QString() : hasFocus() ? field->asString() : field->displayText();
    if (shown != text()) // setText would drop the user's selection
        setText(shown);
}

void DbEdit::storeValue(db::Field& field)
{
    // An emptied edit clears the field, whatever its kind.
    if (text().isEmpty())
        field.clear();
    else
        field.setAsString(text());
}

bool DbEdit::admitsCharacter(QChar ch) const
{
    const db::Field* f = field();
    // Control characters pass, since Backspace, Tab and Enter also arrive as one-character texts.
    if (!f || !f->isNumeric() || ch.unicode() < 32 || ch.unicode() == 127)
        return true;
    // isDigit() also accepts digits of other scripts, hence the ASCII limit.
    if ((ch.isDigit() && ch.unicode() < 128) || ch == u'-')
        return true;
    return f->kind() == db::FieldKind::Float && ch == core::formatSettings().decimalSeparator;
}

void DbEdit::keyPressEvent(QKeyEvent* event)
{
    if (escapeDropsChange(event)) {
        selectAll();
        return;
    }
    // A number field takes digits, the sign and (with decimals) the separator.
    const QString typed = event->text();
    // Tested before admitKey(), so a refused character gets no further. A read-only edit skips the
    // test and leaves the answer to admitKey().
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && typed.size() == 1 && !isReadOnly()
        && !admitsCharacter(typed.at(0))) {
        interaction().beep();
        event->accept();
        return;
    }
    if (!admitKey(event, false, isReadOnly()))
        return;
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Swaps the formatted text for the plain one; a pending text must not be overwritten.
    if (!hasPendingChange())
        guard([&] { refresh(); });
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    focusLeft(event);
    // Runs after focusLeft(), which may leave the change pending or the focus here; the user's
    // text then stays.
    if (!hasPendingChange() && !hasFocus())
        guard([&] { refresh(); });
}

} // namespace ui
