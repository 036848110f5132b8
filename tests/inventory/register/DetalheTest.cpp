// The inventory detail form: header fields, enabling, items and bulk
// inclusion, and the include-addresses-by-chamber dialog.

#include "InventarioFixture.h"

#include "core/Abort.h"
#include "db/Param.h"

#include "inventory/register/TF_InventarioDetalheIncluirEndereco.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

namespace {

// Drives the inventory detail form through its handlers and buttons and checks the outcome both in
// the form's own queries and in the database. A test builds its rows with the fixture helpers and
// opens the form through abre, and the lambda it passes works on the open form. Expected messages
// and dialogs are registered on seam before the call that raises them, because they come up while
// that call is still running. In these tests operacao with true as its third argument gives a form
// that lists addresses, and without it one that lists products.
class DetalheTest : public InventarioFixture {
protected:
    // Returns a reference to the query's own field, so setValue through it changes the current
    // record and a later read sees what a handler wrote there.
    static db::Field& f(db::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); }
    // Counts what is stored in the table. A row that is still pending in the form has not been
    // inserted and does not count.
    qlonglong produtos(qlonglong inv)
    {
        return count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"),
                     {inv});
    }
    // Counts the lots at one address that have bloqueado = 1. Zero therefore means either that
    // none is blocked or that the address holds no lots.
    qlonglong bloqueados(qlonglong endereco)
    {
        return count(QStringLiteral("select count(*) from orvex_pcp.lote_entrada where id_endereco_almoxarifado = $1"
                                    " and bloqueado = 1"),
                     {endereco});
    }
};

// Opens one inventory for each situation and compares the enabled controls with a table, so a new
// rule for a button means a new value in that table.
TEST_F(DetalheTest, SituacaoDecideOQueSeUsa)
{
    const qlonglong op = operacao(0, QStringLiteral("C"), true);
    struct Caso {
        int situacao;
        bool cabecalho, adiciona, exclui, inicia, finaliza, desfaz;
    };
    // In situation 1 items can still be removed but no longer added, so adiciona is false while
    // exclui stays true. In situation 2 undoing the finish is the only action left.
    const Caso casos[] = {
        {0, true, true, true, true, false, false},
        {1, true, false, true, true, false, false},
        {2, false, false, false, false, false, true},
    };
    int k = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        // k++ gives each case a storeroom of its own, (1, 0), (1, 1) and (1, 2), while the
        // operation is shared by the three inventories.
        const qlonglong id = inventario(almoxarifado(1, k++), op, c.situacao);
        abre(id, [&](TF_InventarioDetalhe& d) {
            EXPECT_EQ(d.Panel1->isEnabled(), c.cabecalho);
            EXPECT_EQ(d.b_adiciona->isEnabled(), c.adiciona);
            EXPECT_EQ(d.b_modifica->isEnabled(), c.adiciona);
            EXPECT_EQ(d.b_IncluiProdutosAlmoxarifado->isEnabled(), c.adiciona);
            EXPECT_EQ(d.b_exclui->isEnabled(), c.exclui);
            EXPECT_EQ(d.b_inicia->isEnabled(), c.inicia);
            // The expected value is false in all three cases because these inventories have no
            // items, so this line does not show when finishing becomes possible.
            EXPECT_EQ(d.b_finaliza->isEnabled(), c.finaliza) << "no items";
            EXPECT_EQ(d.b_desfaz_finaliza->isEnabled(), c.desfaz);
            EXPECT_EQ(d.SpB_VisualizarFechamento->isVisibleTo(&d), c.situacao == 2);
            EXPECT_TRUE(d.Pnl_InventarioEndereco->isVisible());
            EXPECT_FALSE(d.Pnl_InventarioProduto->isVisible());
            EXPECT_EQ(d.b_IncluiProdutosAlmoxarifado->toolTip(), QStringLiteral("Incluir vários Endereços"));
        });
        seam->verifyAllConsumed();
    }
}

