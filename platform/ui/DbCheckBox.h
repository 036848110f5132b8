#pragma once

#include "ui/DataControl.h"

#include <QCheckBox>

namespace ui {

// Check box over a field: checked when the field's text equals one of the
// ';'-separated values of valueChecked (without regard to case), unchecked
// otherwise (null included). A click writes the first value of valueChecked
// or valueUnchecked at once. Defaults "True" and "False".
class DbCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);

    QString valueChecked() const { return m_checked; }
    void setValueChecked(const QString& values);
    QString valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString& values);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return m_readOnly; }

    void nextCheckState() override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_readOnly = false;
    bool m_accepted = false; // the click being handled may change the value
};

} // namespace ui
