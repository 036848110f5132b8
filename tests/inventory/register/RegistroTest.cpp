// The inventory register: filters, defaults, the header validations and
// deleting.

#include "InventarioFixture.h"

#include "OutputReaders.h"
#include "core/Abort.h"
#include "core/Convert.h"
#include "core/LanguageDispatcher.h"
#include "forms/dialogs/TF_FiltroGlobal2.h"
#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Listagem5.h"
#include "forms/report/TF_Preview.h"
#include "report/Render.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbComboBox.h"
#include "ui/DbLookupCombo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace {

// Drives the register's MainTable directly, without the detail window, so a test can set any mix
// of header fields and see only whether the post is accepted or refused.
class RegistroTest : public InventarioFixture {
protected:
    // Posts the register's current or new header after `preenche`; true when
    // the post went through (the change is then dropped from the cache).
    bool posta(const std::function<void(db::Query&)>& preenche, qlonglong alterar = 0)
    {
        db::Query& t = *registro().MainTable;
        // Zero means insert a new header; any other value is the id of an existing one. That row
        // has to be in the current listing, because vaiPara is asked to move to it before the edit
        // starts.
        if (alterar) {
            EXPECT_TRUE(vaiPara(alterar));
            t.edit();
        } else {
            t.insert();
        }
        preenche(t);
        bool ok = true;
        try {
            // Only core::Abort counts as a refusal. Any other exception leaves the helper and
            // fails the test, so a database error cannot pass for a validation.
            t.post();
        } catch (const core::Abort&) {
            ok = false;
        }
        // A refused post leaves the query in Insert or Edit. Cancelling brings it back to Browse,
        // so the next call can start a fresh insert or edit.
        if (t.state() != db::Query::State::Browse)
            t.cancel();
        // An accepted post is still only a cached update here. If it were written, the storeroom
        // would then hold an open header and the next case using that storeroom would be refused.
        if (t.updatesPending())
            t.cancelUpdates();
        return ok;
    }
    static void campo(db::Query& t, const char* nome, const QVariant& v)
    {
        t.fieldByName(QString::fromLatin1(nome)).setValue(v);
    }
};

// Places one header of each situation in its own storeroom, then checks the listing against four
// combinations of the boxes. Separate storerooms matter because the database accepts only one open
// header per storeroom.
TEST_F(RegistroTest, SituacaoListaSoAsSituacoesMarcadas)
{
    const qlonglong op = operacao(0);
    const qlonglong pendente = inventario(almoxarifado(1, 0), op, 0);
    const qlonglong iniciado = inventario(almoxarifado(1, 1), op, 1);
    const qlonglong finalizado = inventario(almoxarifado(1, 2), op, 2);
    TF_Inventario& r = registro();

    struct Caso {
        bool p, i, f;
        QList<qlonglong> listados;
    };
    const Caso casos[] = {
        {true, true, false, {pendente, iniciado}}, // as the window opens
        {false, false, true, {finalizado}},
        {true, false, true, {pendente, finalizado}},
        {false, false, false, {}}, // nothing checked: nothing listed
    };
    for (const Caso& c : casos) {
        r.CkB_Pendente->setChecked(c.p);
        r.CkB_Iniciado->setChecked(c.i);
        r.CkB_Finalizado->setChecked(c.f);
        // The handler runs once after the three boxes are set, whichever of them changed, so the
        // listing is read for the whole combination and not for a half-set one.
        r.CkB_PendenteClick();
        const QList<qlonglong> ids = idsListados();
        // Comparing the two contains results catches both a missing header and an unwanted one.
        // With boxes 0, 0, 1, for example, only finalizado may be present. Rows created elsewhere
        // do not disturb the check.
        for (qlonglong id : {pendente, iniciado, finalizado}) {
            EXPECT_EQ(ids.contains(id), c.listados.contains(id)) << "boxes " << c.p << c.i << c.f << " header " << id;
        }
        // Stronger than the loop above: with no box checked there must be no row at all, not
        // merely none of these three.
        if (!c.p && !c.i && !c.f) {
            EXPECT_TRUE(ids.isEmpty());
        }
    }
}

