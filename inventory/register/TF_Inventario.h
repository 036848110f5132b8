#pragma once

#include "forms/base/TF_EntryGrid5.h"

class QCheckBox;
class QLabel;

namespace ui {
class DbLookupCombo;
}

class TF_InventarioDetalhe;

// The inventory register: the inventory headers of one company (or of every
// company the user may see) filtered by situation. Creates, alters and
// deletes headers through its detail form, which edits MainTable's current
// row; MainTable's before-post handler validates every header before it is
// written.
//
// Owns the detail form F_InventarioDetalhe for its whole life. Deleting is
// offered only for pending headers and never while the server forbids
// deleting.
class TF_Inventario : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_Inventario(QWidget* parent = nullptr);
    ~TF_Inventario() override;

    QFrame* Pnl_Top = nullptr;
    QLabel* Label5 = nullptr;
    ui::DbLookupCombo* ComboEmpresa = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CkB_Pendente = nullptr;
    QCheckBox* CkB_Iniciado = nullptr;
    QCheckBox* CkB_Finalizado = nullptr;
    db::Query* Q_Empresa = nullptr; // owned (Qt child)
    ui::DataSource* DS_Empresa = nullptr;
    db::Query* Q_PARAMETROS = nullptr;       // owned (Qt child)
    ui::DataGrid* cxGrdInventario = nullptr; // the read-only view DBTVInventario

    // The chosen company uses the stock base date.
    bool utiliza_data_base = false;

    TF_InventarioDetalhe* F_InventarioDetalhe = nullptr; // owned (Qt child)

    void FormCreate() override;
    void FormShow() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    void MainTableAfterPost() override;
    void MainTableAfterDelete() override;
    void DBTVInventarioDblClick();

    void MainTableBeforeOpen();
    void MainTableAfterInsert();
    void MainTableBeforePost();
    void MainTableBeforeDelete();
    void MainTableAfterScroll();
    void Q_PARAMETROSBeforeOpen();
    void PopupMenu1Popup();
    // Ticks the situation's filter box, so that a reopening shows headers in
    // that situation too.
    void mostraSituacao(int situacao);
    void CkB_PendenteClick() { B_LocalizaClick(); }
    void CkB_IniciadoClick() { B_LocalizaClick(); }
    void CkB_FinalizadoClick() { B_LocalizaClick(); }
    void ComboEmpresaCloseUp() { B_LocalizaClick(); }

private:
    void buildControls();
};

// The most recently created register.
extern TF_Inventario* F_Inventario;
