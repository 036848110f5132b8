#pragma once

#include "db/UpdateSql.h"
#include "forms/base/TF_DetailGrid5.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QToolButton;

namespace db {
class Field;
class Query;
} // namespace db
namespace ui {
class DataControl;
class DataGrid;
class DataSource;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLabel;
} // namespace ui

class CicloInventario;
class ListaEnderecos;
class ListaItens;
class ListaProdutos;

// What the detail form takes from the register that owns it.
struct RegistroDoDetalhe {
    db::Query* cabecalho = nullptr;  // not owned: the register's main query, whose current row the form edits
    ui::DataSource* fonte = nullptr; // not owned: its data source, which the header's controls bind to
    // Whether the chosen company uses the stock base date.
    std::function<bool()> comDataBase;
    // The register's filter shows headers in that situation too.
    std::function<void(int situacao)> incluiSituacao;
};

// Where one inventory is set up: the header of the register's current row
// (storeroom, operation, reason, stock base date, cost source) and its items,
// storage addresses or products depending on the operation's counting mode.
// Items reach the database one by one as they are posted or deleted (their
// handlers are the lists', ListaItens.h); the header only through Grava.
//
// Created by the register and owned by it; every opening rebinds MainTable
// (the register's main query) and runs FormShow again. Owns its item queries
// and their update statements, the two item lists and the lifecycle
// (CicloInventario.h), which its side buttons call. Which controls are usable
// follows the header's situation (HabilitaControles).
//
// Its controls are built in TF_InventarioDetalheTela.cpp, which calls into
// this file's handlers and nothing the other way round.
class TF_InventarioDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_InventarioDetalhe(QWidget* owner, const RegistroDoDetalhe& registro);
    ~TF_InventarioDetalhe() override;

    // Header area.
    QFrame* Panel1 = nullptr;
    ui::DbLabel* DBText1 = nullptr;
    ui::DbEdit* dbCodAlmoxarifado = nullptr;
    QToolButton* bPsqAlmoxarifado = nullptr;
    ui::DbEdit* dblAlmoxarifado = nullptr;
    ui::DbDateEdit* dbDTdata = nullptr;
    QGroupBox* grpSituacao = nullptr;
    ui::DbLabel* dbSituacao = nullptr;
    ui::DbEdit* dbInicio = nullptr;
    ui::DbEdit* dbFim = nullptr;
    QFrame* pnlDataBase = nullptr;
    ui::DbDateEdit* dbDTdatabase = nullptr;
    QFrame* pnlCustoMedio = nullptr;
    ui::DbComboBox* dbcbCustoMedio = nullptr;
    QFrame* pnlOperacao = nullptr;
    ui::DbEdit* DBEditOperacao = nullptr;
    QToolButton* SpdBOperacao = nullptr;
    ui::DbEdit* dbDescricaoOperacao = nullptr;
    ui::DbEdit* edtMotivo = nullptr;
    QToolButton* btnMotivo = nullptr;
    ui::DbEdit* dbDescricaoMotivo = nullptr;
    ui::DbLabel* dbTipoOperacao = nullptr;

    QToolButton* btnImprimir = nullptr;

    // Side bar.
    QFrame* pnlBotoesLateral = nullptr;
    QToolButton* b_adiciona = nullptr;
    QToolButton* b_modifica = nullptr;
    QToolButton* b_exclui = nullptr;
    QToolButton* b_IncluiProdutosAlmoxarifado = nullptr;
    QToolButton* b_inicia = nullptr;
    QToolButton* b_finaliza = nullptr;
    QToolButton* b_desfaz_finaliza = nullptr;
    QToolButton* SpB_VisualizarFechamento = nullptr;

    // Item lists.
    QFrame* Pnl_InventarioProduto = nullptr;
    ui::DataGrid* cxGrdInventarioProduto = nullptr; // view DBTVInventarioProduto
    QFrame* Pnl_InventarioEndereco = nullptr;
    ui::DataGrid* cxGrid_InventarioEndereco = nullptr; // view View_InventarioEndereco
    db::Query* Q_InventarioProduto = nullptr;
    db::UpdateSql UPD_InventarioProduto;
    ui::DataSource* DS_InventarioProduto = nullptr;
    db::Query* Q_InventarioEndereco = nullptr;
    db::UpdateSql Update_InventarioEndereco;
    ui::DataSource* DS_InventarioEndereco = nullptr;
    db::Query* Q_Inclui_Produtos_Almoxarifado = nullptr;
    db::Query* Q_Inclui_Endereco_Almoxarifado = nullptr;
    db::Query* Q_PreparaDados = nullptr;

    // Show, save, new and close.
    void FormShow(QObject* Sender) override;
    void FormClose(TCloseAction& Action) override;
    void B_GravaClick() override;
    void B_NovoClick() override;

    // Header fields.
    void dbCodAlmoxarifadoExit();
    void bPsqAlmoxarifadoClick();
    void DBEditOperacaoExit();
    void SpdBOperacaoClick();
    void edtMotivoExit();
    void btnMotivoClick();
    void btnImprimirClick();

    void HabilitaControles(int situacao);
    void HabilitaCabecalho();
    void MostraGradeItens(bool enderecos);
    // Moves the focus to the operation field when it can take it (a header
    // check refused the operation).
    void focaOperacao();

    // Items: the side buttons, and the code cells' validation (the lists').
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void b_IncluiProdutosAlmoxarifadoClick();
    void View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(QString& text);
    void DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(QString& text);
    void cxGrdInventarioProdutoExit() { GravaItemPendente(); }
    void cxGrid_InventarioEnderecoExit() { GravaItemPendente(); }
    void GravaItemPendente();

    // The lifecycle's buttons (CicloInventario).
    void b_iniciaClick();
    void b_finalizaClick();
    void b_desfaz_finalizaClick();
    void SpB_VisualizarFechamentoClick();

    // The header: the register's main query.
    db::Query& cabecalho() const;
    db::Field& campo(const QString& nome) const;
    // The inventory counts storage addresses.
    bool modoEndereco() const;
    // The list of the counting mode, and its query.
    ListaItens& lista() const;
    db::Query& listaAtiva() const;

private:
    // TF_InventarioDetalheTela.cpp
    void buildHeader();
    void ligaCampo(ui::DataControl* controle, const char* campo);
    void buildLinhaInventario(QGridLayout* grade);
    void buildSituacao(QGridLayout* grade);
    void buildLinhaDataBase(QGridLayout* grade);
    void buildLinhaCustoMedio(QGridLayout* grade);
    void buildOperacao(QGridLayout* grade);
    void ligaPesquisas();
    void buildSideBar();
    void buildGrids();
    void buildQueries();
    void buildPartes();

    // The bulk inclusion button's hint in each counting mode.
    static QString dicaInclusao(bool enderecos);
    void gravaCabecalhoEmEdicao();
    void voltaParaPendente();
    // After a move in a list: whether its current item may be deleted.
    void itemMudou(bool contado);

    RegistroDoDetalhe m_registro;
    std::unique_ptr<ListaEnderecos> m_enderecos;
    std::unique_ptr<ListaProdutos> m_produtos;
    std::unique_ptr<CicloInventario> m_ciclo;
};

// The detail form of the most recently created register.
extern TF_InventarioDetalhe* F_InventarioDetalhe;
