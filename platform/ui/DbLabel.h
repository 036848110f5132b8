#pragma once

#include "ui/DataControl.h"

#include <QLabel>

namespace ui {

// The display text of a field (display format applied), as plain text.
class DbLabel : public QLabel, public DataControl {
    Q_OBJECT
public:
    explicit DbLabel(QWidget* parent = nullptr);

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field&) override {}
    bool controlReadOnly() const override { return true; }
};

} // namespace ui
