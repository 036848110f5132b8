/*
 * Talks to the PostgreSQL server for the station: logging in, reading the open counts, their
 * addresses and the date, and sending journaled scans and undos. Each query runs inside
 * protegido(), which reconnects when needed and sorts database errors into three outcomes: no
 * connection, count closed, or refused. The caller can thus tell a scan that should wait from one
 * the server turned down. The connection in `m_db` is the shared state; it is dropped on a loss
 * and opened again by the next call.
 */
#include "Servidor.h"

#include "db/ConnInfo.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QUuid>

#include <libpq-fe.h>

namespace coleta {
namespace {

// A NULL becomes a null QString, which toLongLong() and toInt() turn into 0. Where NULL must
// differ from zero, use numero() or test PQgetisnull() first.
QString texto(PGresult* r, int linha, int coluna)
{
    return PQgetisnull(r, linha, coluna) ? QString() : QString::fromUtf8(PQgetvalue(r, linha, coluna));
}

// PostgreSQL writes a true boolean as "t" in text form; a NULL reads as false.
bool verdade(PGresult* r, int linha, int coluna)
{
    return texto(r, linha, coluna) == QLatin1String("t");
}

std::optional<double> numero(PGresult* r, int linha, int coluna)
{
    if (PQgetisnull(r, linha, coluna))
        return std::nullopt;
    return texto(r, linha, coluna).toDouble();
}

// Zero stands for "none" in the record, so it goes to the server as NULL: 0 becomes NULL, 17 stays
// 17.
QVariant nulo(qint64 v)
{
    return v == 0 ? QVariant() : QVariant(v);
}

// A station on a network that drops: give up connecting after a few seconds
// and notice a dead peer, instead of leaving the operator waiting for TCP.
// Keywords the caller wrote come later and win.
const char* const Limites =
    "connect_timeout=4 keepalives=1 keepalives_idle=5 keepalives_interval=2 keepalives_count=2 tcp_user_timeout=6000 ";

} // namespace

Servidor::Servidor(const QString& conninfo, const QString& usuario, const QString& senha)
    : m_conninfo(conninfo)
    , m_usuario(usuario)
    , m_senha(senha)
{
}

Servidor::~Servidor() = default;

// The connection string for PQping(), without the password because a ping does not log in. The
// user name is quoted since it may hold spaces or quotes.
QString Servidor::alvo() const
{
    QString s = QString::fromLatin1(Limites) + m_conninfo;
    if (!m_usuario.isEmpty())
        s += QStringLiteral(" user=") + db::quoteConnValue(m_usuario);
    return s;
}

// PQstatus() gives the state libpq last saw and does not probe the network, so a dead link can
// still pass here and show up only when a query fails.
bool Servidor::conectado() const
{
    return m_db && m_db->isConnected() && PQstatus(m_db->handle()) == CONNECTION_OK;
}

// Not final: the next call through protegido() finds no connection and opens a new one.
void Servidor::desconecta()
{
    m_db.reset();
}

// Opens a session and checks that the login is a counting station. The new connection stays in a
// local variable until the role check passes, so a refused login leaves `m_db` empty and
// conectado() false. Called directly, it lets Recusa through to the caller; only protegido() turns
// that into a lost connection.
void Servidor::conecta()
{
    m_db.reset();
    auto d = std::make_unique<db::Database>(QStringLiteral("Estacao-") + QUuid::createUuid().toString());
    QStringList params{QStringLiteral("SERVER NAME=") + QString::fromLatin1(Limites) + m_conninfo};
    if (!m_usuario.isEmpty())
        params << QStringLiteral("USER NAME=") + m_usuario;
    if (!m_senha.isEmpty())
        params << QStringLiteral("PASSWORD=") + m_senha;
    d->setParams(params);
    try {
        d->open();
    } catch (const db::DbError& e) {
        // A server that answers but refuses the login is the operator's to
        // correct, not an outage.
        if (PQping(alvo().toUtf8().constData()) == PQPING_OK)
            throw Recusa(QStringLiteral("Não foi possível entrar: %1").arg(e.message().trimmed()).toStdString());
        // The ping found no server accepting connections, so the failure is treated as an outage
        // and not blamed on the login.
        throw SemConexao(e.message().toStdString());
    }
    // One round trip fetches the login name and the role check and names the session; the `false`
    // makes that name last beyond the transaction.
    const db::ResultPtr r =
        d->execute(QStringLiteral("SELECT session_user::text, pg_has_role(session_user, 'orvex_coletor', 'MEMBER'),"
                                  "       set_config('application_name', 'inventario-estacao', false)"));
    if (!verdade(r.get(), 0, 1))
        throw Recusa(QStringLiteral("O usuário %1 não é uma estação de contagem (papel orvex_coletor).")
                         .arg(texto(r.get(), 0, 0))
                         .toStdString());
    // Keeps the name the server reports, so a login that came from the connection string or a
    // default is named explicitly on the next reconnection.
    m_usuario = texto(r.get(), 0, 0);
    m_db = std::move(d);
}

// Runs `f` once over a live connection and translates its database errors. It does not repeat `f`
// after a failure: a link can drop after the server has done the work, so whether to send again is
// left to the caller.
template <typename F> auto Servidor::protegido(F&& f) -> decltype(f())
{
    if (!conectado()) {
        try {
            conecta();
        } catch (const Recusa& e) {
            // A login refused on reconnecting (a password changed meanwhile)
            // is no verdict on the scan: it stays waiting.
            throw SemConexao(e.what());
        }
    }
    try {
        return f();
    } catch (const db::DbError& e) {
        const QString s = e.sqlState();
        // Class 57P covers server shutdowns, such as 57P01. The connection is discarded so that
        // the next call starts afresh, unlike the lock and timeout errors below, which keep it
        // open.
        if (e.isConnectionLoss() || s.startsWith(QLatin1String("57P")) || !conectado()) {
            m_db.reset();
            throw SemConexao(e.message().toStdString());
        }
        // Waiting for a lock held too long (a long finish): try again later.
        if (s == QLatin1String("55P03") || s == QLatin1String("57014") || s == QLatin1String("40001")
            || s == QLatin1String("40P01"))
            throw SemConexao(e.message().toStdString());
        // IV001 is not a standard code; it is split from other refusals so the caller can end the
        // count instead of faulting one scan.
        if (s == QLatin1String("IV001"))
            throw ContagemEncerrada(e.message().toStdString());
        // What is left is the server's verdict on the request itself, passed on with its message.
        throw Recusa(e.message().toStdString());
    }
}

// Columns are read by position, so the SELECT list and the indices below must change together.
std::vector<ContagemAberta> Servidor::contagensAbertas()
{
    return protegido([&] {
        const db::ResultPtr r = m_db->execute(QStringLiteral(
            "SELECT id_inventario, numero_contagem, codigo_almoxarifado, almoxarifado, codigo_empresa, empresa,"
            "       prefixo_gs1, operacao, por_endereco, por_pallet, modo = 'ETIQUETA'"
            "  FROM pkg_estacao.contagens_abertas()"));
        std::vector<ContagemAberta> out;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            ContagemAberta c;
            c.inventario = texto(r.get(), i, 0).toLongLong();
            c.contagem = texto(r.get(), i, 1).toLongLong();
            c.almoxarifado = texto(r.get(), i, 2).toLongLong();
            c.nomeAlmoxarifado = texto(r.get(), i, 3);
            c.empresa = texto(r.get(), i, 4).toLongLong();
            c.nomeEmpresa = texto(r.get(), i, 5);
            c.prefixoGs1 = texto(r.get(), i, 6);
            c.operacao = texto(r.get(), i, 7);
            c.porEndereco = verdade(r.get(), i, 8);
            c.porPallet = verdade(r.get(), i, 9);
            c.etiquetas = verdade(r.get(), i, 10);
            out.push_back(c);
        }
        return out;
    });
}

