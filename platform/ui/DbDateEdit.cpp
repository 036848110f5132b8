/*
 * Edits a date field as text, with a calendar as a second way in. The first typed change asks
 * beginChange() and marks the edit pending, and the text is parsed only when storeValue() runs. A
 * calendar date goes through pick(), which writes at once. Both date() and storeValue() complete
 * the typed text before parsing it, so they read it alike.
 */
#include "ui/DbDateEdit.h"

#include "core/Convert.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "ui/DbEdit.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>

namespace ui {

DbDateEdit::DbDateEdit(QWidget* parent)
    : QLineEdit(parent)
    , DataControl(this)
{
    m_button = addAction(icon(QStringLiteral("calendar")), QLineEdit::TrailingPosition);
    m_button->setObjectName(QStringLiteral("calendarButton"));
    connectGuarded(m_button, &QAction::triggered, this, [this] { showCalendar(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from user edits only, not from setText(). Once a change is pending,
        // further typing needs no new permission.
        if (isLoading() || hasPendingChange())
            return;
        if (beginChange())
            markPending();
        else
            reset();
    });
}

QDate DbDateEdit::date() const
{
    const auto dt = core::strToDateTime(core::completeTypedDate(text()));
    return dt ? dt->date() : QDate();
}

void DbDateEdit::showValue(const db::Field* field)
{
    const QString shown = field && !field->isNull() ? core::dateToStr(field->asDate()) : QString();
    // setText() would move the cursor and drop the selection, so an equal text is left alone.
    if (shown != text())
        setText(shown);
}

void DbDateEdit::storeValue(db::Field& field)
{
    const QString typed = core::completeTypedDate(text());
    if (typed.isEmpty()) {
        field.clear();
        return;
    }
    const auto dt = core::strToDateTime(typed);
    // Thrown before the field is touched, so it keeps its old value.
    if (!dt)
        throw db::DbError(QStringLiteral("'%1' não é uma data válida").arg(typed));
    if (field.kind() == db::FieldKind::DateTime)
        field.setValue(*dt);
    else
        field.setValue(dt->date());
}

void DbDateEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // A read-only date offers no calendar.
    if (event->type() == QEvent::ReadOnlyChange)
        m_button->setVisible(!isReadOnly());
}

void DbDateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    // The calendar deletes itself on closing, which nulls the QPointer; the next opening builds
    // and connects a new one.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("calendarPopup"));
        m_calendar->setAttribute(Qt::WA_DeleteOnClose);
        connectGuarded(m_calendar.data(), &QCalendarWidget::clicked, this, [this](QDate d) { pick(d); });
        connectGuarded(m_calendar.data(), &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
    }
    // Month and day names in the language of the module's texts.
    static const QLocale locales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil),
                                      QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::English)};
    const int language = activeLanguage();
    // Languages 2 and 3 take entries 1 and 2, and any other number takes entry 0. So 3 gives
    // English.
    m_calendar->setLocale(locales[language == 2 || language == 3 ? language - 1 : 0]);
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
}

void DbDateEdit::pick(const QDate& d)
{
    // Closed first, so the popup goes away even when the change is refused. There may be no
    // calendar when pick() is called directly.
    if (m_calendar)
        m_calendar->close();
    if (!d.isValid() || !beginChange())
        return;
    // setText() does not emit textEdited, so the typing handler stays out of it and commitChoice()
    // does the write.
    setText(core::dateToStr(d));
    commitChoice();
}

void DbDateEdit::keyPressEvent(QKeyEvent* event)
{
    // Comes before the other key handling, so an Esc that dropped a change goes no further.
    if (escapeDropsChange(event)) {
        selectAll();
        return;
    }
    if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        showCalendar();
        event->accept();
        return;
    }
    if (!admitKey(event, false, isReadOnly()))
        return;
    QLineEdit::keyPressEvent(event);
}

void DbDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    focusLeft(event);
}

} // namespace ui
