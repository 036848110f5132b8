#pragma once

#include <QDialog>

#include <exception>

class QPlainTextEdit;
class QToolButton;
class QMenu;
class QLabel;

// The error dialog: every exception no window handles ends here. Translate
// asks the server for the user text of the raw message, shows it, and keeps
// the raw text for "Copiar informações técnicas". One shared instance, F_Erro.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The application's exception handler.
    void Translate(QObject* sender, const std::exception& error);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;
    QString sMensagemTecnica;

protected:
    // Hook for the accounting path; false when the message is not one.
    virtual bool translateAccounting(const QString& message);

private:
    QString userText(const QString& raw);
};

extern TF_Erro* F_Erro;
