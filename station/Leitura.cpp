/*
 * Sorts the raw text of one scan into an address, a box, a pallet or a refusal, from the text, the
 * company's GS1 prefix and a reference date alone. The tests run in a fixed order: empty or
 * oversized text, address pattern, short plain number, then the GS1 parser. Nothing is kept
 * between calls, and each refusal carries its message in `erro`.
 */
#include "Leitura.h"

#include "gs1/CheckDigit.h"
#include "gs1/Parser.h"

#include <QRegularExpression>

namespace coleta {
namespace {

constexpr double KgPorLibra = 0.45359237;

Leitura invalida(const QString& bruta, const QString& erro)
{
    Leitura l;
    l.bruta = bruta;
    l.erro = erro;
    return l;
}

} // namespace

bool pareceEndereco(const QString& bruta)
{
    static const QRegularExpression re(QStringLiteral("^END[0-9]{1,6}-[0-9]{1,12}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(bruta.trimmed()).hasMatch();
}

Leitura interpreta(const QString& bruta, const QString& prefixoGs1, const QDate& hoje)
{
    if (bruta.trimmed().isEmpty())
        return invalida(bruta, QStringLiteral("Leitura vazia."));
    if (bruta.size() > 100)
        return invalida(bruta, QStringLiteral("Leitura longa demais (%1 caracteres).").arg(bruta.size()));
    if (pareceEndereco(bruta)) {
        Leitura l;
        l.bruta = bruta;
        l.tipo = TipoLeitura::Endereco;
        return l;
    }
    // Today's labels carry the box number alone (up to 14 digits); a longer
    // run of digits is a GS1 label sent without symbology identifier.
    if (gs1::isPlainNumber(bruta) && bruta.size() <= 14) {
        Leitura l;
        l.bruta = bruta;
        l.tipo = TipoLeitura::Caixa;
        l.numeroCaixa = bruta.toLongLong();
        // Fourteen digits fit a qint64, so what fails here is a zero: "000" reads as 0 and is
        // refused.
        if (l.numeroCaixa <= 0)
            return invalida(bruta, QStringLiteral("Número de caixa inválido: %1.").arg(bruta));
        return l;
    }
    const gs1::ParseResult r = gs1::parse(bruta, hoje);
    if (!r.ok())
        return invalida(bruta, r.error);
    const gs1::Label& e = *r.label;
    Leitura l;
    l.bruta = bruta;
    // The SSCC is tested first, so a label with both an SSCC and a serial counts as a pallet.
    if (e.sscc) {
        if (prefixoGs1.isEmpty())
            return invalida(bruta,
                            QStringLiteral("A empresa do inventário não tem prefixo GS1: o pallet não pode ser lido."));
        const qint64 ref = gs1::ssccSerialReference(*e.sscc, prefixoGs1);
        if (ref < 0)
            return invalida(bruta, QStringLiteral("Pallet de outra empresa (SSCC %1).").arg(*e.sscc));
        l.tipo = TipoLeitura::Pallet;
        l.idPallet = ref;
        return l;
    }
    if (!e.serial)
        return invalida(bruta, QStringLiteral("A etiqueta não tem o número da caixa (AI 21)."));
    bool ok = false;
    l.numeroCaixa = e.serial->toLongLong(&ok);
    // The length limit counts characters, so a 15-digit serial is refused even when leading zeros
    // make its value small.
    if (!ok || l.numeroCaixa <= 0 || e.serial->size() > 14)
        return invalida(bruta, QStringLiteral("Número de caixa inválido na etiqueta: %1.").arg(*e.serial));
    l.tipo = TipoLeitura::Caixa;
    // Kilograms win when both weights are present; otherwise 10 lb becomes 4.5359237 kg, and with
    // neither `pesoKg` stays empty.
    if (e.netKg)
        l.pesoKg = *e.netKg;
    else if (e.netLb)
        l.pesoKg = *e.netLb * KgPorLibra;
    l.validade = e.expiry;
    return l;
}

} // namespace coleta
