/*
 * Checks the table in which the database sets the stock of an inventory beside one of its counts,
 * box by box. A test builds stock and counts through cenario, has gera fill the table, and matches
 * the rows read by comparacao, column for column, against strings made by linha. Two tests then
 * fill it again, over the same or changed data, to see which rows are rewritten and which marks
 * survive. They end with primeiraAberturaIgualAoRefeito, which throws the filled rows away.
 */
#include "HostDbFixture.h"

#include "db/Transaction.h"

namespace {

// One expected comparison row: box, stock side (address, chamber, pallet,
// volume, weight), count side (the same five), pallet count (id, volume,
// weight).
QString linha(const QVariantList& valores)
{
    QStringList s;
    // Must format as Cenario::linhas does: the same separator and the word null for an empty
    // value. Keys are passed as numbers, but volumes and weights as texts such as "10.000",
    // because the server prints three decimals and a double would lose them.
    for (const QVariant& v : valores)
        s << (v.isNull() ? QStringLiteral("null") : v.toString());
    return s.join(QLatin1Char('|'));
}

class ComparacaoTest : public HostDbFixture {
protected:
    QStringList comparacao(qlonglong inv, int contagem)
    {
        // The columns come in the order linha expects. Rows that name no box go last, so the
        // expected lists can follow the order in which the boxes were created.
        return cenario->linhas(
            "select id_lote_entrada, id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque,"
            "       volume_estoque, peso_estoque, id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem,"
            "       volume_contagem, peso_contagem, id_inventario_contagem_pallet, volume_contagem_pallet,"
            "       peso_contagem_pallet"
            "  from orvex_pcp.temp_contagem_endereco_pallet"
            " where id_inventario = $1 and numero_contagem = $2"
            " order by id_lote_entrada nulls last, id_end_almoxarifado_contagem",
            {inv, contagem});
    }
    void gera(qlonglong inv, int contagem)
    {
        // Fills one count of one inventory; the rows of its other counts must stay as they are.
        cenario->exec("select pkg_inventario.gera_temp_contagem_endereco($1, $2)", {inv, contagem});
    }
    // A refill writes the rows it changes and a first opening writes every
    // row, by different statements: the rows refilled now must be what a
    // first opening over the same stock and count writes (every column but
    // the key and the marks).
    void primeiraAberturaIgualAoRefeito(qlonglong inv, int contagem)
    {
        // Reads the columns a refill and a first opening must agree on. The row key and the two
        // marks are left out, because a first opening gives new keys and has no marks to keep.
        const auto tudo = [&] {
            return cenario->linhas(
                "select id_inventario_produto, sequencial_produto, codigo_almoxarifado, id_lote_entrada,"
                "       id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque, volume_estoque, peso_estoque,"
                "       id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem, volume_contagem,"
                "       peso_contagem, id_inventario_contagem_pallet, volume_contagem_pallet, peso_contagem_pallet,"
                "       data_criacao, usuario_criacao, data_producao, data_validade, data_producao_contagem_pallet,"
                "       data_validade_contagem_pallet, realizar_contagem_pallet, realizar_contagem_endereco,"
                "       codigo_almoxarifado_contagem"
                "  from orvex_pcp.temp_contagem_endereco_pallet"
                " where id_inventario = $1 and numero_contagem = $2"
                " order by id_lote_entrada nulls last, id_end_almoxarifado_contagem",
                {inv, contagem});
        };
        const QStringList refeito = tudo();
        // With the rows gone, the next gera has nothing to build on and takes the path of a first
        // opening. The marks are lost here, so check them before calling this.
        cenario->exec("delete from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1"
                      " and numero_contagem = $2",
                      {inv, contagem});
        gera(inv, contagem);
        EXPECT_EQ(tudo(), refeito);
    }
};

// An inventory by address that also counts pallets. Count 1 mixes the ways a box can be found or
// missed, count 2 counts box by box, and the last part checks that a refill keeps the marks.
TEST_F(ComparacaoTest, PalletCountingByAddressInCountsOneAndTwo)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong cam = c.camara();
    const qlonglong e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
    const qlonglong e2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
    const qlonglong e3 = c.endereco(alm, cam, "C1-R01-C03-N1-A1");
    const qlonglong pa = c.pallet(alm, e1), pb = c.pallet(alm, e2);
    const qlonglong prod = c.produto();
    const qlonglong a1 = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong a2 = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong a3 = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong b1 = c.caixa(prod, alm, {.endereco = e2, .pallet = pb, .peso = 12});
    const qlonglong b2 = c.caixa(prod, alm, {.endereco = e2, .pallet = pb, .peso = 12});
    const qlonglong solta = c.caixa(prod, alm, {.endereco = e3, .peso = 7});
    // Neither in this storeroom nor live, so it can enter the comparison only by being counted.
    const qlonglong alheia = c.caixa(prod, outro, {.peso = 9, .expedido = 1});
    const qlonglong inv = c.inventario(alm, c.operacao({.pallet = 1, .endereco = 1, .contagens = 2}));
    const qlonglong i1 = c.itemEndereco(inv, e1);
    c.itemEndereco(inv, e2);
    const qlonglong i3 = c.itemEndereco(inv, e3);

