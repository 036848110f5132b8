// The count closing of label-read inventories through the detail form's
// finish and undo buttons: the lists and their critiques, marks, finishing,
// reopening, and what refuses a finish without writing anything.

#include "LeiturasFixture.h"

#include "core/LanguageDispatcher.h"
#include "inventory/closing/TF_FechamentoContagemInventario.h"
#include "inventory/register/TelasFechamento.h"
#include "ui/BusyNote.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace {

using Tela = TF_FechamentoContagemInventario;

// Drives the count closing screen as a user does: a test builds an inventory with cenario or by
// hand, fechamento opens the screen through the detail form, and the action clicks and checks
// inside the modal. The screen's lists and the database are then compared, with situacao and
// estoque reading the stored state independently of the screen. Dialogs go through seam, so a
// message or modal must be expected before the click that raises it. An inventory has to be
// finished, with situacao 2, before the undo path is opened on it.
class FechamentoContagemTest : public LeiturasFixture {
protected:
    void SetUp() override
    {
        LeiturasFixture::SetUp();
        TF_FechamentoContagemInventario::Registra();
    }
    void TearDown() override
    {
        // Clears the pointer before the base teardown, so the screen's registration does not
        // outlive the test; SetUp calls Registra again for the next one.
        telasFechamento().contagem = nullptr;
        LeiturasFixture::TearDown();
    }

    // Runs action inside the detail form of the inventory.
    void detalhe(qlonglong id, const std::function<void(TF_InventarioDetalhe&)>& action) { abre(id, action); }
    // Finish (or undo) from the detail form, then action inside the closing.
    void fechamento(qlonglong id, bool desfaz, const std::function<void(Tela&)>& action)
    {
        // The modal is expected before the click, because click() runs its handlers at once and
        // the action has to be in place when the screen opens. The static_cast relies on the
        // expected name belonging to a Tela. By the time fechamento returns the screen has been
        // left, so callers check the database right after it.
        detalhe(id, [&](TF_InventarioDetalhe& d) {
            seam->expectModal(QStringLiteral("F_FechamentoContagemInventario"),
                              [&](QDialog& w) { action(static_cast<Tela&>(w)); });
            (desfaz ? d.b_desfaz_finaliza : d.b_finaliza)->click();
        });
    }

