#pragma once

#include "forms/base/TF_Single_Form5.h"

#include <memory>

class TF_Erro;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui

// The accounting inconsistencies of the session (the server's list filled by
// pkg_inconsistencia_contabil.grava_inconsistencia), created by the error
// dialog for one error when the message names the online accounting check,
// and released at the end of it. The printed report comes with the report
// engine; until then "&Imprime" prints nothing.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    QToolButton* B_Imprime = nullptr;
    db::Query* Q_Inconsistencia = nullptr;   // owned (Qt child)
    ui::DataSource* DS_Inconsistencia = nullptr;
    ui::DataGrid* cxGrid1 = nullptr;
    QString sEmpresaContabil;                // company and period for the report
    QString sPeriodoContabil;

    void FormCreate();
    void FormShow() override;
    void B_ImprimeClick();
};

// Lets the error dialog create this window for its accounting path.
void InstalaInconsistenciaContabil(TF_Erro& erro);
