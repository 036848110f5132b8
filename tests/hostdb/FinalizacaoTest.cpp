/*
 * Exercises the finalization of counted inventories and its undo against a real database. A test
 * builds boxes, an operation and an inventory, records counts, optionally generates and marks the
 * work table, snapshots the state and then finalizes. It compares boxes, movements and postings
 * with the expected text and, in many cases, undoes the work and expects the snapshot back. The
 * steps depend on their order: counts come before the work table, marks after it, and the snapshot
 * just before the routine under test.
 */
#include "HostDbFixture.h"

#include "db/Transaction.h"

namespace {

class FinalizacaoTest : public HostDbFixture {
protected:
    // The base setup has to run first because it provides the cenario used below. Each test then
    // gets its own two storerooms, so the boxes and movements it compares are not mixed with
    // another test's. All three addresses belong to alm; outro has none, which is why boxes
    // created there carry no address.
    void SetUp() override
    {
        HostDbFixture::SetUp();
        Cenario& c = *cenario;
        alm = c.almoxarifado();
        outro = c.almoxarifado();
        const qlonglong cam = c.camara();
        e1 = c.endereco(alm, cam, "C1-R01-C01-N1-A1");
        e2 = c.endereco(alm, cam, "C1-R01-C02-N1-A1");
        e3 = c.endereco(alm, cam, "C1-R01-C03-N1-A1");
    }

