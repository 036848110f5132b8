#pragma once

#include "forms/base/TF_Single_Form5.h"

#include <functional>

class QDateTime;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DataSource;
class GridLevel;
} // namespace ui

// Closing of an inventory counted by product, address or pallet, and the view
// of any finalized inventory: for one count, what the stock holds against
// what the count found, product by product and place by place (product grid)
// or pallet by pallet with the labels under each pallet (pallet grid), one
// stock chamber per tab, divergent or identical lines.
//
// The comparison itself is a table the server fills for the chosen count
// (GeraTempContagem); changing the count fills it again, keeping the marks
// (which lines update the stock according to the count), which are written to
// that table at once. A finished inventory is shown as the table stood at
// its finish, marks included, read-only.
// Releasing the next count and finalizing first check, under a lock of the
// header row, that no other desktop changed the inventory meanwhile;
// finalizing ends in the finish the opener handed over, with the chosen count
// number.
//
// Its files build on each other in one direction: ...Dados.cpp (the header's
// values, the statements and the marks as stored), ...Grade.cpp (what the
// screen shows), ...Acoes.cpp (marks, release, finish) and this class's
// constructor and opener.
//
// Letters used below: P and E the operation counts by pallet / by address,
// NC the counts the operation foresees, NL the highest released count, ULTIMA
// the highest count with rows, N the count chosen here.
class TF_FechamentoInventarioProduto : public TF_Single_Form5 {
    Q_OBJECT
public:
    // finaliza: saves the inventory's header as finished with the given count
    // and adjusts the stock, inside the transaction the closing opened (the
    // detail form's finish); without one, finalizing is refused.
    TF_FechamentoInventarioProduto(QWidget* pOwner, double pIdInventario,
                                   std::function<void(int numeroContagem)> finaliza);
    ~TF_FechamentoInventarioProduto() override;

    // Registers the opener the inventory detail form calls.
    static void Registra();

    QToolButton* SpB_LiberaProximaContagem = nullptr;
    QToolButton* SpB_Finalizar = nullptr;
    QLabel* Lbl_Inventario = nullptr;
    QLabel* Lbl_Almoxarifado = nullptr;
    QSpinBox* SpinEditContagem = nullptr;
    QGroupBox* RdgTipoContagem = nullptr;
    QTabBar* TabC_Camara = nullptr;
    ui::DataGrid* cxGrid_ContagemProduto = nullptr;  // master level: View_ContagemProduto
    ui::DataGrid* cxGrid_ContagemEndereco = nullptr; // View_ProdutoPallet over View_ProdutoEtiqueta
    QFrame* Pnl_Right = nullptr;
    QPushButton* b_SelecionarTodos = nullptr;
    QPushButton* b_DesmarcarTodos = nullptr;
    QPushButton* b_InverterSelecao = nullptr;

    db::Query* Q_InventarioProduto = nullptr;
    db::Query* Q_Camaras = nullptr;
    db::Query* Q_Contagem = nullptr;
    db::Query* Q_ProdutoPallet = nullptr;
    db::Query* Q_ProdutoEtiqueta = nullptr;
    db::Query* Q_VerificaDivergencia = nullptr;

    double V_IdCamara = 0;
    int V_NumeroContagem = 0;
    double V_Id_EnderecoAlmoxarifadoEstoque = 0;
    double V_Id_PalletEstoque = 0;
    double V_Id_CamaraEstoque = 0;

    // The radio group's item: 0 "Contagem Divergente", 1 "Contagem Idêntica".
    int tipoContagem() const;
    void setTipoContagem(int index);
    bool radioVisivel() const;

    // What the screen shows (TF_FechamentoInventarioProdutoGrade.cpp).
    void FormShow() override;
    void GeraTempContagem(int numeroContagem, double idInventario);
    void P_CriaTabCamara();
    void ConfiguraGrade();
    void AjustaColunaAtualizar();
    void AtualizaTela();
    void RdgTipoContagemClick();
    void SpinEditContagemChange();
    void SpinEditContagemExit();
    void TabC_CamaraChange();

    // Statements (TF_FechamentoInventarioProdutoDados.cpp).
    bool ExisteContagem(int numeroContagem, double idInventario);
    bool ExisteReenderecamento(double idInventario);
    void InsereControleContagem(const QString& usuario, const QDateTime& data, int reenderecar, int numeroContagem,
                                double idInventario);
    void InsereInventarioProduto(double idInventario);

    // Actions (TF_FechamentoInventarioProdutoAcoes.cpp).
    void MarcaProduto(int row);
    void MarcaPallet(int row);
    void AtualizaPallet();
    void MarcaTodos(int modo);
    void SpB_LiberaProximaContagemClick();
    void SpB_FinalizarClick();

    // Values of the header (Q_InventarioProduto; TF_FechamentoInventarioProdutoDados.cpp).
    int P() const;
    int E() const;
    int NC() const;
    int NL() const;
    int ULTIMA() const;
    int N() const;
    bool finalizado() const;
    QString tipoOperacao() const;
    double idInventario() const;

    ui::GridLevel& View_ContagemProduto() const;
    ui::GridLevel& View_ProdutoPallet() const;
    ui::GridLevel& View_ProdutoEtiqueta() const;

private:
    void Q_InventarioProdutoAfterOpen();
    void dadosBeforeOpen(db::Query& q);
    void abreDados();
    void abreContagem();
    void mostraColunaProduto(bool visivel);
    void ajustaPainel();
    bool usaPallet() const;
    double camaraDaAba(int indice);
    // Locks the header row and refuses when its stored situation or released
    // count is no longer what this screen shows.
    void confereEstado();
    // Marks of a count as stored (TF_FechamentoInventarioProdutoDados.cpp).
    struct Marcas {
        qlonglong marcadas = 0;
        QString assinatura;
    };
    Marcas marcasGuardadas(int numeroContagem);
    // Notes the marks the lines just read show.
    void guardaMarcasLidas();
    // Whether the stored marks are no longer those the lines showed; with
    // trava, inside a transaction, the count's comparison rows stay locked
    // until it ends.
    bool marcasAlteradas(bool trava);
    // Refuses, after refreshing the lines, when the marks were altered
    // (TF_FechamentoInventarioProdutoAcoes.cpp).
    void confereMarcas(bool trava = false);
    void releLinhas(ui::DataGrid& g, db::Query& d);
    db::Query& exec(const QString& sql);

    std::function<void(int numeroContagem)> m_finaliza;
    db::Query* m_exec = nullptr;
    ui::DataSource* m_dsContagem = nullptr;
    ui::DataSource* m_dsPallet = nullptr;
    QRadioButton* m_divergente = nullptr;
    QRadioButton* m_identica = nullptr;
    Marcas m_marcasLidas;
    // Viewing a finished inventory: its count had marked lines at the finish.
    bool m_marcasNaFinalizacao = false;
};
