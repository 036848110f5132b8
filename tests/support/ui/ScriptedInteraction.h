#pragma once

#include "ui/Interaction.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace testsupport {

// One message box or typed dialog as the user saw it (translated into the
// active language when a message translator is installed).
struct ShownMessage {
    enum class Kind { Box, Dialog };
    Kind kind = Kind::Box;
    QString caption;
    ui::MsgIcon icon = ui::MsgIcon::None;
    QString text;
    int buttons = 0;         // ui::DlgButton flags
    QStringList buttonTexts; // in the order shown
    int answer = 0;
};

// One modal window the code showed.
struct ShownWindow {
    QString objectName;
    QString className;
    QString title;
    int result = 0;
};

// The interaction seam of a test: answers the prompts the test expects, in
// the order given, and fails the test (ADD_FAILURE with what the user would
// have seen) on any other prompt, on a prompt that does not match the next
// expectation, and on an answer the prompt has no button for. Expectations
// of every kind share one queue. Installs itself on construction and puts the
// previous seam back on destruction, after verifyAllConsumed().
//
// A modal window is shown (and made the active window) while the test's
// action runs on it, then hidden; its result is the one the expectation names
// or, with WindowResult, the one the window set (none = mrCancel, as closing).
// The clipboard is kept in memory; beeps are counted; processEvents runs
// QCoreApplication::processEvents.
class ScriptedInteraction : public ui::Interaction {
public:
    static constexpr int WindowResult = -1;

    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // The next prompt is a message box or typed dialog whose text equals or
    // contains textOrSubstring; it is answered with answer (1 OK, 2 Cancel,
    // 6 Yes, 7 No).
    void expectMessage(const QString& textOrSubstring, int answer = ui::mrOk);
    // The next prompt is the modal window with this object name or class
    // name (its own or one it inherits); action runs while it is shown.
    void expectModal(const QString& objectNameOrClassName, std::function<void(QDialog&)> action = {},
                     int result = WindowResult);
    // The next prompt is a file choice; "" answers as cancelled.
    void expectSaveFile(const QString& fileName);
    void expectOpenFile(const QString& fileName);

    // Fails the test for every expectation not consumed (and clears them).
    void verifyAllConsumed();
    bool allConsumed() const { return m_queue.empty(); }

    const std::vector<ShownMessage>& shown() const { return m_shown; }
    QStringList shownTexts() const;
    const std::vector<ShownWindow>& windows() const { return m_windows; }
    int beeps() const { return m_beeps; }

    int messageBox(const QString& text, const QString& caption, ui::MsgIcon icon, ui::MsgButtons buttons,
                   QWidget* parent = nullptr) override;
    int messageDlg(const QString& text, ui::DlgType type, int buttons, QWidget* parent = nullptr) override;
    int showModal(QDialog* window) override;
    QString saveFileName(const QString& caption, const QString& fileName, const QString& filter,
                         const QString& defaultExt, QWidget* parent = nullptr) override;
    QString openFileName(const QString& caption, const QString& filter, QWidget* parent = nullptr) override;
    void setClipboardText(const QString& text) override { m_clipboard = text; }
    QString clipboardText() override { return m_clipboard; }
    void beep() override { ++m_beeps; }
    void processEvents() override;

private:
    enum class Kind { Message, Modal, SaveFile, OpenFile };
    struct Expectation {
        Kind kind;
        QString match;
        int answer = 0;
        std::function<void(QDialog&)> action;
    };

    int answerMessage(ShownMessage message);
    QString describe(const Expectation& e) const;
    QString nextExpected() const;
    QString fileChoice(Kind kind, const QString& caption);

    ui::Interaction* m_previous; // not owned
    std::deque<Expectation> m_queue;
    std::vector<ShownMessage> m_shown;
    std::vector<ShownWindow> m_windows;
    QString m_clipboard;
    int m_beeps = 0;
};

} // namespace testsupport
