// The detail form as a user drives it: keys and clicks on the real widgets,
// and the grid and the database agreeing after every outcome.

#include "InventarioFixture.h"

#include "inventory/register/TF_InventarioDetalheIncluirEndereco.h"
#include "ui/DataGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// Kept at file scope because qInstallMessageHandler takes a plain function pointer. A lambda
// converts to one only if it captures nothing, so the handler cannot reach a member of the
// fixture.
QStringList g_avisos;

// Sends real key presses and mouse clicks to the widgets of the detail form, so focus, cell
// editors and shortcuts take part, and then compares the grid, the query state and the database.
// Some tests install a trigger through falha to make a write fail at a chosen point. SetUp and
// TearDown enclose each test with a message handler, so a Qt warning about a cell editor fails the
// test even when all its own checks pass.
class DetalheUsoTest : public InventarioFixture {
protected:
    void SetUp() override
    {
        InventarioFixture::SetUp();
        g_avisos.clear();
        // The previous handler is kept so that TearDown can put it back. Until then messages that
        // do not match the filter are dropped, not passed on, so other Qt output does not show
        // while a test runs.
        m_anterior = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
            if (tipo == QtWarningMsg && texto.contains(QLatin1String("editor")))
                g_avisos << texto;
        });
    }
    QtMessageHandler m_anterior = nullptr;
    static db::Field& f(db::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); }
    static void clica(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Types a code into the focused cell of the grid and confirms it with Enter.
    static void digita(ui::DataGrid* grade, const QString& texto)
    {
        // The first character goes to the view, which opens the cell editor, and the rest goes to
        // that editor. For "999999999" that is one key and then eight, and for "2" the second part
        // is empty. An empty text is not allowed, because at(0) needs a character.
        QTest::keyClick(grade->view(), texto.at(0).toLatin1());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // ASSERT_NE returns from this helper only. The calling test continues, so its later checks
        // may fail as well when no editor opened.
        ASSERT_NE(editor, nullptr) << "no cell editor";
        QTest::keyClicks(editor, texto.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Handles events that were posted during Enter, so that the caller sees the grid after
        // they have taken effect.
        QCoreApplication::processEvents();
    }
    qlonglong itensEndereco(qlonglong inv)
    {
        return count(QStringLiteral("select count(*) from orvex_pcp.inventario_endereco where id_inventario = $1"),
                     {inv});
    }
    qlonglong itensProduto(qlonglong inv)
    {
        return count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"),
                     {inv});
    }
    // A trigger of the suite's superuser that refuses a write; removed with
    // the returned name.
    QString falha(const char* tabela, const char* quando, const QString& condicao, bool adiada = false)
    {
        // The counter keeps the names apart when one test installs several triggers. With b = 3
        // they are falha_3_1, falha_3_2 and so on.
        const QString nome = QStringLiteral("falha_%1_%2").arg(b).arg(++m_falhas);
        admin(QStringLiteral("create function public.%1() returns trigger language plpgsql as $$ begin"
                             " if %2 then raise exception 'falha simulada'; end if; return null; end $$;"
                             " create %3 trigger %1 after %4 on %5 %6 for each row execute function public.%1()")
                  .arg(nome, condicao, adiada ? QStringLiteral("constraint") : QString(), QString::fromLatin1(quando),
                       QString::fromLatin1(tabela),
                       adiada ? QStringLiteral("deferrable initially deferred") : QString()));
        // m_tabelas and m_nomes are read by the same index in TearDown, so each call must append
        // to both.
        m_tabelas << QString::fromLatin1(tabela);
        m_nomes << nome;
        return nome;
    }
    // The triggers sit on the real tables and would make later writes fail, so they are removed
    // here and not in the test body, which an ASSERT can leave early. The base class is torn down
    // last because admin belongs to it.
    void TearDown() override
    {
        qInstallMessageHandler(m_anterior);
        EXPECT_TRUE(g_avisos.isEmpty()) << g_avisos.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < m_nomes.size(); ++i)
            admin(QStringLiteral("drop trigger %1 on %2; drop function public.%1()").arg(m_nomes[i], m_tabelas[i]));
        InventarioFixture::TearDown();
    }
    int m_falhas = 0;
    QStringList m_nomes, m_tabelas;
};

