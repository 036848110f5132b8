#pragma once

#include "forms/base/TF_EntryGrid5.h"
#include "forms/report/TF_Relatorio_Default5.h"

#include "db/PgTypes.h"

// The listing of any grid: one column per grid column, with the grid's
// titles and widths, over the grid's query, in the page frame of
// TF_Relatorio_Default5 (its two lines off). A grid too wide for a portrait
// page turns the page landscape once (the footer fields move right); columns
// that do not fit even then are left out.
class TF_Listagem5 : public TF_Relatorio_Default5, public Listagem5 {
public:
    TF_Listagem5();

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;

    void CriaRelatorio(ui::DataGrid& grid, TipoGrade tipo) override;
    void setTitulo(const QString& titulo) override;
    void Preview() override;

    // Right-aligned field kinds of each kind of grid.
    static bool alinhaDireita(db::FieldKind kind, TipoGrade tipo);
};
