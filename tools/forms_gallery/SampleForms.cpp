/*
 * Builds three sample forms on the base form classes: a storeroom browse form, its detail form and
 * a product search. Almoxarifados sets up the query and the insert, update and delete statements;
 * its button handlers pass MainTable to the one AlmoxarifadoDetalhe it creates. The detail form's
 * editors bind to the browse form's DS_MainTable, so both work on the same record.
 * ConsultaProdutos stands apart with its own query, which its constructor opens, so the database
 * must be open before the form is created.
 */
#include "SampleForms.h"

#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"
#include "ui/Guard.h"

#include <QFormLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace gallery {

Almoxarifados::Almoxarifados()
{
    setWindowTitle(QStringLiteral("Almoxarifados"));
    // The inner join brings in razao_social, so a storeroom whose company has no row in empresa is
    // not listed. The two Clausula lines are SQL comments, and the statement is valid with them
    // left as they are.
    MainTable->setSql(
        QStringList{QStringLiteral("select a.codigo_almoxarifado, a.nome, a.codigo_empresa, e.razao_social"),
                    QStringLiteral("  from orvex_mat.almoxarifado a"),
                    QStringLiteral("  join orvex_fis.empresa e on e.codigo_empresa = a.codigo_empresa"),
                    QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                    QStringLiteral("ORDER BY a.codigo_almoxarifado")});
    // The parameters carry the names of the query's columns. razao_social is left out because it
    // belongs to empresa, not to almoxarifado.
    UPD_MainTable.insertSql = {QStringLiteral(
                                   "insert into orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"),
                               QStringLiteral("values (:codigo_almoxarifado, :nome, :codigo_empresa)")};
    // Finds the row by :OLD_codigo_almoxarifado and sets name and company, so an update leaves the
    // key column as it was.
    UPD_MainTable.modifySql = {QStringLiteral(
                                   "update orvex_mat.almoxarifado set nome = :nome, codigo_empresa = :codigo_empresa"),
                               QStringLiteral(" where codigo_almoxarifado = :OLD_codigo_almoxarifado")};
    UPD_MainTable.deleteSql = {
        QStringLiteral("delete from orvex_mat.almoxarifado where codigo_almoxarifado = :OLD_codigo_almoxarifado")};

    cxGrdAlmoxarifado = new ui::DataGrid(clientArea());
    cxGrdAlmoxarifado->setObjectName(QStringLiteral("cxGrdAlmoxarifado"));
    cxGrdAlmoxarifado->setDataSource(DS_MainTable);
    cxGrdAlmoxarifado->addColumn(QStringLiteral("codigo_almoxarifado"), QStringLiteral("Código"), 60);
    cxGrdAlmoxarifado->addColumn(QStringLiteral("nome"), QStringLiteral("Almoxarifado"), 220);
    cxGrdAlmoxarifado->addColumn(QStringLiteral("codigo_empresa"), QStringLiteral("Empresa"), 60);
    cxGrdAlmoxarifado->addColumn(QStringLiteral("razao_social"), QStringLiteral("Razão social"), 240);
    cxGrdAlmoxarifado->setAutoWidth(true);
    LigaCliqueTituloCxGrid(cxGrdAlmoxarifado);
    // A double click presses B_Altera instead of calling B_AlteraClick, so mouse and button share
    // one path.
    ui::connectGuarded(cxGrdAlmoxarifado, &ui::DataGrid::doubleClicked, this, [this](int) { B_Altera->click(); });
    cxGridTV = cxGrdAlmoxarifado;
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxGrdAlmoxarifado);
    resize(700, 380);

    // Created once and reused by the New, Alter and Delete handlers below, which need it to exist
    // before they run.
    F_Detalhe = new AlmoxarifadoDetalhe(this);
}

void Almoxarifados::B_NovoClick()
{
    F_Detalhe->NovoRegistro(MainTable);
}

void Almoxarifados::B_AlteraClick()
{
    F_Detalhe->AlteraRegistro(MainTable);
}

