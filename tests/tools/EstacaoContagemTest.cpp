/*
 * Runs the counting station's program as a separate process on the suite's database and judges it
 * by its exit status, its output and the rows it leaves. armazem() builds a stock with known
 * numbers, roda() has it counted, and contagens(), leituras() or direct queries read the result
 * back. Two tests then finalize the inventory by address and one by labels, to show that the rows
 * written are what the database's closing functions accept. An inventory must be fresh, or emptied
 * with apaga(), before it is counted, because the program refuses a count that already has rows.
 */
#include "HostDbFixture.h"

#include <QProcess>
#include <QSet>

namespace {

// Outcome of one run of the program. A status of -1 means that it did not start, did not end in
// time or crashed, which keeps those cases apart from the exit codes 0 and 2 the tests expect.
struct Saida {
    int status = -1;
    QString out;
    QString err;
};

// One storeroom of a fresh company: an address inventory over three
// addresses (a pallet of four boxes at the first, three loose boxes at each
// of the others) and, outside its stock, a shipped box, a box at an address
// the inventory does not cover and a box in another storeroom of the company.
struct Armazem {
    qlonglong almoxarifado = 0;
    qlonglong inventario = 0;
    // Four addresses, of which the inventory covers the first three; the fourth holds a box that
    // lies outside the count.
    QList<qlonglong> enderecos;
    // The ten live boxes the count should find: four on the pallet, then three at the second
    // address and three at the third.
    QList<qlonglong> estoque;
    // Three boxes that are not part of the stock to be counted; they are the ones that can turn up
    // as extra.
    QList<qlonglong> fora;
};

class EstacaoContagemTest : public HostDbFixture {
protected:
    // The station logs in with the stations' role (orvex_coletor), as a plant station would.
    Saida roda(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Taken out of the child's environment so that a value set on the developer's machine
        // cannot compete with the --conninfo argument below.
        env.remove(QStringLiteral("INVENTARIO_CONNINFO"));
        p.setProcessEnvironment(env);
        // The options part makes libpq start the session under the given role, so missing grants
        // for that role show up as failures here. The caller's arguments follow the fixed ones.
        p.start(QStringLiteral(INV_CONTAGEM_BIN),
                QStringList{"--conninfo", QString::fromStdString(conninfo) + " options='-c role=orvex_coletor'",
                            "--maquina", "COLETOR-TESTE"}
                    + args);
        const bool terminou = p.waitForFinished(60000);
        Saida s;
        // The exit code means something only after a normal end, so a timeout or a crash is mapped
        // to -1.
        s.status = terminou && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        s.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        s.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return s;
    }

    Armazem armazem(const OperacaoTeste& op)
    {
        Cenario& c = *cenario;
        Armazem a;
        // Kept in a variable because the second storeroom further down must belong to the same
        // company.
        const qlonglong empresa = c.empresa();
        a.almoxarifado = c.almoxarifado(empresa);
        const qlonglong camara = c.camara();
        for (int i = 1; i <= 4; ++i)
            a.enderecos << c.endereco(a.almoxarifado, camara, QStringLiteral("C1-R01-C0%1-N1-A1").arg(i));
        const qlonglong produto = c.produto();
        const qlonglong pallet = c.pallet(a.almoxarifado, a.enderecos[0]);
        // Weights 10, 11, 12 and 13 add up to 46, the pallet weight that the test without
        // divergence expects; a change here has to be carried over there.
        for (int i = 0; i < 4; ++i)
            a.estoque << c.caixa(produto, a.almoxarifado, {a.enderecos[0], pallet, 10.0 + i});
        // Loose boxes: the empty second value leaves them without a pallet.
        for (int e = 1; e <= 2; ++e)
            for (int i = 0; i < 3; ++i)
                a.estoque << c.caixa(produto, a.almoxarifado, {a.enderecos[e], {}, 20.0 + i});
        // Stands at a covered address but is already shipped, so being at the right place does not
        // make it part of the stock.
        CaixaTeste expedida{a.enderecos[0]};
        expedida.expedido = 1;
        a.fora << c.caixa(produto, a.almoxarifado, expedida);
        a.fora << c.caixa(produto, a.almoxarifado, {a.enderecos[3]});
        a.fora << c.caixa(produto, c.almoxarifado(empresa));
        a.inventario = c.inventario(a.almoxarifado, c.operacao(op));
        // Stops before the fourth address, which keeps the box there out of the inventory.
        for (int e = 0; e < 3; ++e)
            c.itemEndereco(a.inventario, a.enderecos[e]);
        return a;
    }