// The exit handler of the operation field is called directly after the code is set. The operation
// decides which panel shows, so each change of code is checked in the looked-up fields and in the
// visible panel.
TEST_F(DetalheTest, OperacaoZeroOuDesconhecidaLimpaEMostraProdutos)
{
    const qlonglong op = operacao(0, QStringLiteral("C"), true);
    const qlonglong id = inventario(almoxarifado(1, 0), op);
    abre(id, [&](TF_InventarioDetalhe& d) {
        db::Query& t = d.cabecalho();
        EXPECT_TRUE(d.Pnl_InventarioEndereco->isVisible());
        // Code 0 counts as no operation: the looked-up fields become null and the form falls back
        // to the products panel, without a message.
        f(t, "CODIGO_OPERACAO").setValue(0);
        d.DBEditOperacaoExit();
        EXPECT_TRUE(f(t, "DESCRICAO_OPERACAO").isNull());
        EXPECT_TRUE(f(t, "TIPOOPERACAO").isNull());
        EXPECT_TRUE(d.Pnl_InventarioProduto->isVisible());

        f(t, "CODIGO_OPERACAO").setValue(op);
        d.DBEditOperacaoExit();
        // TIPOOPERACAO and TIPO_OPERACAO are two different fields, and the lookup has to fill
        // both. The first holds the descriptive text, the second a one-letter code.
        EXPECT_EQ(f(t, "TIPOOPERACAO").asString(), QStringLiteral("CONTAGEM"));
        EXPECT_EQ(f(t, "TIPO_OPERACAO").asString(), QStringLiteral("I"));
        EXPECT_TRUE(d.Pnl_InventarioEndereco->isVisible());

        seam->expectMessage(QStringLiteral("Operação não cadastrada no Sistema!"));
        // An unknown code ends in the same cleared state as 0, but with a message. The valid
        // operation was restored just before, so the null description below cannot be left over
        // from the first step.
        f(t, "CODIGO_OPERACAO").setValue(999999);
        d.DBEditOperacaoExit();
        EXPECT_TRUE(f(t, "DESCRICAO_OPERACAO").isNull());
        EXPECT_TRUE(d.Pnl_InventarioProduto->isVisible());
    });
}

// Validating a code and posting the row are separate steps. Validation looks the product up and
// fills in its description, and the duplicate check comes later, when the row is posted.
TEST_F(DetalheTest, ProdutosDuplicadosEDesconhecidos)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong id = inventario(almox, operacao(0));
    const qlonglong p1 = produto(1);
    abre(id, [&](TF_InventarioDetalhe& d) {
        db::Query& q = *d.Q_InventarioProduto;
        const QString codigo = QString::number(p1);
        d.b_adiciona->click();
        ASSERT_EQ(q.state(), db::Query::State::Insert);
        QString texto = codigo;
        d.DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(texto);
        EXPECT_EQ(f(q, "descricao_produto").asString(), QStringLiteral("Produto %1").arg(p1));
        d.GravaItemPendente();
        EXPECT_EQ(produtos(id), 1);
        EXPECT_FALSE(d.dbCodAlmoxarifado->isEnabled()) << "storeroom fixed once items exist";

        // The same product again.
        d.b_adiciona->click();
        // texto is assigned again before each validation, so the call does not depend on what the
        // previous one left in the variable.
        texto = codigo;
        d.DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(texto);
        seam->expectMessage(QStringLiteral("O produto %1 já foi incluído no inventário!!!").arg(codigo));
        // The refusal reaches the caller as core::Abort and the row is not posted, so the test has
        // to cancel it before it can move to another record.
        EXPECT_THROW(d.GravaItemPendente(), core::Abort);
        q.cancel();

        // Altering the row and keeping its code finds the row itself.
        q.first();
        d.b_modifica->click();
        ASSERT_EQ(q.state(), db::Query::State::Edit);
        texto = codigo;
        d.DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(texto);
        seam->expectMessage(QStringLiteral("O produto %1 já foi incluído no inventário!!!").arg(codigo));
        // Here post is called on the query itself, without GravaItemPendente, which shows that the
        // duplicate check belongs to posting and not to that one method.
        EXPECT_THROW(q.post(), core::Abort);
        q.cancel();

        // An unknown code leaves the product and its description empty.
        d.b_adiciona->click();
        texto = QStringLiteral("999999999");
        d.DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(texto);
        EXPECT_TRUE(f(q, "sequencial_produto").isNull());
        EXPECT_TRUE(f(q, "descricao_produto").isNull());
        q.cancel();
        EXPECT_EQ(produtos(id), 1);
    });
}

