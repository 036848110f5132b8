// The closing by product, address or pallet: the comparison statements'
// rules on rows laid out by hand, and the screen through the detail form's
// finish button over stock and count rows, with marks, release of the next
// count and finalization.

#include "FechamentoProdutoFixture.h"

#include "core/LanguageDispatcher.h"
#include "inventory/closing/FechamentoProdutoSql.h"
#include "inventory/common/Traducoes.h"
#include "session/DataModuleLibrary.h"
#include "ui/DataGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

namespace sqlp = inventario::sql::fechamentoProduto;

// Adds no helpers of its own: it gives this suite its name, and each test gets a fresh fixture
// object with the scene builders and click helpers of the base.
class FechamentoProdutoTest : public FechamentoProdutoFixture {};

// ---------------------------------------------------------------- statements

// Rows laid out by hand in the comparison table, read by the statements.
TEST_F(FechamentoProdutoTest, DivergenceChamberAndListRulesOfTheStatements)
{
    const qlonglong almox = almoxarifado(1, 0);
    // Pallet and address counting are both on, matching the two flags of 1 that the insert below
    // writes on every row.
    const qlonglong id = inventario(almox, operacaoPE(0, 1, 1, QStringLiteral("C"), 1), 1);
    const qlonglong c1 = camara(1), c2 = camara(2);
    const qlonglong e1 = endereco(almox, c1, 1, QStringLiteral("E1")),
                    e2 = endereco(almox, c2, 2, QStringLiteral("E2"));
    const qlonglong q1 = pallet(almox, e1), q2 = pallet(almox, e2);
    // Fields ending in E fill the stock columns of the comparison row and those ending in C the
    // counted ones, in the order the insert binds them.
    struct Linha {
        int produto;
        QVariant endE, camE, palE, endC, camC, palC;
        double volE, pesoE, volC, pesoC;
        const char* diferenca; // expected
    };
    const QVariant nulo;
    // Each row breaks one rule only, so a product number missing from an expected list points at
    // the rule that failed. Keep the product numbers unique and below 100, since the checks
    // identify rows by them.
    const Linha linhas[] = {
        {1, e1, c1, q1, e1, c1, q1, 1, 12, 3, 10, "N"},       // 2 kg more in stock, 2 volumes fewer: the sum is 0
        {2, e1, c1, q1, e2, c1, q1, 1, 10, 1, 10, "S"},       // address
        {3, e1, c1, q1, e1, c2, q1, 1, 10, 1, 10, "S"},       // chamber
        {4, e1, c1, q1, e1, c1, q2, 1, 10, 1, 10, "S"},       // pallet
        {5, e1, c1, q1, nulo, nulo, nulo, 1, 10, 1, 10, "N"}, // missing ids are no difference
        {6, e1, c1, q1, e1, c1, q1, 1, 10, 1, 9, "S"},        // weight only
        {7, nulo, nulo, nulo, e2, c2, q2, 0, 0, 1, 6, "S"},   // found, not in stock: no chamber
        {8, e2, c2, q2, e2, c2, q2, 0, 0, 0, 0, "-"},         // no weight at all: dropped
    };
    // The rows go straight into the comparison table instead of through the screen's fill, so the
    // statements are tested on exactly these values. The count number is fixed at 1 and must match
    // the one bound when the statements are opened.
    for (const Linha& l : linhas) {
        const qlonglong seq = produto(l.produto);
        sudo(QStringLiteral("insert into orvex_pcp.temp_contagem_endereco_pallet (id_inventario, numero_contagem,"
                            " sequencial_produto, codigo_almoxarifado, id_end_almoxarifado_estoque, id_camara_estoque,"
                            " id_pallet_estoque, id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem,"
                            " volume_estoque, peso_estoque, volume_contagem, peso_contagem, realizar_contagem_pallet,"
                            " realizar_contagem_endereco) values ($1, 1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12,"
                            " $13, 1, 1)"),
             {id, seq, almox, l.endE, l.camE, l.palE, l.endC, l.camC, l.palC, l.volE, l.pesoE, l.volC, l.pesoC});
    }
    // Opens one statement on the hand-made rows. For the chamber, 0 means no filter, -1 the lines
    // without a stock chamber, and another value that chamber's id. Divergence 0 keeps the
    // differing lines, 1 the equal ones, 2 both; -1 means the statement has no such parameter.
    // Within this test the name hides the fixture's abre, which opens the detail form.
    const auto abre = [&](const QString& sql, double camara, int divergencia) {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setSql(sql);
        q->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(id);
        q->paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(1);
        // Not every statement filters by chamber, so the parameter is bound only where the SQL
        // text names it.
        if (sql.contains(QLatin1String(":ID_CAMARA")))
            q->paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(camara);
        if (divergencia >= 0)
            q->paramByName(QStringLiteral("DIVERGENCIA")).setAsInteger(divergencia);
        q->open();
        return q;
    };
    // Reduces a result to its sorted product numbers: the sequence modulo 100 gives back the
    // number in the row table. A null value takes every row. The sort is textual, which is right
    // here because the numbers have a single digit.
    const auto produtos = [&](db::Query& q, const char* campo, const char* valor) {
        QStringList l;
        for (int r = 0; r < q.recordCount(); ++r)
            if (!valor
                || q.valueAt(r, q.fieldByName(QString::fromLatin1(campo)).index()).toString()
                    == QString::fromUtf8(valor))
                l << QString::number(
                    q.valueAt(r, q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).index()).toLongLong() % 100);
        std::sort(l.begin(), l.end());
        return l.join(QLatin1Char(',')).toStdString();
    };

    // Every line with its flag; then the radio group's filters and the chambers.
    auto todas = abre(sqlp::Q_Contagem(), 0, 2);
    // Product 8 must be in neither this list nor the next, since its line has no weight on either
    // side.
    EXPECT_EQ(produtos(*todas, "DIFERENCA", "N"), "1,5");
    EXPECT_EQ(produtos(*todas, "DIFERENCA", "S"), "2,3,4,6,7");
    EXPECT_EQ(produtos(*abre(sqlp::Q_Contagem(), 0, 0), nullptr, nullptr), "2,3,4,6,7");
    EXPECT_EQ(produtos(*abre(sqlp::Q_Contagem(), 0, 1), nullptr, nullptr), "1,5");
    // Only product 7 has no stock chamber, although it was counted in c2.
    EXPECT_EQ(produtos(*abre(sqlp::Q_Contagem(), -1, 2), nullptr, nullptr), "7");
    // The chamber filter looks at the stock side: product 3 was counted in c2 but is kept in c1 by
    // the stock, so it is listed here.
    EXPECT_EQ(produtos(*abre(sqlp::Q_Contagem(), c1, 2), nullptr, nullptr), "1,2,3,4,5,6");
    // Nothing is left for c2: product 7 is there only by its count, and product 8, whose stock
    // place is in c2, was dropped for having no weight.
    EXPECT_EQ(produtos(*abre(sqlp::Q_Contagem(), c2, 2), nullptr, nullptr), "");
    EXPECT_EQ(todas
                  ->valueAt(linhaDe(*todas, b * 100 + 7),
                            todas->fieldByName(QStringLiteral("DESCRICAO_ENDERECO_ESTOQUE")).index())
                  .toString(),
              QStringLiteral("SEM ENDEREÇO INFORMADO"));

    // By pallet: a missing counted place takes the stock one; "Sim" / "Não".
    auto pallets = abre(sqlp::Q_ProdutoPallet(), 0, -1);
    EXPECT_EQ(produtos(*pallets, "DIFERENCA", "Não"), "1,5");
    EXPECT_EQ(produtos(*pallets, "DIFERENCA", "Sim"), "2,3,4,6,7");
    const int r7 = linhaDe(*pallets, b * 100 + 7);
    // linhaDe returns -1 when the product has no line, and the reads below need a real row.
    ASSERT_GE(r7, 0);
    // The fallback goes one way only: product 7 has a counted address, chamber and pallet, yet
    // none of them may appear as its stock place.
    for (const char* f : {"ID_END_ALMOXARIFADO_ESTOQUE", "ID_CAMARA_ESTOQUE", "ID_PALLET_ESTOQUE", "BUSCA"})
        EXPECT_EQ(pallets->valueAt(r7, pallets->fieldByName(QString::fromLatin1(f)).index()).toInt(), 0) << f;

    // Chambers: the line without one first.
    auto camaras = abre(sqlp::Q_Camaras(), 0, -1);
    // Three entries are expected, so c2 gets a tab even though the filter above finds no line for
    // it.
    ASSERT_EQ(camaras->recordCount(), 3);
    EXPECT_EQ(camaras->valueAt(0, camaras->fieldByName(QStringLiteral("DESCRICAO_CAMARA")).index()).toString(),
              QStringLiteral("SEM CÂMARA"));
    // The entry without a chamber carries -1, the same value that selects those lines in the
    // comparison statement above.
    EXPECT_EQ(camaras->valueAt(0, camaras->fieldByName(QStringLiteral("CODIGO_CAMARA")).index()).toInt(), -1);
    // TABINDEX counts from zero, so the last of three entries has 2.
    EXPECT_EQ(camaras->valueAt(2, camaras->fieldByName(QStringLiteral("TABINDEX")).index()).toInt(), 2);

    // The finalize check works by place: the stock side only with address
    // counting; here every divergent place counts.
    EXPECT_EQ(abre(sqlp::Q_VerificaDivergencia(), 0, -1)->recordCount(), 5);
}

