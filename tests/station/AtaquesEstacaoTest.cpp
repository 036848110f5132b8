// The station's routines and the count tables as a hostile login with psql
// would try them: a desktop user, a station without access to the company, a
// station undoing another's scans, rows written straight into an inventory
// that is not counting.
#include "EstacaoFixture.h"

#include <QRegularExpression>
#include <QUuid>

#include <libpq-fe.h>

namespace {

// Each attempt is SQL sent over its own libpq connection under a chosen login, and the server's
// answer is reduced to one string that the test compares with an expected SQLSTATE or with "".
// Requests for the station's routine are built as text from a Camara, so a test can swap single
// arguments before sending them. Preparation goes through cenario instead, and contagens() then
// shows whether a refused or silent attempt left a row behind.
class AtaquesEstacaoTest : public EstacaoFixture {
protected:
    // Runs as that login; "" when it succeeds, else "SQLSTATE: message".
    QString como(const QString& login, const QString& senha, const QString& sql)
    {
        const std::string alvo =
            (servidorEstacao + QStringLiteral(" user=%1 password=%2").arg(login, senha)).toStdString();
        // A failed connection is not tested for here: PQexec then gives no SQLSTATE, so the result
        // starts with ":" and matches neither "" nor an expected code.
        PGconn* c = PQconnectdb(alvo.c_str());
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType s = PQresultStatus(r);
        QString out;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            out = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE)) + QStringLiteral(": ")
                + QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        // The error fields belong to the result, so they are copied into out before it is cleared.
        PQclear(r);
        PQfinish(c);
        return out;
    }
    QString comoEstacao(const QString& sql)
    {
        return como(QString::fromStdString(testlogin::estacao()), QString::fromStdString(testlogin::senhaEstacao()),
                    sql);
    }

    // Without an id each call makes a new UUID, so it counts as a new scan; pass one to find the
    // row again by id_leitura_estacao. The tests replace the pieces ", 1, " and "'x', null" of
    // this text, so a change to the template must keep them or those cases send an unaltered
    // request.
    QString registra(const Camara& k, qlonglong caixa, const QString& id = {})
    {
        return QStringLiteral("select pkg_estacao.registra_caixa('%1', %2, 1, %3, %4, 'x', null, null, 'X')")
            .arg(id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id)
            .arg(k.inventario)
            .arg(item(k, 1))
            .arg(cenario->numeroCaixa(caixa));
    }

    // endereco is an index into k.enderecos, not an id; the inventory covers 0 to 2, and 3 lies
    // outside it.
    qlonglong item(const Camara& k, int endereco)
    {
        return cenario
            ->valor("select id_inventario_endereco from orvex_pcp.inventario_endereco"
                    " where id_inventario = $1 and id_endereco_almoxarifado = $2",
                    {k.inventario, k.enderecos[endereco]})
            .toLongLong();
    }
};