// Filters on the descriptive text the grid shows, not on the numeric situation code, and checks
// that the filter still applies after the situation boxes reopen the query.
TEST_F(RegistroTest, FiltroPelasColunasComoAGradeMostraSobreviveASituacao)
{
    TF_FiltroGlobal2::Registra();
    // The filter factory is a static pointer shared by every entry grid. The guard resets it on
    // any exit, including a failed ASSERT, so the hook does not reach other tests.
    const auto semFiltro = qScopeGuard([] { TF_EntryGrid5::CriaFiltroGlobal2 = nullptr; });
    const qlonglong op = operacao(0);
    const qlonglong pendente = inventario(almoxarifado(1, 0), op, 0);
    const qlonglong iniciado = inventario(almoxarifado(1, 1), op, 1);
    TF_Inventario& r = registro();
    // The expectation is set before the click because the dialog is modal: the click does not
    // return until the dialog closes, so the steps inside it must already be known.
    seam->expectModal("F_FiltroGlobal2", [&](QDialog& d) {
        // A reference dynamic_cast throws std::bad_cast if another dialog opens, rather than going
        // on with the wrong type.
        auto& f = dynamic_cast<TF_FiltroGlobal2&>(d);
        QTest::mouseClick(f.B_Novo, Qt::LeftButton);
        // findText returns -1 when the column is not offered. The ASSERT then leaves only this
        // lambda, not the whole test.
        const int alvo = f.CB_Campo->findText("descricao_situacao");
        ASSERT_GE(alvo, 0);
        f.CB_Campo->setFocus();
        // Key presses make the combo emit its user-driven signals, such as activated, which
        // setCurrentIndex alone does not. From index 0 to a target of 4 this takes four presses.
        while (f.CB_Campo->currentIndex() < alvo)
            QTest::keyClick(f.CB_Campo, Qt::Key_Down);
        f.E_Valor1->setFocus();
        QTest::keyClicks(f.E_Valor1, "Iniciado");
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    QTest::mouseClick(r.B_Filtro, Qt::LeftButton);
    // The first pass checks the list as the filter dialog left it; the second checks it after the
    // boxes have reopened the query.
    for (int vez = 0; vez < 2; ++vez) {
        const QList<qlonglong> ids = idsListados();
        EXPECT_TRUE(ids.contains(iniciado)) << vez;
        EXPECT_FALSE(ids.contains(pendente)) << vez;
        // The situation boxes reopen the query with the filter on.
        r.CkB_Finalizado->setChecked(true);
        r.CkB_PendenteClick();
    }
    // Reopening with the filter on must not have reported an error either; a failed query could
    // otherwise leave the old rows in place and look right.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Uses one header in each of three companies: the session's own, another permitted one, and one
// the user has no access to. The listing and the base date column are then followed through each
// change of company.
TEST_F(RegistroTest, TodasListaAsEmpresasPermitidasSemDataBase)
{
    const qlonglong op = operacao(0);
    const qlonglong daEmpresa1 = inventario(almoxarifado(1, 0), op);
    const qlonglong daEmpresa2 = inventario(almoxarifado(2, 1), op);
    const qlonglong alheio = inventario(almoxarifado(3, 2), op);
    TF_Inventario& r = registro();
    ui::GridColumn* dataBase = r.cxGrdInventario->columnByField(QStringLiteral("DATA_BASE_ESTOQUE"));

    // The session's company, which uses the stock base date.
    EXPECT_EQ(r.ComboEmpresa->keyValue().toInt(), 1);
    EXPECT_TRUE(r.utiliza_data_base);
    EXPECT_TRUE(dataBase->isVisible());
    EXPECT_TRUE(idsListados().contains(daEmpresa1));
    EXPECT_FALSE(idsListados().contains(daEmpresa2));

    // Only the companies the user may see are offered.
    QStringList empresas;
    // Collects the combo's texts as the user reads them, so the checks below cover both the
    // entries offered and the company that must stay out.
    for (int i = 0; i < r.ComboEmpresa->count(); ++i)
        empresas << r.ComboEmpresa->itemText(i);
    EXPECT_TRUE(empresas.contains(QStringLiteral("<Todas>"))) << empresas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(empresas.contains(QStringLiteral("(01) Frigorífico Serra Azul Ltda")));
    EXPECT_FALSE(empresas.contains(QStringLiteral("(03) Empresa Alheia Ltda")));

    // Key 0 is the "<Todas>" entry. The close-up handler is called by hand after the key is set in
    // code, and it is what refreshes the listing and the base date flag.
    r.ComboEmpresa->setKeyValue(0);
    r.ComboEmpresaCloseUp();
    const QList<qlonglong> todas = idsListados();
    EXPECT_TRUE(todas.contains(daEmpresa1));
    EXPECT_TRUE(todas.contains(daEmpresa2));
    EXPECT_FALSE(todas.contains(alheio)) << "a company the user may not see";
    // The base date belongs to a single company's settings, so with all companies selected the
    // flag is off and the column is hidden.
    EXPECT_FALSE(r.utiliza_data_base);
    EXPECT_FALSE(dataBase->isVisible());

    // Company 2 does not show the column even when selected alone, unlike company 1, so visibility
    // follows the company's own setting and not just the choice of a single one.
    r.ComboEmpresa->setKeyValue(2);
    r.ComboEmpresaCloseUp();
    EXPECT_FALSE(dataBase->isVisible());
    EXPECT_EQ(idsListados().contains(daEmpresa2), true);
}

// The defaults are read inside the modal handler, while the new record is still in Insert; once
// the window closes unsaved, the record is gone.
TEST_F(RegistroTest, NovoCabecalhoRecebeOsPadroes)
{
    TF_Inventario& r = registro();
    // Read before the click, so that an id drawn from the sequence for the new header must be
    // greater than this value.
    const double ultimo = scalar("select last_value from orvex_pcp.sq_inventario").toDouble();
    seam->expectModal(QStringLiteral("F_InventarioDetalhe"), [&](QDialog& w) {
        auto& d = static_cast<TF_InventarioDetalhe&>(w);
        db::Query& t = *r.MainTable;
        EXPECT_EQ(t.state(), db::Query::State::Insert);
        EXPECT_GT(t.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat(), ultimo);
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA")).asDate(), hoje);
        // The stock base date starts at the day before the inventory date, so an inventory opened
        // today is compared with yesterday's closing stock date.
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).asDate(), hoje.addDays(-1));
        EXPECT_EQ(t.fieldByName(QStringLiteral("SITUACAO")).asInteger(), 0);
        EXPECT_EQ(t.fieldByName(QStringLiteral("CUSTO_MEDIO")).asInteger(), 0);
        // This text goes with SITUACAO 0 and must already be filled in on an unsaved record, since
        // the window shows it.
        EXPECT_EQ(t.fieldByName(QStringLiteral("descricao_situacao")).asString(), QStringLiteral("Pendente"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("TIPO_OPERACAO")).asString(), QStringLiteral("I"));
        EXPECT_TRUE(d.pnlDataBase->isVisible());
        EXPECT_EQ(d.dbcbCustoMedio->currentIndex(), 0);
        EXPECT_FALSE(d.btnImprimir->isVisible());
        EXPECT_TRUE(d.Pnl_InventarioProduto->isVisible());
    });
    r.B_Novo->click();
    // The handler saves nothing, so closing the window has to drop the insert and return the
    // register to Browse.
    EXPECT_EQ(r.MainTable->state(), db::Query::State::Browse);
}

// Every rule of the header's before-post step, in the order they apply.
TEST_F(RegistroTest, ValidacoesDoCabecalho)
{
    const qlonglong op = operacao(0);
    const qlonglong opPallet = operacao(1, QStringLiteral("P"));
    // The flags give each operation one defect: the last false makes this one inactive, while
    // true, false on the next line asks for address counting without a sector.
    const qlonglong opInativa = operacao(2, QStringLiteral("C"), false, true, false);
    const qlonglong opSemSetor = operacao(3, QStringLiteral("C"), true, false);
    const qlonglong opRetorno = operacao(4, QStringLiteral("R"));
    const qlonglong motivoR = motivo(0, QStringLiteral("R"));
    const qlonglong motivoI = motivo(1, QStringLiteral("I"));
    const qlonglong motivoInativo = motivo(2, QStringLiteral("R"), false);

    const qlonglong comPendente = almoxarifado(1, 0);
    inventario(comPendente, op, 0);
    const qlonglong comIniciado = almoxarifado(1, 1);
    inventario(comIniciado, op, 1);
    const qlonglong comFinalizado = almoxarifado(1, 2);
    inventario(comFinalizado, op, 2);
    const qlonglong livre = almoxarifado(1, 3);
    const qlonglong livre2 = almoxarifado(1, 4);
    // A finished header in a storeroom that also has a pending one. Editing it shows that the
    // open-inventory rule applies to changes as well as to inserts.
    const qlonglong finalizadoComAberto = inventario(comPendente, op, 2);
    const qlonglong comMotivoDeOutroTipo = inventario(livre2, op, 0);
    exec(QStringLiteral("update orvex_pcp.inventario set id_motivo_inventario = $1 where id_inventario = $2"),
         {motivoR, comMotivoDeOutroTipo});
    const qlonglong almoxR = almoxarifado(1, 5);
    // Here kind and reason agree at first, both R. The case that uses this header changes only the
    // kind, which makes the stored reason wrong.
    const qlonglong comMotivoR = inventario(almoxR, opRetorno, 0, QStringLiteral("R"));
    exec(QStringLiteral("update orvex_pcp.inventario set id_motivo_inventario = $1 where id_inventario = $2"),
         {motivoR, comMotivoR});

    const QString pendentes = QStringLiteral("Não é possível incluir um novo registro. Existem inventários pendentes");
    // The limits are inclusive: an offset of -3 or 3 is accepted, while -4 or 4 is refused with a
    // message naming the limit, not the date entered.
    const QString menorQue = QStringLiteral("Atenção! A Data Base do Estoque não pode ser menor que ")
        + core::dateToStr(hoje.addDays(-3)) + QStringLiteral(". Por favor, verifique.");
    const QString maiorQue = QStringLiteral("Atenção! A Data Base do Estoque não pode ser maior que ")
        + core::dateToStr(hoje.addDays(3)) + QStringLiteral(". Por favor, verifique.");
    const QString semMotivo = QStringLiteral("Atenção! É Necessário informar o motivo de inventário! ");
    const QString motivoInvalido =
        QStringLiteral("Atenção! Motivo do Inventário não cadastrado para essa Operação ou não ativo no Sistema! ");

    // One row describes one post: diasBase is the offset from today, an empty motivo means no
    // reason, and alterar is left at 0 for an insert.
    struct Caso {
        const char* nome;
        qlonglong almox;
        qlonglong operacao;
        QString tipo;
        QVariant motivo;
        int diasBase;
        QString mensagem; // empty: accepted
        qlonglong alterar = 0;
    };
    // Several rows work as pairs around a rule. Kind R needs a reason but kind P does not. A
    // mismatched reason already stored is accepted while reason and kind stay as they were, yet
    // refused once the kind changes from R to I.
    const Caso casos[] = {
        {"pending inventory in the storeroom", comPendente, op, "I", {}, -1, pendentes},
        {"started inventory in the storeroom", comIniciado, op, "I", {}, -1, pendentes},
        {"only a finished one in the storeroom", comFinalizado, op, "I", {}, -1, {}},
        {"altering while another is open", comPendente, op, "I", {}, -1, pendentes, finalizadoComAberto},
        {"base date 3 days back", livre, op, "I", {}, -3, {}},
        {"base date 3 days ahead", livre, op, "I", {}, 3, {}},
        {"base date 4 days back", livre, op, "I", {}, -4, menorQue},
        {"base date 4 days ahead", livre, op, "I", {}, 4, maiorQue},
        {"kind R without reason", livre, opRetorno, "R", {}, -1, semMotivo},
        {"kind R with its reason", livre, opRetorno, "R", motivoR, -1, {}},
        {"kind P without reason", livre, opPallet, "P", {}, -1, {}},
        {"reason of another kind", livre, opRetorno, "R", motivoI, -1, motivoInvalido},
        {"inactive reason", livre, opRetorno, "R", motivoInativo, -1, motivoInvalido},
        {"unchanged reason of another kind", livre2, op, "I", motivoR, -1, {}, comMotivoDeOutroTipo},
        {"kind changed under an unchanged reason", almoxR, op, "I", motivoR, -1, motivoInvalido, comMotivoR},
        {"no operation",
         livre,
         0,
         "I",
         {},
         -1,
         QStringLiteral("Atenção! É Necessário informar a Operação para inventário! ")},
        {"inactive operation", livre, opInativa, "I", {}, -1, QStringLiteral("Operação não cadastrada no Sistema!")},
        {"address counting without sector",
         livre,
         opSemSetor,
         "I",
         {},
         -1,
         QStringLiteral("Atenção! É necessário parametrizar o Setor e Motivo Bloqueio nesta Operação de Inventário!")},
    };
    TF_Inventario& r = registro();
    // The window opens with finished headers hidden, but one case edits a finished header, so it
    // must be listed before posta can move to it.
    r.CkB_Finalizado->setChecked(true);
    r.B_LocalizaClick();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.mensagem.isEmpty())
            seam->expectMessage(c.mensagem);
        // Filled from inside the before-post step, because posta cancels a refused record and its
        // field values are lost by the time it returns.
        QString tipoDepois;
        const bool ok = posta(
            [&](db::Query& t) {
                campo(t, "CODIGO_ALMOXARIFADO", c.almox);
                // A zero operation is turned into a null value, which is what the
                // missing-operation rule has to see, not a code of 0.
                campo(t, "CODIGO_OPERACAO", c.operacao ? QVariant(c.operacao) : QVariant());
                campo(t, "TIPO_OPERACAO", c.tipo);
                // When an existing header is altered and the case names a reason, the field is not
                // assigned, so it keeps its stored value and counts as unchanged. Inserts set it,
                // as do cases without a reason.
                if (!c.alterar || c.motivo.isNull())
                    campo(t, "ID_MOTIVO_INVENTARIO", c.motivo);
                campo(t, "DATA_BASE_ESTOQUE", hoje.addDays(c.diasBase));
                // The init-capture copies the current handler before the assignment replaces it,
                // so the real validation still runs. The exception is rethrown so that posta sees
                // the refusal.
                t.beforePost = [&t, &tipoDepois, before = t.beforePost] {
                    try {
                        before();
                    } catch (...) {
                        tipoDepois = t.fieldByName(QStringLiteral("TIPO_OPERACAO")).asString();
                        throw;
                    }
                };
            },
            c.alterar);
        // Puts the plain handler back after each case. Otherwise the wrappers would nest, and the
        // old ones would still write to a tipoDepois that ended with its loop pass.
        r.MainTable->beforePost = [&r] { r.MainTableBeforePost(); };
        EXPECT_EQ(ok, c.mensagem.isEmpty()) << "shown: " << shownTexts().join(QLatin1Char('|')).toStdString();
        // The case set the kind to "I", so an empty value here shows that the validation cleared
        // it before refusing the post.
        if (c.operacao == opInativa) {
            EXPECT_TRUE(tipoDepois.isEmpty()) << "the operation's fields are cleared";
        }
        // Checked inside the loop, so an expected message that never appeared is reported under
        // the case that wanted it.
        seam->verifyAllConsumed();
    }
}

