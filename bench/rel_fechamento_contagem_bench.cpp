// The analytic count closing report of 200,000 label reads written to PDF
// (layout of every page and drawing, its query already open) against the
// same cells drawn on a bare QPdfWriter, page by page, with the same lines
// per page; prints pages per second. The query's opening is timed apart.
#include "BenchBanco.h"
#include "LeiturasBench.h"

#include "db/Database.h"
#include "db/Query.h"
#include "inventory/closing_report/RelatorioFechamentoContagem.h"
#include "inventory/closing_report/TF_RelFechamentoContagemInventario.h"
#include "report/Render.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// The analytic detail's cells drawn bare: field, left, width (mm), right-aligned.
struct Celula {
    int campo;
    double x, largura;
    bool direita;
};

int barePdf(db::Query& q, const QString& file, int linhasPorPagina, const std::vector<Celula>& celulas)
{
    QPdfWriter w(file);
    w.setResolution(600);
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&w);
    p.setFont(report::reportFont(6));
    const double px = 600 / 25.4;
    int paginas = 1;
    for (int r = 0, linha = 0; r < q.recordCount(); ++r, ++linha) {
        if (linha == linhasPorPagina) {
            w.newPage();
            ++paginas;
            linha = 0;
        }
        for (const Celula& c : celulas) {
            const QString texto = q.field(c.campo).formatValue(q.valueAt(r, c.campo));
            if (texto.isEmpty())
                continue;
            p.drawText(QRectF((6.35 + c.x) * px, (46 + linha * 3.2) * px, c.largura * px, 3 * px),
                       (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, texto);
        }
    }
    return paginas;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::Database database(QStringLiteral("Data_Base"));
    bench::abreBanco(database);
    bench::executaScript(database, bench::Leituras);
    database.execute(
        QStringLiteral("SELECT pkg_consulta_estoque.carrega_registros_est06(0, current_date, 0, 9901, 99, 0, 0, 0)"));

    // The header the detail form would hold.
    db::Query cabecalho(&database);
    cabecalho.setSql(
        QStringLiteral("SELECT i.id_inventario, a.codigo_almoxarifado || ' - ' || a.nome almoxarifado, i.data,"
                       " a.codigo_empresa FROM orvex_pcp.inventario i JOIN orvex_mat.almoxarifado a"
                       " ON a.codigo_almoxarifado = i.codigo_almoxarifado WHERE i.id_inventario = 990001"));
    cabecalho.open();
    TF_RelFechamentoContagemInventario form(nullptr, &cabecalho);
    form.LogotipoEmpresa = [](double) { return QImage(); };
    db::Query& q = *form.qryRelFechamento;
    const double abre = bench::best(3, [&] {
        q.close();
        q.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(990001);
        q.open();
    });
    std::printf("  rel_fechamento_contagem: analytic query of %d lines opened in %.3f s\n", q.recordCount(), abre);
    for (const char* f : {"QUANTIDADE_CONTAGEM", "QUANTIDADE_SALDO"})
        q.fieldByName(QString::fromLatin1(f)).displayFormat = QStringLiteral(",00");
    for (const char* f : {"PESO_CONTAGEM", "PESO_SALDO"})
        q.fieldByName(QString::fromLatin1(f)).displayFormat = QStringLiteral(",#0.00");

    int paginas = 0;
    const double ours = bench::best(3, [&] {
        const auto doc = form.ppReport1->generate();
        paginas = doc->pageCount();
        report::writePdf(*form.ppReport1, *doc, dir.filePath(QStringLiteral("analitico.pdf")));
    });
    // The cells the report prints on a line: the group's first line has all
    // ten; the others the five read columns.
    std::vector<Celula> celulas;
    for (const auto& e : form.ppReport1->findBand(report::BandKind::Detail)->elements()) {
        const auto* t = dynamic_cast<const report::DataText*>(e.get());
        if (t && t->repeat)
            celulas.push_back({q.fieldByName(t->fieldName).index(), t->rect.left(), t->rect.width(),
                               bool(t->alignment & Qt::AlignRight)});
    }
    const int linhasPorPagina = (q.recordCount() + paginas - 1) / paginas;
    const double reference =
        bench::best(3, [&] { barePdf(q, dir.filePath(QStringLiteral("bare.pdf")), linhasPorPagina, celulas); });
    bench::report("rel_fechamento_contagem analytic pdf (200k reads)", ours, reference);
    std::printf("  rel_fechamento_contagem: %d pages in %.3f s, %.0f pages per second\n", paginas, ours,
                paginas / ours);
    return 0;
}
