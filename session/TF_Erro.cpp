#include "session/TF_Erro.h"

#include "db/Query.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    setStyleSheet(QStringLiteral("TF_Erro { background: white; border: 1px solid #1f3a68; }"));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFixedSize(305, 90);
    Memo1->setStyleSheet(QStringLiteral("color: navy; background: white;"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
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
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; min-width: 75px; min-height: 25px; }"));
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    auto* text = new QHBoxLayout;
    text->addWidget(Image2);
    text->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 28, 24, 16);
    outer->addLayout(text);
    outer->addStretch();
    outer->addLayout(buttons);
}

bool TF_Erro::translateAccounting(const QString&)
{
    return false;
}

QString TF_Erro::userText(const QString& raw)
{
    try {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select pkg_erro.mensagem_erro(:1) mensagem"));
        q.paramByName(QStringLiteral("1")).setAsString(raw);
        q.open();
        return q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // Losing the error because its translation failed would be worse
        // than showing it raw.
        return raw;
    }
}

void TF_Erro::Translate(QObject*, const std::exception& error)
{
    const QString raw = QString::fromUtf8(error.what());
    if (raw.contains(QLatin1String("CTB_ONLINE")) && translateAccounting(raw))
        return;
    sMensagemTecnica = raw;
    Memo1->setPlainText(userText(raw));
    ui::interaction().showModal(this);
}

void TF_Erro::SpeedButton1Click()
{
    done(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    ui::interaction().setClipboardText(QStringList{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                                                   QString(), QStringLiteral("****** Mensagem Técnica ******"),
                                                   sMensagemTecnica}
                                           .join(QLatin1Char('\n')));
}
