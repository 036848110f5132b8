/*
 * Builds the station's window and carries an operator from login to choice of count to reading,
 * one QStackedWidget page at a time. A login creates a Servidor, the Estacao that works on it and
 * the PaginaLeitura that works on the Estacao, so they are made in that order. Scans go out
 * through envia(), reached from the timer, from the reading page and from its own follow-up call.
 * Widgets and station state are touched on the window's thread, and only the server probe runs on
 * another.
 */
#include "TF_Estacao.h"

#include "EntradaLeitor.h"
#include "Estacao.h"
#include "PaginaLeitura.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <libpq-fe.h>

#include <thread>

namespace coleta {
namespace {

// Large type and large targets throughout: the station is used with gloves.
const char* const Estilo = "QWidget { font-size: 20pt; }"
                           " QPushButton { min-height: 80px; padding: 8px 24px; font-weight: bold; }"
                           " QLineEdit { min-height: 64px; }"
                           " QListWidget::item { min-height: 44px; }";

// Scans sent between two looks at the keyboard while a backlog goes out.
constexpr int Fatia = 50;

} // namespace

// The journal is held by reference, so the caller must keep it alive longer than the window.
TF_Estacao::TF_Estacao(const QString& conninfo, Diario& diario, const QString& maquina, double toleranciaKg,
                       QWidget* parent)
    : QWidget(parent)
    , m_conninfo(conninfo)
    , m_diario(diario)
    , m_maquina(maquina)
    , m_tolerancia(toleranciaKg)
{
    setObjectName(QStringLiteral("TF_Estacao"));
    setWindowTitle(QStringLiteral("Estação de Contagem — %1").arg(maquina));
    setStyleSheet(QString::fromLatin1(Estilo));
    auto* v = new QVBoxLayout(this);
    Paginas = new QStackedWidget(this);
    v->addWidget(Paginas);
    // QStackedWidget shows the first page added, so the login has to be added before the choice of
    // count.
    Paginas->addWidget(criaEntrada());
    Paginas->addWidget(criaEscolha());
    m_timer = new QTimer(this);
    // The timer is set up but not started here, because there is nothing to probe or send until
    // entra() succeeds.
    m_timer->setInterval(5000);
    ui::connectGuarded(m_timer, &QTimer::timeout, this, [this] { sonda(); });
    resize(900, 1000);
}

// Defined here because the header only forward-declares Estacao, and unique_ptr needs the complete
// type to delete it.
TF_Estacao::~TF_Estacao() = default;

// Takes effect whether or not the timer is already running; the constructor's value is 5000 ms.
void TF_Estacao::setIntervaloSonda(int ms)
{
    m_timer->setInterval(ms);
}

QWidget* TF_Estacao::criaEntrada()
{
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("PaginaEntrada"));
    auto* v = new QVBoxLayout(p);
    auto* titulo = new QLabel(QStringLiteral("Estação de Contagem"), p);
    titulo->setStyleSheet(QStringLiteral("font-size: 32pt; font-weight: bold;"));
    v->addWidget(titulo);
    auto* f = new QFormLayout;
    E_Usuario = new QLineEdit(p);
    E_Usuario->setObjectName(QStringLiteral("E_Usuario"));
    E_Senha = new QLineEdit(p);
    E_Senha->setObjectName(QStringLiteral("E_Senha"));
    E_Senha->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Usuário"), E_Usuario);
    f->addRow(QStringLiteral("Senha"), E_Senha);
    v->addLayout(f);
    B_Entrar = new QPushButton(QStringLiteral("Entrar"), p);
    B_Entrar->setObjectName(QStringLiteral("B_Entrar"));
    v->addWidget(B_Entrar);
    L_Entrada = new QLabel(p);
    L_Entrada->setObjectName(QStringLiteral("L_Entrada"));
    L_Entrada->setWordWrap(true);
    L_Entrada->setStyleSheet(QStringLiteral("color: #c41c1c;"));
    v->addWidget(L_Entrada);
    v->addStretch(1);
    ui::connectGuarded(B_Entrar, &QPushButton::clicked, this, &TF_Estacao::entra);
    ui::connectGuarded(E_Senha, &QLineEdit::returnPressed, this, &TF_Estacao::entra);
    return p;
}

