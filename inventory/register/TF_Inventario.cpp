/*
 * Lists the inventory headers of the chosen company and hands each change of them to the detail
 * form, which works on the same MainTable row. Every filter click, company choice and showing of
 * the form ends in B_LocalizaClick, which closes and reopens MainTable; its before-open handler
 * then writes the filters into the query. The same search reads utiliza_data_base, which later
 * decides the defaults of a new header, its validation and a row of the detail form. Whether a
 * header may be deleted follows the current row and is worked out again after each scroll, post,
 * delete and cancel.
 */
#include "inventory/register/TF_Inventario.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Query.h"
#include "db/SqlText.h"
#include "inventory/common/Traducoes.h"
#include "inventory/register/InventarioSql.h"
#include "inventory/register/TF_InventarioDetalhe.h"
#include "inventory/register/ValidacaoCabecalho.h"
#include "session/ServerRoutines.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TF_Inventario* F_Inventario = nullptr;

namespace {

// Text of situation 0, written by hand into a new row, which has not come from the query yet.
const QString SituacaoPendente = QStringLiteral("Pendente");

} // namespace

// The order matters: FormCreate uses the combo, the queries and MainTable's handlers that
// buildControls sets up, and the translation comes last so that it finds all the controls in
// place.
TF_Inventario::TF_Inventario(QWidget* parent)
    : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_Inventario"));
    setWindowTitle(QStringLiteral("Inventário"));
    resize(927, 563);
    buildControls();
    FormCreate();
    inventario::traduzJanela(this);
}

TF_Inventario::~TF_Inventario()
{
    // The detail form edits MainTable: it goes first.
    delete F_InventarioDetalhe;
    // MainTableBeforePost tests this pointer before it moves the focus to the detail form, so it
    // must not keep the old address.
    F_InventarioDetalhe = nullptr;
    // These handlers capture this form. MainTable belongs to the base class and outlives this
    // body, so without the resets an event fired while the base is being destroyed would call into
    // a form that is already gone.
    MainTable->beforeOpen = nullptr;
    MainTable->afterScroll = nullptr;
    MainTable->beforePost = nullptr;
    MainTable->beforeDelete = nullptr;
    MainTable->afterInsert = nullptr;
    MainTable->afterCancel = nullptr;
    // A newer register may have taken the global over; destroying an older one must leave that
    // pointer alone.
    if (F_Inventario == this)
        F_Inventario = nullptr;
}

