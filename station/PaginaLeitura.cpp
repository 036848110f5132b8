/*
 * Lays out the counting screen and ties it to the station, which holds all the counting state. A
 * scan goes from the entry field through lida() to Estacao::le(), and the Aviso that comes back is
 * painted and sounded by mostra(). The rest of the screen is redrawn by atualiza(), which runs on
 * the station's `mudou` signal and reads everything afresh. Sending and closing the count are only
 * announced by signals, for the owner of the page to carry out.
 */
#include "PaginaLeitura.h"

#include "EntradaLeitor.h"
#include "Estacao.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace coleta {

// The station is held by reference and must outlive the page. The labels get their texts from
// atualiza(), which is not called here, so they stay blank until the first `mudou` or a direct
// call.
PaginaLeitura::PaginaLeitura(Estacao& estacao, QWidget* parent)
    : QWidget(parent)
    , m_estacao(estacao)
{
    setObjectName(QStringLiteral("PaginaLeitura"));
    auto* v = new QVBoxLayout(this);
    L_Titulo = new QLabel(this);
    L_Titulo->setObjectName(QStringLiteral("L_Titulo"));
    L_Endereco = new QLabel(this);
    L_Endereco->setObjectName(QStringLiteral("L_Endereco"));
    L_Endereco->setStyleSheet(QStringLiteral("font-size: 26pt; font-weight: bold;"));
    v->addWidget(L_Titulo);
    v->addWidget(L_Endereco);

    P_Aviso = new QWidget(this);
    P_Aviso->setObjectName(QStringLiteral("P_Aviso"));
    // Lets the panel paint the background given by its style sheet, which mostra() changes with
    // each notice.
    P_Aviso->setAttribute(Qt::WA_StyledBackground);
    P_Aviso->setMinimumHeight(200);
    auto* va = new QVBoxLayout(P_Aviso);
    L_Aviso = new QLabel(P_Aviso);
    L_Aviso->setObjectName(QStringLiteral("L_Aviso"));
    L_Aviso->setAlignment(Qt::AlignCenter);
    L_Aviso->setWordWrap(true);
    L_Detalhe = new QLabel(P_Aviso);
    L_Detalhe->setObjectName(QStringLiteral("L_Detalhe"));
    L_Detalhe->setAlignment(Qt::AlignCenter);
    L_Detalhe->setWordWrap(true);
    va->addWidget(L_Aviso);
    va->addWidget(L_Detalhe);
    v->addWidget(P_Aviso);

    E_Leitura = new EntradaLeitor(this);
    E_Leitura->setPlaceholderText(QStringLiteral("Leia a etiqueta ou digite e tecle Enter"));
    E_Leitura->setStyleSheet(QStringLiteral("font-size: 24pt; padding: 10px;"));
    v->addWidget(E_Leitura);

    L_Contadores = new QLabel(this);
    L_Contadores->setObjectName(QStringLiteral("L_Contadores"));
    L_Contadores->setStyleSheet(QStringLiteral("font-size: 22pt;"));
    v->addWidget(L_Contadores);
    L_Conexao = new QLabel(this);
    L_Conexao->setObjectName(QStringLiteral("L_Conexao"));
    v->addWidget(L_Conexao);

    LB_Leituras = new QListWidget(this);
    LB_Leituras->setObjectName(QStringLiteral("LB_Leituras"));
    // A click on the list must not take the keyboard from the scan field, where the scanner's text
    // arrives.
    LB_Leituras->setFocusPolicy(Qt::NoFocus);
    // The stretch of 1 gives the list the spare height, so the panels above keep their size in a
    // tall window.
    v->addWidget(LB_Leituras, 1);

    auto* h = new QHBoxLayout;
    B_Desfazer = new QPushButton(QStringLiteral("Desfazer última"), this);
    B_Desfazer->setObjectName(QStringLiteral("B_Desfazer"));
    B_TrocarEndereco = new QPushButton(QStringLiteral("Trocar endereço"), this);
    B_TrocarEndereco->setObjectName(QStringLiteral("B_TrocarEndereco"));
    B_Enviar = new QPushButton(QStringLiteral("Enviar agora"), this);
    B_Enviar->setObjectName(QStringLiteral("B_Enviar"));
    B_Encerrar = new QPushButton(QStringLiteral("Encerrar contagem"), this);
    B_Encerrar->setObjectName(QStringLiteral("B_Encerrar"));
    for (QPushButton* b : {B_Desfazer, B_TrocarEndereco, B_Enviar, B_Encerrar}) {
        // The scan field keeps the focus: a touch on a button must not leave
        // the next scan typed into nowhere.
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(b);
    }
    v->addLayout(h);

    ui::connectGuarded(E_Leitura, &EntradaLeitor::lida, this, &PaginaLeitura::lida);
    ui::connectGuarded(B_Desfazer, &QPushButton::clicked, this, [this] { mostra(m_estacao.desfazUltima()); });
    // The address is released before the notice appears, so a label read in answer to it already
    // finds the station waiting for an address.
    ui::connectGuarded(B_TrocarEndereco, &QPushButton::clicked, this, [this] {
        m_estacao.soltaEndereco();
        mostra({Sinal::Guardada, QStringLiteral("LEIA O NOVO ENDEREÇO"),
                QStringLiteral("Leia a etiqueta do endereço a contar.")});
    });
    ui::connectGuarded(B_Enviar, &QPushButton::clicked, this, [this] { emit enviar(); });
    connect(B_Encerrar, &QPushButton::clicked, this, [this] { emit encerrar(); });
    // Changes that do not start on this page, such as scans sent in the background, also reach the
    // screen this way.
    connect(&m_estacao, &Estacao::mudou, this, &PaginaLeitura::atualiza);
}

