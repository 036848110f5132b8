/*
 * Turns the command line into an Options value, or throws UsoInvalido with a message for the user.
 * parseOptions walks the arguments once, passing numbers through inteiro and fracao, which check
 * format and range together. The required settings are checked after the loop, so the order of the
 * options does not matter.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace estacao {
namespace {

// Accepts the text only if from_chars consumes all of it: "12a" stops at the letter and is
// refused, as are an empty text, a leading space and a number too large for long long. Both limits
// are inclusive.
long long inteiro(std::string_view opcao, const std::string& valor, long long minimo, long long maximo)
{
    long long n = 0;
    const auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
    if (erro != std::errc() || fim != valor.data() + valor.size() || n < minimo || n > maximo)
        throw UsoInvalido(std::string(opcao) + ": valor inválido \"" + valor + "\"");
    return n;
}

double fracao(std::string_view opcao, const std::string& valor)
{
    std::size_t fim = 0;
    // The start value of -1 is what rejects an empty text: stod throws, fim is 0 and equals the
    // empty length, and only the d < 0 test remains to catch it.
    double d = -1;
    try {
        d = std::stod(valor, &fim);
    } catch (const std::exception&) {
        fim = 0;
    }
    // isfinite is needed because stod accepts "nan", which passes both range comparisons.
    if (fim != valor.size() || !std::isfinite(d) || d < 0 || d > 1)
        throw UsoInvalido(std::string(opcao) + ": informe uma fração entre 0 e 1 (\"" + valor + "\")");
    return d;
}

} // namespace

std::string usage()
{
    return "uso: inventario-contagem --inventario N [opções]\n"
           "Grava o que as estações de contagem e de leitura de etiquetas gravariam\n"
           "para uma contagem liberada de um inventário iniciado.\n"
           "\n"
           "  --conninfo TEXTO     conexão libpq (padrão: variável INVENTARIO_CONNINFO)\n"
           "  --inventario N       inventário (situação Iniciado)\n"
           "  --contagem N         número da contagem liberada (padrão 1)\n"
           "  --modo M             auto | contagem | etiquetas (padrão auto)\n"
           "  --pallets            conta os pallets (também quando a operação conta por pallet)\n"
           "  --divergencia F      fração divergente, 0 a 1 (padrão 0.05)\n"
           "  --semente N          semente do sorteio (padrão 42): mesma semente, mesmas linhas\n"
           "  --lote N             endereços (ou leituras) por transação (padrão 500)\n"
           "  --maquina NOME       estação gravada nas linhas (padrão: nome desta máquina)\n"
           "\n"
           "Saída 0: gravado; 2: inventário ou contagem recusados; 1: outro erro.\n";
}

Options parseOptions(int argc, char** argv, const char* envConninfo)
{
    Options o;
    // The environment only supplies the default; a --conninfo found in the loop replaces it.
    if (envConninfo)
        o.conninfo = envConninfo;
    bool temInventario = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Advances i past the value, so the loop does not read it as an option. The next argument
        // is taken as it stands, even if it begins with dashes.
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsoInvalido(std::string(a) + ": falta o valor");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            o.ajuda = true;
        } else if (a == "--conninfo") {
            o.conninfo = valor();
        } else if (a == "--inventario") {
            o.inventario = inteiro(a, valor(), 1, 999999999999LL);
            temInventario = true;
        } else if (a == "--contagem") {
            o.contagem = static_cast<int>(inteiro(a, valor(), 1, 999));
        } else if (a == "--modo") {
            const std::string m = valor();
            if (m == "auto")
                o.modo = Modo::Auto;
            else if (m == "contagem")
                o.modo = Modo::Contagem;
            else if (m == "etiquetas")
                o.modo = Modo::Etiquetas;
            else
                throw UsoInvalido("--modo: use auto, contagem ou etiquetas (\"" + m + "\")");
        } else if (a == "--pallets") {
            o.pallets = true;
        } else if (a == "--divergencia") {
            o.divergencia = fracao(a, valor());
        } else if (a == "--semente") {
            o.semente = inteiro(a, valor(), -9223372036854775807LL, 9223372036854775807LL);
        } else if (a == "--lote") {
            o.lote = static_cast<int>(inteiro(a, valor(), 1, 1000000));
        } else if (a == "--maquina") {
            o.maquina = valor();
            if (o.maquina.size() > 60)
                throw UsoInvalido("--maquina: no máximo 60 caracteres");
        } else {
            throw UsoInvalido("opção desconhecida: " + std::string(a));
        }
    }
    // Help is answered before the required settings are checked, so it works alone. An invalid
    // option elsewhere on the line still throws, as the loop runs to the end.
    if (o.ajuda)
        return o;
    if (!temInventario)
        throw UsoInvalido("informe --inventario");
    if (o.conninfo.empty())
        throw UsoInvalido("informe --conninfo ou a variável INVENTARIO_CONNINFO");
    return o;
}

} // namespace estacao