    // "box|count|address|pallet|pallet volume|pallet weight|machine|reading", by box.
    QStringList contagens(qlonglong inventario)
    {
        // Sorted by box so that two runs can be compared as plain lists, whatever order the rows
        // were written in. The left join keeps loose boxes, which have no pallet row. The pallet
        // row's own key serves the join but is not returned, so a count that was deleted and
        // written again can still compare equal.
        return cenario->linhas(
            "select ic.id_lote_entrada, ic.numero_contagem, ic.id_endereco_almoxarifado, ic.id_pallet,"
            "       cp.volume, cp.peso, ic.maquina_criacao, ic.leitura"
            "  from orvex_pcp.inventario_contagem ic"
            "  join orvex_pcp.inventario_produto ip on ip.id_inventario_produto = ic.id_inventario_produto"
            "  left join orvex_pcp.inventario_contagem_pallet cp"
            "         on cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet"
            " where ip.id_inventario = $1 order by ic.id_lote_entrada",
            {inventario});
    }

    QStringList leituras(qlonglong inventario)
    {
        // Sorted by the key of the reading, not by box: an unknown code has no box to sort by.
        return cenario->linhas("select codbar, sequencial_produto, quantidade, peso, numero_contagem, maquina_leitura,"
                               "       modo_leitura from orvex_pcp.inventario_codbar"
                               " where id_inventario = $1 order by id_inventario_codbar",
                               {inventario});
    }

    void apaga(qlonglong inventario)
    {
        // Empties the count but leaves the inventory and its addresses, so the same inventory can
        // be counted again. The count rows go first because they refer to the pallet rows deleted
        // after them; both are found through the inventory's own product and address rows.
        Cenario& c = *cenario;
        c.exec("delete from orvex_pcp.inventario_contagem where id_inventario_produto in"
               " (select id_inventario_produto from orvex_pcp.inventario_produto where id_inventario = $1)",
               {inventario});
        c.exec("delete from orvex_pcp.inventario_contagem_pallet where id_inventario_endereco in"
               " (select id_inventario_endereco from orvex_pcp.inventario_endereco where id_inventario = $1)",
               {inventario});
        c.exec("delete from orvex_pcp.inventario_codbar where id_inventario = $1", {inventario});
    }

    // The address closing with every line marked, then the finalization.
    QString finalizaPorEndereco(qlonglong inventario)
    {
        Cenario& c = *cenario;
        // Must run before the update, which marks lines that have to exist by then. The tests
        // compare the returned error text with an empty string, which stands for success.
        c.exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {inventario});
        c.exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
               " where id_inventario = $1",
               {inventario});
        return c.erro("select pkg_inventario.finalizar_inventario($1, 1)", {inventario});
    }
};

TEST_F(EstacaoContagemTest, RefusesAnInventoryNotStartedAndACountNotReleased)
{
    Cenario& c = *cenario;
    const qlonglong almox = c.almoxarifado();
    const qlonglong pendente = c.inventario(almox, c.operacao({}));
    // Put back to the pending state by hand; the program's message names this state as Pendente.
    c.exec("update orvex_pcp.inventario set situacao = 0 where id_inventario = $1", {pendente});
    // Used with count 2 below, so the refusal comes from the count and not from the inventory's
    // state.
    const qlonglong iniciado = c.inventario(c.almoxarifado(), c.operacao({}));

    struct Caso {
        qlonglong inventario;
        QString contagem;
        QString mensagem;
    };
    const QList<Caso> casos{
        {pendente, "1",
         QStringLiteral("O inventário %1 não está iniciado (situação Pendente). Inicie a contagem no inventário antes"
                        " de usar a estação.")
             .arg(pendente)},
        {iniciado, "2", QStringLiteral("A contagem 2 do inventário %1 não foi liberada.").arg(iniciado)},
        {999999999, "1", QStringLiteral("Inventário 999999999 não cadastrado.")},
    };
    for (const Caso& k : casos) {
        const Saida s = roda({"--inventario", QString::number(k.inventario), "--contagem", k.contagem});
        // Status 2 is the program's refusal, unlike the -1 that roda() gives for a crash or a
        // timeout.
        EXPECT_EQ(s.status, 2) << s.err.toStdString();
        // Compared as a whole, so any further output on the error stream fails the test too.
        EXPECT_EQ(s.err, "inventario-contagem: " + k.mensagem);
        EXPECT_TRUE(s.out.isEmpty()) << s.out.toStdString();
        // A refusal must come before anything is written: neither box counts nor label readings
        // may be left behind.
        EXPECT_TRUE(contagens(k.inventario).isEmpty());
        EXPECT_TRUE(leituras(k.inventario).isEmpty());
    }
}

