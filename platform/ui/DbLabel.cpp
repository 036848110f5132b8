/*
 * Shows a field's formatted text and writes nothing back.
 */
#include "ui/DbLabel.h"

#include "db/Field.h"

namespace ui {

DbLabel::DbLabel(QWidget* parent)
    : QLabel(parent)
    , DataControl(this)
{
    // Keeps a value such as "<b>" from being read as markup.
    setTextFormat(Qt::PlainText);
}

void DbLabel::showValue(const db::Field* field)
{
    setText(field ? field->displayText() : QString());
}

} // namespace ui