// Two separate rules protect an item. A product with a count row has its delete button disabled,
// while one with a label read keeps the button enabled and is refused with a message on the click.
TEST_F(DetalheTest, ExcluirProdutoComLeituraRecusadoEUltimoVoltaAPendente)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong id = inventario(almox, operacao(0), 1);
    const qlonglong lido = produto(1);
    const qlonglong contado = produto(2);
    const qlonglong livre = produto(3);
    inventarioProduto(id, lido);
    const qlonglong ipContado = inventarioProduto(id, contado);
    inventarioProduto(id, livre);
    // A label read of the product in another inventory is enough.
    const qlonglong outro = inventario(almoxarifado(1, 1), operacao(1), 2);
    sudo(QStringLiteral("insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto)"
                        " values ($1, 'x', $2)"),
         {outro, lido});
    sudo(QStringLiteral("insert into orvex_pcp.inventario_contagem (id_inventario_produto) values ($1)"), {ipContado});

    abre(id, [&](TF_InventarioDetalhe& d) {
        db::Query& q = *d.Q_InventarioProduto;
        ASSERT_TRUE(q.locate(QStringLiteral("sequencial_produto"), {static_cast<double>(contado)}));
        EXPECT_FALSE(d.b_exclui->isEnabled()) << "a counted product";
        // Moving to another row must update the button at once: it was off for the counted product
        // and has to be on for this one, or the click below would do nothing.
        ASSERT_TRUE(q.locate(QStringLiteral("sequencial_produto"), {static_cast<double>(lido)}));
        ASSERT_TRUE(d.b_exclui->isEnabled());
        seam->expectMessage(
            QStringLiteral("Atenção! Não é possível excluir o item pois ja existe contagem realizada do mesmo."));
        d.b_exclui->click();
        EXPECT_EQ(produtos(id), 3);

        ASSERT_TRUE(q.locate(QStringLiteral("sequencial_produto"), {static_cast<double>(livre)}));
        d.b_exclui->click();
        EXPECT_EQ(produtos(id), 2);
        // Two of the three items remain after this delete, so the inventory stays started. It goes
        // back to pending only when the last item goes, as the second half of the test shows.
        EXPECT_EQ(f(d.cabecalho(), "SITUACAO").asInteger(), 1);
    });

    // The last item of a started inventory.
    const qlonglong id2 = inventario(almoxarifado(1, 2), operacao(2), 1);
    inventarioProduto(id2, livre);
    abre(id2, [&](TF_InventarioDetalhe& d) {
        d.b_exclui->click();
        EXPECT_EQ(produtos(id2), 0);
        EXPECT_EQ(f(d.cabecalho(), "SITUACAO").asInteger(), 0);
        EXPECT_EQ(f(d.cabecalho(), "DESCRICAO_SITUACAO").asString(), QStringLiteral("Pendente"));
        EXPECT_TRUE(d.dbCodAlmoxarifado->isEnabled()) << "no items: storeroom editable again";
        seam->expectMessage(QStringLiteral("Não existe nenhum registro para ser excluído!"));
        // QAbstractButton::click does nothing on a disabled button, so the message can appear only
        // if the delete button stays enabled on an empty list.
        d.b_exclui->click();
    });
}

