/*
 * Edits a number as plain text and reads the value back by parsing that text, so the text is the
 * only place the number is stored. Keys go through keyPressEvent() to filterChar(), which refuses
 * them, edits the text itself or lets QLineEdit insert them. Gaining the focus rewrites the text
 * with its full decimals; losing it tests the range. Without the focus paintEvent() draws a
 * formatted copy and leaves the text alone.
 */
#include "ui/NumEdit.h"

#include "core/FormatFloat.h"
#include "core/FormatSettings.h"
#include "ui/Interaction.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {
namespace {

QChar separator()
{
    return core::formatSettings().decimalSeparator;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    setValue(0);
}

double TNumEdit::parse(const QString& text)
{
    QString buffer = QStringLiteral("0");
    bool point = false;
    for (QChar c : text) {
        if (c.isDigit()) {
            buffer += c;
        } else if (c == separator() && !point) {
            buffer += QLatin1Char('.');
            point = true;
        }
    }
    const double v = buffer.toDouble();
    return buffer != QLatin1String("0") && text.startsWith(QLatin1Char('-')) ? -v : v;
}

double TNumEdit::Value() const
{
    // Without this test a control named "Edit12" that shows its own name would read 12.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return parse(text());
}

QString TNumEdit::plainText(double value) const
{
    QString s = QString::number(value, 'f', m_decimals);
    return s.replace(QLatin1Char('.'), separator());
}

QString TNumEdit::displayText(double value) const
{
    if (!m_showSeparator)
        return plainText(value);
    QString pattern = QStringLiteral(",0");
    if (m_decimals > 0)
        pattern += QLatin1Char('.') + QString(m_decimals, QLatin1Char('0'));
    return core::formatFloat(pattern, value);
}

void TNumEdit::setValue(double value)
{
    setText(plainText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    // Read before m_decimals changes, then written back rounded: 1,27 with one decimal becomes
    // 1,3, and going back to two gives 1,30.
    const double v = Value();
    m_decimals = std::clamp(decimals, 0, 255);
    setValue(v);
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    m_showSeparator = on;
    update();
}

bool TNumEdit::inRange(double value) const
{
    return (m_minValue == 0 && m_maxValue == 0) || (m_minValue <= value && value <= m_maxValue);
}

void TNumEdit::refuse()
{
    interaction().beep();
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    // X11 gives Delete the text "\x7f": an editing key, not a character.
    if (t.size() != 1 || (event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_Delete
        || t.at(0).unicode() == 127) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (filterChar(t.at(0), event))
        QLineEdit::keyPressEvent(event);
}

bool TNumEdit::filterChar(QChar ch, QKeyEvent* event)
{
    const QChar sep = separator();
    const ushort code = ch.unicode();
    // Ctrl with a letter arrives as that letter's place in the alphabet, here C, V and X. Pasted
    // text is not filtered; parse() drops what is no part of the number.
    const bool control = code == 3 || code == 22 || code == 24;
    const bool backspace = code == 8 || event->key() == Qt::Key_Backspace;
    if (ch == u',' || ch == u'.')
        ch = sep;
    if (!(ch.isDigit() || ch == sep || ch == u'-' || backspace || control)) {
        refuse();
        return false;
    }
    const QString s = text();
    const bool allSelected = !s.isEmpty() && selectedText() == s;
    const int caret = cursorPosition();
    if (Value() < 0 && ch != u'-' && caret == 0 && !hasSelectedText()) {
        refuse(); // nothing goes before the minus sign
        return false;
    }
    if (ch == sep && m_decimals == 0) {
        refuse();
        return false;
    }
    // The sign toggles on the whole text wherever the caret stands, and at value 0 the key does
    // nothing. With all selected it goes on to replace the text and starts a new negative number.
    if (ch == u'-' && !allSelected) {
        const double v = Value();
        if (v > 0) {
            setText(QLatin1Char('-') + s);
            setCursorPosition(caret + 1);
        } else if (v < 0) {
            setText(s.mid(1));
            setCursorPosition(std::max(0, caret - 1));
        }
        return false;
    }
    const int at = s.indexOf(sep);
    if (ch == sep && !allSelected) {
        if (at >= 0) {
            setCursorPosition(at + 1);
            return false;
        }
        // Splits a whole number at the caret, keeping at most as many characters after it as there
        // are decimals: "12345" with the caret after "12" and 2 decimals is cut to "1234", and the
        // separator then makes "12,34".
        setText(s.left(caret + m_decimals));
        setCursorPosition(std::min(caret, int(text().size())));
    }
    // Complete decimals: a digit typed inside pushes the last one out; at the end it is refused.
    if (ch != sep && !backspace && !control && at >= 0 && caret > at && !hasSelectedText()
        && s.size() - at - 1 >= m_decimals) {
        if (caret < s.size()) {
            // With 2 decimals and the caret just after the separator of "1,25", a typed 7 first
            // cuts the text to "1,2" and then gives "1,72".
            setText(s.left(s.size() - 1));
            setCursorPosition(caret);
        } else {
            refuse();
            return false;
        }
    }
    if (ch != event->text().at(0)) {
        // "," or "." typed: insert the process's separator instead.
        insert(QString(ch));
        // The separator is already in; returning true would insert the typed character as well.
        return false;
    }
    return true;
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    setText(plainText(Value()));
    QLineEdit::focusInEvent(event);
    selectAll();
    // Read by the mouse press that follows, as Qt gives the focus before it delivers the click.
    m_enteredByClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    // The click that gave the focus only enters the control, with all
    // selected (no caret placed, no drag of the selection started).
    const bool entering = m_enteredByClick;
    m_enteredByClick = false;
    if (!entering || event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    selectAll();
    event->accept();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (inRange(Value())) {
        update();
        return;
    }
    if (OnOutOfRange)
        OnOutOfRange();
    else
        refuse();
    // The exit does not complete: the focus comes back with all selected.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Runs from the event loop, since the focus change is still under way during
            // focusOutEvent(); the call is dropped if the control is destroyed first.
            setFocus(Qt::OtherFocusReason);
            selectAll();
        },
        Qt::QueuedConnection);
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setFont(font());
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (m_alignment & Qt::AlignHCenter) {
        // Centred text uses the full width of the control, so uneven text margins do not shift it.
        r = QRect(0, r.top(), width(), r.height());
        flags |= Qt::AlignHCenter;
    } else if (m_alignment & Qt::AlignRight) {
        r.setRight(r.right() - 1);
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    p.drawText(r, flags, displayText(Value()));
}

} // namespace ui