// Two desktops can pass the check at once: the database refuses the second
// header, and the user reads the window's own text.
TEST_F(RegistroTest, SegundoInventarioAbertoRecusadoPeloBanco)
{
    const qlonglong op = operacao(0);
    const qlonglong almox = almoxarifado(1, 0);
    TF_Inventario& r = registro();
    seam->expectModal(QStringLiteral("F_InventarioDetalhe"), [&](QDialog& w) {
        auto& d = static_cast<TF_InventarioDetalhe&>(w);
        db::Query& t = *r.MainTable;
        t.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(almox);
        t.fieldByName(QStringLiteral("CODIGO_OPERACAO")).setValue(op);
        // The order matters. The window's check runs first and passes on an empty storeroom; only
        // then is the rival header inserted. The other way round, the window itself would refuse
        // and the post would never reach the database.
        t.beforePost = [&, before = t.beforePost] {
            before();
            admin(QStringLiteral("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado,"
                                 " codigo_operacao) values (nextval('orvex_pcp.sq_inventario'), current_date, %1, %2)")
                      .arg(almox)
                      .arg(op));
        };
        d.B_Grava->click();
        // Restored before anything else can post, since the wrapper would insert another rival
        // header on each post.
        t.beforePost = [&r] { r.MainTableBeforePost(); };
        EXPECT_EQ(t.state(), db::Query::State::Edit) << "back to edit after the rollback";
    });
    r.B_Novo->click();
    // An ASSERT, because the lines below take the first error and that needs a list that is not
    // empty.
    ASSERT_EQ(errors.size(), 1);
    // The raw server error is passed through the database's own translation function, and the
    // result must equal the text the window's check uses for the same situation.
    EXPECT_EQ(scalar("select pkg_erro.mensagem_erro($1)", {errors.first()}).toString(),
              QStringLiteral("Não é possível incluir um novo registro. Existem inventários pendentes"))
        << errors.first().toStdString();
    errors.clear();
    // The one remaining row is the rival's; the window's header was rolled back.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from orvex_pcp.inventario where codigo_almoxarifado = $1"), {almox}), 1);
}

