#pragma once

#include <QString>

// Integration resources; the resource name looked up in
// integracao_recurso.nome_recurso is the value name without its "ri" prefix.
enum TRecursoIntegracaoProtheus {
    riGRUPO,
    riFAMILIA,
    riPRODUTO,
    riRECEBIMENTOANIMAIS,
    riACERTOPECUARISTA,
    riABATE,
    riQUARTEIO,
    riDESOSSA,
    riRECLASSIFICACAO,
    riREPROCESSO,
    riINVENTARIO,
    riROMANEIOEXPEDICAO,
    riDEVOLUCAOFISICA,
    riRECEPCAOPRODUTO
};

// "riINVENTARIO" -> "INVENTARIO".
QString NomeRecursoIntegracao(TRecursoIntegracaoProtheus recurso);
