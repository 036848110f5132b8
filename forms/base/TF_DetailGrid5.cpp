/*
 * Runs a dialog that inserts, edits or shows one record of a query handed in by the caller, and
 * deletes records without opening. The entry operations store the query in MainTable; saving and
 * deleting go through applyInTransaction, which changes the record, applies the cached updates,
 * runs OnCommit and commits. Closing leads through closeEvent to FormClose, which asks about
 * unsaved changes and can keep the window open. When updates are forbidden, AlteraRegistro sets
 * SaveObjectsNow, FormActivate locks the controls, and SavedObjects keeps their former states
 * until DesfazBloqueio puts them back.
 */
#include "forms/base/TF_DetailGrid5.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "forms/base/FormRoutines.h"
#include "session/DataModuleLibrary.h"
#include "session/ServerRoutines.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DbEdit.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/Keys.h"
#include "ui/LanguageComponent.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabBar>
#include <QToolButton>

namespace {

// Only an initial capacity: SavedObjects grows beyond it when a form has more controls to lock.
constexpr int LockedEntriesAtStart = 513;

// Without a DataModule_Library the ui layer's own dispatcher serves, so the form can be built
// before the session's data module exists.
core::LanguageDispatcher* sessionDispatcher()
{
    return DataModule_Library ? DataModule_Library->siLangDispatcher_Main : ui::languageDispatcher();
}

// A null query counts as not editing, so callers need not test MainTable first.
bool isEditing(const db::Query* query)
{
    return query && (query->state() == db::Query::State::Insert || query->state() == db::Query::State::Edit);
}

// Qt names internal children with these prefixes. An empty name counts as internal too, so a
// button or menu item must have an object name to take part in the lock of FormActivate.
bool isInternalName(const QString& name)
{
    return name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_"));
}

// A speed button of the form's own, not a part of a composite control
// (tab bar arrows, a grid's cell button ...).
bool isFormButton(const QToolButton* button)
{
    return !isInternalName(button->objectName()) && !qobject_cast<const QTabBar*>(button->parentWidget())
        && !ui::DataGrid::fromWidget(const_cast<QToolButton*>(button));
}

// An action counts only when it sits in some QMenu; one held by other widgets alone is not locked.
bool isMenuItem(const QAction* action)
{
    if (isInternalName(action->objectName()))
        return false;
    const QList<QObject*> owners = action->associatedObjects();
    return std::any_of(owners.begin(), owners.end(), [](QObject* o) { return qobject_cast<QMenu*>(o) != nullptr; });
}

// The save protocol shared by saving and deleting: change the record, apply
// the cached updates and run the commit step in one transaction, which this
// routine ends either way, also when the caller opened it; on failure put the
// record back as the user needs it and report the failure.
void applyInTransaction(db::Query* table, const std::function<void()>& change, const std::function<void()>& commitStep,
                        const std::function<void()>& restore)
{
    // The commit step may run long server work and call the ERP's webhook.
    const ui::BusyCursor busy;
    try {
        // tx lives inside the try block, so it is destroyed before the handler starts: restore
        // works on the record after the transaction has ended, not within it.
        db::Transaction tx(*table->database(), db::Transaction::FinishOpen);
        change();
        table->applyUpdates();
        if (commitStep)
            commitStep();
        tx.commit();
    } catch (...) {
        // An error in restore is swallowed so that the caller gets the one that stopped the save,
        // not its aftermath.
        try {
            restore();
        } catch (...) {
        }
        throw;
    }
    // Reached only after a successful commit; after a failure the cached changes are left for
    // restore to deal with.
    table->commitUpdates();
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowTitle(QStringLiteral("F_DetailGrid5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    forms::applyFormLook(this);
    SavedObjects.reserve(LockedEntriesAtStart);

    m_toolBar = forms::ToolBarFrame::create(this);
    Panel_ToolBar = m_toolBar.Panel_ToolBar;
    Panel_TopToolBar = m_toolBar.Panel_TopToolBar;
    ToolBar1 = m_toolBar.ToolBar1;
    Bevel_Panel = m_toolBar.Bevel_Panel;
    Template_Separator1 = m_toolBar.addSeparator(QStringLiteral("Template_Separator1"), 5);
    B_Novo = m_toolBar.addButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                 QStringLiteral("Gravar e inserir um registro"), QStringLiteral("new"));
    B_Grava = m_toolBar.addButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                  QStringLiteral("Gravar e fechar a tela"), QStringLiteral("save"));
    Template_Separator2 = m_toolBar.addDivider(QStringLiteral("Template_Separator2"), 8);
    B_Sair = m_toolBar.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                 QStringLiteral("exit"));
    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Insert belongs both to this command and to Adiciona1 in PopupMenu2; onFocusChanged decides
    // which of them answers.
    Novo1 = ui::addCommand(
        this, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), [this] { Novo1Click(); },
        PopupMenu1);
    Grava1 = ui::addCommand(
        this, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { Grava1Click(); }, PopupMenu1);
    N1 = PopupMenu1->addSeparator();
    N1->setParent(this);
    N1->setObjectName(QStringLiteral("N1"));
    Sair1 = ui::addCommand(
        this, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), [this] { Sair1Click(); },
        PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const auto gridItem = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* item = new QAction(text, this);
        item->setObjectName(name);
        item->setShortcut(key);
        // With this context the keys work only while the focus is in a widget that holds the
        // action, so they do nothing until UsaPopupMenu2 adds the items to a control.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu2->addAction(item);
        return item;
    };
    Adiciona1 = gridItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica1 = gridItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), QKeySequence(Qt::Key_Return));
    Exclui1 = gridItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    siLang_F_DetailGrid5 = new ui::LanguageComponent(this, sessionDispatcher());
    siLang_F_DetailGrid5->setObjectName(QStringLiteral("siLang_F_DetailGrid5"));
    auto& lang = *siLang_F_DetailGrid5;
    for (QObject* o : {static_cast<QObject*>(B_Novo), static_cast<QObject*>(Novo1)})
        lang.addCaption(o, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    for (QObject* o : {static_cast<QObject*>(B_Grava), static_cast<QObject*>(Grava1)})
        lang.addCaption(o, QStringLiteral("&Grava"));
    for (QObject* o : {static_cast<QObject*>(B_Sair), static_cast<QObject*>(Sair1)})
        lang.addCaption(o, QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    lang.addCaption(Adiciona1, QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds"));
    lang.addCaption(Modifica1, QStringLiteral("&Modifica"));
    lang.addCaption(Exclui1, QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"));
    // The order of the addString calls matters: ExcluiRegistro asks for string 0 and FormClose for
    // string 1.
    lang.addString(QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
                   QStringLiteral("Do you delete record?")); // IDS_0
    lang.addString(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                   QStringLiteral("Desea gravar el registro?"),
                   QStringLiteral("Do you save record?")); // IDS_1
    // The captions stay the English words in every language; the buttons speak
    // the user's language.
    const auto comLegendasInglesas = [](ui::DialogTexts texts) {
        texts.warning = QStringLiteral("Warning");
        texts.error = QStringLiteral("Error");
        texts.information = QStringLiteral("Information");
        texts.confirmation = QStringLiteral("Confirm");
        return texts;
    };
    lang.setDialogTexts(comLegendasInglesas(ui::defaultDialogTexts(1)), comLegendasInglesas(ui::defaultDialogTexts(2)),
                        comLegendasInglesas(ui::defaultDialogTexts(3)));

    KeyPreview = ui::EnterAsTab::install(this);
    // OnShow can be exchanged: FormActivate empties it while the form is locked, and
    // DesfazBloqueio puts it back.
    OnShow = [this](QObject* sender) { FormShow(sender); };

    m_clientArea = forms::layOutForm(this, Panel_ToolBar);
    setClientSize(525, 347);
    // During construction this call lands in this class, even if a derived form has a FormCreate
    // of its own.
    FormCreate();
}

TF_DetailGrid5::~TF_DetailGrid5()
{
    // Hiding the dialog on destruction moves the focus: our members are gone.
    disconnect(qApp, nullptr, this, nullptr);
}

QToolButton* TF_DetailGrid5::addToolButton(const QString& name, const QString& caption, const QString& hint,
                                           const QString& iconName, QWidget* before)
{
    return m_toolBar.addButton(name, caption, hint, iconName, before);
}

void TF_DetailGrid5::setClientSize(int width, int height)
{
    setFixedSize(width, height);
}

// ---------------------------------------------------------------- entry operations

void TF_DetailGrid5::LePermissoes()
{
    // The qualified name picks the free function; without it the method would call itself without
    // end.
    const forms::PermissoesServidor flags = forms::LePermissoes();
    NO_Insert = flags.NO_Insert;
    NO_Update = flags.NO_Update;
    NO_Delete = flags.NO_Delete;
}

// Gives each locked control the state it had when FormActivate locked it; changes made to that
// state in between are lost. With no lock in place nothing is restored, but a lock requested
// through SaveObjectsNow is still dropped.
void TF_DetailGrid5::DesfazBloqueio()
{
    const int used = std::min(SavedObjectsCount, static_cast<int>(SavedObjects.size()));
    for (int i = 0; i < used; ++i) {
        const TSavedObject& entry = SavedObjects[static_cast<size_t>(i)];
        // Entry 0 stands for the form itself and carries only its OnShow; the controls start at
        // entry 1.
        if (i == 0) {
            OnShow = entry.OnShow;
            continue;
        }
        if (!entry.SavedObject)
            continue;
        if (entry.SavedClass == QLatin1String("TSpeedButton")) {
            if (auto* button = qobject_cast<QWidget*>(entry.SavedObject.data()))
                button->setEnabled(entry.Enabled);
        } else if (entry.SavedClass == QLatin1String("TMenuItem")) {
            if (auto* item = qobject_cast<QAction*>(entry.SavedObject.data()))
                item->setEnabled(entry.Enabled);
        } else if (entry.SavedClass == QLatin1String("TDBGrid")) {
            // ReadOnly is the reverse of the grid's editing switch, here and where FormActivate
            // saves it.
            if (auto* grid = qobject_cast<ui::DataGrid*>(entry.SavedObject.data()))
                grid->setEditing(!entry.ReadOnly);
        }
    }
    SavedObjects.clear();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

// Leaves MainTable without an open edit or unsaved cached changes, however the dialog ended. The
// open edit is cancelled first, then what remains in the cache.
void TF_DetailGrid5::FimDaSessaoModal()
{
    if (isEditing(MainTable))
        MainTable->cancel();
    // A record whose save failed may still sit in the cache; it was not saved
    // and must not be written later with another record's save.
    if (MainTable && MainTable->isActive() && MainTable->updatesPending())
        MainTable->cancelUpdates();
}

// The order matters: a lock left by an earlier AlteraRegistro must be undone before the dialog
// appears, or the new record would meet disabled buttons and an empty OnShow. If Novo fails, the
// dialog is not shown at all.
void TF_DetailGrid5::NovoRegistro(db::Query* MTable)
{
    MainTable = MTable;
    LePermissoes();
    DesfazBloqueio();
    Novo();
    try {
        ui::interaction().showModal(this);
    } catch (...) {
        // The cleanup must not replace the error that ended the dialog, so its own failure is
        // dropped.
        try {
            FimDaSessaoModal();
        } catch (...) {
        }
        throw;
    }
    FimDaSessaoModal();
}

void TF_DetailGrid5::AlteraRegistro(db::Query* MTable)
{
    MainTable = MTable;
    LePermissoes();
    // A lock from an earlier session has emptied OnShow. It is taken back from entry 0 so that
    // showEvent can run it before FormActivate locks the form again.
    if (!OnShow && SavedObjectsCount > 0)
        OnShow = SavedObjects.front().OnShow;
    SaveObjectsNow = NO_Update;
    // The record enters edit state even when NO_Update is set. FormClose then returns without
    // asking, and FimDaSessaoModal cancels the edit.
    Altera();
    try {
        ui::interaction().showModal(this);
    } catch (...) {
        try {
            FimDaSessaoModal();
        } catch (...) {
        }
        throw;
    }
    FimDaSessaoModal();
}

// With Pergunta the user's answer overwrites Retorno; without it the caller's Retorno decides.
// Anything but mrYes leaves the record alone and MainTable unchanged.
void TF_DetailGrid5::ExcluiRegistro(db::Query* MTable, bool Pergunta, int Retorno)
{
    if (Pergunta)
        Retorno = ui::interaction().messageDlg(siLang_F_DetailGrid5->string(0), ui::DlgType::Confirmation,
                                               ui::mbYes | ui::mbNo, this);
    if (Retorno != ui::mrYes)
        return;
    MainTable = MTable;
    applyInTransaction(
        MainTable, [this] { MainTable->deleteRecord(); },
        OnCommit ? std::function<void()>([this] { OnCommit(true); }) : std::function<void()>(),
        [this] { Cancela(); }); // the deleted record comes back
}

// Shows the current record without starting an edit. The saving commands are disabled for the
// length of the dialog, and the scope guard gives them back their former states even when
// showModal throws.
void TF_DetailGrid5::ConsultaRegistro(db::Query* MTable)
{
    MainTable = MTable;
    // isEnabledTo leaves out the state of the dialog itself, so a form disabled at this moment
    // does not make its buttons look disabled.
    const bool grava = B_Grava->isEnabledTo(this);
    const bool novo = B_Novo->isEnabledTo(this);
    const bool grava1 = Grava1->isEnabled();
    const bool novo1 = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    const auto restore = qScopeGuard([&] {
        B_Grava->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Grava1->setEnabled(grava1);
        Novo1->setEnabled(novo1);
    });
    ui::interaction().showModal(this);
}

// ---------------------------------------------------------------- record steps

void TF_DetailGrid5::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid5::Altera()
{
    MainTable->edit();
}

void TF_DetailGrid5::Cancela()
{
    MainTable->cancelUpdates();
}

// A failure puts the record back into edit state and goes on to the caller, so B_NovoClick does
// not reach Novo and B_GravaClick does not reach close.
void TF_DetailGrid5::Grava()
{
    applyInTransaction(
        MainTable, [this] { MainTable->post(); },
        OnCommit ? std::function<void()>([this] { OnCommit(false); }) : std::function<void()>(),
        [this] { Altera(); }); // the user corrects the record and tries again
}

// Makes the focused control hand over its text, by taking the focus from it, before the record is
// saved or checked for changes. The exit handler of a DbEdit is detached meanwhile and then called
// directly, so an error it raises reaches the caller and stops the save.
void TF_DetailGrid5::ExecutaOnExit()
{
    // The exit handler may destroy controls, so both are held by QPointer and tested again before
    // use.
    const QPointer<QWidget> focused = focusWidget();
    const QPointer<ui::DbEdit> edit = qobject_cast<ui::DbEdit*>(focused.data());
    std::function<void()> exitHandler;
    if (edit) {
        exitHandler = edit->onExit;
        edit->onExit = nullptr;
    }
    // Runs on every way out: the handler is attached again and the focus returns to its control,
    // also when the exit handler throws.
    const auto restore = qScopeGuard([&] {
        if (edit)
            edit->onExit = exitHandler;
        if (focused && focused->isVisible() && focused->isEnabled() && focused->focusPolicy() != Qt::NoFocus)
            focused->setFocus(Qt::OtherFocusReason);
    });
    // The edit writes its text into the record; its exit handler runs once, below.
    ui::clearFocus(this);
    if (exitHandler)
        exitHandler();
}

// ---------------------------------------------------------------- handlers

void TF_DetailGrid5::FormCreate()
{
    // Does nothing by default; saving and deleting also accept an empty OnCommit and then skip the
    // commit step.
    OnCommit = [](bool) {};
    // FirstTabField is the derived form's to set: its first control.
}

void TF_DetailGrid5::FormShow(QObject*)
{
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled())
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

// Called after each show and each window activation, but SaveObjectsNow lets it act once per
// request: it is cleared at the end, so returning to the window does not save the locked states as
// if they were the original ones.
void TF_DetailGrid5::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    // show runs showEvent, which calls this method again before it returns. The lock left by that
    // inner call is the one undone below.
    if (!isVisible())
        show();
    // A lock still in place is undone first, so that the states saved are
    // those from before any lock.
    if (SavedObjectsCount > 0)
        DesfazBloqueio();

    TSavedObject form;
    form.SavedObject = this;
    form.SavedClass = QString::fromLatin1(metaObject()->className());
    form.OnShow = OnShow;
    // While the form is locked no show handler runs; the copy in entry 0 is what brings it back.
    OnShow = nullptr;
    SavedObjects.clear();
    SavedObjects.push_back(form);
    SavedObjectsCount = 1;

    for (QObject* component : findChildren<QObject*>()) {
        TSavedObject entry;
        entry.SavedObject = component;
        if (auto* button = qobject_cast<QToolButton*>(component)) {
            // B_Sair, like Sair1 below, stays enabled so that the user can still leave a locked
            // form.
            if (button == B_Sair || !isFormButton(button))
                continue;
            entry.SavedClass = QStringLiteral("TSpeedButton");
            entry.Enabled = button->isEnabledTo(this);
            button->setEnabled(false);
        } else if (auto* item = qobject_cast<QAction*>(component)) {
            if (item == Sair1 || !isMenuItem(item))
                continue;
            entry.SavedClass = QStringLiteral("TMenuItem");
            entry.Enabled = item->isEnabled();
            item->setEnabled(false);
        } else if (auto* grid = qobject_cast<ui::DataGrid*>(component)) {
            entry.SavedClass = QStringLiteral("TDBGrid");
            entry.ReadOnly = !grid->editing();
            grid->setEditing(false);
        } else {
            continue;
        }
        SavedObjects.push_back(entry);
        ++SavedObjectsCount;
    }
    SaveObjectsNow = false;
}

// Lets the window close unless the user answers the question with something other than yes or no.
// If Grava throws, the error passes through to closeEvent, which keeps the window open too.
void TF_DetailGrid5::FormClose(TCloseAction& Action)
{
    if (!MainTable || NO_Update)
        return;
    // Text still in the focused control has to reach the record first, or the test for changes
    // below would miss it.
    if (isEditing(MainTable))
        ExecutaOnExit();
    // Without cached updates no question is asked, and FimDaSessaoModal cancels an edit still
    // open. With them, either a pending update or a changed current record is enough to ask.
    if (!MainTable->cachedUpdates() || !(MainTable->updatesPending() || DataSetAlterado(MainTable)))
        return;
    const int answer = ui::interaction().messageDlg(siLang_F_DetailGrid5->string(1), ui::DlgType::Confirmation,
                                                    ui::mbYes | ui::mbNo | ui::mbCancel, this);
    if (answer == ui::mrYes)
        Grava();
    else if (answer == ui::mrNo)
        Cancela();
    else
        Action = caNone;
}

// Saves and goes straight on to a new record in the same dialog. The steps depend on each other:
// an error in the exit handler or in Grava leaves the user on the record being entered.
void TF_DetailGrid5::B_NovoClick()
{
    ExecutaOnExit();
    Grava();
    Novo();
    // Runs the show handler again for the new record; FormShow, the default one, moves the focus
    // back to the first field.
    if (OnShow)
        OnShow(B_Novo);
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    // The record is already saved here, but close still passes through FormClose.
    close();
}

void TF_DetailGrid5::B_SairClick()
{
    close();
}

// Going through the button ties the menu item and its key to the button's state: click does
// nothing on a disabled button.
void TF_DetailGrid5::Novo1Click()
{
    B_Novo->click();
}

void TF_DetailGrid5::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid5::CliqueTitulo(ui::DataGrid* grid, int column)
{
    forms::OrdenaGradePorTitulo(grid, column);
}

void TF_DetailGrid5::LigaCliqueTitulo(ui::DataGrid* grid)
{
    forms::LigaTituloAscendente(this, grid, [this](ui::DataGrid* g, int c) { CliqueTitulo(g, c); });
}

// Gives a control PopupMenu2 as context menu along with the keys of its items. Call it after the
// menu is complete, because the control receives the actions present at that moment.
void TF_DetailGrid5::UsaPopupMenu2(QWidget* control)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::connectGuarded(control, &QWidget::customContextMenuRequested, this,
                       [this, control](const QPoint& at) { PopupMenu2->popup(control->mapToGlobal(at)); });
    control->addActions(PopupMenu2->actions());
    // One connection to the application serves all registered controls, so it is made with the
    // first of them.
    if (m_popup2Controls.isEmpty())
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    m_popup2Controls.append(control);
    // The control may already have the focus, in which case no focus change would announce it.
    onFocusChanged(QApplication::focusWidget());
}

// Two active actions with the same key are ambiguous to Qt, and neither would be triggered. On
// entering a registered control Novo1 therefore gives up Insert to Adiciona1, while Grava1 and
// Sair1 keep Ctrl+S and Escape; on leaving, Novo1 gets Insert back.
void TF_DetailGrid5::onFocusChanged(QWidget* now)
{
    bool inside = false;
    for (const QPointer<QWidget>& control : std::as_const(m_popup2Controls))
        if (control && now && (control == now || control->isAncestorOf(now)))
            inside = true;
    // Moving between registered controls, or within one, changes nothing.
    if (inside == m_inPopup2Control)
        return;
    m_inPopup2Control = inside;
    if (inside) {
        // The control's own menu wins: the form's items with the same keys
        // step aside while it has the focus.
        QList<QKeySequence> keys;
        for (const QAction* item : PopupMenu2->actions())
            if (!item->shortcut().isEmpty())
                keys << item->shortcut();
        for (QAction* item : actions()) {
            if (keys.contains(item->shortcut())) {
                m_shadowedShortcuts.insert(item, item->shortcut());
                item->setShortcut(QKeySequence());
            }
        }
    } else {
        for (auto it = m_shadowedShortcuts.cbegin(); it != m_shadowedShortcuts.cend(); ++it)
            it.key()->setShortcut(it.value());
        m_shadowedShortcuts.clear();
    }
}

// ---------------------------------------------------------------- events

void TF_DetailGrid5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the show handler must not move the focus then.
    if (event->spontaneous())
        return;
    // OnShow runs before FormActivate because the lock takes it away.
    if (OnShow)
        ui::guard([this] { OnShow(this); });
    // Offscreen and under some window managers activation never arrives.
    ui::guard([this] { FormActivate(); });
}

bool TF_DetailGrid5::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        ui::guard([this] { FormActivate(); });
    return QDialog::event(event);
}

// done stays false when FormClose throws, so a failed save keeps the window and the user's data on
// screen, as caNone does.
void TF_DetailGrid5::closeEvent(QCloseEvent* event)
{
    TCloseAction action = caHide;
    bool done = false;
    ui::guard([&] {
        FormClose(action);
        done = true;
    });
    if (!done || action == caNone) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject on a visible dialog. The flag lets our reject pass that
    // call on to QDialog; otherwise it would call close again and the dialog would not finish.
    m_inCloseEvent = true;
    QDialog::closeEvent(event);
    m_inCloseEvent = false;
}

void TF_DetailGrid5::reject()
{
    // Every way of closing runs FormClose.
    if (m_inCloseEvent)
        QDialog::reject();
    else
        close();
}

// Controls given to UsaPopupMenu2 do not get here: their custom menu policy turns the request into
// a signal that opens PopupMenu2.
void TF_DetailGrid5::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}