    void finaliza(qlonglong inv, int contagem = 1)
    {
        cenario->exec("select pkg_inventario.finalizar_inventario($1, $2)", {inv, contagem});
    }
    void desfaz(qlonglong inv, int contagem = 1)
    {
        cenario->exec("select pkg_inventario.desfaz_finalizar_inventario($1, $2)", {inv, contagem});
    }
    // "caixa|almox|endereco|pallet|cancelado|expedido|bloqueado"
    QString caixa(qlonglong id)
    {
        return cenario
            ->linhas("select id_lote_entrada, codigo_almoxarifado, id_endereco_almoxarifado, id_pallet,"
                     " cancelado, expedido, bloqueado from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                     {id})
            .value(0);
    }
    // Builds the same seven fields, in the same order, as the select in caixa, so the two must be
    // changed together. Passing {} for the address or pallet gives a null QVariant, written as the
    // word null. For example, id 7, storeroom 3, address 5, no pallet and cancelado 1 give
    // "7|3|5|null|1|0|0".
    static QString esperada(qlonglong id, qlonglong almox, const QVariant& endereco, const QVariant& pallet,
                            int cancelado, int expedido = 0, int bloqueado = 0)
    {
        return QStringList({QString::number(id), QString::number(almox),
                            endereco.isNull() ? QStringLiteral("null") : endereco.toString(),
                            pallet.isNull() ? QStringLiteral("null") : pallet.toString(), QString::number(cancelado),
                            QString::number(expedido), QString::number(bloqueado)})
            .join(QLatin1Char('|'));
    }
    // Rows come back in box id order, so the expected lists below name the boxes in the order the
    // test created them, not in the order the routine handled them.
    QStringList movimentos(qlonglong inv)
    {
        return cenario->linhas("select tipo_movimento, id_lote_entrada from orvex_pcp.movimento_estoque"
                               " where id_inventario = $1 order by id_lote_entrada",
                               {inv});
    }
    // Everything a finalization may write and its undo must take back.
    QStringList rastro(qlonglong inv)
    {
        // An aggregate without group by returns one row even over no data, so the result has three
        // lines whatever happened, and an inventory that was never finalized reads 0 in each of
        // them.
        return cenario->linhas("select 'movimentos', count(*) from orvex_pcp.movimento_estoque where id_inventario = $1"
                               " union all select 'lancamentos', count(*) from orvex_pcp.lancamento_estoque"
                               " where id_inventario = $1"
                               " union all select 'ajuste', count(*) from orvex_pcp.ajuste_estoque_inventario"
                               " where id_inventario = $1",
                               {inv});
    }
    // Each row is compared as text with all its columns, so an undo that added a compensating row
    // instead of restoring the history would show up. The join takes the boxes that are in the two
    // storerooms at the time of the call.
    QStringList historico()
    {
        return cenario->linhas("select h::text from orvex_pcp.hist_bloqueio_lote_entrada h"
                               " join orvex_pcp.lote_entrada l using (id_lote_entrada)"
                               " where l.codigo_almoxarifado = any($1::numeric[]) order by 1",
                               {Cenario::lista({alm, outro})});
    }

    qlonglong alm = 0, outro = 0, e1 = 0, e2 = 0, e3 = 0;
};

TEST_F(FinalizacaoTest, ProductCountingFollowsTheWholeCountAndUndoRestoresEveryBoxExactly)
{
    Cenario& c = *cenario;
    const qlonglong p1 = c.produto(), p2 = c.produto(), naoListado = c.produto();
    // The pallet stands at e1, and three boxes of p1 start on it, so the test can tell a change of
    // address from a change of pallet.
    const qlonglong pallet = c.pallet(alm, e1);
    const qlonglong confere = c.caixa(p1, alm, {.endereco = e1, .pallet = pallet});
    const qlonglong sumiu = c.caixa(p1, alm, {.endereco = e1, .pallet = pallet, .peso = 11});
    const qlonglong mudou = c.caixa(p1, alm, {.endereco = e1, .pallet = pallet});
    const qlonglong cancelada = c.caixa(p2, alm, {.endereco = e3, .peso = 8, .cancelado = 1});
    const qlonglong deOutro = c.caixa(p2, outro, {.peso = 9, .quantidade = 12});
    const qlonglong intocada = c.caixa(naoListado, alm, {.endereco = e1});
    // Only p1 has a cost in alm. That is why the write-off of sumiu is posted at 4.5000 while the
    // postings of p2's boxes have a null cost.
    c.custo(alm, p1, 4.5);
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    c.itemProduto(inv, p1);
    c.itemProduto(inv, p2);
    c.conta(inv, confere, 1, e1, pallet);
    // Counted at e2 with no pallet given. The box is expected to change address and still keep the
    // pallet it had.
    c.conta(inv, mudou, 1, e2);
    c.conta(inv, cancelada, 1, e2);
    c.conta(inv, deOutro, 1, e1);
    c.conta(inv, sumiu, 2, e1); // found only in a count not being closed

    const QStringList antes = c.retratoCaixas({alm, outro});
    // The live balance is compared as well as the boxes, with both storerooms included because
    // deOutro is moved between them.
    const QStringList saldoAntes = c.saldoVivo(alm) + c.saldoVivo(outro);
    finaliza(inv);

    EXPECT_EQ(caixa(confere), esperada(confere, alm, e1, pallet, 0));
    EXPECT_EQ(caixa(sumiu), esperada(sumiu, alm, e1, pallet, 1)) << "not found: written off";
    EXPECT_EQ(caixa(mudou), esperada(mudou, alm, e2, pallet, 0)) << "found at another address: moved there";
    EXPECT_EQ(caixa(cancelada), esperada(cancelada, alm, e2, {}, 0)) << "found though cancelled: returned";
    EXPECT_EQ(caixa(deOutro), esperada(deOutro, alm, e1, {}, 0)) << "found here though in another storeroom";
    EXPECT_EQ(caixa(intocada), esperada(intocada, alm, e1, {}, 0)) << "a product outside the inventory";
    // A box that changes storeroom also takes the company of the storeroom it joins, read here
    // from the storeroom's own row.
    EXPECT_EQ(c.valor("select codigo_empresa from orvex_pcp.lote_entrada where id_lote_entrada = $1", {deOutro}),
              c.valor("select codigo_empresa from orvex_mat.almoxarifado where codigo_almoxarifado = $1", {alm}));
    // Four of the six boxes produce a movement: confere was found where it was recorded, and
    // intocada belongs to a product that is not in the inventory.
    EXPECT_EQ(movimentos(inv),
              QStringList({"B|" + QString::number(sumiu), "M|" + QString::number(mudou),
                           "R|" + QString::number(cancelada), "R|" + QString::number(deOutro)}));
    // The descending sort puts the exit S before the entry E for the same box. So deOutro reads as
    // 12 units and weight 9 leaving outro, then the same amounts entering alm. The box mudou has a
    // movement but no posting, because it stays in the same storeroom.
    EXPECT_EQ(c.linhas("select tipo_lancamento, codigo_almoxarifado, id_lote_entrada, quantidade, peso, custo_unitario"
                       " from orvex_pcp.lancamento_estoque where id_inventario = $1"
                       " order by id_lote_entrada, tipo_lancamento desc",
                       {inv}),
              QStringList({QString("S|%1|%2|1.000|11.000|4.5000").arg(alm).arg(sumiu),
                           QString("E|%1|%2|1.000|8.000|null").arg(alm).arg(cancelada),
                           QString("S|%1|%2|12.000|9.000|null").arg(outro).arg(deOutro),
                           QString("E|%1|%2|12.000|9.000|null").arg(alm).arg(deOutro)}))
        << "an exit where a box leaves, an entry where it joins, at the cost table's price";

    desfaz(inv);
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes);
    EXPECT_EQ(c.saldoVivo(alm) + c.saldoVivo(outro), saldoAntes);
    EXPECT_EQ(rastro(inv), QStringList({"movimentos|0", "lancamentos|0", "ajuste|0"}));

