// The lifecycle when something refuses it: another desktop changed the
// inventory, a header rule, a failing step inside the save; and what the ERP's
// procedure is told.

#include "CicloFixture.h"

#include "ui/DbLookupCombo.h"

#include <QToolButton>

namespace {

class CicloRecusasTest : public CicloFixture {
protected:
    // Opens the header in the detail form from the register as it first
    // shows (pending and started only), with another, newer inventory listed
    // first, so that losing the row would show that one.
    void abrePadrao(qlonglong id, int k, const std::function<void(TF_InventarioDetalhe&)>& action)
    {
        inventario(almoxarifado(1, k), operacao(k), 0);
        TF_Inventario& r = registro();
        r.CkB_Finalizado->setChecked(false);
        r.B_LocalizaClick();
        ASSERT_TRUE(vaiPara(id));
        seam->expectModal(QStringLiteral("F_InventarioDetalhe"),
                          [&](QDialog& w) { action(static_cast<TF_InventarioDetalhe&>(w)); });
        r.B_AlteraClick();
    }
    // What another desktop does to the header, on a connection of its own.
    void outraMesa(qlonglong id, int situacao)
    {
        admin(QStringLiteral("update orvex_pcp.inventario set situacao = %2,"
                             " data_fim_contagem = case when %2 = 2 then now()::timestamp(0) end"
                             " where id_inventario = %1")
                  .arg(id)
                  .arg(situacao));
    }
    QString erroUnico()
    {
        EXPECT_EQ(errors.size(), 1) << errors.join(QStringLiteral(" | ")).toStdString();
        const QString e = errors.value(0);
        errors.clear();
        return e;
    }
};

// Another desktop finished the inventory while this one showed it started.
// Whatever this one clicks is refused without a question it cannot answer,
// and the form then shows the same inventory as stored, though the register's
// filter hides finished ones.
TEST_F(CicloRecusasTest, AFinishByAnotherDesktopIsRefusedAndTheFormKeepsTheInventory)
{
    struct Caso {
        const char* botao;
        bool perguntaAntes; // the finish asks first, then finds the change
    };
    const Caso casos[] = {{"b_inicia", false}, {"b_finaliza", true}};
    int k = 20;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        const Iniciado i = iniciado(++k);
        const QString antes = estoque(i.almox);
        abrePadrao(i.id, k + 10, [&](TF_InventarioDetalhe& d) {
            ASSERT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 1);
            outraMesa(i.id, 2);
            if (c.perguntaAntes)
                seam->expectMessage(QStringLiteral("Deseja finalizar a contagem de Produtos?"), ui::mrYes);
            clica(d.findChild<QToolButton*>(QString::fromLatin1(c.botao)));
            EXPECT_EQ(d.campo(QStringLiteral("ID_INVENTARIO")).asInteger(), i.id)
                << "header and items of one inventory";
            EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 2) << "the form shows what is stored";
            EXPECT_TRUE(d.b_desfaz_finaliza->isEnabled());
            EXPECT_FALSE(d.b_finaliza->isEnabled());
            EXPECT_TRUE(d.isVisible());
        });
        EXPECT_TRUE(erroUnico().contains(QStringLiteral("alterada por outro usuário")));
        EXPECT_EQ(situacao(i.id), 2) << "a finished inventory never goes back to pending here";
        EXPECT_EQ(estoque(i.almox), antes);
        EXPECT_EQ(liberacoes(i.id), 1);
    }
}

// Deleted by another desktop: the form says so and closes rather than show
// another inventory's header over these items.
TEST_F(CicloRecusasTest, AnInventoryDeletedElsewhereClosesTheForm)
{
    const qlonglong id = inventario(almoxarifado(1, 29), operacao(29), 0);
    inventarioProduto(id, produto(29));
    abrePadrao(id, 39, [&](TF_InventarioDetalhe& d) {
        admin(QStringLiteral("delete from orvex_pcp.inventario_produto where id_inventario = %1;"
                             " delete from orvex_pcp.inventario where id_inventario = %1")
                  .arg(id));
        seam->expectMessage(QStringLiteral("Deseja iniciar a contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("O inventário %1 não está mais disponível").arg(id));
        clica(d.b_inicia);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(erroUnico().contains(QStringLiteral("alterada por outro usuário")));
}

// Deactivated by another desktop: start again is not offered as a question.
TEST_F(CicloRecusasTest, ADeactivationByAnotherDesktopIsShownNotReversed)
{
    const Iniciado i = iniciado(23);
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        outraMesa(i.id, 0);
        clica(d.b_inicia);
        EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 0);
        EXPECT_FALSE(d.b_finaliza->isEnabled());
    });
    EXPECT_TRUE(erroUnico().contains(QStringLiteral("alterada por outro usuário")));
    EXPECT_EQ(situacao(i.id), 0);
}

// A step that fails inside the start's or deactivation's save leaves neither
// the header nor the release row of count 1 written.
TEST_F(CicloRecusasTest, StartAndDeactivationWriteHeaderAndReleaseTogether)
{
    for (const bool inicia : {true, false}) {
        SCOPED_TRACE(inicia);
        qlonglong id = 0;
        if (inicia) {
            id = inventario(almoxarifado(1, 24), operacao(24), 0);
            inventarioProduto(id, produto(24));
        } else {
            const Iniciado i = iniciado(25);
            id = i.id;
            sudo(QStringLiteral("delete from orvex_pcp.inventario_contagem where id_inventario_produto = $1"),
                 {i.item});
        }
        admin(QStringLiteral(
                  "create or replace function public.recusa_liberacao() returns trigger language plpgsql"
                  " as $$ begin if (case when tg_op = 'DELETE' then old.id_inventario else new.id_inventario end)"
                  " = %1 then raise exception 'liberação recusada'; end if;"
                  " return case when tg_op = 'DELETE' then old else new end; end $$;"
                  " create trigger recusa_liberacao before insert or update or delete on"
                  " orvex_pcp.controle_contagem_inventario for each row execute function public.recusa_liberacao()")
                  .arg(id));
        abre(id, [&](TF_InventarioDetalhe& d) {
            seam->expectMessage(inicia ? QStringLiteral("Deseja iniciar a contagem de Produtos?")
                                       : QStringLiteral("Deseja desativar a contagem de Produtos?"),
                                ui::mrYes);
            clica(d.b_inicia);
            EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), inicia ? 0 : 1)
                << "the form shows what is stored";
        });
        admin("drop trigger recusa_liberacao on orvex_pcp.controle_contagem_inventario");
        EXPECT_TRUE(erroUnico().contains(QStringLiteral("liberação recusada")));
        EXPECT_EQ(situacao(id), inicia ? 0 : 1);
        EXPECT_EQ(liberacoes(id), inicia ? 0 : 1);
    }
}

