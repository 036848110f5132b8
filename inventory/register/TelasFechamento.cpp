/*
 * Holds the one shared set of closing-screen openers, created on first use.
 */
#include "inventory/register/TelasFechamento.h"

TelasFechamento& telasFechamento()
{
    static TelasFechamento telas;
    return telas;
}
