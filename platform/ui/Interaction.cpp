/*
 * Shows message boxes, typed dialogs, modal windows and file choosers, and reaches the clipboard,
 * all through one replaceable Interaction object. Callers get it from interaction(), which answers
 * the installed object or else a Qt-based one built on first use. A box's message passes through
 * the message translator, its buttons travel as a flag set that runBox turns into labelled
 * buttons, and the clicked one comes back as a ModalResult number. The installed object, the
 * language dispatcher and the translator are shared by the whole program and read at each call, so
 * a change takes effect from the next box on.
 */
#include "ui/Interaction.h"

#include "core/LanguageDispatcher.h"
#include "ui/LanguageComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <map>

namespace ui {

namespace {

// Starts from the parent, not from w itself: a top-level window gives the window that owns it, and
// one without a parent gives null, which ends the walks in dialogParent.
QWidget* ownerWindow(QWidget* w)
{
    return w && w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

// The window a box belongs to: the caller's window, or the nearest shown
// window above it when that one is hidden (a report form that ran its export
// from a dialog), else the modal or active window. A box owned by a window
// under a modal one would lift that window above the modal one: the box goes
// to the modal window then.
QWidget* dialogParent(QWidget* parent)
{
    QWidget* shown = parent ? parent->window() : nullptr;
    while (shown && !shown->isVisible())
        shown = ownerWindow(shown);
    QWidget* modal = QApplication::activeModalWidget();
    if (!shown)
        return modal ? modal : QApplication::activeWindow();
    // Climbs from the chosen window through its owners. Meeting the modal window keeps the choice;
    // running out of owners hands the box to the modal one. With modal dialog B owned by A, a box
    // asked for from A walks A, null and goes to B.
    if (modal)
        for (QWidget* w = shown; w != modal; w = ownerWindow(w))
            if (!w)
                return modal; // shown is not the modal window nor one of its own
    return shown;
}

// Over the middle of its owner, kept on the owner's screen.
void centreOn(QWidget* dialog, const QWidget* owner)
{
    if (!owner)
        return;
    dialog->adjustSize();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs a lower bound no greater than the upper one, hence the inner max. With
        // an area from 0 to 1919, a 400 wide box starts at 1519 at most; a 2000 wide one gives
        // max(0, -81) = 0 and stays at the left edge.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
    }
    dialog->move(frame.topLeft());
}

// Classic boxes break lines with "\r\n" or a lone "\r"; Qt's label wants "\n".
QString displayText(QString text)
{
    // The pairs go first: replacing the lone "\r" first would turn each "\r\n" into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(DlgButton b)
{
    switch (b) {
    case mbYes:
        return QMessageBox::YesRole;
    case mbNo:
        return QMessageBox::NoRole;
    case mbOk:
        return QMessageBox::AcceptRole;
    case mbCancel:
        return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

// A box with our button texts; the answer is the clicked button's result.
// Closing the box counts as Cancel when there is one, else as OK when that is
// the only way out.
int runBox(const QString& text, const QString& caption, MsgIcon icon, int flags, const DialogTexts& texts,
           QWidget* parent)
{
    QWidget* owner = dialogParent(parent);
    QMessageBox box(qtIcon(icon), caption, displayText(text), QMessageBox::NoButton, owner);
    // Left to itself, Qt guesses the format and would render a message that looks like HTML as
    // markup.
    box.setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, int> results;
    QPushButton* first = nullptr;
    QPushButton* escape = nullptr;
    // The first button added becomes the default: Yes in a Yes/No/Cancel box, OK in an OK/Cancel
    // one.
    for (DlgButton b : buttonsOf(flags)) {
        QPushButton* button = box.addButton(texts.button(b), roleOf(b));
        results[button] = resultOf(b);
        if (!first)
            first = button;
        if (b == mbCancel || (b == mbOk && flags == mbOk))
            escape = button;
    }
    if (first)
        box.setDefaultButton(first);
    // A Yes/No box sets no escape button here, so Qt picks one by its own rule: the single button
    // with the No role.
    if (escape)
        box.setEscapeButton(escape);
    centreOn(&box, owner);
    box.exec();
    const auto it = results.find(box.clickedButton());
    if (it != results.end())
        return it->second;
    // Reached when the clicked button is not one added above, for instance the OK button Qt
    // supplies itself when flags held no known button.
    return (flags & mbCancel) ? mrCancel : mrOk;
}

class QtInteraction final : public Interaction {
public:
    int messageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
                   QWidget* parent) override
    {
        // The button texts follow the active language here, not a language component near parent
        // as in messageDlg.
        return runBox(translatedMessage(text), translatedMessage(caption), icon, buttonFlags(buttons),
                      defaultDialogTexts(activeLanguage()), parent);
    }

    int messageDlg(const QString& text, DlgType type, int buttons, QWidget* parent) override
    {
        const DialogTexts texts = dialogTexts(parent);
        return runBox(translatedMessage(text), texts.caption(type), iconFor(type), buttons ? buttons : int(mbOk), texts,
                      parent);
    }

    int showModal(QDialog* window) override
    {
        const int result = window->exec();
        // Rejected is 0, the same number as mrNone, so it is mapped to mrCancel (2). Accepted is 1
        // and already equals mrOk; other codes pass through unchanged.
        return result == QDialog::Rejected ? mrCancel : result;
    }

    QString saveFileName(const QString& caption, const QString& fileName, const QString& filter,
                         const QString& defaultExt, QWidget* parent) override
    {
        QFileDialog dialog(dialogParent(parent), caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultExt);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString openFileName(const QString& caption, const QString& filter, QWidget* parent) override
    {
        return QFileDialog::getOpenFileName(dialogParent(parent), caption, QString(), filter);
    }

    void setClipboardText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString clipboardText() override { return QGuiApplication::clipboard()->text(); }
    void beep() override { QApplication::beep(); }
    void processEvents() override { QCoreApplication::processEvents(); }
};

QtInteraction& production()
{
    static QtInteraction seam;
    return seam;
}

Interaction* installed = nullptr;              // not owned
// A QPointer turns null when the dispatcher is destroyed, and activeLanguage() then falls back to
// 1.
QPointer<core::LanguageDispatcher> dispatcher; // not owned
MessageTranslator translator;

} // namespace

Interaction& interaction()
{
    return installed ? *installed : production();
}

void setInteraction(Interaction* seam)
{
    installed = seam;
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

void setLanguageDispatcher(core::LanguageDispatcher* d)
{
    dispatcher = d;
}

core::LanguageDispatcher* languageDispatcher()
{
    return dispatcher;
}

int activeLanguage()
{
    return dispatcher ? dispatcher->activeLanguage() : 1;
}

void setMessageTranslator(MessageTranslator t)
{
    translator = std::move(t);
}

QString translatedMessage(const QString& text)
{
    if (!translator || text.isEmpty())
        return text;
    // An empty translation falls back to the original text, so a missing entry does not blank the
    // message.
    const QString translated = translator(text, activeLanguage());
    return translated.isEmpty() ? text : translated;
}

QString DialogTexts::caption(DlgType type) const
{
    switch (type) {
    case DlgType::Warning:
        return warning;
    case DlgType::Error:
        return error;
    case DlgType::Information:
        return information;
    case DlgType::Confirmation:
        return confirmation;
    }
    return {};
}

QString DialogTexts::button(DlgButton b) const
{
    switch (b) {
    case mbYes:
        return yes;
    case mbNo:
        return no;
    case mbOk:
        return ok;
    case mbCancel:
        return cancel;
    }
    return {};
}

// The braces fill DialogTexts by position, captions first and then buttons. Reordering the
// struct's fields without these lists would swap texts and still compile. An & makes the letter
// after it the button's keyboard mnemonic.
DialogTexts defaultDialogTexts(int language)
{
    switch (language) {
    case 2:
        return {QStringLiteral("Advertencia"),  QStringLiteral("Error"),   QStringLiteral("Información"),
                QStringLiteral("Confirmación"), QStringLiteral("&Sí"),     QStringLiteral("&No"),
                QStringLiteral("Aceptar"),      QStringLiteral("Cancelar")};
    case 3:
        return {QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"),
                QStringLiteral("Confirm"), QStringLiteral("&Yes"),  QStringLiteral("&No"),
                QStringLiteral("OK"),      QStringLiteral("Cancel")};
    default:
        return {QStringLiteral("Advertência"), QStringLiteral("Erro"),    QStringLiteral("Informação"),
                QStringLiteral("Confirmação"), QStringLiteral("&Sim"),    QStringLiteral("&Não"),
                QStringLiteral("OK"),          QStringLiteral("Cancelar")};
    }
}

DialogTexts dialogTexts(QWidget* parent)
{
    if (const LanguageComponent* component = LanguageComponent::nearest(parent))
        return component->dialogTexts();
    return defaultDialogTexts(activeLanguage());
}

MsgIcon iconFor(DlgType type)
{
    switch (type) {
    case DlgType::Warning:
        return MsgIcon::Warning;
    case DlgType::Error:
        return MsgIcon::Error;
    case DlgType::Information:
        return MsgIcon::Information;
    case DlgType::Confirmation:
        return MsgIcon::Question;
    }
    return MsgIcon::None;
}

// YesNoCancel, for example, gives 1 | 2 | 8 = 11, which buttonsOf() splits into Yes, No and Cancel
// again.
int buttonFlags(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return mbOk;
    case MsgButtons::OkCancel:
        return mbOk | mbCancel;
    case MsgButtons::YesNo:
        return mbYes | mbNo;
    case MsgButtons::YesNoCancel:
        return mbYes | mbNo | mbCancel;
    }
    return mbOk;
}

// Flags and results are separate numberings that overlap: mbYes is 1, which read as a result would
// mean mrOk. A flag has to be converted here before it can serve as an answer.
int resultOf(DlgButton button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOk:
        return mrOk;
    case mbCancel:
        return mrCancel;
    }
    return mrNone;
}

QList<DlgButton> buttonsOf(int flags)
{
    QList<DlgButton> out;
    // This list fixes the order whatever the flags hold. Bits outside these four are ignored, and
    // flags of 0 give an empty list.
    for (DlgButton b : {mbYes, mbNo, mbOk, mbCancel})
        if (flags & b)
            out << b;
    return out;
}

} // namespace ui