// F3 on a code cell reaches the grid whatever its state: it may search only
// while an item is being added or altered.
TEST_F(DetalheUsoTest, F3NumaCelulaSoPesquisaAoIncluirOuAlterar)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    const qlonglong iniciado = inventario(almox, operacao(0, QStringLiteral("C"), true), 1);
    exec(QStringLiteral("insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario,"
                        " codigo_almoxarifado, id_endereco_almoxarifado)"
                        " values (nextval('orvex_pcp.sq_inventario_endereco'), $1, $2, $3)"),
         {iniciado, almox, b * 1000 + 1});
    abre(iniciado, [&](TF_InventarioDetalhe& d) {
        QTreeView* v = d.cxGrid_InventarioEndereco->view();
        v->setFocus();
        d.cxGrid_InventarioEndereco->setFocusedColumn(0);
        // The inventory is in situation 1 and its row is only being browsed, so the key must
        // neither open a search nor put the query into an editing state.
        QTest::keyClick(v, Qt::Key_F3); // a search window here would fail the test
        EXPECT_EQ(d.Q_InventarioEndereco->state(), db::Query::State::Browse);
    });

    const qlonglong produto1 = produto(1);
    const qlonglong pendente = inventario(almoxarifado(1, 1), operacao(1));
    inventarioProduto(pendente, produto1);
    abre(pendente, [&](TF_InventarioDetalhe& d) {
        QTreeView* v = d.cxGrdInventarioProduto->view();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_F3);
        EXPECT_EQ(d.Q_InventarioProduto->state(), db::Query::State::Browse);

        // Adding: F3 opens the product search.
        clica(d.b_adiciona);
        ASSERT_EQ(d.Q_InventarioProduto->state(), db::Query::State::Insert);
        // With an item being added the same key on the same view must open the search.
        // verifyAllConsumed after the key press catches the case where no window appears.
        seam->expectModal(QStringLiteral("TF_PesquisaGlobal5"));
        QTest::keyClick(v, Qt::Key_F3);
        seam->verifyAllConsumed();
        d.Q_InventarioProduto->cancel();
    });
}

// A new address shows under the chamber it belongs to, one caption per
// chamber, its group open; typed and posted, it stays there.
TEST_F(DetalheUsoTest, NovoEnderecoNoGrupoDaSuaCamaraAberto)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    endereco(almox, cam, 2, QStringLiteral("R01-C02-N1"));
    const qlonglong inv = inventario(almox, operacao(0, QStringLiteral("C"), true));
    exec(QStringLiteral("insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario,"
                        " codigo_almoxarifado, id_endereco_almoxarifado)"
                        " values (nextval('orvex_pcp.sq_inventario_endereco'), $1, $2, $3)"),
         {inv, almox, b * 1000 + 1});
    // One arg call replaces both places marked %1, so chamber 5 gives "5 - Câmara 5", the caption
    // under which the grid groups its addresses.
    const QString legenda = QStringLiteral("%1 - Câmara %1").arg(cam);
    abre(inv, [&](TF_InventarioDetalhe& d) {
        ui::DataGrid* g = d.cxGrid_InventarioEndereco;
        ASSERT_EQ(g->groupValues(), QVariantList{legenda});
        clica(d.b_adiciona);
        ASSERT_EQ(d.Q_InventarioEndereco->state(), db::Query::State::Insert);
        // The appended row has no chamber yet. If it were grouped already, an empty caption would
        // stand beside the real one.
        EXPECT_EQ(g->groupValues(), QVariantList{legenda}) << "no heading without a chamber";
        digita(g, QStringLiteral("2"));
        EXPECT_EQ(g->groupValues(), QVariantList{legenda});
        d.GravaItemPendente();
        EXPECT_EQ(itensEndereco(inv), 2);
        EXPECT_EQ(g->groupValues(), QVariantList{legenda}) << "one caption per chamber";
        EXPECT_TRUE(g->isGroupExpanded(legenda));
        // Counts the rows on display, not the rows in the query, so a collapsed group would fail
        // here although both addresses are stored.
        EXPECT_EQ(g->displayedRows().size(), 2) << "the new address is visible";
    });
}

