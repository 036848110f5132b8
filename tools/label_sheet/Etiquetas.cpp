/*
 * Builds label records for boxes, pallets and storage addresses from database rows and prints them
 * as a PDF of A4 sheets. le() runs the queries selected in the Pedido, and each one appends
 * finished Etiqueta records, with text lines and barcode content already composed, to one shared
 * vector. gravaPdf() then needs no database: it lays the records out in vector order and encodes
 * each barcode as it draws. Data problems met while reading become warnings in avisos, whereas a
 * file that cannot be opened or a code that cannot be encoded ends the drawing with an exception.
 */
#include "Etiquetas.h"

#include "barcode/Symbol.h"
#include "db/Database.h"
#include "gs1/CheckDigit.h"
#include "gs1/ElementString.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <libpq-fe.h>

#include <stdexcept>

namespace etiquetas {
namespace {

QString texto(PGresult* r, int linha, int coluna)
{
    return PQgetisnull(r, linha, coluna) ? QString() : QString::fromUtf8(PQgetvalue(r, linha, coluna));
}

// A GTIN-14 from the first of a product's codes (DUN-14 before EAN-13) that
// is a valid GTIN; empty when none is.
QString gtin14(const QString& codigos)
{
    for (const QString& ean : codigos.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Padding with zeros on the left keeps a GTIN's check digit valid: 7891234567895 becomes
        // 07891234567895. rightJustified() does not truncate here, so a code longer than 14
        // characters stays too long and fails the size test.
        const QString g = ean.trimmed().rightJustified(14, QLatin1Char('0'));
        if (g.size() == 14 && gs1::hasValidCheckDigit(g))
            return g;
    }
    return {};
}

// Turns 2024-03-05 into 05/03/2024. Text that is not an ISO date, including an empty one, gives an
// empty string.
QString data(const QString& iso)
{
    return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
}

void caixas(db::Database& banco, qlonglong almox, std::vector<Etiqueta>& out, QStringList& avisos)
{
    // Columns are read by position below, so the order of the select list matters. Sorting the
    // codes by descending length is what makes gtin14() try a DUN-14 before an EAN-13. The LEFT
    // JOIN keeps boxes that have no address.
    const db::ResultPtr r = banco.execute(
        QStringLiteral(
            "SELECT l.numero_caixa, l.peso, l.data_producao, l.data_validade, p.codigo_produto, p.descricao,"
            "       (SELECT string_agg(e.codigo_ean, ',' ORDER BY length(e.codigo_ean) DESC, e.codigo_ean)"
            "          FROM orvex_ven.produto_ean e"
            "         WHERE e.codigo_empresa = l.codigo_empresa AND e.sequencial_produto = l.sequencial_produto),"
            "       ea.descricao"
            "  FROM orvex_pcp.lote_entrada l"
            "  JOIN orvex_ven.produto p ON p.sequencial_produto = l.sequencial_produto"
            "  LEFT JOIN orvex_mat.endereco_almoxarifado ea ON ea.id_endereco_almoxarifado = l.id_endereco_almoxarifado"
            " WHERE l.codigo_almoxarifado = $1 AND l.cancelado = 0 AND l.expedido = 0"
            " ORDER BY l.numero_caixa"),
        QVariantList{almox});
    QStringList semGtin;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        gs1::ElementString e;
        const QString gtin = gtin14(texto(r.get(), i, 6));
        if (gtin.isEmpty())
            semGtin << texto(r.get(), i, 4);
        else
            e.add(QStringLiteral("01"), gtin);
        e.addNetKg(texto(r.get(), i, 1).toDouble());
        e.addDate(QStringLiteral("11"), QDate::fromString(texto(r.get(), i, 2), Qt::ISODate));
        if (!texto(r.get(), i, 3).isEmpty())
            e.addDate(QStringLiteral("17"), QDate::fromString(texto(r.get(), i, 3), Qt::ISODate));
        // AI 21 has variable length in GS1, so as the last element it needs no separator after it.
        e.add(QStringLiteral("21"), texto(r.get(), i, 0));
        Etiqueta t{Etiqueta::Tipo::Caixa,
                   QStringLiteral("Caixa %1").arg(texto(r.get(), i, 0)),
                   {},
                   true,
                   e.bracketed(),
                   e.scanned(),
                   e.humanReadable()};
        // The multi-argument arg() substitutes all three values in one pass, so a percent sign
        // inside a value is not taken for a placeholder. A weight of 12.5 prints as 12.500.
        t.linhas << texto(r.get(), i, 4) + QStringLiteral(" - ") + texto(r.get(), i, 5)
                 << QStringLiteral("Peso: %1 kg   Produção: %2   Validade: %3")
                        .arg(QString::number(texto(r.get(), i, 1).toDouble(), 'f', 3), data(texto(r.get(), i, 2)),
                             texto(r.get(), i, 3).isEmpty() ? QStringLiteral("-") : data(texto(r.get(), i, 3)))
                 << QStringLiteral("Endereço: %1")
                        .arg(texto(r.get(), i, 7).isEmpty() ? QStringLiteral("-") : texto(r.get(), i, 7));
        out.push_back(std::move(t));
    }
    // A product is listed once per box in the loop, so duplicates are dropped to name it once in
    // the single warning.
    semGtin.removeDuplicates();
    if (!semGtin.isEmpty())
        avisos << QStringLiteral("Produtos sem GTIN da empresa (etiquetas sem o AI 01): %1")
                      .arg(semGtin.join(QStringLiteral(", ")));
}

void pallets(db::Database& banco, qlonglong almox, std::vector<Etiqueta>& out, QStringList& avisos)
{
    const db::ResultPtr r = banco.execute(
        QStringLiteral(
            "SELECT pl.id_pallet, emp.prefixo_gs1, emp.codigo_empresa, ea.descricao,"
            "       (SELECT count(*) FROM orvex_pcp.lote_entrada l WHERE l.id_pallet = pl.id_pallet"
            "           AND l.cancelado = 0 AND l.expedido = 0)"
            "  FROM orvex_pcp.pallet pl"
            "  JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = pl.codigo_almoxarifado"
            "  JOIN orvex_fis.empresa emp ON emp.codigo_empresa = a.codigo_empresa"
            "  LEFT JOIN orvex_mat.endereco_almoxarifado ea ON ea.id_endereco_almoxarifado = pl.id_endereco_almoxarifado"
            " WHERE pl.codigo_almoxarifado = $1 AND pl.ativo = 1"
            " ORDER BY pl.id_pallet"),
        QVariantList{almox});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString prefixo = texto(r.get(), i, 1);
        // The prefix comes from the warehouse's company, not from the pallet, so a missing one
        // stops the whole pallet run with one warning instead of repeating it per row.
        if (prefixo.isEmpty()) {
            avisos << QStringLiteral("A empresa %1 não tem prefixo GS1 cadastrado: etiquetas de pallet não geradas.")
                          .arg(texto(r.get(), i, 2));
            return;
        }
        const QString sscc = gs1::sscc(prefixo, texto(r.get(), i, 0).toLongLong());
        // An SSCC has 18 digits, so a longer company prefix leaves fewer for the pallet id. Only
        // the pallet that does not fit is skipped.
        if (sscc.isEmpty()) {
            avisos << QStringLiteral("O pallet %1 não cabe no SSCC do prefixo %2.").arg(texto(r.get(), i, 0), prefixo);
            continue;
        }
        gs1::ElementString e;
        e.add(QStringLiteral("00"), sscc);
        Etiqueta t{Etiqueta::Tipo::Pallet,
                   QStringLiteral("Pallet %1").arg(texto(r.get(), i, 0)),
                   {},
                   true,
                   e.bracketed(),
                   e.scanned(),
                   e.humanReadable()};
        t.linhas << QStringLiteral("Caixas: %1").arg(texto(r.get(), i, 4))
                 << QStringLiteral("Endereço: %1")
                        .arg(texto(r.get(), i, 3).isEmpty() ? QStringLiteral("-") : texto(r.get(), i, 3));
        out.push_back(std::move(t));
    }
}

