#pragma once

#include "forms/base/TF_Single_Form5.h"

#include <memory>

class TF_Erro;

namespace db {
class Query;
}
namespace report {
class Label;
class Report;
} // namespace report
namespace ui {
class DataGrid;
class DataSource;
} // namespace ui

// The accounting inconsistencies of the session (the server's list filled by
// pkg_inconsistencia_contabil.grava_inconsistencia), created by the error
// dialog for one error when the message names the online accounting check,
// and released at the end of it. "&Imprime" sends the list as the report
// Relatorio ("Relação Inconsistências Contabilização", the whole error text
// of each line) to the printer chosen in the print dialog, without preview.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QToolButton* B_Imprime = nullptr;
    db::Query* Q_Inconsistencia = nullptr; // owned (Qt child)
    ui::DataSource* DS_Inconsistencia = nullptr;
    ui::DataGrid* cxGrid1 = nullptr;
    QString sEmpresaContabil; // company and period for the report
    QString sPeriodoContabil;
    std::unique_ptr<report::Report> Relatorio; // over Q_Inconsistencia
    report::Label* pplbEmpresa = nullptr;      // owned by Relatorio
    report::Label* pplbPeriodo = nullptr;

    void FormCreate();
    void FormShow() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

private:
    void CriaRelatorio();
};

// Lets the error dialog create this window for its accounting path.
void InstalaInconsistenciaContabil(TF_Erro& erro);