// Follows the toolbar button and the popup item together, first by the row's situation and then
// with the delete permission withdrawn.
TEST_F(RegistroTest, ExcluirSoPendentesEComPermissao)
{
    const qlonglong op = operacao(0);
    const qlonglong pendente = inventario(almoxarifado(1, 0), op, 0);
    const qlonglong iniciado = inventario(almoxarifado(1, 1), op, 1);
    TF_Inventario& r = registro();

    ASSERT_TRUE(vaiPara(iniciado));
    EXPECT_FALSE(r.B_Exclui->isEnabled());
    // The popup handler is called directly because the menu is not opened here; it is what brings
    // the Exclui1 item up to date for the current row.
    r.PopupMenu1Popup();
    EXPECT_FALSE(r.Exclui1->isEnabled());
    ASSERT_TRUE(vaiPara(pendente));
    EXPECT_TRUE(r.B_Exclui->isEnabled());
    r.PopupMenu1Popup();
    EXPECT_TRUE(r.Exclui1->isEnabled());

    // The server forbids deleting: not even a pending header.
    sudo(QStringLiteral("insert into orvex.permissao_usuario (usuario, no_delete) values ($1, 1)"), {usuario()});
    // Running the show step again makes the register take up the new permission row. The pending
    // header is then located again before its state is checked.
    r.FormShow();
    ASSERT_TRUE(vaiPara(pendente));
    EXPECT_FALSE(r.B_Exclui->isEnabled());
    r.PopupMenu1Popup();
    EXPECT_FALSE(r.Exclui1->isEnabled());
    sudo(QStringLiteral("delete from orvex.permissao_usuario where usuario = $1"), {usuario()});
}

