#pragma once

#include "db/UpdateSql.h"
#include "forms/base/ToolBarFrame.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DataSource;
class EnterAsTab;
class LanguageComponent;
} // namespace ui

class TF_EntryGrid5;

// The filter builder as the browse form uses it (TF_FiltroGlobal2).
class FiltroGlobal2 {
public:
    virtual ~FiltroGlobal2() = default;
    // The dialog's criteria rows: the five columns of Q_Criterio_Filtro2.
    virtual db::Query& Q_Criterio() = 0;
    // Runs the dialog on the browse form's main query (rewrites and reopens it).
    virtual void Filtro(db::Query& mainTable) = 0;
    // The user accepted the filter.
    virtual bool OK() const = 0;
};

// Which print reference of the browse form a grid came from: a plain data
// grid (Grid), a table view (cxGridTV) or a banded table view (cxGridBandTV).
enum class TipoGrade { Grade, TableView, BandedTableView };

// The listing report as the browse form uses it (TF_Listagem5).
class Listagem5 {
public:
    virtual ~Listagem5() = default;
    // Columns and data from the grid.
    virtual void CriaRelatorio(ui::DataGrid& grid, TipoGrade tipo) = 0;
    // The title label QRLabel1.
    virtual void setTitulo(const QString& titulo) = 0;
    virtual void Preview() = 0;
};

// The base of every list ("browse") screen: the tool bar New, Alter, Delete,
// Find, Filter, Print and Exit with its context menu, the main query
// MainTable (cached updates through UPD_MainTable) shown by the derived
// form's grid through DS_MainTable, the session's permission flags, sorting
// by a clicked column title, the filter criteria kept from show to close, and
// a printed listing of the grid.
//
// A derived form supplies MainTable's SQL (with the WHERE and ORDER BY
// markers if it is sorted or filtered), UPD_MainTable's statements, a grid
// bound to DS_MainTable in clientArea(), overrides of B_NovoClick,
// B_AlteraClick and B_ExcluiClick that hand MainTable to its detail form, and
// optionally one of the print references Grid, cxGridTV, cxGridBandTV.
//
// FormShow runs when the form is shown (not when it is restored), FormClose
// when it closes (also through reject()), FormDestroy at destruction (with
// MainTable's notifications held back, so nothing reaches the derived part
// any more). FormCreate runs at the end of this constructor, before the
// derived form exists: a derived form that overrides it calls its own at the
// end of its constructor. Failures of handlers go to the handler guard.
//
// Every grid counts as a data grid for Enter (next column); Enter moves on
// from every other control, multi-line text included.
class TF_EntryGrid5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    // Filled by the libraries of the filter builder and of the listing report
    // (at module load). Empty: "&Filtro" and "&Imprime" do nothing.
    static std::function<std::unique_ptr<FiltroGlobal2>(TF_EntryGrid5& owner)> CriaFiltroGlobal2;
    static std::function<std::unique_ptr<Listagem5>()> CriaListagem5;

    QFrame* Template_Panel1 = nullptr;
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QWidget* Template_Separator1 = nullptr;
    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;
    QToolButton* B_Exclui = nullptr;
    QWidget* Template_Separator2 = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Pesquisa_Principal = nullptr;
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;
    QWidget* Template_Separator3 = nullptr;
    QToolButton* B_Sair = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;

    db::Query* MainTable = nullptr;         // owned (Qt child)
    ui::DataSource* DS_MainTable = nullptr; // owned (Qt child)
    db::UpdateSql UPD_MainTable;
    db::Query* Q_Criterio_Filtro2 = nullptr; // owned; rows live only in its cache
    db::UpdateSql Upd_Criterio;
    ui::LanguageComponent* siLang_F_EntryGrid5 = nullptr;
    ui::EnterAsTab* KeyPreview = nullptr;

    FiltroGlobal2* F_FiltroGlobal2 = nullptr; // not owned; the dialog while B_FiltroClick runs
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    QPointer<ui::DataGrid> Grid; // print references; the first set one is printed
    QPointer<ui::DataGrid> cxGridTV;
    QPointer<ui::DataGrid> cxGridBandTV;

    // Where a derived form lays out its grid (owned by the form).
    QWidget* clientArea() const { return m_clientArea; }
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint,
                               const QString& iconName = {}, QWidget* before = nullptr);

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    void FormDestroy();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();
    void Ativa_Desativa_Botoes();

    virtual void B_NovoClick();
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();

    // Title click of a plain data grid: ascending order by the column's field.
    void CliqueTitulo(ui::DataGrid* grid, int column);
    // Header click of a grid-suite view: order by the view's focused column
    // (column is used only when none is focused), descending when that column
    // is sorted ascending in the view, else ascending.
    void CliqueTituloCxGrid(ui::DataGrid* pGrid, int Column);
    // Make the grid's title clicks run CliqueTitulo / CliqueTituloCxGrid.
    void LigaCliqueTitulo(ui::DataGrid* grid);
    void LigaCliqueTituloCxGrid(ui::DataGrid* grid);

    // Copies every row of `from` into `to` (closed and reopened empty first):
    // append, fields by position, post.
    static void CopiaCriterios(db::Query& from, db::Query& to);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    forms::ToolBarFrame m_toolBar;
    QWidget* m_clientArea = nullptr;
    bool m_inCloseEvent = false;
};
