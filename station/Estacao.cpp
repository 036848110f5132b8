/*
 * Runs the counting at a station: a reading is recognised as an address, pallet or box, checked,
 * written to the journal, sent when possible, and answered with an Aviso. The journal holds the
 * scans, and the counters, the list, the duplicate check and the undo all read from it; memory
 * holds the chosen count, its addresses and the full server answers. A count has to be chosen with
 * escolhe before le accepts anything. sincroniza does all the sending of entries, and m_conectado
 * tells le and desfazUltima whether to try it.
 */
#include "Estacao.h"

#include <QUuid>

namespace coleta {
namespace {

// The list shows the latest scans of the address; the counters say the rest.
constexpr int MaisRecentes = 100;
// A scan is sent at once when no more than this many wait before it.
constexpr int MaxAguardandoNaLeitura = 20;

} // namespace

Estacao::Estacao(Servidor& servidor, Diario& diario, const QString& maquina, double toleranciaKg, QObject* parent)
    : QObject(parent)
    , m_servidor(servidor)
    , m_diario(diario)
    , m_maquina(maquina)
    , m_tolerancia(toleranciaKg)
{
}

std::vector<ContagemAberta> Estacao::contagens()
{
    // Only a lost connection changes the flag and refreshes the window; other errors pass through
    // untouched.
    try {
        std::vector<ContagemAberta> c = m_servidor.contagensAbertas();
        m_conectado = true;
        return c;
    } catch (const SemConexao&) {
        m_conectado = false;
        emit mudou();
        throw;
    }
}

// The count becomes current only after both server calls have succeeded. The date comes from the
// server, so reading labels does not depend on the station's clock. The address is cleared because
// it belonged to the previous count.
void Estacao::escolhe(const ContagemAberta& c)
{
    m_enderecos = c.porEndereco ? m_servidor.enderecos(c.inventario) : std::vector<Endereco>{};
    m_hoje = m_servidor.hoje();
    m_conectado = true;
    m_contagem = c;
    m_endereco.reset();
    emit mudou();
}

void Estacao::encerra()
{
    m_contagem.reset();
    m_endereco.reset();
    m_enderecos.clear();
    emit mudou();
}

void Estacao::soltaEndereco()
{
    m_endereco.reset();
    emit mudou();
}

bool Estacao::precisaEndereco() const
{
    return m_contagem && m_contagem->porEndereco && !m_endereco;
}

// Needs a chosen count. An address label has three leading characters, then warehouse and code:
// "2-15" after them means warehouse 2, code 15, and another warehouse is turned down at once.
// Typed digits are taken as the code, and other text is compared with the description, ignoring
// case.
std::optional<Endereco> Estacao::acheEndereco(const QString& etiqueta) const
{
    const QString t = etiqueta.trimmed().toUpper();
    // Stays negative when the text is no code, which makes the loop compare descriptions instead.
    qint64 busca = -1;
    if (pareceEndereco(t)) {
        const QString resto = t.mid(3);
        if (resto.section(QLatin1Char('-'), 0, 0).toLongLong() != m_contagem->almoxarifado)
            return std::nullopt;
        busca = resto.section(QLatin1Char('-'), 1, 1).toLongLong();
    } else {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            busca = n;
    }
    for (const Endereco& e : m_enderecos)
        if (busca >= 0 ? e.busca == busca : e.descricao.toUpper() == t)
            return e;
    return std::nullopt;
}

// Needs a chosen count. A label that matches nothing leaves the current address in place. Success
// uses Contada for its colour and single beep, though no box is counted.
Aviso Estacao::trocaEndereco(const QString& etiqueta)
{
    if (!m_contagem->porEndereco)
        return {Sinal::Erro, QStringLiteral("INVENTÁRIO SEM ENDEREÇOS"),
                QStringLiteral("Este inventário conta por produto: leia só as caixas.")};
    const std::optional<Endereco> e = acheEndereco(etiqueta);
    if (!e)
        return {Sinal::Erro, QStringLiteral("ENDEREÇO FORA DO INVENTÁRIO"),
                QStringLiteral("%1 não é um endereço deste inventário.").arg(etiqueta.trimmed())};
    m_endereco = e;
    emit mudou();
    return {Sinal::Contada, QStringLiteral("ENDEREÇO %1").arg(e->descricao),
            QStringLiteral("Leia as caixas deste endereço.")};
}

// Sees only this station's scans; a box read at another one is found by the server, which answers
// JA_CONTADA.
bool Estacao::jaNoDiario(const Leitura& l) const
{
    return l.tipo == TipoLeitura::Pallet
        ? m_diario.jaLida(m_contagem->inventario, m_contagem->contagem, QLatin1Char('P'), l.idPallet)
        : m_diario.jaLida(m_contagem->inventario, m_contagem->contagem, QLatin1Char('C'), l.numeroCaixa);
}

// The order of the checks matters. Addresses are tried before the invalid-label test because a
// typed description need not be a valid label, and duplicates are looked up before anything is
// written.
Aviso Estacao::le(const QString& bruta)
{
    if (!m_contagem)
        return {Sinal::Erro, QStringLiteral("ESCOLHA A CONTAGEM"), QStringLiteral("Nenhuma contagem escolhida.")};
    const Leitura l = interpreta(bruta, m_contagem->prefixoGs1, m_hoje);
    // Waiting for an address, a typed code or description names one.
    if (l.tipo == TipoLeitura::Endereco || (precisaEndereco() && acheEndereco(bruta).has_value()))
        return trocaEndereco(bruta);
    if (precisaEndereco())
        return {Sinal::Erro, QStringLiteral("LEIA O ENDEREÇO"),
                QStringLiteral("Leia a etiqueta do endereço antes das caixas.")};
    if (l.tipo == TipoLeitura::Invalida)
        return {Sinal::Erro, QStringLiteral("ETIQUETA INVÁLIDA"), l.erro};
    // Pallets are accepted only when the count goes by pallet and by address and etiquetas is off.
    if (l.tipo == TipoLeitura::Pallet && (!m_contagem->porPallet || !m_contagem->porEndereco || m_contagem->etiquetas))
        return {Sinal::Erro, QStringLiteral("LEIA AS CAIXAS"),
                QStringLiteral("Este inventário não conta por pallet: leia as caixas do pallet %1.").arg(l.idPallet)};
    if (jaNoDiario(l))
        return {Sinal::Atencao, QStringLiteral("JÁ CONTADA"),
                QStringLiteral("%1 já foi lida nesta contagem por esta estação. Nada foi gravado de novo.")
                    .arg(l.tipo == TipoLeitura::Pallet ? QStringLiteral("O pallet %1").arg(l.idPallet)
                                                       : QStringLiteral("A caixa %1").arg(l.numeroCaixa))};

    Registro r;
    // The id is made here, once, and stays with the entry each time it is sent, so a repeat can be
    // recognised as the same scan.
    r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.acao = l.tipo == TipoLeitura::Pallet ? QLatin1Char('P') : QLatin1Char('C');
    r.inventario = m_contagem->inventario;
    r.contagem = m_contagem->contagem;
    if (m_endereco) {
        r.idInventarioEndereco = m_endereco->idInventarioEndereco;
        r.endereco = m_endereco->descricao;
    }
    r.bruta = l.bruta;
    r.numeroCaixa = l.numeroCaixa;
    r.idPallet = l.idPallet;
    r.pesoKg = l.pesoKg;
    r.validade = l.validade;
    r.lidaEm = QDateTime::currentDateTime();
    // The station can't know how many boxes a pallet holds, so it adds 0 until the server answers.
    r.caixas = l.tipo == TipoLeitura::Pallet ? 0 : 1;
    // The waiting count taken next includes this entry: with 19 already waiting it is 20 and
    // sending starts, with 20 it is 21 and the scan stays queued.
    m_diario.acrescenta(r); // durable before any feedback
    // Behind a long backlog the scan waits its turn: the window sends the
    // backlog in slices, and the operator is not kept waiting for it.
    if (m_conectado && m_diario.quantosAguardando() <= MaxAguardandoNaLeitura)
        sincroniza();
    else
        emit mudou();
    // Sending changed the row in the journal, not r, so the outcome has to be read back. The
    // server's answer is dropped only after avisoDe has used it.
    const std::optional<Registro> agora = m_diario.busca(r.id);
    const Aviso a = avisoDe(agora ? *agora : r);
    m_retornos.remove(r.id);
    return a;
}

Aviso Estacao::avisoDe(const Registro& r) const
{
    switch (r.estado) {
    case Registro::Estado::Aguardando:
        return {Sinal::Guardada,
                m_conectado ? QStringLiteral("GUARDADA — NA FILA DE ENVIO") : QStringLiteral("GUARDADA — SEM CONEXÃO"),
                QStringLiteral("%1 guardada nesta estação; %2 aguardando envio.")
                    .arg(r.acao == QLatin1Char('P') ? QStringLiteral("Pallet %1").arg(r.idPallet)
                                                    : QStringLiteral("Caixa %1").arg(r.numeroCaixa))
                    .arg(aguardando())};
    case Registro::Estado::Recusado:
    case Registro::Estado::Cancelado:
        return {Sinal::Erro, QStringLiteral("NÃO GRAVADA"), r.mensagem};
    case Registro::Estado::Enviado:
        break;
    }
    // The full answer exists only in memory. Without it the stored result code still gives the
    // right title, but product, stock weight and the like are missing.
    const auto it = m_retornos.constFind(r.id);
    Retorno ret;
    if (it != m_retornos.cend())
        ret = *it;
    else
        ret.resultado = r.resultado;
    return avisoDoRetorno(ret, r.numeroCaixa, r.idPallet, r.pesoKg, m_tolerancia);
}

// Sends waiting entries oldest first, so a scan goes before its own undo. Returns false only when
// the connection is lost; refused entries are marked and the loop goes on. Any other exception
// leaves through Lote's destructor, which rolls back the marks made since the last commit.
bool Estacao::sincroniza(int limite)
{
    bool encerrou = false;
    QString mensagem;
    // The marks of a backlog go in batches; a batch left open by a failure
    // is rolled back, and its entries are simply sent again.
    struct Lote {
        Diario& d;
        int n = 0;
        bool aberto = true;
        explicit Lote(Diario& diario)
            : d(diario)
        {
            d.iniciaLote();
        }
        ~Lote()
        {
            if (aberto)
                d.abandonaLote();
        }
        void conta()
        {
            // Runs before the entry is sent, so the first commit holds the marks of 199 entries
            // and the following ones 200 each.
            if (++n % 200 == 0) {
                d.fechaLote();
                d.iniciaLote();
            }
        }
        void fecha()
        {
            aberto = false;
            d.fechaLote();
        }
    } lote(m_diario);
    for (const Registro& r : m_diario.aguardando(limite)) {
        lote.conta();
        try {
            const Retorno ret = m_servidor.envia(r, m_maquina);
            m_conectado = true;
            // An undo has no feedback of its own; its scan was already marked when the operator
            // asked for it.
            if (r.acao == QLatin1Char('D')) {
                m_diario.marcaEnviado(r.id, ret.resultado, {}, ret.caixas);
                continue;
            }
            m_retornos.insert(r.id, ret);
            const bool gravou = contou(ret.resultado);
            // A scan that wrote nothing adds 0, a counted pallet adds the server's number and a
            // counted box adds 1.
            const int caixas = !gravou ? 0 : r.acao == QLatin1Char('P') ? ret.caixas : 1;
            const Aviso a = avisoDoRetorno(ret, r.numeroCaixa, r.idPallet, r.pesoKg, m_tolerancia);
            // The list shows what was worth a look, not only the kind.
            QString nota = a.titulo;
            if (a.detalhe.contains(QLatin1String("VALIDADE VENCIDA")))
                nota += QStringLiteral(" · VENCIDA");
            if (a.detalhe.contains(QLatin1String("PESO DIVERGENTE")))
                nota += QStringLiteral(" · PESO DIVERGENTE");
            // The note is stored as the entry's message. leiturasDoEndereco takes " · " in it as
            // the sign of a warning, so that separator must not be used in the titles.
            m_diario.marcaEnviado(r.id, ret.resultado, nota, caixas);
        } catch (const SemConexao&) {
            // Commits the marks of entries already answered. The one that failed and those after
            // it are still waiting and go out next time.
            lote.fecha();
            m_conectado = false;
            m_servidor.desconecta();
            emit mudou();
            return false;
        } catch (const ContagemEncerrada& e) {
            // A refusal is still an answer, so the station counts as connected.
            m_conectado = true;
            mensagem = QStringLiteral("Contagem encerrada antes do envio: %1").arg(QString::fromStdString(e.what()));
            // When the refused entry is an undo, its scan is still counted at the server, so the
            // local undone mark is taken back.
            m_diario.marcaRecusado(r.id, mensagem);
            if (r.acao == QLatin1Char('D'))
                m_diario.marcaDesfeito(r.alvo, false);
            // A backlog can hold entries of earlier counts; only the closing of the count on
            // screen is signalled.
            if (m_contagem && r.inventario == m_contagem->inventario && r.contagem == m_contagem->contagem)
                encerrou = true;
        } catch (const Recusa& e) {
            m_conectado = true;
            m_diario.marcaRecusado(r.id, QString::fromStdString(e.what()));
            if (r.acao == QLatin1Char('D'))
                m_diario.marcaDesfeito(r.alvo, false);
        }
    }
    // Committed before the signals, so whatever the slots read from the journal is final.
    lote.fecha();
    emit mudou();
    if (encerrou)
        emit contagemEncerrada(mensagem);
    return true;
}

int Estacao::aguardando() const
{
    return m_diario.quantosAguardando();
}

Aviso Estacao::desfazUltima()
{
    if (!m_contagem)
        return {Sinal::Erro, QStringLiteral("NADA A DESFAZER"), QStringLiteral("Nenhuma contagem escolhida.")};
    if (const std::optional<Registro> ultima = m_diario.ultimaQueConta(m_contagem->inventario, m_contagem->contagem)) {
        const Registro& alvo = *ultima;
        const QString quem = alvo.acao == QLatin1Char('P') ? QStringLiteral("Pallet %1").arg(alvo.idPallet)
                                                           : QStringLiteral("Caixa %1").arg(alvo.numeroCaixa);
        // A waiting scan is cancelled locally. One already answered needs an entry of its own,
        // because the server has to be told.
        if (alvo.estado == Registro::Estado::Aguardando) {
            // Never sent: it simply is not sent.
            m_diario.marcaCancelado(alvo.id);
        } else {
            Registro d;
            d.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            d.acao = QLatin1Char('D');
            d.inventario = alvo.inventario;
            d.contagem = alvo.contagem;
            d.idInventarioEndereco = alvo.idInventarioEndereco;
            d.endereco = alvo.endereco;
            d.alvo = alvo.id;
            d.bruta = alvo.bruta;
            d.lidaEm = QDateTime::currentDateTime();
            // The undo is written before the scan is marked. If the program stops between the two,
            // the undo is still sent; the other way round the scan would look undone here and stay
            // counted at the server.
            m_diario.acrescenta(d);
            m_diario.marcaDesfeito(alvo.id);
        }
        if (m_conectado)
            sincroniza(); // refreshes the window as well
        else
            emit mudou();
        return {Sinal::Atencao, QStringLiteral("LEITURA DESFEITA"),
                QStringLiteral("%1 retirada da contagem.").arg(quem)};
    }
    return {Sinal::Erro, QStringLiteral("NADA A DESFAZER"), QStringLiteral("Nenhuma leitura contada nesta contagem.")};
}

int Estacao::caixasNaContagem() const
{
    return m_contagem ? m_diario.caixas(m_contagem->inventario, m_contagem->contagem, 0) : 0;
}

// A count without addresses shows the total of the whole count; one with addresses shows 0 until
// an address is read.
int Estacao::caixasNoEndereco() const
{
    if (!m_contagem)
        return 0;
    if (!m_contagem->porEndereco)
        return caixasNaContagem();
    return m_endereco ? m_diario.caixas(m_contagem->inventario, m_contagem->contagem, m_endereco->idInventarioEndereco)
                      : 0;
}

std::vector<LinhaLeitura> Estacao::leiturasDoEndereco() const
{
    std::vector<LinhaLeitura> out;
    if (!m_contagem)
        return out;
    if (m_contagem->porEndereco && !m_endereco)
        return out;
    // 0 switches off the address filter in the journal query.
    const qint64 aqui = m_contagem->porEndereco ? m_endereco->idInventarioEndereco : 0;
    for (const Registro& r : m_diario.ultimas(m_contagem->inventario, m_contagem->contagem, aqui, MaisRecentes)) {
        LinhaLeitura l;
        l.hora = r.lidaEm.toString(QStringLiteral("HH:mm:ss"));
        l.leitura = r.acao == QLatin1Char('P') ? QStringLiteral("Pallet %1").arg(r.idPallet)
                                               : QStringLiteral("Caixa %1").arg(r.numeroCaixa);
        // Tested first because an undone scan keeps the state it had, and would otherwise be
        // listed as sent or waiting. Cancelled entries are caught here as well.
        if (r.desfeito) {
            l.situacao = QStringLiteral("desfeita");
            l.sinal = Sinal::Erro;
        } else if (r.estado == Registro::Estado::Aguardando) {
            l.situacao = QStringLiteral("aguardando envio");
            l.sinal = Sinal::Guardada;
        } else if (r.estado == Registro::Estado::Recusado) {
            l.situacao = r.mensagem;
            l.sinal = Sinal::Erro;
        } else {
            l.situacao = r.mensagem.isEmpty() ? r.resultado : r.mensagem;
            if (contou(r.resultado) && r.acao == QLatin1Char('P'))
                l.situacao += QStringLiteral(" (%1 caixas)").arg(r.caixas);
            // "CONTADA" alone is shown as counted; "CONTADA · VENCIDA" has the same result code,
            // but the separator in its note turns it into a warning.
            l.sinal = !contou(r.resultado) ? Sinal::Erro
                : r.resultado == QLatin1String("CONTADA") && !r.mensagem.contains(QLatin1String(" · "))
                ? Sinal::Contada
                : Sinal::Atencao;
        }
        out.push_back(l);
    }
    return out;
}

} // namespace coleta