QWidget* TF_Estacao::criaEscolha()
{
    P_Contagens = new QWidget(this);
    P_Contagens->setObjectName(QStringLiteral("PaginaContagens"));
    auto* v = new QVBoxLayout(P_Contagens);
    auto* titulo = new QLabel(QStringLiteral("Escolha a contagem"), P_Contagens);
    titulo->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: bold;"));
    v->addWidget(titulo);
    L_Contagens = new QLabel(P_Contagens);
    L_Contagens->setObjectName(QStringLiteral("L_Contagens"));
    L_Contagens->setWordWrap(true);
    v->addWidget(L_Contagens);
    auto* area = new QScrollArea(P_Contagens);
    area->setWidgetResizable(true);
    auto* lista = new QWidget(area);
    m_botoes = new QVBoxLayout(lista);
    // This stretch stays the last item of the layout: it pushes the buttons to the top, and
    // listaContagens() counts on it being there.
    m_botoes->addStretch(1);
    area->setWidget(lista);
    v->addWidget(area, 1);
    B_Atualizar = new QPushButton(QStringLiteral("Atualizar"), P_Contagens);
    B_Atualizar->setObjectName(QStringLiteral("B_Atualizar"));
    v->addWidget(B_Atualizar);
    ui::connectGuarded(B_Atualizar, &QPushButton::clicked, this, &TF_Estacao::listaContagens);
    return P_Contagens;
}

void TF_Estacao::entra()
{
    // Kept in a local until conecta() succeeds, so a refused login leaves the members as they
    // were. The user name is trimmed but the password is used exactly as typed.
    auto servidor = std::make_unique<Servidor>(m_conninfo, E_Usuario->text().trimmed(), E_Senha->text());
    try {
        ui::BusyCursor espera;
        servidor->conecta();
    } catch (const Recusa& e) {
        L_Entrada->setText(QString::fromStdString(e.what()));
        return;
    } catch (const SemConexao& e) {
        L_Entrada->setText(
            QStringLiteral("O servidor não responde: %1").arg(QString::fromStdString(e.what()).trimmed()));
        return;
    }
    E_Senha->clear();
    L_Entrada->clear();
    m_leitura = nullptr;
    // The Estacao refers to the Servidor, so it is destroyed before m_servidor is replaced; the
    // other way round it would be left with a dangling reference.
    m_estacao.reset();
    m_servidor = std::move(servidor);
    m_estacao = std::make_unique<Estacao>(*m_servidor, m_diario, m_maquina, m_tolerancia);
    m_leitura = new PaginaLeitura(*m_estacao, this);
    Paginas->addWidget(m_leitura);
    ui::connectGuarded(m_leitura, &PaginaLeitura::encerrar, this, &TF_Estacao::voltaParaEscolha);
    ui::connectGuarded(m_leitura, &PaginaLeitura::enviar, this, &TF_Estacao::envia);
    // The sender is the Estacao itself, so this connection ends with it. The operator must close
    // the message before the list of counts comes back.
    ui::connectGuarded(m_estacao.get(), &Estacao::contagemEncerrada, this, [this](const QString& mensagem) {
        ui::interaction().messageBox(
            QStringLiteral("A contagem foi encerrada no servidor; não é mais possível contar nela.\n%1\n"
                           "As leituras que aguardavam envio ficam guardadas nesta estação e não serão gravadas.")
                .arg(mensagem),
            QStringLiteral("Estação de Contagem"), ui::MsgIcon::Warning, ui::MsgButtons::Ok, this);
        voltaParaEscolha();
    });
    // Scans left waiting by an earlier run go first.
    {
        ui::BusyCursor espera;
        m_estacao->sincroniza();
    }
    m_timer->start();
    listaContagens();
}

