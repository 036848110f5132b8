/*
 * Runs the detail window of one inventory: a header bound to the current row of the register's
 * main table, above one of two item grids, products or addresses, chosen by
 * REALIZAR_CONTAGEM_ENDERECO in that row. The constructor creates the queries before the grids
 * that bind to them. FormShow then reopens the active list and derives from SITUACAO what may be
 * used. Leaving a code field looks the code up and writes its descriptions into the same header
 * row, and the search buttons end in those same exit methods. A new operation can switch the list
 * and the grid in view.
 */
#include "inventory/TF_InventarioDetalhe.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/InventarioSql.h"
#include "inventory/ListaItens.h"
#include "inventory/TF_Inventario.h"
#include "inventory/TF_RelFechamentoContagemInventario.h"
#include "inventory/Traducoes.h"
#include "session/ServerRoutines.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLabel.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Interaction.h"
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

// Points to the window built last. The constructor sets it, and the destructor resets it if it
// still refers to the window being destroyed.
TF_InventarioDetalhe* F_InventarioDetalhe = nullptr;

namespace {

// This hint and the next take turns on the same button, b_IncluiProdutosAlmoxarifado;
// MostraGradeItens picks one according to the grid in view.
const QString HintProdutos = QStringLiteral("Incluir todos os produtos do Almoxarifado neste inventário");
const QString HintEnderecos = QStringLiteral("Incluir vários Endereços");

// Window colour while a header field can be edited, button face when not.
void colore(QWidget* w, bool habilitado)
{
    QPalette p = w->palette();
    // The grey is taken from the Active group and used for the other groups too, so a locked field
    // looks the same whether or not the window has the focus.
    const QColor cor = habilitado ? QColor(Qt::white) : p.color(QPalette::Active, QPalette::Button);
    // Qt paints a disabled widget from the Disabled group and one in a background window from the
    // Inactive group. Setting Active alone would leave a locked field in its old colour.
    for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(grupo, QPalette::Base, cor);
    w->setPalette(p);
}

QToolButton* botaoPesquisa(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(ui::icon(QStringLiteral("find")));
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    b->setAutoRaise(true);
    // Without a focus policy a click leaves the focus where it is, so pressing the button does not
    // by itself make the code field run its exit lookup, and Tab skips the button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(24, 22);
    return b;
}

// The buddy ties the label to the field it names. Callers leave it out where there is no editor to
// reach, as with Início and Fim, whose fields take no focus.
QLabel* rotulo(const QString& texto, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(texto, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

// The register is both the parent and the source of the header data. It is dereferenced while the
// header is being built, so it must not be null, and it must outlive this window's use of its
// table.
TF_InventarioDetalhe::TF_InventarioDetalhe(TF_Inventario* registro)
    : TF_DetailGrid5(registro)
    , Registro(registro)
{
    setObjectName(QStringLiteral("F_InventarioDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Inventário"));
    buildQueries();
    buildHeader();
    buildSideBar();
    buildGrids();
    // The two lists receive this window by reference and are made once its queries and grids
    // exist. lista() dereferences these pointers, so nothing may call it before this point.
    m_enderecos = std::make_unique<ListaEnderecos>(*this);
    m_produtos = std::make_unique<ListaProdutos>(*this);

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(4);
    auto* itens = new QVBoxLayout;
    itens->setContentsMargins(0, 0, 0, 0);
    itens->setSpacing(0);
    // Both item panels share one column with the same stretch. A hidden widget takes no room in a
    // Qt layout, so the visible panel fills the whole area.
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
    inventario::traduzJanela(this);
}

// The hooks capture this window, while the queries are its children and are deleted by the QObject
// destructor, after the members of this class are gone. Clearing these hooks and disabling the
// controls first keeps a late scroll or insert from calling into a half-destroyed window.
TF_InventarioDetalhe::~TF_InventarioDetalhe()
{
    Q_InventarioEndereco->afterScroll = nullptr;
    Q_InventarioEndereco->beforeInsert = nullptr;
    Q_InventarioProduto->afterScroll = nullptr;
    Q_InventarioEndereco->disableControls();
    Q_InventarioProduto->disableControls();
    // If another window was built after this one, the pointer already belongs to that one and has
    // to stay.
    if (F_InventarioDetalhe == this)
        F_InventarioDetalhe = nullptr;
}

// Gives access to the register's own table, not to a copy. Although the method is const, a write
// through the result, or through campo(), changes the row the register stands on.
db::Query& TF_InventarioDetalhe::cabecalho() const
{
    return *Registro->MainTable;
}

db::Field& TF_InventarioDetalhe::campo(const QString& nome) const
{
    return cabecalho().fieldByName(nome);
}

// The order of the tests matters: the field is read after the table is known to be open and to
// have a row. A closed or empty header therefore counts as product mode, and so does a flag value
// other than 1.
bool TF_InventarioDetalhe::modoEndereco() const
{
    return cabecalho().isActive() && !cabecalho().isEmpty()
        && campo(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO")).asInteger() == 1;
}

// The mode is worked out again at each call, so the answer changes as soon as the header flag
// does; DBEditOperacaoExit relies on that. The casts give both branches one common type, which the
// conditional operator needs.
ListaItens& TF_InventarioDetalhe::lista() const
{
    return modoEndereco() ? static_cast<ListaItens&>(*m_enderecos) : static_cast<ListaItens&>(*m_produtos);
}

// The query returned may be closed. HabilitaControles and HabilitaCabecalho therefore test
// isActive() before isEmpty().
db::Query& TF_InventarioDetalhe::listaAtiva() const
{
    return lista().consulta();
}

// Creates the queries and hooks them up without opening or running them. The hooks are lambdas
// that capture this window, which is why the destructor has to detach some of them.
void TF_InventarioDetalhe::buildQueries()
{
    auto consulta = [this](const QString& nome) {
        auto* q = new db::Query(this);
        q->setObjectName(nome);
        q->setDatabaseName(QStringLiteral("Data_Base"));
        return q;
    };
    Q_InventarioProduto = consulta(QStringLiteral("Q_InventarioProduto"));
    Q_InventarioProduto->setSql(inventario::sql::Q_InventarioProduto());
    // Filled before its address goes to the query below. The query is handed a pointer, so this
    // object has to stay in place for as long as the query may use it.
    UPD_InventarioProduto = inventario::sql::UPD_InventarioProduto();
    Q_InventarioProduto->setCachedUpdates(true);
    Q_InventarioProduto->setUpdateObject(&UPD_InventarioProduto);
    Q_InventarioProduto->afterInsert = [this] { Q_InventarioProdutoAfterInsert(); };
    Q_InventarioProduto->beforePost = [this] { Q_InventarioProdutoBeforePost(); };
    Q_InventarioProduto->afterPost = [this] { Q_InventarioProdutoAfterPost(); };
    Q_InventarioProduto->beforeDelete = [this] { Q_InventarioProdutoBeforeDelete(); };
    Q_InventarioProduto->afterDelete = [this] { Q_InventarioProdutoAfterDelete(); };
    Q_InventarioProduto->afterScroll = [this] { Q_InventarioProdutoAfterScroll(); };
    DS_InventarioProduto = new ui::DataSource(Q_InventarioProduto, this);
    DS_InventarioProduto->setObjectName(QStringLiteral("DS_InventarioProduto"));

    Q_InventarioEndereco = consulta(QStringLiteral("Q_InventarioEndereco"));
    Q_InventarioEndereco->setSql(inventario::sql::Q_InventarioEndereco());
    Update_InventarioEndereco = inventario::sql::Update_InventarioEndereco();
    Q_InventarioEndereco->setCachedUpdates(true);
    Q_InventarioEndereco->setUpdateObject(&Update_InventarioEndereco);
    Q_InventarioEndereco->beforeOpen = [this] { Q_InventarioEnderecoBeforeOpen(); };
    // Remembers the chamber of the row the cursor stands on before the insert moves it to a new
    // one, where the old value can no longer be read. An empty list has no such row, so an invalid
    // QVariant is stored instead of leaving the value from an earlier insert.
    Q_InventarioEndereco->beforeInsert = [this] {
        const db::Query& q = *Q_InventarioEndereco;
        m_camaraDaLinha = q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).value();
    };
    Q_InventarioEndereco->afterInsert = [this] { Q_InventarioEnderecoAfterInsert(); };
    Q_InventarioEndereco->beforePost = [this] { Q_InventarioEnderecoBeforePost(); };
    Q_InventarioEndereco->afterPost = [this] { Q_InventarioEnderecoAfterPost(); };
    Q_InventarioEndereco->beforeDelete = [this] { Q_InventarioEnderecoBeforeDelete(); };
    Q_InventarioEndereco->afterDelete = [this] { Q_InventarioEnderecoAfterDelete(); };
    Q_InventarioEndereco->afterScroll = [this] { Q_InventarioEnderecoAfterScroll(); };
    DS_InventarioEndereco = new ui::DataSource(Q_InventarioEndereco, this);
    DS_InventarioEndereco->setObjectName(QStringLiteral("DS_InventarioEndereco"));

    // For these three queries the SQL is set once here, and parameters are filled in just before a
    // run, as FormShow does with Q_PreparaDados.
    Q_Inclui_Produtos_Almoxarifado = consulta(QStringLiteral("Q_Inclui_Produtos_Almoxarifado"));
    Q_Inclui_Produtos_Almoxarifado->setSql(inventario::sql::incluiProdutosAlmoxarifado());
    Q_Inclui_Endereco_Almoxarifado = consulta(QStringLiteral("Q_Inclui_Endereco_Almoxarifado"));
    Q_Inclui_Endereco_Almoxarifado->setSql(inventario::sql::incluiEnderecoAlmoxarifado());
    Q_PreparaDados = consulta(QStringLiteral("Q_PreparaDados"));
    Q_PreparaDados->setSql(inventario::sql::preparaDados());
}

// Binds a header control to the register's data source, so that typing in it edits the register's
// current row. The field name is converted as Latin-1, which suits the plain ASCII column names
// used here.
void TF_InventarioDetalhe::ligaCampo(ui::DataControl* controle, const char* campo)
{
    controle->setDataSource(Registro->DS_MainTable);
    controle->setDataField(QString::fromLatin1(campo));
}

// The builders share one grid and place themselves by fixed numbers: rows 0 to 4 for the lines,
// columns 0 to 5 for the fields and column 6 for the situation box. A new row means adjusting the
// later row numbers and the span of that box. ligaPesquisas comes after the builders because it
// uses the fields and buttons they create.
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
    // Column 3 takes the spare width. It lies between the inventory number in column 1 and the
    // date in columns 4 and 5, so the date is pushed to the right.
    grade->setColumnStretch(3, 1);
    ligaPesquisas();

    // Tab order of the header.
    setTabOrder(dbCodAlmoxarifado, dbDTdatabase);
    // Each call starts from the field that the previous call placed, so the sequence of calls
    // matters: storeroom, base date, cost source, operation, reason.
    setTabOrder(dbDTdatabase, dbcbCustoMedio);
    setTabOrder(dbcbCustoMedio, DBEditOperacao);
    setTabOrder(DBEditOperacao, edtMotivo);

    btnImprimir = addToolButton(QStringLiteral("btnImprimir"), QStringLiteral("&Imprimir"),
                                QStringLiteral("Imprimir a Contagem"), QStringLiteral("print"), Template_Separator2);
    // Stays hidden until FormShow finds barcode readings for the inventory.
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
    dbCodAlmoxarifado->onExit = [this] { dbCodAlmoxarifadoExit(); };
    bPsqAlmoxarifado = botaoPesquisa(Panel1, QStringLiteral("bPsqAlmoxarifado"));
    dblAlmoxarifado = new ui::DbEdit(Panel1);
    dblAlmoxarifado->setObjectName(QStringLiteral("dblAlmoxarifado"));
    ligaCampo(dblAlmoxarifado, "NOME_ALMOXARIFADO");
    // The name comes from the lookup in dbCodAlmoxarifadoExit and is not typed; without a focus
    // policy, Tab passes over it as well.
    dblAlmoxarifado->setReadOnly(true);
    dblAlmoxarifado->setFocusPolicy(Qt::NoFocus);
    dbDTdata = new ui::DbDateEdit(Panel1);
    dbDTdata->setObjectName(QStringLiteral("dbDTdata"));
    ligaCampo(dbDTdata, "DATA");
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
    // Starts at column 1 and spans five columns, so it ends at column 5, just short of the
    // situation box in column 6.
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
    // The label and the date sit in a frame of their own so that FormShow can hide or show the
    // whole row with one call when utiliza_data_base says so.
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
    // The order of the items is part of the stored data: index 0 is Tabela Custo and index 1 is
    // Custo Medio Anterior. Swapping them or inserting one in front would change the meaning of
    // rows already saved.
    dbcbCustoMedio->addItems({QStringLiteral("Tabela Custo"), QStringLiteral("Custo Medio Anterior")});
    // The bound list is the one writer of the cost source: choosing an item
    // writes its index to CUSTO_MEDIO.
    ligaCampo(dbcbCustoMedio, "CUSTO_MEDIO");
    dbcbCustoMedio->setMinimumWidth(170);
    custo->addWidget(rotulo(QStringLiteral("Custo do Ajuste"), pnlCustoMedio, dbcbCustoMedio));
    custo->addWidget(dbcbCustoMedio);
    custo->addStretch(1);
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
    dbTipoOperacao->setMinimumWidth(220);

    // Builds the code, button and description row used for both operation and reason. The layout
    // is created without a parent; addLayout below takes ownership of it.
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
    // Placed in row 0, column 2 and two rows high, so the large text stands beside both the
    // operation and the reason.
    op->addWidget(dbTipoOperacao, 0, 2, 2, 1);
    op->setColumnStretch(1, 1);
    grade->addWidget(pnlOperacao, 4, 0, 1, 6);
}

// F3 in a code field clicks its search button.
void TF_InventarioDetalhe::ligaPesquisas()
{
    auto f3 = [](QWidget* campo, QToolButton* botao) {
        ui::installSearchKey(campo, [botao] {
            // Qt's click() already ignores a disabled button but would still fire for a hidden
            // one, so both states are checked and F3 does no more than the mouse could.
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
    // Adds each button to the column as it is created, so the order of the calls below is the
    // order on screen. Captions and hints come as QString because they carry accents; object names
    // and icon names are plain ASCII.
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
    b_IncluiProdutosAlmoxarifado =
        botao("b_IncluiProdutosAlmoxarifado", QStringLiteral("Incluir Vários"), HintProdutos, "checkall");
    v->addSpacing(12);
    b_inicia = botao("b_inicia", QStringLiteral("Iniciar"),
                     QStringLiteral("Iniciar/Desativa Contagem de Produtos do Inventário"), "start");
    b_finaliza = botao("b_finaliza", QStringLiteral("Finalizar"),
                       QStringLiteral("Finalizar Contagem de Produtos do Inventário"), "finish");
    b_desfaz_finaliza = botao("b_desfaz_finaliza", QStringLiteral("Desfazer"),
                              QStringLiteral("Desfaz a finalização da Contagem de Produtos do Inventário."), "undo");
    SpB_VisualizarFechamento = botao("SpB_VisualizarFechamento", QStringLiteral("Fechamento"),
                                     QStringLiteral("Visualizar Fechamento"), "view");
    v->addStretch(1);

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
    // Going through click() makes the menu obey the button: click() on a disabled button does
    // nothing, and the handler stays in one place. HabilitaControles also copies the enabled state
    // to the menu actions.
    QObject::connect(Modifica1, &QAction::triggered, this, [this] { b_modifica->click(); });
    QObject::connect(Exclui1, &QAction::triggered, this, [this] { b_exclui->click(); });
}

// Builds both grids in full, whichever one the inventory needs, so that changing the operation
// later only has to switch panels.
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
    cxGrdInventarioProduto->setImmediatePost(true);
    // The code is the one column that can be typed here. Its validate handler receives the text by
    // reference and may therefore rewrite it; the description is read-only.
    cxGrdInventarioProduto->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 90)
        .setButtonClick([this] { DBTVInventarioProdutoCODIGO_PRODUTOPropertiesButtonClick(); })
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
    cxGrid_InventarioEndereco->addColumn(QStringLiteral("CODIGO_ENDERECO"), QStringLiteral("ID Endereço"), 90)
        .setDisplayFormat(QStringLiteral("0"))
        .setButtonClick([this] { View_InventarioEnderecoCODIGO_ENDERECOPropertiesButtonClick(); })
        .setValidate([this](QString& text) { View_InventarioEnderecoCODIGO_ENDERECOPropertiesValidate(text); });
    cxGrid_InventarioEndereco->addColumn(QStringLiteral("DESCRICAO_ENDERECO"), QStringLiteral("Descrição"), 220)
        .setReadOnly(true);
    cxGrid_InventarioEndereco->addColumn(QStringLiteral("DESCRICAO_CAMARA"), QStringLiteral("Câmara"), 150)
        .setReadOnly(true)
        .setVisible(false);
    // The titles go through fromUtf8 because Nível has an accented letter that fromLatin1 would
    // turn into two wrong characters. The column names are ASCII, for which either conversion
    // gives the same text.
    for (const auto& [campo, titulo] : {std::pair{"RUA", "Rua"}, std::pair{"COLUNA", "Coluna"},
                                         std::pair{"NIVEL", "Nível"}, std::pair{"APTO", "Apto"}})
        cxGrid_InventarioEndereco->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo), 60).setReadOnly(true);
    e->addWidget(cxGrid_InventarioEndereco);

    for (ui::DataGrid* g : {cxGrdInventarioProduto, cxGrid_InventarioEndereco}) {
        g->setEditing(false);
        UsaPopupMenu2(g);
    }
    ui::connectGuarded(cxGrdInventarioProduto, &ui::DataGrid::exited, this, [this] { cxGrdInventarioProdutoExit(); });
    ui::connectGuarded(cxGrid_InventarioEndereco, &ui::DataGrid::exited, this,
                       [this] { cxGrid_InventarioEnderecoExit(); });
    // Product mode is the starting state, the same one FormShow returns to before it looks at the
    // header.
    Pnl_InventarioEndereco->hide();
}

// ---------------------------------------------------------------- show

void TF_InventarioDetalhe::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);

    // Goes back to the product layout and hint first, so that a window shown again does not start
    // from the state of the inventory seen before. The real choice follows once the header has
    // been read.
    Pnl_InventarioProduto->show();
    Pnl_InventarioEndereco->hide();
    b_IncluiProdutosAlmoxarifado->setToolTip(HintProdutos);

    db::Query& cab = cabecalho();
    const bool aberto = cab.isActive();
    if (aberto) {
        // The list is reopened before the controls are set, because HabilitaControles and
        // HabilitaCabecalho look at whether it has rows. With stale rows, Finalizar and the
        // storeroom field would be set for the wrong contents.
        lista().reabre();
        HabilitaControles(static_cast<int>(campo(QStringLiteral("SITUACAO")).asInteger()));
        HabilitaCabecalho();
    }

    cxGrdInventarioProduto->setEditing(false);
    MostraGradeItens(aberto && modoEndereco());

    ui::DataGrid& grade = lista().grade();
    grade.setEditing(false);
    // The storeroom field gets the focus while it can still be changed. For an inventory that
    // already has items HabilitaCabecalho has disabled it, and the focus goes to the item grid
    // instead.
    if (dbCodAlmoxarifado->isEnabled() && dbCodAlmoxarifado->isVisible())
        dbCodAlmoxarifado->setFocus();
    else if (grade.isEnabled() && grade.isVisible())
        grade.setFocus();

    // The header area shrinks by the stock base date row when it is hidden.
    pnlDataBase->setVisible(Registro->utiliza_data_base);
    // Hiding the row only marks the layout as out of date. activate() recomputes it at once, so
    // the height fixed on the next line is that of the rows now visible and not the earlier one.
    Panel1->layout()->activate();
    Panel1->setFixedHeight(Panel1->layout()->sizeHint().height());

    // A closed header counts as zero readings, so none of its fields is read and the print button
    // stays hidden.
    const qlonglong leituras = aberto ? campo(QStringLiteral("Realizada_leitura_codbar")).asInteger() : 0;
    btnImprimir->setVisible(leituras > 0);
    // The preparation runs each time the window is shown for an inventory with readings. Date,
    // storeroom and company come from the header row, and the other parameters are sent as zero.
    if (leituras > 0) {
        Q_PreparaDados->close();
        Q_PreparaDados->paramByName(QStringLiteral("custo")).setAsFloat(0);
        Q_PreparaDados->paramByName(QStringLiteral("data_base")).setAsDate(campo(QStringLiteral("DATA")).asDate());
        Q_PreparaDados->paramByName(QStringLiteral("tabela_preco_estoque")).setAsFloat(0);
        Q_PreparaDados->paramByName(QStringLiteral("codigo_almoxarifado"))
            .setAsFloat(campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
        Q_PreparaDados->paramByName(QStringLiteral("codigo_empresa"))
            .setAsFloat(campo(QStringLiteral("codigo_empresa")).asFloat());
        Q_PreparaDados->paramByName(QStringLiteral("linha")).setAsFloat(0);
        Q_PreparaDados->paramByName(QStringLiteral("grupo_sif")).setAsFloat(0);
        Q_PreparaDados->paramByName(QStringLiteral("sequencial_produto")).setAsFloat(0);
        Q_PreparaDados->execSQL();
    }
}

