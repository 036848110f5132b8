/*
 * Shows an error to the user in a small frameless dialog, with a friendly text on screen and the
 * technical text kept for copying. Translate drives it: it first offers accounting errors to a
 * separate list window, and otherwise asks the server for a readable message and opens the dialog
 * modally. Server helpers run on the session connection, and when the message lookup fails the raw
 * text is shown instead.
 */
#include "session/TF_Erro.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "session/SessaoBanco.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

// The constructor does not set this pointer; whoever creates the dialog must assign it.
TF_Erro* F_Erro = nullptr;

namespace {

constexpr int FormWidth = 479;
constexpr int FormHeight = 208;
const QColor Navy(0x1f, 0x3a, 0x68);

// The dialog's background: a frame, a band at the top and a light footer
// under the text where the button sits.
QPixmap backgroundArtwork()
{
    QPixmap pixmap(FormWidth, FormHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QLinearGradient band(0, 0, FormWidth, 0);
    band.setColorAt(0, Navy);
    band.setColorAt(1, QColor(0x5b, 0x86, 0xc0));
    p.fillRect(QRect(0, 0, FormWidth, 14), band);
    // The footer takes the rows from 148 to 207, 60 in all; the OK button is placed to fall inside
    // it.
    p.fillRect(QRect(0, 148, FormWidth, FormHeight - 148), QColor(0xee, 0xf3, 0xfa));
    p.setPen(QColor(0xc8, 0xd4, 0xe6));
    p.drawLine(0, 148, FormWidth, 148);
    p.setPen(Navy);
    // An outline covers one pixel more than its given size, so the -1 keeps the right and bottom
    // edges inside the pixmap.
    p.drawRect(0, 0, FormWidth - 1, FormHeight - 1);
    return pixmap;
}

// Runs one server routine on the session connection.
void executa(const QString& sql)
{
    db::Query q;
    q.setDatabaseName(AliasSessao);
    q.setSql(sql);
    q.execSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(FormWidth, FormHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // Created first so that it lies beneath the other children, which Qt stacks in order of
    // creation.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(backgroundArtwork());
    Image1->setGeometry(0, 0, FormWidth, FormHeight);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setGeometry(40, 40, 48, 48);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setGeometry(112, 36, 305, 90);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Text, QColor(0, 0, 128));
    memo.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memo);
    // Replaces the editor's standard menu with PopupMenu1 through the signal connected below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Return is the main key and Enter the one on the keypad; both must close the dialog.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the dialog makes its keys work while the menu is closed. With the
    // shortcut context above they act when the focus is on the dialog or a child, such as Memo1.
    addAction(Fechar1);
    ui::connectGuarded(Memo1, &QWidget::customContextMenuRequested, this,
                       [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });
    ui::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    ui::connectGuarded(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    QPalette button = SpeedButton1->palette();
    button.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    SpeedButton1->setPalette(button);
    // Left edge 479 - 24 - 90 = 365, so the button ends 24 pixels from the right; its rows, 162 to
    // 191, lie in the footer.
    SpeedButton1->setGeometry(FormWidth - 24 - 90, 162, 90, 30);
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    Memo1->setFocus();
}

// Asks the server for the message in one of two ways: with the error's separate fields when it is
// a database error carrying an SQLSTATE, otherwise with the raw text alone.
QString TF_Erro::userText(const std::exception& error)
{
    const QString raw = QString::fromUtf8(error.what());
    try {
        db::Query q;
        q.setDatabaseName(AliasSessao);
        const auto* dbError = dynamic_cast<const db::DbError*>(&error);
        if (dbError && !dbError->sqlState().isEmpty()) {
            // By code, not by the server's wording (which follows lc_messages).
            q.setSql(QStringLiteral("select pkg_erro.mensagem_erro(:1, :2, :3, :4, :5, :6) mensagem"));
            const QString campos[] = {raw,
                                      dbError->sqlState(),
                                      dbError->constraint(),
                                      dbError->table(),
                                      dbError->column(),
                                      dbError->detail()};
            for (int i = 0; i < 6; ++i) {
                db::Param& p = q.paramByName(QString::number(i + 1));
                // A missing field goes as null, not as an empty text. A unique violation, for
                // example, sends 23505 as :2 and normally null as :5, since it names no column.
                // The raw message, at index 0, is sent even when empty.
                if (campos[i].isEmpty() && i > 0)
                    p.clear();
                else
                    p.setAsString(campos[i]);
            }
        } else {
            q.setSql(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem"));
            q.paramByName(QStringLiteral("1")).setAsString(raw);
        }
        q.open();
        return q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // Losing the error because its translation failed would be worse
        // than showing it raw.
        return raw;
    }
}

// Accounting errors are recognised by the marker in their text. The window factory is tested
// before TranslateContabil() runs, so without one the server records nothing and the normal dialog
// opens.
void TF_Erro::Translate(QObject*, const std::exception& error)
{
    const QString raw = QString::fromUtf8(error.what());
    // An empty list says nothing: the failure (a rolled-back save) still
    // needs telling, by the normal dialog.
    if (raw.contains(QLatin1String("CTB_ONLINE")) && CriaInconsistenciaContabil && TranslateContabil())
        return;
    // Kept for the copy command and replaced on each call, so it belongs to the error now shown.
    // The fields of a database error follow on a new line.
    sMensagemTecnica = raw;
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) {
        const QString campos = dbError->technicalText();
        if (!campos.isEmpty())
            sMensagemTecnica += QLatin1Char('\n') + campos;
    }
    Memo1->setPlainText(userText(error));
    Memo1->setFocus();
    ui::interaction().showModal(this);
}

// Records the inconsistencies on the server, shows them if there are any, then clears them.
// Returns true only when the window was shown; no window, no query in it or an empty list gives
// false.
bool TF_Erro::TranslateContabil()
{
    bool mostrada = false;
    // Outside the try: if recording fails, the clearing step is not run.
    executa(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia()"));
    const auto zera = [] {
        executa(QStringLiteral("select pkg_inconsistencia_contabil.zera_inconsistencia()"));
        executa(QStringLiteral("delete from orvex_fis.inconsistencia_contabilizacao"));
    };
    try {
        std::unique_ptr<QDialog> janela = CriaInconsistenciaContabil();
        // The window's query is found by object name, so renaming it there would make this return
        // false without an error.
        auto* consulta = janela ? janela->findChild<db::Query*>(QStringLiteral("Q_Inconsistencia")) : nullptr;
        if (consulta) {
            // Reopened to read the current rows even if the window opened the query while being
            // built.
            consulta->close();
            consulta->open();
            if (!consulta->isEmpty()) {
                ui::interaction().showModal(janela.get());
                mostrada = true;
            }
        }
    } catch (...) {
        // The list is cleared also when showing it failed; that failure is
        // the one reported.
        try {
            // A second failure here is swallowed so that the rethrow below still carries the first
            // one. The window is already destroyed at this point, as it is local to the try block.
            zera();
        } catch (...) {
        }
        throw;
    }
    // On the normal path a failed clearing does reach the caller.
    zera();
    return mostrada;
}

void TF_Erro::SpeedButton1Click()
{
    // Ends the modal loop; the button and the Fechar action both come through here.
    done(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    // Puts the displayed message first, then a blank line and the technical text, each under its
    // own heading.
    ui::interaction().setClipboardText(QStringList{QStringLiteral("****** Mensagem Exibida ******"),
                                                   Memo1->toPlainText(), QString(),
                                                   QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica}
                                           .join(QLatin1Char('\n')));
}