TEST_F(EstacaoContagemTest, TheSameSeedWritesTheSameRowsWhateverTheBatchSize)
{
    OperacaoTeste op;
    // Both settings are on, so the comparison below also covers pallet rows with their volume and
    // weight.
    op.endereco = op.pallet = 1;
    const Armazem a = armazem(op);
    const QString inv = QString::number(a.inventario);

    ASSERT_EQ(roda({"--inventario", inv, "--divergencia", "0.5", "--semente", "7", "--lote", "1"}).status, 0);
    const QStringList primeira = contagens(a.inventario);
    // Without this an empty result in both runs would compare equal and prove nothing.
    ASSERT_FALSE(primeira.isEmpty());

    // Needed before each further run, as the program would otherwise stop at the rows of the one
    // before.
    apaga(a.inventario);
    // Same seed and share, but batches of 50 instead of 1: what is written must not depend on
    // where the batches are cut.
    ASSERT_EQ(roda({"--inventario", inv, "--divergencia", "0.5", "--semente", "7", "--lote", "50"}).status, 0);
    EXPECT_EQ(contagens(a.inventario), primeira);

    apaga(a.inventario);
    ASSERT_EQ(roda({"--inventario", inv, "--divergencia", "0.5", "--semente", "8"}).status, 0);
    // Another seed has to pick differently; otherwise the equality above would also hold for a
    // program that ignores the seed.
    EXPECT_NE(contagens(a.inventario), primeira);

    // A count that already has rows is not written twice.
    const Saida de_novo = roda({"--inventario", inv});
    EXPECT_EQ(de_novo.status, 2);
    EXPECT_TRUE(de_novo.err.contains("já tem registros")) << de_novo.err.toStdString();
}

TEST_F(EstacaoContagemTest, WithoutDivergenceEveryLiveBoxIsCountedOnceWhereItIs)
{
    Cenario& c = *cenario;
    OperacaoTeste op;
    op.endereco = op.pallet = 1;
    const Armazem a = armazem(op);

    // A batch size of 1 gives three batches for the three addresses, the number the summary line
    // below reports.
    const Saida s = roda({"--inventario", QString::number(a.inventario), "--divergencia", "0", "--lote", "1"});
    ASSERT_EQ(s.status, 0) << s.err.toStdString();
    // Ten boxes are 4 on the pallet plus 3 and 3 loose ones. The shipped box at the first address,
    // the one at the fourth address and the one in the other storeroom do not appear in the total.
    EXPECT_EQ(s.out,
              QStringLiteral("Inventário %1, contagem 1: 10 caixas contadas em 3 endereços, 1 pallets;"
                             " divergência: 0 faltando, 0 em outro endereço, 0 a mais; 3 lotes gravados.")
                  .arg(a.inventario));

    // Box, address and pallet as the stock has them; the pallet's totals are
    // its boxes and their weight.
    EXPECT_EQ(c.linhas("select ic.id_lote_entrada, ic.id_endereco_almoxarifado, ic.id_pallet, cp.volume, cp.peso"
                       "  from orvex_pcp.inventario_contagem ic"
                       "  join orvex_pcp.inventario_produto ip on ip.id_inventario_produto = ic.id_inventario_produto"
                       "  left join orvex_pcp.inventario_contagem_pallet cp"
                       "         on cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet"
                       " where ip.id_inventario = $1 order by 1",
                       {a.inventario}),
              c.linhas("select l.id_lote_entrada, l.id_endereco_almoxarifado, l.id_pallet,"
                       "       case when l.id_pallet is not null then 4.000 end,"
                       "       case when l.id_pallet is not null then 46.000 end"
                       "  from orvex_pcp.lote_entrada l where l.id_lote_entrada = any($1::numeric[]) order by 1",
                       {Cenario::lista(a.estoque)}));

    // The closing finds nothing to change.
    const QStringList antes = c.retratoCaixas({a.almoxarifado});
    EXPECT_EQ(finalizaPorEndereco(a.inventario), "");
    // A count that agrees with the stock must leave the boxes as they were, even though every line
    // is marked to be updated.
    EXPECT_EQ(c.retratoCaixas({a.almoxarifado}), antes);
}

