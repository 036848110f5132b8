// The detail form's behaviour: showing, which controls are usable, the
// header's fields and the item buttons. The items' own handlers are the
// lists' (ListaItens.cpp), the lifecycle's steps CicloInventario's.

#include "inventory/register/TF_InventarioDetalhe.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/closing_report/TF_RelFechamentoContagemInventario.h"
#include "inventory/common/SaldoEstoque.h"
#include "inventory/register/CicloInventario.h"
#include "inventory/register/InventarioSql.h"
#include "inventory/register/ListaItens.h"
#include "session/ServerRoutines.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QToolButton>

#include <memory>

// TF_Inventario has a member of the same name, which hides this global inside that class; what the
// register creates, deletes and sets to null there is its member.
TF_InventarioDetalhe* F_InventarioDetalhe = nullptr;

namespace {

// A new row counts as being edited too, so callers need not tell the two states apart.
bool editando(const db::Query& q)
{
    return q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert;
}

// Window colour while a header field can be edited, button face when not.
void colore(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    const QColor cor = habilitado ? QColor(Qt::white) : p.color(QPalette::Active, QPalette::Button);
    // A disabled field is painted with the Disabled group and an unfocused window with Inactive,
    // so the colour must be set in all three or it would change with the state.
    for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(grupo, QPalette::Base, cor);
    w->setPalette(p);
}

} // namespace

QString TF_InventarioDetalhe::dicaInclusao(bool enderecos)
{
    return enderecos ? QStringLiteral("Incluir vários Endereços")
                     : QStringLiteral("Incluir todos os produtos do Almoxarifado neste inventário");
}

// This is the register's own MainTable, not a copy: what this form writes to a field shows in the
// register's current row. The pointer must be set before this is called.
db::Query& TF_InventarioDetalhe::cabecalho() const
{
    return *m_registro.cabecalho;
}

db::Field& TF_InventarioDetalhe::campo(const QString& nome) const
{
    return cabecalho().fieldByName(nome);
}

// Asked of the header at each call and not remembered, so a change of operation takes effect at
// once.
bool TF_InventarioDetalhe::modoEndereco() const
{
    return contaEnderecos(cabecalho());
}

// The casts give both branches the common base type that the conditional needs. The reference
// stays with the list chosen now, so code that changes the counting mode must call this again
// afterwards.
ListaItens& TF_InventarioDetalhe::lista() const
{
    return modoEndereco() ? static_cast<ListaItens&>(*m_enderecos) : static_cast<ListaItens&>(*m_produtos);
}

db::Query& TF_InventarioDetalhe::listaAtiva() const
{
    return lista().consulta();
}

// ---------------------------------------------------------------- show

void TF_InventarioDetalhe::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);

    // Starts from the product view, the one that holds while no header is open; MostraGradeItens
    // below switches to the real mode.
    Pnl_InventarioProduto->show();
    Pnl_InventarioEndereco->hide();
    b_IncluiProdutosAlmoxarifado->setToolTip(dicaInclusao(false));

    db::Query& cab = cabecalho();
    const bool aberto = cab.isActive();
    if (aberto) {
        // The list is read before the controls are set, because finishing and the header fields
        // depend on whether it has rows.
        lista().reabre();
        HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger()));
        HabilitaCabecalho();
    }

    cxGrdInventarioProduto->setEditing(false);
    MostraGradeItens(aberto && modoEndereco());

    // With no open header contaEnderecos is false, so this is the product grid.
    ui::DataGrid& grade = lista().grade();
    grade.setEditing(false);
    if (dbCodAlmoxarifado->isEnabled() && dbCodAlmoxarifado->isVisible())
        dbCodAlmoxarifado->setFocus();
    else if (grade.isEnabled() && grade.isVisible())
        grade.setFocus();

    // The header area shrinks by the stock base date row when it is hidden.
    pnlDataBase->setVisible(m_registro.comDataBase());
    // The layout must be worked out again after the row is shown or hidden; otherwise sizeHint
    // could still give the previous height.
    Panel1->layout()->activate();
    Panel1->setFixedHeight(Panel1->layout()->sizeHint().height());

    // Without an open header the readings count as 0, which hides the print button and skips the
    // preparation of the balances.
    const qlonglong leituras = aberto ? campo(QStringLiteral("Realizada_leitura_codbar")).asInteger() : 0;
    btnImprimir->setVisible(leituras > 0);
    if (leituras > 0) {
        inventario::preparaSaldo(*Q_PreparaDados, campo(QStringLiteral("DATA")).asDate(),
                                 campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(),
                                 campo(QStringLiteral("codigo_empresa")).asFloat());
    }
}