    // Reads the header from the database, not from the screen's query, which can hold an older
    // value. In these tests 1 is a started inventory and 2 one whose count is finished.
    int situacao(qlonglong id)
    {
        return scalar(QStringLiteral("select situacao from orvex_pcp.inventario where id_inventario = $1"), {id})
            .toInt();
    }
    // Condenses the storeroom's boxes into one comparable text, number:flags:weight, where the
    // flags are cancelado and expedido side by side. An untouched box of 10 kg reads like
    // "N:00:10" and a written-off one like "N:10:10". The order by makes two snapshots equal
    // whenever the boxes are, so a changed flag, weight or number of boxes shows as a difference.
    QString estoque(qlonglong almox)
    {
        return scalar(
                   QStringLiteral("select string_agg(numero_caixa || ':' || cancelado || expedido || ':' || peso, ','"
                                  " order by numero_caixa) from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"),
                   {almox})
            .toString();
    }
    // "case:code:read quantity" per line, as listed.
    static std::string linhas(const db::Query& q)
    {
        // Builds one entry per record in list order, so comparing the text checks the sorting too.
        // A null quantity becomes an empty string, which keeps "4:0000000000:" (no value) apart
        // from "5:code:0" (a zero).
        QStringList l;
        const int caso = q.fieldByName(QStringLiteral("CASO")).index();
        const int codigo = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).index();
        const int qtde = q.fieldByName(QStringLiteral("QUANTIDADE_CONTAGEM")).index();
        for (int r = 0; r < q.recordCount(); ++r)
            l << q.valueAt(r, caso).toString() + QLatin1Char(':') + q.valueAt(r, codigo).toString() + QLatin1Char(':')
                    + q.valueAt(r, qtde).toString();
        return l.join(QLatin1Char(' ')).toStdString();
    }
    // Sends a real press and release to the middle of the button, so a disabled button does not
    // react, as for a user.
    static void clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_F(FechamentoContagemTest, FinishListsEveryCaseMarksAndAdjustsStockThenReopenRestoresIt)
{
    const Cenario s = cenario(1);
    // Taken before the finish; the reopen at the end must bring back exactly this text.
    const QString antes = estoque(s.almox);
    // The list of shown texts is static and may hold notes from earlier work. Emptied here, it can
    // only be non-empty later if this test showed a note.
    ui::BusyNote::shownTexts().clear();

    fechamento(s.id, false, [&](Tela& t) {
        EXPECT_TRUE(t.btnFecharInventario->isVisible());
        EXPECT_FALSE(t.btnReabrirInventario->isVisible());
        EXPECT_TRUE(t.pmlbuttonsSaida->isEnabled());
        EXPECT_EQ(t.SpinEditContagem->value(), 1);
        // Case 0 is a product with balance and reads, case 1 one without reads. A has 2 reads for
        // its 3 boxes, B none for its single box.
        EXPECT_EQ(linhas(*t.qryFechamento), QStringLiteral("0:%1:2 1:%2:0").arg(s.a).arg(s.bb).toStdString());
        // The failures list holds cases 2 to 5: E read outside the inventory, C sold by weight but
        // read by its EAN, the code "ABC" that has no product and is listed under ten zeros, and D
        // of direct application, without reads.
        EXPECT_EQ(linhas(*t.qryFechamentoFalhas),
                  QStringLiteral("2:%1:1 3:%2:1 4:0000000000:1 5:%3:0").arg(s.e).arg(s.c).arg(s.d).toStdString());
        // A: balance 3 boxes / 33 kg, read 2 / 10.5 (a zero weight adds nothing).
        const int rowA = 0;
        // Tests address columns by field name, so moving a column in the grid does not break them.
        const auto col = [&](const char* f) { return t.grdFechamento->columnByField(QString::fromLatin1(f))->index(); };
        EXPECT_EQ(t.grdFechamento->displayText(rowA, col("SALDO_PESO")), QStringLiteral("33,00"));
        // Difference is balance minus read: 3 boxes - 2 reads = 1.
        EXPECT_EQ(t.grdFechamento->displayText(rowA, col("QUANTIDADE_DIFERENCA")), QStringLiteral("1"));
        EXPECT_EQ(t.grdFechamento->displayText(rowA, col("QUANTIDADE_CONTAGEM")), QStringLiteral("2"));
        // Every critique of the failures list shows whole in its column.
        ui::DataGrid& falhas = *t.cxGrid1;
        const int critica = falhas.columnByField(QStringLiteral("CRITICA"))->index();
        for (int r = 0; r < t.qryFechamentoFalhas->recordCount(); ++r) {
            const QString texto = falhas.displayText(r, critica);
            // Strictly greater, since a column exactly as wide as the text would leave no room for
            // cell margins and the critique would be cut.
            EXPECT_GT(falhas.view()->columnWidth(critica), falhas.view()->fontMetrics().horizontalAdvance(texto))
                << texto.toStdString();
        }
        // 33 kg of balance - 10.5 kg read = 22.5, shown with the decimal comma.
        EXPECT_EQ(t.grdFechamento->displayText(rowA, col("PESO_DIFERENCA")), QStringLiteral("22,50"));
        // The two rows under A are its reads, including the one of zero weight.
        EXPECT_EQ(t.grdFechamento->detailRows(rowA).size(), 2);
        // Totals the list: 1 box missing from A plus 1 from B.
        EXPECT_EQ(t.qryFechamento->fieldByName(QStringLiteral("TOTAL_DIFERENCA_QTDE")).asFloat(), 2.0);

        // Invert twice comes back; then mark all.
        clica(t.b_InverterSelecaoEtqOV);
        // The mark is stored by the click itself, before any finish. The inventory has four
        // products but only 2 become marked, as many as the lines of the main list; C and D sit in
        // the failures list.
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                       " and atualizar = 1"),
                        {s.id}),
                  2);
        // The grid must show the stored mark without the screen being opened again.
        EXPECT_TRUE(t.grdFechamento->isChecked(0, col("ATUALIZAR")));
        clica(t.b_InverterSelecaoEtqOV);
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                       " and atualizar = 1"),
                        {s.id}),
                  0);
        clica(t.b_SelecionarTodosEtqOV);
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                       " and atualizar = 1"),
                        {s.id}),
                  2);

        // Both messages are queued in the order they appear: the confirmation, answered with yes,
        // then the success notice. Other tests expect only a fragment of these texts; here the
        // wording is given in full.
        seam->expectMessage(QStringLiteral("O saldo de estoque dos produtos selecionados serão atualizados conforme a "
                                           "contagem realizada.\r\nConfirma?"),
                            ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem do Inventário!"));
        clica(t.btnFecharInventario);
    });
    EXPECT_EQ(situacao(s.id), 2);
    EXPECT_FALSE(scalar(QStringLiteral("select data_fim_contagem from orvex_pcp.inventario where id_inventario = $1"),
                        {s.id})
                     .isNull());
    // The unread boxes of A and B written off; the read weight corrects A's first box.
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"
                                   " and cancelado = 1"),
                    {s.almox}),
              2);
    // Two cancelled flags and A's first weight, 10 to 10.5, make the text differ. Without this
    // check the later comparison with antes could pass on a finish that never touched the stock.
    EXPECT_NE(estoque(s.almox), antes);
    EXPECT_FALSE(ui::BusyNote::shownTexts().isEmpty());

    // The same screen opened by the undo button: the two action buttons swap visibility and the
    // pmlbuttonsSaida panel is disabled.
    fechamento(s.id, true, [&](Tela& t) {
        EXPECT_TRUE(t.btnReabrirInventario->isVisible());
        EXPECT_FALSE(t.btnFecharInventario->isVisible());
        EXPECT_FALSE(t.pmlbuttonsSaida->isEnabled());
        seam->expectMessage(
            QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?\r\rObs: \"Os "
                           "lançamentos de estoque serão excluídos e o saldo voltará ao que era antes\"."
                           "\rEste processo poderá demorar alguns minutos ..."),
            ui::mrYes);
        seam->expectMessage(QStringLiteral("Reaberto com sucesso o processo de Contagem dos Produtos!"));
        clica(t.btnReabrirInventario);
        // Stays open, now in finish mode, over the balance as it is again.
        EXPECT_TRUE(t.btnFecharInventario->isVisible());
        EXPECT_FALSE(t.btnReabrirInventario->isVisible());
        EXPECT_TRUE(t.pmlbuttonsSaida->isEnabled());
        // The screen's own query must have been read again after the reopen, otherwise it would
        // still hold 2.
        EXPECT_EQ(t.qryInventario->fieldByName(QStringLiteral("SITUACAO")).asInteger(), 1);
        // A successful reopen does not close the screen, so the action has to leave it.
        clica(t.B_Sair);
    });
    EXPECT_EQ(situacao(s.id), 1);
    EXPECT_TRUE(scalar(QStringLiteral("select data_fim_contagem from orvex_pcp.inventario where id_inventario = $1"),
                       {s.id})
                    .isNull());
    // Flags and weights are back box by box, including the corrected 10.5 kg, which is 10 again.
    EXPECT_EQ(estoque(s.almox), antes);
}

