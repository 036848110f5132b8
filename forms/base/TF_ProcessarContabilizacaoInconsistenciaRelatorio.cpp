// The printed list of the accounting inconsistency window.
#include "forms/base/TF_ProcessarContabilizacaoInconsistencia.h"

#include "forms/base/Impressora.h"
#include "report/Render.h"
#include "report/Report.h"
#include "ui/Interaction.h"

#include <QPrinter>

using namespace report;

// Builds the report layout once, at construction: page set-up, a header with title, company,
// period and column titles, one detail line per record, and a footer. The column table drives both
// the titles and the detail texts, so the two stay aligned.
void TF_ProcessarContabilizacaoInconsistencia::CriaRelatorio()
{
    Relatorio = std::make_unique<Report>();
    Report& r = *Relatorio;
    r.title = QStringLiteral("Relação Inconsistências Contabilização");
    r.pageSize = QPageSize::A4;
    r.orientation = QPageLayout::Portrait;
    r.margins = QMarginsF(10, 10, 10, 10);
    r.dataSet = Q_Inconsistencia;
    // Capturing this is sound as long as the window owns Relatorio, which cannot then outlive it.
    r.beforePrint = [this] { RelatorioBeforePrint(); };
    // Read after the page size, orientation and margins are set, as the width follows from them.
    // If w is 190 (the 210 mm of A4 less two margins of 10), Chave gets 190 - 164 = 26 mm.
    const double w = r.printableWidth();

    // Columns: left edge and width in millimetres, in the order of the titles.
    struct Coluna {
        const char* titulo;
        const char* campo;
        double x, largura;
        bool quebra; // long texts wrap and the line grows
    };
    // Each column starts 1 mm after the previous one ends: Empresa covers 0 to 14 and Espécie
    // starts at 15; Descrição covers 64 to 144 and Data starts at 145. Changing a width means
    // moving the columns to its right.
    const Coluna colunas[] = {
        {"Empresa", "CODIGO_EMPRESA", 0, 14, false},
        {"Espécie", "ESPECIE", 15, 22, true},
        {"Documento", "DOCUMENTO", 38, 25, true},
        {"Descrição", "DESCRICAO_ERRO", 64, 80, true},
        {"Data", "DATA", 145, 18, false},
        {"Chave", "CHAVE", 164, w - 164, true},
    };

    Band& cabecalho = r.band(BandKind::PageHeader);
    cabecalho.height = 27;
    auto& titulo = cabecalho.add<Label>(QStringLiteral("ppLabelTitulo"), QRectF(0, 0, w, 8), r.title);
    titulo.font = reportFont(13, true);
    titulo.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    // Captions take the first 17 mm; their values start at 18 mm on the same y.
    const auto rotulo = [&](const QString& nome, double y, const QString& texto) {
        auto& l = cabecalho.add<Label>(nome, QRectF(0, y, 17, 5), texto);
        l.font = reportFont(8, true);
    };
    rotulo(QStringLiteral("ppLabelEmpresa"), 10, QStringLiteral("Empresa:"));
    rotulo(QStringLiteral("ppLabelPeriodo"), 15, QStringLiteral("Período:"));
    // Both labels start empty and are kept as members, because RelatorioBeforePrint fills them
    // later.
    pplbEmpresa = &cabecalho.add<Label>(QStringLiteral("pplbEmpresa"), QRectF(18, 10, w - 18, 5), QString());
    pplbPeriodo = &cabecalho.add<Label>(QStringLiteral("pplbPeriodo"), QRectF(18, 15, w - 18, 5), QString());
    pplbEmpresa->font = pplbPeriodo->font = reportFont(8);
    cabecalho.add<Shape>(QStringLiteral("ppLine1"), QRectF(0, 20.5, w, 0.5), Shape::Kind::HorizontalLine);
    cabecalho.add<Shape>(QStringLiteral("ppLine2"), QRectF(0, 26, w, 0.5), Shape::Kind::HorizontalLine);

    Band& detalhe = r.band(BandKind::Detail);
    // The texts start at 0.5 and are 3.5 high, so they just fill the 4 mm of an unstretched line.
    detalhe.height = 4;
    for (const Coluna& c : colunas) {
        // Titles sit between the two header lines: from 21.5 to 26, below the line at 20.5. The
        // title goes through UTF-8 for its accents, while the field names are plain ASCII.
        auto& t = cabecalho.add<Label>(QStringLiteral("ppTitulo") + QString::fromLatin1(c.campo),
                                       QRectF(c.x, 21.5, c.largura, 4.5), QString::fromUtf8(c.titulo));
        t.font = reportFont(7, true);
        auto& d = detalhe.add<DataText>(QString::fromLatin1(c.campo), QRectF(c.x, 0.5, c.largura, 3.5),
                                        Q_Inconsistencia, QString::fromLatin1(c.campo));
        d.font = reportFont(7);
        d.alignment = Qt::AlignLeft | Qt::AlignTop;
        d.wordWrap = d.stretch = c.quebra;
        if (QLatin1String(c.campo) == QLatin1String("DATA"))
            d.displayFormat = QStringLiteral("dd/mm/yyyy");
    }

    Band& rodape = r.band(BandKind::PageFooter);
    rodape.height = 6;
    rodape.add<Shape>(QStringLiteral("ppLine3"), QRectF(0, 0, w, 0.5), Shape::Kind::HorizontalLine);
    auto& emissao =
        rodape.add<SystemData>(QStringLiteral("ppSystemVariable1"), QRectF(0, 1.5, 60, 4), SystemData::Kind::Date);
    emissao.prefix = QStringLiteral("Emissão: ");
    auto& pagina = rodape.add<SystemData>(QStringLiteral("ppSystemVariable2"), QRectF(w - 40, 1.5, 40, 4),
                                          SystemData::Kind::PageNumber);
    pagina.prefix = QStringLiteral("Pag.: ");
    pagina.alignment = Qt::AlignRight | Qt::AlignVCenter;
    emissao.font = pagina.font = reportFont(7);
}

// Lays out the whole document before the printer is chosen, because the dialog's page range needs
// the page count.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    const auto documento = Relatorio->generate();
    QPrinter printer(QPrinter::HighResolution);
    // A document of zero pages still gives the valid range 1 to 1 instead of 1 to 0.
    printer.setFromTo(1, std::max(1, documento->pageCount()));
    // A false result ends the method with nothing printed.
    if (!forms::escolheImpressora()(printer, this))
        return;
    // Created after the dialog, so the busy cursor lasts just for the printing, until the method
    // returns.
    ui::BusyCursor busy;
    report::print(*Relatorio, *documento, printer);
}

// Copies the current company and period into the header labels; a change to either string shows in
// the report the next time this callback runs.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->caption = sEmpresaContabil;
    pplbPeriodo->caption = sPeriodoContabil;
}
