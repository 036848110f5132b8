/*
 * Shows the stock beside one count of an inventory and lets the user mark the lines to be updated
 * from the count. Opening the header query sets the count number; FormShow then has
 * GeraTempContagem refill the comparison, rebuild the chamber tabs, lay out the grids and read the
 * data. The count in SpinEditContagem, the chamber in V_IdCamara and the divergent or identical
 * choice are the shared filter, which the data queries pick up as they open. A change of filter
 * therefore has to close and reopen them. Column visibility is decided in ConfiguraGrade and again
 * when data opens.
 */
#include "inventory/TF_FechamentoInventarioProduto.h"

#include "core/Convert.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "inventory/FechamentoProdutoSql.h"
#include "inventory/TF_InventarioDetalhe.h"
#include "inventory/TelasFechamento.h"
#include "session/SessaoBanco.h"
#include "ui/BusyNote.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace sqlp = inventario::sql::fechamentoProduto;

namespace {

const QString Atualizar = QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM");

// Builds a query on the session connection without opening it. The object name is the member's
// name; dono is passed as the query's owner.
db::Query* consulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new db::Query(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->setDatabaseName(AliasSessao);
    q->setSql(sql);
    return q;
}

// The banded product view: stock, count and the mark; grouped by the stock
// address, with sums and pallet counts in the footer and under each group.
void montaProduto(ui::DataGrid& g)
{
    // ConfiguraGrade addresses these bands by position as 0, 1 and 2, and groups by column 0,
    // which is ENDERECO_ESTOQUE. Reordering the bands or putting another column first means
    // changing it too.
    const int estoque = g.addBand(QStringLiteral("Estoque")).index();
    const int contagem = g.addBand(QStringLiteral("Contagem")).index();
    const int atualizar = g.addBand(QStringLiteral("Atualizar Conforme")).index();
    // The group rows name the address; the column itself stays hidden.
    g.addColumn(QStringLiteral("ENDERECO_ESTOQUE"), QStringLiteral("Endereço"), 200).setBand(estoque).setVisible(false);
    g.addColumn(QStringLiteral("ID_PALLET_ESTOQUE"), QStringLiteral("Pallet"), 60).setBand(estoque);
    g.addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 60).setBand(estoque);
    g.addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Produto"), 170).setBand(estoque);
    g.addColumn(QStringLiteral("VOLUME_ESTOQUE"), QStringLiteral("Volumes"), 60).setBand(estoque);
    g.addColumn(QStringLiteral("PESO_ESTOQUE"), QStringLiteral("Peso"), 80).setBand(estoque);
    g.addColumn(QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"), 80).setBand(estoque);
    g.addColumn(QStringLiteral("DATA_VALIDADE"), QStringLiteral("Data Validade"), 80).setBand(estoque);
    g.addColumn(QStringLiteral("VOLUME_CONTAGEM"), QStringLiteral("Volumes"), 60).setBand(contagem);
    g.addColumn(QStringLiteral("PESO_CONTAGEM"), QStringLiteral("Peso"), 80).setBand(contagem);
    g.addColumn(QStringLiteral("DATA_PRODUCAO_CONTAGEM_PALLET"), QStringLiteral("Data Produção"), 80).setBand(contagem);
    g.addColumn(QStringLiteral("DATA_VALIDADE_CONTAGEM_PALLET"), QStringLiteral("Data Validade"), 80).setBand(contagem);
    g.addColumn(QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data Contagem"), 115).setBand(contagem);
    g.addColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Operador"), 80).setBand(contagem);
    g.addColumn(QStringLiteral("CODIGO_CAMARA_CONTAGEM"), QStringLiteral("Código"), 50).setBand(contagem);
    g.addColumn(QStringLiteral("DESCRICAO_CAMARA_CONTAGEM"), QStringLiteral("Câmara"), 100).setBand(contagem);
    g.addColumn(QStringLiteral("BUSCA_CONTAGEM"), QStringLiteral("Código"), 60).setBand(contagem);
    g.addColumn(QStringLiteral("DESCRICAO_ENDERECO_CONTAGEM"), QStringLiteral("Endereço"), 110).setBand(contagem);
    g.addColumn(Atualizar, QStringLiteral("Contagem"), 66).setBand(atualizar).setCheckBox();
    // Editing is switched on for the whole grid, so each column except the mark has to be locked
    // here. A column added after this loop would be editable.
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.column(c).fieldName() != Atualizar)
            g.column(c).setReadOnly(true);
    for (const char* n : {"VOLUME_ESTOQUE", "VOLUME_CONTAGEM"})
        g.columnByField(QString::fromLatin1(n))->setFooterSummary(ui::SummaryKind::Sum, QStringLiteral(",0"))
            .setGroupSummary(ui::SummaryKind::Sum, QStringLiteral(",0"));
    for (const char* n : {"PESO_ESTOQUE", "PESO_CONTAGEM"})
        g.columnByField(QString::fromLatin1(n))->setFooterSummary(ui::SummaryKind::Sum, QStringLiteral(",0.000"))
            .setGroupSummary(ui::SummaryKind::Sum, QStringLiteral(",0.000"));
    g.columnByField(QStringLiteral("ID_PALLET_ESTOQUE"))->setFooterSummary(ui::SummaryKind::Count, QStringLiteral(",0"))
        .setGroupSummary(ui::SummaryKind::Count, QStringLiteral(",0"));
    g.setFooterVisible(true);
    g.setGroupFooterVisible(true);
}

// Pallet lines over their labels.
void montaPallet(ui::DataGrid& g, db::Query* etiquetas)
{
    g.addColumn(QStringLiteral("ID_PALLET_ESTOQUE"), QStringLiteral("Pallet"), 70);
    g.addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 70);
    g.addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Produto"), 260);
    g.addColumn(QStringLiteral("BUSCA"), QStringLiteral("Código"), 70);
    g.addColumn(QStringLiteral("DESCRICAO_ENDERECO"), QStringLiteral("Endereço"), 200);
    g.addColumn(QStringLiteral("DIFERENCA"), QStringLiteral("Divergente"), 80).setAlignment(Qt::AlignCenter);
    g.addColumn(Atualizar, QStringLiteral("Atualizar Conforme Contagem"), 170).setCheckBox();
    g.addColumn(QStringLiteral("ID_END_ALMOXARIFADO_ESTOQUE"), QStringLiteral("Id Endereço"), 60).setVisible(false);
    g.addColumn(QStringLiteral("ID_CAMARA_ESTOQUE"), QStringLiteral("Id Câmara"), 60).setVisible(false);
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.column(c).fieldName() != Atualizar)
            g.column(c).setReadOnly(true);
    // These four fields tie a pallet line to its labels. The same list serves both sides, so both
    // queries must return the fields under these names. The address and chamber ids have hidden
    // columns; SEQUENCIAL_PRODUTO has none and comes from the query alone.
    const QStringList chave{QStringLiteral("ID_CAMARA_ESTOQUE"), QStringLiteral("ID_PALLET_ESTOQUE"),
                            QStringLiteral("ID_END_ALMOXARIFADO_ESTOQUE"), QStringLiteral("SEQUENCIAL_PRODUTO")};
    ui::GridLevel& d = g.setDetail(etiquetas, chave, chave);
    const int estoque = d.addBand(QStringLiteral("Estoque")).index();
    const int contagem = d.addBand(QStringLiteral("Contagem")).index();
    d.addColumn(QStringLiteral("NUMERO_CAIXA_ESTOQUE"), QStringLiteral("Etiqueta"), 110).setBand(estoque);
    d.addColumn(QStringLiteral("DATA_PRODUCAO_ESTOQUE"), QStringLiteral("Data Produção"), 90).setBand(estoque);
    d.addColumn(QStringLiteral("DATA_VALIDADE_ESTOQUE"), QStringLiteral("Data Validade"), 90).setBand(estoque);
    d.addColumn(QStringLiteral("PESO_ESTOQUE"), QStringLiteral("Peso"), 80).setBand(estoque);
    d.addColumn(QStringLiteral("NUMERO_CAIXA_CONTAGEM"), QStringLiteral("Etiqueta"), 110).setBand(contagem);
    d.addColumn(QStringLiteral("DATA_PRODUCAO_CONTAGEM"), QStringLiteral("Data Produção"), 90).setBand(contagem);
    d.addColumn(QStringLiteral("DATA_VALIDADE_CONTAGEM"), QStringLiteral("Data Validade"), 90).setBand(contagem);
    d.addColumn(QStringLiteral("PESO_CONTAGEM"), QStringLiteral("Peso"), 80).setBand(contagem);
}

