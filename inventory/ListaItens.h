#pragma once

class TF_InventarioDetalhe;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

// One item list of the inventory detail form: its query and its grid, and the
// steps in which addresses and products differ. The form asks the list of the
// counting mode (TF_InventarioDetalhe::lista()) instead of choosing between
// the two at every step. Owns nothing: query and grid belong to the form.
class ListaItens {
public:
    virtual ~ListaItens() = default;

    virtual db::Query& consulta() const = 0;
    virtual ui::DataGrid& grade() const = 0;
    // Reads the list again for the header's inventory.
    virtual void reabre() = 0;
    // After an item was deleted (or included in bulk): the list as the
    // database now holds it.
    virtual void atualiza() = 0;
    // Bulk inclusion: the storeroom's products, or addresses by chamber.
    virtual void incluiVarios() = 0;
};

// The inventory's storage addresses, grouped by chamber.
class ListaEnderecos final : public ListaItens {
public:
    explicit ListaEnderecos(TF_InventarioDetalhe& form) : m_form(form) {}
    db::Query& consulta() const override;
    ui::DataGrid& grade() const override;
    void reabre() override;
    void atualiza() override;
    void incluiVarios() override;

private:
    TF_InventarioDetalhe& m_form; // not owned: the owner
};

// The inventory's products.
class ListaProdutos final : public ListaItens {
public:
    explicit ListaProdutos(TF_InventarioDetalhe& form) : m_form(form) {}
    db::Query& consulta() const override;
    ui::DataGrid& grade() const override;
    void reabre() override;
    void atualiza() override {} // a deleted product leaves nothing else to read
    void incluiVarios() override;

private:
    TF_InventarioDetalhe& m_form; // not owned: the owner
};
