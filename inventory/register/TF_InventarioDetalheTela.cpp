// The detail form's controls, queries and parts, built once: the header
// area, the side bar, the two item grids, the item lists and the lifecycle.
// Wires each control to its handler in TF_InventarioDetalhe.cpp.

#include "inventory/register/TF_InventarioDetalhe.h"

#include "db/Query.h"
#include "inventory/common/SaldoEstoque.h"
#include "inventory/common/Traducoes.h"
#include "inventory/register/CicloInventario.h"
#include "inventory/register/InventarioSql.h"
#include "inventory/register/ListaItens.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLabel.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Keys.h"
#include "ui/ToolButton.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the find button that stands beside a code field. It takes no focus, so clicking it does
// not move the focus out of the code field and set off that field's onExit before the search
// opens.
QToolButton* botaoPesquisa(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(ui::icon(QStringLiteral("find")));
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(24, 22);
    return b;
}

// The buddy is optional: labels of pure display fields, such as Início and Fim, are made without
// one.
QLabel* rotulo(const QString& texto, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(texto, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

// The build order matters. buildGrids needs the data sources made by buildQueries, and buildPartes
// dereferences both the queries and the grids. The register's struct is copied, but the query and
// data source it points to remain the register's and must be valid during construction, because
// the header controls are bound here.
TF_InventarioDetalhe::TF_InventarioDetalhe(QWidget* owner, const RegistroDoDetalhe& registro)
    : TF_DetailGrid5(owner)
    , m_registro(registro)
{
    setObjectName(QStringLiteral("F_InventarioDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Inventário"));
    buildQueries();
    buildHeader();
    buildSideBar();
    buildGrids();
    buildPartes();

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(4);
    auto* itens = new QVBoxLayout;
    itens->setContentsMargins(0, 0, 0, 0);
    itens->setSpacing(0);
    // Both item panels share one column with equal stretch. A hidden widget takes no room in a Qt
    // layout, so the panel that is visible fills the whole area beside the side bar.
    itens->addWidget(Pnl_InventarioProduto, 1);
    itens->addWidget(Pnl_InventarioEndereco, 1);
    corpo->addLayout(itens, 1);
    corpo->addWidget(pnlBotoesLateral);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(Panel1);
    layout->addLayout(corpo, 1);

    FirstTabField = dbCodAlmoxarifado;
    setClientSize(760, 600);
    F_InventarioDetalhe = this;
    // Runs last, when the controls and captions built above exist.
    inventario::traduzJanela(this);
}

TF_InventarioDetalhe::~TF_InventarioDetalhe()
{
    // The parts' handlers go before the queries stop notifying.
    m_ciclo.reset();
    // The lists hold callbacks into this form and references to its queries and grids, so they are
    // released while all of those are still alive.
    m_enderecos.reset();
    m_produtos.reset();
    // The queries are Qt children of the form and are deleted only by the base class destructors,
    // after this body. Disabling their controls here keeps them from driving the grids in the
    // meantime.
    Q_InventarioEndereco->disableControls();
    Q_InventarioProduto->disableControls();
    // The global names the form created last, so an older form that is destroyed later must leave
    // it alone.
    if (F_InventarioDetalhe == this)
        F_InventarioDetalhe = nullptr;
}

// The item lists and the lifecycle, with what each needs of this form.
void TF_InventarioDetalhe::buildPartes()
{
    // One set of links serves both lists, which differ only in the query, the grid and the bulk
    // inclusion statement they are given.
    ListaItens::Ligacao itens;
    itens.janela = this;
    itens.cabecalho = m_registro.cabecalho;
    itens.itemMudou = [this](bool contado) { itemMudou(contado); };
    // The situation is read from the header each time the callback runs, not once here, so the
    // controls follow the row that is current at that moment.
    itens.listaMudou = [this] { HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger())); };
    m_enderecos = std::make_unique<ListaEnderecos>(itens, *Q_InventarioEndereco, *cxGrid_InventarioEndereco,
                                                   *Q_Inclui_Endereco_Almoxarifado);
    m_produtos = std::make_unique<ListaProdutos>(itens, *Q_InventarioProduto, *cxGrdInventarioProduto,
                                                 *Q_Inclui_Produtos_Almoxarifado);

    // The lifecycle gets both item queries, whichever counting mode the header is in.
    CicloInventario::Ligacao ciclo;
    ciclo.janela = this;
    ciclo.cabecalho = m_registro.cabecalho;
    ciclo.produtos = Q_InventarioProduto;
    ciclo.enderecos = Q_InventarioEndereco;
    // Here the caller passes the situation, unlike listaMudou above, which reads it from the
    // header.
    ciclo.habilita = [this](int situacao) { HabilitaControles(situacao); };
    ciclo.incluiSituacao = m_registro.incluiSituacao;
    // Moves the focus off the stock base date, if it is there, to the inventory date. The checks
    // on dbDTdata are needed because Qt gives no focus to a disabled widget and puts off the
    // request for a hidden one until it is shown.
    ciclo.deixaDataBase = [this] {
        if (dbDTdatabase->hasFocus() && dbDTdata->isEnabled() && dbDTdata->isVisible())
            dbDTdata->setFocus();
    };
    m_ciclo = std::make_unique<CicloInventario>(ciclo);
}

