/*
 * Stands in for the user in UI tests: prompts raised through ui::interaction() are answered from
 * one queue of expectations. Each prompt is compared with the front entry, which is removed on a
 * match; a mismatch fails the test, leaves the queue as it is and gets a cancelling answer, so the
 * code under test can go on. Message boxes and typed dialogs meet in answerMessage(), file prompts
 * in fileChoice(), while showModal() really shows the window and runs the test's action on it.
 * Shown messages and windows are kept for later assertions.
 */
#include "ScriptedInteraction.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

const char* iconName(ui::MsgIcon icon)
{
    switch (icon) {
    case ui::MsgIcon::Error:
        return "error";
    case ui::MsgIcon::Warning:
        return "warning";
    case ui::MsgIcon::Information:
        return "information";
    case ui::MsgIcon::Question:
        return "question";
    case ui::MsgIcon::None:
        break;
    }
    return "none";
}

std::string show(const ShownMessage& m)
{
    return QStringLiteral("[%1 | %2 | %3] \"%4\"")
        .arg(m.caption, QLatin1String(iconName(m.icon)), m.buttonTexts.join(QLatin1Char('/')), m.text)
        .toStdString();
}

// The answer a user closing the box would give: Cancel, else No, else OK.
int closingAnswer(int flags)
{
    // With Yes and No offered the result is No; with Yes, No and Cancel it is Cancel.
    if (flags & ui::mbCancel)
        return ui::mrCancel;
    if (flags & ui::mbNo)
        return ui::mrNo;
    return ui::mrOk;
}

} // namespace

ScriptedInteraction::ScriptedInteraction()
    : m_previous(&ui::interaction())
{
    ui::setInteraction(this);
}

ScriptedInteraction::~ScriptedInteraction()
{
    // Leftover expectations are reported while this object is still installed; then the earlier
    // seam returns. Nested instances must therefore end in reverse order of their creation.
    verifyAllConsumed();
    ui::setInteraction(m_previous);
}

void ScriptedInteraction::expectMessage(const QString& textOrSubstring, int answer)
{
    m_queue.push_back({Kind::Message, textOrSubstring, answer, {}});
}

void ScriptedInteraction::expectModal(const QString& objectNameOrClassName, std::function<void(QDialog&)> action,
                                      int result)
{
    m_queue.push_back({Kind::Modal, objectNameOrClassName, result, std::move(action)});
}

void ScriptedInteraction::expectSaveFile(const QString& fileName)
{
    m_queue.push_back({Kind::SaveFile, fileName, 0, {}});
}

void ScriptedInteraction::expectOpenFile(const QString& fileName)
{
    m_queue.push_back({Kind::OpenFile, fileName, 0, {}});
}

QString ScriptedInteraction::describe(const Expectation& e) const
{
    switch (e.kind) {
    case Kind::Message:
        return QStringLiteral("message \"%1\" answered %2").arg(e.match).arg(e.answer);
    case Kind::Modal:
        return QStringLiteral("modal window %1").arg(e.match);
    case Kind::SaveFile:
        return QStringLiteral("save-file choice \"%1\"").arg(e.match);
    case Kind::OpenFile:
        return QStringLiteral("open-file choice \"%1\"").arg(e.match);
    }
    return {};
}

QString ScriptedInteraction::nextExpected() const
{
    return m_queue.empty() ? QStringLiteral("nothing") : describe(m_queue.front());
}

void ScriptedInteraction::verifyAllConsumed()
{
    for (const Expectation& e : m_queue)
        ADD_FAILURE() << "Expected but never shown: " << describe(e).toStdString();
    // Emptied so that the destructor does not report the same entries again after an explicit
    // call.
    m_queue.clear();
}

QStringList ScriptedInteraction::shownTexts() const
{
    QStringList texts;
    for (const ShownMessage& m : m_shown)
        texts << m.text;
    return texts;
}

int ScriptedInteraction::answerMessage(ShownMessage message)
{
    // Only the front entry is looked at, so order matters. An empty expected text matches any
    // message, since every string contains the empty one.
    const bool matches = !m_queue.empty() && m_queue.front().kind == Kind::Message
        && (message.text == m_queue.front().match || message.text.contains(m_queue.front().match));
    if (!matches) {
        ADD_FAILURE() << "Unexpected message " << show(message) << "; expected " << nextExpected().toStdString();
        // The expectation stays queued, so it can still meet a later prompt.
        message.answer = closingAnswer(message.buttons);
    } else {
        message.answer = m_queue.front().answer;
        m_queue.pop_front();
        // An answer without a matching button fails the test but is still returned, as the
        // expectation asked for it.
        bool offered = false;
        for (ui::DlgButton b : ui::buttonsOf(message.buttons))
            offered = offered || ui::resultOf(b) == message.answer;
        if (!offered)
            ADD_FAILURE() << "Answer " << message.answer << " is not a button of " << show(message);
    }
    m_shown.push_back(message);
    return message.answer;
}

