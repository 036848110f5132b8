/*
 * Shows a field as a tick and writes it back on a click. A click runs nextCheckState(), which asks
 * beginChange() before it flips the box, and then the clicked handler, which commits. m_accepted
 * carries the answer from the first to the second.
 */
#include "ui/DbCheckBox.h"

#include "db/Field.h"

namespace ui {

namespace {

bool matches(const QString& text, const QString& values)
{
    const auto parts = values.split(QLatin1Char(';'));
    // An empty part counts as a value: "S;" matches both "s" and an empty text.
    for (const QString& v : parts)
        if (text.compare(v.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString firstOf(const QString& values)
{
    return values.section(QLatin1Char(';'), 0, 0).trimmed();
}

} // namespace

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , DataControl(this)
{
    connect(this, &QCheckBox::clicked, this, [this] {
        // A refused click still emits clicked, so the flag keeps it from committing.
        if (m_accepted)
            commitChoice();
        m_accepted = false;
    });
}

void DbCheckBox::setValueChecked(const QString& values)
{
    m_checked = values;
    refresh();
}

void DbCheckBox::setValueUnchecked(const QString& values)
{
    m_unchecked = values;
    refresh();
}

void DbCheckBox::showValue(const db::Field* field)
{
    if (!isBound())
        return; // unbound: the check state is our own
    bool on = false;
    if (field && !field->isNull())
        on = matches(field->asString(), m_checked); // a boolean reads "True"/"False"
    setChecked(on);
}

void DbCheckBox::storeValue(db::Field& field)
{
    field.setAsString(firstOf(isChecked() ? m_checked : m_unchecked));
}

void DbCheckBox::nextCheckState()
{
    // Taken before beginChange(), which may reload the box and so change isChecked().
    const bool target = !isChecked();
    m_accepted = beginChange();
    if (!m_accepted)
        return;
    // Entering edit state may have reloaded the box.
    setChecked(target);
}

void DbCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    focusLeft(event);
}

} // namespace ui
