/*
 * Runs a report window's two main buttons through one shared guard and writes query rows to .xlsx
 * and reports to PDF. A click on B_Visualiza or B_Imprime goes through guarda to a std::function
 * that calls the virtual handler, and BotaoClicado makes the two buttons exclude each other. The
 * export routines take the query or report as arguments, so another form can borrow them:
 * exportar_relatorio opens a dialog that calls them on a TF_Print_Form5 of its own. Each writer
 * finishes its file before it tells the user about it.
 */
#include "forms/report/TF_Print_Form5.h"

#include "core/Convert.h"
#include "db/Query.h"
#include "forms/report/ReportViewer.h"
#include "forms/report/TF_Preview.h"
#include "forms/report/TF_RelatorioExportar.h"
#include "report/Render.h"
#include "ui/DataControl.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/Keys.h"
#include "xlsx/Workbook.h"

#include <QDesktopServices>
#include <QFile>
#include <QScopeGuard>
#include <QToolButton>
#include <QUrl>

#include <vector>

// fromLocalFile builds a file URL from the path. A plain QUrl would read the "C:" of a Windows
// path as a URL scheme.
std::function<bool(const QString&)> TF_Print_Form5::AbreArquivo = [](const QString& fileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
};

namespace {

const QString sucesso = QStringLiteral("Relatório exportado com sucesso");

// The header text of a column. A field without a display label falls back to its name, so the
// header cell is not left blank for want of a label.
QString rotulo(const db::Field& f)
{
    return f.displayLabel.isEmpty() ? f.name() : f.displayLabel;
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    B_Visualiza = addToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("view"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), QStringLiteral("print"));
    B_Exportar = addToolButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QStringLiteral("Exportar"),
                               QStringLiteral("export"));
    // Hidden and given no click handler here, as is B_Envia below. A form that wants either button
    // has to show it and connect it itself.
    B_Exportar->hide();
    B_Envia = addToolButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"),
                            QStringLiteral("email"));
    B_Envia->hide();
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           QStringLiteral("exit"));
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { close(); });
    KeyPreview = ui::EnterAsTab::install(this);
    // Has to come after the buttons are created, because it connects B_Visualiza and B_Imprime,
    // which are null until then.
    FormCreate();
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::FormCreate()
{
    // The descendant's handlers run behind the guard (virtual: resolved when called).
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    BotaoClicado = false;
    // The member is read when the click arrives, so a function assigned to EventoVisualizaFilho
    // after construction is the one that runs. The same holds for the print button.
    ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this] { guarda(EventoVisualizaFilho, B_Visualiza); });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { guarda(EventoImprimeFilho, B_Imprime); });
}

// Empty on purpose of the base: without an override, the button's click just clears the focus and
// sets and frees the flag.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}

// The focus is cleared before the flag is tested, so a dropped click clears it too. An empty
// evento is allowed and does nothing.
void TF_Print_Form5::guarda(const std::function<void(QObject*)>& evento, QObject* sender)
{
    ui::clearFocus(this);
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    // Frees the flag on every way out, also when the handler throws. Without it, one failed report
    // would leave both buttons dead for as long as the window lives.
    const auto libera = qScopeGuard([this] { BotaoClicado = false; });
    if (evento)
        evento(sender);
}

// QPrinter cannot be copied, so the chooser works on this form's own PrintDialog1Printer, and what
// it sets there is still in place for a later print.
bool TF_Print_Form5::B_ConfiguraClick()
{
    return forms::escolheImpressora()(PrintDialog1Printer, this);
}

void TF_Print_Form5::Preview(QObject*, report::Report* Report)
{
    // The window has a parent and a unique_ptr. The pointer deletes it on return, and Qt then
    // takes it off the parent's child list, so it is not deleted twice.
    auto preview = std::make_unique<TF_Preview>(this);
    preview->Execute(Report);
}

