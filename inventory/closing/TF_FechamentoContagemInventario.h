#pragma once

#include "db/UpdateSql.h"
#include "forms/base/TF_Single_Form5.h"

#include <QDate>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui

// Count closing of an inventory counted by reading labels: for one count it
// lists, product by product, the storeroom's stock balance against what was
// read (main list: counted products and products without reads) and, apart,
// the reads that cannot be counted with a numbered critique (failures list).
// From here the user marks the products to update, releases the next count,
// finalizes the inventory or reopens a finalized one.
//
// Finish mode shows btnFecharInventario with the "Atualizar" column editable;
// reopen mode shows btnReabrirInventario with it read-only and
// pmlbuttonsSaida disabled. The opener prepares the stock balance of the
// session (Q_PreparaDados) before showing; the lists open when shown.
//
// Marks are written at once, outside any transaction. Finalizing and
// reopening write the header's new situation and run the server routine in
// one transaction, refused when the stored situation changed since the
// header was read; on failure header and stock stay as they were.
class TF_FechamentoContagemInventario : public TF_Single_Form5 {
    Q_OBJECT
public:
    TF_FechamentoContagemInventario(QWidget* pOwner, double pIdInventario);
    ~TF_FechamentoContagemInventario() override;

    // Registers the opener the inventory detail form calls.
    static void Registra();

    QToolButton* SpB_LiberaProximaContagem = nullptr;
    QToolButton* btnFecharInventario = nullptr;
    QToolButton* btnReabrirInventario = nullptr;
    QLabel* Lbl_Inventario = nullptr;
    QLabel* Lbl_Almoxarifado = nullptr;
    QSpinBox* SpinEditContagem = nullptr;
    QFrame* pmlbuttonsSaida = nullptr;
    QPushButton* b_SelecionarTodosEtqOV = nullptr;
    QPushButton* b_DesmarcarTodosEtqOv = nullptr;
    QPushButton* b_InverterSelecaoEtqOV = nullptr;
    QSplitter* Splitter = nullptr;
    ui::DataGrid* grdFechamento = nullptr;
    ui::DataGrid* cxGrid1 = nullptr;

    db::Query* qryInventario = nullptr;
    db::UpdateSql updInventario;
    db::Query* qryFechamento = nullptr;
    db::Query* qryFechamentoFalhas = nullptr;
    db::Query* qryFechamentoItem = nullptr;
    db::Query* qryFechamentoItemFalhas = nullptr;
    db::Query* qryExec = nullptr;
    db::Query* Q_PreparaDados = nullptr;
    ui::DataSource* dsInventario = nullptr;
    ui::DataSource* dsFechamento = nullptr;
    ui::DataSource* dsFechamentoFalhas = nullptr;
    ui::DataSource* dsFechamentoItem = nullptr;
    ui::DataSource* dsFechamentoItemFalhas = nullptr;

    // The highest released count when the header was opened.
    int V_NumeroContagem = 0;

    // Fills the session's stock balance of the storeroom at the date.
    void PreparaDados(const QDate& data, double codigoAlmoxarifado, double codigoEmpresa);
    // Finish mode (true) or reopen mode (false).
    void ModoFinalizar(bool finalizar);

    void FormShow() override;
    void SpinEditContagemChange();
    void SpinEditContagemExit();
    void AtualizarChange();
    void SpB_LiberaProximaContagemClick();
    void btnFecharInventarioClick();
    void btnReabrirInventarioClick();
    void b_SelecionarTodosEtqOVClick() { MarcaTodos(1); }
    void b_DesmarcarTodosEtqOvClick() { MarcaTodos(0); }
    void b_InverterSelecaoEtqOVClick() { MarcaTodos(2); }

private:
    void qryInventarioAfterOpen();
    void mastersBeforeOpen(db::Query& q);
    void detailsBeforeOpen(db::Query& q);
    void GravaAtualizar(const QString& produto, int valor);
    void AbreConsultas();
    void InsereControleContagem();
    void MarcaTodos(int modo);
    // Writes the header's new situation and runs the routine in one
    // transaction; false (after the error box) when it failed.
    bool mudaSituacao(int situacao, const QDateTime& fim, const QString& rotina, const QString& passo);
    // Locks the header row and refuses when its stored situation is not the
    // one read (another desktop finished or reopened it).
    void confereSituacao();
    void habilitaBotoes();

    double m_idInventario = 0;
    int m_situacaoLida = -1; // stored situation when the header was read
    bool m_mostrado = false;
    bool m_finalizar = true; // finish mode
};
