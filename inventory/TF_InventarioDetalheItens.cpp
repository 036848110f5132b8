// The item lists of the inventory detail form: addresses and products.

#include "inventory/TF_InventarioDetalhe.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/InventarioSql.h"
#include "inventory/ListaItens.h"
#include "inventory/TF_Inventario.h"
#include "session/ServerRoutines.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolButton>

#include <functional>

#include <memory>

namespace {

using State = db::Query::State;

// True while the query holds a row that was edited or inserted but not posted yet. The cell
// handlers use it to ignore input outside such a row, and the header helpers to tell whether there
// is a header to save.
bool editando(const db::Query& q)
{
    return q.state() == State::Edit || q.state() == State::Insert;
}

void advertencia(const QString& texto, QWidget* parent)
{
    ui::interaction().messageBox(texto, QStringLiteral(".:: Advertência ::."), ui::MsgIcon::Warning,
                                 ui::MsgButtons::Ok, parent);
}

void erro(const QString& texto, QWidget* parent)
{
    ui::interaction().messageDlg(texto, ui::DlgType::Error, ui::mbOk, parent);
}

// A small statement of the form, run at once.
std::unique_ptr<db::Query> consulta(QObject* parent, const QString& sql)
{
    // The caller owns the statement, which lives until the end of the caller's scope. Nothing runs
    // here: parameters are set first, then the caller chooses open() for a result or execSQL() for
    // a change.
    auto q = std::make_unique<db::Query>(parent);
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql(sql);
    return q;
}

const QString ContagemRealizada =
    QStringLiteral("Atenção! Não é possível excluir o item pois ja existe contagem realizada do mesmo.");

} // namespace

// ---------------------------------------------------------------- header save

void TF_InventarioDetalhe::gravaCabecalhoEmEdicao()
{
    // A header that is only being browsed needs no save, so adding, altering or bulk inclusion can
    // call this unconditionally. A header in edit or insert is written first, because the items
    // carry its ID_INVENTARIO.
    if (!editando(cabecalho()))
        return;
    Grava();
    Altera();
}

// ---------------------------------------------------------------- add, alter, delete

void TF_InventarioDetalhe::b_adicionaClick()
{
    // Kept outside the try block, so a header that cannot be saved stops the action with its own
    // error instead of being swallowed below, and no item is started under it.
    gravaCabecalhoEmEdicao();
    try {
        ListaItens& itens = lista();
        itens.grade().setFocus();
        itens.grade().setFocusedColumn(0);
        itens.consulta().append();
        itens.grade().setEditing(true);
    } catch (...) {
        // Adding ends quietly; what went wrong was shown by the step itself.
    }
    // Reached after a failed append too, since the catch block does not return. The controls are
    // therefore brought back in line with the stored SITUACAO either way.
    HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger()));
}

// Same sequence as adding, but on the current row of the active list. Errors from saving the
// header still propagate, while errors from entering the edit end here quietly.
void TF_InventarioDetalhe::b_modificaClick()
{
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

// Deletes the current row of the active list. The BeforeDelete handler checks for counts and
// cleans up dependent rows, AfterDelete applies the removal, and both run inside the transaction
// opened here. Field values of the header on screen change only after the commit.
void TF_InventarioDetalhe::b_excluiClick()
{
    ListaItens& itens = lista();
    db::Query& lista = itens.consulta();
    if (!lista.isActive() || lista.isEmpty()) {
        advertencia(QStringLiteral("Não existe nenhum registro para ser excluído!"), this);
        core::abort();
    }
    if (NO_Update)
        core::abort(); // no update permission: items stay as they are
    // The clean-up of the item, its removal and, for the last item, the way
    // back to a pending header stand or fall together; the list forgets the
    // row only once the database has.
    bool ultimo = false;
    try {
        // This must be opened before deleteRecord(), because the BeforeDelete handlers execute
        // their own delete statements. Outside it, those would remain even when the removal of the
        // item itself was refused.
        db::Transaction tx(*lista.database(), db::Transaction::Own);
        lista.deleteRecord();
        // Tested after the row has left the list, so true means the deleted item was the last one.
        // With two items the first delete gives false and the second gives true.
        ultimo = lista.isEmpty();
        if (ultimo)
            voltaParaPendente();
        tx.commit();
    } catch (...) {
        // The transaction object is already destroyed when this handler runs, so the database side
        // has ended before the list drops its cached delete and shows the row again.
        lista.cancelUpdates();
        throw;
    }
    // Comes after tx.commit() on purpose: once the cache has been told the delete is final,
    // cancelUpdates() could no longer bring the row back.
    lista.commitUpdates();
    if (ultimo) {
        // The header row has to be in edit before its fields can be assigned. These assignments
        // mirror in the form what voltaParaPendente() wrote to the database for a started
        // inventory.
        if (!editando(cabecalho()))
            cabecalho().edit();
        campo(QStringLiteral("SITUACAO")).setAsInteger(0);
        campo(QStringLiteral("DESCRICAO_SITUACAO")).setAsString(QStringLiteral("Pendente"));
        campo(QStringLiteral("DATA_INICIO_CONTAGEM")).clear();
    }
    itens.atualiza();
    HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger()));
}