// Refusals: each leaves header and stock as they were.
TEST_F(FechamentoContagemTest, RefusedFinishWritesNothing)
{
    // One refusal. prepara changes the data before the screen loads it, outraMesa after, which is
    // what separates a state the screen can see from one that changed behind its back. Empty
    // functions are skipped.
    struct Caso {
        const char* nome;
        int previstas;
        std::function<void(const Cenario&)> prepara;   // before opening
        std::function<void(const Cenario&)> outraMesa; // while open
        QString mensagem;
        bool confirma; // the confirmation comes before the refusal
        int situacaoFinal;
    };
    // The first two cases are refused before the user is asked anything; the last two only after
    // the confirmation, when the finish is already under way.
    const Caso casos[] = {
        {"second count foreseen",
         2,
         {},
         {},
         QStringLiteral("ATENÇÃO! Existem produtos que não foi realizado a 2ª contagem!. Por favor verifique!"),
         false,
         1},
        {"stock base date after today",
         1,
         [&](const Cenario& s) {
             // Tomorrow is the nearest date that is refused. The expected text stops at "maior que
             // ", so whatever follows it is not checked.
             exec(QStringLiteral("update orvex_pcp.inventario set data_base_estoque = current_date + 1"
                                 " where id_inventario = $1"),
                  {s.id});
         },
         {},
         QStringLiteral("Atenção! Não é possível finalizar o Inventário pois a Data Base do Estoque é maior que "),
         false,
         1},
        {"routine fails",
         1,
         [&](const Cenario& s) {
             // Removes the release of count 1 that cenario made, so the finish fails on a count
             // that was not released.
             sudo(QStringLiteral("delete from orvex_pcp.controle_contagem_inventario where id_inventario = $1"),
                  {s.id});
         },
         {},
         QStringLiteral("não foi liberada"),
         true,
         1},
        {"another desktop finished it",
         1,
         {},
         [&](const Cenario& s) {
             // The screen has already loaded situacao 1 when the row becomes 2. The refusal must
             // come from comparing with the stored value, and the 2 written here has to survive
             // it, hence the final situation of 2.
             admin(QStringLiteral("update orvex_pcp.inventario set situacao = 2 where id_inventario = %1").arg(s.id));
         },
         QStringLiteral("alterada por outro usuário"),
         true,
         2},
    };
    // A new k per case gives separate storerooms, products and boxes: k = 2 uses product numbers
    // 21 to 25 and boxes from 201, k = 3 uses 31 to 35 and boxes from 301. Reusing a k would
    // collide within the test.
    int k = 2;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Cenario s = cenario(k++, c.previstas);
        if (c.prepara)
            c.prepara(s);
        // Taken after prepara, so only the refused finish could account for a difference.
        const QString antes = estoque(s.almox);
        fechamento(s.id, false, [&](Tela& t) {
            // With A and B marked, a finish that went through would write off boxes, as the first
            // test shows. Unmarked products would make the unchanged stock prove much less.
            clica(t.b_SelecionarTodosEtqOV);
            if (c.outraMesa)
                c.outraMesa(s);
            // A fragment of the message is enough here. It must be queued before the refusal,
            // following the order on screen.
            if (c.confirma)
                seam->expectMessage(QStringLiteral("Confirma?"), ui::mrYes);
            seam->expectMessage(c.mensagem);
            clica(t.btnFecharInventario);
            EXPECT_TRUE(t.isVisible()); // stays open
            // Still 1 even where another desktop stored 2: the refusal does not reload the header.
            EXPECT_EQ(t.qryInventario->fieldByName(QStringLiteral("SITUACAO")).asInteger(), 1);
            clica(t.B_Sair);
        });
        EXPECT_EQ(situacao(s.id), c.situacaoFinal);
        // Holds for the last case too, since the other desktop's update touched situacao alone.
        EXPECT_TRUE(
            scalar(QStringLiteral("select data_fim_contagem from orvex_pcp.inventario where id_inventario = $1"),
                   {s.id})
                .isNull());
        EXPECT_EQ(estoque(s.almox), antes);
        // An expected message that never appeared would remain in the queue, so this proves that
        // the refusal was really shown.
        EXPECT_TRUE(seam->allConsumed());
    }
}

