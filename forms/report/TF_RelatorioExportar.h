#pragma once

#include "forms/base/TF_Consult_Form5.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TF_Print_Form5;

namespace db {
class Query;
}
namespace report {
class Report;
}

// The export dialog ("Exportar"): the format (Excel or PDF), the path typed
// or chosen with the file button, and "&Salvar", which runs the export
// routines of its own TF_Print_Form5 (created and released with it). The
// path gets the format's extension when it has none, and in place of the
// other format's (".xlsx" <-> ".pdf").
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QComboBox* cxComboFormaExportar = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;

    db::Query* Q_Registro = nullptr;       // not owned
    report::Report* ppRelatorio = nullptr; // not owned
    int NumeroTotalColunas = 0;
    TF_Print_Form5* F_Print_Form5 = nullptr; // owned

    void FormShow() override;
    void B_LocalizaClick() override;
    void b_arquivoClick();
};