// Creates the queries, the filter bar and the grid, and wires their events. Nothing is opened
// here: FormCreate opens the companies, and B_LocalizaClick the headers.
void TF_Inventario::buildControls()
{
    MainTable->setSql(inventario::sql::MainTable());
    UPD_MainTable = inventario::sql::UPD_MainTable();
    MainTable->beforeOpen = [this] { MainTableBeforeOpen(); };
    MainTable->afterInsert = [this] { MainTableAfterInsert(); };
    MainTable->beforePost = [this] { MainTableBeforePost(); };
    MainTable->beforeDelete = [this] { MainTableBeforeDelete(); };
    MainTable->afterScroll = [this] { MainTableAfterScroll(); };
    // An abandoned new header gives the row it came from back without a
    // scroll: deleting follows that row again.
    MainTable->afterCancel = [this] { MainTableAfterScroll(); };

    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Empresa->setSql(inventario::sql::Q_Empresa());
    DS_Empresa = new ui::DataSource(Q_Empresa, this);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));

    Q_PARAMETROS = new db::Query(this);
    Q_PARAMETROS->setObjectName(QStringLiteral("Q_PARAMETROS"));
    Q_PARAMETROS->setDatabaseName(QStringLiteral("Data_Base"));
    Q_PARAMETROS->setSql(inventario::sql::Q_PARAMETROS());
    // The company parameter is filled in at each opening, so closing and reopening the query is
    // enough to follow a change in the combo.
    Q_PARAMETROS->beforeOpen = [this] { Q_PARAMETROSBeforeOpen(); };

    // Company and situation filters under the tool bar.
    Pnl_Top = new QFrame(clientArea());
    Pnl_Top->setObjectName(QStringLiteral("Pnl_Top"));
    Pnl_Top->setFixedHeight(55);
    auto* top = new QHBoxLayout(Pnl_Top);
    top->setContentsMargins(8, 4, 8, 4);
    top->setSpacing(6);
    Label5 = new QLabel(QStringLiteral("Empresa"), Pnl_Top);
    Label5->setObjectName(QStringLiteral("Label5"));
    ComboEmpresa = new ui::DbLookupCombo(Pnl_Top);
    ComboEmpresa->setObjectName(QStringLiteral("ComboEmpresa"));
    ComboEmpresa->setListSource(DS_Empresa);
    ComboEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    ComboEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    ComboEmpresa->setMinimumWidth(320);
    Label5->setBuddy(ComboEmpresa);
    Label1 = new QLabel(QStringLiteral("Situação"), Pnl_Top);
    Label1->setObjectName(QStringLiteral("Label1"));
    CkB_Pendente = new QCheckBox(QStringLiteral("Pendente"), Pnl_Top);
    CkB_Pendente->setObjectName(QStringLiteral("CkB_Pendente"));
    // The first search shows pending and started inventories; finished ones appear only once their
    // box is ticked, by the user or by mostraSituacao.
    CkB_Pendente->setChecked(true);
    CkB_Iniciado = new QCheckBox(QStringLiteral("Iniciado"), Pnl_Top);
    CkB_Iniciado->setObjectName(QStringLiteral("CkB_Iniciado"));
    CkB_Iniciado->setChecked(true);
    CkB_Finalizado = new QCheckBox(QStringLiteral("Finalizado"), Pnl_Top);
    CkB_Finalizado->setObjectName(QStringLiteral("CkB_Finalizado"));
    CkB_Finalizado->setChecked(false);
    top->addWidget(Label5);
    top->addWidget(ComboEmpresa, 1);
    top->addSpacing(24);
    top->addWidget(Label1);
    top->addWidget(CkB_Pendente);
    top->addWidget(CkB_Iniciado);
    top->addWidget(CkB_Finalizado);
    top->addStretch(1);

    cxGrdInventario = new ui::DataGrid(clientArea());
    cxGrdInventario->setObjectName(QStringLiteral("cxGrdInventario"));
    cxGrdInventario->setDataSource(DS_MainTable);
    cxGrdInventario->setAutoWidth(true);
    cxGrdInventario->setFooterVisible(true);
    cxGrdInventario->addColumn(QStringLiteral("ID_INVENTARIO"), QStringLiteral("Código"), 70)
        .setDisplayFormat(QStringLiteral("0"))
        .setReadOnly(true);
    cxGrdInventario->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80).setReadOnly(true);
    cxGrdInventario->addColumn(QStringLiteral("ALMOXARIFADO"), QStringLiteral("Almoxarifado"), 250).setReadOnly(true);
    cxGrdInventario->addColumn(QStringLiteral("DESCRICAO_SITUACAO"), QStringLiteral("Situação"), 90).setReadOnly(true);
    cxGrdInventario->addColumn(QStringLiteral("TIPOOPERACAO"), QStringLiteral("Tipo"), 130).setReadOnly(true);
    cxGrdInventario->addColumn(QStringLiteral("DESCRICAO_OPERACAO"), QStringLiteral("Operação"), 250).setReadOnly(true);
    // Built hidden; B_LocalizaClick shows the column when the chosen company uses the stock base
    // date.
    cxGrdInventario->addColumn(QStringLiteral("DATA_BASE_ESTOQUE"), QStringLiteral("Data Base"), 80)
        .setReadOnly(true)
        .setVisible(false);
    cxGrdInventario->setEditing(false);
    cxGridBandTV = cxGrdInventario;

    auto* body = new QVBoxLayout(clientArea());
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(Pnl_Top);
    body->addWidget(cxGrdInventario, 1);

    // The boxes listen to clicked and not to toggled: setChecked does not emit clicked, so
    // mostraSituacao can tick a box without starting a search.
    ui::connectGuarded(CkB_Pendente, &QCheckBox::clicked, this, [this] { CkB_PendenteClick(); });
    ui::connectGuarded(CkB_Iniciado, &QCheckBox::clicked, this, [this] { CkB_IniciadoClick(); });
    ui::connectGuarded(CkB_Finalizado, &QCheckBox::clicked, this, [this] { CkB_FinalizadoClick(); });
    ui::connectGuarded(ComboEmpresa, &ui::DbLookupCombo::closeUp, this, [this] { ComboEmpresaCloseUp(); });
    ui::connectGuarded(cxGrdInventario, &ui::DataGrid::doubleClicked, this, [this] { DBTVInventarioDblClick(); });
    // A header click sorts by that column, in the direction its arrow shows
    // (the routine reads the focused column).
    ui::connectGuarded(cxGrdInventario, &ui::DataGrid::headerClicked, this, [this](int coluna, ui::SortOrder) {
        cxGrdInventario->setFocusedColumn(coluna);
        CliqueTituloCxGrid(cxGrdInventario, coluna);
    });
    ui::connectGuarded(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
}