// Called from the afterOpen handlers of Q_Contagem and Q_ProdutoEtiqueta, so the three decimals
// are set again at each opening.
void formatoPeso(db::Query& q)
{
    for (const char* n : {"PESO_ESTOQUE", "PESO_CONTAGEM"})
        q.fieldByName(QString::fromLatin1(n)).displayFormat = QStringLiteral(",#0.000");
}

} // namespace

// Builds the queries, the header line, the chamber tabs, the two grids and the mark buttons, and
// connects them. No query is opened here: the inventory id is only stored as a parameter, and
// Q_InventarioProduto must be opened before the values taken from the header mean anything.
TF_FechamentoInventarioProduto::TF_FechamentoInventarioProduto(QWidget* pOwner, double pIdInventario,
                                                               TF_InventarioDetalhe* detalhe)
    : TF_Single_Form5(pOwner)
    , m_detalhe(detalhe)
{
    setObjectName(QStringLiteral("F_FechamentoInventarioProduto"));
    setWindowTitle(QStringLiteral("Fechamento Contagem por Produto e Almoxarifado"));

    SpB_LiberaProximaContagem = addToolButton(QStringLiteral("SpB_LiberaProximaContagem"),
                                              QStringLiteral("&Liberar Próxima Contagem"),
                                              QStringLiteral("Liberar a próxima contagem"), QStringLiteral("next"), B_Sair);
    SpB_Finalizar = addToolButton(QStringLiteral("SpB_Finalizar"), QStringLiteral("&Finalizar"),
                                  QStringLiteral("Finalizar o inventário"), QStringLiteral("ok"), B_Sair);
    ui::connectGuarded(SpB_LiberaProximaContagem, &QToolButton::clicked, this, [this] { SpB_LiberaProximaContagemClick(); });
    ui::connectGuarded(SpB_Finalizar, &QToolButton::clicked, this, [this] { SpB_FinalizarClick(); });

    // Queries ----------------------------------------------------------------
    Q_InventarioProduto = consulta(this, "Q_InventarioProduto", sqlp::Q_InventarioProduto());
    // Opening the header is what gives the count field its range and value, so it has to come
    // before any query that uses N().
    Q_InventarioProduto->afterOpen = [this] { Q_InventarioProdutoAfterOpen(); };
    Q_Camaras = consulta(this, "Q_Camaras", sqlp::Q_Camaras());
    Q_Contagem = consulta(this, "Q_Contagem", sqlp::Q_Contagem());
    Q_ProdutoPallet = consulta(this, "Q_ProdutoPallet", sqlp::Q_ProdutoPallet());
    Q_ProdutoEtiqueta = consulta(this, "Q_ProdutoEtiqueta", sqlp::Q_ProdutoEtiqueta());
    Q_VerificaDivergencia = consulta(this, "Q_VerificaDivergencia", sqlp::Q_VerificaDivergencia());
    m_exec = consulta(this, "Q_Exec", QString());
    // Parameters are read at each opening, so closing and reopening Q_Camaras is enough to get the
    // chambers of the count now shown.
    Q_Camaras->beforeOpen = [this] {
        Q_Camaras->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario());
        Q_Camaras->paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(N());
    };
    // The pointer q is captured by value because the handler runs long after the loop variable is
    // gone.
    for (db::Query* q : {Q_Contagem, Q_ProdutoPallet, Q_ProdutoEtiqueta})
        q->beforeOpen = [this, q] { dadosBeforeOpen(*q); };
    // Marks are written by statements of their own; the cache only shows them.
    Q_Contagem->setCachedUpdates(true);
    Q_ProdutoPallet->setCachedUpdates(true);
    // Runs after ConfiguraGrade in GeraTempContagem, since the data is opened last there; for the
    // product grid's mark column the decision made here is the one that stands.
    Q_Contagem->afterOpen = [this] {
        formatoPeso(*Q_Contagem);
        AjustaColunaAtualizar();
    };
    Q_ProdutoPallet->afterOpen = [this] { AjustaColunaAtualizar(); };
    Q_ProdutoEtiqueta->afterOpen = [this] { formatoPeso(*Q_ProdutoEtiqueta); };
    m_dsContagem = new ui::DataSource(Q_Contagem, this);
    m_dsPallet = new ui::DataSource(Q_ProdutoPallet, this);

    // Header line: inventory, storeroom, count, divergent or identical -------
    auto* topo = new QWidget(clientArea());
    auto* linha = new QHBoxLayout(topo);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("Inventário:"), topo));
    Lbl_Inventario = new QLabel(topo);
    Lbl_Inventario->setObjectName(QStringLiteral("Lbl_Inventario"));
    Lbl_Inventario->setMinimumWidth(220);
    linha->addWidget(Lbl_Inventario);
    linha->addWidget(new QLabel(QStringLiteral("Almoxarifado:"), topo));
    Lbl_Almoxarifado = new QLabel(topo);
    Lbl_Almoxarifado->setObjectName(QStringLiteral("Lbl_Almoxarifado"));
    Lbl_Almoxarifado->setMinimumWidth(220);
    linha->addWidget(Lbl_Almoxarifado);
    linha->addWidget(new QLabel(QStringLiteral("Contagem:"), topo));
    SpinEditContagem = new QSpinBox(topo);
    SpinEditContagem->setObjectName(QStringLiteral("SpinEditContagem"));
    // A first range only. Q_InventarioProdutoAfterOpen lowers the maximum to the released count.
    SpinEditContagem->setRange(1, 99);
    // A typed number refills the comparison once, not at every digit.
    SpinEditContagem->setKeyboardTracking(false);
    if (auto* e = SpinEditContagem->findChild<QLineEdit*>())
        e->setMaxLength(2);
    linha->addWidget(SpinEditContagem);
    // valueChanged refills the comparison when the number differs from the last one handled.
    // editingFinished also comes when the number did not change, and then lays out the grids and
    // reads the data again.
    ui::connectGuarded(SpinEditContagem, &QSpinBox::valueChanged, this, [this](int) { SpinEditContagemChange(); });
    ui::connectGuarded(SpinEditContagem, &QSpinBox::editingFinished, this, [this] { SpinEditContagemExit(); });
    RdgTipoContagem = new QGroupBox(topo);
    RdgTipoContagem->setObjectName(QStringLiteral("RdgTipoContagem"));
    auto* radios = new QHBoxLayout(RdgTipoContagem);
    radios->setContentsMargins(6, 2, 6, 2);
    m_divergente = new QRadioButton(QStringLiteral("Contagem Divergente"), RdgTipoContagem);
    m_identica = new QRadioButton(QStringLiteral("Contagem Idêntica"), RdgTipoContagem);
    m_divergente->setChecked(true);
    radios->addWidget(m_divergente);
    radios->addWidget(m_identica);
    // The signal is clicked, not toggled, so checking a button from code, as setTipoContagem does,
    // does not read the data again.
    for (QRadioButton* r : {m_divergente, m_identica})
        ui::connectGuarded(r, &QRadioButton::clicked, this, [this] { RdgTipoContagemClick(); });
    linha->addWidget(RdgTipoContagem);
    linha->addStretch(1);

    TabC_Camara = new QTabBar(clientArea());
    TabC_Camara->setObjectName(QStringLiteral("TabC_Camara"));
    TabC_Camara->setExpanding(false);
    // QTabBar also emits currentChanged while tabs are added or removed. Code that rebuilds the
    // tabs must block its signals, or each step would read the data again.
    ui::connectGuarded(TabC_Camara, &QTabBar::currentChanged, this, [this](int) { TabC_CamaraChange(); });

    // The two grids ------------------------------------------------------------
    cxGrid_ContagemProduto = new ui::DataGrid(clientArea());
    cxGrid_ContagemProduto->setObjectName(QStringLiteral("cxGrid_ContagemProduto"));
    cxGrid_ContagemProduto->setDataSource(m_dsContagem);
    montaProduto(*cxGrid_ContagemProduto);
    cxGrid_ContagemProduto->setAutoWidth(true);
    cxGrid_ContagemProduto->setEditing(true);
    // Other columns may report changes too; only a change in the mark column is passed on to
    // MarcaProduto.
    ui::connectGuarded(cxGrid_ContagemProduto, &ui::DataGrid::valueChanged, this, [this](int column, int row) {
        if (cxGrid_ContagemProduto->column(column).fieldName() == Atualizar)
            MarcaProduto(row);
    });
    cxGrid_ContagemEndereco = new ui::DataGrid(clientArea());
    cxGrid_ContagemEndereco->setObjectName(QStringLiteral("cxGrid_ContagemEndereco"));
    cxGrid_ContagemEndereco->setDataSource(m_dsPallet);
    montaPallet(*cxGrid_ContagemEndereco, Q_ProdutoEtiqueta);
    cxGrid_ContagemEndereco->setAutoWidth(true);
    ui::connectGuarded(cxGrid_ContagemEndereco, &ui::DataGrid::valueChanged, this, [this](int column, int row) {
        if (cxGrid_ContagemEndereco->column(column).fieldName() == Atualizar)
            MarcaPallet(row);
    });
    // Keeps the address, pallet and chamber ids of the focused pallet line. They are read by row
    // number, so the query's current record does not matter.
    ui::connectGuarded(cxGrid_ContagemEndereco, &ui::DataGrid::focusedRecordChanged, this, [this](int row) {
        // Without a focused row, or with the query closed during a refresh, there is nothing to
        // read and the three ids keep their last values.
        if (row < 0 || !Q_ProdutoPallet->isActive())
            return;
        const auto valor = [&](const char* campo) {
            return Q_ProdutoPallet->valueAt(row, Q_ProdutoPallet->fieldByName(QString::fromLatin1(campo)).index()).toDouble();
        };
        V_Id_EnderecoAlmoxarifadoEstoque = valor("ID_END_ALMOXARIFADO_ESTOQUE");
        V_Id_PalletEstoque = valor("ID_PALLET_ESTOQUE");
        V_Id_CamaraEstoque = valor("ID_CAMARA_ESTOQUE");
    });

    Pnl_Right = new QFrame(clientArea());
    Pnl_Right->setObjectName(QStringLiteral("Pnl_Right"));
    auto* botoes = new QHBoxLayout(Pnl_Right);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->addStretch(1);
    b_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), Pnl_Right);
    b_SelecionarTodos->setObjectName(QStringLiteral("b_SelecionarTodos"));
    b_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), Pnl_Right);
    b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
    b_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), Pnl_Right);
    b_InverterSelecao->setObjectName(QStringLiteral("b_InverterSelecao"));
    for (QPushButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        // In a dialog, Enter can press an auto-default button. With this off, Enter in the count
        // field cannot change the marks of the whole list.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // The argument tells the action: 1 for selecting all, 0 for clearing all and 2 for inverting.
    ui::connectGuarded(b_SelecionarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(1); });
    ui::connectGuarded(b_DesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(0); });
    ui::connectGuarded(b_InverterSelecao, &QPushButton::clicked, this, [this] { MarcaTodos(2); });

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(topo);
    layout->addWidget(TabC_Camara);
    // Both grids take the same place. ConfiguraGrade shows one and hides the other, and the layout
    // gives a hidden widget no room.
    layout->addWidget(cxGrid_ContagemProduto, 1);
    layout->addWidget(cxGrid_ContagemEndereco, 1);
    layout->addWidget(Pnl_Right);
    setClientSize(1180, 660);
    FormCreate();

    // The parameter only takes effect when the query is opened, which Registra does, or FormShow
    // if it is still closed.
    Q_InventarioProduto->paramByName(QStringLiteral("id_inventario")).setAsFloat(pIdInventario);
}