// A started inventory without items is pending again: no start date and no
// released count, written with the delete of its last item.
void TF_InventarioDetalhe::voltaParaPendente()
{
    // An inventory already at situation 0 has nothing to reset, so no statement is run for it. The
    // value read is still the old one, as b_excluiClick changes the field only after the commit.
    if (campo(QStringLiteral("SITUACAO")).asInteger() == 0)
        return;
    auto q = consulta(this, inventario::sql::voltaParaPendente());
    q->paramByName(QStringLiteral("id_inventario")).setAsFloat(campo(QStringLiteral("ID_INVENTARIO")).asFloat());
    q->execSQL();
}

// ---------------------------------------------------------------- opening and new rows

void TF_InventarioDetalhe::Q_InventarioEnderecoBeforeOpen()
{
    // Binds the list to the current header just before it opens, so closing and reopening the
    // query is enough to follow a change of ID_INVENTARIO.
    Q_InventarioEndereco->paramByName(QStringLiteral("id_inventario"))
        .setAsFloat(campo(QStringLiteral("ID_INVENTARIO")).asFloat());
}

void TF_InventarioDetalhe::Q_InventarioEnderecoAfterInsert()
{
    db::Query& q = *Q_InventarioEndereco;
    // The key is drawn from the sequence at insert time, not at post, because the duplicate check
    // before posting already needs it. An insert that is given up leaves a gap in the numbering.
    q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO"))
        .setAsFloat(ProximoValorSequence(QStringLiteral("ORVEX_PCP.SQ_INVENTARIO_ENDERECO")));
    // The storeroom is copied from the header into the row, and ValidaEndereco() later searches
    // with the row's copy. It must be filled before the user types an address code.
    q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    q.fieldByName(QStringLiteral("ID_INVENTARIO")).setValue(campo(QStringLiteral("ID_INVENTARIO")).value());
    // Shown under the chamber the user was in until its code says otherwise
    // (display only: the chamber is not a column of the item).
    q.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).setValue(m_camaraDaLinha);
}

void TF_InventarioDetalhe::Q_InventarioProdutoAfterInsert()
{
    db::Query& q = *Q_InventarioProduto;
    q.fieldByName(QStringLiteral("id_inventario_produto"))
        .setAsFloat(ProximoValorSequence(QStringLiteral("ORVEX_PCP.SQ_INVENTARIO_PRODUTO")));
    q.fieldByName(QStringLiteral("id_inventario")).setValue(campo(QStringLiteral("ID_INVENTARIO")).value());
}

// ---------------------------------------------------------------- addresses

