/*
 * Edits a field as multi-line text. Keys, pastes and drops are admitted before they alter the
 * text, while other changes are caught afterwards by the textChanged handler and reset if refused.
 * The text reaches the field through storeValue().
 */
#include "ui/DbMemo.h"

#include "db/Field.h"
#include "ui/DbEdit.h"

#include <QKeyEvent>

namespace ui {

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , DataControl(this)
{
    // Tab leaves the memo instead of inserting a tab character.
    setTabChangesFocus(true);
    // Changes without a key (undo from the context menu, drops).
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires for setPlainText(), so isLoading() is what tells a load from a
        // user's change.
        if (isLoading() || hasPendingChange())
            return;
        if (beginChange())
            markPending();
        else
            reset();
    });
}

void DbMemo::showValue(const db::Field* field)
{
    const QString shown = field ? field->asString() : QString();
    // setPlainText() would reset the cursor and the undo history.
    if (shown != toPlainText())
        setPlainText(shown);
}

void DbMemo::storeValue(db::Field& field)
{
    const QString text = toPlainText();
    if (text.isEmpty())
        field.clear();
    else
        field.setAsString(text);
}

void DbMemo::keyPressEvent(QKeyEvent* event)
{
    if (escapeDropsChange(event))
        return;
    if (!admitKey(event, true, isReadOnly()))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::insertFromMimeData(const QMimeData* source)
{
    if (!startChange())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DbMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    focusLeft(event);
}

} // namespace ui