TF_FechamentoInventarioProduto::~TF_FechamentoInventarioProduto() = default;

// ---------------------------------------------------------------- values

namespace {
// Gives 0 while the header query is closed or has no row, so the accessors below can be called
// before the inventory is loaded and then read as "no" or "none".
int inteiro(const db::Query& q, const char* campo)
{
    return q.isActive() && !q.isEmpty() ? static_cast<int>(q.fieldByName(QString::fromLatin1(campo)).asInteger()) : 0;
}
} // namespace

int TF_FechamentoInventarioProduto::P() const { return inteiro(*Q_InventarioProduto, "REALIZAR_CONTAGEM_PALLET"); }
int TF_FechamentoInventarioProduto::E() const { return inteiro(*Q_InventarioProduto, "REALIZAR_CONTAGEM_ENDERECO"); }
// Number of counts the inventory has; compared with NL() it tells whether another count can still
// be released. With NC() 3 and NL() 2 one is left.
int TF_FechamentoInventarioProduto::NC() const { return inteiro(*Q_InventarioProduto, "NUMERO_CONTAGEM"); }
int TF_FechamentoInventarioProduto::NL() const { return inteiro(*Q_InventarioProduto, "NUMERO_CONTAGEM_LIBERADA"); }
int TF_FechamentoInventarioProduto::ULTIMA() const { return inteiro(*Q_InventarioProduto, "ULTIMA_CONTAGEM"); }
// The count on the screen, not one stored in the header. It falls below NL() when the user goes
// back to an earlier count.
int TF_FechamentoInventarioProduto::N() const { return SpinEditContagem->value(); }
bool TF_FechamentoInventarioProduto::finalizado() const { return inteiro(*Q_InventarioProduto, "SITUACAO") == 2; }

