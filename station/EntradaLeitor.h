#pragma once

#include <QLineEdit>

namespace coleta {

// The scan field: what a keyboard-wedge scanner (or the operator) types,
// ended by Enter or Tab. The GS separator arrives as Ctrl+] or as the ASCII
// 29 character, depending on the scanner; both are kept (shown as "␝") and
// handed on as ASCII 29. Emits `lida` with the whole scan and clears itself.
class EntradaLeitor : public QLineEdit {
    Q_OBJECT
public:
    explicit EntradaLeitor(QWidget* parent = nullptr);

    // The text typed so far, GS as ASCII 29.
    QString leitura() const;

signals:
    void lida(const QString& leitura);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace coleta