TEST_F(EstacaoContagemTest, ADivergenceShareGivesMissingMovedAndExtraBoxesThatTheFinalizationApplies)
{
    Cenario& c = *cenario;
    OperacaoTeste op;
    // Only the address setting is on here, unlike in the two tests before, which also set pallet.
    op.endereco = 1;
    const Armazem a = armazem(op);

    const Saida s = roda({"--inventario", QString::number(a.inventario), "--divergencia", "0.75"});
    ASSERT_EQ(s.status, 0) << s.err.toStdString();
    // With one batch the message uses the singular, unlike the "3 lotes gravados" of the run in
    // three batches.
    EXPECT_TRUE(s.out.endsWith("divergência: 3 faltando, 3 em outro endereço, 3 a mais; 1 lote gravado."))
        << s.out.toStdString();

    // Used as a subquery in the statements below, so the inventory's id has to be the first
    // argument of each of them.
    const QString contado =
        "select ic.id_lote_entrada, ic.id_endereco_almoxarifado from orvex_pcp.inventario_contagem ic"
        "  join orvex_pcp.inventario_produto ip on ip.id_inventario_produto = ic.id_inventario_produto"
        " where ip.id_inventario = $1";
    // Stock boxes without a count row. The ids are kept because the check after the finalization
    // needs to know which boxes were missing.
    const QStringList faltando = c.linhas("select l.id_lote_entrada from orvex_pcp.lote_entrada l"
                                          " where l.id_lote_entrada = any($2::numeric[])"
                                          "   and l.id_lote_entrada not in (select x.id_lote_entrada from ("
                                              + contado + ") x)",
                                          {a.inventario, Cenario::lista(a.estoque)});
    EXPECT_EQ(faltando.size(), 3);
    // Moved boxes: they belong to the stock and were counted, but at another address than the one
    // the stock still has for them. This must be read before the finalization, which brings the
    // two addresses into line.
    EXPECT_EQ(
        c.valor(
             "select count(*) from (" + contado
                 + ") x join orvex_pcp.lote_entrada l"
                   " on l.id_lote_entrada = x.id_lote_entrada"
                   " where l.id_lote_entrada = any($2::numeric[]) and x.id_endereco_almoxarifado <> l.id_endereco_almoxarifado",
             {a.inventario, Cenario::lista(a.estoque)})
            .toInt(),
        3);
    // The extra boxes were found at the inventory's addresses.
    EXPECT_EQ(
        c.valor(
             "select count(*) from (" + contado
                 + ") x"
                   " where x.id_lote_entrada = any($2::numeric[]) and x.id_endereco_almoxarifado = any($3::numeric[])",
             {a.inventario, Cenario::lista(a.fora), Cenario::lista(a.enderecos.mid(0, 3))})
            .toInt(),
        3);
    // Ten stock boxes less 3 missing plus 3 extra make 10 rows again; the 3 moved boxes change
    // their address, not the number.
    EXPECT_EQ(c.valor("select count(*) from (" + contado + ") x", {a.inventario}).toInt(), 10);

    // Finalized with every line marked: what was not found is written off,
    // what was found is live where it was found.
    ASSERT_EQ(finalizaPorEndereco(a.inventario), "");
    // The ids read before the finalization are joined into a PostgreSQL array literal such as
    // {5,8,9}. All three boxes must now be cancelled.
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.lote_entrada where id_lote_entrada = any($1::numeric[])"
                      " and cancelado = 1",
                      {"{" + faltando.join(',') + "}"})
                  .toInt(),
              3);
    // Covers all ten counted boxes, the extra ones included: the shipped box must no longer be
    // marked as shipped, the one from the other storeroom must now belong to this one, and the
    // moved boxes must have the address where they were found.
    EXPECT_EQ(c.valor("select count(*) from (" + contado
                          + ") x join orvex_pcp.lote_entrada l"
                            " on l.id_lote_entrada = x.id_lote_entrada"
                            " where l.cancelado = 0 and l.expedido = 0 and l.codigo_almoxarifado = $2"
                            "   and l.id_endereco_almoxarifado = x.id_endereco_almoxarifado",
                      {a.inventario, a.almoxarifado})
                  .toInt(),
              10);
}

