#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace db {
class Field;
class Query;
} // namespace db
namespace ui {
class DataGrid;
}

// The header counts storage addresses (its operation's counting mode); false
// while no header is read.
bool contaEnderecos(const db::Query& cabecalho);

// One item list of the inventory detail form: its query and its grid, the
// handlers of its rows (new row, code lookup and validation, post, delete,
// moves) and the steps in which addresses and products differ. The form asks
// the list of the counting mode (TF_InventarioDetalhe::lista()) instead of
// choosing between the two at every step.
//
// Owns nothing: query, grid and the bulk inclusion's statement belong to the
// form, which hands them over with what the list needs of it (Ligacao). The
// list installs its handlers on the query's events and removes them when it
// goes. Items reach the database one by one as they are posted or deleted.
class ListaItens {
public:
    // What a list needs of the form that shows it.
    struct Ligacao {
        QWidget* janela = nullptr;      // not owned: parent of the list's messages and dialogs
        db::Query* cabecalho = nullptr; // not owned: the inventory header (the register's main query)
        // After a move: whether the current item has counts (it may not be
        // deleted then).
        std::function<void(bool contado)> itemMudou;
        // After a bulk inclusion changed the list.
        std::function<void()> listaMudou;
    };

    ListaItens(const Ligacao& ligacao, db::Query& consulta, ui::DataGrid& grade);
    virtual ~ListaItens();
    ListaItens(const ListaItens&) = delete;
    ListaItens& operator=(const ListaItens&) = delete;

    db::Query& consulta() const { return m_consulta; }
    ui::DataGrid& grade() const { return m_grade; }
    // Reads the list again for the header's inventory.
    virtual void reabre() = 0;
    // After an item was deleted (or included in bulk): the list as the
    // database now holds it.
    virtual void atualiza() = 0;
    // Bulk inclusion: the storeroom's products, or addresses by chamber.
    virtual void incluiVarios() = 0;
    // Deletes the current item: its clean-up, its removal and, when it was
    // the last one, ultimoItem (the header back to pending) stand or fall in
    // one transaction; the list forgets the row only once the database has.
    // True when the list is left empty.
    bool excluiItem(const std::function<void()>& ultimoItem);

protected:
    db::Field& campo(const QString& nome) const;
    double inventario() const;
    int situacao() const;
    // Writes the posted row, with what must go with it (junto), in one
    // transaction; a refused row goes back to being edited.
    void gravaItem(const std::function<void()>& junto);
    // After a move: tells the form whether the current row has counts
    // (contagens: their number for the row).
    void informaContagens(const std::function<qlonglong()>& contagens);

    Ligacao m_ligacao;
    db::Query& m_consulta; // not owned
    ui::DataGrid& m_grade; // not owned
};

// The inventory's storage addresses, grouped by chamber.
class ListaEnderecos final : public ListaItens {
public:
    // inclusao: the statement the chamber dialog includes addresses with.
    ListaEnderecos(const Ligacao& ligacao, db::Query& consulta, ui::DataGrid& grade, db::Query& inclusao);

    void reabre() override;
    void atualiza() override { AtualizaEnderecos(); }
    void incluiVarios() override;

    void Q_InventarioEnderecoBeforeOpen();
    void Q_InventarioEnderecoAfterInsert();
    void View_InventarioEnderecoCODIGO_ENDERECOPropertiesButtonClick();
    void View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(QString& text);
    void Q_InventarioEnderecoBeforePost();
    void Q_InventarioEnderecoAfterPost();
    void Q_InventarioEnderecoBeforeDelete();
    void Q_InventarioEnderecoAfterDelete();
    void Q_InventarioEnderecoAfterScroll();
    void AtualizaEnderecos();
    void ValidaEndereco();
    void BloqueiaLotesEndereco(double idInventario, int operacao, double idEnderecoAlmoxarifado);

private:
    db::Query& m_inclusao;    // not owned
    QVariant m_camaraDaLinha; // chamber of the row a new address was added from
};

// The inventory's products.
class ListaProdutos final : public ListaItens {
public:
    // inclusao: the statement that includes the storeroom's products.
    ListaProdutos(const Ligacao& ligacao, db::Query& consulta, ui::DataGrid& grade, db::Query& inclusao);

    void reabre() override;
    void atualiza() override {} // a deleted product leaves nothing else to read
    void incluiVarios() override;

    void Q_InventarioProdutoAfterInsert();
    void DBTVInventarioProdutoCODIGO_PRODUTOPropertiesButtonClick();
    void DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(QString& text);
    void Q_InventarioProdutoBeforePost();
    void Q_InventarioProdutoAfterPost();
    void Q_InventarioProdutoBeforeDelete();
    void Q_InventarioProdutoAfterDelete();
    void Q_InventarioProdutoAfterScroll();
    void BuscaDadosProduto();
    void AbreProdutos(double idInventario);

private:
    db::Query& m_inclusao; // not owned
};
