/*
 * Builds the screen that sets an inventory's stock against its count, by product and by pallet,
 * and registers the function that opens it. The constructor creates the queries first, then the
 * data sources and grids that show them, and ties ticks in the mark column and the three selection
 * buttons to the marking methods. Before-open hooks fill the parameters of the list queries at
 * each opening, and after-open hooks redo what depends on a fresh result. The opener builds the
 * window, opens its header query and only then shows it modally. Finalizing comes from the caller
 * as a callback that takes the count number.
 */
#include "inventory/closing/TF_FechamentoInventarioProduto.h"

#include "db/Database.h"
#include "db/Query.h"
#include "inventory/closing/FechamentoProdutoSql.h"
#include "inventory/closing/LinhaFechamento.h"
#include "inventory/common/Traducoes.h"
#include "inventory/register/TelasFechamento.h"
#include "session/SessaoBanco.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace sqlp = inventario::sql::fechamentoProduto;

namespace {

// Field name of the mark in both grids. The read-only loops and the cell handlers compare against
// it, so both queries must deliver the mark under this name.
const QString Atualizar = QStringLiteral("ATUALIZAR_CONFORME_CONTAGEM");

// The banded product view: stock, count and the mark; grouped by the stock
// address, with sums and pallet counts in the footer and under each group.
void montaProduto(ui::DataGrid& g)
{
    // Columns are assigned to bands by index, so the bands come first. The captions depend on
    // them: "Volumes" and "Peso" occur once under stock and once under count, and only the band
    // tells them apart.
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
    // Band and column caption read as one phrase, "Atualizar Conforme" over "Contagem".
    g.addColumn(Atualizar, QStringLiteral("Contagem"), 66).setBand(atualizar).setCheckBox();
    // Runs after the last addColumn because it only reaches columns that already exist; one added
    // below it would miss the read-only setting.
    for (int c = 0; c < g.columnCount(); ++c)
        if (g.column(c).fieldName() != Atualizar)
            g.column(c).setReadOnly(true);
    // The column found is dereferenced at once, so each name in these lists must belong to a
    // column added above. The same summary goes to the footer and to the groups, which lets the
    // address subtotals be checked against the grand total.
    for (const char* n : {"VOLUME_ESTOQUE", "VOLUME_CONTAGEM"})
        g.columnByField(QString::fromLatin1(n))
            ->setFooterSummary(ui::SummaryKind::Sum, QStringLiteral(",0"))
            .setGroupSummary(ui::SummaryKind::Sum, QStringLiteral(",0"));
    for (const char* n : {"PESO_ESTOQUE", "PESO_CONTAGEM"})
        g.columnByField(QString::fromLatin1(n))
            ->setFooterSummary(ui::SummaryKind::Sum, QStringLiteral(",0.000"))
            .setGroupSummary(ui::SummaryKind::Sum, QStringLiteral(",0.000"));
    // Pallet ids are identifiers, so they are counted where volumes and weights are summed.
    g.columnByField(QStringLiteral("ID_PALLET_ESTOQUE"))
        ->setFooterSummary(ui::SummaryKind::Count, QStringLiteral(",0"))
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
    // One list serves as master key and detail key, so both queries must carry these four fields
    // under the same names. SEQUENCIAL_PRODUTO takes part without having a column. It separates
    // products sharing a pallet: if pallet 15 at one address holds sequences 1 and 2, there are
    // two pallet lines, and without this field each would list the labels of both.
    const QStringList chave{QStringLiteral("ID_CAMARA_ESTOQUE"), QStringLiteral("ID_PALLET_ESTOQUE"),
                            QStringLiteral("ID_END_ALMOXARIFADO_ESTOQUE"), QStringLiteral("SEQUENCIAL_PRODUTO")};
    ui::GridLevel& d = g.setDetail(etiquetas, chave, chave);
    // The bands separate the two sides of a label line, whose captions are identical: label,
    // production date, expiry date and weight.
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

// Sets the format on the query's fields, so it is called from after-open hooks, and the query must
// have both weight fields. The pallet query is not passed here, as its lines show no weight.
void formatoPeso(db::Query& q)
{
    for (const char* n : {"PESO_ESTOQUE", "PESO_CONTAGEM"})
        q.fieldByName(QString::fromLatin1(n)).displayFormat = QStringLiteral(",#0.000");
}

} // namespace

// The inventory id travels as a double, which holds whole numbers exactly up to 2^53. The callback
// is taken by value and moved into the member, so the window has its own copy and does not depend
// on the caller's object staying alive.
TF_FechamentoInventarioProduto::TF_FechamentoInventarioProduto(QWidget* pOwner, double pIdInventario,
                                                               std::function<void(int numeroContagem)> finaliza)
    : TF_Single_Form5(pOwner)
    , m_finaliza(std::move(finaliza))
{
    setObjectName(QStringLiteral("F_FechamentoInventarioProduto"));
    setWindowTitle(QStringLiteral("Fechamento Contagem por Produto e Almoxarifado"));

    SpB_LiberaProximaContagem =
        addToolButton(QStringLiteral("SpB_LiberaProximaContagem"), QStringLiteral("&Liberar Próxima Contagem"),
                      QStringLiteral("Liberar a próxima contagem"), QStringLiteral("next"), B_Sair);
    SpB_Finalizar = addToolButton(QStringLiteral("SpB_Finalizar"), QStringLiteral("&Finalizar"),
                                  QStringLiteral("Finalizar o inventário"), QStringLiteral("ok"), B_Sair);
    ui::connectGuarded(SpB_LiberaProximaContagem, &QToolButton::clicked, this,
                       [this] { SpB_LiberaProximaContagemClick(); });
    ui::connectGuarded(SpB_Finalizar, &QToolButton::clicked, this, [this] { SpB_FinalizarClick(); });

    // Queries ----------------------------------------------------------------
    Q_InventarioProduto =
        inventario::consultaSessao(this, QStringLiteral("Q_InventarioProduto"), sqlp::Q_InventarioProduto());
    // Set before the query is first opened by the opener; a hook installed after that would miss
    // the opening.
    Q_InventarioProduto->afterOpen = [this] { Q_InventarioProdutoAfterOpen(); };
    Q_Camaras = inventario::consultaSessao(this, QStringLiteral("Q_Camaras"), sqlp::Q_Camaras());
    Q_Contagem = inventario::consultaSessao(this, QStringLiteral("Q_Contagem"), sqlp::Q_Contagem());
    Q_ProdutoPallet = inventario::consultaSessao(this, QStringLiteral("Q_ProdutoPallet"), sqlp::Q_ProdutoPallet());
    Q_ProdutoEtiqueta =
        inventario::consultaSessao(this, QStringLiteral("Q_ProdutoEtiqueta"), sqlp::Q_ProdutoEtiqueta());
    Q_VerificaDivergencia =
        inventario::consultaSessao(this, QStringLiteral("Q_VerificaDivergencia"), sqlp::Q_VerificaDivergencia());
    m_exec = inventario::consultaSessao(this, QStringLiteral("Q_Exec"), QString());
    // Filled at every opening instead of once, so a reopening after the count changes uses the
    // number valid at that moment and callers need not set parameters.
    Q_Camaras->beforeOpen = [this] {
        Q_Camaras->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(idInventario());
        Q_Camaras->paramByName(QStringLiteral("NUMERO_CONTAGEM")).setAsInteger(N());
    };
    // The hook copies the pointer q. A reference to the loop variable would be dangling by the
    // time a query opens.
    for (db::Query* q : {Q_Contagem, Q_ProdutoPallet, Q_ProdutoEtiqueta})
        q->beforeOpen = [this, q] { dadosBeforeOpen(*q); };
    // Marks are written by statements of their own; the cache only shows them.
    Q_Contagem->setCachedUpdates(true);
    // Q_ProdutoEtiqueta is left out because its label lines have no mark column.
    Q_ProdutoPallet->setCachedUpdates(true);
    // The last two calls also run after Q_ProdutoPallet opens, so both methods have to work for
    // either list.
    Q_Contagem->afterOpen = [this] {
        formatoPeso(*Q_Contagem);
        AjustaColunaAtualizar();
        guardaMarcasLidas();
    };
    Q_ProdutoPallet->afterOpen = [this] {
        AjustaColunaAtualizar();
        guardaMarcasLidas();
    };
    Q_ProdutoEtiqueta->afterOpen = [this] { formatoPeso(*Q_ProdutoEtiqueta); };
    // Only the two main lists get a data source; the label query is handed directly to the pallet
    // grid as its detail.
    m_dsContagem = new ui::DataSource(Q_Contagem, this);
    m_dsPallet = new ui::DataSource(Q_ProdutoPallet, this);

    // Header line: inventory, storeroom, count, divergent or identical -------
    const inventario::LinhaFechamento cabecalho = inventario::linhaFechamento(clientArea(), 220);
    QWidget* topo = cabecalho.widget;
    QHBoxLayout* linha = cabecalho.layout;
    Lbl_Inventario = cabecalho.inventario;
    Lbl_Almoxarifado = cabecalho.almoxarifado;
    SpinEditContagem = cabecalho.contagem;
    // A typed number refills the comparison once, not at every digit.
    SpinEditContagem->setKeyboardTracking(false);
    ui::connectGuarded(SpinEditContagem, &QSpinBox::valueChanged, this, [this](int) { SpinEditContagemChange(); });
    // Qt emits this on Enter or loss of focus even when the number is unchanged, whereas
    // valueChanged needs a different value.
    ui::connectGuarded(SpinEditContagem, &QSpinBox::editingFinished, this, [this] { SpinEditContagemExit(); });
    RdgTipoContagem = new QGroupBox(topo);
    RdgTipoContagem->setObjectName(QStringLiteral("RdgTipoContagem"));
    auto* radios = new QHBoxLayout(RdgTipoContagem);
    radios->setContentsMargins(6, 2, 6, 2);
    m_divergente = new QRadioButton(QStringLiteral("Contagem Divergente"), RdgTipoContagem);
    m_identica = new QRadioButton(QStringLiteral("Contagem Idêntica"), RdgTipoContagem);
    // Divergent is the starting choice. Checking a button in code does not emit clicked, so this
    // triggers no refresh while the window is being built.
    m_divergente->setChecked(true);
    radios->addWidget(m_divergente);
    radios->addWidget(m_identica);
    // With clicked, one user choice gives one call; toggled would fire for both buttons, the one
    // switched on and the one switched off. Clicking the button already checked also calls the
    // handler.
    for (QRadioButton* r : {m_divergente, m_identica})
        ui::connectGuarded(r, &QRadioButton::clicked, this, [this] { RdgTipoContagemClick(); });
    linha->addWidget(RdgTipoContagem);
    linha->addStretch(1);

    TabC_Camara = new QTabBar(clientArea());
    TabC_Camara->setObjectName(QStringLiteral("TabC_Camara"));
    TabC_Camara->setExpanding(false);
    // Qt also emits this when the first tab is added to an empty bar, so code that fills the tabs
    // reaches TabC_CamaraChange too unless signals are blocked.
    ui::connectGuarded(TabC_Camara, &QTabBar::currentChanged, this, [this](int) { TabC_CamaraChange(); });

    // The two grids ------------------------------------------------------------
    cxGrid_ContagemProduto = new ui::DataGrid(clientArea());
    cxGrid_ContagemProduto->setObjectName(QStringLiteral("cxGrid_ContagemProduto"));
    cxGrid_ContagemProduto->setDataSource(m_dsContagem);
    montaProduto(*cxGrid_ContagemProduto);
    cxGrid_ContagemProduto->setAutoWidth(true);
    // Editing is enabled for the whole grid, but montaProduto has made everything except the mark
    // column read-only.
    cxGrid_ContagemProduto->setEditing(true);
    // Only a change in the mark column may lead to a write, so the field is checked before the row
    // is passed on.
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
    // Remembers which stock position the focused pallet line belongs to. With no focused row, or
    // with the query closed, it returns early and the previous ids stay in place.
    ui::connectGuarded(cxGrid_ContagemEndereco, &ui::DataGrid::focusedRecordChanged, this, [this](int row) {
        if (row < 0 || !Q_ProdutoPallet->isActive())
            return;
        // Reads from the row given by the signal, without relying on which record the query is
        // positioned at.
        const auto valor = [&](const char* campo) {
            return Q_ProdutoPallet->valueAt(row, Q_ProdutoPallet->fieldByName(QString::fromLatin1(campo)).index())
                .toDouble();
        };
        // These are three of the four key fields; the product sequence is not kept. Two product
        // lines of the same pallet at the same address therefore leave the same values here.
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
        // In a dialog, an auto-default button can be pressed by Enter, so confirming a typed count
        // number could otherwise mark the whole list.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // The argument is the mode: 1 marks, 0 unmarks and 2 inverts.
    ui::connectGuarded(b_SelecionarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(1); });
    ui::connectGuarded(b_DesmarcarTodos, &QPushButton::clicked, this, [this] { MarcaTodos(0); });
    ui::connectGuarded(b_InverterSelecao, &QPushButton::clicked, this, [this] { MarcaTodos(2); });

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(topo);
    layout->addWidget(TabC_Camara);
    // Both grids have the same stretch. If both are visible they share the free height; if one is
    // hidden, the layout gives all of it to the other.
    layout->addWidget(cxGrid_ContagemProduto, 1);
    layout->addWidget(cxGrid_ContagemEndereco, 1);
    layout->addWidget(Pnl_Right);
    setClientSize(1180, 660);
    // Called once the queries, widgets and layout above exist, so the form's creation step can use
    // them.
    FormCreate();

    // Bound once, as the window serves a single inventory; the header query can then be closed and
    // reopened without setting it again.
    Q_InventarioProduto->paramByName(QStringLiteral("id_inventario")).setAsFloat(pIdInventario);
}

TF_FechamentoInventarioProduto::~TF_FechamentoInventarioProduto() = default;

// ---------------------------------------------------------------- opener

void TF_FechamentoInventarioProduto::Registra()
{
    // Puts the opener in the shared table of closing screens, so the calling form needs no
    // knowledge of this class. The lambda captures nothing and takes everything from its
    // arguments; the header query passed in must stand on the inventory to be closed. Registering
    // again replaces the earlier entry.
    telasFechamento().porProduto = [](QWidget*, const db::Query& cabecalho, const QString& caption,
                                      const std::function<void(int)>& finaliza) {
        // Created without a Qt parent, so the unique_ptr alone owns the window and destroys it
        // when the modal call returns or an exception leaves this function.
        auto tela = std::make_unique<TF_FechamentoInventarioProduto>(
            nullptr, cabecalho.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat(), finaliza);
        tela->setWindowTitle(caption);
        // After the title of this opening: it is one of the table's texts too.
        inventario::traduzJanela(tela.get());
        // Closing first makes the open a real one, so the header is read anew and its after-open
        // hook runs. It happens before the window is shown, and an exception here means the window
        // never appears.
        tela->Q_InventarioProduto->close();
        tela->Q_InventarioProduto->open();
        // Adds the maximized flag to the present state, keeping other state flags.
        tela->setWindowState(tela->windowState() | Qt::WindowMaximized);
        ui::interaction().showModal(tela.get());
    };
}