void TF_InventarioDetalhe::View_InventarioEnderecoCODIGO_ENDERECOPropertiesButtonClick()
{
    // Only while adding or altering an item: F3 reaches the cell otherwise too.
    if (!editando(*Q_InventarioEndereco))
        return;
    // The search is limited by the header's storeroom and inventory. A null result means nothing
    // was chosen, and the row is then left exactly as it was.
    const QVariant escolhido = F_PesquisaGlobal5->Open(
        inventario::sql::pesquisaEndereco(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(),
                                          campo(QStringLiteral("ID_INVENTARIO")).asInteger()),
        1, 2, 3, dialogs::pgWordSearch, QStringLiteral("Descrição End."));
    if (escolhido.isNull())
        return;
    db::Query& q = *Q_InventarioEndereco;
    q.fieldByName(QStringLiteral("CODIGO_ENDERECO")).setValue(escolhido);
    // Validation must come before the refresh: it fills ID_ENDERECO_ALMOXARIFADO, which the post
    // inside AtualizaEnderecos() needs. So picking from the search also saves the row, whereas
    // typing a code only validates it.
    ValidaEndereco();
    AtualizaEnderecos();
}

void TF_InventarioDetalhe::View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(QString& text)
{
    db::Query& q = *Q_InventarioEndereco;
    if (!editando(q))
        return;
    // The typed text goes into the field first because ValidaEndereco() reads the code from the
    // row, not from the editor.
    q.fieldByName(QStringLiteral("CODIGO_ENDERECO")).setAsString(text);
    ValidaEndereco();
}

// Looks up the code held in the row being edited and copies the address data found into that row.
// Requires the row to be in edit or insert. An unknown code is reported and ends the operation
// before any field is overwritten, so the previous address data is still in the row.
void TF_InventarioDetalhe::ValidaEndereco()
{
    db::Query& linha = *Q_InventarioEndereco;
    auto q = consulta(this, inventario::sql::validaEndereco());
    q->paramByName(QStringLiteral("id_inventario")).setAsFloat(campo(QStringLiteral("ID_INVENTARIO")).asFloat());
    q->paramByName(QStringLiteral("busca")).setAsFloat(linha.fieldByName(QStringLiteral("CODIGO_ENDERECO")).asFloat());
    q->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(linha.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    q->open();
    if (q->isEmpty()) {
        ui::interaction().messageDlg(QStringLiteral("Endereço inválido ou não cadastrado."), ui::DlgType::Warning,
                                     ui::mbOk, this);
        core::abort();
    }
    // These names must exist both in the lookup's result and in the item list, since the same name
    // reads one and writes the other. ID_ENDERECO_ALMOXARIFADO is the one later steps depend on,
    // for the duplicate check and the lot blocking; the others describe the address.
    for (const char* nome : {"ID_ENDERECO_ALMOXARIFADO", "DESCRICAO_ENDERECO", "CODIGO_CAMARA", "DESCRICAO_CAMARA",
                             "RUA", "COLUNA", "NIVEL", "APTO"}) {
        const QString n = QString::fromLatin1(nome);
        linha.fieldByName(n).setValue(q->fieldByName(n).value());
    }
}

// Refuses a row without a code, or whose address is already in this inventory, before anything is
// sent to the database. A code of blanks only counts as empty because of the trim.
void TF_InventarioDetalhe::Q_InventarioEnderecoBeforePost()
{
    db::Query& q = *Q_InventarioEndereco;
    db::Field& codigo = q.fieldByName(QStringLiteral("CODIGO_ENDERECO"));
    if (codigo.asString().trimmed().isEmpty()) {
        advertencia(QStringLiteral("Informe o código do endereço para poder gravar !"), this);
        core::abort();
    }
    auto dup = consulta(this, inventario::sql::enderecoDuplicado());
    dup->paramByName(QStringLiteral("id_endereco_almoxarifado"))
        .setAsFloat(q.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat());
    dup->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    dup->paramByName(QStringLiteral("id_inventario")).setAsFloat(campo(QStringLiteral("ID_INVENTARIO")).asFloat());
    dup->paramByName(QStringLiteral("id_inventario_endereco"))
        .setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).asFloat());
    dup->open();
    // The statement returns a single count; 0 lets the post go on, and 1 or more stops it with the
    // row still unposted.
    if (dup->field(0).asInteger() > 0) {
        erro(QStringLiteral("O Endereço ") + codigo.displayText() + QStringLiteral(" - ")
                 + q.fieldByName(QStringLiteral("DESCRICAO_ENDERECO")).asString()
                 + QStringLiteral(" já foi incluído no inventário!!!"),
             this);
        core::abort();
    }
}