// The join on the storeroom keeps only addresses in the inventory's own storeroom. An inventory
// without any gives an empty vector, not an error.
std::vector<Endereco> Servidor::enderecos(qint64 inventario)
{
    return protegido([&] {
        const db::ResultPtr r = m_db->execute(
            QStringLiteral("SELECT ie.id_inventario_endereco, e.busca, e.descricao"
                           "  FROM orvex_pcp.inventario_endereco ie"
                           "  JOIN orvex_pcp.inventario i ON i.id_inventario = ie.id_inventario"
                           "                             AND i.codigo_almoxarifado = ie.codigo_almoxarifado"
                           "  JOIN orvex_mat.endereco_almoxarifado e"
                           "    ON e.id_endereco_almoxarifado = ie.id_endereco_almoxarifado"
                           " WHERE ie.id_inventario = $1 ORDER BY e.busca"),
            QVariantList{inventario});
        std::vector<Endereco> out;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            Endereco e;
            e.idInventarioEndereco = texto(r.get(), i, 0).toLongLong();
            e.busca = texto(r.get(), i, 1).toLongLong();
            e.descricao = texto(r.get(), i, 2);
            out.push_back(e);
        }
        return out;
    });
}

// Taken from the server so that expiry dates do not depend on the station's clock.
QDate Servidor::hoje()
{
    return protegido([&] {
        const db::ResultPtr r = m_db->execute(QStringLiteral("SELECT current_date::text"));
        return QDate::fromString(texto(r.get(), 0, 0), Qt::ISODate);
    });
}

