#pragma once

#include <stdexcept>
#include <string>

namespace estacao {

enum class Modo { Auto, Contagem, Etiquetas };

struct Options {
    std::string conninfo;
    long long inventario = 0;
    int contagem = 1;
    Modo modo = Modo::Auto;
    bool pallets = false;
    double divergencia = 0.05;
    long long semente = 42;
    int lote = 500;
    std::string maquina;
    bool ajuda = false;
};

// A command line the program cannot run with; the text is the user's.
class UsoInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses argv; envConninfo (INVENTARIO_CONNINFO) is used when --conninfo is
// not given. Throws UsoInvalido.
Options parseOptions(int argc, char** argv, const char* envConninfo);

std::string usage();

} // namespace estacao