// ---------------------------------------------------------------- screen

TEST_F(FechamentoProdutoTest, CountOneShowsEachChamberOnItsTabAndTheRadioGroupChoosesTheLines)
{
    const Cena s = cena(1, 1, 1);
    tela(s.id, [&](Tela& t) {
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Fechamento Contagem por Endereço Almoxarifado"));
        EXPECT_EQ(t.Lbl_Inventario->text(), QStringLiteral("%1 - Operação %2").arg(s.id).arg(b * 10 + 1));
        // The tab without a chamber is there because of box z: the stock keeps it at a4, outside
        // the inventory, but it was counted at a1. The other two tabs are c1 and c2.
        ASSERT_EQ(t.TabC_Camara->count(), 3);
        EXPECT_EQ(t.TabC_Camara->tabText(0), QStringLiteral("SEM CÂMARA"));
        EXPECT_EQ(t.TabC_Camara->tabText(1), QStringLiteral("Câmara %1").arg(s.c1));
        // The first tab is the boxes found where the stock has none.
        EXPECT_EQ(t.V_IdCamara, -1);
        // This is box z: no volume in stock within the inventory and one counted.
        EXPECT_EQ(linhas(*t.Q_Contagem), "11/0/1/S");
        clicaAba(t.TabC_Camara, 1);
        // The screen opens on the divergent lines, so c1 shows only x2, in stock but not found. x1
        // is on the same pallet and was found, so it is left out until the radio group changes.
        EXPECT_EQ(linhas(*t.Q_Contagem), "11/1/0/S");
        clicaRadio(t, 1);
        EXPECT_EQ(linhas(*t.Q_Contagem), "11/1/1/N");
        clicaAba(t.TabC_Camara, 2);
        // Product X has two lines because pallet counting separates x3, on p2, from the loose x5;
        // the third line is y1. The radio choice made on the previous tab still applies here.
        EXPECT_EQ(linhas(*t.Q_Contagem), "11/1/1/N 11/1/1/N 12/1/1/N");
        ui::DataGrid& g = *t.cxGrid_ContagemProduto;
        EXPECT_EQ(g.footerText(g.columnByField(QStringLiteral("VOLUME_ESTOQUE"))->index()), QStringLiteral("3"));
        // The sum of x3, x5 and y1: 5 + 4 + 7 = 16 kg, shown with a decimal comma and three
        // places.
        EXPECT_EQ(g.footerText(g.columnByField(QStringLiteral("PESO_ESTOQUE"))->index()), QStringLiteral("16,000"));
        EXPECT_TRUE(g.columnByField(QStringLiteral("ID_PALLET_ESTOQUE"))->isVisible());
        // Pallet counting at count 1 of a counting operation: nothing to mark.
        EXPECT_FALSE(g.columnByField(QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM"))->isVisible());
        EXPECT_FALSE(t.Pnl_Right->isVisible());
        EXPECT_FALSE(t.SpB_LiberaProximaContagem->isVisible());
        EXPECT_TRUE(t.SpB_Finalizar->isEnabled());
        clica(t.B_Sair);
    });
}

// An address closing at count 1 whose station also wrote pallet totals: each
// box counts once in the lines and footers, not the pallet's total per line.
TEST_F(FechamentoProdutoTest, AddressCountOneCountsEachBoxOnce)
{
    const Cena s = cena(1, 0, 1);
    // The pallet total hangs from the inventory's address row, not from the address itself, so the
    // id of the row for a2 is looked up first.
    const qlonglong ie = scalar(QStringLiteral("select id_inventario_endereco from orvex_pcp.inventario_endereco"
                                               " where id_inventario = $1 and id_endereco_almoxarifado = $2"),
                                {s.id, s.a2})
                             .toLongLong();
    // The total of 14 volumes and 70 kg is deliberately far from the single 5 kg box that the
    // scene has on p2, so a line that took it up would be plain to see.
    const qlonglong cp =
        sudoScalar(QStringLiteral("insert into orvex_pcp.inventario_contagem_pallet (id_inventario_endereco,"
                                  " numero_contagem, id_pallet, volume, peso) values ($1, 1, $2, 14, 70)"
                                  " returning id_inventario_contagem_pallet"),
                   {ie, s.p2})
            .toLongLong();
    // Ties the total to x3's count row, the only one that box has in this scene, as a station
    // writing pallet totals would.
    sudo(QStringLiteral("update orvex_pcp.inventario_contagem set id_inventario_contagem_pallet = $2"
                        " where id_lote_entrada = $1"),
         {s.x3, cp});
    tela(s.id, [&](Tela& t) {
        clicaRadio(t, 1);
        clicaAba(t.TabC_Camara, 2);
        // Without pallet counting, x3 and x5 share one line at a2: two boxes in stock and two
        // counted, not 14 from the linked total.
        EXPECT_EQ(linhas(*t.Q_Contagem), "11/2/2/N 12/1/1/N");
        ui::DataGrid& g = *t.cxGrid_ContagemProduto;
        // The footer adds the lines shown, 2 + 1 = 3, so a pallet total slipping into one line
        // would show here too.
        EXPECT_EQ(g.footerText(g.columnByField(QStringLiteral("VOLUME_CONTAGEM"))->index()), QStringLiteral("3"));
        EXPECT_EQ(g.footerText(g.columnByField(QStringLiteral("VOLUME_ESTOQUE"))->index()), QStringLiteral("3"));
        clica(t.B_Sair);
    });
}

// Pallet correction: every line listed (no radio group); a product line's
// mark reaches only its chamber's and pallet's rows.
TEST_F(FechamentoProdutoTest, PalletCorrectionListsEveryLineAndMarksOnlyThePallet)
{
    const Cena s = cena(2, 1, 1, QStringLiteral("P"));
    tela(s.id, [&](Tela& t) {
        EXPECT_TRUE(t.RdgTipoContagem->isHidden());
        clicaAba(t.TabC_Camara, 1);
        // Both boxes of p1 are listed at once, the missing x2 and the found x1, because there is
        // no divergence filter to hide the equal line.
        EXPECT_EQ(linhas(*t.Q_Contagem), "21/1/0/S 21/1/1/N");
        ui::DataGrid& g = *t.cxGrid_ContagemProduto;
        EXPECT_TRUE(g.columnByField(QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM"))->isVisible());
        EXPECT_TRUE(g.columnByField(QStringLiteral("DATA_PRODUCAO"))->isVisible());
        EXPECT_TRUE(t.Pnl_Right->isVisible());
        // The click is on the line of the missing x2; the line is found by its counted volume of
        // 0, since both lines have the same product and pallet.
        clicaMarca(g, linhaDe(*t.Q_Contagem, s.x, "VOLUME_CONTAGEM", 0));
        // The two marked rows are x1 and x2. x3 is of the same product but on p2 in the other
        // chamber, and stays unmarked.
        EXPECT_EQ(marcadas(s.id), 2);
        EXPECT_EQ(marcadas(s.id, QStringLiteral("t.id_pallet_estoque = %1").arg(s.p1)), 2);
        clica(t.b_DesmarcarTodos);
        EXPECT_EQ(marcadas(s.id), 0);
        clica(t.b_SelecionarTodos);
        // Select all reaches the open chamber tab only: the scene has six boxes, but just the two
        // on p1 are marked.
        EXPECT_EQ(marcadas(s.id), 2);
        EXPECT_EQ(marcadas(s.id, QStringLiteral("t.id_pallet_estoque = %1").arg(s.p1)), 2);
        clica(t.B_Sair);
    });
}

// Counting by address: a product line's mark reaches every place of the
// product; invert twice comes back; finishing with divergences is allowed
// when one count is foreseen and adjusts the stock to the marked count.
TEST_F(FechamentoProdutoTest, AddressCountMarksEveryPlaceOfTheProductAndFinishesWithOneCount)
{
    const Cena s = cena(3, 0, 1);
    tela(s.id, [&](Tela& t) {
        ui::DataGrid& g = *t.cxGrid_ContagemProduto;
        EXPECT_TRUE(g.columnByField(QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM"))->isVisible());
        // The pallet column follows the operation: this scene counts by address without pallets,
        // so it is hidden.
        EXPECT_FALSE(g.columnByField(QStringLiteral("ID_PALLET_ESTOQUE"))->isVisible());
        clicaAba(t.TabC_Camara, 1);
        // x1 and x2 form one line here, two in stock and one counted, where pallet counting gave
        // one line for each.
        EXPECT_EQ(linhas(*t.Q_Contagem), "31/2/1/S");
        clicaMarca(g, 0);
        // The five rows are x1, x2, x3, x5 and z: every row of product X, whatever its chamber,
        // including the box found away from its stock place.
        EXPECT_EQ(marcadas(s.id), 5);
        EXPECT_EQ(marcadas(s.id, QStringLiteral("t.sequencial_produto = %1").arg(s.y)), 0);
        // Inverting works through the lines of the open tab. X's line clears all five rows, while
        // y1 has its line on the other tab and is not switched on, so the total is zero.
        clica(t.b_InverterSelecao);
        EXPECT_EQ(marcadas(s.id), 0);
        // The grid is checked as well as the table, so a display left behind by the stored marks
        // makes the test fail.
        EXPECT_FALSE(g.isChecked(0, g.columnByField(QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM"))->index()));
        clica(t.b_InverterSelecao);
        EXPECT_EQ(marcadas(s.id), 5);
        EXPECT_TRUE(g.isChecked(0, g.columnByField(QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM"))->index()));

        // Both messages must be queued before the click, because the boxes open while it is being
        // handled. A successful finish closes the screen, so no click on B_Sair follows.
        seam->expectMessage(
            QStringLiteral("Deseja finalizar a contagem de Produtos?\r\rObs: \"O estoque será ajustado de "
                           "acordo com as etiquetas lidas\".\rEste processo poderá demorar alguns minutos ..."),
            ui::mrYes);
        seam->expectMessage(
            QStringLiteral("Finalizado com sucesso o processo de Contagem de estoque para este Inventário!"));
        clica(t.SpB_Finalizar);
    });
    EXPECT_EQ(
        scalar(QStringLiteral("select situacao from orvex_pcp.inventario where id_inventario = $1"), {s.id}).toInt(),
        2);
    // x2, marked and not found, is written off; the counted boxes stay.
    EXPECT_EQ(scalar(QStringLiteral("select cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1"), {s.x2})
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1"), {s.x1})
                  .toInt(),
              0);

    // Viewing the finished closing: nothing to mark or run.
    tela(
        s.id,
        [&](Tela& t) {
            EXPECT_FALSE(t.Pnl_Right->isVisible());
            EXPECT_FALSE(t.SpB_Finalizar->isEnabled());
            EXPECT_FALSE(t.SpB_LiberaProximaContagem->isVisible());
            clica(t.B_Sair);
        },
        true);
}

// Two counts foreseen: release of count 2, then the pallet grid at count 2
// with the labels under each pallet line, marks of a line without pallet,
// invert, and choosing counts with the selector.
TEST_F(FechamentoProdutoTest, SecondCountComparesPalletByPalletAndTheSelectorRefillsOnlyOnChange)
{
    const Cena s = cena(4, 1, 1, QStringLiteral("C"), 2);
    tela(s.id, [&](Tela& t) {
        // Release is offered because two counts are foreseen; with a single one, as in the first
        // screen test, the button is hidden.
        EXPECT_TRUE(t.SpB_LiberaProximaContagem->isVisible());
        EXPECT_TRUE(t.SpB_LiberaProximaContagem->isEnabled());
        seam->expectMessage(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"), ui::mrYes);
        clica(t.SpB_LiberaProximaContagem);
    });
    // No row asked for re-addressing, so the release raised no second question and the new count
    // carries 0.
    EXPECT_EQ(
        scalar(QStringLiteral("select reenderecar from orvex_pcp.controle_contagem_inventario where id_inventario = $1"
                              " and numero_contagem_liberada = 2"),
               {s.id})
            .toInt(),
        0);
    // Count 2 finds the same boxes as count 1 except z, so x2 is still missing and nothing is left
    // without a stock chamber.
    conta(s.ipx, s.x1, s.a1, s.p1, 2);
    conta(s.ipx, s.x3, s.a2, s.p2, 2);
    conta(s.ipx, s.x5, s.a2, QVariant(), 2);
    conta(s.ipy, s.y1, s.a2, QVariant(), 2);

    tela(s.id, [&](Tela& t) {
        EXPECT_EQ(t.SpinEditContagem->value(), 2);
        EXPECT_FALSE(t.cxGrid_ContagemProduto->isVisible());
        EXPECT_TRUE(t.cxGrid_ContagemEndereco->isVisible());
        EXPECT_TRUE(t.RdgTipoContagem->isHidden());
        // With z not counted there is no tab without a chamber: index 0 is now c1 and index 1 is
        // c2, one less than in the scenes at count 1.
        ASSERT_EQ(t.TabC_Camara->count(), 2);
        EXPECT_EQ(t.V_IdCamara, s.c1);
        // From count 2 the line is the whole pallet: p1 holds x1 and x2 in stock and only x1 was
        // counted.
        EXPECT_EQ(linhas(*t.Q_ProdutoPallet), "41/2/1/Sim");
        clicaAba(t.TabC_Camara, 1);
        EXPECT_EQ(linhas(*t.Q_ProdutoPallet), "41/1/1/Não 41/1/1/Não 42/1/1/Não");
        ui::DataGrid& g = *t.cxGrid_ContagemEndereco;
        const int palete = linhaDe(*t.Q_ProdutoPallet, s.x, "ID_PALLET_ESTOQUE", s.p2);
        ASSERT_GE(palete, 0);
        // Only x3 is on p2, so one label row hangs under that line.
        EXPECT_EQ(g.detailRows(palete).size(), 1);
        // The loose box's line marks only rows without a pallet there.
        clicaMarca(g, linhaDe(*t.Q_ProdutoPallet, s.x, "ID_PALLET_ESTOQUE", 0));
        // Two rows for one box: the table keeps x5 once for count 1 and once for count 2, and the
        // mark reaches both.
        EXPECT_EQ(marcadas(s.id), 2);
        EXPECT_EQ(marcadas(s.id, QStringLiteral("t.id_lote_entrada <> %1").arg(s.x5)), 0);
        clica(t.b_InverterSelecao);
        EXPECT_EQ(marcadas(s.id, QStringLiteral("t.id_lote_entrada = %1").arg(s.x5)), 0);
        // Inverting on the c2 tab clears x5 and marks x3 and y1, each in both counts: 2 x 2 = 4
        // rows.
        EXPECT_EQ(marcadas(s.id), 4);
        clica(t.b_InverterSelecao);
        EXPECT_EQ(marcadas(s.id), 2);
        EXPECT_EQ(marcadas(s.id, QStringLiteral("t.id_lote_entrada = %1").arg(s.x5)), 2);

        // The same count typed again refills nothing; another count does (a
        // refill rewrites only the rows whose values changed: the stock weighs
        // one box anew meanwhile).
        const auto ids = [&](int n) {
            return scalar(QStringLiteral("select string_agg(id_temp_contagem_endereco_pallet || ':' || peso_estoque,"
                                         " ',' order by 1)"
                                         " from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = $1"
                                         " and numero_contagem = $2"),
                          {s.id, n})
                .toString();
        };
        const QString dois = ids(2), um = ids(1);
        // Types as a user does: Ctrl+A selects the old number so that the new one replaces it, and
        // Return commits it.
        const auto digita = [&](const char* n) {
            t.SpinEditContagem->setFocus();
            QTest::keyClick(t.SpinEditContagem, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(t.SpinEditContagem, QString::fromLatin1(n));
            QTest::keyClick(t.SpinEditContagem, Qt::Key_Return);
        };
        digita("2");
        EXPECT_EQ(ids(2), dois);
        EXPECT_EQ(ids(1), um);
        // x5 goes from 4 to 5 kg in the stock, which gives the coming refill a value to change.
        // The check that follows shows that the stock update alone leaves the comparison as it
        // was.
        sudo(QStringLiteral("update orvex_pcp.lote_entrada set peso = peso + 1 where id_lote_entrada = $1"), {s.x5});
        EXPECT_EQ(ids(1), um);
        digita("1");
        EXPECT_EQ(t.SpinEditContagem->value(), 1);
        EXPECT_NE(ids(1), um);
        // Going back to count 1 swaps the grids again, and with count 2 already made the finish is
        // disabled there.
        EXPECT_TRUE(t.cxGrid_ContagemProduto->isVisible());
        EXPECT_FALSE(t.cxGrid_ContagemEndereco->isVisible());
        EXPECT_FALSE(t.SpB_Finalizar->isEnabled());
        clica(t.B_Sair);
    });
}

// Releasing: re-addressing asks first (No releases nothing, Yes sends the
// flag); no count made refuses; another desktop's change refuses.
TEST_F(FechamentoProdutoTest, ReleaseAsksForReaddressingAndRefusesWhatItCannotDo)
{
    const Cena s = cena(5, 1, 1, QStringLiteral("C"), 3);
    // The scene has already released count 1, so this starts at 1 and a successful release makes
    // it 2.
    const auto liberadas = [&] {
        return count(
            QStringLiteral("select count(*) from orvex_pcp.controle_contagem_inventario where id_inventario = $1"),
            {s.id});
    };
    tela(s.id, [&](Tela& t) {
        // The flag is set with the screen open because the opening is what fills the comparison
        // table; before that there would be no row to update.
        sudo(QStringLiteral(
                 "update orvex_pcp.temp_contagem_endereco_pallet set reenderecar = 1 where id_lote_entrada = $1"),
             {s.x1});
        seam->expectMessage(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Os Pallets selecionados serão reendereçados. Confirma?"), ui::mrNo);
        clica(t.SpB_LiberaProximaContagem);
        EXPECT_EQ(liberadas(), 1);
        EXPECT_TRUE(t.isVisible());

        // Another desktop finishes it meanwhile.
        admin(QStringLiteral("update orvex_pcp.inventario set situacao = 2 where id_inventario = %1").arg(s.id));
        // Both questions are still asked, because the change made by the other desktop is only
        // noticed when the release is carried out.
        seam->expectMessage(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Os Pallets selecionados serão reendereçados. Confirma?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("alterado por outro usuário"));
        clica(t.SpB_LiberaProximaContagem);
        EXPECT_EQ(liberadas(), 1);
        // Puts the inventory back to started, otherwise the last attempt would be refused as well.
        admin(QStringLiteral("update orvex_pcp.inventario set situacao = 1 where id_inventario = %1").arg(s.id));

        seam->expectMessage(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Os Pallets selecionados serão reendereçados. Confirma?"), ui::mrYes);
        clica(t.SpB_LiberaProximaContagem);
    });
    // The Yes to re-addressing has to arrive in the row of the newly released count.
    EXPECT_EQ(
        scalar(QStringLiteral("select reenderecar from orvex_pcp.controle_contagem_inventario where id_inventario = $1"
                              " and numero_contagem_liberada = 2"),
               {s.id})
            .toInt(),
        1);

    // Count 2 released, nothing counted in it yet.
    tela(s.id, [&](Tela& t) {
        EXPECT_FALSE(t.SpB_Finalizar->isEnabled());
        // The release button can still be pressed at this point; the refusal comes as a message,
        // with no confirmation question before it.
        seam->expectMessage(
            QStringLiteral("Atenção! Não é possível Liberar Próxima Contagem para esse Inventário pois não "
                           "foi realizado nenhuma contagem ainda. Por favor verifique!"));
        clica(t.SpB_LiberaProximaContagem);
        EXPECT_EQ(liberadas(), 2);
        clica(t.B_Sair);
    });
}

// Three counts foreseen: divergent places block finishing until the third
// count is made; the finish then adjusts the stock to count 3.
TEST_F(FechamentoProdutoTest, DivergenceBlocksFinishingWhileCountsRemainAndTheFinishUsesTheChosenCount)
{
    const Cena s = cena(6, 1, 1, QStringLiteral("C"), 3);
    libera(s.id, 2);
    // Count 2 finds x1 alone, so x2, x3, x5 and y1 all diverge.
    conta(s.ipx, s.x1, s.a1, s.p1, 2);
    tela(s.id, [&](Tela& t) {
        // The button does not reflect the divergences; they are checked when it is clicked.
        EXPECT_TRUE(t.SpB_Finalizar->isEnabled());
        seam->expectMessage(QStringLiteral("Atenção! Não é permitido finalizar o Inventário com Contagens Divergentes! "
                                           "Realize a liberação da Próxima Contagem!"));
        clica(t.SpB_Finalizar);
        EXPECT_TRUE(t.isVisible());
        clica(t.B_Sair);
    });
    EXPECT_EQ(
        scalar(QStringLiteral("select situacao from orvex_pcp.inventario where id_inventario = $1"), {s.id}).toInt(),
        1);

    // Count 3 finds every box but x1.
    libera(s.id, 3);
    conta(s.ipx, s.x2, s.a1, s.p1, 3);
    conta(s.ipx, s.x3, s.a2, s.p2, 3);
    conta(s.ipx, s.x5, s.a2, QVariant(), 3);
    conta(s.ipy, s.y1, s.a2, QVariant(), 3);
    tela(s.id, [&](Tela& t) {
        EXPECT_EQ(t.SpinEditContagem->value(), 3);
        // Select all marks just the open chamber, so it is clicked once on the first tab and again
        // on the second before finishing.
        clica(t.b_SelecionarTodos);
        clicaAba(t.TabC_Camara, 1);
        clica(t.b_SelecionarTodos);
        // x1 diverges now, yet the finish goes ahead because all three foreseen counts have been
        // made.
        seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(
            QStringLiteral("Finalizado com sucesso o processo de Contagem de estoque para este Inventário!"));
        clica(t.SpB_Finalizar);
    });
    EXPECT_EQ(
        scalar(QStringLiteral("select situacao from orvex_pcp.inventario where id_inventario = $1"), {s.id}).toInt(),
        2);
    // x1 was found in counts 1 and 2 but not in 3, and x2 only in 3. Writing off x1 and keeping x2
    // proves that count 3 alone decides; using an earlier count would give the opposite result.
    EXPECT_EQ(scalar(QStringLiteral("select cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1"), {s.x1})
                  .toInt(),
              1);
    EXPECT_EQ(scalar(QStringLiteral("select cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1"), {s.x2})
                  .toInt(),
              0);
}

// Not a check: with INV_GRAB_DIR set, saves pictures of the screen at count 1
// and 2, product and pallet grids, each chamber tab.
TEST_F(FechamentoProdutoTest, Fotos)
{
    const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
    // Skipped unless a folder is given, so an ordinary run writes no pictures.
    if (dir.isEmpty())
        GTEST_SKIP() << "INV_GRAB_DIR not set";
    // Takes one picture per chamber tab at a fixed window size, which keeps the images comparable
    // between runs, and then closes the screen.
    const auto abas = [&](Tela& t, const QString& nome) {
        t.resize(1280, 720);
        // A screen with no chamber tabs still gives one picture, numbered 0; the check inside the
        // loop then avoids clicking a tab that does not exist.
        for (int i = 0; i < std::max(1, t.TabC_Camara->count()); ++i) {
            if (t.TabC_Camara->count() > 0)
                clicaAba(t.TabC_Camara, i);
            // Opens the first pallet line so that the labels beneath it are in the picture.
            if (t.cxGrid_ContagemEndereco->isVisible() && t.Q_ProdutoPallet->recordCount() > 0)
                t.cxGrid_ContagemEndereco->setMasterExpanded(0, true);
            t.grab().save(dir + QStringLiteral("/fechamento-produto-%1-%2.png").arg(nome).arg(i));
        }
        clica(t.B_Sair);
    };
    const Cena p = cena(7, 1, 1, QStringLiteral("P"), 2);
    tela(p.id, [&](Tela& t) { abas(t, QStringLiteral("correcao-pallet-c1")); });
    const Cena e = cena(8, 0, 1, QStringLiteral("C"), 1);
    tela(e.id, [&](Tela& t) { abas(t, QStringLiteral("endereco-c1")); });
    const Cena c = cena(9, 1, 1, QStringLiteral("C"), 2);
    tela(c.id, [&](Tela& t) { abas(t, QStringLiteral("pallet-c1")); });
    // The same scene goes on to count 2, with x2 and x5 left uncounted, to show the pallet grid
    // with divergences.
    libera(c.id, 2);
    conta(c.ipx, c.x1, c.a1, c.p1, 2);
    conta(c.ipx, c.x3, c.a2, c.p2, 2);
    conta(c.ipy, c.y1, c.a2, QVariant(), 2);
    tela(c.id, [&](Tela& t) { abas(t, QStringLiteral("pallet-c2")); });
}

} // namespace

// The screen follows the language switch: its title of this opening, its
// buttons and every column and band title of both lists, and back.
TEST_F(FechamentoProdutoTest, TelaSegueOIdioma)
{
    const Cena s = cena(1, 0, 1);
    core::LanguageDispatcher& idioma = *dataModule->siLangDispatcher_Main;
    // The dispatcher belongs to the shared data module and outlives this screen, so the guard puts
    // language 1 back even when an assertion leaves the test early.
    const auto volta = qScopeGuard([&] { idioma.setActiveLanguage(1); });
    tela(s.id, [&](Tela& t) {
        // Reads both grids, including the one hidden at this count, columns first and then bands.
        // Empty titles are dropped because there is nothing in them to translate.
        auto titulos = [&] {
            QStringList out;
            for (ui::DataGrid* g : {t.cxGrid_ContagemProduto, t.cxGrid_ContagemEndereco}) {
                for (int i = 0; i < g->columnCount(); ++i)
                    out << g->column(i).title();
                for (int i = 0; i < g->master().bandCount(); ++i)
                    out << g->master().band(i).title();
            }
            out.removeAll(QString());
            return out;
        };
        const QStringList portugues = titulos();
        // An empty list would make the comparisons below pass without checking anything.
        ASSERT_FALSE(portugues.isEmpty());
        idioma.setActiveLanguage(3);
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Count Closing by Storeroom Address"));
        EXPECT_EQ(t.SpB_Finalizar->text(), QStringLiteral("&Finish"));
        EXPECT_EQ(t.SpB_LiberaProximaContagem->text(), QStringLiteral("&Release Next Count"));
        QStringList esperados;
        // A title without a translation is expected unchanged, which keeps both lists the same
        // length; the loop further down then names each title that lacks one.
        for (const QString& pt : portugues)
            esperados << (inventario::traducoes().contains(pt) ? inventario::traducoes().text(pt, 3) : pt);
        EXPECT_EQ(titulos(), esperados);
        for (const QString& pt : portugues)
            EXPECT_TRUE(inventario::traducoes().contains(pt)) << "untranslated column: " << pt.toStdString();
        idioma.setActiveLanguage(1);
        // The title depends on how the screen was opened, so it is checked after the switch back
        // too.
        EXPECT_EQ(t.windowTitle(), QStringLiteral("Fechamento Contagem por Endereço Almoxarifado"));
        EXPECT_EQ(titulos(), portugues);
        clica(t.B_Sair);
    });
}