// An undo refused by a header rule shows the refusal once and nothing else.
TEST_F(CicloRecusasTest, AnUndoRefusedByTheHeaderRuleSaysItOnce)
{
    const Iniciado i = iniciado(26);
    finaliza(i.id);
    const qlonglong op =
        scalar(QStringLiteral("select codigo_operacao from orvex_pcp.inventario where id_inventario = $1"), {i.id})
            .toLongLong();
    sudo(QStringLiteral("update orvex_pcp.operacao_inventario set ativo = 0 where codigo_operacao = $1"), {op});
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Operação não cadastrada no Sistema!"));
        clica(d.b_desfaz_finaliza);
        EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 2);
        EXPECT_TRUE(d.b_desfaz_finaliza->isEnabled());
    });
    sudo(QStringLiteral("update orvex_pcp.operacao_inventario set ativo = 1 where codigo_operacao = $1"), {op});
    EXPECT_EQ(shownTexts().filter(QStringLiteral("Operação não cadastrada")).size(), 1);
    EXPECT_EQ(situacao(i.id), 2);
}

// The base-date window is for new headers: an inventory started days ago in
// a company that uses base dates can go back to pending.
TEST_F(CicloRecusasTest, DeactivatingAnOldInventoryIgnoresTheBaseDateWindow)
{
    const Iniciado i = iniciado(27);
    sudo(QStringLiteral("delete from orvex_pcp.inventario_contagem where id_inventario_produto = $1"), {i.item});
    exec(QStringLiteral("update orvex_pcp.inventario set data_base_estoque = $2 where id_inventario = $1"),
         {i.id, hoje.addDays(-10)});
    registro().ComboEmpresa->setKeyValue(1);
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        ASSERT_TRUE(registro().utiliza_data_base);
        seam->expectMessage(QStringLiteral("Deseja desativar a contagem de Produtos?"), ui::mrYes);
        clica(d.b_inicia);
        EXPECT_EQ(d.campo(QStringLiteral("SITUACAO")).asInteger(), 0);
    });
    EXPECT_EQ(situacao(i.id), 0);
    EXPECT_EQ(liberacoes(i.id), 0);
}

// The ERP's procedure is told the operation by its flag: "I" for a finish,
// "D" for an undo.
TEST_F(CicloRecusasTest, TheErpProcedureLearnsFinishAndUndo)
{
    admin("create schema if not exists erp_teste;"
          " create table if not exists erp_teste.chamadas (n serial, args text);"
          " create or replace procedure erp_teste.registra(a text, b text) language sql security definer"
          " as $$ insert into erp_teste.chamadas (args) values (a || '|' || b) $$;"
          " grant usage on schema erp_teste to orvex_user;"
          " grant execute on all routines in schema erp_teste to orvex_user;"
          " delete from orvex_mat.integracao_recurso where id_integracao_api = 903;"
          " delete from orvex_mat.integracao_api where id_integracao_api = 903;"
          " insert into orvex_mat.integracao_api (id_integracao_api, nome, url) values (903, 'PROTHEUS', 'http://erp');"
          " insert into orvex_mat.integracao_recurso (id_integracao_api, nome_recurso, stored_procedure)"
          " values (903, 'INVENTARIO', 'erp_teste.registra')");
    const Iniciado i = iniciado(28);
    finaliza(i.id);
    abre(i.id, [&](TF_InventarioDetalhe& d) {
        seam->expectMessage(QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?"), ui::mrYes);
        seam->expectMessage(QStringLiteral("Desfeito com sucesso o processo de Finalização"));
        clica(d.b_desfaz_finaliza);
    });
    const QString chamadas =
        sudoScalar(QStringLiteral("select string_agg(args, ';' order by n) from erp_teste.chamadas")).toString();
    admin("delete from orvex_mat.integracao_recurso where id_integracao_api = 903;"
          " delete from orvex_mat.integracao_api where id_integracao_api = 903; drop schema erp_teste cascade");
    EXPECT_EQ(chamadas, QStringLiteral("%1|I;%1|D").arg(i.id));
    EXPECT_EQ(situacao(i.id), 1);
}

} // namespace
