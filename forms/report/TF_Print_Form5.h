#pragma once

#include "forms/base/TF_Global_Form5.h"

#include <QPrinter>

#include <functional>
#include <memory>

class QToolButton;

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace ui {
class EnterAsTab;
}

// The base of every report-launching window ("Relatorio"): "&Visualiza",
// "&Imprime", the hidden "E&xportar" and "&Envia", and "&Sair". A derived
// form overrides B_VisualizaClick and B_ImprimeClick; the base runs them
// through a guard that drops every click on either button while one of them
// runs (also a click the running handler issues itself). It offers the
// preview, the exports to .xlsx and PDF and the opening of a produced file.
// Enter moves on, except in a grid (next column) and in multi-line text.
class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;
    QToolButton* B_Envia = nullptr;
    QToolButton* B_Sair = nullptr;
    ui::EnterAsTab* KeyPreview = nullptr; // owned by the form
    QPrinter PrintDialog1Printer;

    bool BotaoClicado = false;
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;
    db::Query* MainTable = nullptr;        // not owned; for descendants
    report::Report* ppRelatorio = nullptr; // not owned; for descendants
    int QuantidadeColunas = 0;
    QString forma_exportar;
    QString caminho;

    // Opens a produced file with the desktop's program for it; false when
    // none could be started. Tests replace it.
    static std::function<bool(const QString& fileName)> AbreArquivo;

    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void FormCreate();
    // The printer set-up dialog (page numbers on), for descendants with a set-up button.
    bool B_ConfiguraClick();

    // The preview window on the report, modal; released afterwards, also on failure.
    void Preview(QObject* Sender, report::Report* Report);
    // The query's visible fields into an .xlsx file: sheet "Relatório", a
    // header row of display names, numbers and dates typed, other kinds as
    // display text, nulls as empty cells. One message for any failure.
    void exportar_excel2(db::Query* Q_Registro, const QString& caminho);
    // The same writer with the messages and column widths of the spreadsheet
    // program path: overwrite question, values typed by what their text reads
    // as, "Relatório exportado com sucesso". Failures propagate.
    void exportar_excel(db::Query* Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The report into a PDF file, after the overwrite question. Failures propagate.
    void exportar_pdf(report::Report* ppRelatorio, const QString& caminho);
    // The export dialog for that query and report, modal, released afterwards.
    void exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);
    void AbreArquivoPlanilha(const QString& caminho);

private:
    void guarda(const std::function<void(QObject*)>& evento, QObject* sender);
    bool sobrescreve(const QString& caminho);
};
