/*
 * Builds the gallery's seven pages in code and fills them from the g_* demo tables. Each page
 * function makes an unparented QWidget, opens its queries through openQuery, binds controls or a
 * ui::DataGrid to them and returns the page. toolBar, boldLabel and markButtons supply parts that
 * more than one page uses. The queries open while the pages are being built, so createDemoData
 * must already have run on the same connection. Grid code refers to columns by the order in which
 * they were added, so inserting or moving a column means checking the index numbers used further
 * down.
 */
#include "Pages.h"

#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLabel.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbMemo.h"
#include "ui/DbSpinEdit.h"
#include "ui/Guard.h"
#include "ui/Icons.h"
#include "ui/Interaction.h"
#include "ui/ToolButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace gallery {
namespace {

// Returns the query already open, with owner as its parent so that it goes away with the page. SQL
// and cached mode are set before open(). If the table is missing, the failure comes here, while
// the page is still being built.
db::Query* openQuery(QObject* owner, const QString& sql, bool cached = true)
{
    auto* q = new db::Query(owner);
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql(sql);
    // Changes stay in the query: the gallery never writes its tables.
    q->setCachedUpdates(cached);
    q->open();
    return q;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // The tool bar's layout has a spacing of 0, so this width is what keeps the buttons on either
    // side apart.
    line->setFixedWidth(8);
    return line;
}

// A tool bar of flat buttons; nullptr entries are dividers.
QWidget* toolBar(QWidget* parent, const QList<std::tuple<QString, QString, QString, QString>>& buttons)
{
    auto* bar = new QFrame(parent);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    for (const auto& [name, caption, hint, icon] : buttons) {
        // The empty name is what makes an entry a divider; its caption, hint and icon are then
        // ignored.
        if (name.isEmpty())
            row->addWidget(divider(bar));
        else
            row->addWidget(ui::ToolButton::create(bar, name, caption, hint, icon));
    }
    // The stretch takes the spare width, so the buttons stay at the left at their own size.
    row->addStretch(1);
    return bar;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Works on a copy of the label's font, which has no effect until setFont hands it back. The
    // style sheet sets the colour alone, so the bold font is kept.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: navy"));
    return l;
}

// Marks, unmarks or inverts the check column of every row shown, as the
// closing screens do.
void markAll(ui::DataGrid* grid, int column, int mode)
{
    // Mode 1 marks, 0 unmarks and 2 inverts: in mode 2 a checked row gets false and an unchecked
    // one true, while otherwise the result of mode == 1 is used for every row. The row list is
    // fetched once, before the first change.
    ui::guard([&] {
        for (int row : grid->displayedRows())
            grid->setChecked(row, column, mode == 2 ? !grid->isChecked(row, column) : mode == 1);
    });
}

// Adds three buttons that act on one check column of grid. The column is an index, so the caller
// must pass the place where the check column was added. The grid is kept as a plain pointer; here
// grid and buttons belong to the same page.
QWidget* markButtons(QWidget* parent, ui::DataGrid* grid, int column)
{
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 4, 0, 0);
    row->addStretch(1);
    const QList<std::tuple<QString, QString, int>> buttons = {
        {QStringLiteral("Selecionar Todos"), QStringLiteral("checkall"), 1},
        {QStringLiteral("Desmarcar Todos"), QStringLiteral("uncheckall"), 0},
        {QStringLiteral("Inverter Seleção"), QStringLiteral("invert"), 2},
    };
    for (const auto& [caption, icon, mode] : buttons) {
        auto* b = new QPushButton(ui::icon(icon), caption, panel);
        // C++17 does not let a lambda capture a structured binding, so the mode is copied into an
        // ordinary variable first.
        const int m = mode;
        ui::connectGuarded(b, &QPushButton::clicked, panel, [grid, column, m] { markAll(grid, column, m); });
        row->addWidget(b);
    }
    return panel;
}

