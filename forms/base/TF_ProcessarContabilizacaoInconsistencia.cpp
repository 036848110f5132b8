/*
 * Shows the accounting inconsistencies in a grid and prints the same query as a report. The
 * constructor builds the chain query, data source, grid, then the report over the same query, and
 * last calls FormCreate for the company and period texts. Those texts reach the report's labels
 * through its before-print callback, so they may be set after the report is built. A factory
 * installed in the error dialog creates the window on demand.
 */
#include "forms/base/TF_ProcessarContabilizacaoInconsistencia.h"

#include "core/Convert.h"
#include "db/Query.h"
#include "report/Report.h"
#include "session/ServerRoutines.h"
#include "session/SessaoBanco.h"
#include "session/TF_Erro.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"

#include <QToolButton>
#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));

    // B_Sair already exists, made by the base constructor, so the print button can be put to its
    // left.
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), QStringLiteral("print"), B_Sair);
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(AliasSessao);
    // DESCRICAO is the error text cut to 250 characters for the grid, while I.* still brings the
    // whole DESCRICAO_ERRO, which the report prints.
    Q_Inconsistencia->setSql(QStringList{QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
                                         QStringLiteral("  FROM ORVEX_FIS.INCONSISTENCIA_CONTABILIZACAO I"),
                                         QStringLiteral(" ORDER BY I.DATA, I.ESPECIE")});
    DS_Inconsistencia = new ui::DataSource(Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new ui::DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(DS_Inconsistencia);
    cxGrid1->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 60)
        .setFooterSummary(ui::SummaryKind::Count, QStringLiteral("Total:,0"));
    cxGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 75);
    cxGrid1->addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"), 110);
    cxGrid1->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 80);
    cxGrid1->addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 100);
    cxGrid1->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 430);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setAutoWidth(true);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxGrid1);

    setClientSize(885, 560);
    // Needs Q_Inconsistencia to exist, since the report's data set and its detail texts keep that
    // pointer.
    CriaRelatorio();
    FormCreate();
}

// Defined here, where report::Report is a complete type, because the header only forward-declares
// it and the unique_ptr must delete it. Relatorio goes before the Qt children, so the query
// outlives the report that points at it.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    // FormCreate is not virtual: the base constructor ran its own version, and this one runs
    // because this class's constructor calls it.
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // Both ends of the period are the server's current day, so the text reads as one day "a" the
    // same day.
    sPeriodoContabil =
        core::dateToStr(DataHoraServidor().date()) + QStringLiteral(" a ") + core::dateToStr(DataHoraServidor().date());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void InstalaInconsistenciaContabil(TF_Erro& erro)
{
    // Each call makes a new window without a parent, owned by the caller through the unique_ptr.
    erro.CriaInconsistenciaContabil = [] { return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(); };
}
