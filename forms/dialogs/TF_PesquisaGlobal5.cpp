/*
 * Sets up the shared word-search dialog for picking a record, with an optional order column added
 * to the statement before run takes over.
 */
#include "forms/dialogs/TF_PesquisaGlobal5.h"

WordSearchDialog::Options TF_PesquisaGlobal5::options()
{
    WordSearchDialog::Options o;
    o.objectName = QStringLiteral("F_PesquisaGlobal5");
    o.operators = dialogs::searchOperators();
    o.searchName = QStringLiteral("B_Localiza");
    o.searchCaption = QStringLiteral("&Localizar");
    o.searchHint = QStringLiteral("Localiza um registro");
    // Governs the button alone; F3 and Return still reach Search with an empty box.
    o.searchNeedsText = true;
    o.singleRowShortcut = true;
    // Affects both the grid and the list of searchable columns.
    o.hideRowId = true;
    return o;
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : WordSearchDialog(options(), parent)
{
    B_Localiza = m_searchButton;
}

QVariant TF_PesquisaGlobal5::Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                                  dialogs::pgStyle style, const QString& orderField)
{
    return run(dialogs::searchLayout(sql, orderField), resultField, defaultField, defaultOperator, style);
}
