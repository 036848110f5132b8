// inventario-contagem: writes what the plant's counting and label-reading
// stations write for one count of a started inventory.
#include "Estacao.h"
#include "Options.h"
#include "Pg.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace estacao;
    Options o;
    try {
        o = parseOptions(argc, argv, std::getenv("INVENTARIO_CONNINFO"));
    } catch (const UsoInvalido& e) {
        std::cerr << "inventario-contagem: " << e.what() << "\n\n" << usage();
        return 1;
    }
    if (o.ajuda) {
        std::cout << usage();
        return 0;
    }
    if (o.maquina.empty()) {
        char nome[256] = {};
        o.maquina = gethostname(nome, sizeof nome - 1) == 0 && nome[0] ? nome : "ESTACAO";
    }
    try {
        Connection c(o.conninfo);
        std::cout << textoResumo(executa(c, o)) << std::endl;
        return 0;
    } catch (const Recusa& e) {
        std::cerr << "inventario-contagem: " << e.what() << std::endl;
        return 2;
    } catch (const PgError& e) {
        // The server's text only: the connection string (and its password)
        // is never printed.
        std::cerr << "inventario-contagem: erro do banco de dados: " << e.what() << std::endl;
        return 1;
    }
}
