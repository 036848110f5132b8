// The closing by product, address or pallet and its marks: what the screen
// shows is what is stored, another desktop's opening keeps them, a finish
// applies what the screen shows or refuses, says when it will adjust nothing,
// and a finished inventory is viewed as its finish left it.

#include "FechamentoProdutoFixture.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

namespace {

const QString Atualizar = QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM");

// Answers like the scripted seam and notes whether the window on top showed a
// processing note when the finish's success was told.
class NotaNaTela : public testsupport::ScriptedInteraction {
public:
    int messageBox(const QString& text, const QString& caption, ui::MsgIcon icon, ui::MsgButtons buttons,
                   QWidget* parent) override
    {
        if (text.startsWith(QStringLiteral("Finalizado com sucesso")) && tela) {
            const auto* nota = tela->findChild<QLabel*>(QStringLiteral("BusyNote"));
            notaVista = nota && nota->isVisible();
        }
        return ScriptedInteraction::messageBox(text, caption, icon, buttons, parent);
    }
    QWidget* tela = nullptr; // not owned
    bool notaVista = false;
};

class FechamentoProdutoMarcasTest : public FechamentoProdutoFixture {
protected:
    int situacao(qlonglong id)
    {
        return scalar(QStringLiteral("select situacao from orvex_pcp.inventario where id_inventario = $1"), {id})
            .toInt();
    }
    int cancelado(qlonglong lote)
    {
        return scalar(QStringLiteral("select cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1"), {lote})
            .toInt();
    }
    // Whether every line of the product shows the mark (-1 none, 1 all, 0 some).
    static int marcasDoProduto(ui::DataGrid& g, const db::Query& q, qlonglong produto)
    {
        const int col = g.columnByField(Atualizar)->index();
        int sim = 0, nao = 0;
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.valueAt(r, q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).index()).toLongLong() == produto)
                (g.isChecked(r, col) ? sim : nao)++;
        return sim > 0 && nao == 0 ? 1 : sim == 0 ? -1 : 0;
    }
};

// One mark reaches every row of the product's pallet: every line of it shows
// the mark, not only the one clicked.
TEST_F(FechamentoProdutoMarcasTest, AMarkShowsOnEveryLineItReached)
{
    const Cena s = cena(1, 1, 1, QStringLiteral("P"));
    tela(s.id, [&](Tela& t) {
        clicaAba(t.TabC_Camara, 1);
        ui::DataGrid& g = *t.cxGrid_ContagemProduto;
        ASSERT_EQ(linhas(*t.Q_Contagem), "11/1/0/S 11/1/1/N");
        clicaMarca(g, linhaDe(*t.Q_Contagem, s.x, "VOLUME_CONTAGEM", 0));
        EXPECT_EQ(marcadas(s.id), 2);
        EXPECT_EQ(marcasDoProduto(g, *t.Q_Contagem, s.x), 1) << "both lines of pallet p1 are marked in the database";
        clicaMarca(g, linhaDe(*t.Q_Contagem, s.x, "VOLUME_CONTAGEM", 1));
        EXPECT_EQ(marcadas(s.id), 0);
        EXPECT_EQ(marcasDoProduto(g, *t.Q_Contagem, s.x), -1);
        clica(t.B_Sair);
    });
}