void PaginaLeitura::lida(const QString& bruta)
{
    mostra(m_estacao.le(bruta));
}

// Shows one notice in place of the last: colours, texts and beeps all follow from its signal. The
// background rule selects the panel by its object name, so renaming P_Aviso breaks the colouring,
// while the QLabel rule reaches both labels inside it.
void PaginaLeitura::mostra(const Aviso& a)
{
    P_Aviso->setStyleSheet(QStringLiteral("#P_Aviso { background: %1; border-radius: 12px; }"
                                          " QLabel { color: %2; }")
                               .arg(corDe(a.sinal), corDoTextoDe(a.sinal)));
    L_Aviso->setStyleSheet(QStringLiteral("font-size: 40pt; font-weight: bold;"));
    L_Detalhe->setStyleSheet(QStringLiteral("font-size: 18pt;"));
    L_Aviso->setText(a.titulo);
    L_Detalhe->setText(a.detalhe);
    // Keeps the signal readable as a number on the widget, since the colours alone are awkward to
    // query.
    P_Aviso->setProperty("sinal", static_cast<int>(a.sinal));
    // The number of beeps tells signals apart by ear; a count of zero stays silent.
    for (int i = 0; i < bipesDe(a.sinal); ++i)
        ui::interaction().beep();
}

// Redraws everything but the notice panel from the station's present state. With no count chosen
// it returns at once and leaves the last texts standing.
void PaginaLeitura::atualiza()
{
    const auto& c = m_estacao.contagem();
    if (!c)
        return;
    // The last arg() call fills %3 and %4 in a single pass, so a percent sign followed by a digit
    // in the storeroom's name is not taken for a placeholder.
    L_Titulo->setText(QStringLiteral("Inventário %1 · contagem %2 · %3 · %4")
                          .arg(c->inventario)
                          .arg(c->contagem)
                          .arg(c->nomeAlmoxarifado,
                               c->etiquetas ? QStringLiteral("leitura de etiquetas")
                                            : QStringLiteral("contagem de caixas")));
    if (c->porEndereco)
        L_Endereco->setText(m_estacao.endereco() ? QStringLiteral("Endereço %1").arg(m_estacao.endereco()->descricao)
                                                 : QStringLiteral("Leia o endereço"));
    else
        L_Endereco->setText(QStringLiteral("Sem endereços: leia as caixas"));
    B_TrocarEndereco->setVisible(c->porEndereco);
    L_Contadores->setText(c->porEndereco ? QStringLiteral("Endereço: %1 caixas    Contagem: %2 caixas")
                                               .arg(m_estacao.caixasNoEndereco())
                                               .arg(m_estacao.caixasNaContagem())
                                         : QStringLiteral("Contagem: %1 caixas").arg(m_estacao.caixasNaContagem()));
    // Read once, so that the connection text and the send button agree on the same number.
    const int espera = m_estacao.aguardando();
    if (m_estacao.conectado())
        L_Conexao->setText(espera ? QStringLiteral("Conectado · %1 leituras aguardando envio").arg(espera)
                                  : QStringLiteral("Conectado · todas as leituras enviadas"));
    else
        L_Conexao->setText(QStringLiteral("SEM CONEXÃO · %1 leituras aguardando envio").arg(espera));
    // Both states set the whole style, so the red and bold of an outage go away when the
    // connection returns.
    L_Conexao->setStyleSheet(m_estacao.conectado()
                                 ? QStringLiteral("font-size: 18pt;")
                                 : QStringLiteral("font-size: 18pt; font-weight: bold; color: #c41c1c;"));
    B_Enviar->setEnabled(espera > 0);
    // The list is rebuilt rather than patched, so undone or newly answered scans need no tracking
    // here. clear() deletes the old items, and each new one belongs to the list given as its
    // parent.
    LB_Leituras->clear();
    for (const LinhaLeitura& l : m_estacao.leiturasDoEndereco()) {
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2  %3").arg(l.hora, l.leitura, l.situacao), LB_Leituras);
        // Red, green and blue mark errors, counted and kept scans; any other signal falls through
        // to amber.
        item->setForeground(QColor(l.sinal == Sinal::Erro           ? QStringLiteral("#c41c1c")
                                       : l.sinal == Sinal::Contada  ? QStringLiteral("#1b7f37")
                                       : l.sinal == Sinal::Guardada ? QStringLiteral("#1558b0")
                                                                    : QStringLiteral("#8a5a00")));
    }
}

} // namespace coleta