    // The first undo has to clear the adjustment record too, because a second finalization is
    // refused while one exists.
    finaliza(inv);
    EXPECT_EQ(movimentos(inv).size(), 4) << "after an undo the inventory can be finalized again";
}

TEST_F(FinalizacaoTest, MarksOnlyTouchMarkedProducts)
{
    Cenario& c = *cenario;
    const qlonglong marcado = c.produto(), outroProduto = c.produto();
    const qlonglong m1 = c.caixa(marcado, alm, {.endereco = e1});
    const qlonglong m2 = c.caixa(marcado, alm, {.endereco = e1});
    const qlonglong o1 = c.caixa(outroProduto, alm, {.endereco = e1});
    const qlonglong o2 = c.caixa(outroProduto, alm, {.endereco = e1});
    // An inventory by address takes its scope from the addresses listed, and its adjustments
    // depend on marks in the work table. The inventory by product above needed neither.
    const qlonglong inv = c.inventario(alm, c.operacao({.endereco = 1}));
    c.itemEndereco(inv, e1);
    c.itemEndereco(inv, e2);
    // One box of each product is counted at e2 and the other is not counted, so both products
    // would show a write-off and a move if the marks were ignored.
    c.conta(inv, m2, 1, e2);
    c.conta(inv, o2, 1, e2);
    // The work table has to be generated after the counts are recorded and before the update,
    // which can only mark rows that already exist.
    c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
           " where id_inventario = $1 and sequencial_produto = $2",
           {inv, marcado});

    finaliza(inv);
    EXPECT_EQ(caixa(m1), esperada(m1, alm, e1, {}, 1));
    EXPECT_EQ(caixa(m2), esperada(m2, alm, e2, {}, 0));
    EXPECT_EQ(caixa(o1), esperada(o1, alm, e1, {}, 0));
    EXPECT_EQ(caixa(o2), esperada(o2, alm, e1, {}, 0));
    // The two boxes of the marked product account for all the movements: m1 was not counted and is
    // written off, m2 was counted at e2 and moves.
    EXPECT_EQ(movimentos(inv), QStringList({"B|" + QString::number(m1), "M|" + QString::number(m2)}));
}

TEST_F(FinalizacaoTest, AnAddressInventoryWithoutMarksOnlyConfirmsAndCanBeUndone)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong perdida = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong achada = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong inv = c.inventario(alm, c.operacao({.endereco = 1}));
    c.itemEndereco(inv, e1);
    c.conta(inv, achada, 1, e2);
    const QStringList antes = c.retratoCaixas({alm, outro});

    finaliza(inv);
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes) << "nothing marked: the stock stays";
    // The adjustment row is written even though no box changed. It is what tells a finalized
    // inventory from one that was not, so the undo has something to reverse and is not refused.
    EXPECT_EQ(rastro(inv), QStringList({"movimentos|0", "lancamentos|0", "ajuste|1"}));
    desfaz(inv);
    EXPECT_EQ(rastro(inv), QStringList({"movimentos|0", "lancamentos|0", "ajuste|0"}));
    (void)perdida;
}

