/*
 * Carries out the steps in which the address list and the product list of the inventory detail
 * form differ. Both classes reach queries, grids and header fields through the form they hold, and
 * keep no state of their own. Bulk inclusion ends by reading the list again and letting the form
 * set its controls from SITUACAO, so the screen follows the database.
 */
#include "inventory/ListaItens.h"

#include "db/Query.h"
#include "db/Transaction.h"
#include "inventory/TF_InventarioDetalhe.h"
#include "inventory/TF_InventarioDetalheIncluirEndereco.h"
#include "ui/DataGrid.h"
#include "ui/Interaction.h"

#include <QScopeGuard>

namespace {

int situacao(const TF_InventarioDetalhe& f)
{
    return static_cast<int>(f.campo(QStringLiteral("SITUACAO")).asInteger());
}

double inventario(const TF_InventarioDetalhe& f)
{
    return f.campo(QStringLiteral("ID_INVENTARIO")).asFloat();
}

} // namespace

// ---------------------------------------------------------------- addresses

db::Query& ListaEnderecos::consulta() const
{
    return *m_form.Q_InventarioEndereco;
}

ui::DataGrid& ListaEnderecos::grade() const
{
    return *m_form.cxGrid_InventarioEndereco;
}

void ListaEnderecos::reabre()
{
    consulta().close();
    consulta().open();
    ui::DataGrid& g = grade();
    g.setGroupColumn(g.columnByField(QStringLiteral("DESCRICAO_CAMARA"))->index());
    g.expandAll();
}

void ListaEnderecos::atualiza()
{
    m_form.AtualizaEnderecos();
}

void ListaEnderecos::incluiVarios()
{
    // A pending row is saved on its own first: leaving the dialog must not
    // take the user's row with it. The dialog runs the inclusion in a
    // transaction of its confirm step.
    db::Query& q = consulta();
    if (q.state() == db::Query::State::Insert || q.state() == db::Query::State::Edit)
        q.post();
    auto* dialogo = new TF_InventarioDetalheIncluirEndereco(&m_form);
    const auto libera = qScopeGuard([dialogo] { delete dialogo; });
    // Guards run in reverse order, so the list is refreshed first and the dialog deleted
    // afterwards, also when showModal throws. Errors are swallowed because an exception leaving a
    // guard's destructor would end the program.
    const auto depois = qScopeGuard([this] {
        try {
            atualiza();
            m_form.HabilitaControles(situacao(m_form));
        } catch (...) {
        }
    });
    ui::interaction().showModal(dialogo);
}

// ---------------------------------------------------------------- products

db::Query& ListaProdutos::consulta() const
{
    return *m_form.Q_InventarioProduto;
}

ui::DataGrid& ListaProdutos::grade() const
{
    return *m_form.cxGrdInventarioProduto;
}

void ListaProdutos::reabre()
{
    m_form.AbreProdutos(inventario(m_form));
}

void ListaProdutos::incluiVarios()
{
    db::Query& inclui = *m_form.Q_Inclui_Produtos_Almoxarifado;
    try {
        ui::BusyCursor espera;
        db::Transaction tx(*inclui.database(), db::Transaction::Join);
        inclui.close();
        inclui.paramByName(QStringLiteral("id_inventario")).setAsFloat(inventario(m_form));
        inclui.execSQL();
        tx.commit();
    } catch (...) {
        // The transaction object is already destroyed when this handler runs, so the list is read
        // outside it before the error goes on to the caller.
        reabre();
        throw;
    }
    reabre();
    m_form.HabilitaControles(situacao(m_form));
}
