#pragma once

#include "forms/base/ToolBarFrame.h"

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class EnterAsTab;
class LanguageComponent;
} // namespace ui

// One state saved by the read-only lock of the detail form.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;                          // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;                        // buttons and menu items
    bool ReadOnly = false;                       // data grids
    std::function<void(QObject* Sender)> OnShow; // entry 0: the form's show handler
    std::function<void()> OnEnter;               // reserved
    std::function<void()> OnExit;                // reserved
    std::function<void(QKeyEvent*)> OnKeyDown;   // reserved
};

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The base of every edit ("detail") window. A browse form owns the main
// query and hands it over with one of the entry operations; the detail form
// puts its current record into insert or edit mode, is shown modally, and
// saves (Grava) or discards (Cancela) the record in one database transaction
// in which the derived form's OnCommit step writes the dependent rows.
//
// Transactions: Grava and ExcluiRegistro use the open transaction or open
// one, and commit or roll back whatever is open (db::Transaction::FinishOpen),
// so a transaction a derived form opened before calling them ends with them.
//
// With the session's NO_Update flag, AlteraRegistro locks the form when it
// is activated: every tool-bar button but B_Sair and every menu item but
// Sair1 disabled, every data grid read-only (the saved states in
// SavedObjects, which grows as needed); the next NovoRegistro undoes the lock.
//
// A derived form supplies data-aware controls bound to the browse form's
// DS_MainTable in clientArea(), its show handler (override FormShow and call
// the base; it runs at every show and again after each "new" click),
// FirstTabField (its first control), and optionally OnCommit.
class TF_DetailGrid5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QWidget* Template_Separator1 = nullptr;
    QToolButton* B_Novo = nullptr;
    QToolButton* B_Grava = nullptr;
    QWidget* Template_Separator2 = nullptr;
    QToolButton* B_Sair = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Sair1 = nullptr;
    // For a derived form's grid (UsaPopupMenu2); no handlers here.
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    ui::LanguageComponent* siLang_F_DetailGrid5 = nullptr;
    ui::EnterAsTab* KeyPreview = nullptr;

    db::Query* MainTable = nullptr;  // not owned: the browse form's main query
    QPointer<QWidget> FirstTabField; // focused when the form is shown
    // Runs inside the save or delete transaction, after the main record's
    // statements and before the commit; true when deleting.
    std::function<void(bool deleting)> OnCommit;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    bool SaveObjectsNow = false;
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    // The show handler; the lock removes it and restores it later.
    std::function<void(QObject* Sender)> OnShow;

    QWidget* clientArea() const { return m_clientArea; }
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint,
                               const QString& iconName = {}, QWidget* before = nullptr);
    // The form's client size (single border: fixed).
    void setClientSize(int width, int height);

    // Entry operations, called by the browse form with its main query.
    void NovoRegistro(db::Query* MTable);
    void AlteraRegistro(db::Query* MTable);
    // Retorno: the answer used when not asking (6 = yes).
    void ExcluiRegistro(db::Query* MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(db::Query* MTable);

    // Record steps.
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();

    void FormCreate();
    virtual void FormShow(QObject* Sender);
    void FormActivate();
    virtual void FormClose(TCloseAction& Action);
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();

    // Title click of a plain data grid: ascending order by the column's field.
    void CliqueTitulo(ui::DataGrid* grid, int column);
    void LigaCliqueTitulo(ui::DataGrid* grid);
    // Gives the control PopupMenu2 as its context menu, with its shortcuts
    // working while the control has the focus (they win over the form's).
    void UsaPopupMenu2(QWidget* control);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;

private:
    void LePermissoes();
    void DesfazBloqueio();
    void FimDaSessaoModal();
    void onFocusChanged(QWidget* now);

    forms::ToolBarFrame m_toolBar;
    QWidget* m_clientArea = nullptr;
    bool m_inCloseEvent = false;
    QList<QPointer<QWidget>> m_popup2Controls;
    QHash<QAction*, QKeySequence> m_shadowedShortcuts;
    bool m_inPopup2Control = false;
};