TEST_F(FinalizacaoTest, BoxesFlaggedForReaddressingMoveEvenUnmarked)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong pa = c.pallet(alm, e1), pb = c.pallet(alm, e2);
    const qlonglong achada = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong perdida = c.caixa(prod, alm, {.endereco = e1, .pallet = pa});
    const qlonglong inv = c.inventario(alm, c.operacao({.pallet = 1, .endereco = 1}));
    c.itemEndereco(inv, e1);
    c.itemEndereco(inv, e2);
    // Counted on another pallet and at another address, so the move has to carry both e2 and pb to
    // the box.
    c.conta(inv, achada, 1, e2, pb);
    c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
    // The flag is set for a single box and atualizar_conforme_contagem is left alone. This shows
    // that reenderecar is enough for a move but causes no write-off: perdida was not counted and
    // still stays in stock.
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set reenderecar = 1"
           " where id_inventario = $1 and id_lote_entrada = $2",
           {inv, achada});

    finaliza(inv);
    EXPECT_EQ(caixa(achada), esperada(achada, alm, e2, pb, 0));
    EXPECT_EQ(caixa(perdida), esperada(perdida, alm, e1, pa, 0));
    EXPECT_EQ(movimentos(inv), QStringList({"M|" + QString::number(achada)}));
}

TEST_F(FinalizacaoTest, ReleasesTheInventorysBlockingAndUndoBlocksAgainWithTheSameHistory)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong fica = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong some = c.caixa(prod, alm, {.endereco = e1});
    // Starts cancelled and outside the inventory's addresses, then is counted at e2, so it tests a
    // return into a blocked area.
    const qlonglong vem = c.caixa(prod, alm, {.endereco = e3, .cancelado = 1});
    const qlonglong longe = c.caixa(prod, alm, {.endereco = e3});
    const qlonglong inv = c.inventario(alm, c.operacao(OperacaoTeste{.endereco = 1}.comBloqueio()));
    c.itemEndereco(inv, e1);
    c.itemEndereco(inv, e2);
    // The last argument 1 blocks, and 0 releases. This reaches the live boxes at e1, fica and
    // some, but not the two at e3.
    c.exec("select pkg_inventario.bloqueio_desbloqueio_endereco($1, 1)", {inv});
    c.conta(inv, fica, 1, e1);
    c.conta(inv, vem, 1, e2);
    c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inv});
    c.exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
           " where id_inventario = $1",
           {inv});
    // Taken after the blocking, so the undo has to bring back blocked boxes and not the state from
    // before the inventory began.
    const QStringList antes = c.retratoCaixas({alm, outro});
    const QStringList historicoAntes = historico();

    finaliza(inv);
    EXPECT_EQ(caixa(fica), esperada(fica, alm, e1, {}, 0, 0, 0)) << "confirmed and released";
    EXPECT_EQ(caixa(some), esperada(some, alm, e1, {}, 1, 0, 1)) << "written off, left as it was blocked";
    EXPECT_EQ(caixa(vem), esperada(vem, alm, e2, {}, 0, 0, 0)) << "returned to an inventory address";
    EXPECT_EQ(caixa(longe), esperada(longe, alm, e3, {}, 0, 0, 0)) << "never blocked, not touched";
    // A box confirmed in place still gets a movement, of type D, because it was released. The box
    // longe has none.
    EXPECT_EQ(movimentos(inv),
              QStringList({"D|" + QString::number(fica), "B|" + QString::number(some), "R|" + QString::number(vem)}));
    // The write-off leaves some blocked and vem was never blocked, so neither adds a release row.
    EXPECT_EQ(historico().size(), historicoAntes.size() + 1) << "one release row (fica)";

    desfaz(inv);
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes);
    // Equal content, not just equal size: the release row is gone and the original blocking row is
    // as it was.
    EXPECT_EQ(historico(), historicoAntes);
}

