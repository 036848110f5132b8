#pragma once

#include "Diario.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace db {
class Database;
}

namespace coleta {

// A released count of a started inventory that the login may count.
struct ContagemAberta {
    qint64 inventario = 0;
    qint64 contagem = 0;
    qint64 almoxarifado = 0;
    QString nomeAlmoxarifado;
    qint64 empresa = 0;
    QString nomeEmpresa;
    QString prefixoGs1;
    QString operacao;
    bool porEndereco = false;
    bool porPallet = false;
    bool etiquetas = false; // label reads (inventario_codbar) rather than box counts
};

struct Endereco {
    qint64 idInventarioEndereco = 0;
    qint64 busca = 0;
    QString descricao;
};

// What the server made of one scan (see pkg_estacao.retorno).
struct Retorno {
    QString resultado;
    bool repetida = false;
    QString codigoProduto;
    QString produto;
    int caixas = 0;
    std::optional<double> peso;
    std::optional<double> pesoEstoque;
    std::optional<QDate> validade;
    bool vencida = false;
    QString enderecoEstoque;
    QString quando;
    QString maquina;
};

// The server cannot be reached (or is too busy to answer in time): the scan
// stays in the journal and is sent later.
class SemConexao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The count is no longer released (a finish began, or it was undone): the
// station stops; its waiting scans are kept, never written.
class ContagemEncerrada : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server refused the request for another reason (the text says why).
class Recusa : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The station's side of the pkg_estacao routines, on a connection of its
// own logged in with the stations' role. Every call reconnects when the
// connection was lost; a failure to reach the server is SemConexao.
class Servidor {
public:
    Servidor(const QString& conninfo, const QString& usuario, const QString& senha);
    ~Servidor();

    // Logs in and checks the login is a station (member of orvex_coletor).
    void conecta();
    bool conectado() const;
    void desconecta();
    QString usuario() const { return m_usuario; }
    // What to probe for the server coming back (no password in it).
    QString alvo() const;

    std::vector<ContagemAberta> contagensAbertas();
    // The addresses of an inventory (none when it counts by product).
    std::vector<Endereco> enderecos(qint64 inventario);
    Retorno envia(const Registro& r, const QString& maquina);
    QDate hoje();

private:
    template <typename F> auto protegido(F&& f) -> decltype(f());

    QString m_conninfo;
    QString m_usuario;
    QString m_senha;
    std::unique_ptr<db::Database> m_db;
};

} // namespace coleta