// A count selector over released counts, a mark by a click on its check box,
// the release of the next count, and a count without reads yet.
TEST_F(FechamentoContagemTest, CountsMarksAndReleaseOfTheNextCount)
{
    // Two counts foreseen and only the first released, which leaves exactly one more to release.
    const Cenario s = cenario(10, 2);
    // Reads of the same product in another inventory, of a later count.
    const qlonglong outro = inventario(almoxarifado(1, 11), operacao(11), 1);
    inventarioProduto(outro, s.a);
    // Count 3 of another inventory, on the same product. If the screen looked up reads by product
    // alone, its last count would come out as 3 instead of 1.
    leitura(outro, QStringLiteral("1"), s.a, 1, 3);

    fechamento(s.id, false, [&](Tela& t) {
        EXPECT_EQ(t.qryInventario->fieldByName(QStringLiteral("ULTIMA_CONTAGEM")).asInteger(), 1);
        EXPECT_TRUE(t.SpB_LiberaProximaContagem->isEnabled());
        // B is the second line: a click on its box writes the mark at once.
        const int col = t.grdFechamento->columnByField(QStringLiteral("ATUALIZAR"))->index();
        const QRect r = t.grdFechamento->cellRect(1, col);
        // An empty rectangle would mean the cell is not on view, and the click below would land
        // somewhere else.
        ASSERT_FALSE(r.isEmpty());
        // The click goes to the viewport, the widget of an item view that receives the mouse.
        QTest::mouseClick(t.grdFechamento->view()->viewport(), Qt::LeftButton, {}, r.center());
        // Two counts are needed: the first shows B marked, the second that A was not marked along
        // with it.
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                       " and sequencial_produto = $2 and atualizar = 1"),
                        {s.id, s.bb}),
                  1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                       " and atualizar = 1"),
                        {s.id}),
                  1);
        seam->expectMessage(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"), ui::mrYes);
        clica(t.SpB_LiberaProximaContagem);
    });
    // One row stands for each released count, so the release shows as a single new row with number
    // 2.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from orvex_pcp.controle_contagem_inventario where id_inventario = $1"
                             " and numero_contagem_liberada = 2"),
              {s.id}),
        1);

    fechamento(s.id, false, [&](Tela& t) {
        // Opened again, the selector starts on the latest released count. The release button is
        // off because 2 of 2 foreseen counts are out.
        EXPECT_EQ(t.SpinEditContagem->value(), 2);
        EXPECT_FALSE(t.SpB_LiberaProximaContagem->isEnabled());
        // Nothing read in count 2: every product without reads, D apart, and
        // the line of unresolved codes with empty read values.
        EXPECT_EQ(linhas(*t.qryFechamento),
                  QStringLiteral("1:%1:0 1:%2:0 1:%3:0").arg(s.a).arg(s.bb).arg(s.c).toStdString());
        EXPECT_EQ(linhas(*t.qryFechamentoFalhas), QStringLiteral("4:0000000000: 5:%1:0").arg(s.d).toStdString());
        EXPECT_TRUE(t.btnFecharInventario->isEnabled());
        t.SpinEditContagem->setFocus();
        // One step down with the keyboard goes from count 2 to 1, and the lists must follow
        // without another action.
        QTest::keyClick(t.SpinEditContagem, Qt::Key_Down);
        EXPECT_EQ(t.SpinEditContagem->value(), 1);
        EXPECT_EQ(linhas(*t.qryFechamento), QStringLiteral("0:%1:2 1:%2:0").arg(s.a).arg(s.bb).toStdString());
        // An earlier count can be looked at but not finished; only on the latest one, checked
        // above, is the button enabled.
        EXPECT_FALSE(t.btnFecharInventario->isEnabled());
        clica(t.B_Sair);
    });
}

