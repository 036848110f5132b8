// The item lists of the inventory detail form: addresses and products.

#include "inventory/register/ListaItens.h"

#include "core/Abort.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/register/InventarioSql.h"
#include "inventory/register/TF_InventarioDetalheIncluirEndereco.h"
#include "session/ServerRoutines.h"
#include "ui/DataGrid.h"
#include "ui/Interaction.h"

#include <QScopeGuard>

#include <memory>

namespace {

using State = db::Query::State;

// Covers altering as well as adding. The cell handlers test it before writing to the row, and the
// refresh and bulk inclusion use it to decide whether a post is due first.
bool editando(const db::Query& q)
{
    return q.state() == State::Edit || q.state() == State::Insert;
}

// Used by the post checks for input that is missing or unknown; erro() is for input that is well
// formed but refused by what is already stored, such as a duplicate or a counted item.
void advertencia(const QString& texto, QWidget* parent)
{
    ui::interaction().messageBox(texto, QStringLiteral(".:: Advertência ::."), ui::MsgIcon::Warning, ui::MsgButtons::Ok,
                                 parent);
}

void erro(const QString& texto, QWidget* parent)
{
    ui::interaction().messageDlg(texto, ui::DlgType::Error, ui::mbOk, parent);
}

// A small statement of the list, run at once.
std::unique_ptr<db::Query> instrucao(const QString& sql)
{
    // Comes back with its SQL set but not yet run: the caller binds the parameters, then picks
    // open() for a count or lookup and execSQL() for a change. The caller owns the query, which
    // goes away with the handler's scope.
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql(sql);
    return q;
}

const QString ContagemRealizada =
    QStringLiteral("Atenção! Não é possível excluir o item pois ja existe contagem realizada do mesmo.");

} // namespace

// The active and empty tests come first so that the field is read only when the header has a row.
// A closed or empty header answers false, as does any value other than 1.
bool contaEnderecos(const db::Query& cabecalho)
{
    return cabecalho.isActive() && !cabecalho.isEmpty()
        && cabecalho.fieldByName(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO")).asInteger() == 1;
}

// ---------------------------------------------------------------- both lists

ListaItens::ListaItens(const Ligacao& ligacao, db::Query& consulta, ui::DataGrid& grade)
    : m_ligacao(ligacao)
    , m_consulta(consulta)
    , m_grade(grade)
{
}

// The handlers are lambdas holding this, so one left on the query would call into a destroyed
// list. The array has to name every event the derived constructors assign; a newly assigned event
// must be added here too.
ListaItens::~ListaItens()
{
    // The query outlives the list (it belongs to the form).
    for (auto* evento :
         {&m_consulta.beforeOpen, &m_consulta.beforeInsert, &m_consulta.afterInsert, &m_consulta.beforePost,
          &m_consulta.afterPost, &m_consulta.beforeDelete, &m_consulta.afterDelete, &m_consulta.afterScroll})
        *evento = nullptr;
}

// Returns the live field of the header's current row, not a copy, so the value follows the header
// when it moves or is altered.
db::Field& ListaItens::campo(const QString& nome) const
{
    return m_ligacao.cabecalho->fieldByName(nome);
}

double ListaItens::inventario() const
{
    return campo(QStringLiteral("ID_INVENTARIO")).asFloat();
}

// The handlers below rely on two values: with 0 an item may be deleted even if it has counts, and
// with 1 posting or deleting an address also calls the lot locking statement.
int ListaItens::situacao() const
{
    return static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger());
}

