#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace coleta {

// One entry of the station's journal: a scan (acao 'C' box, 'P' pallet) or
// the undo of one ('D', alvo = the scan's id), with everything needed to
// send it later, and what became of it.
struct Registro {
    enum class Estado {
        Aguardando, // kept here, not yet stored by the server
        Enviado,    // the server answered (resultado)
        Recusado,   // never to be sent: its count was closed first (mensagem says)
        Cancelado,  // undone before it was sent
    };

    qint64 seq = 0;
    QString id;
    QChar acao;
    qint64 inventario = 0;
    qint64 contagem = 0;
    qint64 idInventarioEndereco = 0; // 0: no address
    QString endereco;                // the address's description, for the list
    QString bruta;
    qint64 numeroCaixa = 0;
    qint64 idPallet = 0;
    std::optional<double> pesoKg;
    std::optional<QDate> validade;
    QString alvo;
    QDateTime lidaEm;
    Estado estado = Estado::Aguardando;
    QString resultado;
    QString mensagem;
    int caixas = 0; // boxes the scan counted (as the server said, or 1 while waiting)
    bool desfeito = false;
};

// The station's local journal (SQLite). Every scan is written here, and
// durably (synchronous=FULL), before the operator sees its feedback, so a
// crash or power loss loses no acknowledged scan; entries waiting for the
// server are sent in the order they were read. One journal per station;
// opening it twice in one process is not supported.
class Diario {
public:
    explicit Diario(const QString& arquivo);
    ~Diario();
    Diario(const Diario&) = delete;
    Diario& operator=(const Diario&) = delete;

    QString arquivo() const { return m_arquivo; }

    void acrescenta(Registro& r); // sets r.seq
    void marcaEnviado(const QString& id, const QString& resultado, const QString& mensagem, int caixas);
    void marcaRecusado(const QString& id, const QString& mensagem);
    void marcaCancelado(const QString& id);
    void marcaDesfeito(const QString& id, bool desfeito = true);

    // Marks of many entries in one commit (sending a backlog): a mark lost
    // to a crash only makes the entry be sent again, which stores nothing twice.
    void iniciaLote();
    void fechaLote();
    void abandonaLote() noexcept; // rolls back: the entries stay waiting

    // Waiting entries, oldest first (at most `limite`).
    std::vector<Registro> aguardando(int limite = -1) const;
    int quantosAguardando() const;
    // Every entry of one count (undos left out), oldest first.
    std::vector<Registro> daContagem(qint64 inventario, qint64 contagem) const;
    std::optional<Registro> busca(const QString& id) const;

    // The scans of a count that count (waiting, or stored as counted), with
    // no undo: looked up through the journal's indexes, so a long count
    // costs the same per scan as a short one. endereco 0: every address.
    bool jaLida(qint64 inventario, qint64 contagem, QChar acao, qint64 numero) const;
    int caixas(qint64 inventario, qint64 contagem, qint64 endereco) const;
    std::optional<Registro> ultimaQueConta(qint64 inventario, qint64 contagem) const;
    // The latest entries of a count (of one address unless endereco is 0), newest first.
    std::vector<Registro> ultimas(qint64 inventario, qint64 contagem, qint64 endereco, int limite) const;

private:
    std::vector<Registro> consulta(const QString& onde, const QVariantList& valores) const;
    void atualiza(const QString& sql, const QVariantList& valores);

    QString m_arquivo;
    QString m_conexao;
};

} // namespace coleta
