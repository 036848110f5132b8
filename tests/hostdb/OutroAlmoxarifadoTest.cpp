/*
 * Checks what happens when a count names an address or pallet that belongs to a storeroom other
 * than the inventory's. Each test places boxes in two storerooms, records counts, generates the
 * comparison and then lets the finish or the release of a second count act on it. The comparison
 * must carry the foreign storeroom as a critique, and the box must stay where it was. The last
 * test skips the routines and shows that the tables' own constraints refuse such a mix.
 */
#include "HostDbFixture.h"

namespace {

// Counts that name a place (address or pallet) of another storeroom than the
// inventory's.
class OutroAlmoxarifadoTest : public HostDbFixture {
protected:
    void SetUp() override
    {
        // Has to run first, since cenario is used right after it.
        HostDbFixture::SetUp();
        Cenario& c = *cenario;
        alm = c.almoxarifado();
        outro = c.almoxarifado();
        const qlonglong cam = c.camara();
        a1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
        a2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
        // Same address code and same chamber as a1, so only the storeroom tells the two apart; a
        // match by code alone would confuse them.
        b1 = c.endereco(outro, cam, "C1-R01-C01-N1-A1");
        pa = c.pallet(alm, a1);
        pa2 = c.pallet(alm, a2);
        pb = c.pallet(outro, b1);
        prod = c.produto();
    }
    // "almoxarifado|empresa|endereco|pallet|cancelado"
    QString caixa(qlonglong id)
    {
        // The text has the same layout as the one onde builds, so actual and expected places
        // compare directly.
        return cenario
            ->linhas("select codigo_almoxarifado, codigo_empresa, id_endereco_almoxarifado, id_pallet,"
                     " cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                     {id})
            .value(0);
    }
    // Builds the expected text for a box. The company is looked up from the storeroom, so a box
    // that changes storeroom must also take over its company.
    QString onde(qlonglong almox, const QVariant& endereco, const QVariant& pallet, int cancelado = 0)
    {
        return QStringList({QString::number(almox),
                            cenario
                                ->valor("select codigo_empresa from orvex_mat.almoxarifado"
                                        " where codigo_almoxarifado = $1",
                                        {almox})
                                .toString(),
                            endereco.isNull() ? QStringLiteral("null") : endereco.toString(),
                            pallet.isNull() ? QStringLiteral("null") : pallet.toString(), QString::number(cancelado)})
            .join(QLatin1Char('|'));
    }
    // The critique column of the box's comparison row ("null" when none).
    QString critica(qlonglong inv, qlonglong caixa, int contagem = 1)
    {
        // A row without a critique reads "null", while a missing row gives an empty text, so the
        // two cannot be mistaken for each other.
        return cenario
            ->linhas("select codigo_almoxarifado_contagem from orvex_pcp.temp_contagem_endereco_pallet"
                     " where id_inventario = $1 and id_lote_entrada = $2 and numero_contagem = $3",
                     {inv, caixa, contagem})
            .join(QLatin1Char(','));
    }

    qlonglong alm = 0, outro = 0, a1 = 0, a2 = 0, b1 = 0, pa = 0, pa2 = 0, pb = 0, prod = 0;
};

// All cases run in a single inventory, so a box that is handled wrongly cannot hide behind a
// separate finish.
TEST_F(OutroAlmoxarifadoTest, APlaceOfAnotherStoreroomIsACritiqueTheFinalizationDoesNotFollow)
{
    Cenario& c = *cenario;
    struct Caso {
        const char* nome;
        // The inventory always belongs to alm; a case with outro here starts from a box that stock
        // holds elsewhere.
        qlonglong almox;           // where the box is
        QVariant endereco, pallet; // its place
        QVariant enderecoContado, palletContado;
        QString critica; // the comparison's critique
        QString depois;  // the box after the finalization
    };
    const QString nulo = QStringLiteral("null");
    const QString b = QString::number(outro);
    // Three cases name a foreign place, expect outro as critique and leave the box alone. The last
    // two name places of alm and do move the box, which shows that the refusal is about the place
    // counted and not about where the box came from.
    const Caso casos[] = {
        {"a box of the other storeroom counted at its own address stays there",
         outro,
         b1,
         {},
         b1,
         {},
         b,
         onde(outro, b1, {})},
        {"a box here counted on a pallet of the other storeroom is not moved onto it", alm, a1, pa, a1, pb, b,
         onde(alm, a1, pa)},
        {"a box here counted at an address of the other storeroom is neither moved nor written off",
         alm,
         a1,
         {},
         b1,
         {},
         b,
         onde(alm, a1, {})},
        {"a box here counted at another address here is moved", alm, a1, pa, a2, pa2, nulo, onde(alm, a2, pa2)},
        {"a box of the other storeroom found here returns here", outro, b1, pb, a1, pa, nulo, onde(alm, a1, pa)},
    };
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    c.itemProduto(inv, prod);
    QList<qlonglong> caixas;
    for (const Caso& caso : casos) {
        const qlonglong cx = c.caixa(prod, caso.almox, {.endereco = caso.endereco, .pallet = caso.pallet});
        c.conta(inv, cx, 1, caso.enderecoContado, caso.palletContado);
        // Kept in the order of casos, because the checks below pair the two by index.
        caixas << cx;
    }
    c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
    // Covers both storerooms, since the last case brings a box from outro to alm and the undo has
    // to send it back.
    const QStringList antes = c.retratoCaixas({alm, outro});

    c.exec("select pkg_inventario.finalizar_inventario($1, 1)", {inv});
    for (int i = 0; i < caixas.size(); ++i) {
        EXPECT_EQ(critica(inv, caixas[i]), casos[i].critica) << casos[i].nome;
        EXPECT_EQ(caixa(caixas[i]), casos[i].depois) << casos[i].nome;
    }
    c.exec("select pkg_inventario.desfaz_finalizar_inventario($1, 1)", {inv});
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes);
}

// The two boxes start at the same place and are both counted at a2; only the pallet differs, pb of
// the other storeroom against pa2 of this one.
TEST_F(OutroAlmoxarifadoTest, ReaddressingDoesNotMoveABoxOntoAPalletOfAnotherStoreroom)
{
    Cenario& c = *cenario;
    const qlonglong fica = c.caixa(prod, alm, {.endereco = a1, .pallet = pa});
    const qlonglong vai = c.caixa(prod, alm, {.endereco = a1, .pallet = pa});
    const qlonglong inv = c.inventario(alm, c.operacao({.pallet = 1, .endereco = 1, .contagens = 2}));
    c.itemEndereco(inv, a1);
    c.itemEndereco(inv, a2);
    c.conta(inv, fica, 1, a2, pb);
    c.conta(inv, vai, 1, a2, pa2);
    c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
    EXPECT_EQ(critica(inv, fica), QString::number(outro));
    // Marks the rows of both boxes, so the foreign pallet is the only thing that can hold fica
    // back.
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set reenderecar = 1 where id_inventario = $1", {inv});

    // Releasing the second count is the step that carries out the marked moves.
    c.exec("select pkg_controle_cont_inventario.insere_controle_contagem($1, 2, null, 'OPERADOR', 1)", {inv});
    EXPECT_EQ(caixa(fica), onde(alm, a1, pa));
    EXPECT_EQ(caixa(vai), onde(alm, a2, pa2));
}

// Tries to separate a box from its storeroom from each side: a new pallet, a new address, a new
// storeroom for the box, and a new storeroom for the pallet under it.
TEST_F(OutroAlmoxarifadoTest, TheDatabaseKeepsABoxsAddressAndPalletInItsStoreroom)
{
    Cenario& c = *cenario;
    const qlonglong cx = c.caixa(prod, alm, {.endereco = a1, .pallet = pa});
    struct Caso {
        QString sql;
        const char* restricao;
    };
    const Caso casos[] = {
        {"update orvex_pcp.lote_entrada set id_pallet = " + QString::number(pb), "fk_lote_entrada_pallet_almox"},
        {"update orvex_pcp.lote_entrada set id_endereco_almoxarifado = " + QString::number(b1),
         "fk_lote_entrada_endereco_almox"},
        {"update orvex_pcp.lote_entrada set codigo_almoxarifado = " + QString::number(outro),
         "fk_lote_entrada_endereco_almox"},
        {"update orvex_pcp.pallet set codigo_almoxarifado = " + QString::number(outro)
             + " where id_pallet = " + QString::number(pa),
         "fk_lote_entrada_pallet_almox"},
    };
    for (const Caso& caso : casos) {
        // The box updates are written without a condition and get it here; the pallet update
        // already has its own and would become invalid SQL with a second one.
        const QString sql = caso.sql.startsWith("update orvex_pcp.lote_entrada")
            ? caso.sql + " where id_lote_entrada = " + QString::number(cx)
            : caso.sql;
        EXPECT_TRUE(c.erro(sql).contains(caso.restricao)) << sql.toStdString() << " -> " << c.erro(sql).toStdString();
    }
    // The refused updates must have left the box with its original storeroom, address and pallet.
    EXPECT_EQ(caixa(cx), onde(alm, a1, pa));
}

} // namespace
