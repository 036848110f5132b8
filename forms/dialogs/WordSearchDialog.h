#pragma once

#include "forms/dialogs/SearchSql.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

// The design shared by TF_PesquisaGlobal5 and TF_PesquisaGlobal2: a modal
// list of the rows of a caller's SELECT over the session database, with a
// word-search panel (text, column, operator, case mode) that rewrites the
// statement's WHERE marker, and title clicks that rewrite its ORDER BY
// marker. The caller's statement comes from the module's own code; the
// searched column is taken only from the statement's own fields and the
// typed text is bound as a parameter, never written into the SQL.
//
// Owns its query (closed between calls), grid, panels and menus. Between
// calls only the case mode and the typed text stay. A failed search or title
// click goes to the application's error dialog and the dialog stays open
// (with an empty list).
class WordSearchDialog : public QDialog {
    Q_OBJECT
public:
    db::Query* Query = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QComboBox* ComboBox1 = nullptr; // the statement's columns
    QComboBox* ComboBox2 = nullptr; // operators
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QMenu* PopupMenu1 = nullptr;   // grid
    QAction* Localizar1 = nullptr; // F3: search, then the grid
    QAction* OK1 = nullptr;        // Enter in the grid
    QAction* Cancela1 = nullptr;   // Esc
    QMenu* PopupMenu2 = nullptr;   // search text
    QAction* Localizar2 = nullptr; // Enter in the search text

    // 1 while a word-search call runs, else 0.
    int tag() const { return m_tag; }
    dialogs::CaseMode caseMode() const;

    void B_OKClick();
    void B_CancelaClick();
    // The search; a single row found ends the dialog with OK where the
    // variant has that shortcut.
    void Search();
    void Localizar1Click();
    void Word_SearchChange();
    // Orders by the clicked column (always ascending).
    void DBGrid1TitleClick(int column);
    virtual void FormShow();

    // One read-only column per field of the open query, titled by the field
    // name and sized to its texts; with hideRowId a field named ROWID (any
    // case) is hidden. Up to three shown columns fill the grid's width.
    static void buildGridColumns(ui::DataGrid& grid, const db::Query& query, bool hideRowId);
    // Widens (or narrows back) a search dialog so that the grid's columns fit
    // without scrolling, between its usual width and most of the screen.
    static void fitWidth(QDialog& dialog, const ui::DataGrid& grid);

protected:
    struct Options {
        QString objectName;
        QStringList operators;
        QString searchName; // the search button
        QString searchCaption;
        QString searchHint;
        bool searchNeedsText = false;
        bool singleRowShortcut = false;
        bool hideRowId = false;
    };

    WordSearchDialog(const Options& options, QWidget* parent);

    // Opens the statement, shows the dialog and returns the value of column
    // resultField (1-based) of the chosen row, or null.
    QVariant run(const QStringList& lines, int resultField, int defaultField, int defaultOperator,
                 dialogs::pgStyle style);

    void showEvent(QShowEvent* event) override;

    // Hooks of a variant. The query opened (fieldsChanged: another field list
    // than at the last open); the default builds the grid's columns.
    virtual void queryOpened(bool fieldsChanged);
    // ComboBox1 was filled and preselected; a variant may take columns out.
    virtual void columnListFilled(int defaultField) { Q_UNUSED(defaultField); }
    // False stops a search before anything changes.
    virtual bool searchAllowed() { return true; }
    // Lines after the condition line ("AND ...").
    virtual QStringList extraConditions() const { return {}; }
    // The value an OK hands back (the query is open and has rows).
    virtual QVariant chosenValue(int resultField);
    virtual void DBGrid1DblClick() { B_OKClick(); }

    QToolButton* m_searchButton = nullptr;

private:
    struct Column {
        QString name;
        db::FieldKind kind;
    };

    void QueryAfterOpen();
    const Column* findColumn(const QString& name) const;

    Options m_options;
    int m_tag = 0;
    std::vector<Column> m_columns; // the statement's fields at the last open
};
