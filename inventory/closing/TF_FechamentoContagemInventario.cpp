/*
 * Runs the window that sets an inventory's count against its stock balance, lets the user mark
 * products, and then finishes the inventory, reopens it or releases the next count. Opening the
 * header query sets the count selector, which drives the two product lists and their readings.
 * Marks go to the database as they are made, not when the inventory is finished. Each transaction
 * that changes the inventory's state first compares the situation read with the header to the
 * stored one. Registra shows the order of calls: construct, prepare the balance, choose the mode,
 * show.
 */
#include "inventory/closing/TF_FechamentoContagemInventario.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "inventory/closing/FechamentoContagemSql.h"
#include "inventory/closing/LinhaFechamento.h"
#include "inventory/common/SaldoEstoque.h"
#include "inventory/common/Traducoes.h"
#include "inventory/register/TelasFechamento.h"
#include "session/ServerRoutines.h"
#include "ui/BusyNote.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace sqlf = inventario::sql::fechamento;

namespace {

const QString Erro = QStringLiteral(".:: Erro ::.");
const QString Confirmacao = QStringLiteral(".:: Confirmação ::.");
const QString Informacao = QStringLiteral(".:: Informação ::.");

// The columns of a list: bands over product, balance, count, difference and
// critique; SEQUENCIAL_PRODUTO and CASO present but hidden.
void montaLista(ui::DataGrid& g)
{
    const int produtos = g.addBand(QStringLiteral("Produtos")).index();
    const int saldo = g.addBand(QStringLiteral("Saldo")).index();
    const int contagem = g.addBand(QStringLiteral("Contagem")).index();
    const int diferenca = g.addBand(QStringLiteral("Diferença")).index();
    const int critica = g.addBand(QString()).index();
    // The only column not set read-only, so with editing switched on for the grid this check box
    // is all the user can change. ModoFinalizar locks it too while the window is in reopening
    // mode.
    g.addColumn(QStringLiteral("ATUALIZAR"), QStringLiteral("Atualizar"), 55).setCheckBox().setBand(produtos);
    g.addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 80).setBand(produtos).setReadOnly(true);
    g.addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 260).setBand(produtos).setReadOnly(true);
    g.addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("Und."), 40)
        .setBand(produtos)
        .setReadOnly(true);
    g.addColumn(QStringLiteral("SALDO_QUANTIDADE"), QStringLiteral("Qtde."), 70).setBand(saldo).setReadOnly(true);
    g.addColumn(QStringLiteral("SALDO_PESO"), QStringLiteral("Peso"), 80).setBand(saldo).setReadOnly(true);
    g.addColumn(QStringLiteral("QUANTIDADE_CONTAGEM"), QStringLiteral("Qtde."), 70).setBand(contagem).setReadOnly(true);
    g.addColumn(QStringLiteral("PESO_CONTAGEM"), QStringLiteral("Peso"), 80).setBand(contagem).setReadOnly(true);
    g.addColumn(QStringLiteral("QUANTIDADE_DIFERENCA"), QStringLiteral("Qtde."), 70)
        .setBand(diferenca)
        .setReadOnly(true);
    g.addColumn(QStringLiteral("PESO_DIFERENCA"), QStringLiteral("Peso"), 80).setBand(diferenca).setReadOnly(true);
    // Wide enough for the longest critique in the grid's font.
    const int larguraCritica =
        g.fontMetrics().horizontalAdvance(QStringLiteral("(003) Lido código EAN de produto com unidade de medida peso"))
        + 2 * g.fontMetrics().averageCharWidth();
    // The column is never narrower than 260: a critique measuring 400 with an average character of
    // 7 gives 414, while one measuring 200 gives 214 and the 260 stands.
    g.addColumn(QStringLiteral("CRITICA"), QStringLiteral("Crítica"), std::max(260, larguraCritica))
        .setBand(critica)
        .setReadOnly(true);
    // The handlers read this value and CASO from the query's fields, not from the grid, so hiding
    // the two columns does not affect how marks are stored.
    g.addColumn(QStringLiteral("SEQUENCIAL_PRODUTO"), QStringLiteral("Sequencial"), 60)
        .setVisible(false)
        .setReadOnly(true);
    g.addColumn(QStringLiteral("CASO"), QStringLiteral("Caso"), 30).setVisible(false).setReadOnly(true);
}

