#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace core {
class LanguageDispatcher;
}

namespace ui {

// Results of modal windows and typed dialogs (same numbers as the classic
// modal results; a message box answers IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7).
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DlgType { Warning, Error, Information, Confirmation };
enum DlgButton { mbYes = 1, mbNo = 2, mbOk = 4, mbCancel = 8 }; // flags for messageDlg

// Every prompt, modal window, file choice and clipboard access of the module
// goes through the installed Interaction, so tests can answer them.
class Interaction {
public:
    virtual ~Interaction() = default;
    virtual int messageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
                           QWidget* parent = nullptr) = 0;
    // Caption and button texts from dialogTexts(parent).
    virtual int messageDlg(const QString& text, DlgType type, int buttons, QWidget* parent = nullptr) = 0;
    // Runs the window modally and returns its result; a window closed
    // without a result (QDialog::Rejected, 0) answers mrCancel.
    virtual int showModal(QDialog* window) = 0;
    // "" = cancelled. The default extension is added to a name without one.
    virtual QString saveFileName(const QString& caption, const QString& fileName, const QString& filter,
                                 const QString& defaultExt, QWidget* parent = nullptr) = 0;
    virtual QString openFileName(const QString& caption, const QString& filter, QWidget* parent = nullptr) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() = 0;
    virtual void beep() = 0;
    virtual void processEvents() = 0;
};

// The installed seam (the production one on Qt dialogs until another is set).
Interaction& interaction();
// Not owned; nullptr restores the production seam.
void setInteraction(Interaction* seam);

// Override wait cursor for the life of the object, restored also when an
// exception leaves the scope. Nests.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The dispatcher whose active language chooses dialog captions and button
// texts (and that language components link to by default). Not owned;
// nullptr = Portuguese.
void setLanguageDispatcher(core::LanguageDispatcher* dispatcher);
core::LanguageDispatcher* languageDispatcher();
// The active language of that dispatcher, 1 without one.
int activeLanguage();

// Texts of message boxes and typed dialogs (the message and a box's caption)
// in the active language: the translator gets the Portuguese text and the
// language and gives the text to show ("" or the same text: no translation).
// An empty function (the default) shows every text as given.
using MessageTranslator = std::function<QString(const QString& text, int language)>;
void setMessageTranslator(MessageTranslator translator);
// text in activeLanguage() through the installed translator.
QString translatedMessage(const QString& text);

// Captions of the typed dialogs and texts of their buttons.
struct DialogTexts {
    QString warning, error, information, confirmation;
    QString yes, no, ok, cancel;

    QString caption(DlgType type) const;
    QString button(DlgButton button) const;
};

// Built-in texts for a language: 1 Portuguese (also any unknown number),
// 2 Spanish, 3 English.
DialogTexts defaultDialogTexts(int language);
// The texts of the nearest language component found from parent upwards
// (its own table in its language), else the built-in ones in activeLanguage().
DialogTexts dialogTexts(QWidget* parent);

// Icon shown by a typed dialog.
MsgIcon iconFor(DlgType type);
// DlgButton flags of a message box's buttons, and the answers they give.
int buttonFlags(MsgButtons buttons);
int resultOf(DlgButton button);
// The buttons of a flag set, in the order they are shown (Yes, No, OK, Cancel).
QList<DlgButton> buttonsOf(int flags);

} // namespace ui