void TF_InventarioDetalhe::gravaItem(db::Query& lista, ui::DataGrid& grade, const std::function<void()>& junto)
{
    // What the user typed, to give the row back when the database refuses it.
    const bool novo = lista.pendingKind(lista.bookmark()) == db::Query::UpdateKind::Insert;
    // Values are kept by field position, and the restore below uses the same positions. Both this
    // copy and the insert-or-edit test above must be taken before the cache is touched, because
    // cancelUpdates() discards them.
    QVariantList valores;
    for (int i = 0; i < lista.fieldCount(); ++i)
        valores << lista.field(i).value();
    try {
        db::Transaction tx(*lista.database(), db::Transaction::Own);
        // The row is written first and the accompanying step second, both inside the same
        // transaction. An exception from either one skips the commit and reaches the handler
        // below.
        lista.applyUpdates();
        if (junto)
            junto();
        tx.commit();
    } catch (...) {
        // Neither the row nor what goes with it stays; the row goes back to
        // being edited, for correction.
        lista.cancelUpdates();
        // After cancelUpdates() a new row is gone from the list and has to be appended again,
        // while an altered row is back with its old values and only has to be found and edited.
        if (novo) {
            lista.append();
        } else {
            // Relies on the first field of the list being its key. If the saved first value is 17,
            // the row whose first field is 17 is located and put in edit before the typed values
            // are written back.
            lista.locate(lista.field(0).name(), {valores.value(0)});
            lista.edit();
        }
        // Overwrites every field, including whatever the new append filled in by default, so a
        // restored new row keeps the key it had at the first attempt.
        for (int i = 0; i < lista.fieldCount(); ++i)
            lista.field(i).setValue(valores.value(i));
        grade.setEditing(true);
        // Passing the error on lets the caller stop as well; a save or a close that posted this
        // row must not continue as if it had been stored.
        throw;
    }
    lista.commitUpdates();
    grade.setEditing(false);
}

// Stores the posted address and, when the inventory is already started (situation 1), blocks the
// lots at that address in the same transaction. In a pending inventory the row is stored alone.
// The identifiers are read beforehand, so the step does not depend on where the list stands while
// updates are applied.
void TF_InventarioDetalhe::Q_InventarioEnderecoAfterPost()
{
    db::Query& q = *Q_InventarioEndereco;
    const double inventario = q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat();
    const double endereco = q.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
    const bool iniciado = campo(QStringLiteral("SITUACAO")).asInteger() == 1;
    gravaItem(q, *cxGrid_InventarioEndereco, [&] {
        if (iniciado)
            BloqueiaLotesEndereco(inventario, 1, endereco);
    });
}

// Prepares the removal of an address: refuses it if counted, then deletes its occurrences and its
// products and lots, and releases the lots of a started inventory. Must run inside the caller's
// transaction, as b_excluiClick does, because these deletes precede that of the item itself.
void TF_InventarioDetalhe::Q_InventarioEnderecoBeforeDelete()
{
    db::Query& q = *Q_InventarioEndereco;
    const double inventario = q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat();
    const double inventarioEndereco = q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).asFloat();
    const double endereco = q.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
    const int situacao = static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());

    auto contagem = consulta(this, inventario::sql::contagemPalletEndereco());
    contagem->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario);
    contagem->paramByName(QStringLiteral("id_inventario_endereco")).setAsFloat(inventarioEndereco);
    contagem->open();
    // Both conditions are needed to refuse. Three counts at situation 1 stop the delete, while
    // three counts at situation 0 let it go on.
    if (contagem->field(0).asInteger() > 0 && situacao != 0) {
        erro(ContagemRealizada, this);
        core::abort();
    }

    auto ocorrencias = consulta(this, inventario::sql::excluiOcorrenciasEndereco());
    ocorrencias->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario);
    ocorrencias->paramByName(QStringLiteral("id_inventario_endereco")).setAsFloat(inventarioEndereco);
    ocorrencias->execSQL();

    auto produtos = consulta(this, inventario::sql::excluiProdutosLotesEndereco());
    produtos->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario);
    produtos->paramByName(QStringLiteral("id_endereco_almoxarifado")).setAsFloat(endereco);
    produtos->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    produtos->execSQL();

    // Operation 0 is the counterpart of the 1 sent by Q_InventarioEnderecoAfterPost(). Only
    // situation 1 had lots blocked on posting, so the others skip this call.
    if (situacao == 1)
        BloqueiaLotesEndereco(inventario, 0, endereco);
}