QString TF_FechamentoInventarioProduto::tipoOperacao() const
{
    const db::Query& q = *Q_InventarioProduto;
    return q.isActive() && !q.isEmpty() ? q.fieldByName(QStringLiteral("TIPO_OPERACAO")).asString() : QString();
}

// The id comes from the opened header row, not from the constructor's argument, and is 0 until
// that row exists.
double TF_FechamentoInventarioProduto::idInventario() const
{
    const db::Query& q = *Q_InventarioProduto;
    return q.isActive() && !q.isEmpty() ? q.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat() : 0;
}

// 1 for identical and 0 for divergent; the same numbers go into the DIVERGENCIA parameter.
int TF_FechamentoInventarioProduto::tipoContagem() const { return m_identica->isChecked() ? 1 : 0; }

void TF_FechamentoInventarioProduto::setTipoContagem(int index)
{
    // Checking one button unchecks the other, so both are silenced while the choice is set from
    // code.
    const QSignalBlocker a(m_divergente), b(m_identica);
    (index == 1 ? m_identica : m_divergente)->setChecked(true);
}

// isHidden tells whether this box itself was hidden. isVisible would also be false while the
// window is not yet on the screen, and the wrong DIVERGENCIA would then be sent by
// dadosBeforeOpen.
bool TF_FechamentoInventarioProduto::radioVisivel() const { return !RdgTipoContagem->isHidden(); }