void Almoxarifados::B_ExcluiClick()
{
    F_Detalhe->ExcluiRegistro(MainTable, true, 0);
}

namespace {

// Makes an editor bound to one field of source. Name and field are read as Latin-1, so keep them
// plain ASCII.
ui::DbEdit* campo(QWidget* parent, const char* name, ui::DataSource* source, const char* field, int width)
{
    auto* edit = new ui::DbEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDataSource(source);
    edit->setDataField(QString::fromLatin1(field));
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

AlmoxarifadoDetalhe::AlmoxarifadoDetalhe(Almoxarifados* registro)
    : TF_DetailGrid5(registro)
{
    setWindowTitle(QStringLiteral("Almoxarifado"));
    // Taken from the browse form rather than created here, so the editors show and change the
    // record that is current in MainTable.
    ui::DataSource* ds = registro->DS_MainTable;
    dbCodigo = campo(clientArea(), "dbCodigo", ds, "codigo_almoxarifado", 80);
    dbNome = campo(clientArea(), "dbNome", ds, "nome", 300);
    dbEmpresa = campo(clientArea(), "dbEmpresa", ds, "codigo_empresa", 60);
    dbRazaoSocial = campo(clientArea(), "dbRazaoSocial", ds, "razao_social", 300);
    // The company name comes from the join, and neither the insert nor the update writes it, so it
    // is for display.
    dbRazaoSocial->setReadOnly(true);
    auto* form = new QFormLayout(clientArea());
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("Código"), dbCodigo);
    form->addRow(QStringLiteral("Almoxarifado"), dbNome);
    form->addRow(QStringLiteral("Empresa"), dbEmpresa);
    form->addRow(QStringLiteral("Razão social"), dbRazaoSocial);
    setClientSize(525, 260);
    FirstTabField = dbNome;
}

ConsultaProdutos::ConsultaProdutos()
{
    setWindowTitle(QStringLiteral("Consulta de Produtos"));
    Q_Produto = new db::Query(this);
    Q_Produto->setObjectName(QStringLiteral("Q_Produto"));
    Q_Produto->setDatabaseName(QStringLiteral("Data_Base"));
    // The ativo = 1 condition is a fixed part of the statement: inactive products do not reach
    // this form.
    Q_Produto->setSql(QStringList{
        QStringLiteral("select p.codigo_produto, p.descricao, p.codigo_unidade_medida, p.peso_liquido_padrao,"),
        QStringLiteral("       p.dias_validade"), QStringLiteral("  from orvex_ven.produto p"),
        QStringLiteral(" where p.ativo = 1"), QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY p.codigo_produto")});
    // The field is defined ahead of open(), so its format is in place before the first row is
    // read.
    Q_Produto->defineField(QStringLiteral("peso_liquido_padrao")).displayFormat = QStringLiteral(",0.000");
    cxGrdProduto = new ui::DataGrid(clientArea());
    cxGrdProduto->setObjectName(QStringLiteral("cxGrdProduto"));
    cxGrdProduto->setQuery(Q_Produto);
    cxGrdProduto->addColumn(QStringLiteral("codigo_produto"), QStringLiteral("Código"), 80);
    cxGrdProduto->addColumn(QStringLiteral("descricao"), QStringLiteral("Descrição"), 300);
    cxGrdProduto->addColumn(QStringLiteral("codigo_unidade_medida"), QStringLiteral("Unidade"), 60);
    cxGrdProduto->addColumn(QStringLiteral("peso_liquido_padrao"), QStringLiteral("Peso líquido"), 90);
    cxGrdProduto->addColumn(QStringLiteral("dias_validade"), QStringLiteral("Validade (dias)"), 90);
    cxGrdProduto->column(0).setFooterSummary(ui::SummaryKind::Count, QStringLiteral("Total:,0"));
    cxGrdProduto->setFooterVisible(true);
    cxGrdProduto->setAutoWidth(true);
    LigaCliqueTitulo(cxGrdProduto);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxGrdProduto);
    setClientSize(760, 420);
    Q_Produto->open();
}

} // namespace gallery
