// The label sheet read back by an independent decoder: every box, pallet and
// address label of a storeroom, printed to PDF, rasterised and decoded by
// zbarimg, gives back what the stock holds, and the box and pallet labels
// parse as the GS1 label of that box or pallet.
#include "Etiquetas.h"
#include "Cenario.h"
#include "OutputReaders.h"
#include "SuiteFixture.h"

#include "gs1/CheckDigit.h"
#include "gs1/Parser.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class EtiquetasTest : public SuiteFixture {};

// Every barcode on every page of the PDF, as zbarimg reads them.
QStringList decodifica(const QString& pdf, const QString& pasta)
{
    // pdftoppm adds a page number and .png to the prefix p, so the pages land in pasta under names
    // that the p*.png filter below picks up. Another file of that pattern in the folder would be
    // decoded too, hence the fresh temporary folder in the test.
    testsupport::runReader(QStringLiteral("pdftoppm"),
                           {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                            pasta + QStringLiteral("/p")});
    QStringList lidos;
    const QStringList paginas = QDir(pasta).entryList({QStringLiteral("p*.png")}, QDir::Files, QDir::Name);
    // With --raw zbarimg prints just the data, one barcode to a line, without the name of the
    // symbology in front. The pieces come in the order the reader finds them on the page, so
    // callers sort before they compare.
    for (const QString& png : paginas)
        lidos << testsupport::runReader(QStringLiteral("zbarimg"),
                                        {QStringLiteral("-q"), QStringLiteral("--raw"), pasta + QLatin1Char('/') + png})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lidos;
}

TEST_F(EtiquetasTest, EveryLabelDecodesToWhatTheStockHolds)
{
    Cenario c(*database);
    const qlonglong empresa = c.empresa();
    // The pallet's SSCC is built on this prefix, and the same seven digits are passed to
    // ssccSerialReference below to get the pallet number back. Change both together.
    c.exec("update orvex_fis.empresa set prefixo_gs1 = '7891234' where codigo_empresa = $1", {empresa});
    const qlonglong almox = c.almoxarifado(empresa);
    const qlonglong camara = c.camara();
    const qlonglong e1 = c.endereco(almox, camara, "C1-R01-C01-N1-A1");
    const qlonglong e2 = c.endereco(almox, camara, "C1-R01-C02-N1-A1");
    const qlonglong produto = c.produto();
    // An EAN-13 and a DUN-14 with a wrong check digit: the box carries the valid one.
    c.exec("insert into orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean) values"
           " ($1, $2, '7891000000014'), ($1, $2, '17891000000014')",
           {empresa, produto});
    const qlonglong pallet = c.pallet(almox, e1);
    const qlonglong a = c.caixa(produto, almox, {.endereco = e1, .pallet = pallet, .peso = 13.6});
    const qlonglong b = c.caixa(produto, almox, {.endereco = e2, .peso = 1234.5});
    c.caixa(produto, almox, {.endereco = e2, .expedido = 1}); // shipped: no label

    QStringList avisos;
    const auto etiquetas = etiquetas::le(*database, {almox, true, true, true}, avisos);
    // Boxes a and b, one pallet, two addresses. An ASSERT, since nothing decoded later would mean
    // much with the wrong labels, and the warnings are printed to tell which one is missing.
    ASSERT_EQ(etiquetas.size(), 2u + 1u + 2u) << avisos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("etiquetas.pdf"));
    EXPECT_EQ(etiquetas::gravaPdf(etiquetas, pdf), 1);

    // Today comes from the database, the clock that validade is also reckoned by, so the test does
    // not depend on the date of the machine it runs on.
    const QDate hoje = QDate::fromString(scalar("select current_date").toString(), Qt::ISODate);
    QStringList caixas, pallets, enderecos;
    for (const QString& lido : decodifica(pdf, pasta.path())) {
        // Address codes are not GS1 data, so they are set aside by their END start before
        // gs1::parse, whose failure would end the test.
        if (lido.startsWith(QLatin1String("END"))) {
            enderecos << lido;
            continue;
        }
        const gs1::ParseResult r = gs1::parse(lido, hoje);
        ASSERT_TRUE(r.ok()) << lido.toStdString() << ": " << r.error.toStdString();
        // An SSCC marks the pallet label. The continue matters: the box branch below dereferences
        // serial, GTIN, weight and expiry without checking them.
        if (r.label->sscc) {
            pallets << QString::number(gs1::ssccSerialReference(*r.label->sscc, QStringLiteral("7891234")));
            continue;
        }
        caixas << QStringLiteral("%1|%2|%3|%4")
                      .arg(*r.label->serial, *r.label->gtin)
                      .arg(*r.label->netKg)
                      .arg(r.label->expiry->toString(Qt::ISODate));
    }
    caixas.sort();
    const QString validade = scalar("select (current_date - 10 + 300)::text").toString();
    // The first code is the valid one: 7+24+9+3+3 = 46, check digit 4, padded to fourteen digits
    // as 07891000000014. The DUN-14 sums to 49 and would need a 1, not its 4.
    EXPECT_EQ(caixas,
              QStringList({QStringLiteral("%1|07891000000014|13.6|%2").arg(700000000 + a).arg(validade),
                           QStringLiteral("%1|07891000000014|1234.5|%2").arg(700000000 + b).arg(validade)}));
    EXPECT_EQ(pallets, QStringList{QString::number(pallet)});
    const QString busca1 =
        c.valor("select busca from orvex_mat.endereco_almoxarifado where id_endereco_almoxarifado = $1", {e1})
            .toString();
    const QString busca2 =
        c.valor("select busca from orvex_mat.endereco_almoxarifado where id_endereco_almoxarifado = $1", {e2})
            .toString();
    enderecos.sort();
    // Only the decoded list is sorted. The expected one stands in the order e1, e2, so the code of
    // e1 has to sort first as text.
    EXPECT_EQ(enderecos,
              QStringList({etiquetas::codigoEndereco(almox, busca1.toLongLong()),
                           etiquetas::codigoEndereco(almox, busca2.toLongLong())}));
    // The texts beside the bars say the same.
    const QString texto = testsupport::pdfText(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Caixa %1").arg(700000000 + a))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("(00)%1").arg(gs1::sscc(QStringLiteral("7891234"), pallet))));
}

TEST_F(EtiquetasTest, APalletOfACompanyWithoutPrefixIsNamedNotPrinted)
{
    Cenario c(*database);
    const qlonglong almox = c.almoxarifado();
    c.pallet(almox);
    QStringList avisos;
    // Nothing is thrown for the missing prefix: the one pallet is left out of the result and named
    // in one warning.
    EXPECT_TRUE(etiquetas::le(*database, {almox, false, true, false}, avisos).empty());
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("não tem prefixo GS1"))) << avisos[0].toStdString();
}

} // namespace
