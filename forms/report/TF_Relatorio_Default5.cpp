/*
 * Builds the common frame of a report: a header band with logo and title, and a footer band with
 * issue time and page numbers. The constructor lays both out for A4 portrait, and the beforePrint
 * hook stretches the title and lines to the width in force when printing starts. The logo is
 * fetched late, by CarregaLogo, and at most once while QRImage1Tag stays set.
 */
#include "forms/report/TF_Relatorio_Default5.h"

#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Preview.h"
#include "session/ServerRoutines.h"

#include <QComboBox>

#include <memory>

using namespace report;

TF_Relatorio_Default5::TF_Relatorio_Default5()
{
    title = QStringLiteral("Visualização");
    pageSize = QPageSize::A4;
    orientation = QPageLayout::Portrait;
    margins = QMarginsF(10, 10, 10, 10);
    printIfEmpty = true;
    printFirstPageHeader = true;
    printLastPageFooter = true;
    // The leading :: picks the global function; the plain name would find the member being
    // assigned.
    LogotipoEmpresa = [] { return ::LogotipoEmpresa(); };

    // Read after page size and margins are set. A4 portrait is 210 mm wide, less 10 on each side,
    // which leaves 190, so the title gets 190 - 45 = 145.
    const double w = printableWidth();
    QRBand2 = &band(BandKind::PageHeader);
    QRBand2->height = 22;
    QRImage1 = &QRBand2->add<Image>(QStringLiteral("QRImage1"), QRectF(0, 0, 40, 16));
    QRImage1->stretch = true;
    QRLabel1 = &QRBand2->add<Label>(QStringLiteral("QRLabel1"), QRectF(45, 2, w - 45, 10),
                                    QStringLiteral("Título do Relatório"));
    QRLabel1->font = reportFont(14, true);
    QRLabel1->alignment = Qt::AlignRight | Qt::AlignVCenter;
    QRShape2 = &QRBand2->add<Shape>(QStringLiteral("QRShape2"), QRectF(0, 19, w, 1), Shape::Kind::HorizontalLine);
    QRBand2->beforePrint = [this](const PrintContext&) { CarregaLogo(); };

    QRBand4 = &band(BandKind::PageFooter);
    QRBand4->height = 8;
    ShapeRodape = &QRBand4->add<Shape>(QStringLiteral("ShapeRodape"), QRectF(0, 0, w, 1), Shape::Kind::HorizontalLine);
    QRLabel4 = &QRBand4->add<Label>(QStringLiteral("QRLabel4"), QRectF(0, 2, 70, 5),
                                    QStringLiteral(" ORVEX - Sistemas Corporativos"));
    QRLabel5 = &QRBand4->add<Label>(QStringLiteral("QRLabel5"), QRectF(84, 2, 20, 5), QStringLiteral("Emissão:"));
    QRSysData1 =
        &QRBand4->add<SystemData>(QStringLiteral("QRSysData1"), QRectF(104, 2, 40, 5), SystemData::Kind::DateTime);
    QRLabel6 = &QRBand4->add<Label>(QStringLiteral("QRLabel6"), QRectF(146, 2, 20, 5), QStringLiteral("Página:"));
    QRSysData2 = &QRBand4->add<SystemData>(QStringLiteral("QRSysData2"), QRectF(166, 2, w - 166, 5),
                                           SystemData::Kind::PageOfPages);
    for (TextElement* t : {static_cast<TextElement*>(QRLabel4), static_cast<TextElement*>(QRLabel5),
                           static_cast<TextElement*>(QRSysData1), static_cast<TextElement*>(QRLabel6),
                           static_cast<TextElement*>(QRSysData2)})
        t->font = reportFont(7);
    // Captions end where their values begin.
    QRLabel5->alignment = QRLabel6->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The captions end at 84 + 20 = 104 and 146 + 20 = 166, exactly where the values start, so
    // this padding is the gap between them.
    QRSysData1->padding = QRSysData2->padding = 1;

    beforePrint = [this] {
        // Title and lines follow the band's width (portrait or landscape).
        const double width = printableWidth();
        // setRight keeps the left edge at 45, clear of the logo. In A4 landscape the width is 277,
        // and the title runs from 45 to 277.
        QRLabel1->rect.setRight(width);
        QRShape2->rect.setWidth(width);
        ShapeRodape->rect.setWidth(width);
        CarregaLogo();
    };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::CarregaLogo()
{
    if (!QRImage1->visible || QRImage1Tag != 0)
        return;
    // Set before the load, so a failed attempt is not repeated for each page header. A hidden
    // image returns earlier with the tag still 0 and can load once it is made visible.
    QRImage1Tag = 1;
    try {
        if (LogotipoEmpresa)
            QRImage1->image = LogotipoEmpresa();
    } catch (...) {
        QRImage1->image = QImage(); // the report prints without the logo
    }
}

// Shifts the time and page fields together and leaves QRLabel4 at the left. The shift is relative,
// so calls add up. Going from portrait to landscape, 277 - 190 = 87 takes the page number from 166
// to 253 and its right edge to the new margin.
void TF_Relatorio_Default5::moveFooterFields(double mm)
{
    for (Element* e : {static_cast<Element*>(QRLabel5), static_cast<Element*>(QRSysData1),
                       static_cast<Element*>(QRLabel6), static_cast<Element*>(QRSysData2)})
        e->rect.translate(mm, 0);
}

void TF_Relatorio_Default5::Preview()
{
    auto preview = std::make_unique<TF_Preview>();
    // Must precede Execute, which is modal and returns after the window has closed.
    preview->ppViewer1->setZoom(forms::ReportViewer::ZoomMode::WholePage);
    preview->Execute(this);
}