// Pallet counting from the second count on compares pallet by pallet, with or
// without address counting.
bool TF_FechamentoInventarioProduto::usaPallet() const { return P() == 1 && N() >= 2; }

ui::GridLevel& TF_FechamentoInventarioProduto::View_ContagemProduto() const { return cxGrid_ContagemProduto->master(); }
ui::GridLevel& TF_FechamentoInventarioProduto::View_ProdutoPallet() const { return cxGrid_ContagemEndereco->master(); }
ui::GridLevel& TF_FechamentoInventarioProduto::View_ProdutoEtiqueta() const { return *cxGrid_ContagemEndereco->detail(); }

// ---------------------------------------------------------------- opening

void TF_FechamentoInventarioProduto::Q_InventarioProdutoAfterOpen()
{
    // Clearing the field and changing its limits can emit valueChanged, which would start
    // GeraTempContagem in the middle of opening the header.
    const QSignalBlocker calado(SpinEditContagem);
    SpinEditContagem->clear();
    V_NumeroContagem = NL();
    // Only released counts can be chosen: with NL() 3 the range is 1 to 3. With NL() 0 the maximum
    // stays 1, and the value 0 set next is raised to the minimum, so N() is 1.
    SpinEditContagem->setMaximum(std::max(1, NL()));
    SpinEditContagem->setValue(NL());
    if (auto* e = SpinEditContagem->findChild<QLineEdit*>())
        e->setMaxLength(2);
    SpinEditContagem->setMinimum(1);
}

// Fills the filter of a data query just before it opens. The count, V_IdCamara, the radio choice
// and the box's visibility must therefore be settled before open() is called.
void TF_FechamentoInventarioProduto::dadosBeforeOpen(db::Query& q)
{
    q.paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario());
    q.paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(N());
    // Holds 0 after FormShow resets it, -1 for a chamber whose code is below 1, and otherwise the
    // chamber's id.
    q.paramByName(QStringLiteral("ID_CAMARA")).setAsFloat(V_IdCamara);
    // Only Q_Contagem gets this parameter. With the box shown it is 0 for divergent or 1 for
    // identical; with the box hidden the user has no choice and 2 is sent.
    if (&q == Q_Contagem)
        q.paramByName(QStringLiteral("DIVERGENCIA")).setAsInteger(radioVisivel() ? tipoContagem() : 2);
}

// Prepares the first view. The order matters: the header must be open before the radio choice, the
// labels and the count are taken from it, and the comparison must be filled before the chamber tab
// is applied.
void TF_FechamentoInventarioProduto::FormShow()
{
    cxGrid_ContagemEndereco->setVisible(false);
    {
        // Removing tabs would otherwise call TabC_CamaraChange, which reads the data before the
        // comparison has been filled.
        const QSignalBlocker calado(TabC_Camara);
        while (TabC_Camara->count() > 0)
            TabC_Camara->removeTab(0);
    }
    TabC_Camara->setFocus();
    SpB_Finalizar->setEnabled(false);
    TF_Single_Form5::FormShow();
    // Registra has opened the header already; opening it here covers a form shown in another way.
    if (!Q_InventarioProduto->isActive())
        Q_InventarioProduto->open();
    cxGrid_ContagemProduto->expandAll();
    // A finished inventory starts on the identical lines, an open one on the divergent lines.
    setTipoContagem(finalizado() ? 1 : 0);
    Lbl_Inventario->setText(core::floatToStr(idInventario()) + QStringLiteral(" - ")
                            + Q_InventarioProduto->fieldByName(QStringLiteral("DESCRICAO_OPERACAO")).asString());
    Lbl_Almoxarifado->setText(Q_InventarioProduto->fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString());
    V_IdCamara = 0;
    GeraTempContagem(NL(), idInventario());
    // P_CriaTabCamara leaves V_IdCamara alone when there are fewer than two chambers. This call
    // takes it from the chamber record in that case too, and reads the data again with it.
    if (P() != 0 || E() != 0)
        TabC_CamaraChange();
}

