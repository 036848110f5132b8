#pragma once

#include "db/UpdateSql.h"
#include "forms/base/TF_DetailGrid5.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include <functional>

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
class BusyNote;
class DataControl;
class DataGrid;
class DataSource;
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLabel;
} // namespace ui

class ListaItens;
class TF_Inventario;

// Where one inventory is set up: the header of the register's current row
// (storeroom, operation, reason, stock base date, cost source) and its items,
// storage addresses or products depending on the operation's counting mode.
// Items reach the database one by one as they are posted or deleted; the
// header only through Grava.
//
// Created by the register and owned by it; every opening rebinds MainTable
// (the register's main query) and runs FormShow again. Owns its item queries
// and their update statements. Which controls are usable follows the
// header's situation (HabilitaControles).
class TF_InventarioDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_InventarioDetalhe(TF_Inventario* registro);
    ~TF_InventarioDetalhe() override;

    TF_Inventario* Registro = nullptr; // not owned: the owner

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
    ui::DataGrid* cxGrdInventarioProduto = nullptr;     // view DBTVInventarioProduto
    QFrame* Pnl_InventarioEndereco = nullptr;
    ui::DataGrid* cxGrid_InventarioEndereco = nullptr;  // view View_InventarioEndereco
    db::Query* Q_InventarioProduto = nullptr;
    db::UpdateSql UPD_InventarioProduto;
    ui::DataSource* DS_InventarioProduto = nullptr;
    db::Query* Q_InventarioEndereco = nullptr;
    db::UpdateSql Update_InventarioEndereco;
    ui::DataSource* DS_InventarioEndereco = nullptr;
    db::Query* Q_Inclui_Produtos_Almoxarifado = nullptr;
    db::Query* Q_Inclui_Endereco_Almoxarifado = nullptr;
    db::Query* Q_PreparaDados = nullptr;

    // Operation code of the last finish ("I") or undo ("D") started here.
    QString Tipo_Operacao;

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
    void AbreProdutos(double idInventario);

    // Items.
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void b_IncluiProdutosAlmoxarifadoClick();
    void Q_InventarioEnderecoBeforeOpen();
    void Q_InventarioEnderecoAfterInsert();
    void Q_InventarioProdutoAfterInsert();
    void View_InventarioEnderecoCODIGO_ENDERECOPropertiesButtonClick();
    void View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(QString& text);
    void DBTVInventarioProdutoCODIGO_PRODUTOPropertiesButtonClick();
    void DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(QString& text);
    void Q_InventarioEnderecoBeforePost();
    void Q_InventarioEnderecoAfterPost();
    void Q_InventarioProdutoBeforePost();
    void Q_InventarioProdutoAfterPost();
    void Q_InventarioEnderecoBeforeDelete();
    void Q_InventarioEnderecoAfterDelete();
    void Q_InventarioProdutoBeforeDelete();
    void Q_InventarioProdutoAfterDelete();
    void Q_InventarioEnderecoAfterScroll();
    void Q_InventarioProdutoAfterScroll();
    void cxGrdInventarioProdutoExit() { GravaItemPendente(); }
    void cxGrid_InventarioEnderecoExit() { GravaItemPendente(); }

    void AtualizaEnderecos();
    void GravaItemPendente();
    void BuscaDadosProduto();
    void ValidaEndereco();
    void BloqueiaLotesEndereco(double idInventario, int operacao, double idEnderecoAlmoxarifado);

    // The lifecycle (TF_InventarioDetalheCiclo.cpp): start or deactivate,
    // finish, undo, view the closing. Finish and undo save the header with
    // their commit step in one transaction that first checks, under a row
    // lock, that the stored situation is still the one shown.
    void b_iniciaClick();
    void b_finalizaClick();
    void b_desfaz_finalizaClick();
    void SpB_VisualizarFechamentoClick();
    void ExecutaFechamento();
    // Finishes the current header (also called by the closing screen, which
    // sets numero_contagem first); raises on failure after restoring it.
    void P_FinalizaInventario();
    void LiberaPrimeiraContagem(int situacao, double idInventario);
    void BloqueiaEnderecosInventario(double idInventario, int operacao);
    void CommitFinalizacao();
    void CommitDesfazFinalizacao();
    void CommitVazio();
    db::Query* Q_ProcessaInventario = nullptr;        // created on first use
    db::Query* Q_DesfazProcessaInventario = nullptr;  // created on first use

    // The header: the register's main query.
    db::Query& cabecalho() const;
    db::Field& campo(const QString& nome) const;
    // The inventory counts storage addresses.
    bool modoEndereco() const;
    // The list of the counting mode, and its query.
    ListaItens& lista() const;
    db::Query& listaAtiva() const;

private:
    void recarregaCabecalho();
    void gravaConferindo(int situacaoGuardada);
    void gravaComLiberacao(int situacaoGuardada, int nova, double id);
    void mostraProcesso(const QString& texto);
    void desativaContagem(int guardada, bool enderecos);
    void iniciaContagem(bool enderecos);
    void abreFechamentoContagem(double id, bool reabrir);
    void alteraSituacao(int nova, const QString& descricao, const std::function<void()>& passo,
                        unsigned char operacaoProtheus);
    db::Query& consultaProcessamento(bool desfaz);
    void processaEstoque(bool desfaz);
    ui::BusyNote* m_processo = nullptr; // not owned: the note of the running finish or undo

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
    void gravaCabecalhoEmEdicao();
    // Writes the posted row of a list, with what must go with it, in one
    // transaction; a refused row goes back to being edited.
    void gravaItem(db::Query& lista, ui::DataGrid& grade, const std::function<void()>& junto);
    void voltaParaPendente();

    QVariant m_camaraDaLinha; // chamber of the row a new address was added from
    std::unique_ptr<ListaItens> m_enderecos;
    std::unique_ptr<ListaItens> m_produtos;
};

// The detail form of the most recently created register.
extern TF_InventarioDetalhe* F_InventarioDetalhe;
