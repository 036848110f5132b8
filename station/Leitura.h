#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace coleta {

// What a scan names, as the station can tell without the server.
enum class TipoLeitura {
    Caixa,    // a box, by its label number (AI 21 or a plain number)
    Pallet,   // a pallet, by the SSCC (AI 00) under the company's GS1 prefix
    Endereco, // an address label "END<storeroom>-<code>"
    Invalida, // refused here: `erro` says why
};

// One scan as read: the raw text kept as the scanner sent it (GS as ASCII
// 29), and what it names. A box label's weight and expiry date, when it
// carries them, are compared with the stock.
struct Leitura {
    QString bruta;
    TipoLeitura tipo = TipoLeitura::Invalida;
    qint64 numeroCaixa = 0;
    qint64 idPallet = 0;
    std::optional<double> pesoKg;
    std::optional<QDate> validade;
    QString erro;
};

// Interprets a scan. A GS1 label names a box by AI 21 and a pallet by AI 00
// (an SSCC of another company prefix is refused); a plain number is a box
// label number; "END..." an address. Dates are read against `hoje`.
Leitura interpreta(const QString& bruta, const QString& prefixoGs1, const QDate& hoje);

// Whether a scan looks like an address label.
bool pareceEndereco(const QString& bruta);

} // namespace coleta