// ---------------------------------------------------------------- enabling

void TF_InventarioDetalhe::HabilitaControles(int s)
{
    // s is the header's SITUACAO: 0 lets the items be edited, 1 allows finishing and 2 allows
    // undoing. With s = 1, for example, Incluir and Alterar are off, Excluir is on unless
    // NO_Update is set, Iniciar stays on because the same button also stops the count, Finalizar
    // is on if the list has a row, and Desfazer is off.
    dbCodAlmoxarifado->setEnabled(s == 0);
    bPsqAlmoxarifado->setEnabled(s == 0);
    // A base date that is still blank can also be filled in after the count has started; once s is
    // 2 the disabled header frame blocks it anyway.
    dbDTdatabase->setEnabled(s == 0 || campo(QStringLiteral("DATA_BASE_ESTOQUE")).isNull());
    b_adiciona->setEnabled(s == 0);
    b_modifica->setEnabled(s == 0);
    b_exclui->setEnabled(!NO_Update && (s == 0 || s == 1));
    b_IncluiProdutosAlmoxarifado->setEnabled(s == 0);
    // The menu actions read their state back from the buttons, so these lines have to follow the
    // ones that set the buttons.
    Adiciona1->setEnabled(b_adiciona->isEnabled());
    Modifica1->setEnabled(b_modifica->isEnabled());
    Exclui1->setEnabled(b_exclui->isEnabled());
    b_inicia->setEnabled(s == 0 || s == 1);
    // This local name hides the method lista() for the rest of the function; to reach the list
    // object here, call it through this->.
    const db::Query& lista = listaAtiva();
    b_finaliza->setEnabled(s == 1 && lista.isActive() && !lista.isEmpty());
    b_desfaz_finaliza->setEnabled(s == 2);
    // Disabling the frame disables its children whatever their own setting. This has to come
    // before HabilitaCabecalho, which reads isEnabled() of the storeroom field: under a frame
    // still disabled from situation 2 that is false, and the operation field would stay locked
    // after an undo.
    Panel1->setEnabled(s != 2);
    // Decides the storeroom and operation fields by whether the list is empty. Because it runs
    // after the lines above, its answer for the storeroom is the one that holds.
    HabilitaCabecalho();
    edtMotivo->setEnabled(s == 0);
    btnMotivo->setEnabled(s == 0);
    // Three conditions must hold together: a pallet or address count, situation 2 (read through
    // the undo button) and no barcode readings. An address count with s = 2 and 0 readings shows
    // the button; with 3 readings it is hidden, and FormShow offers the print button instead.
    SpB_VisualizarFechamento->setVisible(
        (campo(QStringLiteral("REALIZAR_CONTAGEM_PALLET")).asInteger() != 0
         || campo(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO")).asInteger() != 0)
        && b_desfaz_finaliza->isEnabled() && campo(QStringLiteral("Realizada_leitura_codbar")).asInteger() == 0);
}

// Locks the storeroom and the operation as soon as the active list has one row, so that neither
// can change under items already entered. It has to be called again whenever the list may have
// become empty or gained its first row.
void TF_InventarioDetalhe::HabilitaCabecalho()
{
    const db::Query& lista = listaAtiva();
    // A list that is not open counts as empty and leaves the fields editable. The test for
    // isActive() comes first so that isEmpty() is asked only of an open query.
    const bool vazia = !lista.isActive() || lista.isEmpty();
    dbCodAlmoxarifado->setEnabled(vazia);
    colore(dbCodAlmoxarifado, vazia);
    bPsqAlmoxarifado->setEnabled(vazia);
    // Follows the effective state of the storeroom field, which also takes in a disabled header
    // frame, and not just the value of vazia.
    DBEditOperacao->setEnabled(dbCodAlmoxarifado->isEnabled());
    colore(DBEditOperacao, DBEditOperacao->isEnabled());
    SpdBOperacao->setEnabled(DBEditOperacao->isEnabled());
}

// Switches the panels and the hint but loads nothing. Callers that change the mode must reopen the
// right list themselves, as DBEditOperacaoExit does just before calling this.
void TF_InventarioDetalhe::MostraGradeItens(bool enderecos)
{
    Pnl_InventarioEndereco->setVisible(enderecos);
    Pnl_InventarioProduto->setVisible(!enderecos);
    b_IncluiProdutosAlmoxarifado->setToolTip(enderecos ? HintEnderecos : HintProdutos);
}

void TF_InventarioDetalhe::AbreProdutos(double idInventario)
{
    // The query is closed before the parameter changes, so that open() runs it again for the new
    // inventory instead of keeping the rows already fetched.
    Q_InventarioProduto->close();
    Q_InventarioProduto->paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario);
    Q_InventarioProduto->open();
}

// ---------------------------------------------------------------- header fields

void TF_InventarioDetalhe::dbCodAlmoxarifadoExit()
{
    // Merely passing through the field must do nothing: the name fields can be written only while
    // the record is being edited or inserted.
    if (!Registro->DS_MainTable->isEditing())
        return;
    db::Field& codigo = campo(QStringLiteral("CODIGO_ALMOXARIFADO"));
    // A blank or zero code is accepted. The texts that depend on it are cleared and the user may
    // move on without a message.
    if (codigo.isNull() || codigo.asFloat() == 0) {
        campo(QStringLiteral("NOME_ALMOXARIFADO")).clear();
        campo(QStringLiteral("ALMOXARIFADO")).clear();
        return;
    }
    // The same companies as the search offers.
    const QVariant nome = BuscaValor(QStringLiteral("ORVEX_MAT.V_ALMOXARIFADO"), QStringLiteral("nome"),
                                     QStringLiteral("codigo_almoxarifado"),
                                     QStringLiteral("orvex.permissao_empresa(codigo_empresa) = 1"), codigo.asFloat());
    if (nome.isNull()) {
        ui::interaction().messageDlg(QStringLiteral("Almoxarifado não cadastrado ou inativo no Sistema!"),
                                     ui::DlgType::Information, ui::mbOk, this);
        // An unknown code is wiped together with its texts, so the header never keeps a storeroom
        // number that was not found. This has to happen before core::abort(), which ends the
        // handling of the exit.
        campo(QStringLiteral("NOME_ALMOXARIFADO")).clear();
        codigo.clear();
        campo(QStringLiteral("ALMOXARIFADO")).clear();
        core::abort();
    }
    campo(QStringLiteral("NOME_ALMOXARIFADO")).setValue(nome);
    // Builds the combined text from code and name: code 12 with the name Central gives "12 -
    // Central". Taking the code as an integer keeps decimals out of it.
    campo(QStringLiteral("ALMOXARIFADO")).setAsString(QString::number(codigo.asInteger()) + QStringLiteral(" - ")
                                                      + nome.toString());
}

void TF_InventarioDetalhe::bPsqAlmoxarifadoClick()
{
    dbCodAlmoxarifado->setFocus();
    const QVariant escolhido = F_PesquisaGlobal5->Open(inventario::sql::pesquisaAlmoxarifado(), 2, 1, 1,
                                                       dialogs::pgWordSearch);
    // A null result means nothing was chosen, and the header is left as it was, without even
    // entering edit state.
    if (escolhido.isNull())
        return;
    // If the record cannot be put into edit state nothing is written; the assignment below depends
    // on it.
    if (!Registro->DS_MainTable->edit())
        return;
    campo(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(escolhido);
    // Setting the field from code does not make the control lose the focus, so the lookup is
    // called directly to fill in the name and to check the chosen code like a typed one.
    dbCodAlmoxarifadoExit();
}

void TF_InventarioDetalhe::DBEditOperacaoExit()
{
    const db::Query::State estado = cabecalho().state();
    if (estado != db::Query::State::Edit && estado != db::Query::State::Insert)
        return;
    // Text that is not a whole number becomes 0 and is then treated like a blank code: "abc"
    // clears the operation texts without a message.
    const int codigo = core::strToIntDef(campo(QStringLiteral("CODIGO_OPERACAO")).asString(), 0);
    // Shared by the blank and the unknown code: empties the operation's type and descriptions and
    // goes back to the product grid. The typed code itself is not cleared.
    auto limpa = [this] {
        campo(QStringLiteral("TIPO_OPERACAO")).clear();
        campo(QStringLiteral("DESCRICAO_OPERACAO")).clear();
        campo(QStringLiteral("TIPOOPERACAO")).clear();
        MostraGradeItens(false);
    };
    if (codigo == 0) {
        limpa();
        return;
    }
    // Although it has a parent, the query lives on the stack. It is destroyed on leaving the
    // method, which also takes it off the window's list of children.
    db::Query q(this);
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(inventario::sql::operacaoCabecalho());
    q.paramByName(QStringLiteral("codigo_operacao")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty()) {
        ui::interaction().messageBox(QStringLiteral("Operação não cadastrada no Sistema!"),
                                     QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information,
                                     ui::MsgButtons::Ok, this);
        limpa();
        if (DBEditOperacao->isVisible() && DBEditOperacao->isEnabled())
            DBEditOperacao->setFocus();
        // Unlike the storeroom and reason lookups, an unknown operation ends in a plain return
        // after the focus has been sent back, so a caller carries on normally.
        return;
    }
    const bool enderecos = q.fieldByName(QStringLiteral("realizar_contagem_endereco")).asInteger() == 1;
    campo(QStringLiteral("TIPO_OPERACAO")).setValue(q.fieldByName(QStringLiteral("tipo_operacao")).value());
    campo(QStringLiteral("DESCRICAO_OPERACAO")).setValue(q.fieldByName(QStringLiteral("descricao")).value());
    campo(QStringLiteral("TIPOOPERACAO")).setValue(q.fieldByName(QStringLiteral("descricao_tipo_operacao")).value());
    // This must be written before lista() is called, because lista() reads the mode from this very
    // field. When the flag goes from 0 to 1, the next line reopens the address list and the panels
    // then switch to it; in the reverse order the product list would be reopened.
    campo(QStringLiteral("REALIZAR_CONTAGEM_ENDERECO"))
        .setValue(q.fieldByName(QStringLiteral("realizar_contagem_endereco")).value());
    lista().reabre();
    MostraGradeItens(enderecos);
}

// Follows the same path as the storeroom search: choose, enter edit state, write the code, then
// run the exit method, which fills the descriptions and may change the item list.
void TF_InventarioDetalhe::SpdBOperacaoClick()
{
    DBEditOperacao->setFocus();
    const QVariant escolhido = F_PesquisaGlobal5->Open(inventario::sql::pesquisaOperacao(), 1, 2, 3,
                                                       dialogs::pgWordSearch);
    if (escolhido.isNull())
        return;
    if (!Registro->DS_MainTable->edit())
        return;
    campo(QStringLiteral("CODIGO_OPERACAO")).setAsFloat(escolhido.toDouble());
    DBEditOperacaoExit();
}

void TF_InventarioDetalhe::edtMotivoExit()
{
    if (!Registro->DS_MainTable->isEditing())
        return;
    db::Field& motivo = campo(QStringLiteral("ID_MOTIVO_INVENTARIO"));
    // A blank or zero reason is allowed; only its description is cleared.
    if (motivo.isNull() || motivo.asFloat() == 0) {
        campo(QStringLiteral("DESCRICAO_MOTIVO")).clear();
        return;
    }
    // A reason is accepted if it is active and belongs to the header's current operation type, so
    // the operation has to be filled in first: a reason valid for one type is refused under
    // another. The filter becomes part of the SQL text, which is why the type passes through
    // quoteLiteral.
    const QVariant descricao = BuscaValor(
        QStringLiteral("ORVEX_PCP.MOTIVO_INVENTARIO"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_MOTIVO_INVENTARIO"),
        QStringLiteral("ATIVO = 1 and TIPO_OPERACAO = ")
            + db::quoteLiteral(campo(QStringLiteral("TIPO_OPERACAO")).asString()),
        motivo.asFloat());
    if (descricao.isNull()) {
        ui::interaction().messageBox(QStringLiteral("Motivo Inventário não cadastrado no Sistema!"),
                                     QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information,
                                     ui::MsgButtons::Ok, this);
        // The description is cleared but the typed code stays for correction, and the focus
        // returns to the field. Both steps come before core::abort(), since nothing after it would
        // run.
        campo(QStringLiteral("DESCRICAO_MOTIVO")).clear();
        if (edtMotivo->isVisible() && edtMotivo->isEnabled())
            edtMotivo->setFocus();
        core::abort();
    }
    campo(QStringLiteral("DESCRICAO_MOTIVO")).setValue(descricao);
}

void TF_InventarioDetalhe::btnMotivoClick()
{
    edtMotivo->setFocus();
    // The search receives the same TIPO_OPERACAO that edtMotivoExit filters by. The choice still
    // goes through that method afterwards, so it is checked like a typed code.
    const QVariant escolhido = F_PesquisaGlobal5->Open(
        inventario::sql::pesquisaMotivo(campo(QStringLiteral("TIPO_OPERACAO")).asString()), 1, 2, 3,
        dialogs::pgWordSearch);
    if (escolhido.isNull())
        return;
    if (!Registro->DS_MainTable->edit())
        return;
    campo(QStringLiteral("ID_MOTIVO_INVENTARIO")).setValue(escolhido);
    edtMotivoExit();
}

// Does nothing while the field is hidden or locked, which is the case once the item list has a
// row.
void TF_InventarioDetalhe::focaOperacao()
{
    if (DBEditOperacao->isVisible() && DBEditOperacao->isEnabled())
        DBEditOperacao->setFocus();
}

void TF_InventarioDetalhe::btnImprimirClick()
{
    // The report receives the register's table itself and so works on the inventory selected
    // there. The unique_ptr keeps it alive while showModal runs and deletes it on return, rather
    // than leaving one more child behind on this window after each print.
    auto relatorio = std::make_unique<TF_RelFechamentoContagemInventario>(this, Registro->MainTable);
    ui::interaction().showModal(relatorio.get());
}