// The label reads a counting station writes, finished as read.
TEST_F(FechamentoContagemTest, CountingStationReadsDriveAWholeFinish)
{
    const qlonglong almox = almoxarifado(1, 20);
    const qlonglong id = inventario(almox, operacao(20), 1);
    libera(id, 1);
    QList<qlonglong> produtos;
    // Two products with six boxes each, weighing 11 to 16 kg. The box key 2000 + p * 10 + c runs
    // from 2011 to 2016 and from 2021 to 2026, so none repeats.
    for (int p = 1; p <= 2; ++p) {
        produtos << produtoDe(200 + p, QStringLiteral("CX"), 1);
        inventarioProduto(id, produtos.last());
        for (int c = 1; c <= 6; ++c)
            caixa(produtos.last(), almox, 2000 + p * 10 + c, 10 + c);
    }
    QProcess estacao;
    // Error output joins the normal output, so the readAll in the exit code check shows whatever
    // the station printed.
    estacao.setProcessChannelMode(QProcess::MergedChannels);
    // Runs the station as a separate program with its own connection. The options part of the
    // connection string sets the role orvex_coletor for that session, so the reads are written
    // with that role's rights and not with the test's.
    estacao.start(QStringLiteral(INV_COUNTING_STATION),
                  {QStringLiteral("--conninfo"),
                   QString::fromStdString(conninfo) + QStringLiteral(" options='-c role=orvex_coletor'"),
                   QStringLiteral("--inventario"), QString::number(id), QStringLiteral("--modo"),
                   QStringLiteral("etiquetas"), QStringLiteral("--divergencia"), QStringLiteral("0.4"),
                   QStringLiteral("--maquina"), QStringLiteral("EST01")});
    ASSERT_TRUE(estacao.waitForFinished(60000));
    ASSERT_EQ(estacao.exitCode(), 0) << estacao.readAll().toStdString();
    const qlonglong lidas =
        count(QStringLiteral("select count(*) from orvex_pcp.inventario_codbar where id_inventario = $1"), {id});
    // Without reads the sums and box counts below would have nothing to compare, so the test stops
    // here.
    ASSERT_GT(lidas, 0);

    fechamento(id, false, [&](Tela& t) {
        double quantidade = 0;
        // Adds the read quantity over both lists. Equality with the stored sum means that no read
        // is left out and none is listed twice, whichever critique its product falls under.
        for (db::Query* q : {t.qryFechamento, t.qryFechamentoFalhas}) {
            // The position is looked up per query, as the two lists need not have the same field
            // order.
            const int f = q->fieldByName(QStringLiteral("QUANTIDADE_CONTAGEM")).index();
            for (int r = 0; r < q->recordCount(); ++r)
                quantidade += q->valueAt(r, f).toDouble();
        }
        EXPECT_EQ(quantidade,
                  scalar(QStringLiteral("select sum(quantidade) from orvex_pcp.inventario_codbar"
                                        " where id_inventario = $1"),
                         {id})
                      .toDouble());
        clica(t.b_SelecionarTodosEtqOV);
        seam->expectMessage(QStringLiteral("Confirma?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem do Inventário!"));
        clica(t.btnFecharInventario);
    });
    EXPECT_EQ(situacao(id), 2);
    // What stays in stock is exactly the boxes read.
    const QString produtosSql = QStringLiteral("%1, %2").arg(produtos[0]).arg(produtos[1]);
    // Left side: boxes neither cancelled nor shipped. Right side: boxes matched by number and
    // product to a read. The distinct counts a box read twice once, and a read that matches no box
    // drops out of the join. Product numbers are put into the text to form the in list, while the
    // other values are bound.
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"
                                   " and cancelado = 0 and expedido = 0 and sequencial_produto in (%1)")
                        .arg(produtosSql),
                    {almox}),
              count(QStringLiteral("select count(distinct l.id_lote_entrada) from orvex_pcp.inventario_codbar r"
                                   " join orvex_pcp.lote_entrada l on l.numero_caixa::text = r.codbar"
                                   " and l.sequencial_produto = r.sequencial_produto"
                                   " where r.id_inventario = $1 and r.sequencial_produto in (%1)")
                        .arg(produtosSql),
                    {id}));
}