// The item and the blocking of its lots are one change: a failed blocking
// leaves neither, and the row stays in the grid to be corrected.
TEST_F(DetalheUsoTest, EnderecoEBloqueioNumaTransacao)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    const qlonglong end = endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    // The lot is needed for the failure: without one at the address nothing would be blocked, no
    // history row would be written and the trigger would not fire.
    lote(produto(1), almox, end, 1);
    const qlonglong inv = inventario(almox, operacao(0, QStringLiteral("C"), true), 1);
    falha("orvex_pcp.hist_bloqueio_lote_entrada", "insert", QStringLiteral("true"));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        // Adding is off once started; the row comes as the existing case
        // adds it, and the user types its code.
        d.Q_InventarioEndereco->append();
        // append went straight to the query, so the grid is switched to editing and given focus
        // and column by hand before digita can type into the cell.
        d.cxGrid_InventarioEndereco->setEditing(true);
        d.cxGrid_InventarioEndereco->view()->setFocus();
        d.cxGrid_InventarioEndereco->setFocusedColumn(0);
        digita(d.cxGrid_InventarioEndereco, QStringLiteral("1"));
        clica(d.B_Grava);
        // Refused at Enter (the grid posts) and again at the save.
        EXPECT_EQ(errors, (QStringList{QStringLiteral("falha simulada"), QStringLiteral("falha simulada")}));
        errors.clear();
        EXPECT_EQ(itensEndereco(inv), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.lote_entrada where bloqueado = 1"
                                       " and id_endereco_almoxarifado = $1"),
                        {end}),
                  0);
        EXPECT_FALSE(database().inTransaction());
        EXPECT_EQ(d.Q_InventarioEndereco->state(), db::Query::State::Insert) << "kept for correction";
        // The typed code must survive both refusals, so that the user corrects the row instead of
        // entering it again.
        EXPECT_EQ(f(*d.Q_InventarioEndereco, "CODIGO_ENDERECO").asInteger(), 1);
        d.Q_InventarioEndereco->cancel();
    });
}

// A delete whose commit fails leaves the row in the grid as in the database.
TEST_F(DetalheUsoTest, ExclusaoQueFalhaNoCommitFicaNaGrade)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong inv = inventario(almox, operacao(0));
    inventarioProduto(inv, produto(1));
    inventarioProduto(inv, produto(2));
    // The trigger is deferred, so the delete statement succeeds and only the commit fails. A form
    // that dropped the row right after the statement would show 1 item while the database still
    // holds 2.
    falha("orvex_pcp.inventario_produto", "delete", QStringLiteral("true"), true);
    abre(inv, [&](TF_InventarioDetalhe& d) {
        ASSERT_TRUE(d.b_exclui->isEnabled());
        clica(d.b_exclui);
        EXPECT_EQ(errors, QStringList{QStringLiteral("falha simulada")});
        errors.clear();
        EXPECT_EQ(itensProduto(inv), 2);
        EXPECT_EQ(d.Q_InventarioProduto->recordCount(), 2);
        EXPECT_FALSE(database().inTransaction());
    });
}

// The last item of a started inventory leaves a pending one: no start date,
// no released count, in the database as in the form.
TEST_F(DetalheUsoTest, UltimoItemDeIniciadoVoltaAPendenteInteiro)
{
    const qlonglong inv = inventario(almoxarifado(1, 0), operacao(0), 1);
    // Sets the start date and the released count row that the fixture's inventory is given here
    // explicitly, so that the test can see both disappear.
    exec(QStringLiteral("update orvex_pcp.inventario set data_inicio_contagem = now() where id_inventario = $1"),
         {inv});
    exec(QStringLiteral("insert into orvex_pcp.controle_contagem_inventario (id_controle_contagem_inventari,"
                        " id_inventario, numero_contagem_liberada) values"
                        " (nextval('orvex_pcp.sq_controle_contagem_inventari'), $1, 1)"),
         {inv});
    inventarioProduto(inv, produto(1));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        clica(d.b_exclui);
        EXPECT_EQ(itensProduto(inv), 0);
        EXPECT_EQ(f(d.cabecalho(), "SITUACAO").asInteger(), 0);
        EXPECT_TRUE(f(d.cabecalho(), "DATA_INICIO_CONTAGEM").isNull());
    });
    // Joins the situation and the start date into one text. Situation 0 with a null date gives
    // "0-", while a date left behind would put a timestamp after the 0.
    EXPECT_EQ(scalar(QStringLiteral("select situacao::text || coalesce(data_inicio_contagem::text, '-')"
                                    " from orvex_pcp.inventario where id_inventario = $1"),
                     {inv})
                  .toString(),
              QStringLiteral("0-"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from orvex_pcp.controle_contagem_inventario where id_inventario = $1"),
              {inv}),
        0);
}

