/*
 * Checks the stock balance query, which works in two steps: one routine prepares balances for a
 * date and filters, then a function returns what was prepared. Both steps must run on the same
 * session, because a preparation belongs to the session that made it. The tests create boxes with
 * chosen weights and compare the rows per storeroom and product, for today, for a past day, under
 * different filters and across two sessions.
 */
#include "HostDbFixture.h"

namespace {

class ConsultaEstoqueTest : public HostDbFixture {
protected:
    // carrega_registros_est06 with the module's values: only date, storeroom,
    // company and product vary.
    static void prepara(Cenario& c, const QString& data, qlonglong almoxarifado, qlonglong empresa = 0,
                        qlonglong produto = 0)
    {
        c.exec("select pkg_consulta_estoque.carrega_registros_est06(0, " + data + ", 0, $1, $2, 0, 0, $3)",
               {almoxarifado, empresa, produto});
    }
    // The prepared balances of some storerooms: "almox|produto|qtde|peso".
    static QStringList saldos(Cenario& c, const QList<qlonglong>& almoxarifados)
    {
        return c.linhas("select codigo_almoxarifado, sequencial_produto, quantidade_saldo_estoque, peso_saldo_estoque"
                        "  from pkg_consulta_estoque.ppl_consulta_saldo_estoque()"
                        " where codigo_almoxarifado = any($1::numeric[]) order by 1, 2",
                        {Cenario::lista(almoxarifados)});
    }
};

TEST_F(ConsultaEstoqueTest, TodaysBalanceIsTheLiveBoxesOfTheStoreroom)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong p1 = c.produto(), p2 = c.produto("KG");
    // Product p1 sums to 1 + 12 = 13 units and 10 + 11.5 = 21.5 in weight. The excluded boxes
    // below weigh 99, 98 and 97, so counting one by mistake would show in the total.
    c.caixa(p1, alm, {.peso = 10});
    c.caixa(p1, alm, {.peso = 11.5, .quantidade = 12});
    c.caixa(p2, alm, {.peso = 20});
    c.caixa(p2, alm, {.peso = 99, .cancelado = 1});
    c.caixa(p2, alm, {.peso = 98, .expedido = 1});
    c.caixa(p2, outro, {.peso = 97});

    prepara(c, "current_date", alm);
    const QString a = QString::number(alm);
    EXPECT_EQ(saldos(c, {alm, outro}),
              QStringList({a + "|" + QString::number(p1) + "|13.000|21.500",
                           a + "|" + QString::number(p2) + "|1.000|20.000"}));
}

// The past day is four days ago, and the boxes differ in what happened to them since then.
TEST_F(ConsultaEstoqueTest, APastBalanceUndoesLaterLabelsShipmentsAndStockMovements)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado(), outro = c.almoxarifado();
    const qlonglong prod = c.produto();
    const qlonglong inv = c.inventario(alm, c.operacao({.contagens = 1}));
    c.itemProduto(inv, prod, 1);

    const qlonglong sempre = c.caixa(prod, alm, {.peso = 5});                  // all along
    const qlonglong nova = c.caixa(prod, alm, {.peso = 7, .diasEtiqueta = 2}); // labelled after the past day
    const qlonglong enviada = c.caixa(prod, alm, {.peso = 3});                 // shipped after it
    // Shipped one day ago, so this box is still in stock on the past day but not today.
    c.exec("update orvex_pcp.lote_entrada set expedido = 1,"
           " data_expedicao = date_trunc('second', clock_timestamp())::timestamp - interval '1 day'"
           " where id_lote_entrada = $1",
           {enviada});
    const qlonglong pesada = c.caixa(prod, alm, {.peso = 10}); // read heavier now
    c.caixa(prod, alm, {.peso = 10});                          // not read: written off now
    // Labelled eight days ago but already cancelled, so it is missing from the past balance
    // although its label is older than that day.
    const qlonglong cancelada = c.caixa(prod, alm, {.peso = 10, .cancelado = 1, .diasEtiqueta = 8}); // returned now
    const qlonglong deFora = c.caixa(prod, outro, {.peso = 10}); // taken from the other storeroom now
    // Weight 12 is given only for the heavier box; the others pass 0 and keep the weight they had,
    // as today's total shows. The shipped box and the one to be written off are left unread.
    for (qlonglong cx : {sempre, nova, pesada, cancelada, deFora})
        c.le(inv, QString::number(c.numeroCaixa(cx)), prod, 1, cx == pesada ? 12 : 0);
    c.le(inv, "999999999999", prod); // no such box: changes nothing
    c.exec("select pkg_inventario.finalizar_inventario_codbar($1, 1)", {inv});

    const QString a = QString::number(alm), o = QString::number(outro), p = QString::number(prod);
    // Four boxes weigh 5 + 3 + 10 + 10 = 28: the heavier box counts with its former 10, not the 12
    // read today.
    prepara(c, "current_date - 4", 0);
    EXPECT_EQ(saldos(c, {alm, outro}), QStringList({a + "|" + p + "|4.000|28.000", o + "|" + p + "|1.000|10.000"}))
        << "four days ago: the first, shipped, heavier (as it weighed) and written-off boxes; the other storeroom's box";
    // Five boxes weigh 5 + 7 + 12 + 10 + 10 = 44. The other storeroom has lost its only box and so
    // has no row at all.
    prepara(c, "current_date", 0);
    EXPECT_EQ(saldos(c, {alm, outro}), QStringList({a + "|" + p + "|5.000|44.000"}))
        << "today: the first, late-labelled, heavier, returned and taken boxes";
    prepara(c, "null", alm);
    EXPECT_EQ(saldos(c, {alm, outro}), QStringList({a + "|" + p + "|5.000|44.000"})) << "no date is today";
}