void enderecos(db::Database& banco, qlonglong almox, std::vector<Etiqueta>& out)
{
    // The inner join means an address without a matching chamber gets no label.
    const db::ResultPtr r = banco.execute(
        QStringLiteral("SELECT e.busca, e.descricao, c.codigo_camara || ' - ' || c.descricao"
                       "  FROM orvex_mat.endereco_almoxarifado e JOIN orvex_mat.camara c ON c.id_camara = e.id_camara"
                       " WHERE e.codigo_almoxarifado = $1 AND e.ativo = 1 ORDER BY e.busca"),
        QVariantList{almox});
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString codigo = codigoEndereco(almox, texto(r.get(), i, 0).toLongLong());
        // These labels are not GS1: the flag is false, and one string serves as barcode content
        // and caption.
        Etiqueta t{Etiqueta::Tipo::Endereco, texto(r.get(), i, 1), {}, false, codigo, codigo, codigo};
        t.linhas << QStringLiteral("Câmara %1").arg(texto(r.get(), i, 2))
                 << QStringLiteral("Almoxarifado %1, endereço %2").arg(almox).arg(texto(r.get(), i, 0));
        out.push_back(std::move(t));
    }
}

} // namespace

// The dash keeps the pair unambiguous: warehouse 1 with address 23 gives END1-23, warehouse 12
// with address 3 gives END12-3.
QString codigoEndereco(qlonglong almoxarifado, qlonglong busca)
{
    return QStringLiteral("END%1-%2").arg(almoxarifado).arg(busca);
}