// Follows one address through a started inventory: posting it blocks its lots and writes their
// history, and deleting it undoes the blocking.
TEST_F(DetalheTest, EnderecoDeInventarioIniciadoBloqueiaELiberaLotes)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    const qlonglong end = endereco(almox, cam, 1, QStringLiteral("R01-C02-N3"));
    const qlonglong prod = produto(1);
    lote(prod, almox, end, 1);
    lote(prod, almox, end, 2);
    const qlonglong cancelado = lote(prod, almox, end, 3);
    // Of the three lots at the address this one is cancelled, so the blocking must reach 3 - 1 = 2
    // lots. If cancelled lots were included, the counts below would be 3.
    sudo(QStringLiteral("update orvex_pcp.lote_entrada set cancelado = 1 where id_lote_entrada = $1"), {cancelado});
    const qlonglong id = inventario(almox, operacao(0, QStringLiteral("C"), true), 1);
    inventarioProduto(id, prod);

    abre(id, [&](TF_InventarioDetalhe& d) {
        db::Query& q = *d.Q_InventarioEndereco;
        // The row is appended on the query because the add button is disabled in situation 1.
        q.append();
        QString texto = QStringLiteral("1");
        d.View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(texto);
        EXPECT_EQ(f(q, "DESCRICAO_ENDERECO").asString(), QStringLiteral("R01-C02-N3"));
        EXPECT_EQ(f(q, "RUA").asString(), QStringLiteral("01"));
        d.GravaItemPendente();
        EXPECT_EQ(bloqueados(end), 2) << "the live lots at the address";
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.hist_bloqueio_lote_entrada h"
                                       " join orvex_pcp.lote_entrada l using (id_lote_entrada)"
                                       " where l.id_endereco_almoxarifado = $1 and h.bloqueado = 1"),
                        {end}),
                  2);

        // The same address a second time.
        q.append();
        texto = QStringLiteral("1");
        d.View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(texto);
        seam->expectMessage(QStringLiteral("O Endereço 1 - R01-C02-N3 já foi incluído no inventário!!!"));
        EXPECT_THROW(d.GravaItemPendente(), core::Abort);
        q.cancel();

        seam->expectMessage(QStringLiteral("Endereço inválido ou não cadastrado."));
        q.append();
        texto = QStringLiteral("77");
        // An unknown address already aborts during validation, whereas an unknown product code
        // passes validation and only leaves its fields empty.
        EXPECT_THROW(d.View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(texto), core::Abort);
        q.cancel();

        // Deleting it releases the lots and takes the product rows of its lots.
        ASSERT_TRUE(q.locate(QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), {static_cast<double>(end)}));
        d.b_exclui->click();
        EXPECT_EQ(bloqueados(end), 0);
        EXPECT_EQ(produtos(id), 0);
        EXPECT_EQ(f(d.cabecalho(), "SITUACAO").asInteger(), 0) << "the last address";
    });
}

// Including a whole storeroom is one transaction, checked once with success and once with a
// failure forced by a trigger.
TEST_F(DetalheTest, InclusaoDosProdutosDoAlmoxarifadoEDesfeitaNaFalha)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong id = inventario(almox, operacao(0));
    lote(produto(1), almox, {}, 1);
    lote(produto(2), almox, {}, 2);
    abre(id, [&](TF_InventarioDetalhe& d) {
        d.b_IncluiProdutosAlmoxarifado->click();
        EXPECT_EQ(produtos(id), 2);
        EXPECT_EQ(d.Q_InventarioProduto->recordCount(), 2);
        EXPECT_FALSE(database().inTransaction());
    });

    const qlonglong almox2 = almoxarifado(1, 1);
    const qlonglong id2 = inventario(almox2, operacao(1));
    lote(produto(3), almox2, {}, 3);
    lote(produto(4), almox2, {}, 4);
    // A before trigger must return new, or PostgreSQL would skip the row silently. With b = 3 the
    // refused product is 304, the one produto(4) creates, and the row of the other product is let
    // through.
    admin(QStringLiteral(
              "create or replace function public.falha_%1() returns trigger language plpgsql as $$ begin"
              " if new.sequencial_produto = %2 then raise exception 'falha simulada'; end if; return new; end $$;"
              " create trigger tg_falha_%1 before insert on orvex_pcp.inventario_produto"
              " for each row execute function public.falha_%1()")
              .arg(b)
              .arg(b * 100 + 4));
    abre(id2, [&](TF_InventarioDetalhe& d) {
        d.b_IncluiProdutosAlmoxarifado->click();
        EXPECT_EQ(errors, QStringList{QStringLiteral("falha simulada")});
        errors.clear();
        EXPECT_EQ(produtos(id2), 0) << "rolled back as a whole";
        EXPECT_FALSE(database().inTransaction());
        // After the rollback the item query has to be open again, since the form goes on showing
        // its list.
        EXPECT_TRUE(d.Q_InventarioProduto->isActive());
    });
    // The trigger goes first because it depends on the function, and PostgreSQL refuses to drop a
    // function that a trigger still uses.
    admin(QStringLiteral("drop trigger tg_falha_%1 on orvex_pcp.inventario_produto; drop function public.falha_%1()")
              .arg(b));
}

