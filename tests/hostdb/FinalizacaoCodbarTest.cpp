/*
 * Checks the finalization that works from label reads, with one box for each situation a read can
 * leave behind. The test creates the boxes, records the reads, snapshots both storerooms,
 * finalizes count 1 and compares each box, the movements and the postings with what its reads call
 * for. It then undoes the finalization and expects the snapshot back. The reads have to be
 * recorded before the finalization, and their order matters where a box is read twice.
 */
#include "HostDbFixture.h"

namespace {

class FinalizacaoCodbarTest : public HostDbFixture {
protected:
    // "almox|endereco|peso|cancelado"
    QString caixa(qlonglong id)
    {
        // An id that matches no row gives an empty string through value(0), so the comparison
        // fails instead of the access going out of range.
        return cenario
            ->linhas("select codigo_almoxarifado, id_endereco_almoxarifado, peso, cancelado"
                     " from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                     {id})
            .value(0);
    }
};

TEST_F(FinalizacaoCodbarTest, MarkedProductsFollowTheLabelReadsAndUndoRestoresThem)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong cam = c.camara();
    const qlonglong e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
    const qlonglong atualiza = c.produto(), mantem = c.produto(), direta = c.produto("UN", true);
    const qlonglong lida = c.caixa(atualiza, alm, {.endereco = e1});
    const qlonglong pesada = c.caixa(atualiza, alm, {.endereco = e1});
    const qlonglong naoLida = c.caixa(atualiza, alm, {.endereco = e1});
    const qlonglong cancelada = c.caixa(atualiza, alm, {.endereco = e1, .cancelado = 1});
    const qlonglong deOutro = c.caixa(atualiza, outro);
    const qlonglong lidaNaSegunda = c.caixa(atualiza, alm, {.endereco = e1});
    const qlonglong semMarca = c.caixa(mantem, alm, {.endereco = e1});
    const qlonglong aplicacao = c.caixa(direta, alm);
    const qlonglong inv = c.inventario(alm, c.operacao({.contagens = 2}));
    c.itemProduto(inv, atualiza, 1);
    c.itemProduto(inv, mantem, 0);
    c.itemProduto(inv, direta, 1);
    // A read carries the box's label number, not its id, so the routine has to find the box from
    // the label text.
    auto le = [&](qlonglong cx, qlonglong produto, int contagem, double peso) {
        c.le(inv, QString::number(c.numeroCaixa(cx)), produto, contagem, peso);
    };
    le(lida, atualiza, 1, 11);
    le(lida, atualiza, 1, 10); // read twice: the latest read counts
    // the same label zero-padded, read before the read that counts
    c.le(inv, "00" + QString::number(c.numeroCaixa(pesada)), atualiza, 1, 9);
    // This later read replaces the 9 read through the padded label, so the box goes from 10 to
    // 12.5.
    le(pesada, atualiza, 1, 12.5);
    // A read weight of 0 does not overwrite the box's weight: it is still expected at 10.000 after
    // the return.
    le(cancelada, atualiza, 1, 0);
    le(deOutro, atualiza, 1, 10);
    le(lidaNaSegunda, atualiza, 2, 10);
    le(naoLida, mantem, 1, 10);           // a read under another product names no box
    c.le(inv, "7891234567895", atualiza); // an EAN code
    c.le(inv, "ETQ-ILEGIVEL", {});        // resolved to nothing
    c.le(inv, "EMB-1", direta, 1, 0, 100);
    // Both storerooms are in the snapshot because deOutro leaves one and joins the other.
    const QStringList antes = c.retratoCaixas({alm, outro});

    c.exec("select pkg_inventario.finalizar_inventario_codbar($1, 1)", {inv});
    const QString a = QString::number(alm), e = QString::number(e1);
    EXPECT_EQ(caixa(lida), a + "|" + e + "|10.000|0");
    EXPECT_EQ(caixa(pesada), a + "|" + e + "|12.500|0") << "the read weight";
    EXPECT_EQ(caixa(naoLida), a + "|" + e + "|10.000|1") << "not read: written off";
    EXPECT_EQ(caixa(cancelada), a + "|" + e + "|10.000|0") << "read: back in stock where it was";
    EXPECT_EQ(caixa(deOutro), a + "|null|10.000|0") << "read here: in this storeroom, address unknown";
    EXPECT_EQ(caixa(lidaNaSegunda), a + "|" + e + "|10.000|1") << "read only in another count";
    EXPECT_EQ(caixa(semMarca), a + "|" + e + "|10.000|0") << "a product not marked to update";
    EXPECT_EQ(caixa(aplicacao), a + "|null|10.000|0") << "direct application: not counted by label";
    // Ordering by id gives the order in which the boxes were created. The box lida has no row: its
    // last read agrees with its recorded weight of 10, so there is nothing to adjust.
    EXPECT_EQ(c.linhas("select tipo_movimento, id_lote_entrada from orvex_pcp.movimento_estoque"
                       " where id_inventario = $1 order by id_lote_entrada",
                       {inv}),
              QStringList({"P|" + QString::number(pesada), "B|" + QString::number(naoLida),
                           "R|" + QString::number(cancelada), "R|" + QString::number(deOutro),
                           "B|" + QString::number(lidaNaSegunda)}));
    // Only the difference is posted: 12.5 read less 10 recorded gives an entry of 2.500 kept in
    // the weight column, with quantity 0 because no box joined or left.
    EXPECT_EQ(c.linhas("select tipo_lancamento, quantidade, peso from orvex_pcp.lancamento_estoque"
                       " where id_inventario = $1 and id_lote_entrada = $2",
                       {inv, pesada}),
              QStringList({"E|0.000|2.500"}));
    EXPECT_EQ(c.valor("select tipo_ajuste from orvex_pcp.ajuste_estoque_inventario where id_inventario = $1", {inv})
                  .toString(),
              QString("E"));

    // The label finalization has no undo of its own; the same routine reverses both kinds.
    c.exec("select pkg_inventario.desfaz_finalizar_inventario($1, 1)", {inv});
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes);
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.lancamento_estoque where id_inventario = $1", {inv}).toString(),
              QString("0"));
}

} // namespace