// ---------------------------------------------------------------- enabling

void TF_InventarioDetalhe::HabilitaControles(int s)
{
    // In s, 0 is pending, 1 started and 2 finished, the same values the register's filter boxes
    // use.
    dbCodAlmoxarifado->setEnabled(s == 0);
    bPsqAlmoxarifado->setEnabled(s == 0);
    // A base date that is still empty can be filled in after the start; once it has a value, only
    // a pending inventory may change it.
    dbDTdatabase->setEnabled(s == 0 || campo(QStringLiteral("DATA_BASE_ESTOQUE")).isNull());
    b_adiciona->setEnabled(s == 0);
    b_modifica->setEnabled(s == 0);
    // Items may still be deleted from a started inventory, but not added or altered. itemMudou
    // narrows this further for a row that has counts.
    b_exclui->setEnabled(!NO_Update && (s == 0 || s == 1));
    b_IncluiProdutosAlmoxarifado->setEnabled(s == 0);
    Adiciona1->setEnabled(b_adiciona->isEnabled());
    Modifica1->setEnabled(b_modifica->isEnabled());
    Exclui1->setEnabled(b_exclui->isEnabled());
    b_inicia->setEnabled(s == 0 || s == 1);
    const db::Query& lista = listaAtiva();
    // Finishing needs a started inventory with at least one item: s = 1 with three rows enables
    // it, s = 1 with an empty list does not.
    b_finaliza->setEnabled(s == 1 && lista.isActive() && !lista.isEmpty());
    b_desfaz_finaliza->setEnabled(s == 2);
    Panel1->setEnabled(s != 2);
    // Sets the storeroom field and its search button by whether the list is empty. Coming after
    // the lines above, its answer is the one that stands.
    HabilitaCabecalho();
    edtMotivo->setEnabled(s == 0);
    btnMotivo->setEnabled(s == 0);
    // Reads the state of the undo button, so it must stay after the line that sets it. The closing
    // view is offered for a finished inventory counted by pallet or address that has no barcode
    // readings; with readings, FormShow offers the print button instead.
    SpB_VisualizarFechamento->setVisible((campo(QStringLiteral("REALIZAR_CONTAGEM_PALLET")).asInteger() != 0
                                          || campo(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO")).asInteger() != 0)
                                         && b_desfaz_finaliza->isEnabled()
                                         && campo(QStringLiteral("Realizada_leitura_codbar")).asInteger() == 0);
}

// The storeroom and the operation can change only while the list has no items: the operation
// decides which of the two lists is in use, and existing rows would no longer fit. A closed list
// counts as empty.
void TF_InventarioDetalhe::HabilitaCabecalho()
{
    const db::Query& lista = listaAtiva();
    const bool vazia = !lista.isActive() || lista.isEmpty();
    dbCodAlmoxarifado->setEnabled(vazia);
    colore(dbCodAlmoxarifado, vazia);
    bPsqAlmoxarifado->setEnabled(vazia);
    // The operation follows the storeroom field's effective state, and isEnabled is also false
    // when a parent of the field is disabled.
    DBEditOperacao->setEnabled(dbCodAlmoxarifado->isEnabled());
    colore(DBEditOperacao, DBEditOperacao->isEnabled());
    SpdBOperacao->setEnabled(DBEditOperacao->isEnabled());
}

// One flag drives both panels and the tool tip, so exactly one grid is chosen and the hint names
// what the button would include.
void TF_InventarioDetalhe::MostraGradeItens(bool enderecos)
{
    Pnl_InventarioEndereco->setVisible(enderecos);
    Pnl_InventarioProduto->setVisible(!enderecos);
    b_IncluiProdutosAlmoxarifado->setToolTip(dicaInclusao(enderecos));
}

// ---------------------------------------------------------------- header fields

void TF_InventarioDetalhe::dbCodAlmoxarifadoExit()
{
    // Merely leaving the field while the header is not being edited must not write to it.
    if (!m_registro.fonte->isEditing())
        return;
    db::Field& codigo = campo(QStringLiteral("CODIGO_ALMOXARIFADO"));
    // An empty code is allowed here: the names go with it and no message is shown.
    if (codigo.isNull() || codigo.asFloat() == 0) {
        campo(QStringLiteral("NOME_ALMOXARIFADO")).clear();
        campo(QStringLiteral("ALMOXARIFADO")).clear();
        return;
    }
    // The same companies as the search offers.
    const QVariant nome = BuscaValor(QStringLiteral("ORVEX_MAT.V_ALMOXARIFADO"), QStringLiteral("nome"),
                                     QStringLiteral("codigo_almoxarifado"),
                                     QStringLiteral("orvex.permissao_empresa(codigo_empresa) = 1"), codigo.asFloat());
    // The lookup is limited to companies the user has permission for, so a storeroom of another
    // company ends here as well. The code is cleared with its names, and the abort keeps the
    // caller from going on.
    if (nome.isNull()) {
        ui::interaction().messageDlg(QStringLiteral("Almoxarifado não cadastrado ou inativo no Sistema!"),
                                     ui::DlgType::Information, ui::mbOk, this);
        campo(QStringLiteral("NOME_ALMOXARIFADO")).clear();
        codigo.clear();
        campo(QStringLiteral("ALMOXARIFADO")).clear();
        core::abort();
    }
    campo(QStringLiteral("NOME_ALMOXARIFADO")).setValue(nome);
    // Storeroom 12 with the name Central is shown as "12 - Central".
    campo(QStringLiteral("ALMOXARIFADO"))
        .setAsString(QString::number(codigo.asInteger()) + QStringLiteral(" - ") + nome.toString());
}

void TF_InventarioDetalhe::bPsqAlmoxarifadoClick()
{
    dbCodAlmoxarifado->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal5->Open(inventario::sql::pesquisaAlmoxarifado(), 2, 1, 1, dialogs::pgWordSearch);
    // Leaving the search without a choice keeps the header as it was.
    if (escolhido.isNull())
        return;
    if (!m_registro.fonte->edit())
        return;
    campo(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(escolhido);
    // Setting the field from code does not run its exit handler, so it is called here: a chosen
    // code gets the same check and the same names as a typed one.
    dbCodAlmoxarifadoExit();
}

void TF_InventarioDetalhe::DBEditOperacaoExit()
{
    const db::Query::State estado = cabecalho().state();
    if (estado != db::Query::State::Edit && estado != db::Query::State::Insert)
        return;
    // Text that is not a number becomes 0 and is treated like an empty field.
    const int codigo = core::strToIntDef(campo(QStringLiteral("CODIGO_OPERACAO")).asString(), 0);
    // Clears what was derived from the operation and goes back to the product grid; the typed code
    // itself stays in its field.
    auto limpa = [this] {
        campo(QStringLiteral("TIPO_OPERACAO")).clear();
        campo(QStringLiteral("DESCRICAO_OPERACAO")).clear();
        campo(QStringLiteral("TIPOOPERACAO")).clear();
        MostraGradeItens(false);
    };
    if (codigo == 0) {
        limpa();
        return;
    }
    db::Query q(this);
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(inventario::sql::operacaoCabecalho());
    q.paramByName(QStringLiteral("codigo_operacao")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty()) {
        ui::interaction().messageBox(QStringLiteral("Operação não cadastrada no Sistema!"),
                                     QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information, ui::MsgButtons::Ok,
                                     this);
        limpa();
        // Focus can be given only to a field that is visible and enabled. This handler returns
        // without an abort, so its caller carries on.
        if (DBEditOperacao->isVisible() && DBEditOperacao->isEnabled())
            DBEditOperacao->setFocus();
        return;
    }
    const bool enderecos = q.fieldByName(QStringLiteral("realizar_contagem_endereco")).asInteger() == 1;
    campo(QStringLiteral("TIPO_OPERACAO")).setValue(q.fieldByName(QStringLiteral("tipo_operacao")).value());
    campo(QStringLiteral("DESCRICAO_OPERACAO")).setValue(q.fieldByName(QStringLiteral("descricao")).value());
    campo(QStringLiteral("TIPOOPERACAO")).setValue(q.fieldByName(QStringLiteral("descricao_tipo_operacao")).value());
    // Must be written before lista() is called below, since lista() takes the counting mode from
    // the header; the other way round, the list of the previous operation would be reopened.
    campo(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO"))
        .setValue(q.fieldByName(QStringLiteral("realizar_contagem_endereco")).value());
    lista().reabre();
    MostraGradeItens(enderecos);
}

void TF_InventarioDetalhe::SpdBOperacaoClick()
{
    DBEditOperacao->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal5->Open(inventario::sql::pesquisaOperacao(), 1, 2, 3, dialogs::pgWordSearch);
    if (escolhido.isNull())
        return;
    if (!m_registro.fonte->edit())
        return;
    campo(QStringLiteral("CODIGO_OPERACAO")).setAsFloat(escolhido.toDouble());
    // Completes the header as if the code had been typed, including the change of list and grid.
    DBEditOperacaoExit();
}

void TF_InventarioDetalhe::edtMotivoExit()
{
    if (!m_registro.fonte->isEditing())
        return;
    db::Field& motivo = campo(QStringLiteral("ID_MOTIVO_INVENTARIO"));
    if (motivo.isNull() || motivo.asFloat() == 0) {
        campo(QStringLiteral("DESCRICAO_MOTIVO")).clear();
        return;
    }
    const QVariant descricao = BuscaValor(QStringLiteral("ORVEX_PCP.MOTIVO_INVENTARIO"), QStringLiteral("DESCRICAO"),
                                          QStringLiteral("ID_MOTIVO_INVENTARIO"),
                                          QStringLiteral("ATIVO = 1 and TIPO_OPERACAO = ")
                                              + db::quoteLiteral(campo(QStringLiteral("TIPO_OPERACAO")).asString()),
                                          motivo.asFloat());
    // Unlike the storeroom, the unknown code stays in the field, and the focus goes back to it to
    // be corrected.
    if (descricao.isNull()) {
        ui::interaction().messageBox(QStringLiteral("Motivo Inventário não cadastrado no Sistema!"),
                                     QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information, ui::MsgButtons::Ok,
                                     this);
        campo(QStringLiteral("DESCRICAO_MOTIVO")).clear();
        if (edtMotivo->isVisible() && edtMotivo->isEnabled())
            edtMotivo->setFocus();
        core::abort();
    }
    campo(QStringLiteral("DESCRICAO_MOTIVO")).setValue(descricao);
}

void TF_InventarioDetalhe::btnMotivoClick()
{
    edtMotivo->setFocus();
    // Offers reasons for the header's current operation type, which is why the operation has to be
    // chosen first.
    const QVariant escolhido =
        F_PesquisaGlobal5->Open(inventario::sql::pesquisaMotivo(campo(QStringLiteral("TIPO_OPERACAO")).asString()), 1,
                                2, 3, dialogs::pgWordSearch);
    if (escolhido.isNull())
        return;
    if (!m_registro.fonte->edit())
        return;
    campo(QStringLiteral("ID_MOTIVO_INVENTARIO")).setValue(escolhido);
    edtMotivoExit();
}

// The register's header validation reaches this through a callback. The field is disabled while
// the list has items, and then the focus stays where it is.
void TF_InventarioDetalhe::focaOperacao()
{
    if (DBEditOperacao->isVisible() && DBEditOperacao->isEnabled())
        DBEditOperacao->setFocus();
}

void TF_InventarioDetalhe::btnImprimirClick()
{
    // The form is the report's parent, but the pointer deletes the report as soon as the modal
    // view returns; otherwise each printing would leave one behind until this form goes.
    auto relatorio = std::make_unique<TF_RelFechamentoContagemInventario>(this, m_registro.cabecalho);
    ui::interaction().showModal(relatorio.get());
}

// ---------------------------------------------------------------- header save

void TF_InventarioDetalhe::gravaCabecalhoEmEdicao()
{
    // With no edit under way there is nothing to save, and the header is not put into editing
    // either.
    if (!editando(cabecalho()))
        return;
    // Items belong to a header by its number, so the header is saved before they are touched; it
    // then goes back to editing, so the user can carry on where he was.
    Grava();
    Altera();
}

// ---------------------------------------------------------------- add, alter, delete

void TF_InventarioDetalhe::b_adicionaClick()
{
    // Stays outside the try: a header that cannot be saved must stop the adding visibly and not be
    // swallowed below.
    gravaCabecalhoEmEdicao();
    try {
        ListaItens& itens = lista();
        itens.grade().setFocus();
        itens.grade().setFocusedColumn(0);
        itens.consulta().append();
        // The grid accepts typing only once the new row exists; if append fails, this is skipped.
        itens.grade().setEditing(true);
    } catch (...) {
        // Adding ends quietly; what went wrong was shown by the step itself.
    }
    // Runs whether or not the row was added, so the buttons match the list in both cases.
    HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger()));
}

void TF_InventarioDetalhe::b_modificaClick()
{
    // As in adding, a failed save of the header gets out of here, while a failure to edit the item
    // ends quietly.
    gravaCabecalhoEmEdicao();
    try {
        ListaItens& itens = lista();
        itens.grade().setFocus();
        itens.grade().setFocusedColumn(0);
        itens.consulta().edit();
        itens.grade().setEditing(true);
    } catch (...) {
    }
}

void TF_InventarioDetalhe::b_excluiClick()
{
    ListaItens& itens = lista();
    // From here on the local name hides the method lista(), so the list object is fetched on the
    // line before.
    db::Query& lista = itens.consulta();
    if (!lista.isActive() || lista.isEmpty()) {
        ui::interaction().messageBox(QStringLiteral("Não existe nenhum registro para ser excluído!"),
                                     QStringLiteral(".:: Advertência ::."), ui::MsgIcon::Warning, ui::MsgButtons::Ok,
                                     this);
        core::abort();
    }
    if (NO_Update)
        core::abort(); // no update permission: items stay as they are
    // voltaParaPendente runs inside the item's delete transaction and writes straight to the
    // database. The header row in memory knows nothing of it, so once the list is empty the same
    // change is made to its fields.
    if (itens.excluiItem([this] { voltaParaPendente(); })) {
        // The header may already be in editing, left so by gravaCabecalhoEmEdicao.
        if (!editando(cabecalho()))
            cabecalho().edit();
        campo(QStringLiteral("SITUACAO")).setAsInteger(0);
        campo(QStringLiteral("DESCRICAO_SITUACAO")).setAsString(QStringLiteral("Pendente"));
        campo(QStringLiteral("DATA_INICIO_CONTAGEM")).clear();
    }
    // The list is read again before the controls are set, because an emptied list opens the
    // storeroom and the operation for change.
    itens.atualiza();
    HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger()));
}