// Not a check: with INV_GRAB_DIR set, saves pictures of the screen in both
// modes, reads under a product open, for a person to look at.
TEST_F(FechamentoContagemTest, Captura)
{
    const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "INV_GRAB_DIR not set";
    const Cenario s = cenario(30);
    // A fixed size keeps pictures comparable between runs. The first line of both lists is opened,
    // and pending events are processed before the grab so that the layout and the expanded rows
    // are drawn.
    const auto grava = [&](Tela& t, const QString& nome) {
        t.resize(1280, 760);
        t.grdFechamento->setMasterExpanded(0, true);
        t.cxGrid1->setMasterExpanded(0, true);
        QCoreApplication::processEvents();
        t.grab().save(dir + QLatin1Char('/') + nome);
    };
    fechamento(s.id, false, [&](Tela& t) {
        clica(t.b_SelecionarTodosEtqOV);
        // Pairs of language number and file suffix. Language 1 comes last and without a suffix,
        // because the messages expected after it are the Portuguese ones.
        for (const auto& [idioma, sufixo] : {std::pair{2, "es"}, std::pair{3, "en"}}) {
            dataModule->siLangDispatcher_Main->setActiveLanguage(idioma);
            grava(t, QStringLiteral("fechamento-contagem-finalizar-%1.png").arg(QLatin1String(sufixo)));
        }
        dataModule->siLangDispatcher_Main->setActiveLanguage(1);
        grava(t, QStringLiteral("fechamento-contagem-finalizar.png"));
        // The finish is needed for the second half: the undo picture requires an inventory already
        // in situation 2.
        seam->expectMessage(QStringLiteral("Confirma?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso"));
        clica(t.btnFecharInventario);
    });
    fechamento(s.id, true, [&](Tela& t) {
        grava(t, QStringLiteral("fechamento-contagem-reabrir.png"));
        clica(t.B_Sair);
    });
}

