/*
 * Builds the common window of the list screens and drives it from show to destruction. The
 * constructor creates the tool bar, the context menu, the main query, the criteria query and the
 * texts; showing the window then opens both queries and reads the permission flags. Menu commands
 * click their tool-bar buttons, whose handlers are mostly virtual so that derived forms can supply
 * the work. Opening, posting and deleting in the main query lead back to one routine that sets the
 * button and menu states. Filtering and printing get their dialogs from factories, and sorting
 * rewrites a grid query's SQL and reopens it.
 */
#include "forms/base/TF_EntryGrid5.h"

#include "db/Query.h"
#include "forms/base/FormRoutines.h"
#include "session/DataModuleLibrary.h"
#include "session/ServerRoutines.h"
#include "session/SessaoBanco.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/Keys.h"
#include "ui/LanguageComponent.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

std::function<std::unique_ptr<FiltroGlobal2>(TF_EntryGrid5& owner)> TF_EntryGrid5::CriaFiltroGlobal2;
std::function<std::unique_ptr<Listagem5>()> TF_EntryGrid5::CriaListagem5;

namespace {

// Falls back to the dispatcher of the ui library while there is no data module, so a form can be
// built before the module exists.
core::LanguageDispatcher* sessionDispatcher()
{
    return DataModule_Library ? DataModule_Library->siLangDispatcher_Main : ui::languageDispatcher();
}

// The menu creates the separator as its own child; moving it to the form makes it a direct, named
// child there like the form's other parts, while it keeps its place in the menu.
QAction* separator(QMenu* menu, QWidget* form, const QString& name)
{
    QAction* s = menu->addSeparator();
    s->setParent(form);
    s->setObjectName(name);
    return s;
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("EntryGrid5"));
    // CustomizeWindowHint drops the default decorations, so the title bar has just the parts
    // listed here. The minimize and maximize buttons must be named because a dialog does not get
    // them by default.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    forms::applyFormLook(this);