TEST_F(ConsultaEstoqueTest, ZeroFiltersMeanAllAndOthersNarrow)
{
    Cenario& c = *cenario;
    const qlonglong emp = c.empresa();
    const qlonglong a1 = c.almoxarifado(emp), a2 = c.almoxarifado(emp), a3 = c.almoxarifado();
    const qlonglong p1 = c.produto(), p2 = c.produto();
    // Three storerooms with two products each give six balances, one box per row, so the number of
    // rows shows which filters applied.
    for (qlonglong a : {a1, a2, a3})
        for (qlonglong p : {p1, p2})
            c.caixa(p, a);

    prepara(c, "current_date", 0, emp);
    EXPECT_EQ(saldos(c, {a1, a2, a3}).size(), 4) << "the company's two storerooms";
    prepara(c, "current_date", 0, 0, p2);
    EXPECT_EQ(saldos(c, {a1, a2, a3}).size(), 3) << "one product in three storerooms";
    prepara(c, "current_date", a2, emp, p1);
    EXPECT_EQ(saldos(c, {a1, a2, a3}),
              QStringList({QString::number(a2) + "|" + QString::number(p1) + "|1.000|10.000"}));
    prepara(c, "current_date", 0);
    EXPECT_EQ(saldos(c, {a1, a2, a3}).size(), 6);

    // A filter the database cannot apply is refused with a message instead of being ignored, which
    // would return a balance wider than asked for.
    EXPECT_EQ(
        c.erro("select pkg_consulta_estoque.carrega_registros_est06(0, current_date, 0, 0, 0, 5, 0, 0)"),
        QString("Consulta de saldo: os filtros por linha e grupo SIF não estão disponíveis neste banco de dados."));
}

TEST_F(ConsultaEstoqueTest, EachSessionSeesOnlyItsOwnPreparation)
{
    Cenario& c = *cenario;
    const qlonglong a1 = c.almoxarifado(), a2 = c.almoxarifado();
    const qlonglong prod = c.produto();
    c.caixa(prod, a1);
    // Two boxes here against one in the first storeroom, so the sessions' results differ in
    // quantity as well as in storeroom.
    c.caixa(prod, a2);
    c.caixa(prod, a2);

    auto outra = abre("Outra");
    Cenario c2(*outra);
    // Reading before any preparation gives an empty result, not an error.
    EXPECT_TRUE(c2.linhas("select * from pkg_consulta_estoque.ppl_consulta_saldo_estoque()").isEmpty())
        << "nothing before a preparation";

    prepara(c, "current_date", a1);
    prepara(c2, "current_date", a2);
    const QString p = QString::number(prod);
    EXPECT_EQ(saldos(c, {a1, a2}), QStringList({QString::number(a1) + "|" + p + "|1.000|10.000"}));
    EXPECT_EQ(saldos(c2, {a1, a2}), QStringList({QString::number(a2) + "|" + p + "|2.000|20.000"}));

    prepara(c, "current_date", a2);
    EXPECT_EQ(saldos(c2, {a1, a2}), QStringList({QString::number(a2) + "|" + p + "|2.000|20.000"}))
        << "a new preparation replaces only its own session's";
    // After the second preparation both sessions hold the same storeroom, so their rows must
    // match.
    EXPECT_EQ(saldos(c, {a1, a2}), saldos(c2, {a1, a2}));
}

} // namespace
