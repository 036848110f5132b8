// What a scan names before the server is asked, the scan field as a
// keyboard-wedge scanner types into it, and the journal across a restart.
#include "Leitura.h"
#include "Diario.h"
#include "EntradaLeitor.h"

#include "gs1/CheckDigit.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using coleta::TipoLeitura;

const QDate Hoje(2026, 12, 15);
const QString Prefixo = QStringLiteral("7891234");

QString gs(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('|'), QChar(0x1d));
}

TEST(LeituraTest, TellsBoxesPalletsAndAddressesApart)
{
    struct Caso {
        QString scan;
        TipoLeitura tipo;
        qint64 caixa;
        qint64 pallet;
        std::optional<double> peso;
        QString erroContem;
    };
    const std::vector<Caso> casos = {
        // GS1 box: GTIN, weight, dates, serial last (no GS needed).
        {QStringLiteral("]C10117891000000011310301360011261130172702282110000123"),
         TipoLeitura::Caixa,
         10000123,
         0,
         13.6,
         {}},
        // Serial in the middle, ended by GS; weight in pounds.
        {gs("0117891000000011211234|3202000100"), TipoLeitura::Caixa, 1234, 0, 0.45359237, {}},
        // Today's labels and the simulator: the box number alone.
        {QStringLiteral("700000123"), TipoLeitura::Caixa, 700000123, 0, std::nullopt, {}},
        {QStringLiteral("]C100") + gs1::sscc(Prefixo, 42), TipoLeitura::Pallet, 0, 42, std::nullopt, {}},
        {QStringLiteral("]C100") + gs1::sscc(QStringLiteral("7899876"), 42), TipoLeitura::Invalida, 0, 0, std::nullopt,
         "Pallet de outra empresa"},
        {QStringLiteral("END11-1001"), TipoLeitura::Endereco, 0, 0, std::nullopt, {}},
        {QStringLiteral("end11-1001"), TipoLeitura::Endereco, 0, 0, std::nullopt, {}},
        {QStringLiteral("]C10117891000000011"), TipoLeitura::Invalida, 0, 0, std::nullopt, "número da caixa (AI 21)"},
        {QStringLiteral("]C10117891000000015"), TipoLeitura::Invalida, 0, 0, std::nullopt, "dígito verificador"},
        {QStringLiteral("0"), TipoLeitura::Invalida, 0, 0, std::nullopt, "inválido"},
        {QStringLiteral("   "), TipoLeitura::Invalida, 0, 0, std::nullopt, "vazia"},
        {QString(120, QLatin1Char('9')), TipoLeitura::Invalida, 0, 0, std::nullopt, "longa demais"},
    };
    for (const Caso& c : casos) {
        const coleta::Leitura l = coleta::interpreta(c.scan, Prefixo, Hoje);
        EXPECT_EQ(l.tipo, c.tipo) << c.scan.toStdString() << ": " << l.erro.toStdString();
        EXPECT_EQ(l.numeroCaixa, c.caixa) << c.scan.toStdString();
        EXPECT_EQ(l.idPallet, c.pallet) << c.scan.toStdString();
        EXPECT_EQ(l.bruta, c.scan);
        if (c.peso) {
            EXPECT_NEAR(l.pesoKg.value_or(-1), *c.peso, 1e-9) << c.scan.toStdString();
        }
        EXPECT_TRUE(l.erro.contains(c.erroContem)) << c.scan.toStdString() << ": " << l.erro.toStdString();
    }
    EXPECT_EQ(coleta::interpreta(QStringLiteral("]C10117891000000011172702282110000123"), Prefixo, Hoje).validade,
              QDate(2027, 2, 28));
}

TEST(LeituraTest, TheScanFieldTakesWhatAWedgeScannerTypes)
{
    coleta::EntradaLeitor e;
    e.show();
    QSignalSpy lidas(&e, &coleta::EntradaLeitor::lida);
    // GS as Ctrl+], ended by Enter.
    QTest::keyClicks(&e, QStringLiteral("0117891000000011211234"));
    QTest::keyClick(&e, Qt::Key_BracketRight, Qt::ControlModifier);
    QTest::keyClicks(&e, QStringLiteral("3103001000"));
    QTest::keyClick(&e, Qt::Key_Return);
    // GS as the ASCII 29 character, ended by Tab (which keeps the focus here).
    QTest::keyClicks(&e, QStringLiteral("211"));
    QTest::sendKeyEvent(QTest::Click, &e, Qt::Key_unknown, QString(QChar(0x1d)), Qt::NoModifier);
    QTest::keyClicks(&e, QStringLiteral("10L"));
    QTest::keyClick(&e, Qt::Key_Tab);
    // An empty Enter is no scan.
    QTest::keyClick(&e, Qt::Key_Enter);
    ASSERT_EQ(lidas.size(), 2);
    EXPECT_EQ(lidas[0][0].toString(), gs("0117891000000011211234|3103001000"));
    EXPECT_EQ(lidas[1][0].toString(), gs("211|10L"));
    EXPECT_TRUE(e.text().isEmpty());
}

TEST(LeituraTest, TheJournalKeepsEveryScanInOrderAcrossARestart)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("d/diario.sqlite"));
    {
        coleta::Diario d(arquivo);
        for (int i = 1; i <= 3; ++i) {
            coleta::Registro r;
            r.id = QStringLiteral("id-%1").arg(i);
            r.acao = QLatin1Char('C');
            r.inventario = 7;
            r.contagem = 1;
            r.numeroCaixa = 100 + i;
            r.bruta = gs("01|21") + QString::number(i);
            r.pesoKg = 1.5 * i;
            r.validade = QDate(2027, 1, i);
            r.lidaEm = QDateTime::currentDateTime();
            d.acrescenta(r);
        }
        d.marcaEnviado(QStringLiteral("id-1"), QStringLiteral("CONTADA"), QStringLiteral("CONTADA"), 1);
        // A second journal on the same file sees it at once: each scan is
        // committed before its feedback, as a process that died mid-count
        // leaves it.
        coleta::Diario outro(arquivo);
        EXPECT_EQ(outro.quantosAguardando(), 2);
    }
    coleta::Diario d(arquivo);
    const std::vector<coleta::Registro> espera = d.aguardando();
    ASSERT_EQ(espera.size(), 2u);
    EXPECT_EQ(espera[0].id, QStringLiteral("id-2"));
    EXPECT_EQ(espera[0].bruta, gs("01|212"));
    EXPECT_EQ(espera[0].pesoKg, 3.0);
    EXPECT_EQ(espera[1].validade, QDate(2027, 1, 3));
    EXPECT_EQ(d.daContagem(7, 1).front().estado, coleta::Registro::Estado::Enviado);
}

} // namespace