int ScriptedInteraction::messageBox(const QString& text, const QString& caption, ui::MsgIcon icon,
                                    ui::MsgButtons buttons, QWidget*)
{
    ShownMessage m;
    m.kind = ShownMessage::Kind::Box;
    // Translated before matching, so expectations must use the text in the active language.
    m.caption = ui::translatedMessage(caption);
    m.icon = icon;
    m.text = ui::translatedMessage(text);
    m.buttons = ui::buttonFlags(buttons);
    const ui::DialogTexts texts = ui::defaultDialogTexts(ui::activeLanguage());
    for (ui::DlgButton b : ui::buttonsOf(m.buttons))
        m.buttonTexts << texts.button(b);
    return answerMessage(m);
}

int ScriptedInteraction::messageDlg(const QString& text, ui::DlgType type, int buttons, QWidget* parent)
{
    ShownMessage m;
    m.kind = ShownMessage::Kind::Dialog;
    const ui::DialogTexts texts = ui::dialogTexts(parent);
    m.caption = texts.caption(type);
    m.icon = ui::iconFor(type);
    m.text = ui::translatedMessage(text);
    // No flags at all means a single OK button.
    m.buttons = buttons ? buttons : int(ui::mbOk);
    for (ui::DlgButton b : ui::buttonsOf(m.buttons))
        m.buttonTexts << texts.button(b);
    return answerMessage(m);
}

int ScriptedInteraction::showModal(QDialog* window)
{
    ShownWindow shown;
    // Name, class and title are read now because the action may destroy the window.
    shown.objectName = window->objectName();
    shown.className = QString::fromLatin1(window->metaObject()->className());
    shown.title = window->windowTitle();
    const bool matches = !m_queue.empty() && m_queue.front().kind == Kind::Modal
        && (shown.objectName == m_queue.front().match
            || window->inherits(m_queue.front().match.toLatin1().constData()));
    if (!matches) {
        ADD_FAILURE() << "Unexpected modal window " << shown.className.toStdString() << " \""
                      << shown.objectName.toStdString() << "\" (" << shown.title.toStdString() << "); expected "
                      << nextExpected().toStdString();
        shown.result = ui::mrCancel;
        m_windows.push_back(shown);
        return shown.result;
    }
    // Copied and removed before the action runs: a prompt raised inside the action has to meet the
    // next expectation, not this one.
    const Expectation e = m_queue.front();
    m_queue.pop_front();

    QPointer<QWidget> previous = QApplication::activeWindow();
    // Becomes null if the action deletes the window, so the code below does not touch a dead
    // object.
    QPointer<QDialog> guarded = window;
    // Clears the result of an earlier showing; 0 equals QDialog::Rejected, so a window that sets
    // nothing ends as mrCancel.
    window->setResult(0);
    window->show();
    QApplication::setActiveWindow(window);
    if (e.action)
        e.action(*window);
    int result = e.answer;
    if (guarded) {
        // With WindowResult an accept() in the action gives 1, while reject() gives 0 and is
        // turned into mrCancel. A result named by the expectation, say 6, is written into the
        // window as well, so code that reads window->result() sees the same value.
        if (result == WindowResult)
            result = window->result() == QDialog::Rejected ? ui::mrCancel : window->result();
        else
            window->setResult(result);
        window->hide();
    } else if (result == WindowResult) {
        result = ui::mrCancel; // the action destroyed the window
    }
    if (previous)
        QApplication::setActiveWindow(previous);
    shown.result = result;
    // Recorded after the action, so a window opened from inside it comes before this one in
    // windows().
    m_windows.push_back(shown);
    return result;
}

QString ScriptedInteraction::fileChoice(Kind kind, const QString& caption)
{
    if (m_queue.empty() || m_queue.front().kind != kind) {
        ADD_FAILURE() << "Unexpected " << (kind == Kind::SaveFile ? "save" : "open") << "-file choice \""
                      << caption.toStdString() << "\"; expected " << nextExpected().toStdString();
        // An empty name is also what an expected cancellation returns, so the caller carries on as
        // if the user had cancelled.
        return {};
    }
    const QString name = m_queue.front().match;
    m_queue.pop_front();
    return name;
}

QString ScriptedInteraction::saveFileName(const QString& caption, const QString&, const QString&,
                                          const QString& defaultExt, QWidget*)
{
    QString name = fileChoice(Kind::SaveFile, caption);
    // With the default extension csv, "report" becomes "report.csv", while "report.txt" keeps its
    // own suffix; a cancelled choice stays empty.
    if (!name.isEmpty() && !defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + defaultExt;
    return name;
}

QString ScriptedInteraction::openFileName(const QString& caption, const QString&, QWidget*)
{
    return fileChoice(Kind::OpenFile, caption);
}

void ScriptedInteraction::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace testsupport