    // Count 1: pallet A at its place with one box missing; pallet B counted as
    // a whole one address further; the loose box; a shipped box of another
    // storeroom; a count row that names no box.
    const qlonglong cpa = c.contaPallet(i1, 1, pa, 2, 20);
    // Address and pallet are left empty on the box: the expected rows take both from the pallet
    // count cpa, which stands at e1.
    c.conta(inv, a1, 1, {}, {}, cpa);
    c.conta(inv, a2, 1, {}, {}, cpa);
    // No box of pallet B is counted by itself. The server has to spread this count over b1 and b2,
    // which the stock holds on that pallet: two boxes of 12 make the 24 counted.
    const qlonglong cpb = c.contaPallet(i3, 1, pb, 2, 24);
    c.conta(inv, solta, 1, e3);
    c.conta(inv, alheia, 1, e3);
    // Written by hand because conta needs a box. It selects the product row that the first conta
    // created, so it must come after that call; before it, nothing would be inserted.
    c.exec(
        "insert into orvex_pcp.inventario_contagem (id_inventario_produto, numero_contagem, id_endereco_almoxarifado)"
        " select id_inventario_produto, 1, $2 from orvex_pcp.inventario_produto"
        " where id_inventario = $1 and sequencial_produto = $3",
        {inv, e2, prod});

    gera(inv, 1);
    const QVariant n;
    // Eight rows: six boxes of the stock and two found by counting alone. a3 was not counted, so
    // its count side is null with zero volume and weight. b1 and b2 stand at e2 in the stock and
    // at e3 in the count. The foreign box has an empty stock side but brings its own weight, 9.
    // The row without a box counts as volume 1 and weight 0.
    EXPECT_EQ(comparacao(inv, 1),
              QStringList({
                  linha({a1, e1, cam, pa, "1.000", "10.000", e1, cam, pa, "1.000", "10.000", cpa, "2.000", "20.000"}),
                  linha({a2, e1, cam, pa, "1.000", "10.000", e1, cam, pa, "1.000", "10.000", cpa, "2.000", "20.000"}),
                  linha({a3, e1, cam, pa, "1.000", "10.000", n, n, n, "0.000", "0.000", n, n, n}),
                  linha({b1, e2, cam, pb, "1.000", "12.000", e3, cam, pb, "1.000", "12.000", cpb, "2.000", "24.000"}),
                  linha({b2, e2, cam, pb, "1.000", "12.000", e3, cam, pb, "1.000", "12.000", cpb, "2.000", "24.000"}),
                  linha({solta, e3, cam, n, "1.000", "7.000", e3, cam, n, "1.000", "7.000", n, n, n}),
                  linha({alheia, n, n, n, "0.000", "0.000", e3, cam, n, "1.000", "9.000", n, n, n}),
                  linha({n, n, n, n, "0.000", "0.000", e2, cam, n, "1.000", "0.000", n, n, n}),
              }));
    // A single distinct row means all eight agree: the operation's settings are copied in, both
    // marks start at 0, and even the foreign box is filed under the inventory's storeroom and
    // product.
    EXPECT_EQ(
        c.linhas("select distinct realizar_contagem_pallet, realizar_contagem_endereco, atualizar_conforme_contagem,"
                 " reenderecar, id_inventario_produto is not null, codigo_almoxarifado, sequencial_produto"
                 " from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1",
                 {inv}),
        QStringList({"1|1|0|0|t|" + QString::number(alm) + "|" + QString::number(prod)}));