TEST_F(FinalizacaoTest, ReturnAndWriteOffOperationsOnlyActOnTheLabelsCounted)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong devolvida = c.caixa(prod, alm, {.endereco = e1, .expedido = 1});
    const qlonglong viva = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong naoLida = c.caixa(prod, alm, {.endereco = e1});
    // In an operation of type R a counted box acts only if it was out of stock. Here devolvida was
    // shipped and comes back at e2, while viva was already in stock and keeps e1 although it was
    // counted at e2. A box that was not counted is not written off.
    const qlonglong retorno = c.inventario(alm, c.operacao({.tipo = "R"}));
    c.itemProduto(retorno, prod);
    c.conta(retorno, devolvida, 1, e2);
    c.conta(retorno, viva, 1, e2);
    finaliza(retorno);
    EXPECT_EQ(caixa(devolvida), esperada(devolvida, alm, e2, {}, 0, 0));
    EXPECT_EQ(caixa(viva), esperada(viva, alm, e1, {}, 0));
    EXPECT_EQ(caixa(naoLida), esperada(naoLida, alm, e1, {}, 0));
    c.exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {retorno});

    // Type B turns the meaning of a count around: the counted box is written off and the uncounted
    // one stays. The count gives no address, and the box keeps e1.
    const qlonglong baixa = c.inventario(alm, c.operacao({.tipo = "B"}));
    c.itemProduto(baixa, prod);
    c.conta(baixa, viva, 1, {});
    finaliza(baixa);
    EXPECT_EQ(caixa(viva), esperada(viva, alm, e1, {}, 1));
    EXPECT_EQ(caixa(naoLida), esperada(naoLida, alm, e1, {}, 0));
    EXPECT_EQ(movimentos(baixa), QStringList({"B|" + QString::number(viva)}));
}

TEST_F(FinalizacaoTest, BadInputRaisesAClearMessageAndChangesNothing)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong cx = c.caixa(prod, alm, {.endereco = e1});
    c.caixa(prod, alm, {.endereco = e2});
    // This inventory is really finalized, moving cx to e2 and writing off the other box, so a
    // rejected call would have adjustments to damage. The one called aberto is left unfinalized
    // for the opposite refusals.
    const qlonglong feito = c.inventario(alm, c.operacao({}));
    c.itemProduto(feito, prod);
    c.conta(feito, cx, 1, e2);
    finaliza(feito);
    c.exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {feito});
    const qlonglong aberto = c.inventario(alm, c.operacao({}));
    c.itemProduto(aberto, prod);

    const QString f = QString::number(feito), a = QString::number(aberto);
    // The ids are joined into the SQL as text because the same numbers have to appear in the
    // expected message.
    struct Caso {
        QString sql;
        QString mensagem;
    };
    const Caso casos[] = {
        {"select pkg_inventario.finalizar_inventario(" + f + ", 1)",
         "O estoque do inventário " + f
             + " já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente."},
        {"select pkg_inventario.finalizar_inventario_codbar(" + f + ", 1)",
         "O estoque do inventário " + f
             + " já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente."},
        {"select pkg_inventario.desfaz_finalizar_inventario(" + a + ", 1)",
         "O inventário " + a + " não tem ajuste de estoque a desfazer: ele não foi finalizado."},
        {"select pkg_inventario.finalizar_inventario(" + a + ", 2)",
         "A contagem 2 do inventário " + a + " não foi liberada."},
        {"select pkg_inventario.finalizar_inventario_codbar(" + a + ", 3)",
         "A contagem 3 do inventário " + a + " não foi liberada."},
        {"select pkg_inventario.desfaz_finalizar_inventario(" + f + ", 4)",
         "A contagem 4 do inventário " + f + " não foi liberada."},
        {"select pkg_inventario.finalizar_inventario(-1, 1)", "Inventário -1 não cadastrado."},
        {"select pkg_inventario.finalizar_inventario_codbar(null, 1)", "Inventário (nulo) não cadastrado."},
        {"select pkg_inventario.desfaz_finalizar_inventario(-1, 1)", "Inventário -1 não cadastrado."},
    };
    const QStringList antes = c.retratoCaixas({alm, outro});
    const QStringList rastroAntes = rastro(feito) + rastro(aberto);
    for (const Caso& caso : casos) {
        // erro returns the message the statement raised, or an empty string when it succeeded, so
        // a call that was wrongly accepted also fails this comparison.
        const QString bruta = c.erro(caso.sql);
        EXPECT_EQ(bruta, caso.mensagem) << caso.sql.toStdString();
        EXPECT_EQ(c.valor("select pkg_erro.mensagem_erro($1)", {bruta}).toString(), caso.mensagem)
            << "the error dialog shows it unchanged";
    }
    // Checked after the whole list, so a partial write by any one of the refused calls would be
    // noticed here.
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes);
    EXPECT_EQ(rastro(feito) + rastro(aberto), rastroAntes);
}