// Covers both outcomes of a delete. A failing one must leave the release row and the header as
// they were, and a successful one must remove both.
TEST_F(RegistroTest, ExcluirRemoveLiberacoesSemContagemNaMesmaTransacao)
{
    const qlonglong op = operacao(0);
    const qlonglong apagavel = inventario(almoxarifado(1, 0), op, 0);
    const qlonglong comLeitura = inventario(almoxarifado(1, 1), op, 0);
    for (qlonglong id : {apagavel, comLeitura})
        sudo(QStringLiteral(
                 "insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada)"
                 " values ($1, 1)"),
             {id});
    // A label read keeps its header: the delete fails in the database.
    sudo(QStringLiteral("insert into orvex_pcp.inventario_codbar (id_inventario, codbar) values ($1, '123')"),
         {comLeitura});
    const QString liberacoes =
        QStringLiteral("select count(*) from orvex_pcp.controle_contagem_inventario where id_inventario = $1");
    TF_Inventario& r = registro();

    ASSERT_TRUE(vaiPara(comLeitura));
    seam->expectMessage(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    r.B_Exclui->click();
    EXPECT_EQ(errors.size(), 1);
    errors.clear();
    EXPECT_EQ(count(liberacoes, {comLeitura}), 1) << "the release row comes back with the failed delete";
    // The failed delete must also close its transaction; one left open would carry over into the
    // second delete below.
    EXPECT_FALSE(database().inTransaction());
    EXPECT_TRUE(vaiPara(comLeitura));

    ASSERT_TRUE(vaiPara(apagavel));
    seam->expectMessage(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    r.B_Exclui->click();
    EXPECT_EQ(count(liberacoes, {apagavel}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario where id_inventario = $1"), {apagavel}),
              0);
}

// "Novo" left without saving gives back the started row it came from:
// deleting follows that row, and the database refuses a started inventory
// whatever the window shows.
TEST_F(RegistroTest, NovoAbandonadoNaoLiberaExcluirIniciado)
{
    const qlonglong iniciado = inventario(almoxarifado(1, 0), operacao(0), 1);
    TF_Inventario& r = registro();
    ASSERT_TRUE(vaiPara(iniciado));
    // A precondition: the button must be disabled before "Novo" is used, or the later checks could
    // not show that it stays disabled.
    ASSERT_FALSE(r.B_Exclui->isEnabled());
    seam->expectModal(QStringLiteral("F_InventarioDetalhe")); // closed without saving
    QTest::mouseClick(r.B_Novo, Qt::LeftButton);
    ASSERT_EQ(r.MainTable->fieldByName(QStringLiteral("ID_INVENTARIO")).asInteger(), iniciado);
    EXPECT_FALSE(r.B_Exclui->isEnabled());
    EXPECT_FALSE(r.Exclui1->isEnabled());
    // Qt ignores clicks on a disabled button, and no confirmation message has been announced, so
    // nothing may be asked.
    QTest::mouseClick(r.B_Exclui, Qt::LeftButton); // nothing asked

    try {
        // Calls the server function directly, bypassing the disabled button, to check that the
        // database applies the rule on its own.
        exec(QStringLiteral("select pkg_inventario.exclui_inventario($1)"), {iniciado});
        ADD_FAILURE() << "a started inventory was deleted";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Atenção! Somente inventário Pendente pode ser excluído."));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from orvex_pcp.inventario where id_inventario = $1"), {iniciado}),
              1);
}

// A header click orders the rows as its arrow shows.
TEST_F(RegistroTest, CliqueNoTituloOrdenaAsLinhas)
{
    const qlonglong op = operacao(0);
    QList<qlonglong> ids;
    for (int k = 0; k < 3; ++k)
        ids << inventario(almoxarifado(1, k), op);
    TF_Inventario& r = registro();
    // Keeps only the three headers made here, in the order the grid lists them, so other rows
    // cannot affect the comparison.
    auto nossos = [&] {
        QList<qlonglong> vistos;
        for (qlonglong id : idsListados())
            if (ids.contains(id))
                vistos << id;
        return vistos;
    };
    ASSERT_EQ(nossos(), (QList<qlonglong>{ids[2], ids[1], ids[0]})) << "newest first";
    QHeaderView* h = r.cxGrdInventario->view()->header();
    const int col = r.cxGrdInventario->columnByField(QStringLiteral("ID_INVENTARIO"))->index();
    const auto clica = [&] {
        // Clicks the middle of the title, 4 pixels above its lower edge. Staying away from the
        // section's sides matters, because a press there starts a column resize instead of a sort.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() - 4));
    };
    clica();
    // The arrow and the rows are checked separately, as either could change without the other.
    // Ascending gives ids in creation order, and the second click reverses it.
    EXPECT_EQ(r.cxGrdInventario->sortOrder(col), ui::SortOrder::Ascending);
    EXPECT_EQ(nossos(), ids);
    clica();
    EXPECT_EQ(r.cxGrdInventario->sortOrder(col), ui::SortOrder::Descending);
    EXPECT_EQ(nossos(), (QList<qlonglong>{ids[2], ids[1], ids[0]}));
}

} // namespace