void TF_Estacao::listaContagens()
{
    // Stops at one item because the last is the stretch. takeAt() hands over ownership of the
    // layout item, and deleting that item does not delete its button, hence the two deletes.
    while (m_botoes->count() > 1) {
        QLayoutItem* item = m_botoes->takeAt(0);
        delete item->widget();
        delete item;
    }
    // The page is switched before the server is asked, so the offline message below appears on a
    // visible page. By then the old buttons are gone, so a stale count can't be touched.
    Paginas->setCurrentWidget(P_Contagens);
    std::vector<ContagemAberta> contagens;
    try {
        contagens = m_estacao->contagens();
    } catch (const SemConexao&) {
        L_Contagens->setText(QStringLiteral("SEM CONEXÃO: as contagens não podem ser listadas. %1 leituras aguardando "
                                            "envio.")
                                 .arg(m_estacao->aguardando()));
        return;
    }
    L_Contagens->setText(contagens.empty() ? QStringLiteral("Nenhuma contagem liberada para esta estação.")
                                           : QStringLiteral("Toque na contagem a fazer."));
    int i = 0;
    for (const ContagemAberta& c : contagens) {
        // The two texts go into one arg() call, which replaces both in a single pass: a warehouse
        // name containing %4 is shown as it is instead of being filled with the operation.
        auto* b = new QPushButton(QStringLiteral("Inventário %1 · contagem %2\n%3 · %4")
                                      .arg(c.inventario)
                                      .arg(c.contagem)
                                      .arg(c.nomeAlmoxarifado, c.operacao),
                                  P_Contagens);
        b->setObjectName(QStringLiteral("B_Contagem_%1_%2").arg(c.inventario).arg(c.contagem));
        b->setMinimumHeight(110);
        // Inserting at 0, 1, 2 and so on keeps the server's order and leaves the stretch at the
        // end.
        m_botoes->insertWidget(i++, b);
        b->show();
        // The count is captured by value because the vector is gone when the button is touched.
        ui::connectGuarded(b, &QPushButton::clicked, this, [this, c] { escolhe(c); });
    }
}

void TF_Estacao::escolhe(const ContagemAberta& c)
{
    {
        ui::BusyCursor espera;
        m_estacao->escolhe(c);
    }
    Paginas->setCurrentWidget(m_leitura);
    // A count by address has to start with an address label, so the first notice asks for that
    // instead of boxes.
    m_leitura->mostra(c.porEndereco
                          ? Aviso{Sinal::Guardada, QStringLiteral("LEIA O ENDEREÇO"),
                                  QStringLiteral("Leia a etiqueta do endereço antes das caixas.")}
                          : Aviso{Sinal::Guardada, QStringLiteral("LEIA AS CAIXAS"),
                                  QStringLiteral("Inventário %1, contagem %2.").arg(c.inventario).arg(c.contagem)});
    // Gives the keyboard focus to the reading field, so the first scan lands there without a touch
    // on the screen.
    m_leitura->entrada()->setFocus();
}

// Shared by the operator leaving the count and the server ending it. The Estacao closes its count
// first, then the list is fetched again.
void TF_Estacao::voltaParaEscolha()
{
    m_estacao->encerra();
    listaContagens();
}

void TF_Estacao::sonda()
{
    if (!m_estacao)
        return;
    // With a connection there is nothing to probe, so the tick goes straight to sending what
    // waits.
    if (m_estacao->conectado()) {
        envia();
        return;
    }
    if (m_sondando)
        return;
    // Asking whether the server answers can take seconds on a dead network:
    // off the window's thread, so scanning goes on meanwhile.
    m_sondando = true;
    // The address is copied for the thread, which therefore never reads m_servidor. The QPointer
    // is only tested back on the window's thread, and is null there if the window was closed
    // during the probe.
    const QByteArray alvo = m_servidor->alvo().toUtf8();
    QPointer<TF_Estacao> eu(this);
    std::thread([alvo, eu] {
        // PQping needs no valid login, and PQPING_OK means the server is accepting connections; a
        // server still starting up gives another result and waits for a later tick.
        const bool responde = PQping(alvo.constData()) == PQPING_OK;
        QMetaObject::invokeMethod(qApp, [eu, responde] {
            if (eu)
                ui::guard([&] { eu->aposSonda(responde); });
        });
    }).detach();
}

void TF_Estacao::aposSonda(bool responde)
{
    // Cleared whatever the answer was, otherwise one failed probe would block the later ones.
    m_sondando = false;
    if (responde)
        envia();
}

void TF_Estacao::envia()
{
    if (!m_estacao || m_enviando)
        return;
    // If something run by sincroniza() opens a message box, its event loop lets the timer fire
    // again; the flag turns that second call away.
    m_enviando = true;
    const bool alcancou = m_estacao->sincroniza(Fatia);
    m_enviando = false;
    // The zero timer gives pending input its turn before the next slice: 120 waiting scans go as
    // 50, 50 and 20. When the server was not reached no follow-up is queued, and the next tick of
    // m_timer tries again.
    if (alcancou && m_estacao->aguardando() > 0) {
        QPointer<TF_Estacao> eu(this);
        QTimer::singleShot(0, this, [eu] {
            if (eu)
                ui::guard([&] { eu->envia(); });
        });
    }
}

} // namespace coleta