// Called from the afterPost handlers, when the row is posted in the list but not yet written to
// the database. The row and the optional extra work in junto share one transaction, so a failure
// in either undoes both. An empty junto is allowed.
void ListaItens::gravaItem(const std::function<void()>& junto)
{
    db::Query& lista = m_consulta;
    // What the user typed, to give the row back when the database refuses it.
    const bool novo = lista.pendingKind(lista.bookmark()) == db::Query::UpdateKind::Insert;
    // Copied by field position before anything is sent, because cancelUpdates() in the failure
    // path discards the pending row these values come from.
    QVariantList valores;
    for (int i = 0; i < lista.fieldCount(); ++i)
        valores << lista.field(i).value();
    try {
        // Declared inside the try block, so on an exception it is destroyed, uncommitted, before
        // the catch body starts to rebuild the row.
        db::Transaction tx(*lista.database(), db::Transaction::Own);
        lista.applyUpdates();
        if (junto)
            junto();
        tx.commit();
    } catch (...) {
        // Neither the row nor what goes with it stays; the row goes back to
        // being edited, for correction.
        lista.cancelUpdates();
        // After the cancel a new row no longer exists and has to be appended again, while an
        // altered one is still in the list and is found by its saved key. That lookup needs the
        // first column of the list to identify the row.
        if (novo) {
            lista.append();
        } else {
            lista.locate(lista.field(0).name(), {valores.value(0)});
            lista.edit();
        }
        // Overwrites all fields, including what an afterInsert handler fills in. A refused new row
        // that had id 50 is therefore tried again with 50, even if the append drew 51 from the
        // sequence.
        for (int i = 0; i < lista.fieldCount(); ++i)
            lista.field(i).setValue(valores.value(i));
        m_grade.setEditing(true);
        // Passed on so that whoever posted the row learns that it was not saved; the row is back
        // in edit by then.
        throw;
    }
    // Comes after the database commit: until then the list must keep the change as pending, or
    // cancelUpdates() would have nothing to undo.
    lista.commitUpdates();
    m_grade.setEditing(false);
}

// Deletes the current row and returns whether the list is now empty. The beforeDelete and
// afterDelete handlers run within deleteRecord(), so their statements belong to this transaction.
// ultimoItem must hold a function: unlike junto in gravaItem, it is called without a test.
bool ListaItens::excluiItem(const std::function<void()>& ultimoItem)
{
    db::Query& lista = m_consulta;
    bool ultimo = false;
    try {
        db::Transaction tx(*lista.database(), db::Transaction::Own);
        lista.deleteRecord();
        ultimo = lista.isEmpty();
        // Still before the commit, so if the work for an emptied list fails, the delete of the
        // last item is undone with it.
        if (ultimo)
            ultimoItem();
        tx.commit();
    } catch (...) {
        lista.cancelUpdates();
        throw;
    }
    lista.commitUpdates();
    return ultimo;
}

// Tells the form whether the current row has counts. While controls are disabled or the header is
// closed it reports nothing, so code that moves the cursor in that state must call the scroll
// handler again afterwards.
void ListaItens::informaContagens(const std::function<qlonglong()>& contagens)
{
    const db::Query& q = m_consulta;
    if (q.controlsDisabled() || !m_ligacao.cabecalho->isActive())
        return;
    // The order of the tests matters: contagens() runs a statement with the row's keys, so it is
    // reached only for an existing row at rest. An empty list or a row being edited is reported as
    // not counted, without a query.
    const bool contado = !q.isEmpty() && q.state() == State::Browse && contagens() > 0;
    m_ligacao.itemMudou(contado);
}

// ---------------------------------------------------------------- addresses

ListaEnderecos::ListaEnderecos(const Ligacao& ligacao, db::Query& consulta, ui::DataGrid& grade, db::Query& inclusao)
    : ListaItens(ligacao, consulta, grade)
    , m_inclusao(inclusao)
{
    db::Query& q = m_consulta;
    q.beforeOpen = [this] { Q_InventarioEnderecoBeforeOpen(); };
    q.beforeInsert = [this] {
        // Read before the insert, while the cursor is still on the user's row; afterInsert then
        // puts the value in the new row. An empty list gives a null chamber.
        const db::Query& q = m_consulta;
        m_camaraDaLinha = q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).value();
    };
    q.afterInsert = [this] { Q_InventarioEnderecoAfterInsert(); };
    q.beforePost = [this] { Q_InventarioEnderecoBeforePost(); };
    q.afterPost = [this] { Q_InventarioEnderecoAfterPost(); };
    q.beforeDelete = [this] { Q_InventarioEnderecoBeforeDelete(); };
    q.afterDelete = [this] { Q_InventarioEnderecoAfterDelete(); };
    q.afterScroll = [this] { Q_InventarioEnderecoAfterScroll(); };
}