    // Count 2: every box of the stock at its place, one by one.
    c.libera(inv, 2);
    for (qlonglong cx : {a1, a2, a3})
        c.conta(inv, cx, 2, e1, pa);
    for (qlonglong cx : {b1, b2})
        c.conta(inv, cx, 2, e2, pb);
    gera(inv, 2);
    // The boxes are now counted directly, with no pallet count, so the last three columns are
    // null. The loose box was left out and shows an empty count side. The foreign box and the row
    // without a box belong to count 1 and do not appear.
    EXPECT_EQ(comparacao(inv, 2),
              QStringList({
                  linha({a1, e1, cam, pa, "1.000", "10.000", e1, cam, pa, "1.000", "10.000", n, n, n}),
                  linha({a2, e1, cam, pa, "1.000", "10.000", e1, cam, pa, "1.000", "10.000", n, n, n}),
                  linha({a3, e1, cam, pa, "1.000", "10.000", e1, cam, pa, "1.000", "10.000", n, n, n}),
                  linha({b1, e2, cam, pb, "1.000", "12.000", e2, cam, pb, "1.000", "12.000", n, n, n}),
                  linha({b2, e2, cam, pb, "1.000", "12.000", e2, cam, pb, "1.000", "12.000", n, n, n}),
                  linha({solta, e3, cam, n, "1.000", "7.000", n, n, n, "0.000", "0.000", n, n, n}),
              }));
    EXPECT_EQ(comparacao(inv, 1).size(), 8) << "filling count 2 leaves count 1's rows";

    // Refilling keeps the marks of the rows it replaces: the same box, or the
    // same count row when it names no box (another desktop's opening must not
    // undo what this one marked).
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
           " where id_inventario = $1 and (id_lote_entrada = $2 or numero_contagem = 2)",
           {inv, a1});
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set reenderecar = 1"
           " where id_inventario = $1 and numero_contagem = 1 and id_lote_entrada is null",
           {inv});
    gera(inv, 1);
    // Count 1 keeps one mark of each kind over its eight rows, and count 2, which was not
    // refilled, keeps its six. The query after this one checks that the first mark is still on a1
    // and has not moved to another box.
    EXPECT_EQ(c.linhas("select numero_contagem, sum(atualizar_conforme_contagem), sum(reenderecar), count(*)"
                       " from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1 group by 1 order by 1",
                       {inv}),
              QStringList({"1|1|1|8", "2|6|0|6"}));
    EXPECT_EQ(c.linhas("select id_lote_entrada from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1"
                       " and numero_contagem = 1 and atualizar_conforme_contagem = 1",
                       {inv}),
              QStringList({QString::number(a1)}));
    primeiraAberturaIgualAoRefeito(inv, 1);
}

// Follows four boxes through a refill, one for each fate: unchanged, weighed again, counted
// elsewhere, gone. A fifth arrives in between.
TEST_F(ComparacaoTest, RefillingRewritesWhatChangedAndKeepsTheMarksOfWhatWasMarked)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), cam = c.camara();
    const qlonglong e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
    const qlonglong e2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
    const qlonglong prod = c.produto();
    const qlonglong fica = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong pesa = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong move = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong sai = c.caixa(prod, alm, {.endereco = e1});
    // An operation with the default settings counts by product, with neither pallets nor
    // addresses, so the product has to be listed in the inventory.
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    c.itemProduto(inv, prod);
    for (qlonglong cx : {fica, pesa, move})
        c.conta(inv, cx, 1, e1);
    gera(inv, 1);
    // All rows get both marks, so a mark missing later was taken away by the refill.
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1, reenderecar = 1"
           " where id_inventario = $1",
           {inv});
    // xmin is the id of the transaction that wrote the current version of a row. An update that
    // stores the same values still changes it, so equal lists prove that nothing was written, not
    // merely that the values agree.
    const auto versoes = [&] {
        return c.linhas("select id_lote_entrada, id_temp_contagem_endereco_pallet, xmin::text"
                        " from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1 order by 1",
                        {inv});
    };
    const QStringList antes = versoes();

    // Nothing changed: nothing is written.
    gera(inv, 1);
    EXPECT_EQ(versoes(), antes);

    // The stock weighs one box anew, another is counted at another address, a
    // box leaves the stock, a new one is counted.
    c.exec("update orvex_pcp.lote_entrada set peso = 11 where id_lote_entrada = $1", {pesa});
    // A second count row for the same box; the later one, at e2, is the one that must show.
    c.conta(inv, move, 1, e2);
    c.exec("update orvex_pcp.lote_entrada set expedido = 1 where id_lote_entrada = $1", {sai});
    const qlonglong nova = c.caixa(prod, alm, {.endereco = e2});
    c.conta(inv, nova, 1, e2);
    gera(inv, 1);
    const QVariant n;
    // The shipped box was not counted either, so neither side holds it and its row is gone. The
    // new weight of 11 shows on both sides, because the count takes its weight from the box.
    EXPECT_EQ(comparacao(inv, 1), QStringList({
                                      linha({fica, e1, cam, n, "1.000", "10.000", e1, cam, n, "1.000", "10.000", n, n, n}),
                                      linha({pesa, e1, cam, n, "1.000", "11.000", e1, cam, n, "1.000", "11.000", n, n, n}),
                                      linha({move, e1, cam, n, "1.000", "10.000", e2, cam, n, "1.000", "10.000", n, n, n}),
                                      linha({nova, e2, cam, n, "1.000", "10.000", e2, cam, n, "1.000", "10.000", n, n, n}),
                                  }));
    // What was marked was the product counted where it was: a box weighed
    // anew keeps its marks, one counted elsewhere and the new one have none.
    EXPECT_EQ(c.linhas("select id_lote_entrada, atualizar_conforme_contagem, reenderecar"
                       " from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1 order by 1",
                       {inv}),
              QStringList({QString("%1|1|1").arg(fica), QString("%1|1|1").arg(pesa), QString("%1|0|0").arg(move),
                           QString("%1|0|0").arg(nova)}));
    const QStringList depois = versoes();
    EXPECT_EQ(depois.first(), antes.first()) << "an unchanged box's row is left as it was";
    // section(0, 1) keeps the box and the row key and drops xmin: "7|31|905" becomes "7|31". The
    // box weighed anew must therefore be updated in place, with the same row key but, as the next
    // line checks, a new version.
    EXPECT_EQ(depois[1].section('|', 0, 1), antes[1].section('|', 0, 1)) << "a changed box keeps its row";
    EXPECT_NE(depois[1], antes[1]);

    // Another desktop marks a line and has not committed yet: reopening over
    // the same count neither waits for it nor undoes the mark.
    auto outro = abre(QStringLiteral("outro"));
    {
        // The second connection keeps its transaction open across the refill below, so its change
        // to the row of move is locked and not yet visible to the first connection.
        db::Transaction t(*outro, db::Transaction::Own);
        Cenario(*outro).exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
                             " where id_inventario = $1 and id_lote_entrada = $2",
                             {inv, move});
        // The commit comes after gera in this same thread, so a refill that waited for the lock
        // would wait forever. With the limit it fails after two seconds, and exec turns that into
        // a failed test. The setting lasts for the session, hence the reset.
        c.exec("set lock_timeout = '2s'");
        gera(inv, 1);
        c.exec("reset lock_timeout");
        t.commit();
    }
    // The refill before had left this mark at 0, so the 1 can only come from the other connection,
    // and the refill did not overwrite it.
    EXPECT_EQ(c.valor("select atualizar_conforme_contagem from orvex_pcp.temp_contagem_endereco_pallet"
                      " where id_inventario = $1 and id_lote_entrada = $2",
                      {inv, move})
                  .toInt(),
              1);
    primeiraAberturaIgualAoRefeito(inv, 1);
}