// Sends one journal record, chosen by `acao`: 'D' undoes an earlier scan, 'P' registers a pallet,
// and any other value is sent as a box. A failure leaves as one of the exceptions of protegido(),
// never as a Retorno.
Retorno Servidor::envia(const Registro& reg, const QString& maquina)
{
    return protegido([&] {
        // An undo names the scan it cancels by `alvo`, not by its own id, and its answer is a
        // single number, so the other fields of the result keep their defaults.
        if (reg.acao == QLatin1Char('D')) {
            const db::ResultPtr r = m_db->execute(QStringLiteral("SELECT pkg_estacao.desfaz($1::uuid, $2, $3)"),
                                                  QVariantList{reg.alvo, reg.inventario, reg.contagem});
            Retorno ret;
            ret.resultado = QStringLiteral("DESFEITA");
            ret.caixas = texto(r.get(), 0, 0).toInt();
            return ret;
        }
        // Declared empty because either branch below fills it; PQclear then frees the result on
        // every way out.
        db::ResultPtr r(nullptr, PQclear);
        const QString colunas = QStringLiteral(
            "SELECT resultado, repetida, codigo_produto, produto, caixas, peso, peso_estoque, data_validade::text,"
            "       coalesce(vencida, false), endereco_estoque, to_char(quando, 'DD/MM/YYYY HH24:MI'), maquina FROM ");
        // Both functions are read through the same column list, so one block can decode either
        // answer. A box also sends its weight and expiry date, each as NULL when the label had
        // none.
        if (reg.acao == QLatin1Char('P'))
            r = m_db->execute(colunas + QStringLiteral("pkg_estacao.registra_pallet($1::uuid, $2, $3, $4, $5, $6, $7)"),
                              QVariantList{reg.id, reg.inventario, reg.contagem, nulo(reg.idInventarioEndereco),
                                           reg.idPallet, reg.bruta, maquina});
        else
            r = m_db->execute(
                colunas + QStringLiteral("pkg_estacao.registra_caixa($1::uuid, $2, $3, $4, $5, $6, $7, $8::date, $9)"),
                QVariantList{reg.id, reg.inventario, reg.contagem, nulo(reg.idInventarioEndereco), reg.numeroCaixa,
                             reg.bruta, reg.pesoKg ? QVariant(*reg.pesoKg) : QVariant(),
                             reg.validade ? QVariant(reg.validade->toString(Qt::ISODate)) : QVariant(), maquina});
        Retorno ret;
        ret.resultado = texto(r.get(), 0, 0);
        ret.repetida = verdade(r.get(), 0, 1);
        ret.codigoProduto = texto(r.get(), 0, 2);
        ret.produto = texto(r.get(), 0, 3);
        ret.caixas = texto(r.get(), 0, 4).toInt();
        // Weights stay optional, so an unknown weight is not mistaken for 0 kg.
        ret.peso = numero(r.get(), 0, 5);
        ret.pesoEstoque = numero(r.get(), 0, 6);
        if (!PQgetisnull(r.get(), 0, 7))
            ret.validade = QDate::fromString(texto(r.get(), 0, 7), Qt::ISODate);
        ret.vencida = verdade(r.get(), 0, 8);
        ret.enderecoEstoque = texto(r.get(), 0, 9);
        ret.quando = texto(r.get(), 0, 10);
        ret.maquina = texto(r.get(), 0, 11);
        return ret;
    });
}

} // namespace coleta