// Refills the comparison for one count and then rebuilds all that depends on it: chambers, tabs,
// grid layout, buttons and data. The count field must already show numeroContagem, because
// Q_Camaras and the data queries take their count from N() and not from this argument. FormShow
// and SpinEditContagemChange both call it with the field already set.
void TF_FechamentoInventarioProduto::GeraTempContagem(int numeroContagem, double id)
{
    {
        ui::BusyNote nota(this, QStringLiteral("Comparando o estoque com a contagem…"));
        db::Query& q = exec(sqlp::geraTempContagem());
        q.paramByName(QStringLiteral("P_ID_INVENTARIO")).setAsFloat(id);
        q.paramByName(QStringLiteral("P_NUMERO_CONTAGEM")).setAsInteger(numeroContagem);
        db::Transaction tx(*q.database(), db::Transaction::FinishOpen);
        q.execSQL();
        // The fill is committed before the chambers are read. The block then ends, which takes
        // down this note before AtualizaTela puts up its own.
        tx.commit();
    }
    Q_Camaras->close();
    Q_Camaras->open();
    // The tabs come first because they may change V_IdCamara, which AtualizaTela's queries use as
    // a filter.
    P_CriaTabCamara();
    ConfiguraGrade();
    AtualizaTela();
    // AtualizaTela opened what the shown grid reads.
    if (!Q_Contagem->isActive() && !usaPallet())
        abreContagem();
    // Tells SpinEditContagemChange that the screen is already up to date, so it does not read
    // everything a second time.
    m_geradoAgora = true;
}

// Makes one tab per chamber record, in record order. TabC_CamaraChange finds the record by
// matching the tab's position with TABINDEX, so the query's order and its TABINDEX must agree,
// starting at 0.
void TF_FechamentoInventarioProduto::P_CriaTabCamara()
{
    const QSignalBlocker calado(TabC_Camara);
    while (TabC_Camara->count() > 0)
        TabC_Camara->removeTab(0);
    db::Query& c = *Q_Camaras;
    c.first();
    // With one chamber or none there is nothing to choose, so the bar is hidden and left without
    // tabs.
    if (c.recordCount() < 2) {
        TabC_Camara->setVisible(false);
        return;
    }
    TabC_Camara->setVisible(true);
    for (; !c.eof(); c.next())
        TabC_Camara->addTab(c.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).asString());
    TabC_Camara->setCurrentIndex(0);
    // The loop left the query at its end; the filter below has to come from the first record,
    // which belongs to the selected tab.
    c.first();
    if (P() != 0 || E() != 0) {
        // The tab shown and the filter agree: the first tab may be "SEM CÂMARA".
        V_IdCamara = c.fieldByName(QStringLiteral("CODIGO_CAMARA")).asFloat() < 1
            ? -1 : c.fieldByName(QStringLiteral("ID_CAMARA")).asFloat();
    }
    QApplication::processEvents();
}

// Takes the chamber filter from the selected tab and reads the data again. If no record matches,
// the former filter stays in force.
void TF_FechamentoInventarioProduto::TabC_CamaraChange()
{
    db::Query& c = *Q_Camaras;
    // An empty bar has index -1, which is raised to 0 so that a single chamber without a tab is
    // still found. A record with CODIGO_CAMARA 0 gives -1; one with code 5 and ID_CAMARA 12 gives
    // 12.
    if (c.isActive() && c.locate(QStringLiteral("TABINDEX"), {std::max(0, TabC_Camara->currentIndex())}))
        V_IdCamara = c.fieldByName(QStringLiteral("CODIGO_CAMARA")).asFloat() < 1
            ? -1 : c.fieldByName(QStringLiteral("ID_CAMARA")).asFloat();
    AtualizaTela();
}

// The mark is the only column of its band, so both are switched together; otherwise an empty band
// heading would remain.
void TF_FechamentoInventarioProduto::mostraColunaProduto(bool visivel)
{
    ui::GridColumn* c = cxGrid_ContagemProduto->columnByField(Atualizar);
    c->setVisible(visivel);
    View_ContagemProduto().band(c->band()).setVisible(visivel);
}

// The bulk buttons are of use only while a mark column is shown. To be called after the last
// change to either column's visibility, as the callers do.
void TF_FechamentoInventarioProduto::ajustaPainel()
{
    Pnl_Right->setVisible(cxGrid_ContagemProduto->columnByField(Atualizar)->isVisible()
                          || cxGrid_ContagemEndereco->columnByField(Atualizar)->isVisible());
}