// ---------------------------------------------------------------- controls

QWidget* controlsPage()
{
    // Shows one data-bound control of each kind over the single record of g_cadastro. The controls
    // share one DataSource, while the storeroom list has its own.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(toolBar(page,
                         {{"B_Novo", "&Novo", "Cria um novo registro", "new"},
                          {"B_Altera", "&Altera", "Altera o registro corrente", "edit"},
                          {"B_Exclui", "&Exclui", "Exclui o registro corrente", "delete"},
                          {"", "", "", ""},
                          {"B_Localiza", "&Localiza", "Localiza um registro", "find"},
                          {"B_Filtro", "&Filtro", "Filtra os dados", "filter"},
                          {"B_Print", "&Imprime", "Imprime relatório de conferência", "print"},
                          {"", "", "", ""},
                          {"B_Grava", "&Grava", "Gravar e fechar a tela", "save"},
                          {"B_Sair", "&Sair", "Fechar a janela", "exit"}}));

    db::Query* q = openQuery(page, QStringLiteral("select * from g_cadastro"));
    db::Query* almox =
        openQuery(page, QStringLiteral("select codigo_almoxarifado, nome from g_almoxarifado order by nome"));
    auto* source = new ui::DataSource(q, page);
    auto* almoxSource = new ui::DataSource(almox, page);

    auto* box = new QGroupBox(QStringLiteral("Inventário"), page);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 90);
    int row = 0;
    // Places a label at the current row and its control in the next column. It captures row by
    // reference, so each ++row below moves the following calls down. With col 0 the pair takes
    // columns 0 and 1, with col 2 it takes 2 and 3; a span of 3 stretches the control over columns
    // 1 to 3.
    const auto add = [&](const QString& label, QWidget* control, int col = 0, int span = 1) {
        grid->addWidget(new QLabel(label, box), row, col, Qt::AlignRight | Qt::AlignVCenter);
        // A control with a width limit is aligned left, and one without fills its cell. The limit
        // is read here, so setMaximumWidth has to be called before add.
        if (control->maximumWidth() < QWIDGETSIZE_MAX)
            grid->addWidget(control, row, col + 1, 1, span, Qt::AlignLeft);
        else
            grid->addWidget(control, row, col + 1, 1, span);
    };

    auto* codigo = new ui::DbEdit(box);
    codigo->setDataSource(source);
    codigo->setDataField(QStringLiteral("ID_INVENTARIO"));
    codigo->setMaximumWidth(90);
    add(QStringLiteral("Código"), codigo);
    auto* situacao = new ui::DbLabel(box);
    situacao->setDataSource(source);
    situacao->setDataField(QStringLiteral("DESCRICAO_SITUACAO"));
    QFont bold = situacao->font();
    bold.setBold(true);
    situacao->setFont(bold);
    situacao->setStyleSheet(QStringLiteral("color: navy"));
    add(QStringLiteral("Situação"), situacao, 2);
    ++row;
    auto* descricao = new ui::DbEdit(box);
    descricao->setDataSource(source);
    descricao->setDataField(QStringLiteral("DESCRICAO"));
    add(QStringLiteral("Descrição"), descricao, 0, 3);
    ++row;
    auto* data = new ui::DbDateEdit(box);
    data->setDataSource(source);
    data->setDataField(QStringLiteral("DATA"));
    data->setMaximumWidth(120);
    add(QStringLiteral("Data"), data);
    auto* custo = new ui::DbComboBox(box);
    custo->addItems({QStringLiteral("Tabela Custo"), QStringLiteral("Custo Medio Anterior")});
    custo->setDataSource(source);
    custo->setDataField(QStringLiteral("CUSTO_MEDIO"));
    add(QStringLiteral("Custo"), custo, 2);
    ++row;
    auto* almoxarifado = new ui::DbLookupCombo(box);
    almoxarifado->setMaximumWidth(260);
    // Two sources meet here: the list source supplies the names to choose from, and the data
    // source holds the code being edited. The demo record has code 10, whose name in the list is
    // 10 - ENTREPOSTO CENTRAL.
    almoxarifado->setListSource(almoxSource);
    almoxarifado->setKeyField(QStringLiteral("CODIGO_ALMOXARIFADO"));
    almoxarifado->setListField(QStringLiteral("NOME"));
    almoxarifado->setDataSource(source);
    almoxarifado->setDataField(QStringLiteral("CODIGO_ALMOXARIFADO"));
    add(QStringLiteral("Almoxarifado"), almoxarifado);
    auto* contagem = new ui::DbSpinEdit(box);
    // The range and the length limit belong together: two characters are enough for 99, so raising
    // the upper bound means raising the length too.
    contagem->setRange(1, 99);
    contagem->setMaxLength(2);
    contagem->setDataSource(source);
    contagem->setDataField(QStringLiteral("NUMERO_CONTAGEM"));
    contagem->setMaximumWidth(70);
    add(QStringLiteral("Contagem"), contagem, 2);
    ++row;
    auto* ativo = new ui::DbCheckBox(box);
    ativo->setText(QStringLiteral("Ativo"));
    // The checked and unchecked values are given as text because ativo is a text column in
    // g_cadastro.
    ativo->setValueChecked(QStringLiteral("1"));
    ativo->setValueUnchecked(QStringLiteral("0"));
    ativo->setDataSource(source);
    ativo->setDataField(QStringLiteral("ATIVO"));
    // Added to the grid directly, since the check box carries its own caption; column 1 lines it
    // up with the other controls.
    grid->addWidget(ativo, row, 1);
    ++row;
    auto* observacao = new ui::DbMemo(box);
    observacao->setDataSource(source);
    observacao->setDataField(QStringLiteral("OBSERVACAO"));
    observacao->setMaximumHeight(90);
    add(QStringLiteral("Observação"), observacao, 0, 3);

    v->addWidget(box);
    v->addStretch(1);
    return page;
}

