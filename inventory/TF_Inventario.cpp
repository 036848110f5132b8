/*
 * Sets up the inventory register dialog: its name, title and starting size.
 */
#include "inventory/TF_Inventario.h"

TF_Inventario* F_Inventario = nullptr;

TF_Inventario::TF_Inventario(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Inventario"));
    setWindowTitle(QStringLiteral("Inventário"));
    resize(900, 560);
}