TEST_F(EstacaoContagemTest, LabelReadsOfAProductCountAreWhatTheLabelFinalizationReads)
{
    Cenario& c = *cenario;
    const qlonglong empresa = c.empresa();
    const qlonglong almox = c.almoxarifado(empresa);
    // One product counted by the box and one by weight, because the summary and the readings treat
    // an EAN of a product sold by weight separately.
    const qlonglong caixa = c.produto(QStringLiteral("CX"));
    const qlonglong peso = c.produto(QStringLiteral("KG"));
    // Only the product by weight gets an EAN, so the single EAN reading expected below can come
    // from no other product.
    c.exec(
        "insert into orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean) values ($1, $2, '7891234567895')",
        {empresa, peso});
    QList<qlonglong> estoque;
    // Five boxes of each product, ten in all. Those by weight differ, from 9.5 to 13.5, so a
    // reading with the weight of another such box would not match its label.
    for (int i = 0; i < 5; ++i) {
        estoque << c.caixa(caixa, almox, {{}, {}, 12.0});
        estoque << c.caixa(peso, almox, {{}, {}, 9.5 + i});
    }
    CaixaTeste expedida;
    expedida.expedido = 1;
    // Outside the stock because it is shipped, while the next box is outside because it stands in
    // another storeroom; each belongs to one of the two counted products.
    const qlonglong fora1 = c.caixa(caixa, almox, expedida);
    const qlonglong fora2 = c.caixa(peso, c.almoxarifado(empresa));
    // Default settings, so neither address nor pallet is switched on and the items are products.
    // The program then writes label readings instead of box counts.
    const qlonglong inv = c.inventario(almox, c.operacao({}));
    c.itemProduto(inv, caixa, 1);
    c.itemProduto(inv, peso, 1);

    const Saida s = roda({"--inventario", QString::number(inv), "--divergencia", "0.6"});
    ASSERT_EQ(s.status, 0) << s.err.toStdString();
    // Twelve readings: 10 stock boxes less 2 missing plus 2 extra are 10 known labels, to which
    // the unknown code and the EAN are added.
    EXPECT_EQ(s.out,
              QStringLiteral("Inventário %1, contagem 1: 12 etiquetas lidas (1 códigos desconhecidos, 1 EAN de"
                             " produto a peso); divergência: 2 faltando, 2 a mais; 1 lote gravado.")
                  .arg(inv));
    EXPECT_EQ(c.linhas("select modo_leitura, count(*), count(sequencial_produto) from orvex_pcp.inventario_codbar"
                       " where id_inventario = $1 group by 1 order by 1",
                       {inv}),
              QStringList({"EAN|1|1", "ETIQUETA|11|10"}));
    // The EAN registered above must arrive unchanged.
    EXPECT_EQ(
        c.valor("select codbar from orvex_pcp.inventario_codbar where id_inventario = $1 and modo_leitura = 'EAN'",
                {inv})
            .toString(),
        "7891234567895");
    // Every label read but the unknown code names its box with the box's
    // product, weight and quantity: eight of the stock, two outside it.
    EXPECT_EQ(c.valor("select count(*) from orvex_pcp.inventario_codbar r join orvex_pcp.lote_entrada l"
                      " on l.numero_caixa::text = r.codbar and l.sequencial_produto = r.sequencial_produto"
                      " and l.peso = r.peso and l.quantidade = r.quantidade"
                      " where r.id_inventario = $1 and r.modo_leitura = 'ETIQUETA'",
                      {inv})
                  .toInt(),
              10);
    // The inner join leaves out the unknown code, and the filter leaves out the EAN, so the list
    // holds boxes alone.
    const QStringList lidas = c.linhas("select l.id_lote_entrada from orvex_pcp.inventario_codbar r"
                                       " join orvex_pcp.lote_entrada l on l.numero_caixa::text = r.codbar"
                                       " where r.id_inventario = $1 and r.modo_leitura = 'ETIQUETA' order by 1",
                                       {inv});
    // Both outside boxes must be among the labels, which makes them the two extra ones.
    EXPECT_TRUE(lidas.contains(QString::number(fora1)) && lidas.contains(QString::number(fora2)));

    // Finalized by labels: the live boxes of the two products are exactly the boxes read.
    ASSERT_EQ(c.erro("select pkg_inventario.finalizar_inventario_codbar($1, 1)", {inv}), "");
    // Ten boxes must be live: eight of the stock and the two from outside. The two missing ones
    // must be gone, and neither the EAN nor the unknown code may add a box. Both queries sort by
    // the numeric id, so the lists can be compared directly.
    EXPECT_EQ(c.linhas("select id_lote_entrada from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"
                       " and cancelado = 0 and expedido = 0 order by 1",
                       {almox}),
              lidas);
}

} // namespace
