/*
 * Shows a label over a window while a blocking task runs, and logs each text in a list shared by
 * all notes. Without a window there is no label, but the texts are still logged.
 */
#include "ui/BusyNote.h"

#include <QLabel>
#include <QWidget>

namespace ui {

BusyNote::BusyNote(QWidget* window, const QString& text)
{
    if (window) {
        m_label = new QLabel(window);
        m_label->setObjectName(QStringLiteral("BusyNote"));
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setStyleSheet(
            QStringLiteral("QLabel#BusyNote { background: #fffbe6; color: #1f3a68; border: 2px solid #1f3a68;"
                           " border-radius: 6px; padding: 14px 28px; font-weight: bold; }"));
    }
    setText(text);
}

BusyNote::~BusyNote()
{
    // The window owns the label too and may have deleted it already; the QPointer is then null and
    // this does nothing.
    delete m_label.data();
}

void BusyNote::setText(const QString& text)
{
    shownTexts() << text;
    if (!m_label)
        return;
    m_label->setText(text);
    m_label->adjustSize();
    QWidget* window = m_label->parentWidget();
    // Centred after adjustSize(): a 200 wide label in an 800 wide window starts at 300.
    m_label->move((window->width() - m_label->width()) / 2, (window->height() - m_label->height()) / 2);
    m_label->raise();
    m_label->show();
    // The work that follows blocks the event loop: paint now.
    m_label->repaint();
}

QStringList& BusyNote::shownTexts()
{
    static QStringList texts;
    return texts;
}

} // namespace ui