// A started inventory without items is pending again: no start date and no
// released count, written with the delete of its last item.
void TF_InventarioDetalhe::voltaParaPendente()
{
    // The field still holds the situation from before the delete, since b_excluiClick changes it
    // only after the transaction; a header already pending needs no statement.
    if (campo(QStringLiteral("SITUACAO")).asInteger() == 0)
        return;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(inventario::sql::voltaParaPendente());
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(campo(QStringLiteral("ID_INVENTARIO")).asFloat());
    q.execSQL();
}

// ---------------------------------------------------------------- items

void TF_InventarioDetalhe::View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(QString& text)
{
    m_enderecos->View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(text);
}

void TF_InventarioDetalhe::DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(QString& text)
{
    m_produtos->DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(text);
}

void TF_InventarioDetalhe::itemMudou(bool contado)
{
    const int situacao = static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());
    // Repeats the rule of HabilitaControles and adds the row's own: in a started inventory, moving
    // from a counted item to an uncounted one turns the button back on.
    b_exclui->setEnabled(!NO_Update && (situacao == 0 || situacao == 1) && !contado);
    Exclui1->setEnabled(b_exclui->isEnabled());
}

// ---------------------------------------------------------------- pending rows

void TF_InventarioDetalhe::GravaItemPendente()
{
    if (!cabecalho().isActive())
        return;
    // Only the list of the current counting mode is looked at.
    db::Query& lista = listaAtiva();
    if (lista.state() == db::Query::State::Insert)
        lista.post();
    else if (lista.state() == db::Query::State::Edit)
        lista.checkBrowseMode(); // an alteration that changed nothing is simply ended
}