void montaLeituras(ui::DataGrid& g, db::Query* leituras)
{
    // The readings hang under the product line with the same CODIGO_PRODUTO. The detail query gets
    // no product parameter, so it loads the readings of the whole count and this pair of key
    // fields does the matching; both queries must return the field.
    ui::GridLevel& d = g.setDetail(leituras, {QStringLiteral("CODIGO_PRODUTO")}, {QStringLiteral("CODIGO_PRODUTO")});
    d.addColumn(QStringLiteral("CODBAR"), QStringLiteral("CodBar"), 200);
    d.addColumn(QStringLiteral("PESO"), QStringLiteral("Peso"), 80);
    d.addColumn(QStringLiteral("DATA_LEITURA"), QStringLiteral("Data Leitura"), 130);
    d.addColumn(QStringLiteral("USUARIO_LEITURA"), QStringLiteral("Usuário"), 110);
    d.addColumn(QStringLiteral("MAQUINA_LEITURA"), QStringLiteral("Estação Trabalho"), 130);
    d.addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 70).setVisible(false);
}

// Called from afterOpen, because the formats are set on the fields of the opened result.
// Quantities show no decimals and weights show two.
void formatosLista(db::Query& q)
{
    for (const char* n : {"QUANTIDADE_CONTAGEM", "QUANTIDADE_DIFERENCA", "SALDO_QUANTIDADE"})
        q.fieldByName(QString::fromLatin1(n)).displayFormat = QStringLiteral(",0"); // plain integers, "2" not "02"
    for (const char* n : {"PESO_CONTAGEM", "PESO_DIFERENCA", "SALDO_PESO"})
        q.fieldByName(QString::fromLatin1(n)).displayFormat = QStringLiteral(",#0.00");
}

} // namespace