// Deleting an address takes only the products that lie nowhere else in the
// inventory; a counted product row stays.
TEST_F(DetalheUsoTest, ExcluirEnderecoLevaSoOsProdutosDele)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    const qlonglong a1 = endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    const qlonglong a2 = endereco(almox, cam, 2, QStringLiteral("R01-C02-N1"));
    // Only soAqui should go with address a1. tambemAli also has a lot at a2, which stays in the
    // inventory, and contado lies only at a1 but has a count row.
    const qlonglong soAqui = produto(1), tambemAli = produto(2), contado = produto(3);
    lote(soAqui, almox, a1, 1);
    lote(tambemAli, almox, a1, 2);
    lote(tambemAli, almox, a2, 3);
    lote(contado, almox, a1, 4);
    const qlonglong inv = inventario(almox, operacao(0, QStringLiteral("C"), true));
    for (qlonglong e : {a1, a2})
        exec(QStringLiteral("insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario,"
                            " codigo_almoxarifado, id_endereco_almoxarifado)"
                            " values (nextval('orvex_pcp.sq_inventario_endereco'), $1, $2, $3)"),
             {inv, almox, e});
    inventarioProduto(inv, soAqui);
    inventarioProduto(inv, tambemAli);
    sudo(QStringLiteral("insert into orvex_pcp.inventario_contagem (id_inventario_produto) values ($1)"),
         {inventarioProduto(inv, contado)});
    abre(inv, [&](TF_InventarioDetalhe& d) {
        ASSERT_TRUE(d.Q_InventarioEndereco->locate(QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), {double(a1)}));
        clica(d.b_exclui);
        EXPECT_EQ(itensEndereco(inv), 1);
    });
    // The two products that must stay are passed as one PostgreSQL array literal, such as
    // {302,303}, which is cast to numeric[] for the any comparison. The check after this one
    // covers the product that must be gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                   " and sequencial_produto = any($2::numeric[])"),
                    {inv, QStringLiteral("{%1,%2}").arg(tambemAli).arg(contado)}),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario_produto where id_inventario = $1"
                                   " and sequencial_produto = $2"),
                    {inv, soAqui}),
              0);
}

// A product code that does not exist is told before posting; the row stays.
TEST_F(DetalheUsoTest, ProdutoDesconhecidoAvisadoAntesDeGravar)
{
    const qlonglong inv = inventario(almoxarifado(1, 0), operacao(0));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        clica(d.b_adiciona);
        // The cell posts at once.
        seam->expectMessage(QStringLiteral("Produto 999999999 não cadastrado no Sistema!"));
        // Enter in the cell posts the row, so the message has to be registered before the code is
        // typed. The row is then still in Insert state and nothing is stored.
        digita(d.cxGrdInventarioProduto, QStringLiteral("999999999"));
        EXPECT_EQ(d.Q_InventarioProduto->state(), db::Query::State::Insert);
        EXPECT_EQ(itensProduto(inv), 0);
        d.Q_InventarioProduto->cancel();
    });
}

