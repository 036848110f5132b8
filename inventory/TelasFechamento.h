#pragma once

#include <QString>

#include <functional>

class TF_InventarioDetalhe;

// The closing screens the inventory lifecycle opens. Each closing window
// registers its opener here at load; the lifecycle falls back as noted where
// it calls them while none is registered.
struct TelasFechamento {
    // The closing by product, address or pallet, shown modally with this
    // caption; it finishes through the detail form's P_FinalizaInventario.
    std::function<void(TF_InventarioDetalhe& detalhe, const QString& caption)> porProduto;
    // The count closing of label-read inventories, shown modally, in finish
    // mode or (reabrir) reopen mode; it prepares its stock data itself.
    std::function<void(TF_InventarioDetalhe& detalhe, double idInventario, bool reabrir)> contagem;
};

TelasFechamento& telasFechamento();
