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

#include <map>

namespace ui {

namespace {

QWidget* dialogParent(QWidget* parent)
{
    return parent ? parent : QApplication::activeWindow();
}

// Classic boxes break lines with "\r\n" or a lone "\r"; Qt's label wants "\n".
QString displayText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(DlgButton b)
{
    switch (b) {
    case mbYes: return QMessageBox::YesRole;
    case mbNo: return QMessageBox::NoRole;
    case mbOk: return QMessageBox::AcceptRole;
    case mbCancel: return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

// A box with our button texts; the answer is the clicked button's result.
// Closing the box counts as Cancel when there is one, else as OK when that is
// the only way out.
int runBox(const QString& text, const QString& caption, MsgIcon icon, int flags, const DialogTexts& texts,
           QWidget* parent)
{
    QMessageBox box(qtIcon(icon), caption, displayText(text), QMessageBox::NoButton, dialogParent(parent));
    box.setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, int> results;
    QPushButton* first = nullptr;
    QPushButton* escape = nullptr;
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
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    const auto it = results.find(box.clickedButton());
    if (it != results.end())
        return it->second;
    return (flags & mbCancel) ? mrCancel : mrOk;
}

class QtInteraction final : public Interaction {
public:
    int messageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
                   QWidget* parent) override
    {
        return runBox(text, caption, icon, buttonFlags(buttons), defaultDialogTexts(activeLanguage()), parent);
    }

    int messageDlg(const QString& text, DlgType type, int buttons, QWidget* parent) override
    {
        const DialogTexts texts = dialogTexts(parent);
        return runBox(text, texts.caption(type), iconFor(type), buttons ? buttons : int(mbOk), texts, parent);
    }

    int showModal(QDialog* window) override
    {
        const int result = window->exec();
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

Interaction* installed = nullptr;                // not owned
QPointer<core::LanguageDispatcher> dispatcher;   // not owned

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

QString DialogTexts::caption(DlgType type) const
{
    switch (type) {
    case DlgType::Warning: return warning;
    case DlgType::Error: return error;
    case DlgType::Information: return information;
    case DlgType::Confirmation: return confirmation;
    }
    return {};
}

QString DialogTexts::button(DlgButton b) const
{
    switch (b) {
    case mbYes: return yes;
    case mbNo: return no;
    case mbOk: return ok;
    case mbCancel: return cancel;
    }
    return {};
}

DialogTexts defaultDialogTexts(int language)
{
    switch (language) {
    case 2:
        return {QStringLiteral("Advertencia"), QStringLiteral("Error"), QStringLiteral("Información"),
                QStringLiteral("Confirmación"), QStringLiteral("&Sí"), QStringLiteral("&No"),
                QStringLiteral("Aceptar"), QStringLiteral("Cancelar")};
    case 3:
        return {QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"),
                QStringLiteral("Confirm"), QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("OK"),
                QStringLiteral("Cancel")};
    default:
        return {QStringLiteral("Aviso"), QStringLiteral("Erro"), QStringLiteral("Informação"),
                QStringLiteral("Confirmação"), QStringLiteral("&Sim"), QStringLiteral("&Não"), QStringLiteral("OK"),
                QStringLiteral("Cancelar")};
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
    case DlgType::Warning: return MsgIcon::Warning;
    case DlgType::Error: return MsgIcon::Error;
    case DlgType::Information: return MsgIcon::Information;
    case DlgType::Confirmation: return MsgIcon::Question;
    }
    return MsgIcon::None;
}

int buttonFlags(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return mbOk;
    case MsgButtons::OkCancel: return mbOk | mbCancel;
    case MsgButtons::YesNo: return mbYes | mbNo;
    case MsgButtons::YesNoCancel: return mbYes | mbNo | mbCancel;
    }
    return mbOk;
}

int resultOf(DlgButton button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOk: return mrOk;
    case mbCancel: return mrCancel;
    }
    return mrNone;
}

QList<DlgButton> buttonsOf(int flags)
{
    QList<DlgButton> out;
    for (DlgButton b : {mbYes, mbNo, mbOk, mbCancel})
        if (flags & b)
            out << b;
    return out;
}

} // namespace ui