// Without update permission no item is deleted.
TEST_F(DetalheUsoTest, SemPermissaoDeAlterarNaoExcluiItens)
{
    const qlonglong inv = inventario(almoxarifado(1, 0), operacao(0), 1);
    inventarioProduto(inv, produto(1));
    inventarioProduto(inv, produto(2));
    // The permission row is stored before the form is opened, so the form finds it from the start.
    sudo(QStringLiteral("insert into orvex.permissao_usuario (usuario, no_update) values ($1, 1)"), {usuario()});
    abre(inv, [&](TF_InventarioDetalhe& d) {
        // Moving through the rows makes the form work out its buttons again. The delete button
        // must stay disabled after that too, not only just after opening.
        d.Q_InventarioProduto->last();
        d.Q_InventarioProduto->first();
        EXPECT_FALSE(d.b_exclui->isEnabled());
        clica(d.b_exclui);
        // Ctrl+Delete goes to the grid and bypasses the disabled button, so the permission has to
        // hold on this path as well.
        QTest::keyClick(d.cxGrdInventarioProduto->view(), Qt::Key_Delete, Qt::ControlModifier);
    });
    // The row applies to the user of the suite, so it is removed again or later tests would run
    // without update permission.
    sudo(QStringLiteral("delete from orvex.permissao_usuario where usuario = $1"), {usuario()});
    EXPECT_EQ(itensProduto(inv), 2);
}

// A typed storeroom code passes the same company filter as its search, and
// the refusal keeps the user in the field.
TEST_F(DetalheUsoTest, AlmoxarifadoDigitadoDeOutraEmpresaRecusadoFocoFica)
{
    const qlonglong alheio = almoxarifado(3, 1);
    const qlonglong inv = inventario(almoxarifado(1, 0), operacao(0));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        ui::DbEdit* e = d.dbCodAlmoxarifado;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::number(alheio));
        seam->expectMessage(QStringLiteral("Almoxarifado não cadastrado ou inativo no Sistema!"));
        // Tab asks the field to give up focus, which triggers the lookup. After the refusal focus
        // must be back in the field and the rejected code cleared from the header.
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(e->hasFocus()) << "focus in "
                                   << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->objectName().toStdString()
                                           : "none");
        EXPECT_TRUE(f(d.cabecalho(), "CODIGO_ALMOXARIFADO").isNull());
        // Discards the header edit begun by typing, so the form does not close with a change
        // pending.
        d.cabecalho().cancel();
    });
}

// Hiding the stock base date row takes its height away from the header.
TEST_F(DetalheUsoTest, CabecalhoSemDataBaseSemVazio)
{
    const qlonglong comData = inventario(almoxarifado(1, 0), operacao(0));
    const qlonglong semData = inventario(almoxarifado(2, 1), operacao(1));
    int alturaCom = 0, alturaSem = 0, linha = 0;
    abre(comData, [&](TF_InventarioDetalhe& d) {
        EXPECT_TRUE(d.pnlDataBase->isVisible());
        alturaCom = d.Panel1->height();
        linha = d.pnlDataBase->height();
    });
    TF_Inventario& r = registro();
    // The second inventory belongs to company 2, so the register is switched to that company
    // before its form opens.
    r.ComboEmpresa->setKeyValue(2);
    abre(semData, [&](TF_InventarioDetalhe& d) {
        EXPECT_FALSE(d.pnlDataBase->isVisible());
        alturaSem = d.Panel1->height();
    });
    // The header must shrink by at least the height of the hidden row, and layout spacing may add
    // to that. With a row of 30, heights of 200 and 165 pass, while 200 and 180 would mean that a
    // gap was left.
    EXPECT_GE(alturaCom - alturaSem, linha) << alturaCom << " / " << alturaSem;
}

