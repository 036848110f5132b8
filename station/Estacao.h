#pragma once

#include "Aviso.h"
#include "Diario.h"
#include "Leitura.h"
#include "Servidor.h"

#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

namespace coleta {

// A line of the list of this address's scans.
struct LinhaLeitura {
    QString hora;
    QString leitura;
    QString situacao;
    Sinal sinal = Sinal::Contada;
};

// The counting station without its window: the chosen count, the address
// being counted, every scan journaled before its feedback and sent in order,
// the running counters and the undo of the last scan. While the server cannot
// be reached scans are kept and `conectado()` is false; `sincroniza()` sends
// what waits (the window calls it when the server answers again).
class Estacao : public QObject {
    Q_OBJECT
public:
    Estacao(Servidor& servidor, Diario& diario, const QString& maquina, double toleranciaKg = 0.1,
            QObject* parent = nullptr);

    // The counts the login may work on (from the server).
    std::vector<ContagemAberta> contagens();
    // Starts counting one of them: its addresses and the server's date are
    // read now, so the count goes on when the network drops.
    void escolhe(const ContagemAberta& c);
    void encerra();
    const std::optional<ContagemAberta>& contagem() const { return m_contagem; }
    bool precisaEndereco() const;
    // The next address label read sets the address; boxes wait for it.
    void soltaEndereco();
    const std::optional<Endereco>& endereco() const { return m_endereco; }

    // One scan or typed label: an address label sets the address; a box or
    // pallet label is journaled, sent and answered.
    Aviso le(const QString& bruta);
    Aviso desfazUltima();

    // Sends the waiting scans in order, at most `limite` of them (all when
    // -1); false when the server is out of reach.
    bool sincroniza(int limite = -1);
    bool conectado() const { return m_conectado; }
    int aguardando() const;

    int caixasNoEndereco() const;
    int caixasNaContagem() const;
    std::vector<LinhaLeitura> leiturasDoEndereco() const;
    const QString& maquina() const { return m_maquina; }

signals:
    // Something the window shows changed (connection, waiting scans, counters).
    void mudou();
    // The chosen count stopped being released; its waiting scans are kept.
    void contagemEncerrada(const QString& mensagem);

private:
    Aviso trocaEndereco(const QString& etiqueta);
    std::optional<Endereco> acheEndereco(const QString& etiqueta) const;
    Aviso avisoDe(const Registro& r) const;
    bool jaNoDiario(const Leitura& l) const;

    Servidor& m_servidor;
    Diario& m_diario;
    QString m_maquina;
    double m_tolerancia;
    bool m_conectado = false;
    std::optional<ContagemAberta> m_contagem;
    std::vector<Endereco> m_enderecos;
    std::optional<Endereco> m_endereco;
    QDate m_hoje;
    // The server's answers of this session, for the feedback of what was sent.
    QHash<QString, Retorno> m_retornos;
};

} // namespace coleta