// Another desktop opening the same closing refills the comparison: the marks
// made here survive it and the finish applies them, with the processing note
// on the closing screen. Viewed afterwards, the closing shows the lines and
// marks the finish applied, read-only.
TEST_F(FechamentoProdutoMarcasTest, MarksSurviveAnotherOpeningAndTheFinishedClosingShowsThem)
{
    const Cena s = cena(2, 0, 1);
    seam.reset();
    auto vigia = std::make_unique<NotaNaTela>();
    NotaNaTela* nota = vigia.get();
    seam = std::move(vigia);
    tela(s.id, [&](Tela& t) {
        nota->tela = &t;
        clicaAba(t.TabC_Camara, 1);
        ASSERT_EQ(linhas(*t.Q_Contagem), "21/2/1/S");
        clicaMarca(*t.cxGrid_ContagemProduto, 0);
        ASSERT_EQ(marcadas(s.id), 5);
        admin(QStringLiteral("select pkg_inventario.gera_temp_contagem_endereco(%1, 1)").arg(s.id));
        EXPECT_EQ(marcadas(s.id), 5) << "the other desktop's fill kept the marks";
        seam->expectMessage(QStringLiteral("O estoque será ajustado"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso o processo de Contagem de estoque"));
        clica(t.SpB_Finalizar);
    });
    EXPECT_TRUE(nota->notaVista) << "the processing note is on the screen the user looks at";
    EXPECT_EQ(situacao(s.id), 2);
    EXPECT_EQ(cancelado(s.x2), 1) << "the marked box not found is written off";

    tela(
        s.id,
        [&](Tela& t) {
            clicaAba(t.TabC_Camara, 1);
            EXPECT_EQ(linhas(*t.Q_Contagem), "21/2/1/S") << "the comparison as the finish saw it";
            ui::DataGrid& g = *t.cxGrid_ContagemProduto;
            ASSERT_TRUE(g.columnByField(Atualizar)->isVisible());
            EXPECT_EQ(marcasDoProduto(g, *t.Q_Contagem, s.x), 1);
            clicaMarca(g, 0);
            EXPECT_EQ(marcadas(s.id), 5) << "read-only";
            EXPECT_FALSE(t.Pnl_Right->isVisible());
            EXPECT_FALSE(t.SpB_Finalizar->isEnabled());
            clica(t.B_Sair);
        },
        true);
}

// Marks changed by another desktop since the lines were read: the finish is
// refused, nothing applied, and the screen shows the stored marks.
TEST_F(FechamentoProdutoMarcasTest, AFinishIsRefusedWhenAnotherDesktopChangedTheMarks)
{
    const Cena s = cena(3, 0, 1);
    tela(s.id, [&](Tela& t) {
        clicaAba(t.TabC_Camara, 1);
        clicaMarca(*t.cxGrid_ContagemProduto, 0);
        ASSERT_EQ(marcadas(s.id), 5);
        admin(QStringLiteral("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 0"
                             " where id_inventario = %1")
                  .arg(s.id));
        seam->expectMessage(QStringLiteral("As marcações desta contagem foram alteradas por outro usuário"));
        clica(t.SpB_Finalizar);
        EXPECT_TRUE(t.isVisible());
        EXPECT_EQ(marcasDoProduto(*t.cxGrid_ContagemProduto, *t.Q_Contagem, s.x), -1);
        clica(t.B_Sair);
    });
    EXPECT_EQ(situacao(s.id), 1);
    EXPECT_EQ(cancelado(s.x2), 0);
}

// Counting by pallet or address adjusts only marked lines. With none marked
// (pallet counting at count 1 offers no marks) the question says that the
// stock will not be adjusted, and it is not.
TEST_F(FechamentoProdutoMarcasTest, AFinishWithNothingMarkedSaysTheStockStaysAsItIs)
{
    struct Caso {
        int k, p, e;
    };
    for (const Caso c : {Caso{4, 1, 1}, Caso{5, 0, 1}, Caso{8, 1, 0}}) {
        SCOPED_TRACE(c.k);
        const Cena s = cena(c.k, c.p, c.e);
        tela(s.id, [&](Tela& t) {
            seam->expectMessage(
                QStringLiteral("Deseja finalizar a contagem de Produtos?\r\rObs: \"Nenhuma linha está marcada "
                               "em Atualizar Conforme Contagem: o estoque NÃO será ajustado\".\rO inventário "
                               "será apenas finalizado."),
                ui::mrYes);
            seam->expectMessage(QStringLiteral("Finalizado com sucesso"));
            clica(t.SpB_Finalizar);
        });
        EXPECT_EQ(situacao(s.id), 2);
        EXPECT_EQ(cancelado(s.x2), 0);
    }
}

// An undo puts every box's blocking back as the finish found it: boxes at the
// inventory's addresses that were free stay free, with no blocking history.
TEST_F(FechamentoProdutoMarcasTest, AnUndoLeavesEachBoxBlockedAsBeforeTheFinish)
{
    const Cena s = cena(6, 0, 1);
    const auto bloqueio = [&] {
        return sudoScalar(
                   QStringLiteral("select string_agg(id_lote_entrada || ':' || bloqueado, ',' order by id_lote_entrada)"
                                  " from orvex_pcp.lote_entrada where codigo_almoxarifado = $1"),
                   {s.almox})
            .toString();
    };
    const QString antes = bloqueio();
    tela(s.id, [&](Tela& t) {
        clicaAba(t.TabC_Camara, 1);
        clicaMarca(*t.cxGrid_ContagemProduto, 0);
        seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Finalizado com sucesso"));
        clica(t.SpB_Finalizar);
    });
    ASSERT_EQ(situacao(s.id), 2);
    abre(s.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Desfeito com sucesso"));
        clica(d.b_desfaz_finaliza);
    });
    EXPECT_EQ(situacao(s.id), 1);
    EXPECT_EQ(bloqueio(), antes);
    EXPECT_EQ(
        sudoScalar(QStringLiteral("select count(*) from orvex_pcp.hist_bloqueio_lote_entrada where id_inventario = $1"),
                   {s.id})
            .toLongLong(),
        0);
}

// A finish the server refuses leaves the screen open and nothing written:
// neither the product row made from a box counted under another product, nor
// the header, nor any stock.
TEST_F(FechamentoProdutoMarcasTest, AFailingFinishWritesNothingAndKeepsTheScreen)
{
    const Cena s = cena(7, 0, 1);
    const qlonglong outro = produto(79);
    conta(s.ipx, caixa(outro, s.almox, s.a2, QVariant(), 799, 3), s.a2, QVariant(), 1);
    admin(
        QStringLiteral("create or replace function public.recusa_ajuste() returns trigger language plpgsql as $$ begin"
                       " if new.id_inventario = %1 then raise exception 'ajuste recusado'; end if; return new; end $$;"
                       " create trigger recusa_ajuste before insert on orvex_pcp.ajuste_estoque_inventario"
                       " for each row execute function public.recusa_ajuste()")
            .arg(s.id));
    const auto produtos = [&] {
        return count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"),
                     {s.id});
    };
    const qlonglong antes = produtos();
    tela(s.id, [&](Tela& t) {
        clicaAba(t.TabC_Camara, 1);
        clicaMarca(*t.cxGrid_ContagemProduto, 0);
        seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("ajuste recusado"));
        clica(t.SpB_Finalizar);
        EXPECT_TRUE(t.isVisible());
        clica(t.B_Sair);
    });
    admin("drop trigger recusa_ajuste on orvex_pcp.ajuste_estoque_inventario");
    EXPECT_EQ(situacao(s.id), 1);
    EXPECT_EQ(produtos(), antes) << "the product row of the other product's box went with the rollback";
    EXPECT_EQ(cancelado(s.x2), 0);
}

} // namespace