namespace {

// "&Imprime" of the register, with the listing hooked in as the module does
// at load: a preview of "Listagem Inventário", landscape (the register's
// columns are wider than a portrait page), with the header listed.
TEST_F(RegistroTest, ImprimeMostraAListagemDoRegistro)
{
    TF_EntryGrid5::CriaListagem5 = [] {
        auto l = std::make_unique<TF_Listagem5>();
        return l;
    };
    const auto restaura = qScopeGuard([] { TF_EntryGrid5::CriaListagem5 = nullptr; });
    const qlonglong id = inventario(almoxarifado(1, 0), operacao(0), 0);
    TF_Inventario& r = registro();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("registro.pdf");
    // The PDF is written while the preview is open, because the report and document are reached
    // through its viewer. The file is read only after the window has closed.
    seam->expectModal("F_Preview", [&](QDialog& d) {
        auto& p = static_cast<TF_Preview&>(d);
        ASSERT_TRUE(p.ppViewer1->document());
        report::writePdf(*p.ppViewer1->report(), *p.ppViewer1->document(), pdf);
        // The screenshot is optional: it is saved only when the variable names a directory, and no
        // check depends on it.
        if (const QString grab = qEnvironmentVariable("INV_GRAB_DIR"); !grab.isEmpty())
            p.grab().save(grab + QStringLiteral("/listagem_registro.png"));
    });
    QTest::mouseClick(r.B_Print, Qt::LeftButton);
    seam->verifyAllConsumed();

    const auto info = testsupport::pdfInfo(pdf);
    EXPECT_GT(info.width, info.height);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains("Listagem Inventário")) << text.toStdString();
    // The flexible spacing allows for however the PDF text is laid out, while the order of the
    // column titles stays fixed.
    EXPECT_TRUE(text.contains(QRegularExpression("Código\\s+Data\\s+Almoxarifado\\s+Situação\\s+Tipo\\s+Operação")))
        << text.toStdString();
    // The word boundaries stop an id such as 12 from matching inside 123.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(id))));
}

