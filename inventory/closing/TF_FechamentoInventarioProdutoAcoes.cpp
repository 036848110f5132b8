// Marks, release of the next count and finalization of the closing by
// product, address or pallet: built on what the screen shows (...Grade.cpp)
// and on its statements (...Dados.cpp).

#include "inventory/closing/TF_FechamentoInventarioProduto.h"

#include "core/Abort.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "inventory/closing/FechamentoProdutoSql.h"
#include "session/ServerRoutines.h"
#include "ui/BusyNote.h"
#include "ui/DataGrid.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>

#include <stdexcept>

namespace sqlp = inventario::sql::fechamentoProduto;

namespace {

const QString Atualizar = QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM");
const QString Confirmacao = QStringLiteral(".:: Confirmação ::.");
const QString Erro = QStringLiteral(".:: Erro ::.");

// True while a change to the current line has not been posted yet; the mark routines post such a
// change before they read the mark.
bool editando(const db::Query& q)
{
    return q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert;
}

// Reads a cell of the given row by field name without moving the current record, so loops over
// displayed lines leave the focus alone. A null cell comes out as 0.
double numero(const db::Query& q, int row, const char* campo)
{
    return q.valueAt(row, q.fieldByName(QString::fromLatin1(campo)).index()).toDouble();
}

// Joins the values into one text parameter in array form: 12, 15 and 20 become {12,15,20}. Values
// go in unquoted, so this suits plain numbers.
QString lista(const QStringList& valores)
{
    return QLatin1Char('{') + valores.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Ids are held as doubles, and the default number format keeps six significant digits: 1234567
// would become 1.23457e+06. Fixed format with no decimals writes 1234567.
QString texto(double v)
{
    return QString::number(v, 'f', 0);
}

// The value a mark-all writes on a line that holds atual.
int novoValor(int modo, const QVariant& atual)
{
    // Modes other than 2 are themselves the value to store, 0 or 1, whatever the line holds.
    if (modo != 2)
        return modo;
    // Inversion: a stored 0 becomes 1, and anything else, a null mark included, becomes 0.
    return atual.isValid() && !atual.isNull() && atual.toDouble() == 0 ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------- marks

void TF_FechamentoInventarioProduto::MarcaProduto(int row)
{
    // Stores the mark of one product line. The value is taken from the line itself, so a click
    // still being edited has to be posted before it is read.
    db::Query& c = *Q_Contagem;
    if (editando(c))
        c.post();
    if (row < 0 || row >= c.recordCount())
        return;
    db::Query& q = exec(sqlp::marcaProduto());
    q.paramByName(QStringLiteral("valor"))
        .setAsInteger(static_cast<int>(numero(c, row, "ATUALIZAR_CONFORME_CONTAGEM")));
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
    q.paramByName(QStringLiteral("sequencial_produto")).setAsFloat(numero(c, row, "SEQUENCIAL_PRODUTO"));
    // The operation type goes along with the keys because the same statement serves the different
    // ways of counting, while the pallet grid has its own statement in AtualizaPallet.
    q.paramByName(QStringLiteral("tipo_operacao")).setAsString(tipoOperacao());
    q.paramByName(QStringLiteral("id_camara")).setAsFloat(numero(c, row, "ID_CAMARA_ESTOQUE"));
    q.paramByName(QStringLiteral("id_pallet")).setAsFloat(numero(c, row, "ID_PALLET_ESTOQUE"));
    q.execSQL();
    // The mark reaches every row of the product (of its chamber and pallet):
    // other lines show it too.
    releLinhas(*cxGrid_ContagemProduto, c);
}

// Stores the mark of one pallet line in two steps: the address, pallet and chamber of the clicked
// row go into the V_Id fields, then AtualizaPallet combines them with the mark and product of the
// current record.
void TF_FechamentoInventarioProduto::MarcaPallet(int row)
{
    db::Query& p = *Q_ProdutoPallet;
    if (editando(p))
        p.post();
    if (row < 0 || row >= p.recordCount())
        return;
    // The line clicked decides, also when it already had the focus.
    V_Id_EnderecoAlmoxarifadoEstoque = numero(p, row, "ID_END_ALMOXARIFADO_ESTOQUE");
    V_Id_PalletEstoque = numero(p, row, "ID_PALLET_ESTOQUE");
    V_Id_CamaraEstoque = numero(p, row, "ID_CAMARA_ESTOQUE");
    // AtualizaPallet reads the mark and the product from the current record, so the record must be
    // on the clicked row before the call; otherwise one line's mark would be written to another
    // line's place.
    p.setRow(row);
    AtualizaPallet();
    releLinhas(*cxGrid_ContagemEndereco, p);
}

// Expects the three V_Id fields filled and Q_ProdutoPallet standing on the line to store.
void TF_FechamentoInventarioProduto::AtualizaPallet()
{
    db::Query& p = *Q_ProdutoPallet;
    db::Query& q = exec(sqlp::atualizaPallet());
    q.paramByName(QStringLiteral("valor")).setAsInteger(static_cast<int>(p.fieldByName(Atualizar).asInteger()));
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
    q.paramByName(QStringLiteral("sequencial_produto"))
        .setAsFloat(p.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat());
    q.paramByName(QStringLiteral("id_endereco")).setAsFloat(V_Id_EnderecoAlmoxarifadoEstoque);
    q.paramByName(QStringLiteral("id_pallet")).setAsFloat(V_Id_PalletEstoque);
    q.paramByName(QStringLiteral("id_camara")).setAsFloat(V_Id_CamaraEstoque);
    q.execSQL();
    // The place belongs to a single call. Clearing it keeps a later call from reusing the previous
    // line's address, pallet and chamber, so each caller has to fill the fields again.
    V_Id_EnderecoAlmoxarifadoEstoque = 0;
    V_Id_PalletEstoque = 0;
    V_Id_CamaraEstoque = 0;
}

// Every displayed line in one statement: the values each line would get by
// itself, in display order, so a row two lines reach keeps the later one.
// The list is then read again and shows what was stored.
void TF_FechamentoInventarioProduto::MarcaTodos(int modo)
{
    // The grid that is not hidden decides which lines, statement and parameters apply. isHidden
    // tells whether the grid itself was hidden, whereas isVisible would also depend on its parents
    // being shown.
    const bool produto = !cxGrid_ContagemProduto->isHidden();
    ui::DataGrid& g = produto ? *cxGrid_ContagemProduto : *cxGrid_ContagemEndereco;
    db::Query& d = produto ? *Q_Contagem : *Q_ProdutoPallet;
    if (!d.isActive())
        return;
    if (editando(d))
        d.post();
    // The column index is looked up once here, as the loop reads the mark of each displayed line.
    const int atu = d.fieldByName(Atualizar).index();
    // Parallel lists: position i in each of them describes the same line, so every pass of the
    // loop must append to all the lists in use. Inverting two lines marked 1 and 0 gives valores
    // {0,1} beside their two products.
    QStringList produtos, enderecos, camaras, pallets, valores;
    for (int row : g.displayedRows()) {
        produtos << texto(numero(d, row, "SEQUENCIAL_PRODUTO"));
        // Addresses are collected and bound for the pallet grid alone; the product statement takes
        // the operation type instead.
        if (!produto)
            enderecos << texto(numero(d, row, "ID_END_ALMOXARIFADO_ESTOQUE"));
        camaras << texto(numero(d, row, "ID_CAMARA_ESTOQUE"));
        pallets << texto(numero(d, row, "ID_PALLET_ESTOQUE"));
        valores << QString::number(novoValor(modo, d.valueAt(row, atu)));
    }
    // With no line displayed there is nothing to store, and the statement is not sent with empty
    // lists.
    if (produtos.isEmpty())
        return;
    ui::BusyNote nota(this, QStringLiteral("Gravando as marcações…"));
    db::Query& q = exec(produto ? sqlp::marcaTodosProdutos() : sqlp::marcaTodosPallets());
    q.paramByName(QStringLiteral("produtos")).setAsString(lista(produtos));
    if (!produto)
        q.paramByName(QStringLiteral("enderecos")).setAsString(lista(enderecos));
    q.paramByName(QStringLiteral("camaras")).setAsString(lista(camaras));
    q.paramByName(QStringLiteral("pallets")).setAsString(lista(pallets));
    q.paramByName(QStringLiteral("valores")).setAsString(lista(valores));
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
    if (produto)
        q.paramByName(QStringLiteral("tipo_operacao")).setAsString(tipoOperacao());
    q.execSQL();
    releLinhas(g, d);
}

// Reads the lines again after a mark, keeping the line in focus.
void TF_FechamentoInventarioProduto::releLinhas(ui::DataGrid& g, db::Query& d)
{
    const int foco = g.focusedRecord();
    d.close();
    d.open();
    if (foco >= 0 && foco < d.recordCount())
        g.setFocusedRecord(foco);
}

// Refuses, after refreshing the lines, when the stored marks are no longer
// those the lines showed.
void TF_FechamentoInventarioProduto::confereMarcas(bool trava)
{
    if (!marcasAlteradas(trava))
        return;
    // The screen is refreshed before the throw, so the message the caller shows already stands
    // over the current marks, and confirming again judges what is then displayed.
    AtualizaTela();
    throw std::runtime_error(
        QStringLiteral("Atenção! As marcações desta contagem foram alteradas por outro usuário "
                       "enquanto esta tela estava aberta. Nada foi gravado; a tela foi atualizada, "
                       "confira as marcações e finalize novamente.")
            .toStdString());
}

// ---------------------------------------------------------------- release

void TF_FechamentoInventarioProduto::SpB_LiberaProximaContagemClick()
{
    const double id = idInventario();
    // The count chosen on the screen is the one being closed; the release stores its successor, so
    // with 1 chosen, count 2 is released.
    const int n = N();
    if (!ExisteContagem(n, id)) {
        ui::interaction().messageDlg(
            QStringLiteral("Atenção! Não é possível Liberar Próxima Contagem para esse Inventário "
                           "pois não foi realizado nenhuma contagem ainda. Por favor verifique!"),
            ui::DlgType::Error, ui::mbOk, this);
        core::abort();
    }
    if (ui::interaction().messageBox(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"),
                                     Confirmacao, ui::MsgIcon::Information, ui::MsgButtons::YesNo, this)
        != ui::mrYes)
        return;
    // Stays 0 when no pallet is due for readdressing. When some are, declining the second question
    // abandons the whole release rather than releasing without readdressing.
    int reenderecar = 0;
    if (ExisteReenderecamento(id)) {
        if (ui::interaction().messageBox(QStringLiteral("Os Pallets selecionados serão reendereçados. Confirma?"),
                                         Confirmacao, ui::MsgIcon::Information, ui::MsgButtons::YesNo, this)
            != ui::mrYes)
            core::abort();
        reenderecar = 1;
    }
    try {
        ui::BusyNote nota(this, QStringLiteral("Liberando a próxima contagem…"));
        db::Transaction tx(*Q_InventarioProduto->database(), db::Transaction::Own);
        // Must come before the insert and in the same transaction: the header row stays locked
        // from the check to the commit, so no second desktop can release a count in between.
        confereEstado();
        InsereControleContagem(UsuarioOracle().toUpper(), DataHoraServidor(), reenderecar, n, id);
        tx.commit();
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), Erro, ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
        // After a failure the screen stays open; done with mrOk is reached only once the release
        // is committed.
        return;
    }
    done(ui::mrOk);
}

// ---------------------------------------------------------------- finalize

void TF_FechamentoInventarioProduto::SpB_FinalizarClick()
{
    const double id = idInventario();
    const int n = N();
    db::Query& v = *Q_VerificaDivergencia;
    // Closed first so that the query runs again with the inventory and count of this click instead
    // of keeping an earlier result.
    v.close();
    v.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(id);
    v.paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(n);
    v.open();
    // Divergences block the finish only while foreseen counts are still missing. With 3 foreseen
    // and 2 made, 3 > 1 and 3 > 2 refuse it; once the third has rows, 3 > 3 is false and it may go
    // on. An operation with a single foreseen count is never held here.
    if (!v.isEmpty() && NC() > 1 && NC() > ULTIMA()) {
        ui::interaction().messageDlg(QStringLiteral("Atenção! Não é permitido finalizar o Inventário com Contagens "
                                                    "Divergentes! Realize a liberação da Próxima Contagem!"),
                                     ui::DlgType::Warning, ui::mbOk, this);
        core::abort();
    }
    try {
        // A first check without lock, made before the question so that the user does not confirm
        // marks that have already changed. No lock is held while the question waits for an answer;
        // the locking check follows inside the transaction.
        confereMarcas();
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), Erro, ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
        return;
    }
    // Counting by pallet or address adjusts only the marked lines: with none
    // marked the finish adjusts nothing, and the question says so.
    const bool semAjuste = (P() != 0 || E() != 0) && marcasGuardadas(n).marcadas == 0;
    if (ui::interaction().messageBox(
            semAjuste
                ? QStringLiteral("Deseja finalizar a contagem de Produtos?\r\rObs: \"Nenhuma linha está marcada em "
                                 "Atualizar Conforme Contagem: o estoque NÃO será ajustado\".\rO inventário será "
                                 "apenas finalizado.")
                : QStringLiteral("Deseja finalizar a contagem de Produtos?\r\rObs: \"O estoque será ajustado de acordo "
                                 "com as etiquetas lidas\".\rEste processo poderá demorar alguns minutos ..."),
            Confirmacao, ui::MsgIcon::Information, ui::MsgButtons::YesNo, this)
        != ui::mrYes)
        return;
    try {
        // Thrown inside the try so that a screen opened without a finish reports it through the
        // same error message, before any transaction is started.
        if (!m_finaliza)
            throw std::runtime_error("O inventário só pode ser finalizado pela tela do inventário.");
        // One transaction from the checks to the stock, ended by the detail
        // form's save: the marks checked (and locked) are the ones the finish
        // applies, and a failure leaves nothing written.
        db::Transaction tx(*Q_InventarioProduto->database(), db::Transaction::FinishOpen);
        {
            // The inner block ends the busy note before the finish handed over by the opener takes
            // control, while the transaction lives on around both.
            ui::BusyNote nota(this, QStringLiteral("Incluindo os produtos contados no inventário…"));
            confereEstado();
            // Repeats the check because marks may have changed while the question was open. This
            // time the rows are locked, so they cannot change again before the transaction ends.
            confereMarcas(true);
            InsereInventarioProduto(id);
        }
        // Runs last, since it ends the transaction: the state check, the mark check and the
        // insertion of the counted products all have to be done by then.
        m_finaliza(n);
    } catch (const core::Abort&) {
        // Stands ahead of the general handler so that an abort raised during the finish travels on
        // to the caller instead of being shown as an error message.
        throw;
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), Erro, ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
        return;
    }
    done(ui::mrOk);
    QApplication::processEvents();
}