void TF_Inventario::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    if (!Pnl_Top)
        return; // the base constructor's call: nothing of ours exists yet
    // The detail form gets callbacks instead of values where the answer can change. The base date
    // flag, for instance, is read again at each search, and a copy taken here would go stale.
    RegistroDoDetalhe registro;
    registro.cabecalho = MainTable;
    registro.fonte = DS_MainTable;
    registro.comDataBase = [this] { return utiliza_data_base; };
    registro.incluiSituacao = [this](int situacao) { mostraSituacao(situacao); };
    F_InventarioDetalhe = new TF_InventarioDetalhe(this, registro);
    // The companies are loaded before the key is set, so that the combo has a row to match it
    // with.
    Q_Empresa->open();
    ComboEmpresa->setKeyValue(EmpresaAtual());
}

// The search runs at each showing, so the list is read again whenever the form comes back.
void TF_Inventario::FormShow()
{
    TF_EntryGrid5::FormShow();
    B_LocalizaClick();
}

void TF_Inventario::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    // An open query keeps its old rows; closing it first makes the opening run MainTableBeforeOpen
    // and read the filters again.
    MainTable->close();
    MainTable->open();
    Q_PARAMETROS->close();
    Q_PARAMETROS->open();
    // A company without a parameter row counts as not using the base date, as does any value other
    // than 1.
    utiliza_data_base = !Q_PARAMETROS->isEmpty()
        && Q_PARAMETROS->fieldByName(QStringLiteral("utiliza_data_base_inventario")).asInteger() == 1;
    cxGrdInventario->columnByField(QStringLiteral("DATA_BASE_ESTOQUE"))->setVisible(utiliza_data_base);
    Q_PARAMETROS->close();
}

void TF_Inventario::B_NovoClick()
{
    if (B_Novo->isEnabled() && B_Novo->isVisibleTo(this))
        F_InventarioDetalhe->NovoRegistro(MainTable);
}

void TF_Inventario::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    // The double click arrives here without passing through the button, so the button's own state
    // is tested again.
    if (B_Altera->isEnabled() && B_Altera->isVisibleTo(this))
        F_InventarioDetalhe->AlteraRegistro(MainTable);
}

void TF_Inventario::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    // MainTableAfterScroll keeps this button off for headers that are not pending, so the test
    // also stops the delete of a started or finished inventory.
    if (B_Exclui->isEnabled() && B_Exclui->isVisibleTo(this))
        F_InventarioDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_Inventario::DBTVInventarioDblClick()
{
    B_AlteraClick();
}

void TF_Inventario::MainTableAfterPost()
{
    TF_EntryGrid5::MainTableAfterPost();
    // The base enables deleting for any row; only pending headers may go.
    MainTableAfterScroll();
}

// Another row, or none, is current after the delete, so the right to delete is judged again once
// the base has finished.
void TF_Inventario::MainTableAfterDelete()
{
    TF_EntryGrid5::MainTableAfterDelete();
    MainTableAfterScroll();
}

void TF_Inventario::MainTableBeforeOpen()
{
    // The situations of the previous search are taken out before the ticked ones go in. With
    // Pendente and Iniciado ticked, the values added under 99 are 0 and 1.
    ExcluiClausulaIn(99);
    const QVariant empresa = ComboEmpresa->keyValue();
    // With no company chosen the parameter is sent as 0, not as null.
    MainTable->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa.isNull() ? 0.0 : empresa.toDouble());
    if (CkB_Pendente->isChecked())
        InsereClausulaIn(99, QStringLiteral("0"));
    if (CkB_Iniciado->isChecked())
        InsereClausulaIn(99, QStringLiteral("1"));
    if (CkB_Finalizado->isChecked())
        InsereClausulaIn(99, QStringLiteral("2"));
}