// The open item goes first: if it is refused, the exception stops the save before the base class
// acts.
void TF_InventarioDetalhe::B_GravaClick()
{
    GravaItemPendente();
    TF_DetailGrid5::B_GravaClick();
}

void TF_InventarioDetalhe::B_NovoClick()
{
    // A new header makes another row current, so an item still being typed must be posted while
    // its own header is there.
    GravaItemPendente();
    TF_DetailGrid5::B_NovoClick();
}

void TF_InventarioDetalhe::FormClose(TCloseAction& Action)
{
    try {
        GravaItemPendente();
    } catch (...) {
        // Set before the exception goes on, so the form stays open with the refused item and the
        // user can correct or cancel it.
        Action = caNone;
        throw;
    }
    TF_DetailGrid5::FormClose(Action);
}

void TF_InventarioDetalhe::b_IncluiProdutosAlmoxarifadoClick()
{
    // The rows are included for the header's inventory, so its pending changes are saved before
    // the list starts.
    gravaCabecalhoEmEdicao();
    lista().incluiVarios();
}

// ---------------------------------------------------------------- lifecycle

void TF_InventarioDetalhe::b_iniciaClick()
{
    // Offered for situations 0 and 1, so the step can also be called on an inventory that has
    // already started.
    m_ciclo->inicia();
}

// HabilitaControles offers this only for a started inventory whose list has items.
void TF_InventarioDetalhe::b_finalizaClick()
{
    m_ciclo->finaliza();
}

// Offered only for a finished inventory, the one situation in which Panel1 is disabled.
void TF_InventarioDetalhe::b_desfaz_finalizaClick()
{
    m_ciclo->desfaz();
}

void TF_InventarioDetalhe::SpB_VisualizarFechamentoClick()
{
    m_ciclo->visualizaFechamento();
}
