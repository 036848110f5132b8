/*
 * Builds the query screen on top of TF_Single_Form5: extra toolbar buttons, a print dialog made on
 * demand and sorting by column title. LigaCliqueTitulo sends a grid's title clicks to
 * CliqueTitulo, which leaves the work to the shared routine in forms.
 */
#include "forms/base/TF_Consult_Form5.h"

#include "forms/base/FormRoutines.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    // setWindowFlags replaces the whole set, so each title bar button wanted has to be named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    // Created before the four buttons because they are placed relative to it.
    ToolButton1 = addToolDivider(QStringLiteral("ToolButton1"), 8, B_Sair);
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"), QStringLiteral("find"), ToolButton1);
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"), QStringLiteral("detail"),
                              ToolButton1);
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"), QStringLiteral("print"), ToolButton1);
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"), QStringLiteral("chart"), ToolButton1);
    b_grafico->hide();
    // Called through this, so a derived form's override of the virtual B_LocalizaClick runs.
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
}

QPrintDialog* TF_Consult_Form5::PrintDialog1()
{
    // The form owns the dialog, and later calls return the same one.
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick()
{
    ui::clearFocus(this);
}

void TF_Consult_Form5::CliqueTitulo(ui::DataGrid* grid, int column)
{
    forms::OrdenaGradePorTitulo(grid, column);
}

void TF_Consult_Form5::LigaCliqueTitulo(ui::DataGrid* grid)
{
    forms::LigaTituloAscendente(this, grid, [this](ui::DataGrid* g, int c) { CliqueTitulo(g, c); });
}