// Switched to English, the screen and its messages follow; Portuguese comes back.
TEST_F(FechamentoContagemTest, TelaEMensagensSeguemOIdioma)
{
    const Cenario s = cenario(1);
    core::LanguageDispatcher& idioma = *dataModule->siLangDispatcher_Main;
    // Runs when the test body ends, also on an early return or an exception, so a test that stops
    // while in English does not leave that language set on the dispatcher.
    const auto volta = qScopeGuard([&] { idioma.setActiveLanguage(1); });
    fechamento(s.id, false, [&](Tela& t) {
        // Switched while the screen is open: titles, buttons and grid headings already built must
        // change in place.
        idioma.setActiveLanguage(3);
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Inventory Count Closing"));
        EXPECT_EQ(t.b_SelecionarTodosEtqOV->text(), QStringLiteral("Check all"));
        EXPECT_EQ(t.SpB_LiberaProximaContagem->text(), QStringLiteral("&Release Next Count"));
        // The same reference serves before and after the switch back, so the columns must be
        // retitled and not only shown right on a new screen.
        const ui::GridLevel& lista = t.cxGrid1->master();
        EXPECT_EQ(lista.band(1).title(), QStringLiteral("Balance"));
        EXPECT_EQ(lista.columnByField(QStringLiteral("CRITICA"))->title(), QStringLiteral("Issue"));
        EXPECT_EQ(t.cxGrid1->detail()->columnByField(QStringLiteral("CODBAR"))->title(), QStringLiteral("Barcode"));

        // Answered with no, so nothing is finished and the screen stays available for the switch
        // back to Portuguese.
        seam->expectMessage(QStringLiteral("The stock balance of the selected products will follow the count.\r\n"
                                           "Confirm?"),
                            ui::mrNo);
        clica(t.btnFecharInventario);
        // back() on an empty list is undefined, so the test leaves the action here if no message
        // was recorded.
        ASSERT_FALSE(seam->shown().empty());
        EXPECT_EQ(seam->shown().back().caption, QStringLiteral("Confirm"));
        EXPECT_EQ(seam->shown().back().buttonTexts, QStringList({"&Yes", "&No"}));

        idioma.setActiveLanguage(1);
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Fechamento Contagem Inventário"));
        EXPECT_EQ(lista.columnByField(QStringLiteral("CRITICA"))->title(), QStringLiteral("Crítica"));
        clica(t.B_Sair);
    });
}