// Opening fires beforeOpen, which binds the header's current inventory, so this also serves when
// the header has moved to another one. The grouping by chamber and the expansion are applied again
// to the new rows.
void ListaEnderecos::reabre()
{
    m_consulta.close();
    m_consulta.open();
    m_grade.setGroupColumn(m_grade.columnByField(QStringLiteral("DESCRICAO_CAMARA"))->index());
    m_grade.expandAll();
}

void ListaEnderecos::incluiVarios()
{
    // A pending row is saved on its own first: leaving the dialog must not
    // take the user's row with it. The dialog runs the inclusion in a
    // transaction of its confirm step.
    if (editando(m_consulta))
        m_consulta.post();
    // Guards are destroyed in reverse order: the list is refreshed first, while the dialog still
    // exists, and the dialog is deleted last. Both steps happen even if showModal() throws.
    auto* dialogo = new TF_InventarioDetalheIncluirEndereco(m_ligacao.janela, m_inclusao, inventario(),
                                                            campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    const auto libera = qScopeGuard([dialogo] { delete dialogo; });
    // Runs however the dialog was closed, since its result is not looked at. The exceptions are
    // caught because a guard's destructor is noexcept, and one escaping from it would end the
    // program.
    const auto depois = qScopeGuard([this] {
        try {
            atualiza();
            m_ligacao.listaMudou();
        } catch (...) {
        }
    });
    ui::interaction().showModal(dialogo);
}

void ListaEnderecos::Q_InventarioEnderecoBeforeOpen()
{
    // Bound at each opening, so a plain close and open, as in reabre() and AtualizaEnderecos(), is
    // enough to read the right inventory.
    m_consulta.paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario());
}

void ListaEnderecos::Q_InventarioEnderecoAfterInsert()
{
    db::Query& q = m_consulta;
    // The id is drawn at insert rather than at post because the duplicate check in beforePost
    // already binds it.
    q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO"))
        .setAsFloat(ProximoValorSequence(QStringLiteral("ORVEX_PCP.SQ_INVENTARIO_ENDERECO")));
    q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    q.fieldByName(QStringLiteral("ID_INVENTARIO")).setValue(campo(QStringLiteral("ID_INVENTARIO")).value());
    // Shown under the chamber the user was in until its code says otherwise
    // (display only: the chamber is not a column of the item).
    q.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).setValue(m_camaraDaLinha);
}

void ListaEnderecos::View_InventarioEnderecoCODIGO_ENDERECOPropertiesButtonClick()
{
    // Only while adding or altering an item: F3 reaches the cell otherwise too.
    if (!editando(m_consulta))
        return;
    // A null answer means nothing was chosen, and the row stays as it was. The storeroom and
    // inventory are read as integers because they are written into the statement's text instead of
    // being bound.
    const QVariant escolhido = F_PesquisaGlobal5->Open(
        inventario::sql::pesquisaEndereco(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asInteger(),
                                          campo(QStringLiteral("ID_INVENTARIO")).asInteger()),
        1, 2, 3, dialogs::pgWordSearch, QStringLiteral("Descrição End."));
    if (escolhido.isNull())
        return;
    m_consulta.fieldByName(QStringLiteral("CODIGO_ENDERECO")).setValue(escolhido);
    ValidaEndereco();
    // The row is still in edit here, so this posts it: an address picked in the dialog is saved at
    // once, while a typed one only fills the row and waits for the user's post.
    AtualizaEnderecos();
}

void ListaEnderecos::View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(QString& text)
{
    if (!editando(m_consulta))
        return;
    m_consulta.fieldByName(QStringLiteral("CODIGO_ENDERECO")).setAsString(text);
    ValidaEndereco();
}

