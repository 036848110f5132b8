#pragma once

#include "ui/DataControl.h"

#include <QComboBox>

namespace ui {

// Drop-down list whose item index is the number in the field (0 = first
// item); null or a number without an item selects nothing. Choosing an item
// writes the field at once.
class DbComboBox : public QComboBox, public DataControl {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void showPopup() override;

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return m_readOnly; }

    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_readOnly = false;
};

} // namespace ui