void TF_InventarioDetalhe::Q_InventarioEnderecoAfterDelete()
{
    // Inside the delete's transaction; the list forgets the row after its commit.
    Q_InventarioEndereco->applyUpdates();
}

// Decides whether the current address may be deleted, with a count query each time the row
// changes. It does nothing while the list's controls are disabled, which spares one query per row
// during a reload, or while the header is closed and has no situation to read.
void TF_InventarioDetalhe::Q_InventarioEnderecoAfterScroll()
{
    db::Query& q = *Q_InventarioEndereco;
    if (q.controlsDisabled() || !cabecalho().isActive())
        return;
    const int situacao = static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());
    qlonglong contadas = 0;
    // A row being inserted or edited is not looked up, and neither is an empty list; the count
    // then stays 0 and does not disable the button. b_excluiClick handles the empty list with its
    // own warning.
    if (!q.isEmpty() && q.state() == State::Browse) {
        auto c = consulta(this, inventario::sql::contagemEndereco());
        c->paramByName(QStringLiteral("id_inventario_endereco"))
            .setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).asFloat());
        c->paramByName(QStringLiteral("id_inventario")).setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
        c->open();
        contadas = c->field(0).asInteger();
    }
    // Situation 1 with no counts enables the button; situation 1 with two counts, or situation 2
    // with none, disables it. Missing update permission disables it in every case.
    b_exclui->setEnabled(!NO_Update && (situacao == 0 || situacao == 1) && contadas == 0);
    Exclui1->setEnabled(b_exclui->isEnabled());
}

// Reloads the address list and returns to the row the user was on. A row still being edited is
// posted first, with all its checks, so a refused row ends the refresh before the list is closed
// and the typed data lost.
void TF_InventarioDetalhe::AtualizaEnderecos()
{
    db::Query& q = *Q_InventarioEndereco;
    if (editando(q))
        q.post();
    const db::Bookmark marca = q.bookmark();
    // The key and the bookmark must be read before close(). An empty list gives an invalid key,
    // which skips the search by key further down.
    const QVariant chave = q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).value();
    q.disableControls();
    {
        // Controls are enabled again when this block ends, even if the reopening throws; otherwise
        // the grid would stay frozen and the scroll handler would keep returning early.
        const auto reabilita = qScopeGuard([&q] { q.enableControls(); });
        q.close();
        q.open();
        // Back to the same address (by key; the row number when it went away).
        if (q.recordCount() > 1) {
            if (!(chave.isValid()
                  && q.locate(QStringLiteral("ID_INVENTARIO_ENDERECO"), {chave})))
                if (q.bookmarkValid(marca))
                    q.gotoBookmark(marca);
        }
    }
    cxGrid_InventarioEndereco->expandAll();
    // Scroll events during the reload were ignored because controls were disabled, so the delete
    // button is brought up to date here for the row finally selected.
    Q_InventarioEnderecoAfterScroll();
}

// ---------------------------------------------------------------- products

void TF_InventarioDetalhe::DBTVInventarioProdutoCODIGO_PRODUTOPropertiesButtonClick()
{
    // The cell can be reached without an item being added or altered, and writing to the field of
    // a row that is only browsed must not be attempted.
    if (!editando(*Q_InventarioProduto))
        return;
    const QVariant escolhido =
        F_PesquisaGlobal5->Open(inventario::sql::pesquisaProduto(campo(QStringLiteral("ID_INVENTARIO")).asInteger()), 1, 2,
                                3, dialogs::pgWordSearch, QStringLiteral("Descrição"));
    if (escolhido.isNull())
        return;
    db::Query& q = *Q_InventarioProduto;
    q.fieldByName(QStringLiteral("codigo_produto")).setValue(escolhido);
    BuscaDadosProduto();
}