// Looks up the row's code within the row's storeroom and copies the address data found. The
// storeroom was put in the row by afterInsert, so that handler must have run before a new row is
// validated.
void ListaEnderecos::ValidaEndereco()
{
    db::Query& linha = m_consulta;
    auto q = instrucao(inventario::sql::validaEndereco());
    q->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario());
    q->paramByName(QStringLiteral("busca")).setAsFloat(linha.fieldByName(QStringLiteral("CODIGO_ENDERECO")).asFloat());
    q->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(linha.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    q->open();
    // The copy below needs a found row, so it relies on abort() not returning.
    if (q->isEmpty()) {
        ui::interaction().messageDlg(QStringLiteral("Endereço inválido ou não cadastrado."), ui::DlgType::Warning,
                                     ui::mbOk, m_ligacao.janela);
        core::abort();
    }
    // Each name must exist both in the lookup's result and in the list. ID_ENDERECO_ALMOXARIFADO
    // matters most, as the duplicate check, the lot locking and the delete all go by it and not by
    // the typed code. DESCRICAO_CAMARA replaces the provisional chamber set at insert, which moves
    // the row to its own group.
    for (const char* nome : {"ID_ENDERECO_ALMOXARIFADO", "DESCRICAO_ENDERECO", "CODIGO_CAMARA", "DESCRICAO_CAMARA",
                             "RUA", "COLUNA", "NIVEL", "APTO"}) {
        const QString n = QString::fromLatin1(nome);
        linha.fieldByName(n).setValue(q->fieldByName(n).value());
    }
}

// Refuses a blank code first, then an address already in this inventory. Both stop before the row
// is posted, so gravaItem() is not reached and nothing is written.
void ListaEnderecos::Q_InventarioEnderecoBeforePost()
{
    db::Query& q = m_consulta;
    db::Field& codigo = q.fieldByName(QStringLiteral("CODIGO_ENDERECO"));
    if (codigo.asString().trimmed().isEmpty()) {
        advertencia(QStringLiteral("Informe o código do endereço para poder gravar !"), m_ligacao.janela);
        core::abort();
    }
    auto dup = instrucao(inventario::sql::enderecoDuplicado());
    dup->paramByName(QStringLiteral("id_endereco_almoxarifado"))
        .setAsFloat(q.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat());
    dup->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    dup->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario());
    // The row's own id goes along with the address, so the statement can tell the row being posted
    // from the others.
    dup->paramByName(QStringLiteral("id_inventario_endereco"))
        .setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).asFloat());
    dup->open();
    if (dup->field(0).asInteger() > 0) {
        erro(QStringLiteral("O Endereço ") + codigo.displayText() + QStringLiteral(" - ")
                 + q.fieldByName(QStringLiteral("DESCRICAO_ENDERECO")).asString()
                 + QStringLiteral(" já foi incluído no inventário!!!"),
             m_ligacao.janela);
        core::abort();
    }
}

void ListaEnderecos::Q_InventarioEnderecoAfterPost()
{
    db::Query& q = m_consulta;
    const double inventario = q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat();
    const double endereco = q.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
    // Only a started inventory touches the lots: with situation 1 the row is saved and the lots of
    // its address are handled in the same transaction, with 0 just the row is saved. If the lot
    // statement fails, the address is not kept either.
    const bool iniciado = situacao() == 1;
    gravaItem([&] {
        if (iniciado)
            BloqueiaLotesEndereco(inventario, 1, endereco);
    });
}