    // Tool bar.
    Template_Panel1 = new QFrame(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    Template_Panel1->setFixedHeight(forms::ToolBarFrame::height());
    m_toolBar = forms::ToolBarFrame::create(Template_Panel1);
    auto* panelLayout = new QVBoxLayout(Template_Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_toolBar.Panel_ToolBar);
    // These public pointers are shortcuts to the frames held by m_toolBar; they own nothing.
    Panel_ToolBar = m_toolBar.Panel_ToolBar;
    Panel_TopToolBar = m_toolBar.Panel_TopToolBar;
    ToolBar1 = m_toolBar.ToolBar1;
    Bevel_Panel = m_toolBar.Bevel_Panel;

    Template_Separator1 = m_toolBar.addSeparator(QStringLiteral("Template_Separator1"), 5);
    B_Novo = m_toolBar.addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 QStringLiteral("Cria um novo registro"), QStringLiteral("new"));
    B_Altera = m_toolBar.addButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                                   QStringLiteral("Altera o registro corrente"), QStringLiteral("edit"));
    B_Exclui = m_toolBar.addButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                                   QStringLiteral("Exclui o registro corrente"), QStringLiteral("delete"));
    Template_Separator2 = m_toolBar.addDivider(QStringLiteral("Template_Separator2"), 8);
    B_Localiza = m_toolBar.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                     QStringLiteral("Localiza um registro"), QStringLiteral("find"));
    B_Pesquisa_Principal = m_toolBar.addButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"),
                                               QStringLiteral("Localiza um registro"), QStringLiteral("view"));
    B_Pesquisa_Principal->hide();
    B_Filtro = m_toolBar.addButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                                   QStringLiteral("Filtra os dados"), QStringLiteral("filter"));
    B_Print = m_toolBar.addButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprime relatório de conferência"), QStringLiteral("print"));
    Template_Separator3 = m_toolBar.addDivider(QStringLiteral("Template_Separator3"), 8);
    B_Sair = m_toolBar.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                 QStringLiteral("exit"));
    // The lambdas call the handlers through this, so a virtual handler overridden in a derived
    // form is found at click time, although the connection is made before the derived part exists.
    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::connectGuarded(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(); });
    ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(); });
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    ui::connectGuarded(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(); });
    ui::connectGuarded(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    // Context menu; its shortcuts work anywhere in the window.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = ui::addCommand(
        this, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), [this] { Novo1Click(); },
        PopupMenu1);
    Altera1 = ui::addCommand(
        this, QStringLiteral("Altera1"), QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return),
        [this] { Altera1Click(); }, PopupMenu1);
    Exclui1 = ui::addCommand(
        this, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
        [this] { Exclui1Click(); }, PopupMenu1);
    N1 = separator(PopupMenu1, this, QStringLiteral("N1"));
    Filtro1 = ui::addCommand(
        this, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F),
        [this] { Filtro1Click(); }, PopupMenu1);
    Imprime1 = ui::addCommand(
        this, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { Imprime1Click(); }, PopupMenu1);
    N2 = separator(PopupMenu1, this, QStringLiteral("N2"));
    Sair1 = ui::addCommand(
        this, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4),
        [this] { Sair1Click(); }, PopupMenu1);

    // Main query.
    MainTable = new db::Query(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->setDatabaseName(AliasSessao);
    MainTable->setCachedUpdates(true);
    // The query keeps the address of the member, so statements a derived form puts into
    // UPD_MainTable later are still seen.
    MainTable->setUpdateObject(&UPD_MainTable);
    // The hooks go through lambdas to virtual methods, so overrides are reached. FormDestroy has
    // to keep the final close from reaching derived code again.
    MainTable->afterOpen = [this] { MainTableAfterOpen(); };
    MainTable->afterPost = [this] { MainTableAfterPost(); };
    MainTable->afterDelete = [this] { MainTableAfterDelete(); };
    DS_MainTable = new ui::DataSource(MainTable, this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));

    // Filter criteria of this window: never any row on the server, rows
    // only in the cache.
    Upd_Criterio.insertSql = {QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio.modifySql = {QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio.deleteSql = {QStringLiteral("/* inserido para permitir excluir */")};
    Q_Criterio_Filtro2 = new db::Query(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Q_Criterio_Filtro2->setDatabaseName(QStringLiteral("Data_base"));
    Q_Criterio_Filtro2->setCachedUpdates(true);
    Q_Criterio_Filtro2->setUpdateObject(&Upd_Criterio);
    // The casts give the result its column types and widths, and the false condition keeps it
    // empty. Column order matters: CopiaCriterios matches fields by position, so the order here
    // must agree with that of the filter dialog's criteria.
    Q_Criterio_Filtro2->setSql(QStringList{QStringLiteral("select cast(' ' as char(2)) conector,"),
                                           QStringLiteral("       cast(' ' as char(30)) campo,"),
                                           QStringLiteral("       cast(' ' as char(15)) operador,"),
                                           QStringLiteral("       cast(' ' as char(40)) valor1,"),
                                           QStringLiteral("       cast(' ' as char(40)) valor2"),
                                           QStringLiteral(" where 1 = 0")});

    // Texts per language.
    siLang_F_EntryGrid5 = new ui::LanguageComponent(this, sessionDispatcher());
    siLang_F_EntryGrid5->setObjectName(QStringLiteral("siLang_F_EntryGrid5"));
    auto& lang = *siLang_F_EntryGrid5;
    // A button and its menu item share one set of texts, given in the order Portuguese, Spanish,
    // English. The casts are needed because a braced list in a range loop must have a single
    // element type.
    for (QObject* o : {static_cast<QObject*>(B_Novo), static_cast<QObject*>(Novo1)})
        lang.addCaption(o, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    for (QObject* o : {static_cast<QObject*>(B_Altera), static_cast<QObject*>(Altera1)})
        lang.addCaption(o, QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"));
    for (QObject* o : {static_cast<QObject*>(B_Exclui), static_cast<QObject*>(Exclui1)})
        lang.addCaption(o, QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"));
    lang.addCaption(B_Localiza, QStringLiteral("&Localiza"), QStringLiteral("En&contra"), QStringLiteral("&Find"));
    for (QObject* o : {static_cast<QObject*>(B_Filtro), static_cast<QObject*>(Filtro1)})
        lang.addCaption(o, QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"));
    for (QObject* o : {static_cast<QObject*>(B_Print), static_cast<QObject*>(Imprime1)})
        lang.addCaption(o, QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    for (QObject* o : {static_cast<QObject*>(B_Sair), static_cast<QObject*>(Sair1)})
        lang.addCaption(o, QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    // B_PrintClick reads this text back as string(0), so it must stay the first string added.
    lang.addString(QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report")); // IDS_0
    lang.setDialogTexts(ui::DialogTexts{.warning = QStringLiteral("Advertência"),
                                        .error = QStringLiteral("Erro"),
                                        .information = QStringLiteral("Informação"),
                                        .confirmation = QStringLiteral("Confirmação"),
                                        .yes = QStringLiteral("&Sim"),
                                        .no = QStringLiteral("&Não"),
                                        .ok = QStringLiteral("OK"),
                                        .cancel = QStringLiteral("Cancela")},
                        ui::DialogTexts{.warning = {},
                                        .error = QStringLiteral("Error"),
                                        .information = QStringLiteral("Informacíon"),
                                        .confirmation = {},
                                        .yes = QStringLiteral("&Si"),
                                        .no = QStringLiteral("&No"),
                                        .ok = QStringLiteral("OK"),
                                        .cancel = QStringLiteral("Cancela")},
                        ui::DialogTexts{.warning = QStringLiteral("Warning"),
                                        .error = QStringLiteral("Error"),
                                        .information = QStringLiteral("Information"),
                                        .confirmation = QStringLiteral("Confirm"),
                                        .yes = QStringLiteral("&Yes"),
                                        .no = QStringLiteral("&No"),
                                        .ok = QStringLiteral("OK"),
                                        .cancel = QStringLiteral("Cancel")});

    // Enter moves on everywhere but in a data grid.
    KeyPreview = ui::EnterAsTab::install(this);
    KeyPreview->setMultiLinePasses(false);

    m_clientArea = forms::layOutForm(this, Template_Panel1);
    resize(619, 323);
    // A virtual call made in a constructor resolves to this class's version, so an override is not
    // reached from here.
    FormCreate();
}

// Members such as UPD_MainTable are destroyed after this body but before the Qt children.
// MainTable must therefore be closed here, while the update object it points to still exists.
TF_EntryGrid5::~TF_EntryGrid5()
{
    FormDestroy();
}

QToolButton* TF_EntryGrid5::addToolButton(const QString& name, const QString& caption, const QString& hint,
                                          const QString& iconName, QWidget* before)
{
    return m_toolBar.addButton(name, caption, hint, iconName, before);
}

void TF_EntryGrid5::FormCreate() {}

// The order matters: the flags have to be read before MainTable opens, because its afterOpen hook
// already uses them to set the buttons. The last call sets the states again from the new flags,
// which also covers a second show, since FormClose leaves MainTable open. An exception in one step
// skips the later ones and ends in the guard of showEvent.
void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2->open();
    // The window paints before the queries run.
    ui::interaction().processEvents();
    const forms::PermissoesServidor flags = forms::LePermissoes();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
    MainTable->open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose()
{
    // The saved filter criteria end with the window.
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::FormDestroy()
{
    // The derived part of the form is gone: nothing may reach it any more.
    MainTable->disableControls();
    MainTable->beforeClose = nullptr;
    MainTable->afterClose = nullptr;
    // This runs inside the destructor, where an escaping exception would end the program, so a
    // failing close is swallowed.
    try {
        MainTable->close();
    } catch (...) {
    }
}

// An override of this hook or of the two below should call the base version, otherwise the buttons
// no longer follow the table.
void TF_EntryGrid5::MainTableAfterOpen()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost()
{
    Ativa_Desativa_Botoes();
}

// Deleting the last row leaves the table empty, which disables Altera, Exclui and Imprime; the
// first post into an empty table enables them again through the hook above.
void TF_EntryGrid5::MainTableAfterDelete()
{
    Ativa_Desativa_Botoes();
}

// Novo depends on the permission flag alone, the other three buttons on whether there is a row to
// work on. NO_Update plays no part here, because the detail form applies it by opening the record
// locked.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    // The entries stand for Altera, Exclui and Print, in that order. isHidden is true for a button
    // that was itself hidden, whereas isVisible would also be false just because the window is not
    // on screen yet. Hidden buttons keep the state they have.
    const bool visible[] = {!B_Altera->isHidden(), !B_Exclui->isHidden(), !B_Print->isHidden()};
    if (MainTable->isActive() && !MainTable->isEmpty()) {
        if (visible[0])
            B_Altera->setEnabled(true);
        if (visible[2])
            B_Print->setEnabled(true);
        // With deleting forbidden the button keeps whatever state it had.
        if (visible[1] && !NO_Delete)
            B_Exclui->setEnabled(true);
    } else {
        if (visible[0])
            B_Altera->setEnabled(false);
        if (visible[1])
            B_Exclui->setEnabled(false);
        if (visible[2])
            B_Print->setEnabled(false);
    }
    // isEnabledTo(this) leaves the form's own enabled state out. With isEnabled, a run while the
    // whole window is disabled would switch the menu items off, and they would stay off after the
    // window is enabled again.
    Novo1->setEnabled(B_Novo->isEnabledTo(this));
    Altera1->setEnabled(B_Altera->isEnabledTo(this));
    Exclui1->setEnabled(B_Exclui->isEnabledTo(this));
    Imprime1->setEnabled(B_Print->isEnabledTo(this));
}

void TF_EntryGrid5::B_NovoClick() {}

void TF_EntryGrid5::B_AlteraClick() {}

void TF_EntryGrid5::B_ExcluiClick() {}

void TF_EntryGrid5::B_LocalizaClick()
{
    ui::clearFocus(this);
}

// The two queries must be different objects: with the same one, the close below would throw the
// rows away before they are read. The source is left positioned after its last row.
void TF_EntryGrid5::CopiaCriterios(db::Query& from, db::Query& to)
{
    // Criteria rows exist only in the cache, so closing and reopening drops them and leaves an
    // empty, open query. This comes before the test of the source, so an inactive source also
    // results in an empty target.
    to.close();
    to.open();
    if (!from.isActive())
        return;
    // The smaller count keeps the index valid in both queries: with five fields on one side and
    // four on the other, the first four are copied.
    const int fields = std::min(from.fieldCount(), to.fieldCount());
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        for (int i = 0; i < fields; ++i)
            to.field(i).setValue(from.field(i).value());
        to.post();
    }
}

// The kept criteria go into the dialog before it runs and come back only when the user accepts, so
// a cancelled dialog leaves the earlier criteria for next time.
void TF_EntryGrid5::B_FiltroClick()
{
    if (!CriaFiltroGlobal2)
        return;
    std::unique_ptr<FiltroGlobal2> dialogo = CriaFiltroGlobal2(*this);
    if (!dialogo)
        return;
    F_FiltroGlobal2 = dialogo.get();
    // Declared after dialogo and so destroyed before it: the public pointer is cleared while the
    // dialog still exists, on an exception as well as on a normal return.
    const auto release = qScopeGuard([this] { F_FiltroGlobal2 = nullptr; });
    CopiaCriterios(*Q_Criterio_Filtro2, dialogo->Q_Criterio());
    dialogo->Filtro(*MainTable);
    // The next filter starts from the criteria the user accepted.
    if (dialogo->OK())
        CopiaCriterios(dialogo->Q_Criterio(), *Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick()
{
    ui::DataGrid* grade = Grid ? Grid.data() : cxGridTV ? cxGridTV.data() : cxGridBandTV.data();
    // The tests must follow the same order as those above, so that type and grid belong together.
    // With Grid null and cxGridTV set, the result is cxGridTV and TableView. With none set the
    // type is BandedTableView, but the null grid ends the method below.
    const TipoGrade tipo = Grid ? TipoGrade::Grade : cxGridTV ? TipoGrade::TableView : TipoGrade::BandedTableView;
    if (!grade || !CriaListagem5)
        return;
    std::unique_ptr<Listagem5> listagem = CriaListagem5();
    if (!listagem)
        return;
    listagem->CriaRelatorio(*grade, tipo);
    // In Portuguese a window titled Clientes gives the report title "Listagem Clientes".
    listagem->setTitulo(siLang_F_EntryGrid5->string(0) + windowTitle());
    listagem->Preview();
}

void TF_EntryGrid5::B_SairClick()
{
    close();
}

// Going through the button keeps a single path for menu, shortcut and tool bar: click() does
// nothing on a disabled button and otherwise ends in the virtual B_NovoClick. The other menu
// handlers below work the same way.
void TF_EntryGrid5::Novo1Click()
{
    B_Novo->click();
}

void TF_EntryGrid5::Altera1Click()
{
    B_Altera->click();
}

void TF_EntryGrid5::Exclui1Click()
{
    B_Exclui->click();
}

void TF_EntryGrid5::Filtro1Click()
{
    B_Filtro->click();
}

void TF_EntryGrid5::Imprime1Click()
{
    B_Print->click();
}

void TF_EntryGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_EntryGrid5::CliqueTitulo(ui::DataGrid* grid, int column)
{
    ui::BusyCursor busy;
    db::Query& query = forms::ConsultaDaGrade(*grid);
    // The order is written into the SQL text of the query behind the clicked grid, which need not
    // be MainTable, and is still there when that query is next opened.
    query.setSql(forms::OrdenaSqlNavegacao(query.sql(), forms::CampoDaColuna(*grid, column)));
    query.open();
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::DataGrid* pGrid, int Column)
{
    ui::BusyCursor busy;
    int focused = pGrid->focusedColumn();
    // With four columns the indexes 0 to 3 are accepted; -1 or 4 falls back to the clicked column.
    if (focused < 0 || focused >= pGrid->columnCount())
        focused = Column;
    const QString campo = forms::CampoDaColuna(*pGrid, focused);
    // An ascending column turns to DESC; an unsorted or descending one turns to ASC, so repeated
    // clicks alternate as the view's sort state follows.
    const QString direcao = Iif(pGrid->column(focused).sortOrder() == ui::SortOrder::Ascending, QStringLiteral("DESC"),
                                QStringLiteral("ASC"))
                                .toString();
    // The query of the form's grid of that name.
    ui::DataGrid* grade = pGrid->objectName().isEmpty() ? nullptr : findChild<ui::DataGrid*>(pGrid->objectName());
    // An unnamed grid is not looked up, because an empty name would not single out one grid. In
    // that case, or when the form has no grid of that name, the clicked grid's own query is used.
    db::Query& query = forms::ConsultaDaGrade(grade ? *grade : *pGrid);
    query.setSql(forms::OrdenaSqlNavegacao(query.sql(), campo, direcao));
    query.open();
}

void TF_EntryGrid5::LigaCliqueTitulo(ui::DataGrid* grid)
{
    forms::LigaTituloAscendente(this, grid, [this](ui::DataGrid* g, int c) { CliqueTitulo(g, c); });
}

// The captured grid is also the sender, so the connection ends with it and the pointer is not used
// afterwards. The sort order passed by the signal is ignored, since CliqueTituloCxGrid reads it
// from the column.
void TF_EntryGrid5::LigaCliqueTituloCxGrid(ui::DataGrid* grid)
{
    // Direct: the view's sort state is read before the grid toggles it.
    ui::connectGuarded(grid, &ui::DataGrid::headerClicked, this,
                       [this, grid](int column, ui::SortOrder) { CliqueTituloCxGrid(grid, column); });
}

void TF_EntryGrid5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not open the queries again. The guard keeps exceptions from passing
    // through Qt's event handling.
    if (!event->spontaneous())
        ui::guard([this] { FormShow(); });
}

void TF_EntryGrid5::closeEvent(QCloseEvent* event)
{
    ui::guard([this] { FormClose(); });
    // QDialog::closeEvent calls reject() on a visible dialog. The flag makes our reject() pass
    // that call to the base, which hides the window; without it reject() would call close() again
    // from inside the close.
    m_inCloseEvent = true;
    QDialog::closeEvent(event);
    m_inCloseEvent = false;
}

// Escape arrives here with the flag unset and is turned into close(); closeEvent then runs
// FormClose, sets the flag and comes back here once for QDialog::reject(). FormClose thus runs
// once per closing.
void TF_EntryGrid5::reject()
{
    // Every way of closing runs FormClose.
    if (m_inCloseEvent)
        QDialog::reject();
    else
        close();
}

// Receives the requests that child controls have not handled themselves. popup() returns at once,
// so the chosen command runs later from the event loop.
void TF_EntryGrid5::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}