// Creates and configures the queries but opens none of them. The two item queries also get an
// update object and a data source for their grids.
void TF_InventarioDetalhe::buildQueries()
{
    // Common setup: the form owns the query as its Qt parent, and all of them use the same
    // database name.
    auto consulta = [this](const QString& nome) {
        auto* q = new db::Query(this);
        q->setObjectName(nome);
        q->setDatabaseName(QStringLiteral("Data_Base"));
        return q;
    };
    Q_InventarioProduto = consulta(QStringLiteral("Q_InventarioProduto"));
    Q_InventarioProduto->setSql(inventario::sql::Q_InventarioProduto());
    // The statements are assigned to the form's member and the query then receives that member's
    // address. The member must therefore stay in place for as long as the query uses it.
    UPD_InventarioProduto = inventario::sql::UPD_InventarioProduto();
    Q_InventarioProduto->setCachedUpdates(true);
    Q_InventarioProduto->setUpdateObject(&UPD_InventarioProduto);
    DS_InventarioProduto = new ui::DataSource(Q_InventarioProduto, this);
    DS_InventarioProduto->setObjectName(QStringLiteral("DS_InventarioProduto"));

    Q_InventarioEndereco = consulta(QStringLiteral("Q_InventarioEndereco"));
    Q_InventarioEndereco->setSql(inventario::sql::Q_InventarioEndereco());
    Update_InventarioEndereco = inventario::sql::Update_InventarioEndereco();
    // Set up like the product query: changes are cached, and Update_InventarioEndereco supplies
    // the statements that write them.
    Q_InventarioEndereco->setCachedUpdates(true);
    Q_InventarioEndereco->setUpdateObject(&Update_InventarioEndereco);
    DS_InventarioEndereco = new ui::DataSource(Q_InventarioEndereco, this);
    DS_InventarioEndereco->setObjectName(QStringLiteral("DS_InventarioEndereco"));

    // This query and the two after it have no update object and no data source, since no control
    // is bound to them.
    Q_Inclui_Produtos_Almoxarifado = consulta(QStringLiteral("Q_Inclui_Produtos_Almoxarifado"));
    Q_Inclui_Produtos_Almoxarifado->setSql(inventario::sql::incluiProdutosAlmoxarifado());
    Q_Inclui_Endereco_Almoxarifado = consulta(QStringLiteral("Q_Inclui_Endereco_Almoxarifado"));
    Q_Inclui_Endereco_Almoxarifado->setSql(inventario::sql::incluiEnderecoAlmoxarifado());
    Q_PreparaDados = consulta(QStringLiteral("Q_PreparaDados"));
    Q_PreparaDados->setSql(inventario::sql::preparaDados());
}