// ---------------------------------------------------------------- register

QWidget* registerPage()
{
    // Imitates the inventory register: a tool bar, a row of filters and a read-through grid whose
    // titles reorder the query.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(toolBar(page,
                         {{"B_Novo", "&Novo", "Cria um novo registro", "new"},
                          {"B_Altera", "&Altera", "Altera o registro corrente", "edit"},
                          {"B_Exclui", "&Exclui", "Exclui o registro corrente", "delete"},
                          {"", "", "", ""},
                          {"B_Localiza", "&Localiza", "Localiza um registro", "find"},
                          {"B_Filtro", "&Filtro", "Filtra os dados", "filter"},
                          {"B_Print", "&Imprime", "Imprime relatório de conferência", "print"},
                          {"", "", "", ""},
                          {"B_Sair", "&Sair", "Fechar a janela", "exit"}}));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Empresa"), page));
    auto* empresa = new QComboBox(page);
    empresa->addItems({QStringLiteral("(01) FRIGORÍFICO MODELO LTDA"), QStringLiteral("<Todas>")});
    empresa->setMinimumWidth(260);
    top->addWidget(empresa);
    top->addSpacing(24);
    top->addWidget(new QLabel(QStringLiteral("Situação"), page));
    for (const auto& [text, on] :
         QList<std::pair<QString, bool>>{{"Pendente", true}, {"Iniciado", true}, {"Finalizado", false}}) {
        auto* c = new QCheckBox(text, page);
        c->setChecked(on);
        top->addWidget(c);
    }
    top->addStretch(1);
    v->addLayout(top);

    // Ends in an open ORDER BY, so each use must append at least one column. The first query adds
    // date and id, both descending, which puts the newest inventory on top.
    const QString base = QStringLiteral("select * from g_inventario order by ");
    db::Query* q = openQuery(page, base + QStringLiteral("data desc, id_inventario desc"));
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(QStringLiteral("cxGrdInventario"));
    grid->addColumn("ID_INVENTARIO", "Código", 60).setDisplayFormat("0");
    grid->addColumn("DATA", "Data", 80);
    grid->addColumn("ALMOXARIFADO", "Almoxarifado", 190).setFooterSummary(ui::SummaryKind::Count, "Total:,0");
    grid->addColumn("DESCRICAO_SITUACAO", "Situação", 80);
    grid->addColumn("TIPOOPERACAO", "Tipo", 130);
    grid->addColumn("DESCRICAO_OPERACAO", "Operação", 180);
    grid->addColumn("DATA_BASE_ESTOQUE", "Data Base", 80);
    grid->setAutoWidth(true);
    grid->setFooterVisible(true);
    grid->setQuery(q);
    // Title click: the query is ordered again by the column, toggling direction.
    ui::connectGuarded(grid, &ui::DataGrid::headerClicked, grid, [grid, q, base](int column, ui::SortOrder state) {
        const QString field = grid->column(column).fieldName();
        q->close();
        // The grid uses upper-case field names, but PostgreSQL folded the unquoted column names to
        // lower case and compares quoted ones exactly, hence toLower. A click on Data while it is
        // ascending gives order by "data" desc; any other state gives asc.
        q->setSql(base + QLatin1Char('"') + field.toLower() + QLatin1Char('"')
                  + (state == ui::SortOrder::Ascending ? QStringLiteral(" desc") : QStringLiteral(" asc")));
        q->open();
    });
    v->addWidget(grid, 1);
    return page;
}

