#pragma once

#include "ui/DataControl.h"

#include <QPlainTextEdit>

namespace ui {

// Multi-line text of a field; commits on leaving. Enter inserts a line break.
// Read-only through QPlainTextEdit::setReadOnly.
class DbMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return isReadOnly(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace ui