// Situation 0 ticks Pendente, 1 ticks Iniciado and any other value Finalizado. The other boxes
// keep their state, and the list changes only at the next opening.
void TF_Inventario::mostraSituacao(int situacao)
{
    QCheckBox* caixa = situacao == 0 ? CkB_Pendente : situacao == 1 ? CkB_Iniciado : CkB_Finalizado;
    caixa->setChecked(true);
}

void TF_Inventario::Q_PARAMETROSBeforeOpen()
{
    const QVariant empresa = ComboEmpresa->keyValue();
    Q_PARAMETROS->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa.isNull() ? 0.0 : empresa.toDouble());
}

// The key is drawn from the sequence as soon as the row is inserted, so a new header that is given
// up leaves a gap in the numbers.
void TF_Inventario::MainTableAfterInsert()
{
    db::Query& t = *MainTable;
    t.fieldByName(QStringLiteral("ID_INVENTARIO"))
        .setAsFloat(ProximoValorSequence(QStringLiteral("ORVEX_PCP.SQ_INVENTARIO")));
    // The date comes from the server, so a wrong clock on the workstation does not reach the
    // header.
    const QDate hoje = DataHoraServidor().date();
    t.fieldByName(QStringLiteral("DATA")).setValue(hoje);
    // The base date starts as the day before: a header created on 10 March gets 9 March.
    if (utiliza_data_base)
        t.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).setAsString(core::dateToStr(hoje.addDays(-1)));
    t.fieldByName(QStringLiteral("SITUACAO")).setAsInteger(0);
    t.fieldByName(QStringLiteral("CUSTO_MEDIO")).setAsInteger(0);
    t.fieldByName(QStringLiteral("descricao_situacao")).setAsString(SituacaoPendente);
    // Only a starting value: the detail form overwrites it with the type of the operation that is
    // chosen.
    t.fieldByName(QStringLiteral("TIPO_OPERACAO")).setAsString(QStringLiteral("I"));
}

void TF_Inventario::MainTableBeforePost()
{
    inventario::ContextoCabecalho contexto;
    // Asked for at each post, so a header left open past midnight is judged by the new day.
    contexto.hoje = DataHoraServidor().date();
    contexto.utilizaDataBase = utiliza_data_base;
    contexto.focaOperacao = [this] {
        if (F_InventarioDetalhe)
            F_InventarioDetalhe->focaOperacao();
    };
    inventario::validaCabecalho(*MainTable, contexto);
}

// Runs while the header is still the current row, because the statement needs its ID_INVENTARIO.
void TF_Inventario::MainTableBeforeDelete()
{
    // Part of the delete's transaction: undone with it when the delete fails.
    db::Query q(this);
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(inventario::sql::excluiControleSemContagem());
    q.paramByName(QStringLiteral("id_inventario"))
        .setAsFloat(MainTable->fieldByName(QStringLiteral("ID_INVENTARIO")).asFloat());
    q.execSQL();
}

void TF_Inventario::MainTableAfterScroll()
{
    // The fields are read only when there is a current row; a closed or empty table counts as not
    // pending, and the button goes off.
    const bool pendente = MainTable->isActive() && !MainTable->isEmpty()
        && MainTable->fieldByName(QStringLiteral("SITUACAO")).asInteger() == 0;
    // The server's flag that forbids deleting wins as well.
    B_Exclui->setEnabled(pendente && !NO_Delete);
    Exclui1->setEnabled(B_Exclui->isEnabled());
}

void TF_Inventario::PopupMenu1Popup()
{
    const int situacao = MainTable->isActive() && !MainTable->isEmpty()
        ? static_cast<int>(MainTable->fieldByName(QStringLiteral("SITUACAO")).asInteger())
        : 0;
    // Judged afresh as the menu opens: situations 1 and 2 and the server's flag each switch the
    // entry off.
    Exclui1->setEnabled(situacao != 1 && situacao != 2 && !NO_Delete);
}