// Binds a header control to a column of the register's main query, so the control shows and edits
// that query's current row directly and the form keeps no copy of the values. The names are plain
// ASCII, which is why fromLatin1 is enough.
void TF_InventarioDetalhe::ligaCampo(ui::DataControl* controle, const char* campo)
{
    controle->setDataSource(m_registro.fonte);
    controle->setDataField(QString::fromLatin1(campo));
}

// Lays the header out on one grid: the rows 0 to 4 fill columns 0 to 5, and column 6 is left to
// the situation box. The search keys and the tab order come after the five helpers, because they
// link controls that different helpers create.
void TF_InventarioDetalhe::buildHeader()
{
    Panel1 = new QFrame(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* grade = new QGridLayout(Panel1);
    grade->setContentsMargins(8, 6, 8, 6);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(4);
    buildLinhaInventario(grade);
    buildSituacao(grade);
    buildLinhaDataBase(grade);
    buildLinhaCustoMedio(grade);
    buildOperacao(grade);
    // No widget sits in column 3 alone, so its stretch pushes the date to the right edge of row 0
    // and widens the rows that span it.
    grade->setColumnStretch(3, 1);
    ligaPesquisas();

    // Tab order of the header.
    setTabOrder(dbCodAlmoxarifado, dbDTdatabase);
    // Each call places its second widget right after its first, so the calls have to follow the
    // chain: storeroom, base date, cost source, operation, reason.
    setTabOrder(dbDTdatabase, dbcbCustoMedio);
    setTabOrder(dbcbCustoMedio, DBEditOperacao);
    setTabOrder(DBEditOperacao, edtMotivo);

    btnImprimir = addToolButton(QStringLiteral("btnImprimir"), QStringLiteral("&Imprimir"),
                                QStringLiteral("Imprimir a Contagem"), QStringLiteral("print"), Template_Separator2);
    btnImprimir->hide();
    ui::connectGuarded(btnImprimir, &QToolButton::clicked, this, [this] { btnImprimirClick(); });
}

// Rows 0 and 1: inventory number, date and storeroom.
void TF_InventarioDetalhe::buildLinhaInventario(QGridLayout* grade)
{
    DBText1 = new ui::DbLabel(Panel1);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    ligaCampo(DBText1, "ID_INVENTARIO");
    QFont negrito = DBText1->font();
    negrito.setBold(true);
    DBText1->setFont(negrito);
    DBText1->setMinimumWidth(60);

    dbCodAlmoxarifado = new ui::DbEdit(Panel1);
    dbCodAlmoxarifado->setObjectName(QStringLiteral("dbCodAlmoxarifado"));
    ligaCampo(dbCodAlmoxarifado, "CODIGO_ALMOXARIFADO");
    dbCodAlmoxarifado->setFixedWidth(70);
    // Leaving the field is what handles a code typed by hand. The search button has a handler of
    // its own.
    dbCodAlmoxarifado->onExit = [this] { dbCodAlmoxarifadoExit(); };
    bPsqAlmoxarifado = botaoPesquisa(Panel1, QStringLiteral("bPsqAlmoxarifado"));
    dblAlmoxarifado = new ui::DbEdit(Panel1);
    dblAlmoxarifado->setObjectName(QStringLiteral("dblAlmoxarifado"));
    ligaCampo(dblAlmoxarifado, "NOME_ALMOXARIFADO");
    dblAlmoxarifado->setReadOnly(true);
    // The name is display only. Without a focus policy it is also skipped by Tab and by mouse
    // clicks.
    dblAlmoxarifado->setFocusPolicy(Qt::NoFocus);
    dbDTdata = new ui::DbDateEdit(Panel1);
    dbDTdata->setObjectName(QStringLiteral("dbDTdata"));
    ligaCampo(dbDTdata, "DATA");
    // Read-only, yet it keeps its focus policy, unlike the storeroom name: deixaDataBase in
    // buildPartes sends the focus here.
    dbDTdata->setReadOnly(true);
    dbDTdata->setFixedWidth(90);

    grade->addWidget(rotulo(QStringLiteral("Inventário"), Panel1), 0, 0);
    grade->addWidget(DBText1, 0, 1);
    grade->addWidget(rotulo(QStringLiteral("Data"), Panel1, dbDTdata), 0, 4, Qt::AlignRight);
    grade->addWidget(dbDTdata, 0, 5);
    auto* almox = new QHBoxLayout;
    almox->setSpacing(2);
    almox->addWidget(dbCodAlmoxarifado);
    almox->addWidget(bPsqAlmoxarifado);
    almox->addWidget(dblAlmoxarifado, 1);
    grade->addWidget(rotulo(QStringLiteral("Almoxarifado"), Panel1, dbCodAlmoxarifado), 1, 0);
    grade->addLayout(almox, 1, 1, 1, 5);
}

// The situation box at the right, beside every row.
void TF_InventarioDetalhe::buildSituacao(QGridLayout* grade)
{
    grpSituacao = new QGroupBox(QStringLiteral("Situação Contagem"), Panel1);
    grpSituacao->setObjectName(QStringLiteral("grpSituacao"));
    auto* sit = new QGridLayout(grpSituacao);
    sit->setContentsMargins(6, 4, 6, 4);
    dbSituacao = new ui::DbLabel(grpSituacao);
    dbSituacao->setObjectName(QStringLiteral("dbSituacao"));
    // The box is bound to the same header row as the other controls, so its text and both times
    // change with that row and need no code of their own.
    ligaCampo(dbSituacao, "DESCRICAO_SITUACAO");
    QFont situacao = dbSituacao->font();
    situacao.setBold(true);
    situacao.setPointSize(situacao.pointSize() + 2);
    dbSituacao->setFont(situacao);
    dbSituacao->setStyleSheet(QStringLiteral("color: navy"));
    // Room for the longest situation, also while a save keeps the event loop
    // from laying the box out again.
    dbSituacao->setMinimumWidth(QFontMetrics(situacao).horizontalAdvance(QStringLiteral("Finalizado")) + 8);
    dbInicio = new ui::DbEdit(grpSituacao);
    dbInicio->setObjectName(QStringLiteral("dbInicio"));
    ligaCampo(dbInicio, "DATA_INICIO_CONTAGEM");
    dbInicio->setReadOnly(true);
    dbInicio->setFocusPolicy(Qt::NoFocus);
    dbFim = new ui::DbEdit(grpSituacao);
    dbFim->setObjectName(QStringLiteral("dbFim"));
    ligaCampo(dbFim, "DATA_FIM_CONTAGEM");
    dbFim->setReadOnly(true);
    dbFim->setFocusPolicy(Qt::NoFocus);
    sit->addWidget(dbSituacao, 0, 0, 1, 2, Qt::AlignHCenter);
    sit->addWidget(rotulo(QStringLiteral("Início"), grpSituacao), 1, 0);
    sit->addWidget(dbInicio, 1, 1);
    sit->addWidget(rotulo(QStringLiteral("Fim"), grpSituacao), 2, 0);
    sit->addWidget(dbFim, 2, 1);
    // The box spans every row, so that hiding the stock base date row takes
    // its height away from the header instead of leaving a gap.
    grade->addWidget(grpSituacao, 0, 6, 5, 1, Qt::AlignTop);
}

// The stock base date row.
void TF_InventarioDetalhe::buildLinhaDataBase(QGridLayout* grade)
{
    // Label and edit sit in a frame of their own, so hiding pnlDataBase removes both at once and
    // lets grid row 2 collapse.
    pnlDataBase = new QFrame(Panel1);
    pnlDataBase->setObjectName(QStringLiteral("pnlDataBase"));
    auto* base = new QHBoxLayout(pnlDataBase);
    base->setContentsMargins(0, 0, 0, 0);
    dbDTdatabase = new ui::DbDateEdit(pnlDataBase);
    dbDTdatabase->setObjectName(QStringLiteral("dbDTdatabase"));
    ligaCampo(dbDTdatabase, "DATA_BASE_ESTOQUE");
    dbDTdatabase->setFixedWidth(90);
    base->addWidget(rotulo(QStringLiteral("Data Base Estoque"), pnlDataBase, dbDTdatabase));
    base->addWidget(dbDTdatabase);
    base->addStretch(1);
    // Spans columns 0 to 5 and leaves column 6 to the situation box.
    grade->addWidget(pnlDataBase, 2, 0, 1, 6);
}

// The cost source row.
void TF_InventarioDetalhe::buildLinhaCustoMedio(QGridLayout* grade)
{
    pnlCustoMedio = new QFrame(Panel1);
    pnlCustoMedio->setObjectName(QStringLiteral("pnlCustoMedio"));
    auto* custo = new QHBoxLayout(pnlCustoMedio);
    custo->setContentsMargins(0, 0, 0, 0);
    dbcbCustoMedio = new ui::DbComboBox(pnlCustoMedio);
    dbcbCustoMedio->setObjectName(QStringLiteral("dbcbCustoMedio"));
    // The position in this list is the stored value: 0 is Tabela Custo and 1 is Custo Medio
    // Anterior. Reordering the items, or inserting one before the end, would change the meaning of
    // rows already saved, so a new source belongs at the end.
    dbcbCustoMedio->addItems({QStringLiteral("Tabela Custo"), QStringLiteral("Custo Medio Anterior")});
    // The bound list is the one writer of the cost source: choosing an item
    // writes its index to CUSTO_MEDIO.
    ligaCampo(dbcbCustoMedio, "CUSTO_MEDIO");
    dbcbCustoMedio->setMinimumWidth(170);
    custo->addWidget(rotulo(QStringLiteral("Custo do Ajuste"), pnlCustoMedio, dbcbCustoMedio));
    custo->addWidget(dbcbCustoMedio);
    custo->addStretch(1);
    // A row of its own in a frame, like the stock base date, so the two can be shown or hidden
    // independently.
    grade->addWidget(pnlCustoMedio, 3, 0, 1, 6);
}

// Operation, reason and the kind in large type.
void TF_InventarioDetalhe::buildOperacao(QGridLayout* grade)
{
    pnlOperacao = new QFrame(Panel1);
    pnlOperacao->setObjectName(QStringLiteral("pnlOperacao"));
    auto* op = new QGridLayout(pnlOperacao);
    op->setContentsMargins(0, 0, 0, 0);
    op->setHorizontalSpacing(6);
    op->setVerticalSpacing(4);
    DBEditOperacao = new ui::DbEdit(pnlOperacao);
    DBEditOperacao->setObjectName(QStringLiteral("DBEditOperacao"));
    ligaCampo(DBEditOperacao, "CODIGO_OPERACAO");
    DBEditOperacao->setFixedWidth(70);
    // The operation and the reason work like the storeroom: leaving the code field runs the
    // handler, and the read-only description beside it shows a column of the same header row.
    DBEditOperacao->onExit = [this] { DBEditOperacaoExit(); };
    SpdBOperacao = botaoPesquisa(pnlOperacao, QStringLiteral("SpdBOperacao"));
    dbDescricaoOperacao = new ui::DbEdit(pnlOperacao);
    dbDescricaoOperacao->setObjectName(QStringLiteral("dbDescricaoOperacao"));
    ligaCampo(dbDescricaoOperacao, "DESCRICAO_OPERACAO");
    dbDescricaoOperacao->setReadOnly(true);
    dbDescricaoOperacao->setFocusPolicy(Qt::NoFocus);
    edtMotivo = new ui::DbEdit(pnlOperacao);
    edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
    ligaCampo(edtMotivo, "ID_MOTIVO_INVENTARIO");
    edtMotivo->setFixedWidth(70);
    edtMotivo->onExit = [this] { edtMotivoExit(); };
    btnMotivo = botaoPesquisa(pnlOperacao, QStringLiteral("btnMotivo"));
    dbDescricaoMotivo = new ui::DbEdit(pnlOperacao);
    dbDescricaoMotivo->setObjectName(QStringLiteral("dbDescricaoMotivo"));
    ligaCampo(dbDescricaoMotivo, "DESCRICAO_MOTIVO");
    dbDescricaoMotivo->setReadOnly(true);
    dbDescricaoMotivo->setFocusPolicy(Qt::NoFocus);
    dbTipoOperacao = new ui::DbLabel(pnlOperacao);
    dbTipoOperacao->setObjectName(QStringLiteral("dbTipoOperacao"));
    ligaCampo(dbTipoOperacao, "TIPOOPERACAO");
    QFont grande = dbTipoOperacao->font();
    grande.setBold(true);
    grande.setPointSize(14);
    dbTipoOperacao->setFont(grande);
    dbTipoOperacao->setAlignment(Qt::AlignCenter);
    dbTipoOperacao->setStyleSheet(QStringLiteral("color: navy"));
    // Reserves room for the kind, so that the operation and reason lines keep their width when the
    // text changes or is blank.
    dbTipoOperacao->setMinimumWidth(220);

    // Puts code, button and description on one line. Only the description stretches, so the
    // operation and reason lines stay aligned.
    auto linha = [](QWidget* codigo, QWidget* botao, QWidget* descricao) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(codigo);
        h->addWidget(botao);
        h->addWidget(descricao, 1);
        return h;
    };
    op->addWidget(rotulo(QStringLiteral("Operação"), pnlOperacao, DBEditOperacao), 0, 0);
    op->addLayout(linha(DBEditOperacao, SpdBOperacao, dbDescricaoOperacao), 0, 1);
    op->addWidget(rotulo(QStringLiteral("Motivo"), pnlOperacao, edtMotivo), 1, 0);
    op->addLayout(linha(edtMotivo, btnMotivo, dbDescricaoMotivo), 1, 1);
    // Spans both rows, so the kind stands beside the operation and the reason together.
    op->addWidget(dbTipoOperacao, 0, 2, 2, 1);
    op->setColumnStretch(1, 1);
    grade->addWidget(pnlOperacao, 4, 0, 1, 6);
}