// Reopening an inventory that another desktop reopened meanwhile is refused
// and leaves the stock as the finish left it.
TEST_F(FechamentoContagemTest, ReopenRefusedWhenAnotherDesktopChangedTheSituation)
{
    const Cenario s = cenario(40);
    fechamento(s.id, false, [&](Tela& t) {
        clica(t.b_SelecionarTodosEtqOV);
        seam->expectMessage(QStringLiteral("Confirma?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso"));
        clica(t.btnFecharInventario);
    });
    // The undo path below needs a finished inventory; going on without one would test something
    // else.
    ASSERT_EQ(situacao(s.id), 2);
    const QString finalizado = estoque(s.almox);
    fechamento(s.id, true, [&](Tela& t) {
        // Changed after the screen loaded situation 2, so the stored value and the one on screen
        // differ when the reopen is confirmed.
        admin(QStringLiteral("update orvex_pcp.inventario set situacao = 1 where id_inventario = %1").arg(s.id));
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização"), ui::mrYes);
        seam->expectMessage(QStringLiteral("alterada por outro usuário"));
        clica(t.btnReabrirInventario);
        // A reopen that succeeds swaps the buttons and reloads situation 1, as in the first test.
        // Here neither may happen.
        EXPECT_TRUE(t.btnReabrirInventario->isVisible());
        EXPECT_EQ(t.qryInventario->fieldByName(QStringLiteral("SITUACAO")).asInteger(), 2);
        clica(t.B_Sair);
    });
    EXPECT_EQ(estoque(s.almox), finalizado);
    // The adjustment recorded by the finish is still there, so the refused reopen did not begin
    // removing it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.ajuste_estoque_inventario where id_inventario = $1"),
                    {s.id}),
              1);
}

// Releasing the next count belongs to finishing a started inventory: refused
// when another desktop finished it meanwhile, and not offered in reopen mode.
TEST_F(FechamentoContagemTest, ReleaseOnlyWhileFinishingAStartedInventory)
{
    // Three counts foreseen with one released, so in both openings a next count exists and the
    // button's state depends on the mode or the situation, not on having run out of counts.
    const Cenario s = cenario(50, 3);
    // Counts the released rows; cenario leaves one, and a release that slipped through would make
    // it two.
    const auto liberadas = [&] {
        return count(
            QStringLiteral("select count(*) from orvex_pcp.controle_contagem_inventario where id_inventario = $1"),
            {s.id});
    };
    fechamento(s.id, false, [&](Tela& t) {
        ASSERT_TRUE(t.SpB_LiberaProximaContagem->isEnabled());
        // The button was enabled for a started inventory; the situation changes between that and
        // the click, so the release must check the stored value again.
        admin(QStringLiteral("update orvex_pcp.inventario set situacao = 2 where id_inventario = %1").arg(s.id));
        seam->expectMessage(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("alterada por outro usuário"));
        clica(t.SpB_LiberaProximaContagem);
        EXPECT_TRUE(t.isVisible());
        clica(t.B_Sair);
    });
    EXPECT_EQ(liberadas(), 1);
    // The situation 2 written by the other desktop is enough to open the undo mode; no real finish
    // took place.
    fechamento(s.id, true, [&](Tela& t) {
        EXPECT_TRUE(t.btnReabrirInventario->isVisible());
        EXPECT_FALSE(t.SpB_LiberaProximaContagem->isEnabled());
        clica(t.B_Sair);
    });
    EXPECT_EQ(liberadas(), 1);
}

} // namespace