// ---------------------------------------------------------------- addresses

QWidget* addressPage()
{
    // Shows the addresses grouped by chamber, with an editable code column and item buttons down
    // the right side. The query sorts by chamber first, so the rows of a group arrive together.
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    db::Query* q =
        openQuery(page, QStringLiteral("select * from g_endereco order by descricao_camara, codigo_endereco"));
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(QStringLiteral("cxGrid_InventarioEndereco"));
    // The one column left editable; the others describe the address and are read-only. Its cell
    // button shows a message where the address search would open.
    grid->addColumn("CODIGO_ENDERECO", "ID Endereço", 90).setDisplayFormat("0").setButtonClick([] {
        ui::interaction().messageBox(QStringLiteral("Aqui abre a pesquisa de endereços (F3)."),
                                     QStringLiteral(".:: Informação ::."), ui::MsgIcon::Information,
                                     ui::MsgButtons::Ok);
    });
    grid->addColumn("DESCRICAO_ENDERECO", "Descrição", 200).setReadOnly(true);
    grid->addColumn("DESCRICAO_CAMARA", "Câmara", 150).setReadOnly(true).setVisible(false);
    grid->addColumn("RUA", "Rua", 50).setReadOnly(true);
    grid->addColumn("COLUNA", "Coluna", 55).setReadOnly(true);
    grid->addColumn("NIVEL", "Nível", 50).setReadOnly(true);
    grid->addColumn("APTO", "Apto", 50).setReadOnly(true);
    // Index 2 is DESCRICAO_CAMARA. Hidden columns count too, and this one is hidden because the
    // group rows already show its value.
    grid->setGroupColumn(2);
    grid->setEditing(true);
    grid->setImmediatePost(true);
    grid->setQuery(q);
    // Comes after setQuery, because the groups are formed from the query's rows.
    grid->expandAll();
    grid->setFocusedColumn(0);
    h->addWidget(grid, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(ui::ToolButton::create(page, "b_adiciona", "Incluir Item", "Incluir Item", "add"));
    side->addWidget(ui::ToolButton::create(page, "b_modifica", "Alterar Item", "Alterar Item", "edit"));
    side->addWidget(ui::ToolButton::create(page, "b_exclui", "Excluir Item", "Excluir Item", "delete"));
    side->addWidget(ui::ToolButton::create(page, "b_IncluiProdutosAlmoxarifado", "Incluir Vários",
                                           "Incluir vários Endereços", "checkall"));
    side->addStretch(1);
    h->addLayout(side);
    return page;
}

// ---------------------------------------------------------------- closing by product

QWidget* closingByProductPage()
{
    // Compares stock and count pallet by pallet. Bands separate the two sides, rows are grouped by
    // product with subtotals, and a check column at the end is driven by the buttons under the
    // grid.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(
        toolBar(page,
                {{"SpB_LiberaProximaContagem", "&Liberar Próxima Contagem", "Liberar a próxima contagem", "next"},
                 {"SpB_Finalizar", "&Finalizar", "Finalizar o inventário", "finish"},
                 {"", "", "", ""},
                 {"B_Sair", "&Sair", "Fechar a janela", "exit"}}));
    auto* top = new QHBoxLayout;
    auto* labels = new QVBoxLayout;
    labels->addWidget(boldLabel(QStringLiteral("2 - Inventário por endereço"), page));
    labels->addWidget(boldLabel(QStringLiteral("1 - Câmaras Frias"), page));
    top->addLayout(labels);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Contagem"), page));
    auto* spin = new QSpinBox(page);
    spin->setRange(1, 99);
    spin->setValue(1);
    top->addWidget(spin);
    top->addSpacing(20);
    // The two radio buttons have the same parent, which is what makes Qt treat them as one
    // exclusive pair. Other radio buttons placed directly on this page would join that pair.
    auto* divergente = new QRadioButton(QStringLiteral("Contagem Divergente"), page);
    divergente->setChecked(true);
    top->addWidget(divergente);
    top->addWidget(new QRadioButton(QStringLiteral("Contagem Idêntica"), page));
    top->addStretch(1);
    v->addLayout(top);
    auto* tabs = new QTabBar(page);
    for (const QString& t : {QStringLiteral("SEM CÂMARA"), QStringLiteral("CÂMARA 01"), QStringLiteral("CÂMARA 02")})
        tabs->addTab(t);
    tabs->setCurrentIndex(1);
    v->addWidget(tabs);

    db::Query* q =
        openQuery(page, QStringLiteral("select * from g_contagem order by codigo_produto, id_pallet_estoque"));
    // Formats belong to the query's fields, which are looked up after openQuery has opened it.
    q->fieldByName(QStringLiteral("PESO_ESTOQUE")).displayFormat = QStringLiteral(",#0.000");
    q->fieldByName(QStringLiteral("PESO_CONTAGEM")).displayFormat = QStringLiteral(",#0.000");
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(QStringLiteral("cxGrid_ContagemProduto"));
    grid->addBand(QStringLiteral("Estoque"), 415);
    grid->addBand(QStringLiteral("Contagem"), 600);
    grid->addBand(QStringLiteral("Atualizar Conforme"), 66);
    // Adds a read-only column in a band and returns a reference to it, so that summaries can be
    // chained on. The check column does not go through this helper, because it has to stay
    // editable.
    const auto col = [&](const char* field, const char* title, int width, int band) -> ui::GridColumn& {
        return grid->addColumn(field, title, width).setBand(band).setReadOnly(true);
    };
    // The footer summary covers the whole grid and the group summary one product. Both are set on
    // the column, but they are displayed because of the two footer switches further down.
    col("ID_PALLET_ESTOQUE", "Pallet", 40, 0)
        .setFooterSummary(ui::SummaryKind::Count, ",0")
        .setGroupSummary(ui::SummaryKind::Count, ",0");
    col("CODIGO_PRODUTO", "Código", 40, 0);
    col("DESCRICAO_PRODUTO", "Produto", 110, 0);
    col("VOLUME_ESTOQUE", "Volumes", 48, 0)
        .setFooterSummary(ui::SummaryKind::Sum, ",0")
        .setGroupSummary(ui::SummaryKind::Sum, ",0");
    col("PESO_ESTOQUE", "Peso", 62, 0)
        .setFooterSummary(ui::SummaryKind::Sum, ",0.000")
        .setGroupSummary(ui::SummaryKind::Sum, ",0.000");
    col("DATA_PRODUCAO", "Data Produção", 62, 0);
    col("DATA_VALIDADE", "Data Validade", 62, 0);
    col("VOLUME_CONTAGEM", "Volumes", 48, 1)
        .setFooterSummary(ui::SummaryKind::Sum, ",0")
        .setGroupSummary(ui::SummaryKind::Sum, ",0");
    col("PESO_CONTAGEM", "Peso", 62, 1)
        .setFooterSummary(ui::SummaryKind::Sum, ",0.000")
        .setGroupSummary(ui::SummaryKind::Sum, ",0.000");
    col("DATA_PRODUCAO_CONTAGEM_PALLET", "Data Produção", 62, 1);
    col("DATA_VALIDADE_CONTAGEM_PALLET", "Data Validade", 62, 1);
    col("DATA_CRIACAO", "Data Contagem", 96, 1);
    col("USUARIO_CRIACAO", "Operador", 80, 1);
    col("CODIGO_CAMARA_CONTAGEM", "Código", 38, 1);
    col("CAMARA_CONTAGEM", "Câmara", 68, 1);
    col("CODIGO_ENDERECO_CONTAGEM", "Código", 42, 1);
    col("ENDERECO_CONTAGEM", "Endereço", 68, 1);
    // Read before the column is added, so the count equals the index the new column will get: 17
    // columns, numbered 0 to 16, make this one 17. markButtons needs that index.
    const int check = grid->columnCount();
    grid->addColumn("ATUALIZAR_CONFORME_CONTAGEM", "Contagem", 66).setBand(2).setCheckBox(1, 0);
    // Index 2 is the product description. The query sorts by product code, and in the demo data
    // each code has one description, so the rows of a group are together.
    grid->setGroupColumn(2);
    grid->setGroupFooterVisible(true);
    grid->setFooterVisible(true);
    grid->setEditing(true);
    // Lines whose count differs from the stock are drawn in dark red.
    grid->setRowStyler([grid](int row, bool selected, ui::RowColors& c) {
        // Columns 3 and 7 are the stock and counted volumes; weight is not compared. Pallet 4,
        // with 14 against 13, turns red, while pallet 1, with 11 on both sides, does not, although
        // its weights differ by 0.125. Volumes are whole numbers here, so comparing doubles for
        // equality is exact. Selected rows keep their selection colours.
        if (!selected && grid->value(row, 3).toDouble() != grid->value(row, 7).toDouble())
            c.text = QColor(160, 0, 0);
    });
    grid->setQuery(q);
    grid->expandAll();
    v->addWidget(grid, 1);
    v->addWidget(markButtons(page, grid, check));
    return page;
}