// F3 in a code field clicks its search button.
void TF_InventarioDetalhe::ligaPesquisas()
{
    // F3 works only when the user could also click the button. QAbstractButton::click already
    // ignores a disabled button but not a hidden one, hence the visibility test. The inner lambda
    // copies the pointer, because f3's parameter is gone by the time the key is pressed.
    auto f3 = [](QWidget* campo, QToolButton* botao) {
        ui::installSearchKey(campo, [botao] {
            if (botao->isEnabled() && botao->isVisible())
                botao->click();
        });
    };
    f3(dbCodAlmoxarifado, bPsqAlmoxarifado);
    f3(DBEditOperacao, SpdBOperacao);
    f3(edtMotivo, btnMotivo);
    ui::connectGuarded(bPsqAlmoxarifado, &QToolButton::clicked, this, [this] { bPsqAlmoxarifadoClick(); });
    ui::connectGuarded(SpdBOperacao, &QToolButton::clicked, this, [this] { SpdBOperacaoClick(); });
    ui::connectGuarded(btnMotivo, &QToolButton::clicked, this, [this] { btnMotivoClick(); });
}

void TF_InventarioDetalhe::buildSideBar()
{
    pnlBotoesLateral = new QFrame(clientArea());
    pnlBotoesLateral->setObjectName(QStringLiteral("pnlBotoesLateral"));
    pnlBotoesLateral->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(pnlBotoesLateral);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(2);
    // Each call appends its button to the column, so the order of the calls below is the order on
    // screen from top to bottom.
    auto botao = [this, v](const char* nome, const QString& legenda, const QString& dica, const char* icone) {
        QToolButton* b = ui::ToolButton::create(pnlBotoesLateral, QString::fromLatin1(nome), legenda, dica,
                                                QString::fromLatin1(icone));
        b->setMinimumWidth(96);
        v->addWidget(b);
        return b;
    };
    b_adiciona = botao("b_adiciona", QStringLiteral("Incluir Item"), QStringLiteral("Incluir Item"), "add");
    b_modifica = botao("b_modifica", QStringLiteral("Alterar Item"), QStringLiteral("Alterar Item"), "edit");
    b_exclui = botao("b_exclui", QStringLiteral("Excluir Item"), QStringLiteral("Excluir Item"), "delete");
    // Starts with the hint of the product mode, which matches the product grid that buildGrids
    // leaves visible.
    b_IncluiProdutosAlmoxarifado =
        botao("b_IncluiProdutosAlmoxarifado", QStringLiteral("Incluir Vários"), dicaInclusao(false), "checkall");
    // The gap separates the item buttons above from the lifecycle buttons below.
    v->addSpacing(12);
    b_inicia = botao("b_inicia", QStringLiteral("Iniciar"),
                     QStringLiteral("Iniciar/Desativa Contagem de Produtos do Inventário"), "start");
    b_finaliza = botao("b_finaliza", QStringLiteral("Finalizar"),
                       QStringLiteral("Finalizar Contagem de Produtos do Inventário"), "finish");
    b_desfaz_finaliza = botao("b_desfaz_finaliza", QStringLiteral("Desfazer"),
                              QStringLiteral("Desfaz a finalização da Contagem de Produtos do Inventário."), "undo");
    SpB_VisualizarFechamento = botao("SpB_VisualizarFechamento", QStringLiteral("Fechamento"),
                                     QStringLiteral("Visualizar Fechamento"), "view");
    // The stretch at the end takes the spare height, which keeps the buttons together at the top.
    v->addStretch(1);

    // The handlers run through connectGuarded because they can throw, and an exception must not
    // pass through Qt's signal delivery.
    ui::connectGuarded(b_adiciona, &QToolButton::clicked, this, [this] { b_adicionaClick(); });
    ui::connectGuarded(b_modifica, &QToolButton::clicked, this, [this] { b_modificaClick(); });
    ui::connectGuarded(b_exclui, &QToolButton::clicked, this, [this] { b_excluiClick(); });
    ui::connectGuarded(b_IncluiProdutosAlmoxarifado, &QToolButton::clicked, this,
                       [this] { b_IncluiProdutosAlmoxarifadoClick(); });
    ui::connectGuarded(b_inicia, &QToolButton::clicked, this, [this] { b_iniciaClick(); });
    ui::connectGuarded(b_finaliza, &QToolButton::clicked, this, [this] { b_finalizaClick(); });
    ui::connectGuarded(b_desfaz_finaliza, &QToolButton::clicked, this, [this] { b_desfaz_finalizaClick(); });
    ui::connectGuarded(SpB_VisualizarFechamento, &QToolButton::clicked, this,
                       [this] { SpB_VisualizarFechamentoClick(); });

    // The grids' menu clicks the side buttons.
    QObject::connect(Adiciona1, &QAction::triggered, this, [this] { b_adiciona->click(); });
    // Clicking the button instead of calling its handler makes the menu obey the button's state:
    // click() does nothing while the button is disabled. A plain connect is enough here, since the
    // click itself goes through the guarded connection.
    QObject::connect(Modifica1, &QAction::triggered, this, [this] { b_modifica->click(); });
    QObject::connect(Exclui1, &QAction::triggered, this, [this] { b_exclui->click(); });
}

