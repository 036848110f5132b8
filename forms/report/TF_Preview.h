#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QToolButton;

namespace report {
class Report;
}
namespace ui {
class TNumEdit;
}
namespace forms {
class ReportViewer;
}

// The report preview window ("Visualização"): the viewer, the page buttons,
// the page box NumEdit1 with its keys, the zoom list, the status line, print
// and exit. Execute shows it modally (through the interaction seam) on a
// report the caller owns; the report is generated again the first time the
// page box gets the focus after each showing. Opens maximised, the zoom list
// reading the viewer's zoom. "Salvar" (Ctrl+S) writes the report as PDF.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);

    forms::ReportViewer* ppViewer1 = nullptr;
    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_SalvaPdf = nullptr;
    QToolButton* B_Primeira = nullptr;
    QToolButton* B_Anterior = nullptr;
    QToolButton* B_Proxima = nullptr;
    QToolButton* B_Ultima = nullptr;
    QLabel* L_Paginacao = nullptr;
    ui::TNumEdit* NumEdit1 = nullptr;
    QLabel* L_Zoom = nullptr;
    QComboBox* AdrockComboBox1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Imprime1 = nullptr;
    QAction* IrParaPagina1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* SalvaPdf1 = nullptr;
    QAction* Sair1 = nullptr;
    bool Executed = false;

    // Binds the viewer to the report and shows the window modally.
    void Execute(report::Report* Report);

    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    // Asks for a file name and writes the report there as PDF.
    void B_SalvaPdfClick();
    // A key of the page box; true when it was handled.
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