// The module writes the header's new situation in the same transaction just
// before it calls the routine, and rolls everything back when posting fails.
TEST_F(FinalizacaoTest, JoinsTheCallersTransactionAndJudgesByTheStockNotTheSituation)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong cx = c.caixa(prod, alm, {.endereco = e1});
    const qlonglong inv = c.inventario(alm, c.operacao({}));
    c.itemProduto(inv, prod);
    const QStringList antes = c.retratoCaixas({alm, outro});
    {
        // The transaction belongs to the test, so the routine's writes and the header update stand
        // or fall together.
        db::Transaction t(*database, db::Transaction::Own);
        // The situation is already 2 when the routine runs, and it still finalizes. What blocks a
        // second run is the adjustment record, which does not exist yet.
        c.exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {inv});
        finaliza(inv);
        // The box was never counted, so it is written off. The change is visible inside the open
        // transaction, which proves there was something to roll back.
        EXPECT_EQ(caixa(cx), esperada(cx, alm, e1, {}, 1));
        t.rollback();
    }
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes) << "the caller's rollback takes the adjustment back";
    EXPECT_EQ(rastro(inv), QStringList({"movimentos|0", "lancamentos|0", "ajuste|0"}));

    finaliza(inv); // outside a transaction: commits on its own
    // A second connection sees only committed data, so reading cancelado as 1 there shows that the
    // finalization was committed without an explicit transaction.
    auto outra = abre("Outra");
    EXPECT_EQ(Cenario(*outra)
                  .valor("select cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1", {cx})
                  .toString(),
              QString("1"));
    {
        // The same in the other direction: the header goes back to situation 1 first, and the undo
        // follows in the same transaction.
        db::Transaction t(*database, db::Transaction::Own);
        c.exec("update orvex_pcp.inventario set situacao = 1 where id_inventario = $1", {inv});
        desfaz(inv);
        t.commit();
    }
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes);
}

TEST_F(FinalizacaoTest, UndoIsRefusedWhenAnAdjustedBoxChangedInAnyWaySince)
{
    struct Caso {
        const char* mudanca;
        QStringList sql; // $1 the box
    };
    // The last two cases end with the same values the finalization left, so comparing columns
    // would not detect them. Having been written to at all is what makes the undo refuse.
    const Caso casos[] = {
        {"shipped", {"update orvex_pcp.lote_entrada set expedido = 1 where id_lote_entrada = $1"}},
        {"blocked and released again by quality control",
         {"update orvex_pcp.lote_entrada set bloqueado = 1 where id_lote_entrada = $1",
          "update orvex_pcp.lote_entrada set bloqueado = 0 where id_lote_entrada = $1"}},
        {"weighed again to the same weight",
         {"update orvex_pcp.lote_entrada set peso = peso where id_lote_entrada = $1"}},
    };
    // Each round creates its own product, box and inventory. Since the inventory lists only that
    // product, the boxes left adjusted by earlier rounds stay out of it.
    for (const Caso& caso : casos) {
        Cenario& c = *cenario;
        const qlonglong prod = c.produto();
        // Cancelled and then counted, so the finalization returns it to stock with one movement
        // and one entry. Those are the counts of 1 expected in the trace after the refusal.
        const qlonglong volta = c.caixa(prod, alm, {.endereco = e1, .cancelado = 1});
        const qlonglong inv = c.inventario(alm, c.operacao({}));
        c.itemProduto(inv, prod);
        c.conta(inv, volta, 1, e1);
        finaliza(inv);
        c.exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {inv});
        for (const QString& sql : caso.sql)
            c.exec(sql, {volta});
        // Taken after the outside change, because the refusal has to preserve that change as well
        // as the adjustment.
        const QStringList antes = c.retratoCaixas({alm, outro});

        // The message gives the number of changed boxes and the label of the one concerned, taken
        // from numeroCaixa and not from its id.
        EXPECT_EQ(c.erro("select pkg_inventario.desfaz_finalizar_inventario($1, 1)", {inv}),
                  QString("Não é possível desfazer a finalização do inventário %1: 1 caixa(s) ajustada(s) por ela foram"
                          " alteradas depois (etiqueta %2).")
                      .arg(inv)
                      .arg(c.numeroCaixa(volta)))
            << caso.mudanca;
        EXPECT_EQ(c.retratoCaixas({alm, outro}), antes) << caso.mudanca;
        EXPECT_EQ(rastro(inv), QStringList({"movimentos|1", "lancamentos|1", "ajuste|1"})) << caso.mudanca;
    }
}