TEST_F(DetalheTest, IncluirEnderecosPorCamara)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    endereco(almox, cam, 2, QStringLiteral("R01-C02-N1"));
    endereco(almox, cam, 3, QStringLiteral("R02-C01-N1"));
    const qlonglong id = inventario(almox, operacao(0, QStringLiteral("C"), true));
    const QString enderecos =
        QStringLiteral("select count(*) from orvex_pcp.inventario_endereco where id_inventario = $1");

    abre(id, [&](TF_InventarioDetalhe& d) {
        // Leaving with "&Sair" includes nothing and leaves no transaction open.
        seam->expectModal(QStringLiteral("F_InventarioDetalheIncluirEndereco"), [&](QDialog& w) {
            auto& c = static_cast<TF_InventarioDetalheIncluirEndereco&>(w);
            // The inclusion runs in a transaction of its own confirm step;
            // none is held open while the user types.
            EXPECT_FALSE(database().inTransaction());
            seam->expectMessage(QStringLiteral(
                "\"Atenção! Para confirmar a operação é necessário pelo menos a Câmara ser informada!\""));
            c.B_Grava->click();
            seam->expectMessage(QStringLiteral("Câmara inválida ou não cadastrada."));
            c.Edt_Camara->setText(QStringLiteral("99999"));
            c.Edt_CamaraExit();
            EXPECT_FALSE(c.Edt_CamaraRua->isEnabled());
            c.B_Sair->click();
        });
        d.b_IncluiProdutosAlmoxarifado->click();
        EXPECT_FALSE(database().inTransaction());
        EXPECT_EQ(count(enderecos, {id}), 0);

        // Street 01 of a chamber without slots: the slot goes as an empty text.
        seam->expectModal(QStringLiteral("F_InventarioDetalheIncluirEndereco"), [&](QDialog& w) {
            auto& c = static_cast<TF_InventarioDetalheIncluirEndereco&>(w);
            c.Edt_Camara->setText(QString::number(cam));
            c.Edt_CamaraExit();
            EXPECT_EQ(c.lblCamara->text(), QStringLiteral("Câmara %1").arg(cam));
            EXPECT_TRUE(c.Edt_CamaraRua->isEnabled());
            EXPECT_TRUE(c.Edt_CamaraColuna->isEnabled());
            EXPECT_TRUE(c.Edt_CamaraNivel->isEnabled());
            EXPECT_FALSE(c.Edt_CamaraApto->isEnabled());
            c.Edt_CamaraRua->setText(QStringLiteral("01"));
            c.B_Grava->click();
        });
        d.b_IncluiProdutosAlmoxarifado->click();
        // Street 01 holds addresses 1 and 2 and street 02 holds address 3, so 2 rows show that the
        // street filter was applied. Without it there would be 3.
        EXPECT_EQ(count(enderecos, {id}), 2);
        const db::Param& apto = d.Q_Inclui_Endereco_Almoxarifado->paramByName(QStringLiteral("apto"));
        // A null QString compares equal to an empty one, so the value comparison alone would also
        // accept a null parameter. This check tells the two apart, which matters in SQL, where
        // comparing with null is never true.
        EXPECT_FALSE(apto.isNull());
        EXPECT_EQ(apto.value().toString(), QString());
        EXPECT_EQ(d.Q_InventarioEndereco->recordCount(), 2);
        EXPECT_EQ(d.cxGrid_InventarioEndereco->groupValues().size(), 1) << "grouped by chamber";
        EXPECT_FALSE(database().inTransaction());
    });
}

// The filter judges one key at a time without knowing its position, so it accepts a minus sign
// wherever it is typed. QChar(8) is backspace, which must pass or the field could not be
// corrected.
TEST_F(DetalheTest, CampoDaCamaraAceitaSoDigitosEMenos)
{
    const struct {
        QChar tecla;
        bool aceita;
    } casos[] = {{u'0', true},  {u'7', true},  {u'-', true},  {QChar(8), true}, {u'a', false},
                 {u' ', false}, {u'.', false}, {u',', false}, {u'+', false}};
    for (const auto& c : casos)
        EXPECT_EQ(TF_InventarioDetalheIncluirEndereco::Edt_CamaraKeyPress(c.tecla), c.aceita)
            << QString(c.tecla).toStdString();
}

} // namespace
