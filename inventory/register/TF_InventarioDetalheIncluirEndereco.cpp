/*
 * Lets the user name a chamber, narrow it by up to four address parts, and then runs one bulk
 * inclusion for the inventory. Leaving the field, Tab, Enter and the search button all end in
 * procuraCamara, which turns the typed code into V_Id_Camara and enables the parts that the
 * chamber has. B_GravaClick repeats that lookup when the typed code differs from
 * m_camaraProcurada, then fills the owner's statement and executes it in a transaction. The dialog
 * closes with mrOk after the commit, while a refused code or a failed statement leaves it open.
 */
#include "inventory/register/TF_InventarioDetalheIncluirEndereco.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/common/Traducoes.h"
#include "inventory/register/InventarioSql.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Interaction.h"
#include "ui/Keys.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>
#include <limits>

TF_InventarioDetalheIncluirEndereco* F_InventarioDetalheIncluirEndereco = nullptr;

namespace {

// Base is set in all three palette groups, so the field keeps its colour when the window loses
// activation or the edit is disabled. The grey is the Active group's button colour.
void colore(QLineEdit* e, bool habilitado)
{
    QPalette p = e->palette();
    const QColor cor = habilitado ? QColor(Qt::white) : p.color(QPalette::Active, QPalette::Button);
    for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(grupo, QPalette::Base, cor);
    e->setPalette(p);
}

// The chamber field as a number; 0 when empty or not a number.
double numeroCamara(const QString& texto)
{
    double v = 0;
    // " 12 " gives 12, while "abc" gives 0, which procuraCamara treats as no chamber.
    return core::tryStrToFloat(texto.trimmed(), v) ? v : 0;
}

} // namespace

// The inclusion query is held by reference, so it must outlive the dialog. The inventory and
// storeroom are fixed for the dialog's whole life.
TF_InventarioDetalheIncluirEndereco::TF_InventarioDetalheIncluirEndereco(QWidget* owner, db::Query& inclusao,
                                                                         double idInventario, double codigoAlmoxarifado)
    : TF_DetailGrid5(owner)
    , m_inclusao(inclusao)
    , m_idInventario(idInventario)
    , m_codigoAlmoxarifado(codigoAlmoxarifado)
{
    setObjectName(QStringLiteral("F_InventarioDetalheIncluirEndereco"));
    setWindowTitle(QStringLiteral("Incluir Endereços no Inventário"));
    B_Grava->setText(QStringLiteral("&Confirmar"));
    B_Grava->setToolTip(QStringLiteral("Confirmar e fechar a tela"));
    // The dialog creates no record, so the New command is shut off both as a button and as Novo1.
    B_Novo->hide();
    Novo1->setEnabled(false);

    QWidget* area = clientArea();
    auto* grade = new QGridLayout(area);
    grade->setContentsMargins(12, 10, 12, 10);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(6);

    Edt_Camara = new QLineEdit(area);
    Edt_Camara->setObjectName(QStringLiteral("Edt_Camara"));
    Edt_Camara->setFixedWidth(70);
    Edt_Camara->installEventFilter(this);
    Spb_Camara = new QToolButton(area);
    Spb_Camara->setObjectName(QStringLiteral("Spb_Camara"));
    Spb_Camara->setIcon(ui::icon(QStringLiteral("find")));
    Spb_Camara->setToolTip(QStringLiteral("Pesquisar (F3)"));
    Spb_Camara->setAutoRaise(true);
    // Keeps the button out of the tab chain, and a click on it leaves the focus where it is, so no
    // focus-out lookup runs ahead of the search.
    Spb_Camara->setFocusPolicy(Qt::NoFocus);
    lblCamara = new QLabel(area);
    lblCamara->setObjectName(QStringLiteral("lblCamara"));
    QFont negrito = lblCamara->font();
    negrito.setBold(true);
    lblCamara->setFont(negrito);
    lblCamara->setStyleSheet(QStringLiteral("color: navy"));
    lblCamara->setMinimumWidth(220);

    auto* rotuloCamara = new QLabel(QStringLiteral("Câmara"), area);
    rotuloCamara->setBuddy(Edt_Camara);
    grade->addWidget(rotuloCamara, 0, 0);
    auto* linha = new QHBoxLayout;
    linha->setSpacing(2);
    linha->addWidget(Edt_Camara);
    linha->addWidget(Spb_Camara);
    linha->addSpacing(6);
    linha->addWidget(lblCamara, 1);
    grade->addLayout(linha, 0, 1, 1, 4);

    // Builds one address part, with the label in row 1 and the edit below it in row 2 of the same
    // column.
    auto componente = [&](const char* nome, const QString& rotulo, int coluna) {
        auto* e = new QLineEdit(area);
        e->setObjectName(QString::fromLatin1(nome));
        e->setFixedWidth(70);
        auto* l = new QLabel(rotulo, area);
        l->setBuddy(e);
        grade->addWidget(l, 1, coluna);
        grade->addWidget(e, 2, coluna);
        return e;
    };
    Edt_CamaraRua = componente("Edt_CamaraRua", QStringLiteral("Rua"), 1);
    Edt_CamaraColuna = componente("Edt_CamaraColuna", QStringLiteral("Coluna"), 2);
    Edt_CamaraNivel = componente("Edt_CamaraNivel", QStringLiteral("Nível"), 3);
    Edt_CamaraApto = componente("Edt_CamaraApto", QStringLiteral("Apto"), 4);
    grade->setColumnStretch(5, 1);
    grade->setRowStretch(3, 1);
    setTabOrder(Edt_Camara, Edt_CamaraRua);
    setTabOrder(Edt_CamaraRua, Edt_CamaraColuna);
    setTabOrder(Edt_CamaraColuna, Edt_CamaraNivel);
    setTabOrder(Edt_CamaraNivel, Edt_CamaraApto);
    // Must follow the creation of the four edits, because componentes() hands out their pointers.
    desabilitaComponentes();

    ui::installSearchKey(Edt_Camara, [this] { Spb_Camara->click(); });
    ui::connectGuarded(Spb_Camara, &QToolButton::clicked, this, [this] { Spb_CamaraClick(); });

    FirstTabField = Edt_Camara;
    setClientSize(470, 150);
    F_InventarioDetalheIncluirEndereco = this;
    inventario::traduzJanela(this);
}