// The module connects as an ordinary login (a member of orvex_user).
TEST_F(FinalizacaoTest, AnOrdinaryUserRunsTheRoutines)
{
    Cenario& c = *cenario;
    const qlonglong prod = c.produto();
    const qlonglong cx = c.caixa(prod, alm, {.endereco = e1});
    c.caixa(prod, alm, {.endereco = e1});
    // One box will be counted at another address and the other not at all, so the calls below
    // carry out a move and a write-off under the restricted role as well as the blocking.
    const qlonglong inv = c.inventario(alm, c.operacao(OperacaoTeste{.endereco = 1}.comBloqueio()));
    c.itemEndereco(inv, e1);
    c.conta(inv, cx, 1, e2);
    const QStringList antes = c.retratoCaixas({alm, outro});

    // The scenario is built with the connection's own rights. From here until the reset, the
    // statements run with the rights of the role inventario.
    c.exec("set role inventario");
    const QString i = QString::number(inv);
    // The order matters: the work table is generated before it is marked, marked before the
    // finalization, and the finalization is undone before the last call of the blocking routine
    // releases the addresses.
    const QString chamadas[] = {
        "select pkg_inventario.bloqueio_desbloqueio_endereco(" + i + ", 1)",
        "select pkg_inventario.gera_temp_contagem_endereco(" + i + ", 1)",
        "update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1 where id_inventario = " + i,
        "select pkg_inventario.finalizar_inventario(" + i + ", 1)",
        "select pkg_consulta_estoque.carrega_registros_est06(0, current_date, 0, " + QString::number(alm)
            + ", 0, 0, 0, 0)",
        "select pkg_inventario.desfaz_finalizar_inventario(" + i + ", 1)",
        "select pkg_inventario.bloqueio_desbloqueio_endereco(" + i + ", 0)",
        "select pkg_controle_cont_inventario.insere_controle_contagem(" + i + ", 2, null, 'INVENTARIO', 1)",
        "select pkg_inventario.incluir_produtos_almoxarifado(" + i + ")",
        "select pkg_erro.mensagem_erro('duplicate key value violates unique constraint \"pallet_pkey\"')",
        "select pkg_inconsistencia_contabil.grava_inconsistencia()",
    };
    for (const QString& sql : chamadas)
        EXPECT_EQ(c.erro(sql), QString()) << sql.toStdString();
    // Still under the restricted role and on the same connection, this reads the balance loaded by
    // the carrega_registros_est06 call in the list. The two boxes share one product, and one row
    // is expected.
    EXPECT_EQ(c.valor("select count(*) from pkg_consulta_estoque.ppl_consulta_saldo_estoque()").toString(),
              QString("1"));
    // Back to the connection's own rights, so the final snapshot is read under the same role as
    // the first one.
    c.exec("reset role");
    EXPECT_EQ(c.retratoCaixas({alm, outro}), antes) << "blocked, finalized, undone and released: as it was";
}

} // namespace