void TF_InventarioDetalhe::DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(QString& text)
{
    db::Query& q = *Q_InventarioProduto;
    if (!editando(q))
        return;
    q.fieldByName(QStringLiteral("codigo_produto")).setAsString(text);
    BuscaDadosProduto();
}

// Fills the product's sequential number and description from the typed code. An unknown code is
// not reported here: the fields take whatever the lookup gives, and
// Q_InventarioProdutoBeforePost() refuses the row if the sequential number is null. The row must
// be in edit or insert.
void TF_InventarioDetalhe::BuscaDadosProduto()
{
    db::Query& q = *Q_InventarioProduto;
    const QString codigo = q.fieldByName(QStringLiteral("codigo_produto")).asString().trimmed();
    const QVariant sequencial = BuscaValor(QStringLiteral("orvex_ven.produto"), QStringLiteral("sequencial_produto"),
                                           QStringLiteral("codigo_produto"), {}, codigo);
    const QVariant descricao = BuscaValor(QStringLiteral("orvex_ven.produto"), QStringLiteral("descricao"),
                                          QStringLiteral("codigo_produto"), {}, codigo);
    q.fieldByName(QStringLiteral("sequencial_produto")).setValue(sequencial);
    q.fieldByName(QStringLiteral("descricao_produto")).setValue(descricao);
}

void TF_InventarioDetalhe::Q_InventarioProdutoBeforePost()
{
    db::Query& q = *Q_InventarioProduto;
    // The trimmed code is used for the empty test, the messages and the duplicate search alike,
    // matching the trim in BuscaDadosProduto().
    const QString codigo = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    if (codigo.isEmpty()) {
        advertencia(QStringLiteral("Informe o produto para poder gravar o item !"), this);
        core::abort();
    }
    // An unknown code would reach the table without a product.
    if (q.fieldByName(QStringLiteral("sequencial_produto")).isNull()) {
        advertencia(QStringLiteral("Produto ") + codigo + QStringLiteral(" não cadastrado no Sistema!"), this);
        core::abort();
    }
    // The row being posted counts too: an altered row keeping its code is refused.
    auto dup = consulta(this, inventario::sql::produtoDuplicado());
    dup->paramByName(QStringLiteral("id_inventario")).setAsFloat(campo(QStringLiteral("ID_INVENTARIO")).asFloat());
    dup->paramByName(QStringLiteral("codigo_produto")).setAsString(codigo);
    dup->open();
    if (dup->field(0).asInteger() > 0) {
        erro(QStringLiteral("O produto ") + codigo + QStringLiteral(" já foi incluído no inventário!!!"), this);
        core::abort();
    }
}

void TF_InventarioDetalhe::Q_InventarioProdutoAfterPost()
{
    // The empty function means nothing goes with the row: unlike an address, a product blocks no
    // lots when the inventory is already started.
    gravaItem(*Q_InventarioProduto, *cxGrdInventarioProduto, {});
}

// Refuses a product that has counts unless the inventory is at situation 0, then removes its
// occurrences. As with addresses, the removal belongs to the transaction of b_excluiClick and is
// undone with it if the item's own delete fails.
void TF_InventarioDetalhe::Q_InventarioProdutoBeforeDelete()
{
    db::Query& q = *Q_InventarioProduto;
    const double produto = q.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).asFloat();
    auto contagem = consulta(this, inventario::sql::contagemProduto());
    contagem->paramByName(QStringLiteral("id_inventario_produto")).setAsFloat(produto);
    contagem->paramByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
    contagem->open();
    if (contagem->field(0).asInteger() > 0 && campo(QStringLiteral("SITUACAO")).asInteger() != 0) {
        erro(ContagemRealizada, this);
        core::abort();
    }
    auto ocorrencias = consulta(this, inventario::sql::excluiOcorrenciasProduto());
    ocorrencias->paramByName(QStringLiteral("id_inventario_produto")).setAsFloat(produto);
    ocorrencias->execSQL();
}

