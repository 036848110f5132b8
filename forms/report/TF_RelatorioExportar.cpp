/*
 * Asks for a format and a path and passes the query or the report to the matching export routine.
 * The constructor turns a search form into a save dialog, b_arquivoClick fills the path box, and
 * B_LocalizaClick checks it and exports. The caller must set Q_Registro and ppRelatorio before the
 * user saves.
 */
#include "forms/report/TF_RelatorioExportar.h"

#include "forms/report/NomeArquivo.h"

#include "forms/report/TF_Print_Form5.h"
#include "ui/DataControl.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    // Nothing to detail or print here.
    b_detalhe->hide();
    b_imprime->hide();

    cxComboFormaExportar = new QComboBox(clientArea());
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // These texts are also the keys compared in b_arquivoClick and B_LocalizaClick. Rename one
    // here alone and its branch there no longer matches.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    Label1 = new QLabel(QStringLiteral("Caminho"), clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    caminho = new QLineEdit(clientArea());
    caminho->setObjectName(QStringLiteral("caminho"));
    b_arquivo = new QToolButton(clientArea());
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setText(QStringLiteral("..."));
    auto* grid = new QGridLayout(clientArea());
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(cxComboFormaExportar, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0, 1, 2);
    grid->addWidget(caminho, 2, 0);
    grid->addWidget(b_arquivo, 2, 1);
    grid->setRowStretch(3, 1);
    setClientSize(420, 150);
    setTabOrder(cxComboFormaExportar, caminho);

    // Used for its export routines and not shown here. As a child of the dialog it is deleted with
    // it, and its messages have it as their parent.
    F_Print_Form5 = new TF_Print_Form5(this);
    ui::connectGuarded(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(); });
}

TF_RelatorioExportar::~TF_RelatorioExportar() = default;

// Each showing starts at Excel again, while a path already in the box is left as it was.
void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick()
{
    // SaveDialog1: the chosen format's extension (xlsx first).
    const bool pdf = cxComboFormaExportar->currentText() == QLatin1String("PDF");
    const QString ext = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    // An empty result means that no file was chosen, and the typed path then stays.
    const QString escolhido = ui::interaction().saveFileName(QStringLiteral("Salvar"), caminho->text(),
                                                             QStringLiteral("*.") + ext, ext, this);
    if (!escolhido.isEmpty())
        caminho->setText(escolhido);
}

// Saves in the chosen format. An empty path stops it with a message and puts the cursor back in
// the path box. The extension is settled before the export call, so the overwrite question in
// exportar_pdf concerns the final name and not the text as typed.
void TF_RelatorioExportar::B_LocalizaClick()
{
    ui::clearFocus(this);
    if (caminho->text().isEmpty()) {
        ui::interaction().messageDlg(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            ui::DlgType::Information, ui::mbOk, this);
        caminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cxComboFormaExportar->currentText() == QLatin1String("PDF"))
        F_Print_Form5->exportar_pdf(ppRelatorio, comExtensao(caminho->text(), QStringLiteral("pdf")));
    else if (cxComboFormaExportar->currentText() == QLatin1String("Excel"))
        F_Print_Form5->exportar_excel2(Q_Registro, comExtensao(caminho->text(), QStringLiteral("xlsx")));
}
