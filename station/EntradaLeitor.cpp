/*
 * Collects keystrokes into one scan and emits it when a terminating key arrives. Tab is caught in
 * event, before Qt uses it to move the focus, and passed to keyPressEvent with the other keys.
 * Separators are held as a visible symbol and converted back by leitura.
 */
#include "EntradaLeitor.h"

#include "gs1/Label.h"

#include <QKeyEvent>

namespace coleta {
namespace {

// How GS shows in the field: U+241D SYMBOL FOR GROUP SEPARATOR.
constexpr QChar SimboloGs{0x241D};

} // namespace

EntradaLeitor::EntradaLeitor(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("E_Leitura"));
    setMaxLength(200);
}

QString EntradaLeitor::leitura() const
{
    return text().replace(SimboloGs, gs1::GroupSeparator);
}

bool EntradaLeitor::event(QEvent* e)
{
    // Tab ends a scan here instead of moving the focus away.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void EntradaLeitor::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        // Read and cleared before emitting, so a slot finds the field empty and ready. A scan of
        // blanks only is dropped without a signal.
        const QString s = leitura();
        clear();
        if (!s.trimmed().isEmpty())
            emit lida(s);
        e->accept();
        return;
    }
    const bool ctrlColchete = k == Qt::Key_BracketRight && (e->modifiers() & Qt::ControlModifier);
    if (ctrlColchete || e->text() == QString(gs1::GroupSeparator)) {
        insert(QString(SimboloGs));
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace coleta