// Counting by listed product, with no pallets: which boxes enter the comparison, which of two
// counts of a box is taken, and what happens with an unknown inventory.
TEST_F(ComparacaoTest, ProductCountingWithoutPallets)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong cam = c.camara();
    const qlonglong e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
    const qlonglong e2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
    const qlonglong listado = c.produto(), fora = c.produto();
    const qlonglong s1 = c.caixa(listado, alm, {.endereco = e1});
    const qlonglong s2 = c.caixa(listado, alm, {.endereco = e2});
    // Live and in the right storeroom, but its product is not listed in the inventory, so it must
    // not appear.
    c.caixa(fora, alm, {.endereco = e1});
    const qlonglong deFora = c.caixa(listado, outro);
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    c.itemProduto(inv, listado);

    c.conta(inv, s1, 1, e2);
    c.conta(inv, s1, 1, e1); // counted again: the latest row wins
    c.conta(inv, deFora, 1, {});
    c.conta(inv, s2, 2, e2); // another count

    gera(inv, 1);
    const QVariant n;
    // s1 shows e1, from its second count row, not e2. s2 was counted only in count 2, so here its
    // count side is empty. The box of the other storeroom has no stock side, and as it was counted
    // without an address its chamber is null too, yet it still counts as one box of weight 10.
    EXPECT_EQ(comparacao(inv, 1),
              QStringList({
                  linha({s1, e1, cam, n, "1.000", "10.000", e1, cam, n, "1.000", "10.000", n, n, n}),
                  linha({s2, e2, cam, n, "1.000", "10.000", n, n, n, "0.000", "0.000", n, n, n}),
                  linha({deFora, n, n, n, "0.000", "0.000", n, n, n, "1.000", "10.000", n, n, n}),
              }));
    // Distinct pairs are joined by commas, so "0/0" alone means that all rows carry both settings
    // switched off.
    EXPECT_EQ(c.valor("select string_agg(distinct realizar_contagem_pallet || '/' || realizar_contagem_endereco, ',')"
                      " from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1",
                      {inv})
                  .toString(),
              QString("0/0"));
    EXPECT_EQ(c.erro("select pkg_inventario.gera_temp_contagem_endereco(-3, 1)"),
              QString("Inventário -3 não cadastrado."));
}

} // namespace
