#pragma once

#include "Servidor.h"

#include <QString>

namespace coleta {

// The kind of feedback, each with its own colour and sound.
enum class Sinal {
    Contada,  // written as expected
    Atencao,  // written, but look: another address, outside the stock, expired, weight
    Guardada, // kept in the journal, waiting for the server
    Erro,     // nothing written: read the label again or set the box apart
};

// What the operator sees and hears after a scan: a large title, a line of
// detail, the colour and the sound of its kind.
struct Aviso {
    Sinal sinal = Sinal::Erro;
    QString titulo;
    QString detalhe;
};

// The feedback for the server's answer to a box or pallet scan. Weights
// differing by more than toleranciaKg from the stock's are pointed out.
Aviso avisoDoRetorno(const Retorno& r, qint64 numeroCaixa, qint64 idPallet, std::optional<double> pesoEtiqueta,
                     double toleranciaKg);

// Whether the answer wrote rows (the scan counts).
bool contou(const QString& resultado);

QString corDe(Sinal s);
QString corDoTextoDe(Sinal s);
// How many beeps a kind sounds: one when counted, more the worse it is.
int bipesDe(Sinal s);

QString kg(double v);

} // namespace coleta