void TF_Print_Form5::exportar_excel2(db::Query* Q_Registro, const QString& caminho_)
{
    try {
        xlsx::Workbook book(caminho_, true);
        xlsx::Worksheet sheet = book.addWorksheet(QStringLiteral("Relatório"));
        lxw_format* data = book.numberFormat(QStringLiteral("dd/mm/yyyy"));
        // Excel reads mm as months in the date part and as minutes right after hh, so the same
        // letters serve both.
        lxw_format* dataHora = book.numberFormat(QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        // Hidden fields are the query's own (keys, case numbers): not for people.
        std::vector<int> campos;
        for (int i = 0; i < Q_Registro->fieldCount(); ++i)
            if (Q_Registro->field(i).visible)
                campos.push_back(i);
        // c is the sheet column and campos[c] the field behind it. With fields 0 and 2 visible and
        // 1 hidden, campos is {0, 2}, and sheet column 1 shows field 2 with no gap.
        for (int c = 0; c < int(campos.size()); ++c)
            sheet.writeString(0, c, rotulo(Q_Registro->field(campos[c])));
        const int linhas = Q_Registro->recordCount();
        for (int r = 0; r < linhas; ++r) {
            for (int c = 0; c < int(campos.size()); ++c) {
                const db::Field& f = Q_Registro->field(campos[c]);
                const QVariant v = Q_Registro->valueAt(r, campos[c]);
                if (v.isNull())
                    continue; // an empty cell, for every kind
                switch (f.kind()) {
                case db::FieldKind::Float:
                case db::FieldKind::Integer:
                    sheet.writeNumber(r + 1, c, v.toDouble());
                    break;
                case db::FieldKind::Date:
                    // Midnight gives the date a whole-day value, with no time fraction hidden
                    // behind the date format.
                    sheet.writeDateTime(r + 1, c, QDateTime(v.toDate(), QTime(0, 0)), data);
                    break;
                case db::FieldKind::DateTime:
                    sheet.writeDateTime(r + 1, c, v.toDateTime(), dataHora);
                    break;
                default:
                    sheet.writeString(r + 1, c, f.formatValue(v));
                    break;
                }
            }
        }
        // libxlsxwriter assembles the file when the workbook is closed, so this must come before
        // the offer to open it.
        book.close();
        if (ui::interaction().messageBox(QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                                         QStringLiteral(".:: Processo Concluído ::."), ui::MsgIcon::Question,
                                         ui::MsgButtons::YesNo, this)
            == ui::mrYes)
            AbreArquivoPlanilha(caminho_);
    } catch (const std::exception&) {
        ui::interaction().messageDlg(
            QStringLiteral(
                "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."),
            ui::DlgType::Information, ui::mbOk, this);
    }
}

// True means go ahead: the file does not exist or the user answered Yes. Any other answer counts
// as a refusal, and the caller returns without writing.
bool TF_Print_Form5::sobrescreve(const QString& arquivo)
{
    if (!QFile::exists(arquivo))
        return true;
    return ui::interaction().messageDlg(
               QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
               ui::DlgType::Warning, ui::mbYes | ui::mbNo, this)
        == ui::mrYes;
}

void TF_Print_Form5::exportar_excel(db::Query* Q_Registro, const QString& caminho_, int NumeroTotalColunas)
{
    if (!sobrescreve(caminho_))
        return;
    // Zero means all fields. Otherwise the first NumeroTotalColunas are taken, capped at what the
    // query has: with 8 fields, 5 gives 5 and 12 gives 8.
    const int colunas = NumeroTotalColunas == 0 ? Q_Registro->fieldCount()
                                                : std::min(NumeroTotalColunas, Q_Registro->fieldCount());
    {
        // The inner block ends the busy cursor and releases the workbook before the success
        // message appears.
        ui::BusyCursor busy;
        xlsx::Workbook book(caminho_, true);
        xlsx::Worksheet sheet = book.addWorksheet(QStringLiteral("Relatório"));
        lxw_format* dataHora = book.numberFormat(QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        // Widths in characters, grown while writing and applied after the last row, when the
        // maximum is known. A four-letter header asks for 4 + 3 = 7; a 12-character value below it
        // raises that to 12 + 10 = 22. Null values do not widen the column.
        std::vector<int> larguras(colunas, 0);
        const auto alarga = [&](int c, int largura) { larguras[c] = std::max(larguras[c], largura); };
        for (int c = 0; c < colunas; ++c) {
            const QString nome = rotulo(Q_Registro->field(c));
            alarga(c, int(nome.size()) + 3);
            sheet.writeString(0, c, nome);
        }
        for (int r = 0; r < Q_Registro->recordCount(); ++r) {
            for (int c = 0; c < colunas; ++c) {
                const QVariant v = Q_Registro->valueAt(r, c);
                const QString texto = core::varToStr(v);
                if (!v.isNull())
                    alarga(c, int(texto.size()) + 10);
                // The text decides the cell's type, not the field's kind: number first, then date
                // and time, then plain text. Changing the order would change the type of any text
                // that reads as both.
                double numero = 0;
                if (core::tryStrToFloat(texto, numero)) {
                    sheet.writeNumber(r + 1, c, numero);
                } else if (const auto quando = core::strToDateTime(texto)) {
                    sheet.writeDateTime(r + 1, c, *quando, dataHora);
                } else {
                    sheet.writeString(r + 1, c, texto);
                }
            }
        }
        for (int c = 0; c < colunas; ++c)
            sheet.setColumnWidth(c, larguras[c]);
        book.close();
    }
    ui::interaction().messageDlg(sucesso, ui::DlgType::Information, ui::mbOk, this);
}

void TF_Print_Form5::exportar_pdf(report::Report* relatorio, const QString& caminho_)
{
    if (!sobrescreve(caminho_))
        return;
    {
        ui::BusyCursor busy;
        // The report is dereferenced here, so relatorio must not be null. An exception skips the
        // success message and still restores the cursor.
        report::writePdf(*relatorio, caminho_);
    }
    ui::interaction().messageDlg(sucesso, ui::DlgType::Information, ui::mbOk, this);
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* relatorio, int NumeroTotalColunas)
{
    auto dialogo = std::make_unique<TF_RelatorioExportar>(this);
    // The dialog reads these when the user saves, so they must be set before showModal.
    dialogo->Q_Registro = Q_Registro;
    dialogo->ppRelatorio = relatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    ui::interaction().showModal(dialogo.get());
}

// An empty AbreArquivo is tested first, because calling an empty std::function throws. It leads to
// the same warning as an opener that returns false.
void TF_Print_Form5::AbreArquivoPlanilha(const QString& arquivo)
{
    if (AbreArquivo && AbreArquivo(arquivo))
        return;
    ui::interaction().messageBox(
        QStringLiteral(
            "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!"),
        QStringLiteral(".:: Advertência ::."), ui::MsgIcon::Warning, ui::MsgButtons::Ok, this);
}
