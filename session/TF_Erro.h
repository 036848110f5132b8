#pragma once

#include <QDialog>

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error dialog: every exception no window handles ends here. Translate
// asks the server for the user text of the raw message (pkg_erro.mensagem_erro),
// shows it in a small borderless dialog, and keeps the raw text for
// "Copiar informações técnicas". One shared instance, F_Erro, reused for
// every error.
//
// A message containing "CTB_ONLINE" (exactly so) takes the accounting path
// instead: the server fills the session's inconsistency list, the window made
// by CriaInconsistenciaContabil shows it when it has rows, and the list is
// cleared again in every case. An empty list shows the error dialog instead. That window belongs to a library above
// this one, so whoever links both sets the factory (InstalaInconsistenciaContabil).
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application's exception handler.
    void Translate(QObject* sender, const std::exception& error);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The accounting inconsistency window: a dialog owning a db::Query named
    // "Q_Inconsistencia". Empty: such messages are shown as any other.
    std::function<std::unique_ptr<QDialog>()> CriaInconsistenciaContabil;

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;
    QString sMensagemTecnica;

private:
    // True when the list had rows and was shown.
    bool TranslateContabil();
    QString userText(const std::exception& error);
};

extern TF_Erro* F_Erro;
