#pragma once

#include "Options.h"
#include "Pg.h"

#include <stdexcept>
#include <string>

namespace estacao {

// The inventory or the count cannot take a station's rows; the text is the
// user's (exit status 2).
class Recusa : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one run wrote.
struct Resumo {
    long long inventario = 0;
    int contagem = 1;
    bool etiquetas = false;
    bool pallets = false;
    long long linhas = 0;    // count rows or label reads written
    long long enderecos = 0; // addresses with count rows
    long long palletsContados = 0;
    long long faltando = 0;      // live boxes of the stock not counted / not read
    long long outroEndereco = 0; // boxes counted at another address of the inventory
    long long aMais = 0;         // boxes counted or read that are not in the inventory's stock
    long long desconhecidos = 0; // codes read that resolve to no product
    long long ean = 0;           // EAN codes read for products sold by weight
    long long lotes = 0;         // transactions committed
};

// Checks the inventory and the count, draws the plan from the seed and
// writes it in transactions of `lote` addresses (or reads).
Resumo executa(Connection& c, const Options& o);

std::string textoResumo(const Resumo& r);

} // namespace estacao