void TF_InventarioDetalhe::Q_InventarioProdutoAfterDelete()
{
    // Sends the cached delete to the database while the caller's transaction is still open. The
    // cache is confirmed only later, by commitUpdates() in b_excluiClick.
    Q_InventarioProduto->applyUpdates();
}

// Product counterpart of the address scroll handler, with the same rule for the delete button and
// its menu action. Here the counts are those linked directly to the item in inventario_contagem.
void TF_InventarioDetalhe::Q_InventarioProdutoAfterScroll()
{
    db::Query& q = *Q_InventarioProduto;
    if (q.controlsDisabled() || !cabecalho().isActive())
        return;
    const int situacao = static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());
    bool contado = false;
    if (!q.isEmpty() && q.state() == State::Browse) {
        auto c = consulta(this, QStringLiteral("SELECT count(*) FROM orvex_pcp.inventario_contagem ic"
                                               " WHERE ic.id_inventario_produto = cast(:id AS numeric)"));
        c->paramByName(QStringLiteral("id")).setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).asFloat());
        c->open();
        contado = c->field(0).asInteger() > 0;
    }
    b_exclui->setEnabled(!NO_Update && (situacao == 0 || situacao == 1) && !contado);
    Exclui1->setEnabled(b_exclui->isEnabled());
}

// ---------------------------------------------------------------- pending rows

void TF_InventarioDetalhe::GravaItemPendente()
{
    // The active list follows the header's counting mode, so without an open header there is no
    // list to choose and nothing to store.
    if (!cabecalho().isActive())
        return;
    db::Query& lista = listaAtiva();
    // A new row is always posted, so an incomplete one raises the BeforePost refusal here. Callers
    // rely on that error to stop what they were about to do.
    if (lista.state() == State::Insert)
        lista.post();
    else if (lista.state() == State::Edit)
        lista.checkBrowseMode(); // an alteration that changed nothing is simply ended
}

void TF_InventarioDetalhe::B_GravaClick()
{
    // The pending item goes first: if it is refused, the header save is not reached and the user
    // stays on the row to correct it.
    GravaItemPendente();
    TF_DetailGrid5::B_GravaClick();
}

void TF_InventarioDetalhe::B_NovoClick()
{
    // Must run before the base class moves to a new header, as the pending row belongs to the
    // current one and its checks read the current header's fields.
    GravaItemPendente();
    TF_DetailGrid5::B_NovoClick();
}

void TF_InventarioDetalhe::FormClose(TCloseAction& Action)
{
    try {
        GravaItemPendente();
    } catch (...) {
        // Setting the action before rethrowing keeps the form open with the refused row in it. The
        // base class's close is not reached in that case.
        Action = caNone;
        throw;
    }
    TF_DetailGrid5::FormClose(Action);
}

// ---------------------------------------------------------------- lots and bulk inclusion

void TF_InventarioDetalhe::BloqueiaLotesEndereco(double idInventario, int operacao, double idEnderecoAlmoxarifado)
{
    // Calls the server routine for a single address: operation 1 when an address enters a started
    // inventory, 0 when it leaves one. It opens no transaction of its own, so it takes part in the
    // one its caller has open.
    auto q = consulta(this, inventario::sql::bloqueiaLotesEndereco());
    q->paramByName(QStringLiteral("p_id_inventario")).setAsFloat(idInventario);
    q->paramByName(QStringLiteral("p_operacao")).setAsFloat(operacao);
    q->paramByName(QStringLiteral("p_id_endereco_almoxarifado")).setAsFloat(idEnderecoAlmoxarifado);
    q->execSQL();
}

void TF_InventarioDetalhe::b_IncluiProdutosAlmoxarifadoClick()
{
    // The header is stored first so that the included items have a saved inventory to belong to.
    // The active list then does the inclusion in its own way, for addresses or for products.
    gravaCabecalhoEmEdicao();
    lista().incluiVarios();
}
