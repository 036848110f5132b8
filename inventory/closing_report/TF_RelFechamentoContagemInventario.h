#pragma once

#include "forms/report/TF_Print_Form5.h"

#include <QImage>

#include <functional>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class RelatorioFechamentoContagem;
class TF_Preview;

namespace db {
class Query;
}

// The count closing report of a label-read inventory ("Fechamento
// Inventário"): "Tipo" chooses the synthetic report (ppReport2 over
// qryRelFechamentoSint, one line per product and critique) or the analytic
// one (ppReport1 over qryRelFechamento, one line per read). "&Visualiza"
// previews it, "&Imprime" prints it through the print dialog, "E&xportar"
// writes its rows to .xlsx or the report to PDF.
//
// Reads the inventory's id, storeroom, date and company from the given
// header query (not owned; the detail form's). Each report reads the logo
// of the storeroom's company once. Balances are those the session prepared
// last; this form does not prepare them.
class TF_RelFechamentoContagemInventario : public TF_Print_Form5 {
    Q_OBJECT
public:
    TF_RelFechamentoContagemInventario(QWidget* owner, db::Query* inventario);
    ~TF_RelFechamentoContagemInventario() override;

    QGroupBox* rdgTipoRel = nullptr;
    QRadioButton* rdgTipoRelSintetico = nullptr; // item 0, the default
    QRadioButton* rdgTipoRelAnalitico = nullptr; // item 1
    QButtonGroup* rdgTipoRelItens = nullptr;
    db::Query* qryRelFechamento = nullptr; // owned (Qt child)
    db::Query* qryRelFechamentoSint = nullptr;
    std::unique_ptr<RelatorioFechamentoContagem> ppReport1; // analytic
    std::unique_ptr<RelatorioFechamentoContagem> ppReport2; // synthetic
    TF_Preview* F_Preview = nullptr;                        // while a preview is shown

    // Where a company's logo comes from (tests count the reads).
    std::function<QImage(double codigoEmpresa)> LogotipoEmpresa;

    int TipoRel() const;
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    void B_ExportarClick();
    void ppReport1BeforePrint() { antesDeImprimir(*ppReport1); }
    void ppReport2BeforePrint() { antesDeImprimir(*ppReport2); }

private:
    void Relatorio(QObject* botao);
    // The query and report of the chosen type, the query opened again.
    std::pair<db::Query*, RelatorioFechamentoContagem*> abreEscolhido();
    void antesDeImprimir(RelatorioFechamentoContagem& relatorio);
    void formatos(db::Query& q);

    db::Query* m_inventario; // not owned
    QString m_usuario;
};
