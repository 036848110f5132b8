#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QAction;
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

// The oldest search dialog: the caller writes Query's statement itself (with
// a text parameter WordSearch when the word search is on), sets ResultField
// and WordSearch, and calls Open. The search binds WordSearch to the typed
// text, upper-cased and trimmed, with % by the mode ("Conteúdo", "Iniciado
// por", "Finalizado por"). A title click orders by that column, ascending,
// then descending on the next click; a statement the ordering breaks is put
// back after "Erro no filtro!".
//
// Owns its query (closed after each call); the caller's statement and
// parameter values stay in it.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    db::Query* Query = nullptr;
    ui::DataGrid* DBGrid1 = nullptr;
    QFrame* ToolBar1 = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Pesquisa = nullptr; // "&Pesquisar"
    QFrame* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioConteudo = nullptr;
    QRadioButton* RadioIniciado = nullptr;
    QRadioButton* RadioFinalizado = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr; // F3
    QAction* OK1 = nullptr;        // Enter in the grid
    QAction* Cancela1 = nullptr;   // Esc

    // 1-based column whose value Open returns.
    int ResultField = 1;
    // Offer the word search (the statement then has the parameter WordSearch).
    bool WordSearch = false;

    // Shows the list; the value of column ResultField of the chosen row, or
    // null when cancelled. A statement that fails to open throws to the caller.
    QVariant Open();
    // Value of column index (1-based) of the row chosen by the last Open;
    // null after a cancel or out of range.
    QVariant GetResults(int index) const;

    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1TitleClick(int column);
    void FormShow();

    // The value bound to WordSearch for a typed text under the checked mode.
    QString wordSearchValue(const QString& text) const;
    // The statement after a click on the title of fieldName (toggling order).
    static QString orderedStatement(const QString& statement, const QString& fieldName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void QueryAfterOpen();
    void reopen();

    QVariantList Results;
    QStringList m_columns; // field names the grid columns were built for
};
