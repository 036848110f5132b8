/*
 * Checks the database function that blocks and releases the boxes of an inventory, by calling it
 * through SQL and reading the tables back. A test builds its stock with monta, runs the function
 * with 1 to block or 0 to release, then compares the flag on the boxes (bloqueados) and the
 * recorded history (historico). Reading both catches a flag changed without its history row, and a
 * row written for a box that had to be left alone.
 */
#include "HostDbFixture.h"

namespace {

class BloqueioTest : public HostDbFixture {
protected:
    // Both lists are in creation order, which is also ascending key order, so they line up with
    // queries sorted by box key.
    struct Estoque {
        qlonglong almoxarifado, inventario, operacao;
        QList<qlonglong> noInventario, foraDele;
    };

    // Two inventory addresses with three live boxes; a cancelled box there; a
    // live box at an address outside the inventory.
    Estoque monta(const OperacaoTeste& op)
    {
        Cenario& c = *cenario;
        Estoque e;
        e.almoxarifado = c.almoxarifado();
        const qlonglong cam = c.camara();
        const qlonglong e1 = c.endereco(e.almoxarifado, cam, "C1-R01-C01-N1-A1");
        const qlonglong e2 = c.endereco(e.almoxarifado, cam, "C1-R01-C02-N1-A1");
        const qlonglong e3 = c.endereco(e.almoxarifado, cam, "C1-R01-C03-N1-A1");
        const qlonglong prod = c.produto();
        e.noInventario << c.caixa(prod, e.almoxarifado, {.endereco = e1})
                       << c.caixa(prod, e.almoxarifado, {.endereco = e1})
                       << c.caixa(prod, e.almoxarifado, {.endereco = e2});
        e.foraDele << c.caixa(prod, e.almoxarifado, {.endereco = e2, .cancelado = 1})
                   << c.caixa(prod, e.almoxarifado, {.endereco = e3});
        // The caller chooses the sector and the reasons; address counting is switched on here
        // because the inventory is made of addresses.
        OperacaoTeste o = op;
        o.endereco = 1;
        e.operacao = c.operacao(o);
        e.inventario = c.inventario(e.almoxarifado, e.operacao);
        c.itemEndereco(e.inventario, e1);
        c.itemEndereco(e.inventario, e2);
        return e;
    }
    QStringList bloqueados(const QList<qlonglong>& caixas)
    {
        return cenario->linhas("select bloqueado from orvex_pcp.lote_entrada where id_lote_entrada = any($1::numeric[])"
                               " order by id_lote_entrada",
                               {Cenario::lista(caixas)});
    }
    // "caixa|setor|motivo|bloqueado|usuario" per history row of the boxes.
    QStringList historico(const QList<qlonglong>& caixas)
    {
        return cenario->linhas("select id_lote_entrada, id_setor_industria, id_motivo_bloqueio, bloqueado,"
                               " usuario = session_user from orvex_pcp.hist_bloqueio_lote_entrada"
                               " where id_lote_entrada = any($1::numeric[])"
                               " order by id_hist_bloqueio_lote_entrada",
                               {Cenario::lista(caixas)});
    }
};

TEST_F(BloqueioTest, BlocksAndReleasesTheLiveBoxesAtTheInventorysAddressesWithHistory)
{
    const Estoque e = monta(OperacaoTeste().comBloqueio());
    Cenario& c = *cenario;
    // Cenario::operacao gives the sector and the block reason the operation's own key, and the
    // release reason that key plus 1000000: operation 42 releases with reason 1000042.
    const QString op = QString::number(e.operacao), liberacao = QString::number(e.operacao + 1000000);

    c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {e.inventario});
    EXPECT_EQ(bloqueados(e.noInventario), QStringList({"1", "1", "1"}));
    EXPECT_EQ(bloqueados(e.foraDele), QStringList({"0", "0"}));
    QStringList esperado;
    for (qlonglong cx : e.noInventario)
        esperado << QString::number(cx) + "|" + op + "|" + op + "|1|t";
    // Both lists are read together, so a history row for a box of foraDele would break the match.
    // Rows come in history key order, so the function has to record the boxes by ascending key.
    EXPECT_EQ(historico(e.noInventario + e.foraDele), esperado);

    c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 0)", {e.inventario});
    EXPECT_EQ(bloqueados(e.noInventario), QStringList({"0", "0", "0"}));
    // The three block rows stay in esperado: a release adds its rows after them, six in all.
    for (qlonglong cx : e.noInventario)
        esperado << QString::number(cx) + "|" + op + "|" + liberacao + "|0|t";
    EXPECT_EQ(historico(e.noInventario + e.foraDele), esperado);
}

TEST_F(BloqueioTest, WithoutSectorAndBothReasonsNothingChanges)
{
    struct Caso {
        const char* falta;
        OperacaoTeste op;
    };
    // Declarators are initialised left to right, so both copies are taken while semSetor still has
    // all three values; each then loses a different one.
    OperacaoTeste semSetor = OperacaoTeste().comBloqueio(), semBloqueio = semSetor, semLiberacao = semSetor;
    semSetor.setor = false;
    semBloqueio.motivoBloqueio = false;
    semLiberacao.motivoDesbloqueio = false;
    const Caso casos[] = {{"sector", semSetor},
                          {"block reason", semBloqueio},
                          {"release reason", semLiberacao},
                          {"all three", OperacaoTeste()}};
    for (const Caso& caso : casos) {
        // New stock and a new operation per case, so no case sees the boxes of the one before.
        const Estoque e = monta(caso.op);
        for (int operacao : {1, 0}) {
            cenario->exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, $2)", {e.inventario, operacao});
            EXPECT_EQ(bloqueados(e.noInventario), QStringList({"0", "0", "0"})) << caso.falta;
            EXPECT_TRUE(historico(e.noInventario).isEmpty()) << caso.falta;
        }
    }
}

TEST_F(BloqueioTest, RefusesAnUnknownOperationOrInventory)
{
    const Estoque e = monta(OperacaoTeste().comBloqueio());
    EXPECT_EQ(cenario->erro("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 2)", {e.inventario}),
              QString("Operação de bloqueio inválida: 2. Use 1 para bloquear ou 0 para desbloquear."));
    // The keys come from a sequence that counts up from 1, so -5 cannot be an inventory built by
    // some other test.
    EXPECT_EQ(cenario->erro("select pkg_inventario.bloqueio_desbloqueio_endereco(-5, 1)"),
              QString("Inventário -5 não cadastrado."));
    EXPECT_TRUE(historico(e.noInventario).isEmpty());
}

} // namespace