// Chooses the grid and its columns for the counting mode. It first returns to a plain product view
// and then switches on what the mode needs, so nothing is left over from the count shown before.
// Pallet counting uses the product grid for the first count and the pallet grid from the second;
// without pallet counting the product grid is always used.
void TF_FechamentoInventarioProduto::ConfiguraGrade()
{
    ui::DataGrid& g = *cxGrid_ContagemProduto;
    ui::GridLevel& v = View_ContagemProduto();
    cxGrid_ContagemEndereco->setVisible(false);
    g.setVisible(true);
    v.band(0).setVisible(true);
    v.band(1).setVisible(true);
    // These columns belong to pallet counting. Hiding them all first means that the branches below
    // only have to show some.
    for (const char* n : {"ID_PALLET_ESTOQUE", "DATA_CRIACAO", "USUARIO_CRIACAO", "CODIGO_CAMARA_CONTAGEM",
                          "DESCRICAO_CAMARA_CONTAGEM", "BUSCA_CONTAGEM", "DESCRICAO_ENDERECO_CONTAGEM", "DATA_PRODUCAO",
                          "DATA_VALIDADE", "DATA_PRODUCAO_CONTAGEM_PALLET", "DATA_VALIDADE_CONTAGEM_PALLET"})
        g.columnByField(QString::fromLatin1(n))->setVisible(false);
    cxGrid_ContagemEndereco->columnByField(Atualizar)->setVisible(false);
    // Only pallet counting keeps the stock address: group by it then.
    g.setGroupColumn(P() == 1 ? 0 : -1);
    const int n = N();
    if (P() != 0) {
        mostraColunaProduto(false);
        if (n < 2) {
            v.band(1).setVisible(true);
            for (const char* c : {"ID_PALLET_ESTOQUE", "DATA_CRIACAO", "USUARIO_CRIACAO", "CODIGO_CAMARA_CONTAGEM",
                                  "DESCRICAO_CAMARA_CONTAGEM", "BUSCA_CONTAGEM", "DESCRICAO_ENDERECO_CONTAGEM"})
                g.columnByField(QString::fromLatin1(c))->setVisible(true);
            // In this kind of operation the first count can already be marked and its production
            // and expiry dates compared, so the mark band and the four date columns are added.
            if (tipoOperacao() == QLatin1String("P")) {
                mostraColunaProduto(true);
                for (const char* c : {"DATA_PRODUCAO", "DATA_VALIDADE", "DATA_PRODUCAO_CONTAGEM_PALLET",
                                      "DATA_VALIDADE_CONTAGEM_PALLET"})
                    g.columnByField(QString::fromLatin1(c))->setVisible(true);
                v.band(0).setWidth(415);
                v.band(1).setWidth(600);
                v.band(2).setWidth(66);
            } else {
                v.band(0).setWidth(325);
                v.band(1).setWidth(570);
            }
            g.expandAll();
        } else {
            g.setVisible(false);
            cxGrid_ContagemEndereco->setVisible(true);
            cxGrid_ContagemEndereco->setEditing(true);
            // A finished inventory can still be looked at, but its marks are no longer offered.
            cxGrid_ContagemEndereco->columnByField(Atualizar)->setVisible(!finalizado());
            cxGrid_ContagemEndereco->setFocus();
        }
    } else {
        // Marks need an open inventory, the last count released and the divergent lines on
        // display. With NC() 3 and NL() 2 the column stays hidden. AjustaColunaAtualizar decides
        // again once Q_Contagem is open.
        mostraColunaProduto(!finalizado() && NL() == NC() && tipoContagem() == 0 && radioVisivel() && (n > 1 || E() == 1));
    }
    ajustaPainel();
}

// Sets the product grid's mark column after data was opened, and then the button panel that
// depends on it.
void TF_FechamentoInventarioProduto::AjustaColunaAtualizar()
{
    const bool base = NL() == NC() && tipoContagem() == 0 && radioVisivel();
    if (P() == 1 || E() == 1) {
        // This branch only switches the column on. When the condition fails, the column stays as
        // ConfiguraGrade or RdgTipoContagemClick left it, for example shown in a first pallet
        // count with TIPO_OPERACAO "P".
        if (N() >= 2 && base)
            mostraColunaProduto(true);
    } else {
        // With neither pallet nor address counting the column follows the condition both ways and
        // on any count, the first included.
        mostraColunaProduto(E() == 0 && base);
    }
    // Checked last so that it overrides both branches: a finished inventory takes no marks.
    if (finalizado())
        mostraColunaProduto(false);
    ajustaPainel();
}

void TF_FechamentoInventarioProduto::abreContagem()
{
    Q_Contagem->open();
    // A new chamber or count brings groups the grid has not seen yet.
    cxGrid_ContagemProduto->expandAll();
}

// Opens what the grid in use reads: pallets and their labels from the second pallet count on,
// otherwise the product comparison. The queries are expected to be closed, so that the filter is
// taken anew.
void TF_FechamentoInventarioProduto::abreDados()
{
    if (usaPallet()) {
        // The pallet comparison does not use the divergent or identical choice: dadosBeforeOpen
        // sends that only to Q_Contagem.
        RdgTipoContagem->setVisible(false);
        Q_ProdutoPallet->open();
        Q_ProdutoEtiqueta->open();
    } else {
        abreContagem();
    }
}