// "Confirmar" includes the chamber that is typed, looked up right then.
TEST_F(DetalheUsoTest, ConfirmarProcuraACamaraDigitada)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    endereco(almox, cam, 2, QStringLiteral("R01-C02-N1"));
    const qlonglong inv = inventario(almox, operacao(0, QStringLiteral("C"), true));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        seam->expectModal(QStringLiteral("F_InventarioDetalheIncluirEndereco"), [&](QDialog& w) {
            auto& c = static_cast<TF_InventarioDetalheIncluirEndereco&>(w);
            QTest::keyClicks(c.Edt_Camara, QStringLiteral("99999"));
            seam->expectMessage(QStringLiteral("Câmara inválida ou não cadastrada."));
            QTest::keyClick(c.Edt_Camara, Qt::Key_Tab);
            EXPECT_TRUE(c.Edt_Camara->hasFocus());
            // The same message is expected a second time because the confirm button looks the
            // typed chamber up again, without relying on the lookup already made by Tab.
            seam->expectMessage(QStringLiteral("Câmara inválida ou não cadastrada."));
            clica(c.B_Grava);
            EXPECT_TRUE(c.isVisible()) << "nothing included, the dialog stays";
            EXPECT_EQ(itensEndereco(inv), 0);
            // Tab and Enter look the typed chamber up and move to its street.
            for (const Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Return}) {
                c.Edt_Camara->setFocus();
                // Selecting the text first makes the typed digits replace the old code. Otherwise
                // the second round would append to the number left by the first.
                c.Edt_Camara->selectAll();
                QTest::keyClicks(c.Edt_Camara, QString::number(cam));
                QTest::keyClick(c.Edt_Camara, tecla);
                EXPECT_EQ(c.lblCamara->text(), QStringLiteral("Câmara %1").arg(cam)) << tecla;
                EXPECT_TRUE(c.Edt_CamaraRua->hasFocus()) << tecla;
            }
            // The street stays empty this time, so the whole chamber is included, which is both of
            // its addresses.
            clica(c.B_Grava);
        });
        clica(d.b_IncluiProdutosAlmoxarifado);
        EXPECT_EQ(itensEndereco(inv), 2);
        EXPECT_EQ(d.Q_InventarioEndereco->recordCount(), 2);
    });
}

// Leaving the chamber dialog with "Sair": the list equals the database,
// with the address row that was pending when the dialog opened.
TEST_F(DetalheUsoTest, SairDoDialogoDeixaAListaIgualAoBanco)
{
    const qlonglong almox = almoxarifado(1, 0);
    const qlonglong cam = camara(0);
    endereco(almox, cam, 1, QStringLiteral("R01-C01-N1"));
    const qlonglong inv = inventario(almox, operacao(0, QStringLiteral("C"), true));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        clica(d.b_adiciona);
        digita(d.cxGrid_InventarioEndereco, QStringLiteral("1"));
        seam->expectModal(QStringLiteral("F_InventarioDetalheIncluirEndereco"),
                          [&](QDialog& w) { clica(static_cast<TF_InventarioDetalheIncluirEndereco&>(w).B_Sair); });
        clica(d.b_IncluiProdutosAlmoxarifado);
        EXPECT_FALSE(database().inTransaction());
        EXPECT_EQ(itensEndereco(inv), 1);
        EXPECT_EQ(d.Q_InventarioEndereco->recordCount(), 1);
        EXPECT_EQ(d.Q_InventarioEndereco->state(), db::Query::State::Browse);
    });
}

// Two desktops edit one header: a save writes what this desktop changed and
// leaves what the other one changed meanwhile.
TEST_F(DetalheUsoTest, GravarEscreveSoOQueEstaTelaMudou)
{
    const qlonglong inv = inventario(almoxarifado(1, 0), operacao(0), 0);
    const qlonglong mot = motivo(0, QStringLiteral("I"));
    abre(inv, [&](TF_InventarioDetalhe& d) {
        // Changes the header in the database while the form is open, so the values the form loaded
        // for these two columns are out of date from here on.
        admin(QStringLiteral("update orvex_pcp.inventario set data_base_estoque = current_date - 2, custo_medio = 1"
                             " where id_inventario = %1")
                  .arg(inv));
        ui::DbEdit* e = d.edtMotivo;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::number(mot));
        QTest::keyClick(e, Qt::Key_Tab);
        clica(d.B_Grava);
    });
    // Joins the reason, the age of the base date in days and the average cost flag. The expected
    // text is the typed reason followed by /2/1, and a save that wrote back all loaded columns
    // would lose the last two values.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "select id_motivo_inventario || '/' || (current_date - data_base_estoque) || '/' || custo_medio"
                   " from orvex_pcp.inventario where id_inventario = $1"),
               {inv})
            .toString(),
        QStringLiteral("%1/2/1").arg(mot));
}

} // namespace
