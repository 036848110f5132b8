#pragma once

#include <QDialog>

// The inventory register: lists the inventories of a storeroom by company and
// situation, and opens them in the detail form.
class TF_Inventario : public QDialog {
    Q_OBJECT
public:
    explicit TF_Inventario(QWidget* parent = nullptr);
};

// The most recently created register.
extern TF_Inventario* F_Inventario;