// ---------------------------------------------------------------- count closing

QWidget* countClosingPage()
{
    // Shows the closing by product as a master grid, with the label reads of each product as
    // detail rows beneath it.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(
        toolBar(page,
                {{"SpB_LiberaProximaContagem", "&Liberar Próxima Contagem", "Liberar a próxima contagem", "next"},
                 {"btnFecharInventario", "Finalizar", "Finalizar o inventário", "finish"},
                 {"", "", "", ""},
                 {"B_Sair", "&Sair", "Fechar a janela", "exit"}}));
    // Sorting by caso first puts products without any read, which have caso 1, after the counted
    // ones.
    db::Query* master = openQuery(page, QStringLiteral("select * from g_fechamento order by caso, codigo_produto"));
    db::Query* reads = openQuery(page, QStringLiteral("select * from g_leitura order by codigo_produto, data_leitura"));
    for (const char* f : {"QUANTIDADE_CONTAGEM", "QUANTIDADE_DIFERENCA", "SALDO_QUANTIDADE"})
        master->fieldByName(QString::fromLatin1(f)).displayFormat = QStringLiteral(",00");
    for (const char* f : {"PESO_CONTAGEM", "PESO_DIFERENCA", "SALDO_PESO"})
        master->fieldByName(QString::fromLatin1(f)).displayFormat = QStringLiteral(",#0.00");
    reads->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral(",#0.00");

    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(QStringLiteral("grdFechamento"));
    // The captions are decoded as UTF-8 because of the accents; the field names above are plain
    // ASCII, so Latin-1 is enough there. The fifth band starts without a caption and gets its
    // title through its index, 4, just below.
    for (const char* band : {"Produtos", "Saldo", "Contagem", "Diferença", ""})
        grid->addBand(QString::fromUtf8(band));
    grid->master().band(4).setTitle(QStringLiteral("Crítica"));
    // The check values are strings because atualizar is text in g_fechamento. The check columns of
    // the other pages use the integers 1 and 0, since their columns are integers.
    grid->addColumn("ATUALIZAR", "Atualizar", 60).setBand(0).setCheckBox("1", "0");
    grid->addColumn("CODIGO_PRODUTO", "Produto", 85).setBand(0).setReadOnly(true);
    grid->addColumn("DESCRICAO", "Descrição", 210).setBand(0).setReadOnly(true);
    grid->addColumn("CODIGO_UNIDADE_MEDIDA", "Und.", 40).setBand(0).setReadOnly(true);
    grid->addColumn("SALDO_QUANTIDADE", "Qtde.", 55).setBand(1).setReadOnly(true);
    grid->addColumn("SALDO_PESO", "Peso", 70).setBand(1).setReadOnly(true);
    grid->addColumn("QUANTIDADE_CONTAGEM", "Qtde.", 55).setBand(2).setReadOnly(true);
    grid->addColumn("PESO_CONTAGEM", "Peso", 70).setBand(2).setReadOnly(true);
    grid->addColumn("QUANTIDADE_DIFERENCA", "Qtde.", 55).setBand(3).setReadOnly(true);
    grid->addColumn("PESO_DIFERENCA", "Peso", 70).setBand(3).setReadOnly(true);
    grid->addColumn("CRITICA", "Crítica", 210).setBand(4).setReadOnly(true);
    grid->addColumn("SEQUENCIAL_PRODUTO").setVisible(false);
    grid->addColumn("CASO").setVisible(false);
    // Links the levels by product code: the reads shown under a product are those with the same
    // CODIGO_PRODUTO. Both tables keep it as the same zero-padded text, so 0000004012 matches
    // 0000004012. Columns added to the returned level belong to the detail rows.
    ui::GridLevel& detail = grid->setDetail(reads, {"CODIGO_PRODUTO"}, {"CODIGO_PRODUTO"});
    detail.addColumn("CODBAR", "CodBar", 120);
    detail.addColumn("PESO", "Peso", 60);
    detail.addColumn("DATA_LEITURA", "Data Leitura", 125);
    detail.addColumn("USUARIO_LEITURA", "Usuário", 90);
    detail.addColumn("MAQUINA_LEITURA", "Estação Trabalho", 110);
    detail.addColumn("QUANTIDADE", "Quantidade").setVisible(false);
    grid->setEditing(true);
    grid->setImmediatePost(true);
    grid->setQuery(master);
    // Opens the first product so that the detail level is visible from the start. By the sort
    // order this is 0000004012, which has six reads. It needs the rows, so it follows setQuery.
    grid->setMasterExpanded(0, true);
    v->addWidget(grid, 1);
    // Index 0 is ATUALIZAR, the first column added.
    v->addWidget(markButtons(page, grid, 0));
    return page;
}