// The language switch reaches the whole register: toolbar, labels, check
// boxes, column titles, and back to Portuguese.
TEST_F(RegistroTest, TrocaDeIdiomaAlcancaAJanelaInteira)
{
    TF_Inventario& r = registro();
    struct Caso {
        int idioma;
        QStringList textos; // title, B_Novo, Label5, CkB_Pendente, CkB_Finalizado, columns Código, Almoxarifado
    };
    // Portuguese comes last, which tests the way back from a translation and also leaves the
    // dispatcher in that language.
    const Caso casos[] = {
        {3, {"Inventory", "&New", "Company", "Pending", "Finished", "Code", "Storeroom"}},
        {2, {"Inventario", "&Nuevo", "Empresa", "Pendiente", "Finalizado", "Código", "Almacén"}},
        {1, {"Inventário", "&Novo", "Empresa", "Pendente", "Finalizado", "Código", "Almoxarifado"}},
    };
    for (const Caso& c : casos) {
        dataModule->siLangDispatcher_Main->setActiveLanguage(c.idioma);
        // Looks the title up on each call, so it is read after the language switch and not kept
        // from before it.
        const auto titulo = [&](const char* campo) {
            return r.cxGrdInventario->columnByField(QString::fromLatin1(campo))->title();
        };
        const QStringList textos{r.windowTitle(),        r.B_Novo->text(),         r.Label5->text(),
                                 r.CkB_Pendente->text(), r.CkB_Finalizado->text(), titulo("ID_INVENTARIO"),
                                 titulo("ALMOXARIFADO")};
        EXPECT_EQ(textos, c.textos) << "language " << c.idioma;
    }
}

} // namespace
