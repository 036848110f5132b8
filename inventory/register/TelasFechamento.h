#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace db {
class Query;
}

// The closing screens the inventory lifecycle opens. Each closing window
// registers its opener here at load; the lifecycle falls back as noted where
// it calls them while none is registered. An opener gets the window it opens
// over and the inventory header (the current row of the register's main
// query), and never reaches into the detail form.
struct TelasFechamento {
    // The closing by product, address or pallet, shown modally with this
    // caption; finalizing there calls finaliza with the chosen count, which
    // saves the header and adjusts the stock as the detail form's finish does.
    std::function<void(QWidget* janela, const db::Query& cabecalho, const QString& caption,
                       const std::function<void(int numeroContagem)>& finaliza)>
        porProduto;
    // The count closing of label-read inventories, shown modally, in finish
    // mode or (reabrir) reopen mode; it prepares its stock data itself.
    std::function<void(QWidget* janela, const db::Query& cabecalho, bool reabrir)> contagem;
};

TelasFechamento& telasFechamento();
