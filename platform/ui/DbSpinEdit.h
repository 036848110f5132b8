#pragma once

#include "ui/DataControl.h"

#include <QSpinBox>

namespace ui {

// Whole number with up and down arrows, within [minimum, maximum]
// (QSpinBox's range). With clamp on (the default) a typed value outside the
// range becomes the nearest bound when the control is left; with it off the
// previous value comes back. maxLength limits the characters typed. A null
// field shows an empty box. Typed or stepped values are committed on leaving.
// Works unbound as a plain counter (value(), valueChanged, onExit).
class DbSpinEdit : public QSpinBox, public DataControl {
    Q_OBJECT
public:
    explicit DbSpinEdit(QWidget* parent = nullptr);

    bool clamp() const { return m_clamp; }
    void setClamp(bool on);
    int maxLength() const;
    void setMaxLength(int length);

    void stepBy(int steps) override;

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return isReadOnly(); }

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_clamp = true;
};

} // namespace ui
