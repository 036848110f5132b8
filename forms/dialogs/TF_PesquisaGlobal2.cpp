/*
 * Sets up the shared word-search dialog with its own operator order and button caption. Open
 * passes the statement's lines to run, which does the rest.
 */
#include "forms/dialogs/TF_PesquisaGlobal2.h"

WordSearchDialog::Options TF_PesquisaGlobal2::options()
{
    WordSearchDialog::Options o;
    o.objectName = QStringLiteral("F_PesquisaGlobal2");
    o.operators = TF_PesquisaGlobal2::operators();
    o.searchName = QStringLiteral("B_Pesquisa");
    o.searchCaption = QStringLiteral("&Pesquisar");
    return o;
}

QStringList TF_PesquisaGlobal2::operators()
{
    // A default operator counts from 1 in this order, so 2 preselects "Iniciado" and 4 "=". Search
    // aborts on a text that dialogs::isSearchOperator does not know.
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : WordSearchDialog(options(), parent)
{
    B_Pesquisa = m_searchButton;
}

QVariant TF_PesquisaGlobal2::Open(const QString& sql, int resultField, int defaultField, int defaultOperator,
                                  dialogs::pgStyle style)
{
    return run(dialogs::searchLayout(sql), resultField, defaultField, defaultOperator, style);
}
