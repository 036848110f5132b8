#pragma once

#include "report/Report.h"

#include <QImage>

#include <functional>

// The common page frame of the module's banded reports: A4 portrait in
// millimetres, titled "Visualização", printed also when empty. Page header
// QRBand2 with the title QRLabel1 (right-aligned to the band), the company
// logo QRImage1 and the line QRShape2; page footer QRBand4 with the product
// line, "Emissão:" and the date and time, "Página:" and the page number, and
// the line ShapeRodape.
//
// The logo is read once per report (CarregaLogo, before the report and each
// page header print; QRImage1Tag records it); a failure leaves it empty.
// Preview shows the report in the preview window, maximised, whole page.
class TF_Relatorio_Default5 : public report::Report {
public:
    TF_Relatorio_Default5();
    ~TF_Relatorio_Default5();

    report::Band* QRBand2 = nullptr;
    report::Label* QRLabel1 = nullptr;
    report::Image* QRImage1 = nullptr;
    report::Shape* QRShape2 = nullptr;
    report::Band* QRBand4 = nullptr;
    report::Label* QRLabel4 = nullptr;
    report::Label* QRLabel5 = nullptr;
    report::SystemData* QRSysData1 = nullptr;
    report::Label* QRLabel6 = nullptr;
    report::SystemData* QRSysData2 = nullptr;
    report::Shape* ShapeRodape = nullptr;
    int QRImage1Tag = 0;

    // Where the logo comes from (the session's LogotipoEmpresa).
    std::function<QImage()> LogotipoEmpresa;

    void CarregaLogo();
    virtual void Preview();

    // The four footer fields that move right when the page turns landscape.
    void moveFooterFields(double mm);
};