// Everything tied to the address goes before the row itself, while its keys can still be read. The
// count check must stay first, since the statements after it already change the database.
void ListaEnderecos::Q_InventarioEnderecoBeforeDelete()
{
    db::Query& q = m_consulta;
    const double inventario = q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat();
    const double inventarioEndereco = q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).asFloat();
    const double endereco = q.fieldByName(QStringLiteral("ID_ENDERECO_ALMOXARIFADO")).asFloat();
    // The this-> is needed: from its own declaration on, the local variable hides the method of
    // the same name.
    const int situacao = this->situacao();

    auto contagem = instrucao(inventario::sql::contagemPalletEndereco());
    contagem->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario);
    contagem->paramByName(QStringLiteral("id_inventario_endereco")).setAsFloat(inventarioEndereco);
    contagem->open();
    // With 3 counts the delete is refused in situation 1 but goes ahead in situation 0; with no
    // counts it goes ahead in either.
    if (contagem->field(0).asInteger() > 0 && situacao != 0) {
        erro(ContagemRealizada, m_ligacao.janela);
        core::abort();
    }

    auto ocorrencias = instrucao(inventario::sql::excluiOcorrenciasEndereco());
    ocorrencias->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario);
    ocorrencias->paramByName(QStringLiteral("id_inventario_endereco")).setAsFloat(inventarioEndereco);
    ocorrencias->execSQL();

    auto produtos = instrucao(inventario::sql::excluiProdutosLotesEndereco());
    produtos->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario);
    produtos->paramByName(QStringLiteral("id_endereco_almoxarifado")).setAsFloat(endereco);
    produtos->paramByName(QStringLiteral("codigo_almoxarifado"))
        .setAsFloat(q.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
    produtos->execSQL();

    // The counterpart of the call in afterPost, with operation 0 instead of 1 and under the same
    // situation test, so the two conditions have to change together.
    if (situacao == 1)
        BloqueiaLotesEndereco(inventario, 0, endereco);
}

void ListaEnderecos::Q_InventarioEnderecoAfterDelete()
{
    // Inside the delete's transaction; the list forgets the row after its commit.
    m_consulta.applyUpdates();
}

void ListaEnderecos::Q_InventarioEnderecoAfterScroll()
{
    informaContagens([this] {
        const db::Query& q = m_consulta;
        auto c = instrucao(inventario::sql::contagemEndereco());
        c->paramByName(QStringLiteral("id_inventario_endereco"))
            .setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).asFloat());
        c->paramByName(QStringLiteral("id_inventario"))
            .setAsFloat(q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
        c->open();
        return c->field(0).asInteger();
    });
}

// Posts a pending row, which also saves it through gravaItem(), then reads the list again and
// returns to the same address. If the post is refused, the exception leaves before the list is
// closed, so the user's row is not lost.
void ListaEnderecos::AtualizaEnderecos()
{
    db::Query& q = m_consulta;
    if (editando(q))
        q.post();
    // Position and key are taken after the post, so that they describe the saved row and not one
    // still being typed.
    const db::Bookmark marca = q.bookmark();
    const QVariant chave = q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("ID_INVENTARIO_ENDERECO")).value();
    q.disableControls();
    {
        // Enables the controls again even when the reopening throws; otherwise the grid would stay
        // frozen and informaContagens() silent.
        const auto reabilita = qScopeGuard([&q] { q.enableControls(); });
        q.close();
        q.open();
        // Back to the same address (by key; the row number when it went away).
        if (q.recordCount() > 1) {
            // The key is tried first. If row 3 of 5 has gone, the locate fails and the cursor goes
            // to what is now row 3; if the bookmark is no longer valid either, it stays where the
            // opening left it.
            if (!(chave.isValid() && q.locate(QStringLiteral("ID_INVENTARIO_ENDERECO"), {chave})))
                if (q.bookmarkValid(marca))
                    q.gotoBookmark(marca);
        }
    }
    m_grade.expandAll();
    // Scrolls during the reopening were ignored because the controls were disabled, so the count
    // of the row finally reached is reported here.
    Q_InventarioEnderecoAfterScroll();
}

