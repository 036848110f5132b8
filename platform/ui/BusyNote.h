#pragma once

#include "ui/Interaction.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace ui {

// A visible "processing" note while long work runs on the user-interface
// thread (server routines, a call to the ERP): a framed label centred on the
// window, painted at once and again at every change of step, with the busy
// cursor. Removed, cursor restored, when it goes out of scope (also on an
// exception).
class BusyNote {
public:
    BusyNote(QWidget* window, const QString& text);
    ~BusyNote();
    BusyNote(const BusyNote&) = delete;
    BusyNote& operator=(const BusyNote&) = delete;

    void setText(const QString& text);

    // Every text shown by a note since the last clear, in order (for tests
    // and support: what the user was told was going on).
    static QStringList& shownTexts();

private:
    BusyCursor m_cursor;
    QPointer<QLabel> m_label;
};

} // namespace ui