TEST_F(AtaquesEstacaoTest, OnlyStationsWithAccessWriteAndOnlyIntoACountingInventory)
{
    // endereco = 1 makes camara() add the three addresses to the inventory, which item() looks up.
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});

    // A desktop user may not call the station's routines.
    criaEscritorio();
    // 42501 is PostgreSQL's insufficient_privilege.
    EXPECT_TRUE(como(QStringLiteral("inv_escritorio"), QStringLiteral("escritorio-teste"), registra(k, k.segundo[0]))
                    .startsWith(QStringLiteral("42501")));

    // A station of another company's plant.
    cenario->exec("delete from orvex.permissao_empresa_usuario where usuario = $1 and codigo_empresa = $2",
                  {QString::fromStdString(testlogin::estacao()), k.empresa});
    EXPECT_TRUE(comoEstacao(registra(k, k.segundo[0])).startsWith(QStringLiteral("42501")));
    // como() reports errors but no rows, so the block raises an exception if the inventory is
    // listed; "" means it stayed hidden.
    EXPECT_EQ(comoEstacao(QStringLiteral("do $$ begin if exists (select 1 from pkg_estacao.contagens_abertas()"
                                         " where id_inventario = %1) then raise exception 'visível'; end if; end $$")
                              .arg(k.inventario)),
              QString());
    // Access is given back so that the refusals below come from other rules.
    daAcesso(k.empresa);

    // Another station's scan is not this login's to undo.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_EQ(comoEstacao(registra(k, k.segundo[0], id)), QString());
    // Changing the row's author stands in for a second station login.
    cenario->exec(
        "update orvex_pcp.inventario_contagem set usuario_criacao = 'outra_estacao' where id_leitura_estacao = $1",
        {id});
    // The undo raises no error, so only the row count below shows that it removed nothing.
    ASSERT_EQ(comoEstacao(QStringLiteral("select pkg_estacao.desfaz('%1', %2, 1)").arg(id).arg(k.inventario)),
              QString());
    EXPECT_EQ(contagens(k.inventario).size(), 1);

    // NULLs and values no label carries.
    const QString base = registra(k, k.segundo[1]);
    EXPECT_EQ(comoEstacao(QString(base).replace(QStringLiteral(", 1, "), QStringLiteral(", null, "))),
              QStringLiteral("IV001: A contagem (nula) do inventário %1 não está mais liberada (inventário Iniciado).")
                  .arg(k.inventario));
    EXPECT_TRUE(comoEstacao(QString(base).replace(QStringLiteral("'x', null"), QStringLiteral("'x', 1e40")))
                    .startsWith(QStringLiteral("22003: Peso inválido")));
    // The pattern takes the quotes along with the id, so the argument becomes a real null and not
    // the text 'null'.
    EXPECT_TRUE(comoEstacao(QString(base).replace(QRegularExpression(QStringLiteral("registra_caixa\\('[^']*'")),
                                                  QStringLiteral("registra_caixa(null")))
                    .startsWith(QStringLiteral("22004: Leitura sem identificação.")));
    // As a weight 1e40 is an error, but as a box number it must simply be unknown, even beside an
    // oversized reading and an infinite date.
    EXPECT_EQ(
        comoEstacao(QStringLiteral("do $$ begin if (select resultado from pkg_estacao.registra_caixa(gen_random_uuid(),"
                                   " %1, 1, %2, 1e40, repeat('x', 100000), null, 'infinity', repeat('M', 500)))"
                                   " <> 'DESCONHECIDA' then raise exception 'achou'; end if; end $$")
                        .arg(k.inventario)
                        .arg(item(k, 1))),
        QString());
    EXPECT_EQ(contagens(k.inventario).size(), 1);

    // A count not released, and straight inserts into a finished inventory.
    EXPECT_TRUE(
        comoEstacao(QString(registra(k, k.segundo[1])).replace(QStringLiteral(", 1, "), QStringLiteral(", 2, ")))
            .startsWith(QStringLiteral("IV001")));
    cenario->exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {k.inventario});
    // Count 1 was accepted earlier for this inventory, so the new situacao is what refuses it now.
    EXPECT_TRUE(comoEstacao(registra(k, k.segundo[1])).startsWith(QStringLiteral("IV001")));
    const qlonglong produto = cenario
                                  ->valor("select id_inventario_produto from orvex_pcp.inventario_produto"
                                          " where id_inventario = $1",
                                          {k.inventario})
                                  .toLongLong();
    // 23514 is check_violation: the refusal comes from a rule on the data, where a missing table
    // privilege would give 42501.
    for (const QString& sql :
         {QStringLiteral(
              "insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem)"
              " values (%1, %2, 1)")
              .arg(produto)
              .arg(k.segundo[1]),
          QStringLiteral(
              "insert into orvex_pcp.inventario_contagem_pallet (id_inventario_endereco, numero_contagem, volume)"
              " values (%1, 1, 1)")
              .arg(item(k, 0)),
          QStringLiteral("insert into orvex_pcp.inventario_codbar (id_inventario, codbar, numero_contagem)"
                         " values (%1, '1', 1)")
              .arg(k.inventario)})
        EXPECT_TRUE(comoEstacao(sql).startsWith(QStringLiteral("23514")))
            << sql.toStdString() << ": " << comoEstacao(sql).toStdString();
    EXPECT_EQ(contagens(k.inventario).size(), 1);
}

} // namespace
