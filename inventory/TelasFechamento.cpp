/*
 * Keeps one shared opener registry, built on first use so load-time registration finds it ready.
 */
#include "inventory/TelasFechamento.h"

TelasFechamento& telasFechamento()
{
    static TelasFechamento telas;
    return telas;
}
