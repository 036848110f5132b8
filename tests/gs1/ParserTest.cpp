// Real-world scans of box and pallet labels, as scanners send them: with and
// without a symbology identifier, with GS separators, every AI a cold store
// prints, and each kind of refusal.
#include "gs1/Parser.h"

#include <gtest/gtest.h>

namespace {

// A fixed today, because the century of a two-digit year depends on it. With 2026, 76 is read as
// 2076 and 77 as 1977, so the real date would make these tests change with time.
const QDate Hoje(2026, 12, 15);
const QChar GS = gs1::GroupSeparator;

// Each bar becomes a separator, so no scan written this way can contain a literal bar.
QString gs(const char* text)
{
    // '|' stands for the GS the scanner sends.
    return QString::fromLatin1(text).replace(QLatin1Char('|'), GS);
}

TEST(ParserTest, ReadsTheBoxAndPalletLabelsOfTheColdStore)
{
    // The box: GTIN, net weight, production and expiry dates, its number.
    const gs1::ParseResult caixa = gs1::parse(gs("]C101178912345678923103013600112611301727022821000123456"), Hoje);
    // The assertion ends the test here because the label is dereferenced just below, and a refused
    // scan has none.
    ASSERT_TRUE(caixa.ok()) << caixa.error.toStdString();
    const gs1::Label& c = *caixa.label;
    EXPECT_EQ(c.symbology, QStringLiteral("]C1"));
    EXPECT_EQ(c.gtin, QStringLiteral("17891234567892"));
    // The last digit of AI 3103 gives the decimal places: 013600 with three of them is 13.600 kg.
    EXPECT_DOUBLE_EQ(*c.netKg, 13.6);
    EXPECT_EQ(c.production, QDate(2026, 11, 30));
    EXPECT_EQ(c.expiry, QDate(2027, 2, 28));
    // The box number is kept as text, so its leading zeros survive.
    EXPECT_EQ(c.serial, QStringLiteral("000123456"));
    EXPECT_EQ(c.raw, QStringLiteral("]C101178912345678923103013600112611301727022821000123456"));
    // One element for each AI in the order scanned: 01, 3103, 11, 17 and 21. Index 1 is therefore
    // the weight.
    ASSERT_EQ(c.elements.size(), 5u);
    EXPECT_EQ(c.elements[1].ai, QStringLiteral("3103"));

    // The pallet: SSCC, content GTIN and count (the count ends at GS), lot.
    const gs1::ParseResult pallet = gs1::parse(gs("00078912340000000422021789123456789237014|10LOTE-7/B"), Hoje);
    // AI 37 varies in length. Without the separator after 14, the 10 that opens the lot would be
    // read on as part of the count.
    ASSERT_TRUE(pallet.ok()) << pallet.error.toStdString();
    EXPECT_EQ(pallet.label->sscc, QStringLiteral("078912340000000422"));
    EXPECT_EQ(pallet.label->contentGtin, QStringLiteral("17891234567892"));
    EXPECT_EQ(pallet.label->count, 14);
    EXPECT_EQ(pallet.label->lot, QStringLiteral("LOTE-7/B"));
    EXPECT_TRUE(pallet.label->symbology.isEmpty());
}

TEST(ParserTest, SeparatorsAndIdentifiersAsScannersSendThem)
{
    // A null serial marks a scan that must be refused, and a null lot one that must yield no lot
    // text. In the first scan the lot is itself "10", the same characters as its AI, so data must
    // not be mistaken for a new element.
    const struct {
        const char* scan;
        const char* serial;
        const char* lot;
    } casos[] = {
        {"]C101178912345678921010|2199", "99", "10"},              // variable field then GS
        {"01178912345678922199|10A1", "99", "A1"},                 // no identifier
        {"]d2|0117891234567892|2199", "99", nullptr},              // FNC1 sent as GS, and GS after a fixed field
        {"]Q30117891234567892102026-A|21CX 12", nullptr, nullptr}, // a space is not in the character set
        {"]e00117891234567892217", "7", nullptr},                  // DataBar
        {"21ABC|", "ABC", nullptr},                                // a trailing separator
    };
    for (const auto& caso : casos) {
        const gs1::ParseResult r = gs1::parse(gs(caso.scan), Hoje);
        if (!caso.serial) {
            EXPECT_FALSE(r.ok()) << caso.scan;
            continue;
        }
        ASSERT_TRUE(r.ok()) << caso.scan << ": " << r.error.toStdString();
        EXPECT_EQ(r.label->serial, QString::fromLatin1(caso.serial)) << caso.scan;
        EXPECT_EQ(r.label->lot.value_or(QString()), caso.lot ? QString::fromLatin1(caso.lot) : QString()) << caso.scan;
    }
}

TEST(ParserTest, DatesWeightsAndCounts)
{
    const struct {
        const char* scan;
        QDate data;
    } datas[] = {
        {"11260200", QDate(2026, 2, 28)},  // day 00: the month's last day
        {"13240200", QDate(2024, 2, 29)},  // in a leap year
        {"15761231", QDate(2076, 12, 31)}, // 50 years ahead stays in this century
        {"17771231", QDate(1977, 12, 31)}, // 51 ahead goes back a century
        {"17780101", QDate(1978, 1, 1)},
    };
    for (const auto& d : datas) {
        const gs1::ParseResult r = gs1::parse(QString::fromLatin1(d.scan), Hoje);
        ASSERT_TRUE(r.ok()) << d.scan << ": " << r.error.toStdString();
        const gs1::Label& l = *r.label;
        // Each of these scans holds a single date, which lands in a different field according to
        // its AI. The chain picks up whichever field is filled, so one table can serve AIs 11, 13,
        // 15 and 17.
        EXPECT_EQ(l.production.value_or(l.packaging.value_or(l.bestBefore.value_or(l.expiry.value_or(QDate())))),
                  d.data)
            << d.scan;
    }
    // Splits into 3100 000012, 3203 001234, 3302 000125 and 30 12. The places come from the last
    // digit of each weight AI, so 000012 with none is 12, 001234 with three is 1.234 and 000125
    // with two is 1.25.
    const gs1::ParseResult pesos = gs1::parse(QStringLiteral("3100000012320300123433020001253012"), Hoje);
    ASSERT_TRUE(pesos.ok()) << pesos.error.toStdString();
    EXPECT_DOUBLE_EQ(*pesos.label->netKg, 12);
    EXPECT_DOUBLE_EQ(*pesos.label->netLb, 1.234);
    EXPECT_DOUBLE_EQ(*pesos.label->grossKg, 1.25);
    EXPECT_EQ(pesos.label->variableCount, 12);
    // These elements are looked up by the text of their AI. The leading zero of country 076 is
    // kept, and a separator after the fixed-length 422 does no harm.
    const gs1::ParseResult origem = gs1::parse(gs("422076|7030076SIF1234|251BOI-88"), Hoje);
    ASSERT_TRUE(origem.ok()) << origem.error.toStdString();
    EXPECT_EQ(origem.label->value(QStringLiteral("422")), QStringLiteral("076"));
    EXPECT_EQ(origem.label->value(QStringLiteral("7030")), QStringLiteral("076SIF1234"));
    EXPECT_EQ(origem.label->value(QStringLiteral("251")), QStringLiteral("BOI-88"));
}

TEST(ParserTest, RefusesWithAReasonTheOperatorCanRead)
{
    // Reasons are compared whole, so wording and position both count. Positions start at 1 and
    // include separators: in the scan with 9912, the GTIN element takes 16 characters and the
    // separator the 17th, which puts the unknown AI at 18.
    const struct {
        const char* scan;
        const char* reason;
    } casos[] = {
        {"", "Leitura vazia."},
        {"]C1", "Leitura vazia."},
        {"]X9011789", "Identificador de simbologia não suportado: \"]X9\"."},
        {"99ABC", "Identificador de aplicação desconhecido na posição 1: \"99AB\"."},
        {"0117891234567892|9912", "Identificador de aplicação desconhecido na posição 18: \"9912\"."},
        {"011789123456789", "AI (01): esperados 14 dígitos, lidos 13."},
        {"0117891234567893", "AI (01): dígito verificador inválido (esperado 2)."},
        {"00078912340000000423", "AI (00): dígito verificador inválido (esperado 2)."},
        {"0217891234567893", "AI (02): dígito verificador inválido (esperado 2)."},
        {"17261301", "AI (17): data inválida \"261301\" (AAMMDD)."},
        {"11260230", "AI (11): data inválida \"260230\" (AAMMDD)."},
        {"3106001234", "AI (3106): número de casas decimais inválido."},
        {"310301230", "AI (3103): esperados 6 dígitos, lidos 5."},
        {"10123456789012345678901", "AI (10): no máximo 20 caracteres, lidos 21."},
        {"21|10A", "AI (21): sem dados."},
        {"37123456789", "AI (37): no máximo 8 caracteres, lidos 9."},
        {"3712A", "AI (37): caractere inválido \"A\"."},
        {"42276", "AI (422): esperados 3 dígitos, lidos 2."},
        {"7030SIF12", "AI (7030): o número de aprovação começa pelo código do país (3 dígitos)."},
        {"2112|2113", "AI (21) repetido na etiqueta."},
    };
    for (const auto& caso : casos) {
        const gs1::ParseResult r = gs1::parse(gs(caso.scan), Hoje);
        EXPECT_FALSE(r.ok()) << caso.scan;
        EXPECT_EQ(r.error, QString::fromUtf8(caso.reason)) << caso.scan;
    }
}

TEST(ParserTest, PlainBoxNumbersAreToldApart)
{
    EXPECT_TRUE(gs1::isPlainNumber(QStringLiteral("123456")));
    // Leading zeros are accepted and 18 digits still pass, while the 19 digits below do not. Any
    // 18-digit number fits a signed 64-bit integer, but not every 19-digit one does.
    EXPECT_TRUE(gs1::isPlainNumber(QStringLiteral("000000000000000001")));
    EXPECT_FALSE(gs1::isPlainNumber(QStringLiteral("1234567890123456789")));
    EXPECT_FALSE(gs1::isPlainNumber(QStringLiteral("]C112")));
    EXPECT_FALSE(gs1::isPlainNumber(QString()));
    EXPECT_FALSE(gs1::isPlainNumber(gs("21|3")));
}

} // namespace
