#pragma once

#include "forms/dialogs/WordSearchDialog.h"

// The older search dialog of the same design: no order column, the operator
// list starts with "Contendo", the search button is always enabled, a single
// row found is not picked by itself, and ROWID columns get no special
// treatment.
class TF_PesquisaGlobal2 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QToolButton* B_Pesquisa = nullptr; // "&Pesquisar"

    // As TF_PesquisaGlobal5::Open without the order column; defaultOperator 1
    // is "Contendo".
    QVariant Open(const QString& sql, int resultField, int defaultField, int defaultOperator, dialogs::pgStyle style);

    void B_PesquisaClick() { Search(); }

    // The operators in this dialog's order.
    static QStringList operators();

private:
    static Options options();
};
