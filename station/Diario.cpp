/*
 * Keeps the station's scans in one SQLite table and answers questions about them. acrescenta
 * inserts a row, the marca methods change its state by id through atualiza, and the reading
 * methods build a condition that consulta turns into Registro objects. All of them look up the
 * same named connection, so a batch opened by iniciaLote covers every write until fechaLote or
 * abandonaLote. Database errors in statements and commits that are checked leave as
 * std::runtime_error through falha.
 */
#include "Diario.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <stdexcept>

namespace coleta {
namespace {

// consulta reads these columns by position, 0 for seq to 18 for desfeito. Adding or moving one
// means renumbering the reads there.
const char* const Colunas =
    "seq, id, acao, inventario, contagem, id_inventario_endereco, endereco, bruta, numero_caixa, id_pallet, peso,"
    " validade, alvo, lida_em, estado, resultado, mensagem, caixas, desfeito";

// The letters are stored in the file and also written out in the SQL below ('A', 'E', 'R', 'X'),
// so they can't be changed in this function alone.
QChar letra(Registro::Estado e)
{
    switch (e) {
    case Registro::Estado::Aguardando:
        return QLatin1Char('A');
    case Registro::Estado::Enviado:
        return QLatin1Char('E');
    case Registro::Estado::Recusado:
        return QLatin1Char('R');
    case Registro::Estado::Cancelado:
        return QLatin1Char('X');
    }
    return QLatin1Char('A');
}

Registro::Estado estado(const QString& s)
{
    if (s == QLatin1String("E"))
        return Registro::Estado::Enviado;
    if (s == QLatin1String("R"))
        return Registro::Estado::Recusado;
    if (s == QLatin1String("X"))
        return Registro::Estado::Cancelado;
    // An unknown letter reads as waiting, the same default that letra uses.
    return Registro::Estado::Aguardando;
}

[[noreturn]] void falha(const QString& onde, const QSqlError& e)
{
    throw std::runtime_error(QStringLiteral("Diário da estação: %1: %2").arg(onde, e.text()).toStdString());
}

// Stores 0, which means "none" in Registro, as NULL. Reading NULL back with toLongLong gives 0
// again, so the value survives the round trip.
QVariant nulo(qint64 v)
{
    return v == 0 ? QVariant() : QVariant(v);
}

} // namespace

// The connection name carries a fresh UUID because Qt replaces an existing connection when
// addDatabase is given the same name.
Diario::Diario(const QString& arquivo)
    : m_arquivo(arquivo)
    , m_conexao(QStringLiteral("estacao-diario-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexao);
    db.setDatabaseName(arquivo);
    if (!db.open())
        falha(QStringLiteral("abrindo %1").arg(arquivo), db.lastError());
    QSqlQuery q(db);
    // WAL keeps reads from blocking the writes; FULL makes each commit
    // durable before it returns.
    for (
        const char* sql :
        {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
         "CREATE TABLE IF NOT EXISTS leitura ("
         " seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE,"
         " acao TEXT NOT NULL, inventario INTEGER NOT NULL, contagem INTEGER NOT NULL,"
         " id_inventario_endereco INTEGER, endereco TEXT, bruta TEXT, numero_caixa INTEGER,"
         " id_pallet INTEGER, peso REAL, validade TEXT, alvo TEXT, lida_em TEXT NOT NULL,"
         " estado TEXT NOT NULL, resultado TEXT, mensagem TEXT, caixas INTEGER NOT NULL DEFAULT 0,"
         " desfeito INTEGER NOT NULL DEFAULT 0)",
         "CREATE INDEX IF NOT EXISTS ix_leitura_estado ON leitura (estado, seq)",
         "CREATE INDEX IF NOT EXISTS ix_leitura_contagem ON leitura (inventario, contagem, seq)",
         "CREATE INDEX IF NOT EXISTS ix_leitura_caixa ON leitura (inventario, contagem, numero_caixa)",
         "CREATE INDEX IF NOT EXISTS ix_leitura_pallet ON leitura (inventario, contagem, id_pallet)",
         "CREATE INDEX IF NOT EXISTS ix_leitura_endereco ON leitura (inventario, contagem, id_inventario_endereco, seq)"}) {
        // The IF NOT EXISTS statements do nothing on a journal that already has the table and
        // indexes, so this runs at every start. A failure is reported with the statement that
        // caused it.
        if (!q.exec(QString::fromLatin1(sql)))
            falha(QString::fromLatin1(sql), q.lastError());
    }
}

Diario::~Diario()
{
    // The false keeps Qt from reopening the connection. The temporary handle is gone at the end of
    // this statement, which matters because removeDatabase expects no handle still in use.
    QSqlDatabase::database(m_conexao, false).close();
    QSqlDatabase::removeDatabase(m_conexao);
}

// Call it outside a batch: there the insert is its own commit, durable on return. Between
// iniciaLote and fechaLote it would be on disk only after the batch's commit, and a rollback would
// take it away.
void Diario::acrescenta(Registro& r)
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    q.prepare(QStringLiteral(
        "INSERT INTO leitura (id, acao, inventario, contagem, id_inventario_endereco, endereco, bruta, numero_caixa,"
        " id_pallet, peso, validade, alvo, lida_em, estado, resultado, mensagem, caixas, desfeito)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Bound by position, so the order must follow the column list above. seq is left out because
    // SQLite assigns it; it is read back after the insert.
    q.addBindValue(r.id);
    q.addBindValue(QString(r.acao));
    q.addBindValue(r.inventario);
    q.addBindValue(r.contagem);
    q.addBindValue(nulo(r.idInventarioEndereco));
    q.addBindValue(r.endereco);
    q.addBindValue(r.bruta);
    q.addBindValue(nulo(r.numeroCaixa));
    q.addBindValue(nulo(r.idPallet));
    q.addBindValue(r.pesoKg ? QVariant(*r.pesoKg) : QVariant());
    q.addBindValue(r.validade ? QVariant(r.validade->toString(Qt::ISODate)) : QVariant());
    q.addBindValue(r.alvo);
    q.addBindValue(r.lidaEm.toString(Qt::ISODateWithMs));
    q.addBindValue(QString(letra(r.estado)));
    q.addBindValue(r.resultado);
    q.addBindValue(r.mensagem);
    q.addBindValue(r.caixas);
    q.addBindValue(r.desfeito ? 1 : 0);
    if (!q.exec())
        falha(QStringLiteral("gravando a leitura"), q.lastError());
    r.seq = q.lastInsertId().toLongLong();
}

// Values fill the question marks in order, which is why the callers put the id last. An id that
// matches no row is not an error: the update simply changes nothing.
void Diario::atualiza(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        falha(QStringLiteral("atualizando a leitura"), q.lastError());
}

void Diario::marcaEnviado(const QString& id, const QString& resultado, const QString& mensagem, int caixas)
{
    // Replaces the number of boxes noted at the scan with the final one, which the counters then
    // add up.
    atualiza(QStringLiteral("UPDATE leitura SET estado = 'E', resultado = ?, mensagem = ?, caixas = ? WHERE id = ?"),
             {resultado, mensagem, caixas, id});
}

// Marks need not survive a power loss (the entry is sent again, and stored
// once): their commits skip the wait for the disk that scans make.
void Diario::iniciaLote()
{
    QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    // SQLite does not change the synchronous level inside a transaction, so this has to come
    // before the transaction starts, and the return to FULL after it ends.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    db.transaction();
}

void Diario::fechaLote()
{
    QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    // The result is held back so that the return to FULL is issued before an error is thrown.
    const bool ok = db.commit();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (!ok)
        falha(QStringLiteral("gravando as marcas de envio"), db.lastError());
}

// Undoes only what was marked since the last iniciaLote. It reports nothing because it is called
// from a destructor, where a second exception would end the program.
void Diario::abandonaLote() noexcept
{
    QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    db.rollback();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

void Diario::marcaRecusado(const QString& id, const QString& mensagem)
{
    atualiza(QStringLiteral("UPDATE leitura SET estado = 'R', mensagem = ? WHERE id = ?"), {mensagem, id});
}

// Sets desfeito as well as the state, so the list shows the scan as undone and the counting
// condition skips it.
void Diario::marcaCancelado(const QString& id)
{
    atualiza(QStringLiteral("UPDATE leitura SET estado = 'X', desfeito = 1 WHERE id = ?"), {id});
}

// Called with false when the server refuses an undo, which makes the scan count again.
void Diario::marcaDesfeito(const QString& id, bool desfeito)
{
    atualiza(QStringLiteral("UPDATE leitura SET desfeito = ? WHERE id = ?"), {desfeito ? 1 : 0, id});
}

// The condition goes into the SQL as text and the values are bound. "id = ?" gets " ORDER BY seq"
// appended; a condition that has a LIMIT must bring its own ORDER BY in capitals, since the
// appended one would land after the LIMIT and be a syntax error.
std::vector<Registro> Diario::consulta(const QString& onde, const QVariantList& valores) const
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM leitura WHERE %2")
                  .arg(QLatin1String(Colunas),
                       onde.contains(QLatin1String("ORDER BY")) ? onde : onde + QStringLiteral(" ORDER BY seq")));
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        falha(QStringLiteral("lendo o diário"), q.lastError());
    std::vector<Registro> out;
    while (q.next()) {
        Registro r;
        r.seq = q.value(0).toLongLong();
        r.id = q.value(1).toString();
        r.acao = q.value(2).toString().at(0);
        r.inventario = q.value(3).toLongLong();
        r.contagem = q.value(4).toLongLong();
        r.idInventarioEndereco = q.value(5).toLongLong();
        r.endereco = q.value(6).toString();
        r.bruta = q.value(7).toString();
        r.numeroCaixa = q.value(8).toLongLong();
        r.idPallet = q.value(9).toLongLong();
        // A missing weight must stay empty: read as 0 kg it would be compared with the stock's
        // weight and reported as divergent.
        if (!q.value(10).isNull())
            r.pesoKg = q.value(10).toDouble();
        if (!q.value(11).isNull())
            r.validade = QDate::fromString(q.value(11).toString(), Qt::ISODate);
        r.alvo = q.value(12).toString();
        r.lidaEm = QDateTime::fromString(q.value(13).toString(), Qt::ISODateWithMs);
        r.estado = estado(q.value(14).toString());
        r.resultado = q.value(15).toString();
        r.mensagem = q.value(16).toString();
        r.caixas = q.value(17).toInt();
        r.desfeito = q.value(18).toInt() != 0;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Registro> Diario::aguardando(int limite) const
{
    // A negative limit means no limit in SQLite, so the default of -1 returns the whole backlog.
    return consulta(QStringLiteral("estado = 'A' ORDER BY seq LIMIT ?"), {limite});
}

int Diario::quantosAguardando() const
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM leitura WHERE estado = 'A'")) || !q.next())
        falha(QStringLiteral("contando as leituras"), q.lastError());
    return q.value(0).toInt();
}

std::vector<Registro> Diario::daContagem(qint64 inventario, qint64 contagem) const
{
    return consulta(QStringLiteral("inventario = ? AND contagem = ? AND acao <> 'D'"), {inventario, contagem});
}

std::optional<Registro> Diario::busca(const QString& id) const
{
    std::vector<Registro> r = consulta(QStringLiteral("id = ?"), {id});
    if (r.empty())
        return std::nullopt;
    return r.front();
}

namespace {

// An entry that counts: not undone, and waiting or stored as counted.
const char* const QueConta =
    " desfeito = 0 AND (estado = 'A' OR (estado = 'E' AND resultado IN ('CONTADA', 'OUTRO_ENDERECO', 'FORA_ESTOQUE')))";

} // namespace

// An undone scan no longer matches, so a box read and then undone can be read again and gets a new
// entry. The column name is one of two fixed words; the number itself is bound.
bool Diario::jaLida(qint64 inventario, qint64 contagem, QChar acao, qint64 numero) const
{
    const QString coluna = acao == QLatin1Char('P') ? QStringLiteral("id_pallet") : QStringLiteral("numero_caixa");
    return !consulta(
                QStringLiteral("inventario = ? AND contagem = ? AND %1 = ? AND acao = ? AND %2 ORDER BY seq LIMIT 1")
                    .arg(coluna, QLatin1String(QueConta)),
                {inventario, contagem, numero, QString(acao)})
                .empty();
}

// The address is bound twice: once for the test against 0, which switches the filter off, and once
// for the comparison. Three waiting boxes and a pallet answered with 40 give 43; a pallet still
// waiting adds 0. Without coalesce the sum over no rows would be NULL.
int Diario::caixas(qint64 inventario, qint64 contagem, qint64 endereco) const
{
    QSqlQuery q(QSqlDatabase::database(m_conexao, false));
    q.prepare(QStringLiteral("SELECT coalesce(sum(caixas), 0) FROM leitura WHERE inventario = ? AND contagem = ?"
                             " AND acao <> 'D' AND (? = 0 OR id_inventario_endereco = ?) AND %1")
                  .arg(QLatin1String(QueConta)));
    for (const QVariant& v : QVariantList{inventario, contagem, endereco, endereco})
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        falha(QStringLiteral("contando as caixas"), q.lastError());
    return q.value(0).toInt();
}

// Undone scans are skipped, so repeated undos walk back through the count one scan at a time.
std::optional<Registro> Diario::ultimaQueConta(qint64 inventario, qint64 contagem) const
{
    std::vector<Registro> r = consulta(QStringLiteral("inventario = ? AND contagem = ? AND acao <> 'D' AND %1"
                                                      " ORDER BY seq DESC LIMIT 1")
                                           .arg(QLatin1String(QueConta)),
                                       {inventario, contagem});
    if (r.empty())
        return std::nullopt;
    return r.front();
}

// Unlike the counters, this also returns undone and refused scans, since the operator's list shows
// them too.
std::vector<Registro> Diario::ultimas(qint64 inventario, qint64 contagem, qint64 endereco, int limite) const
{
    return consulta(QStringLiteral("inventario = ? AND contagem = ? AND acao <> 'D'"
                                   " AND (? = 0 OR id_inventario_endereco = ?) ORDER BY seq DESC LIMIT ?"),
                    {inventario, contagem, endereco, endereco, limite});
}

} // namespace coleta
