#pragma once

#include "ui/DataControl.h"

#include <QLineEdit>

namespace ui {

// Single-line edit of a field. Shows the field's text while focused and its
// display text (display format applied) otherwise; commits on leaving; Esc
// drops a pending change. Read-only through QLineEdit::setReadOnly. Bound to a
// number field it refuses, with a beep, typed characters other than digits,
// "-" and (floating-point fields) the decimal separator; pasted text is
// checked when it is committed.
class DbEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return isReadOnly(); }
    bool admitsCharacter(QChar ch) const;

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace ui