TF_InventarioDetalheIncluirEndereco::~TF_InventarioDetalheIncluirEndereco()
{
    // A newer dialog may have taken over the global, so only the instance it names clears it.
    if (F_InventarioDetalheIncluirEndereco == this)
        F_InventarioDetalheIncluirEndereco = nullptr;
}

// The order is a contract with procuraCamara, which pairs this list by index with its column names
// rua, coluna, nivel and apto.
QList<QLineEdit*> TF_InventarioDetalheIncluirEndereco::componentes() const
{
    return {Edt_CamaraRua, Edt_CamaraColuna, Edt_CamaraNivel, Edt_CamaraApto};
}

// Clears the text as well as disabling, because B_GravaClick sends all four texts whether or not
// the edits are enabled. A street left over from an earlier chamber would otherwise go out with
// the next one.
void TF_InventarioDetalheIncluirEndereco::desabilitaComponentes()
{
    for (QLineEdit* e : componentes()) {
        e->clear();
        colore(e, false);
        e->setEnabled(false);
    }
}

void TF_InventarioDetalheIncluirEndereco::FormShow(QObject* Sender)
{
    FirstTabField = Edt_Camara;
    TF_DetailGrid5::FormShow(Sender);
    lblCamara->clear();
}

bool TF_InventarioDetalheIncluirEndereco::Edt_CamaraKeyPress(QChar key)
{
    // Accepts ASCII digits, the minus sign and backspace (8). The bound of 128 is needed because
    // isDigit also accepts the digits of other scripts.
    return key.isDigit() && key.unicode() < 128 ? true : key == QLatin1Char('-') || key == QChar(8);
}

bool TF_InventarioDetalheIncluirEndereco::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edt_Camara) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Tab and Enter look the chamber up and move to its street: the
            // other fields stay disabled until then, so no focus-out would.
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                // The lookup can throw on a value that is not an integer, and an exception must
                // not travel through Qt's event dispatch.
                ui::guard([this] { procuraCamara(); });
                return true;
            }
            const QString texto = k->text();
            // Control keys (moves, Tab, F3 ...) carry no printable text.
            if (!texto.isEmpty() && texto.at(0).isPrint() && !Edt_CamaraKeyPress(texto.at(0)))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu or another window, the search dialog included, takes the focus only
            // for a while, so the code is not looked up then.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                ui::guard([this] { Edt_CamaraExit(); });
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_InventarioDetalheIncluirEndereco::Spb_CamaraClick()
{
    Edt_Camara->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal5->Open(inventario::sql::pesquisaCamara(static_cast<qlonglong>(m_codigoAlmoxarifado),
                                                                static_cast<qlonglong>(m_idInventario)),
                                1, 2, 1, dialogs::pgWordSearch, QStringLiteral("Descrição Câmara"));
    // A null choice leaves the typed code and the last lookup as they were.
    if (escolhido.isNull())
        return;
    Edt_Camara->setText(core::varToStr(escolhido));
    // setText causes no focus-out, so the lookup is started by hand.
    Edt_CamaraExit();
}

