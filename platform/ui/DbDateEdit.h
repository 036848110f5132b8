#pragma once

#include "ui/DataControl.h"

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

namespace ui {

// Date of a field in the short date format of the format settings; an empty
// text is null, and a date typed without separators ("01012020") is read in
// the format's order. A typed date is committed on leaving (a text that is not a
// date fails there, and the focus stays); a date picked from the calendar
// button is written at once. A date-and-time field keeps a typed time, else
// gets midnight. Read-only through QLineEdit::setReadOnly, which also hides
// the calendar button.
class DbDateEdit : public QLineEdit, public DataControl {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);

    // The date shown; invalid when empty or not a date.
    QDate date() const;
    // Opens the calendar under the edit (the calendar button does the same).
    void showCalendar();
    // The open calendar, or nullptr.
    QCalendarWidget* calendar() const { return m_calendar; }
    // Picks a date as the calendar does: writes it and closes the calendar.
    void pick(const QDate& date);

protected:
    void showValue(const db::Field* field) override;
    void storeValue(db::Field& field) override;
    bool controlReadOnly() const override { return isReadOnly(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<QCalendarWidget> m_calendar;
    QAction* m_button = nullptr; // the calendar button (owned by the edit)
};

} // namespace ui
