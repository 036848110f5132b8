#pragma once

#include "forms/dialogs/WordSearchDialog.h"

// The search dialog of the inventory forms (F3 on a code field): lists the
// rows of a SELECT and returns one column of the row the user picks.
// Word search with the operators "Iniciado", "Finalizado", "Contendo", "=",
// "<", "<=", ">", ">=", "<>"; a search that finds a single row picks it at
// once. A column named ROWID is neither shown nor offered for searching.
class TF_PesquisaGlobal5 : public WordSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    QToolButton* B_Localiza = nullptr; // "&Localizar", enabled while text is typed

    // sql: a SELECT of the module's own code (its column aliases are the
    // titles); resultField, defaultField, defaultOperator: 1-based; orderField:
    // a column to order by, or empty. Returns the value of column resultField
    // of the chosen row, or null when the user cancelled. A statement that
    // fails to open throws to the caller.
    QVariant Open(const QString& sql, int resultField, int defaultField, int defaultOperator, dialogs::pgStyle style,
                  const QString& orderField = {});

    void B_LocalizaClick() { Search(); }

    // The comparison for an operator and a value: the SQL with the value's
    // parameter, and the value to bind to it.
    static dialogs::SearchPredicate Predicado(const QString& operador, const QString& valor)
    {
        return dialogs::searchPredicate(operador, valor);
    }

    // The dialog's look and search rules; the multi-select variant starts from them.
    static Options options();
};