// Labels come out as boxes, then pallets, then addresses. Warnings are appended to avisos, whose
// earlier content stays.
std::vector<Etiqueta> le(db::Database& banco, const Pedido& pedido, QStringList& avisos)
{
    std::vector<Etiqueta> out;
    if (pedido.caixas)
        caixas(banco, pedido.almoxarifado, out, avisos);
    if (pedido.pallets)
        pallets(banco, pedido.almoxarifado, out, avisos);
    if (pedido.enderecos)
        enderecos(banco, pedido.almoxarifado, out);
    return out;
}

// Returns the number of pages holding labels, 0 for an empty list, though the file is opened even
// then. The painter is declared after the writer, so an exception destroys it first, while its
// device still exists.
int gravaPdf(const std::vector<Etiqueta>& etiquetas, const QString& arquivo)
{
    QPdfWriter pdf(arquivo);
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf.setTitle(QStringLiteral("Etiquetas"));
    QPainter p;
    if (!p.begin(&pdf))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(arquivo).toStdString());
    // Device units per millimetre, about 11.81 at 300 dpi; the layout below is written in
    // millimetres through it.
    const double mm = pdf.resolution() / 25.4;
    // The grid fills A4 exactly: 2 x 95 mm plus 10 mm on each side is 210 mm, and 5 x 55 mm plus
    // 11 mm at top and bottom is 297 mm.
    const int colunas = 2, linhas = 5;
    const QSizeF tamanho(95 * mm, 55 * mm);
    const QPointF origem(10 * mm, 11 * mm);
    int paginas = etiquetas.empty() ? 0 : 1;
    QFont titulo(QStringLiteral("DejaVu Sans"), 11, QFont::Bold);
    QFont corpo(QStringLiteral("DejaVu Sans"), 7);
    QFont legenda(QStringLiteral("DejaVu Sans Mono"), 6);
    for (size_t i = 0; i < etiquetas.size(); ++i) {
        // Slot within the page, filled row by row. Label 7 goes to column 1, row 3, with its
        // corner at 105 mm, 176 mm; label 10 is slot 0 again and opens page 2.
        const int naPagina = static_cast<int>(i % (colunas * linhas));
        if (i > 0 && naPagina == 0) {
            pdf.newPage();
            ++paginas;
        }
        const Etiqueta& e = etiquetas[i];
        const QRectF caixa(
            origem + QPointF((naPagina % colunas) * tamanho.width(), (naPagina / colunas) * tamanho.height()), tamanho);
        p.setPen(QPen(Qt::lightGray, 0.2 * mm, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(caixa);
        const QRectF area = caixa.adjusted(4 * mm, 3 * mm, -4 * mm, -3 * mm);
        p.setPen(Qt::black);
        p.setFont(titulo);
        p.drawText(QRectF(area.left(), area.top(), area.width(), 6 * mm), Qt::AlignLeft | Qt::AlignVCenter, e.titulo);
        p.setFont(corpo);
        // The barcode starts 30 mm below the top of the area, so the 23 mm from here hold six text
        // lines; a seventh would run into the bars.
        double y = area.top() + 7 * mm;
        for (const QString& l : e.linhas) {
            p.drawText(QRectF(area.left(), y, area.width(), 3.6 * mm), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += 3.6 * mm;
        }
        const barcode::Symbol s =
            barcode::Symbol::encode(e.gs1 ? barcode::Kind::Gs1_128 : barcode::Kind::Code128, e.codigo);
        if (!s.ok())
            throw std::runtime_error(
                QStringLiteral("Código de barras de \"%1\" inválido: %2").arg(e.titulo, s.error()).toStdString());
        // The module stays at least 0.25 mm wide where the label allows.
        const double largura = std::min(area.width(), std::max(s.size().width() * 0.25 * mm, area.width() * 0.6));
        // The area is 87 mm wide, so the bars take between 52.2 and 87 mm. A symbol width of 100
        // asks for 25 mm and is raised to 52.2, 300 gets 75, and above 348 the cap makes modules
        // thinner than 0.25 mm. The 4 mm left under the bars hold the caption.
        const QRectF barras(area.center().x() - largura / 2, area.bottom() - 19 * mm, largura, 15 * mm);
        s.draw(p, barras);
        p.setFont(legenda);
        p.drawText(QRectF(area.left(), barras.bottom() + 0.5 * mm, area.width(), 3.5 * mm),
                   Qt::AlignHCenter | Qt::AlignTop, e.legenda);
    }
    p.end();
    return paginas;
}

} // namespace etiquetas