void TF_InventarioDetalheIncluirEndereco::Edt_CamaraExit()
{
    procuraCamara();
}

bool TF_InventarioDetalheIncluirEndereco::procuraCamara()
{
    const double numero = numeroCamara(Edt_Camara->text());
    // Returns the dialog to its state before a lookup. V_Id_Camara keeps its old value, but the
    // emptied m_camaraProcurada makes B_GravaClick look the code up again before using it.
    auto semCamara = [this] {
        m_camaraProcurada.clear();
        lblCamara->clear();
        Edt_Camara->setFocus();
        desabilitaComponentes();
    };
    if (numero == 0) {
        semCamara();
        return false;
    }
    // 12.5 is refused, and so is 3000000000, which exceeds the int maximum of 2147483647. The
    // throw comes before any reset, so the previous chamber's data stays.
    if (std::trunc(numero) != numero || std::abs(numero) > std::numeric_limits<int>::max())
        throw db::DbError(QStringLiteral("'%1' não é um valor inteiro válido").arg(Edt_Camara->text().trimmed()));

    db::Query q(this);
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(inventario::sql::camara());
    q.paramByName(QStringLiteral("codigo_camara")).setAsInteger(static_cast<qlonglong>(numero));
    q.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(m_codigoAlmoxarifado);
    q.open();
    if (q.isEmpty()) {
        ui::interaction().messageDlg(QStringLiteral("Câmara inválida ou não cadastrada."), ui::DlgType::Warning,
                                     ui::mbOk, this);
        semCamara();
        return false;
    }
    V_Id_Camara = q.fieldByName(QStringLiteral("id_camara")).asFloat();
    lblCamara->setText(q.fieldByName(QStringLiteral("descricao_camara")).asString());
    const char* flags[] = {"rua", "coluna", "nivel", "apto"};
    const QList<QLineEdit*> edits = componentes();
    for (int i = 0; i < edits.size(); ++i) {
        QLineEdit* e = edits[i];
        // A null column means that the chamber has no such part, so its edit is emptied and
        // disabled. An enabled edit keeps the text it had.
        const bool existe = !q.fieldByName(QString::fromLatin1(flags[i])).isNull();
        if (!existe)
            e->clear();
        colore(e, existe);
        e->setEnabled(existe);
    }
    // The focus goes to the first part in use: with rua null and coluna filled, that is Coluna.
    // With no part in use it is not moved.
    for (QLineEdit* e : edits)
        if (e->isEnabled()) {
            e->setFocus();
            break;
        }
    // Recorded last, once V_Id_Camara and the enabled parts belong to this code.
    m_camaraProcurada = Edt_Camara->text().trimmed();
    return true;
}

void TF_InventarioDetalheIncluirEndereco::B_GravaClick()
{
    const QString texto = Edt_Camara->text().trimmed();
    // Empty, zero and non-integer texts stop here, before any lookup.
    if (core::strToIntDef(texto, 0) == 0) {
        ui::interaction().messageDlg(
            QStringLiteral("\"Atenção! Para confirmar a operação é necessário pelo menos a Câmara ser informada!\""),
            ui::DlgType::Error, ui::mbOk, this);
        Edt_Camara->setFocus();
        core::abort();
    }
    // The code may have been typed without leaving the field: include the
    // chamber that is typed, never the one of an earlier lookup.
    if (texto != m_camaraProcurada && !procuraCamara())
        core::abort();
    db::Query& inclui = m_inclusao;
    try {
        // Declared inside the try block, so unwinding ends it before the catch shows its message,
        // and a transaction begun here is not held open while the user reads.
        db::Transaction tx(*inclui.database(), db::Transaction::Join);
        inclui.close();
        // The statement keeps the parameters of its last run, so all seven are set again.
        inclui.paramByName(QStringLiteral("id_inventario")).setAsFloat(m_idInventario);
        inclui.paramByName(QStringLiteral("codigo_almoxarifado")).setAsFloat(m_codigoAlmoxarifado);
        inclui.paramByName(QStringLiteral("id_camara")).setAsFloat(V_Id_Camara);
        inclui.paramByName(QStringLiteral("rua")).setAsString(Edt_CamaraRua->text());
        inclui.paramByName(QStringLiteral("coluna")).setAsString(Edt_CamaraColuna->text());
        inclui.paramByName(QStringLiteral("nivel")).setAsString(Edt_CamaraNivel->text());
        inclui.paramByName(QStringLiteral("apto")).setAsString(Edt_CamaraApto->text());
        ui::BusyCursor espera;
        inclui.execSQL();
        tx.commit();
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), QStringLiteral(".:: Advertência ::."),
                                     ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
        core::abort();
    }
    // Reached only after the commit, so mrOk means that the inclusion ran.
    done(ui::mrOk);
}