// Operation 1 is used when an address enters a started inventory and 0 when it leaves. There is no
// transaction here: the statement counts on the one its caller has open.
void ListaEnderecos::BloqueiaLotesEndereco(double idInventario, int operacao, double idEnderecoAlmoxarifado)
{
    auto q = instrucao(inventario::sql::bloqueiaLotesEndereco());
    q->paramByName(QStringLiteral("p_id_inventario")).setAsFloat(idInventario);
    q->paramByName(QStringLiteral("p_operacao")).setAsFloat(operacao);
    q->paramByName(QStringLiteral("p_id_endereco_almoxarifado")).setAsFloat(idEnderecoAlmoxarifado);
    q->execSQL();
}

// ---------------------------------------------------------------- products

ListaProdutos::ListaProdutos(const Ligacao& ligacao, db::Query& consulta, ui::DataGrid& grade, db::Query& inclusao)
    : ListaItens(ligacao, consulta, grade)
    , m_inclusao(inclusao)
{
    // No beforeOpen is set, unlike in the address list: the inventory is bound in AbreProdutos(),
    // and the list should be opened through it so as not to reuse the last id bound.
    db::Query& q = m_consulta;
    q.afterInsert = [this] { Q_InventarioProdutoAfterInsert(); };
    q.beforePost = [this] { Q_InventarioProdutoBeforePost(); };
    q.afterPost = [this] { Q_InventarioProdutoAfterPost(); };
    q.beforeDelete = [this] { Q_InventarioProdutoBeforeDelete(); };
    q.afterDelete = [this] { Q_InventarioProdutoAfterDelete(); };
    q.afterScroll = [this] { Q_InventarioProdutoAfterScroll(); };
}

void ListaProdutos::reabre()
{
    AbreProdutos(inventario());
}

void ListaProdutos::AbreProdutos(double idInventario)
{
    m_consulta.close();
    m_consulta.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario);
    m_consulta.open();
}

// One statement includes the products, with no dialog. The list is read again on success and on
// failure, but listaMudou() is called only after a commit; an error is passed on to the caller.
void ListaProdutos::incluiVarios()
{
    db::Query& inclui = m_inclusao;
    try {
        ui::BusyCursor espera;
        db::Transaction tx(*inclui.database(), db::Transaction::Join);
        inclui.close();
        inclui.paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario());
        inclui.execSQL();
        tx.commit();
    } catch (...) {
        reabre();
        throw;
    }
    reabre();
    m_ligacao.listaMudou();
}

void ListaProdutos::Q_InventarioProdutoAfterInsert()
{
    db::Query& q = m_consulta;
    // This field is read in capitals in the delete and scroll handlers, so the code depends on
    // fieldByName() ignoring case.
    q.fieldByName(QStringLiteral("id_inventario_produto"))
        .setAsFloat(ProximoValorSequence(QStringLiteral("ORVEX_PCP.SQ_INVENTARIO_PRODUTO")));
    q.fieldByName(QStringLiteral("id_inventario")).setValue(campo(QStringLiteral("ID_INVENTARIO")).value());
}

void ListaProdutos::DBTVInventarioProdutoCODIGO_PRODUTOPropertiesButtonClick()
{
    if (!editando(m_consulta))
        return;
    const QVariant escolhido =
        F_PesquisaGlobal5->Open(inventario::sql::pesquisaProduto(campo(QStringLiteral("ID_INVENTARIO")).asInteger()), 1,
                                2, 3, dialogs::pgWordSearch, QStringLiteral("Descrição"));
    if (escolhido.isNull())
        return;
    m_consulta.fieldByName(QStringLiteral("codigo_produto")).setValue(escolhido);
    // Unlike the address search, this only fills the row; it is not posted until the user does so.
    BuscaDadosProduto();
}

void ListaProdutos::DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(QString& text)
{
    if (!editando(m_consulta))
        return;
    m_consulta.fieldByName(QStringLiteral("codigo_produto")).setAsString(text);
    BuscaDadosProduto();
}

