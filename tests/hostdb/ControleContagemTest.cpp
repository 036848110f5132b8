/*
 * Checks what happens when an inventory's count is released, and the routine that adds missing
 * product rows to an inventory. Releasing a count records it once and, when asked, moves flagged
 * boxes to where they were counted. The tests follow that move through the box, its movement
 * record and the cleared flag, then through a finish and its undo. libera performs the release and
 * local reads back where a box stands.
 */
#include "HostDbFixture.h"

namespace {

class ControleContagemTest : public HostDbFixture {
protected:
    // The timestamp and user are fixed values that the server is expected to replace.
    // `reenderecar` is 1 to move the flagged boxes and 0 to record the release alone.
    void libera(qlonglong inv, int contagem, int reenderecar)
    {
        cenario->exec("select pkg_controle_cont_inventario.insere_controle_contagem($1, $2,"
                      " timestamp '2026-03-02 10:30:00', 'OPERADOR', $3)",
                      {inv, contagem, reenderecar});
    }
    // Address and pallet as "address|pallet", so one comparison covers both.
    QString local(qlonglong caixa)
    {
        return cenario
            ->linhas("select id_endereco_almoxarifado, id_pallet from orvex_pcp.lote_entrada"
                     " where id_lote_entrada = $1",
                     {caixa})
            .value(0);
    }
};

TEST_F(ControleContagemTest, ReleasesTheCountOnce)
{
    Cenario& c = *cenario;
    const qlonglong inv = c.inventario(c.almoxarifado(), c.operacao({.contagens = 3}));
    libera(inv, 2, 0);
    // Who released it and when are the server's, not what the caller passed.
    EXPECT_EQ(c.linhas("select numero_contagem_liberada, usuario_liberacao = upper(session_user),"
                       " data_liberacao > localtimestamp - interval '1 minute', reenderecar"
                       " from orvex_pcp.controle_contagem_inventario where id_inventario = $1"
                       " and numero_contagem_liberada = 2",
                       {inv}),
              QStringList{"2|t|t|0"});
    // The second release fails with a raw error, which pkg_erro.mensagem_erro turns into the text
    // for the user. The unknown inventory below already raises readable text.
    const QString bruta =
        c.erro("select pkg_controle_cont_inventario.insere_controle_contagem($1, 2, null, 'X', 0)", {inv});
    EXPECT_EQ(c.valor("select pkg_erro.mensagem_erro($1)", {bruta}).toString(),
              QString("Esta contagem já foi liberada para o inventário."));
    EXPECT_EQ(c.erro("select pkg_controle_cont_inventario.insere_controle_contagem(-7, 2, null, 'X', 0)"),
              QString("Inventário -7 não cadastrado."));
}

TEST_F(ControleContagemTest, ReaddressingMovesTheFlaggedBoxesWhereTheyWereFoundAndAFinalizationUndoKeepsThat)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong cam = c.camara();
    const qlonglong e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
    const qlonglong e2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
    const qlonglong pa = c.pallet(alm, e1), pb = c.pallet(alm, e2);
    const qlonglong prod = c.produto();
    // Both boxes start at the same address and pallet and are counted at the same other place, so
    // the flag set below is the only difference between them.
    const qlonglong marcada = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong naoMarcada = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong inv = c.inventario(alm, c.operacao({.pallet = 1, .endereco = 1, .contagens = 2}));
    c.itemEndereco(inv, e1);
    c.itemEndereco(inv, e2);
    c.conta(inv, marcada, 1, e2, pb);
    c.conta(inv, naoMarcada, 1, e2, pb);
    // Creates the comparison rows for count 1; the flag is set on one of them, so this has to come
    // first.
    c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set reenderecar = 1"
           " where id_inventario = $1 and id_lote_entrada = $2",
           {inv, marcada});

    const QString origem = QString::number(e1) + "|" + QString::number(pa);
    const QString destino = QString::number(e2) + "|" + QString::number(pb);
    libera(inv, 2, 0);
    EXPECT_EQ(local(marcada), origem) << "without the flag nothing moves";

    // A count can be released only once, so the first release is removed before trying again with
    // readdressing.
    c.exec(
        "delete from orvex_pcp.controle_contagem_inventario where id_inventario = $1 and numero_contagem_liberada = 2",
        {inv});
    libera(inv, 2, 1);
    EXPECT_EQ(local(marcada), destino);
    EXPECT_EQ(local(naoMarcada), origem);
    // The movement carries count 1, in which the box was found, not count 2, which is being
    // released. Only the flagged box has one.
    EXPECT_EQ(
        c.linhas("select origem, tipo_movimento, id_lote_entrada, numero_contagem from orvex_pcp.movimento_estoque"
                 " where id_inventario = $1",
                 {inv}),
        QStringList({"R|M|" + QString::number(marcada) + "|1"}));
    // The flag is cleared once the move is done. A sum over no rows would be null, so "0" also
    // shows that the comparison rows are still there.
    EXPECT_EQ(c.valor("select sum(reenderecar) from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1",
                      {inv})
                  .toString(),
              QString("0"));

    // The undo must reverse only what the finish did; the earlier move has to survive it, so the
    // box stays at its new address.
    c.exec("select pkg_inventario.finalizar_inventario($1, 2)", {inv});
    c.exec("select pkg_inventario.desfaz_finalizar_inventario($1, 2)", {inv});
    EXPECT_EQ(local(marcada), destino) << "the release's move is not part of the finalization";
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.lancamento_estoque where id_inventario = $1", {inv}).toString(),
              QString("0"))
        << "moving within the storeroom posts nothing";
}

TEST_F(ControleContagemTest, InsereInventarioProdutoAddsTheProductsOfCountedBoxesMissingARow)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong listado = c.produto(), esquecido = c.produto();
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    const qlonglong item = c.itemProduto(inv, listado);
    c.conta(inv, c.caixa(listado, alm), 1, {});
    // A box counted under another product's row.
    c.exec("insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem)"
           " values ($1, $2, 1)",
           {item, c.caixa(esquecido, alm)});

    c.exec("select pkg_controle_cont_inventario.insere_inventario_produto($1)", {inv});
    // Called a second time to show that a product already listed is not added again: the result
    // stays at two rows.
    c.exec("select pkg_controle_cont_inventario.insere_inventario_produto($1)", {inv});
    EXPECT_EQ(
        c.linhas("select sequencial_produto from orvex_pcp.inventario_produto where id_inventario = $1 order by 1",
                 {inv}),
        QStringList({QString::number(listado), QString::number(esquecido)}));
    // An unknown inventory raises an error instead of quietly adding nothing.
    EXPECT_EQ(c.erro("select pkg_controle_cont_inventario.insere_inventario_produto(-2)"),
              QString("Inventário -2 não cadastrado."));
}

} // namespace
