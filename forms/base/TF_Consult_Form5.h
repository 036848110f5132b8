#pragma once

#include "forms/base/TF_Single_Form5.h"

class QPrintDialog;

namespace ui {
class DataGrid;
}

// The base of query screens: TF_Single_Form5 with the buttons "&Localizar",
// "&Detalhes", "&Imprime" and the hidden "&Gráfico" (derived forms attach
// what the last three do), minimise and maximise buttons, and sorting of a
// grid's query by a clicked column title.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QWidget* ToolButton1 = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;
    // The printer dialog for derived forms, created on first use.
    QPrintDialog* PrintDialog1();

    // Finishes a pending edit by taking the focus from every control;
    // derived forms add the search.
    virtual void B_LocalizaClick();

    // Sorts the grid's query by the column's field, ascending: see
    // forms::OrdenaSqlPorCampo. The query is opened again.
    void CliqueTitulo(ui::DataGrid* grid, int column);
    // Makes title clicks of the grid run CliqueTitulo.
    void LigaCliqueTitulo(ui::DataGrid* grid);

private:
    QPrintDialog* m_printDialog = nullptr;
};