// Both values are written whatever the lookups return, so nothing of a previously typed product
// stays beside the new code. Q_InventarioProdutoBeforePost() takes a null sequencial_produto as
// the sign of an unknown code.
void ListaProdutos::BuscaDadosProduto()
{
    db::Query& q = m_consulta;
    const QString codigo = q.fieldByName(QStringLiteral("codigo_produto")).asString().trimmed();
    const QVariant sequencial = BuscaValor(QStringLiteral("orvex_ven.produto"), QStringLiteral("sequencial_produto"),
                                           QStringLiteral("codigo_produto"), {}, codigo);
    const QVariant descricao = BuscaValor(QStringLiteral("orvex_ven.produto"), QStringLiteral("descricao"),
                                          QStringLiteral("codigo_produto"), {}, codigo);
    q.fieldByName(QStringLiteral("sequencial_produto")).setValue(sequencial);
    q.fieldByName(QStringLiteral("descricao_produto")).setValue(descricao);
}

// The checks go from the cheapest to the one that needs a query: blank code, unknown product,
// duplicate. The code is compared trimmed, so " 123 " is looked for as "123".
void ListaProdutos::Q_InventarioProdutoBeforePost()
{
    db::Query& q = m_consulta;
    const QString codigo = q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString().trimmed();
    if (codigo.isEmpty()) {
        advertencia(QStringLiteral("Informe o produto para poder gravar o item !"), m_ligacao.janela);
        core::abort();
    }
    // An unknown code would reach the table without a product.
    if (q.fieldByName(QStringLiteral("sequencial_produto")).isNull()) {
        advertencia(QStringLiteral("Produto ") + codigo + QStringLiteral(" não cadastrado no Sistema!"),
                    m_ligacao.janela);
        core::abort();
    }
    // The row being posted counts too: an altered row keeping its code is refused.
    auto dup = instrucao(inventario::sql::produtoDuplicado());
    dup->paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario());
    dup->paramByName(QStringLiteral("codigo_produto")).setAsString(codigo);
    dup->open();
    if (dup->field(0).asInteger() > 0) {
        erro(QStringLiteral("O produto ") + codigo + QStringLiteral(" já foi incluído no inventário!!!"),
             m_ligacao.janela);
        core::abort();
    }
}

void ListaProdutos::Q_InventarioProdutoAfterPost()
{
    // Nothing else has to be saved with a product, hence the empty function, which gravaItem()
    // tests before calling.
    gravaItem({});
}

// Same rule as for addresses: counts prevent the delete unless the situation is 0. The product's
// occurrences are then removed ahead of the row, and no lots are involved.
void ListaProdutos::Q_InventarioProdutoBeforeDelete()
{
    db::Query& q = m_consulta;
    const double produto = q.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).asFloat();
    auto contagem = instrucao(inventario::sql::contagemProduto());
    contagem->paramByName(QStringLiteral("id_inventario_produto")).setAsFloat(produto);
    contagem->paramByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
    contagem->open();
    if (contagem->field(0).asInteger() > 0 && situacao() != 0) {
        erro(ContagemRealizada, m_ligacao.janela);
        core::abort();
    }
    auto ocorrencias = instrucao(inventario::sql::excluiOcorrenciasProduto());
    ocorrencias->paramByName(QStringLiteral("id_inventario_produto")).setAsFloat(produto);
    ocorrencias->execSQL();
}

void ListaProdutos::Q_InventarioProdutoAfterDelete()
{
    // Sends the delete while the transaction of excluiItem() is still open; the list drops its
    // pending change only after that commit.
    m_consulta.applyUpdates();
}

void ListaProdutos::Q_InventarioProdutoAfterScroll()
{
    // Counts by the item's id alone. The parameter is bound as a floating value, and the cast
    // makes the comparison a numeric one.
    informaContagens([this] {
        auto c = instrucao(QStringLiteral("SELECT count(*) FROM orvex_pcp.inventario_contagem ic"
                                          " WHERE ic.id_inventario_produto = cast(:id AS numeric)"));
        c->paramByName(QStringLiteral("id"))
            .setAsFloat(m_consulta.fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).asFloat());
        c->open();
        return c->field(0).asInteger();
    });
}