// ---------------------------------------------------------------- inconsistencies

QWidget* inconsistencyPage()
{
    // Lists the accounting inconsistencies, newest first. Each demo row has its own date, so the
    // order is fully determined and INV-00001 comes first.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* title = boldLabel(QStringLiteral("Inconsistências encontradas na contabilização"), page);
    v->addWidget(title);
    db::Query* q = openQuery(page, QStringLiteral("select * from g_inconsistencia order by data desc"));
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->addColumn("CODIGO_EMPRESA", "Empresa", 60).setFooterSummary(ui::SummaryKind::Count, "Total:,0");
    grid->addColumn("DATA", "Data", 80);
    grid->addColumn("CHAVE", "Chave", 90);
    grid->addColumn("ESPECIE", "Espécie", 70);
    grid->addColumn("DOCUMENTO", "Documento", 80);
    grid->addColumn("DESCRICAO", "Descrição", 320);
    grid->setAutoWidth(true);
    grid->setFooterVisible(true);
    grid->setQuery(q);
    v->addWidget(grid, 1);
    return page;
}

// ---------------------------------------------------------------- multi-select search

QWidget* searchPage()
{
    // Imitates a product search in which several rows can be ticked, with the mark buttons working
    // on the SEL column.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Pesquisar"), page));
    auto* text = new QComboBox(page);
    text->setEditable(true);
    text->setMinimumWidth(260);
    top->addWidget(text);
    auto* ativos = new QCheckBox(QStringLiteral("Ativos"), page);
    ativos->setChecked(true);
    top->addWidget(ativos);
    top->addWidget(new QCheckBox(QStringLiteral("Inativos"), page));
    top->addStretch(1);
    v->addLayout(top);

    db::Query* q = openQuery(page, QStringLiteral("select * from g_pesquisa order by descricao"));
    auto* grid = new ui::DataGrid(page);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->addColumn("SEL", "", 26).setCheckBox(1, 0);
    grid->addColumn("CODIGO", "Código", 70).setDisplayFormat("0").setReadOnly(true);
    grid->addColumn("DESCRICAO", "Descrição", 260).setReadOnly(true);
    grid->addColumn("UNIDADE", "Unidade", 60).setReadOnly(true);
    // Hidden, but still needed: the row styler reads it as column 4 to choose the text colour.
    grid->addColumn("ATIVO").setVisible(false);
    grid->setEditing(true);
    grid->setRowStyler([grid](int row, bool selected, ui::RowColors& c) {
        if (selected) {
            c.background = QColor(10, 36, 106);
            c.text = Qt::white;
        } else {
            // Active products are black, and any value other than 1 gives red; in the demo data
            // these are ASA and PÉ DE FRANGO. The selected row skips this test, so its white text
            // does not tell whether the product is active.
            c.text = grid->value(row, 4).toInt() == 1 ? QColor(Qt::black) : QColor(Qt::red);
        }
    });
    grid->setQuery(q);
    q->setRow(1);
    v->addWidget(grid, 1);
    v->addWidget(markButtons(page, grid, 0));
    return page;
}

} // namespace

// Builds all the pages at once, in the order listed, which also means that all their queries are
// open on return. Each entry holds a short key, a title and the page. The widgets have no parent
// yet, so the caller has to place them in a parent or delete them.
QList<Page> buildPages()
{
    return {
        {QStringLiteral("controles"), QStringLiteral("Controles"), controlsPage()},
        {QStringLiteral("registro"), QStringLiteral("Inventário"), registerPage()},
        {QStringLiteral("enderecos"), QStringLiteral("Endereços"), addressPage()},
        {QStringLiteral("fechamento"), QStringLiteral("Fechamento por produto"), closingByProductPage()},
        {QStringLiteral("contagem"), QStringLiteral("Fechamento contagem"), countClosingPage()},
        {QStringLiteral("inconsistencias"), QStringLiteral("Inconsistências"), inconsistencyPage()},
        {QStringLiteral("pesquisa"), QStringLiteral("Pesquisa"), searchPage()},
    };
}

} // namespace gallery