// Sets the two action buttons for the count shown and reads its data again. It does not choose the
// grid; ConfiguraGrade must have done so for this count.
void TF_FechamentoInventarioProduto::AtualizaTela()
{
    ui::BusyNote nota(this, QStringLiteral("Lendo a contagem…"));
    const int n = N();
    const bool aberto = !finalizado();
    // The next count can be released only from the latest released one and while one is left. With
    // NC() 3 and NL() 2 the button works at count 2 but not at count 1; once NL() is 3 it is off.
    SpB_LiberaProximaContagem->setEnabled(n >= NL() && NC() > NL());
    SpB_LiberaProximaContagem->setVisible(NC() > 1 && aberto);
    SpB_Finalizar->setEnabled(n >= NL() && aberto);
    // Where several counts are planned, finishing also needs ExisteContagem to confirm the one
    // shown. A single-count inventory is exempt, and the check is not made when the button is
    // already off.
    if (SpB_Finalizar->isEnabled() && !ExisteContagem(n, idInventario()) && NC() > 1)
        SpB_Finalizar->setEnabled(false);
    // All three are closed, including those not reopened below, so that no grid keeps rows of the
    // former chamber or count.
    for (db::Query* q : {Q_Contagem, Q_ProdutoEtiqueta, Q_ProdutoPallet})
        q->close();
    if (P() == 1 && E() == 1) {
        // Hidden before the data is opened, since the box's visibility decides which DIVERGENCIA
        // is sent.
        if (tipoOperacao() == QLatin1String("P"))
            RdgTipoContagem->setVisible(false);
        abreDados();
    } else if (usaPallet()) {
        abreDados();
    } else {
        // An earlier pallet view may have hidden the box, so it is shown again before Q_Contagem
        // reads the choice.
        RdgTipoContagem->setVisible(true);
        abreContagem();
    }
    // Has to follow the opening above, as it looks at the rows found. A closed Q_Contagem counts
    // as having none.
    if (tipoOperacao() == QLatin1String("P") && (!Q_Contagem->isActive() || Q_Contagem->isEmpty()))
        SpB_Finalizar->setEnabled(false);
}

// Reads the data again for the new choice. The comparison itself is not refilled, because the
// choice only filters what Q_Contagem returns.
void TF_FechamentoInventarioProduto::RdgTipoContagemClick()
{
    for (db::Query* q : {Q_Contagem, Q_ProdutoEtiqueta, Q_ProdutoPallet})
        q->close();
    if (P() == 1 && E() == 1) {
        // Hidden before opening, because AjustaColunaAtualizar runs during the opening and may
        // only switch the column on.
        mostraColunaProduto(false);
        abreDados();
    } else {
        mostraColunaProduto(NL() == NC() && tipoContagem() == 0 && radioVisivel());
        abreContagem();
    }
    // The condition above does not look at the inventory's situation, so a finished one is handled
    // here.
    if (finalizado())
        mostraColunaProduto(false);
    ajustaPainel();
}

// Reacts to a new count number. A number other than the last one handled refills the comparison,
// which refreshes the screen as well; the same number only refreshes the screen.
void TF_FechamentoInventarioProduto::SpinEditContagemChange()
{
    QSpinBox& s = *SpinEditContagem;
    const int valor = std::clamp(s.value(), s.minimum(), s.maximum());
    if (valor != s.value()) {
        // Without the blocker, correcting the value would call this handler again from within
        // itself.
        const QSignalBlocker calado(&s);
        s.setValue(valor);
    }
    // Cleared before the refill and set by GeraTempContagem, so below it tells whether this very
    // call has already refreshed the screen.
    m_geradoAgora = false;
    if (valor != V_NumeroContagem) {
        V_NumeroContagem = valor;
        Q_Contagem->close();
        GeraTempContagem(valor, idInventario());
    }
    // Just filled: the screen was refreshed for this count already.
    if (!m_geradoAgora)
        AtualizaTela();
}

// Leaving the field lays out the grids and reads the data again even when the number is the same.
void TF_FechamentoInventarioProduto::SpinEditContagemExit()
{
    QSpinBox& s = *SpinEditContagem;
    // An emptied field reads as 0, which is below the minimum of 1, so the number 1 is put back.
    // The blocker keeps this from starting the change handler.
    if (core::strToIntDef(s.cleanText(), 0) < s.minimum()) {
        const QSignalBlocker calado(&s);
        s.setValue(s.minimum());
    }
    // The layout comes first: for pallet counting it brings up the pallet grid that abreDados then
    // fills and that takes the focus at the end.
    ConfiguraGrade();
    for (db::Query* q : {Q_Contagem, Q_ProdutoEtiqueta, Q_ProdutoPallet})
        q->close();
    abreDados();
    if (usaPallet())
        cxGrid_ContagemEndereco->setFocus();
}

// Hands out the one query shared by the form's own statements. The next call replaces its SQL, so
// set the parameters and run it before calling exec again.
db::Query& TF_FechamentoInventarioProduto::exec(const QString& sql)
{
    m_exec->close();
    m_exec->setSql(sql);
    return *m_exec;
}

// ---------------------------------------------------------------- opener

void TF_FechamentoInventarioProduto::Registra()
{
    // Installs the function that opens this screen for the detail form; it has to be registered
    // before that form asks for it. The detail form passes itself, and its ID_INVENTARIO selects
    // the inventory.
    telasFechamento().porProduto = [](TF_InventarioDetalhe& detalhe, const QString& caption) {
        // The inventory is the record the detail form edits.
        auto tela = std::make_unique<TF_FechamentoInventarioProduto>(
            nullptr, detalhe.campo(QStringLiteral("ID_INVENTARIO")).asFloat(), &detalhe);
        tela->setWindowTitle(caption);
        tela->Q_InventarioProduto->close();
        // Opened before the form is shown, so the count field already has its range and value when
        // FormShow starts.
        tela->Q_InventarioProduto->open();
        tela->setWindowState(tela->windowState() | Qt::WindowMaximized);
        ui::interaction().showModal(tela.get());
    };
}