// Everything is built before the header query is opened near the end, because its afterOpen
// handler reaches the selector and the buttons. The lists stay closed during construction:
// AbreConsultas returns until FormShow has set m_mostrado.
TF_FechamentoContagemInventario::TF_FechamentoContagemInventario(QWidget* pOwner, double pIdInventario)
    : TF_Single_Form5(pOwner)
    , m_idInventario(pIdInventario)
{
    setObjectName(QStringLiteral("F_FechamentoContagemInventario"));
    setWindowTitle(QStringLiteral("Fechamento Contagem Inventário"));

    SpB_LiberaProximaContagem =
        addToolButton(QStringLiteral("SpB_LiberaProximaContagem"), QStringLiteral("&Liberar Próxima Contagem"),
                      QStringLiteral("Liberar a próxima contagem"), QStringLiteral("next"), B_Sair);
    btnFecharInventario = addToolButton(QStringLiteral("btnFecharInventario"), QStringLiteral("Finalizar"),
                                        QStringLiteral("Finalizar o inventário"), QStringLiteral("ok"), B_Sair);
    btnReabrirInventario = addToolButton(QStringLiteral("btnReabrirInventario"), QStringLiteral("&Reabrir"),
                                         QStringLiteral("Reabrir o inventário"), QStringLiteral("undo"), B_Sair);
    // Both start hidden and ModoFinalizar shows exactly one of them, so the window offers neither
    // action until that method has been called.
    btnFecharInventario->setVisible(false);
    btnReabrirInventario->setVisible(false);
    ui::connectGuarded(SpB_LiberaProximaContagem, &QToolButton::clicked, this,
                       [this] { SpB_LiberaProximaContagemClick(); });
    ui::connectGuarded(btnFecharInventario, &QToolButton::clicked, this, [this] { btnFecharInventarioClick(); });
    ui::connectGuarded(btnReabrirInventario, &QToolButton::clicked, this, [this] { btnReabrirInventarioClick(); });

    // Queries ----------------------------------------------------------------
    qryInventario = inventario::consultaSessao(this, QStringLiteral("qryInventario"), sqlf::qryInventario());
    updInventario = sqlf::updInventario();
    qryInventario->setUpdateObject(&updInventario);
    // With cached updates a posted header row stays in memory until applyUpdates, which lets
    // mudaSituacao write it inside its own transaction and drop it with cancelUpdates on failure.
    qryInventario->setCachedUpdates(true);
    qryInventario->afterOpen = [this] { qryInventarioAfterOpen(); };
    qryFechamento = inventario::consultaSessao(this, QStringLiteral("qryFechamento"), sqlf::qryFechamento());
    qryFechamentoFalhas =
        inventario::consultaSessao(this, QStringLiteral("qryFechamentoFalhas"), sqlf::qryFechamentoFalhas());
    qryFechamentoItem =
        inventario::consultaSessao(this, QStringLiteral("qryFechamentoItem"), sqlf::qryFechamentoItem());
    qryFechamentoItemFalhas =
        inventario::consultaSessao(this, QStringLiteral("qryFechamentoItemFalhas"), sqlf::qryFechamentoItemFalhas());
    qryExec = inventario::consultaSessao(this, QStringLiteral("qryExec"), QString());
    Q_PreparaDados =
        inventario::consultaSessao(this, QStringLiteral("Q_PreparaDados"), inventario::sql::preparaDados());
    for (db::Query* q : {qryFechamento, qryFechamentoFalhas}) {
        // The lambda copies the pointer q, so each query keeps its own after the loop ends.
        // Parameters are filled at every open, which is why AbreConsultas only has to close and
        // reopen to follow the selector.
        q->beforeOpen = [this, q] { mastersBeforeOpen(*q); };
        q->afterOpen = [q] { formatosLista(*q); };
    }
    for (db::Query* q : {qryFechamentoItem, qryFechamentoItemFalhas}) {
        q->beforeOpen = [this, q] { detailsBeforeOpen(*q); };
        q->afterOpen = [q] { q->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral(",#0.00"); };
    }
    dsInventario = new ui::DataSource(qryInventario, this);
    dsFechamento = new ui::DataSource(qryFechamento, this);
    dsFechamentoFalhas = new ui::DataSource(qryFechamentoFalhas, this);
    dsFechamentoItem = new ui::DataSource(qryFechamentoItem, this);
    dsFechamentoItemFalhas = new ui::DataSource(qryFechamentoItemFalhas, this);

    // Header line: inventory, storeroom, count, mark buttons -----------------
    const inventario::LinhaFechamento cabecalho = inventario::linhaFechamento(clientArea(), 60);
    QWidget* topo = cabecalho.widget;
    QHBoxLayout* linha = cabecalho.layout;
    Lbl_Inventario = cabecalho.inventario;
    Lbl_Almoxarifado = cabecalho.almoxarifado;
    SpinEditContagem = cabecalho.contagem;
    // Two signals with separate jobs: valueChanged reloads the lists for the new count, while
    // editingFinished only repairs text that is no usable number when the user leaves the field.
    ui::connectGuarded(SpinEditContagem, &QSpinBox::valueChanged, this, [this](int) { SpinEditContagemChange(); });
    ui::connectGuarded(SpinEditContagem, &QSpinBox::editingFinished, this, [this] { SpinEditContagemExit(); });
    linha->addStretch(1);
    pmlbuttonsSaida = new QFrame(topo);
    pmlbuttonsSaida->setObjectName(QStringLiteral("pmlbuttonsSaida"));
    auto* botoes = new QHBoxLayout(pmlbuttonsSaida);
    botoes->setContentsMargins(0, 0, 0, 0);
    b_SelecionarTodosEtqOV = new QPushButton(QStringLiteral("Marcar todas"), pmlbuttonsSaida);
    b_SelecionarTodosEtqOV->setObjectName(QStringLiteral("b_SelecionarTodosEtqOV"));
    b_DesmarcarTodosEtqOv = new QPushButton(QStringLiteral("Desmarcar todas"), pmlbuttonsSaida);
    b_DesmarcarTodosEtqOv->setObjectName(QStringLiteral("b_DesmarcarTodosEtqOv"));
    b_InverterSelecaoEtqOV = new QPushButton(QStringLiteral("Inverter"), pmlbuttonsSaida);
    b_InverterSelecaoEtqOV->setObjectName(QStringLiteral("b_InverterSelecaoEtqOV"));
    for (QPushButton* b : {b_SelecionarTodosEtqOV, b_DesmarcarTodosEtqOv, b_InverterSelecaoEtqOV}) {
        // In a dialog, push buttons are auto-default unless told otherwise, so Enter could press
        // one of these and rewrite the marks of all displayed lines.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    ui::connectGuarded(b_SelecionarTodosEtqOV, &QPushButton::clicked, this, [this] { b_SelecionarTodosEtqOVClick(); });
    ui::connectGuarded(b_DesmarcarTodosEtqOv, &QPushButton::clicked, this, [this] { b_DesmarcarTodosEtqOvClick(); });
    ui::connectGuarded(b_InverterSelecaoEtqOV, &QPushButton::clicked, this, [this] { b_InverterSelecaoEtqOVClick(); });
    linha->addWidget(pmlbuttonsSaida);

    // The two lists -----------------------------------------------------------
    Splitter = new QSplitter(Qt::Vertical, clientArea());
    grdFechamento = new ui::DataGrid(Splitter);
    grdFechamento->setObjectName(QStringLiteral("grdFechamento"));
    grdFechamento->setDataSource(dsFechamento);
    montaLista(*grdFechamento);
    montaLeituras(*grdFechamento, qryFechamentoItem);
    // Columns keep their widths (the critique whole); the grid scrolls sideways.
    grdFechamento->setAutoWidth(false);
    // AtualizarChange reads the new mark back from the query, not from the grid, so a tick has to
    // reach the dataset without the user leaving the row first.
    grdFechamento->setImmediatePost(true);
    grdFechamento->setEditing(true);
    ui::connectGuarded(grdFechamento, &ui::DataGrid::valueChanged, this, [this](int column, int) {
        if (grdFechamento->column(column).fieldName() == QLatin1String("ATUALIZAR"))
            AtualizarChange();
    });
    cxGrid1 = new ui::DataGrid(Splitter);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSource(dsFechamentoFalhas);
    montaLista(*cxGrid1);
    // Marks are made in the upper list only; MarcaTodos likewise works on qryFechamento and
    // grdFechamento alone.
    cxGrid1->columnByField(QStringLiteral("ATUALIZAR"))->setVisible(false);
    cxGrid1->setAutoWidth(false);
    montaLeituras(*cxGrid1, qryFechamentoItemFalhas);
    ui::connectGuarded(cxGrid1, &ui::DataGrid::valueChanged, this, [this](int column, int) {
        if (cxGrid1->column(column).fieldName() == QLatin1String("ATUALIZAR"))
            AtualizarChange();
    });
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(topo);
    layout->addWidget(Splitter, 1);
    setClientSize(1100, 640);
    FormCreate();
    // Comes after the widgets, columns and queries have been created and named, since the
    // translation looks them up by name.
    inventario::traduzJanela(this);

    qryInventario->paramByName(QStringLiteral("id_inventario")).setAsFloat(pIdInventario);
    qryInventario->open();
    grdFechamento->expandAll();
}

TF_FechamentoContagemInventario::~TF_FechamentoContagemInventario() = default;

// True is the finishing mode: Finalizar is shown and marks can be edited. False is the reopening
// mode: Reabrir is shown, and both the check box column and the three mark buttons are locked.
void TF_FechamentoContagemInventario::ModoFinalizar(bool finalizar)
{
    btnFecharInventario->setVisible(finalizar);
    btnReabrirInventario->setVisible(!finalizar);
    grdFechamento->columnByField(QStringLiteral("ATUALIZAR"))->setReadOnly(!finalizar);
    pmlbuttonsSaida->setEnabled(finalizar);
    // Must be set before habilitaBotoes, which reads it to decide on the release button; in the
    // other order that button would follow the previous mode.
    m_finalizar = finalizar;
    habilitaBotoes();
}

// Has to run before the lists are first opened, and again after a reopening, when the stock
// entries of the finished inventory have been removed. It takes its values as arguments, so the
// caller decides which header row they come from.
void TF_FechamentoContagemInventario::PreparaDados(const QDate& data, double codigoAlmoxarifado, double codigoEmpresa)
{
    inventario::preparaSaldo(*Q_PreparaDados, data, codigoAlmoxarifado, codigoEmpresa);
}

void TF_FechamentoContagemInventario::qryInventarioAfterOpen()
{
    // The -1 marks a header that returned no row. It cannot pass for situation 1, which
    // habilitaBotoes requires for a release, nor for the 2 that a finished inventory gets.
    m_situacaoLida = qryInventario->isEmpty()
        ? -1
        : static_cast<int>(qryInventario->fieldByName(QStringLiteral("SITUACAO")).asInteger());
    V_NumeroContagem =
        static_cast<int>(qryInventario->fieldByName(QStringLiteral("NUMERO_CONTAGEM_LIBERADA")).asInteger());
    // preparaSeletor keeps the selector silent, so the refresh that a changed value would normally
    // start is called by hand on the next line. Without it the lists would keep the previous
    // contents after the header is reopened.
    inventario::preparaSeletor(*SpinEditContagem, V_NumeroContagem);
    SpinEditContagemChange();
}

void TF_FechamentoContagemInventario::mastersBeforeOpen(db::Query& q)
{
    // The inventory and company come from the header's current row and the count from the
    // selector, so qryInventario must be open before any list is. With the selector moved from 2
    // to 1, the next open reads count 1.
    q.paramByName(QStringLiteral("id_inventario"))
        .setAsFloat(qryInventario->fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
    q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(SpinEditContagem->value());
    q.paramByName(QStringLiteral("codigo_empresa"))
        .setAsFloat(qryInventario->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
}

// The readings take the same three parameters as the lists, so lines and readings always belong to
// the same inventory and count.
void TF_FechamentoContagemInventario::detailsBeforeOpen(db::Query& q)
{
    mastersBeforeOpen(q);
}

void TF_FechamentoContagemInventario::FormShow()
{
    TF_Single_Form5::FormShow();
    // Set before AbreConsultas, which would otherwise return at once and leave the four queries
    // closed.
    m_mostrado = true;
    AbreConsultas();
    Lbl_Inventario->setText(core::floatToStr(qryInventario->fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat()));
    Lbl_Almoxarifado->setText(qryInventario->fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString());
}

void TF_FechamentoContagemInventario::AbreConsultas()
{
    // Opened for the first time when shown: the balance is prepared by then.
    if (!m_mostrado)
        return;
    // Each query is closed first because only a fresh open runs beforeOpen and picks up the
    // current count. Lists and readings are reloaded together, so that no line shows the readings
    // of another count.
    for (db::Query* q : {qryFechamento, qryFechamentoItem, qryFechamentoFalhas, qryFechamentoItemFalhas}) {
        q->close();
        q->open();
    }
    grdFechamento->expandAll();
}

void TF_FechamentoContagemInventario::SpinEditContagemChange()
{
    AbreConsultas();
    habilitaBotoes();
}

// A next count is released only while finishing a started inventory.
void TF_FechamentoContagemInventario::habilitaBotoes()
{
    const int n = SpinEditContagem->value();
    // A closed header counts as 0, which is not above a released count of 0 or more, so the
    // release button stays off.
    const int nc = qryInventario->isActive()
        ? static_cast<int>(qryInventario->fieldByName(QStringLiteral("NUMERO_CONTAGEM")).asInteger())
        : 0;
    // With 2 counts released and NUMERO_CONTAGEM 3, a release is possible while count 2 is shown.
    // It is refused while count 1 is shown, and also when NUMERO_CONTAGEM is 2, since no further
    // count is left to release.
    SpB_LiberaProximaContagem->setEnabled(m_finalizar && m_situacaoLida == 1 && n >= V_NumeroContagem
                                          && nc > V_NumeroContagem);
    // Both actions pass the selector's number to their database routine, so they are offered only
    // while the latest released count is shown: with 2 released, showing count 1 turns both off.
    btnFecharInventario->setEnabled(n >= V_NumeroContagem);
    btnReabrirInventario->setEnabled(n >= V_NumeroContagem);
}

void TF_FechamentoContagemInventario::SpinEditContagemExit()
{
    // The typed text can be empty or unfinished; strToIntDef turns that into 0, which is below the
    // minimum of 1, so the selector goes back to count 1.
    if (core::strToIntDef(SpinEditContagem->cleanText(), 0) < SpinEditContagem->minimum())
        SpinEditContagem->setValue(SpinEditContagem->minimum());
}

void TF_FechamentoContagemInventario::GravaAtualizar(const QString& produto, int valor)
{
    bool ok = false;
    // The whole trimmed text must be an integer: " 12 " gives 12, while "12a" or an empty text
    // throws before any statement is run, so no other product can be marked by mistake.
    const qlonglong sequencial = produto.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(("'" + produto + "' não é um valor inteiro válido").toStdString());
    qryExec->close();
    qryExec->setSql(sqlf::gravaAtualizar());
    qryExec->paramByName(QStringLiteral("atualizar")).setAsInteger(valor);
    qryExec->paramByName(QStringLiteral("id_inventario"))
        .setAsFloat(qryInventario->fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
    qryExec->paramByName(QStringLiteral("sequencial_produto")).setAsInteger(sequencial);
    qryExec->execSQL();
}

void TF_FechamentoContagemInventario::AtualizarChange()
{
    db::Query& q = *qryFechamento;
    // Without a current row there is no product to store a mark for.
    if (!q.isActive() || q.isEmpty())
        return;
    const QString produto = q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asString();
    const QString atualizar = q.fieldByName(QStringLiteral("ATUALIZAR")).asString();
    const QString caso = q.fieldByName(QStringLiteral("CASO")).asString();
    // Only lines whose CASO is 0 or 1 have a mark stored; for any other value nothing is written.
    // The mark becomes 1 for the text "1" and 0 for every other text, the empty one included.
    if (caso == QLatin1String("0") || caso == QLatin1String("1"))
        GravaAtualizar(produto, atualizar.toUpper() == QLatin1String("1") ? 1 : 0);
}

// All displayed lines in one statement: one pair of arrays, bound.
void TF_FechamentoContagemInventario::MarcaTodos(int modo)
{
    db::Query& q = *qryFechamento;
    if (!q.isActive())
        return;
    const int seq = q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).index();
    const int atu = q.fieldByName(QStringLiteral("ATUALIZAR")).index();
    QStringList produtos;
    QStringList valores;
    // The rows come from the grid, not from the query, so lines the grid is not displaying keep
    // their marks.
    for (int row : grdFechamento->displayedRows()) {
        // A line without a product number is skipped; toLongLong would turn it into product 0.
        const QVariant p = q.valueAt(row, seq);
        if (p.isNull() || p.toString().isEmpty())
            continue;
        // Modes 0 and 1 are written as they are, to clear or set every line. Mode 2 inverts line
        // by line: a line holding 1 gets 0, and a line holding anything else gets 1.
        int valor = modo;
        if (modo == 2)
            valor = q.valueAt(row, atu).toString().toUpper() == QLatin1String("1") ? 0 : 1;
        produtos << QString::number(p.toLongLong());
        valores << QString::number(valor);
    }
    if (!produtos.isEmpty()) {
        qryExec->close();
        qryExec->setSql(QStringLiteral(
            "UPDATE orvex_pcp.inventario_produto ip SET atualizar = v.atualizar"
            "  FROM unnest(cast(:produtos AS numeric[]), cast(:valores AS numeric[])) v(sequencial_produto, atualizar)"
            " WHERE ip.id_inventario = cast(:id_inventario AS numeric) AND ip.sequencial_produto = v.sequencial_produto"));
        // Both arrays are sent as PostgreSQL array text and unnest pairs them by position, so the
        // two lists must grow together. Marking products 15 and 27 sends {15,27} and {1,1}.
        qryExec->paramByName(QStringLiteral("produtos"))
            .setAsString(QLatin1Char('{') + produtos.join(QLatin1Char(',')) + QLatin1Char('}'));
        qryExec->paramByName(QStringLiteral("valores"))
            .setAsString(QLatin1Char('{') + valores.join(QLatin1Char(',')) + QLatin1Char('}'));
        qryExec->paramByName(QStringLiteral("id_inventario")).setAsFloat(m_idInventario);
        qryExec->execSQL();
    }
    // The statement changes the table behind the open result, so the list is read again to show
    // the stored marks. This also happens when no line was collected.
    q.close();
    q.open();
    grdFechamento->expandAll();
}

// Writes the control row of the count after the one on display: with the selector at 2, count 3 is
// released. It opens no transaction of its own; the caller provides one and has already checked
// the situation. Date and time come from the server, not from the workstation.
void TF_FechamentoContagemInventario::InsereControleContagem()
{
    qryExec->close();
    qryExec->setSql(sqlf::insereControleContagem());
    qryExec->paramByName(QStringLiteral("p_id_inventario")).setAsFloat(m_idInventario);
    qryExec->paramByName(QStringLiteral("p_numero_contagem_liberada")).setAsInteger(SpinEditContagem->value() + 1);
    qryExec->paramByName(QStringLiteral("p_data_liberacao")).setAsDateTime(DataHoraServidor());
    qryExec->paramByName(QStringLiteral("p_usuario_liberacao")).setAsString(UsuarioOracle().toUpper());
    qryExec->paramByName(QStringLiteral("p_reenderecar")).setAsInteger(0);
    qryExec->execSQL();
}

// Throws unless the stored situation still equals the one this window read. If the window read 1
// and another user has finished the inventory since, the stored 2 does not match. A header row
// that no longer exists counts as a mismatch as well. Callers run it first inside their
// transaction, so the exception leaves before anything is written.
void TF_FechamentoContagemInventario::confereSituacao()
{
    qryExec->close();
    qryExec->setSql(sqlf::situacaoGuardada());
    qryExec->paramByName(QStringLiteral("id_inventario")).setAsFloat(m_idInventario);
    qryExec->open();
    const bool igual = !qryExec->isEmpty() && qryExec->field(0).asInteger() == m_situacaoLida;
    qryExec->close();
    if (!igual)
        throw std::runtime_error(
            QStringLiteral("Atenção! A situação deste inventário foi alterada por outro usuário "
                           "enquanto esta tela estava aberta. Nada foi gravado; feche a tela e confira a "
                           "situação atual.")
                .toStdString());
}

void TF_FechamentoContagemInventario::SpB_LiberaProximaContagemClick()
{
    if (ui::interaction().messageBox(QStringLiteral("Deseja realizar a liberação para a próxima contagem  ?"),
                                     Confirmacao, ui::MsgIcon::Information, ui::MsgButtons::YesNo, this)
        != ui::mrYes)
        return;
    try {
        // Check and insert share one transaction. If either throws, tx is destroyed without a
        // commit before the handler shows the message, and the window stays open.
        db::Transaction tx(*qryInventario->database(), db::Transaction::FinishOpen);
        confereSituacao();
        InsereControleContagem();
        tx.commit();
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), Erro, ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
        return;
    }
    // The window closes after a release because its header, selector limit and buttons still
    // reflect the previous released count.
    done(ui::mrOk);
}

// The shared path of finishing and reopening: the header's situation and end date and the stock
// routine are committed together or not at all. It returns false after showing the error itself,
// so callers only have to stop. The routine must take the parameters id_inventario and
// numero_contagem.
bool TF_FechamentoContagemInventario::mudaSituacao(int situacao, const QDateTime& fim, const QString& rotina,
                                                   const QString& passo)
{
    db::Query& cab = *qryInventario;
    try {
        ui::BusyNote nota(this, passo);
        db::Transaction tx(*cab.database(), db::Transaction::FinishOpen);
        confereSituacao();
        // A row already in edit or insert state is used as it is; otherwise edit must come first,
        // since the fields are assigned next.
        if (cab.state() != db::Query::State::Edit && cab.state() != db::Query::State::Insert)
            cab.edit();
        cab.fieldByName(QStringLiteral("SITUACAO")).setAsInteger(situacao);
        // An invalid fim is stored as null, which is how reopening clears the end date.
        cab.fieldByName(QStringLiteral("DATA_FIM_CONTAGEM")).setValue(fim.isValid() ? QVariant(fim) : QVariant());
        cab.post();
        // Sends the posted row to the database within the transaction, so the routine run next
        // already sees the new situation.
        cab.applyUpdates();
        qryExec->setSql(rotina);
        qryExec->paramByName(QStringLiteral("id_inventario")).setAsFloat(m_idInventario);
        qryExec->paramByName(QStringLiteral("numero_contagem")).setAsInteger(SpinEditContagem->value());
        qryExec->execSQL();
        tx.commit();
        // The cached change is dropped only after the commit has succeeded; until then it is still
        // there for cancelUpdates to undo.
        cab.commitUpdates();
        // Brings the remembered situation in line with the stored one. Without this, the next
        // confereSituacao in the same window would report a change by another user.
        m_situacaoLida = situacao;
        return true;
    } catch (const std::exception& e) {
        // The transaction is rolled back by now; the header shows what is stored.
        if (cab.state() == db::Query::State::Edit)
            cab.cancel();
        // Cancelling the edit covers a failure before post; this covers a row already posted to
        // the cache. Together they restore the header's former values.
        cab.cancelUpdates();
        ui::interaction().messageBox(QString::fromUtf8(e.what()), Erro, ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
        return false;
    }
}

void TF_FechamentoContagemInventario::btnFecharInventarioClick()
{
    const db::Query& cab = *qryInventario;
    const double totalQtde = qryFechamento->isActive() && !qryFechamento->isEmpty()
        ? qryFechamento->fieldByName(QStringLiteral("TOTAL_DIFERENCA_QTDE")).asFloat()
        : 0;
    const double totalPeso = qryFechamento->isActive() && !qryFechamento->isEmpty()
        ? qryFechamento->fieldByName(QStringLiteral("TOTA_DIFERENCA_PESO")).asFloat()
        : 0;
    const qlonglong nc = cab.fieldByName(QStringLiteral("NUMERO_CONTAGEM")).asInteger();
    const qlonglong ultima = cab.fieldByName(QStringLiteral("ULTIMA_CONTAGEM")).asInteger();
    // Finishing is refused while a difference remains and a planned count has not been made. With
    // NUMERO_CONTAGEM 3 and ULTIMA_CONTAGEM 2, the message names count 3; with both at 3 the check
    // passes, whatever the difference. An empty or closed list gives totals of 0 and passes too.
    if ((totalQtde != 0 || totalPeso != 0) && nc > ultima) {
        ui::interaction().messageDlg(QStringLiteral("ATENÇÃO! Existem produtos que não foi realizado a ")
                                         + QString::number(ultima + 1)
                                         + QStringLiteral("ª contagem!. Por favor verifique!"),
                                     ui::DlgType::Warning, ui::mbOk, this);
        core::abort();
    }
    const QDate hoje = DataHoraServidor().date();
    const QDate base = cab.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).asDate();
    // The comparison uses the server's date. A base date of today is accepted, and so is a missing
    // one, because isValid is false for it.
    if (base.isValid() && base > hoje) {
        ui::interaction().messageDlg(
            QStringLiteral("Atenção! Não é possível finalizar o Inventário pois a Data Base do "
                           "Estoque é maior que ")
                + core::dateToStr(hoje) + QLatin1Char('.'),
            ui::DlgType::Error, ui::mbOk, this);
        core::abort();
    }
    if (ui::interaction().messageDlg(QStringLiteral("O saldo de estoque dos produtos selecionados serão atualizados "
                                                    "conforme a contagem realizada.\r\nConfirma?"),
                                     ui::DlgType::Confirmation, ui::mbYes | ui::mbNo, this)
        != ui::mrYes)
        return;
    if (!mudaSituacao(2, DataHoraServidor(), sqlf::finalizaCodbar(),
                      QStringLiteral("Finalizando o inventário: ajustando o estoque dos produtos marcados ...")))
        return;
    ui::interaction().messageBox(QStringLiteral("Finalizado com sucesso o processo de Contagem do Inventário!"),
                                 Informacao, ui::MsgIcon::Information, ui::MsgButtons::Ok, this);
    done(ui::mrOk);
}

void TF_FechamentoContagemInventario::btnReabrirInventarioClick()
{
    if (ui::interaction().messageBox(
            QStringLiteral("Deseja desfazer a finalização da contagem de Produtos?\r\rObs: \"Os lançamentos de estoque "
                           "serão excluídos e o saldo voltará ao que era antes\".\rEste processo poderá demorar alguns "
                           "minutos ..."),
            Confirmacao, ui::MsgIcon::Information, ui::MsgButtons::YesNo, this)
        == ui::mrNo)
        return;
    // Situation 1 makes the inventory a started one again, and the invalid QDateTime empties its
    // end date.
    if (!mudaSituacao(1, QDateTime(), sqlf::desfazFinalizacao(),
                      QStringLiteral("Reabrindo o inventário: excluindo os lançamentos de estoque ...")))
        return;
    ui::interaction().messageBox(QStringLiteral("Reaberto com sucesso o processo de Contagem dos Produtos!"),
                                 Informacao, ui::MsgIcon::Information, ui::MsgButtons::Ok, this);
    try {
        // From here on the reopening is already committed, so an error below is only reported and
        // does not undo it. The window stays open in finishing mode, whereas finishing closes it.
        ModoFinalizar(true);
        db::Query& cab = *qryInventario;
        ui::BusyNote nota(this, QStringLiteral("Recalculando o saldo de estoque ..."));
        // The balance is recalculated before the header is closed, because the arguments are read
        // from its current row.
        PreparaDados(cab.fieldByName(QStringLiteral("DATA")).asDate(),
                     cab.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(),
                     cab.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        // Reopening the header runs qryInventarioAfterOpen, which resets the selector and reloads
        // all four queries, now against the recalculated balance.
        cab.close();
        cab.open();
    } catch (const std::exception& e) {
        ui::interaction().messageBox(QString::fromUtf8(e.what()), Erro, ui::MsgIcon::Error, ui::MsgButtons::Ok, this);
    }
}

// ---------------------------------------------------------------- opener

void TF_FechamentoContagemInventario::Registra()
{
    // Stores the function through which the register opens this window, so Registra must run
    // before the register asks for it. The argument reabrir selects the mode.
    telasFechamento().contagem = [](QWidget* janela, const db::Query& cabecalho, bool reabrir) {
        // The window gets no owner, so the unique_ptr alone destroys it, once showModal has
        // returned.
        auto tela = std::make_unique<TF_FechamentoContagemInventario>(
            nullptr, cabecalho.fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
        {
            // The inner block ends the busy note before the window appears. The balance is
            // prepared here because showing the window opens the lists that read it.
            ui::BusyNote nota(janela, QStringLiteral("Preparando o saldo de estoque ..."));
            tela->PreparaDados(cabecalho.fieldByName(QStringLiteral("DATA")).asDate(),
                               cabecalho.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(),
                               cabecalho.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        }
        tela->ModoFinalizar(!reabrir);
        tela->setWindowState(tela->windowState() | Qt::WindowMaximized);
        ui::interaction().showModal(tela.get());
    };
}