// Builds both item grids, each in its own panel. The cell button lambdas use m_produtos and
// m_enderecos, which are still null at this point. They are dereferenced only when a cell button
// is clicked, and buildPartes has created the lists by then.
void TF_InventarioDetalhe::buildGrids()
{
    Pnl_InventarioProduto = new QFrame(clientArea());
    Pnl_InventarioProduto->setObjectName(QStringLiteral("Pnl_InventarioProduto"));
    auto* p = new QVBoxLayout(Pnl_InventarioProduto);
    p->setContentsMargins(0, 0, 0, 0);
    cxGrdInventarioProduto = new ui::DataGrid(Pnl_InventarioProduto);
    cxGrdInventarioProduto->setObjectName(QStringLiteral("cxGrdInventarioProduto"));
    cxGrdInventarioProduto->setDataSource(DS_InventarioProduto);
    cxGrdInventarioProduto->setAutoWidth(true);
    // Only the product grid is given immediate posting, while the address grid keeps its default.
    cxGrdInventarioProduto->setImmediatePost(true);
    // The cell button goes straight to the list, whereas validation passes through the form's own
    // handler. The text arrives there by reference, so a handler can replace what was typed.
    cxGrdInventarioProduto->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 90)
        .setButtonClick([this] { m_produtos->DBTVInventarioProdutoCODIGO_PRODUTOPropertiesButtonClick(); })
        .setValidate([this](QString& text) { DBTVInventarioProdutoCODIGO_PRODUTOPropertiesValidate(text); });
    cxGrdInventarioProduto->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 400)
        .setReadOnly(true);
    p->addWidget(cxGrdInventarioProduto);

    Pnl_InventarioEndereco = new QFrame(clientArea());
    Pnl_InventarioEndereco->setObjectName(QStringLiteral("Pnl_InventarioEndereco"));
    auto* e = new QVBoxLayout(Pnl_InventarioEndereco);
    e->setContentsMargins(0, 0, 0, 0);
    cxGrid_InventarioEndereco = new ui::DataGrid(Pnl_InventarioEndereco);
    cxGrid_InventarioEndereco->setObjectName(QStringLiteral("cxGrid_InventarioEndereco"));
    cxGrid_InventarioEndereco->setDataSource(DS_InventarioEndereco);
    cxGrid_InventarioEndereco->setAutoWidth(true);
    // The code column works like the product one, with a search button and a validation. The
    // remaining columns are read-only, since they describe the address that the code selects.
    cxGrid_InventarioEndereco->addColumn(QStringLiteral("CODIGO_ENDERECO"), QStringLiteral("ID Endereço"), 90)
        .setDisplayFormat(QStringLiteral("0"))
        .setButtonClick([this] { m_enderecos->View_InventarioEnderecoCODIGO_ENDERECOPropertiesButtonClick(); })
        .setValidate([this](QString& text) { View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(text); });
    cxGrid_InventarioEndereco->addColumn(QStringLiteral("DESCRICAO_ENDERECO"), QStringLiteral("Descrição"), 220)
        .setReadOnly(true);
    cxGrid_InventarioEndereco->addColumn(QStringLiteral("DESCRICAO_CAMARA"), QStringLiteral("Câmara"), 150)
        .setReadOnly(true)
        .setVisible(false);
    // The titles need fromUtf8 because of the accent in "Nível", while the field names are plain
    // ASCII. All four columns are read-only and 60 wide.
    for (const auto& [campo, titulo] : {std::pair{"RUA", "Rua"}, std::pair{"COLUNA", "Coluna"},
                                        std::pair{"NIVEL", "Nível"}, std::pair{"APTO", "Apto"}})
        cxGrid_InventarioEndereco->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo), 60)
            .setReadOnly(true);
    e->addWidget(cxGrid_InventarioEndereco);

    for (ui::DataGrid* g : {cxGrdInventarioProduto, cxGrid_InventarioEndereco}) {
        // Neither grid accepts typing until its editing is turned on. Both get the popup menu
        // whose actions buildSideBar connected to the side buttons.
        g->setEditing(false);
        UsaPopupMenu2(g);
    }
    // Leaving either grid ends in GravaItemPendente, so an item still being entered is dealt with
    // before the user goes on elsewhere in the form.
    ui::connectGuarded(cxGrdInventarioProduto, &ui::DataGrid::exited, this, [this] { cxGrdInventarioProdutoExit(); });
    ui::connectGuarded(cxGrid_InventarioEndereco, &ui::DataGrid::exited, this,
                       [this] { cxGrid_InventarioEnderecoExit(); });
    // The form starts with the product grid showing, so that the two panels never share the area
    // at first display.
    Pnl_InventarioEndereco->hide();
}
