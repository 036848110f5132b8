/*
 * Runs the print preview: a maximised modal window with a toolbar, the page viewer and a status
 * line. Execute() hands the report to the viewer, and showing the window calls FormShow(), which
 * gives NumEdit1 the focus. That focus starts the layout, once per showing, with the Executed flag
 * as the guard. Afterwards NumEdit1 is also the keyboard centre: eventFilter() turns its keys into
 * scrolling and page changes, and the viewer's signals bring the page number and status text back.
 */
#include "forms/report/TF_Preview.h"

#include "forms/base/ToolBarFrame.h"
#include "forms/report/NomeArquivo.h"
#include "forms/report/ReportViewer.h"
#include "report/Render.h"
#include "report/Report.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/Keys.h"
#include "ui/NumEdit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stacks a caption over a control and returns the box holding both; the new label comes back
// through the reference. The box's layout reparents the control, so one created without a parent
// gets its owner here.
QWidget* captioned(QWidget* parent, QLabel*& label, const QString& name, const QString& caption, QWidget* control)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 0, 4, 0);
    l->setSpacing(1);
    label = new QLabel(caption, box);
    label->setObjectName(name);
    l->addWidget(label);
    l->addWidget(control);
    return box;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    forms::applyFormLook(this);

    forms::ToolBarFrame bar = forms::ToolBarFrame::create(this);
    B_Sair = bar.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           QStringLiteral("exit"));
    B_Imprime = bar.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), QStringLiteral("print"));
    B_SalvaPdf = bar.addButton(QStringLiteral("B_SalvaPdf"), QStringLiteral("Sal&var"),
                               QStringLiteral("Salvar o relatório em PDF"), QStringLiteral("save"));
    bar.addDivider(QStringLiteral("Separador1"), 8);
    B_Primeira = bar.addButton(QStringLiteral("B_Primeira"), QStringLiteral("|◀"), QStringLiteral("Primeira página"));
    B_Anterior = bar.addButton(QStringLiteral("B_Anterior"), QStringLiteral("◀"), QStringLiteral("Página anterior"));
    NumEdit1 = new ui::TNumEdit;
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    QFont bold = NumEdit1->font();
    bold.setBold(true);
    NumEdit1->setFont(bold);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedWidth(60);
    NumEdit1->setValue(1);
    bar.insert(captioned(bar.ToolBar1, L_Paginacao, QStringLiteral("L_Paginacao"), QStringLiteral("Paginação"),
                         NumEdit1),
               nullptr);
    B_Proxima = bar.addButton(QStringLiteral("B_Proxima"), QStringLiteral("▶"), QStringLiteral("Próxima página"));
    B_Ultima = bar.addButton(QStringLiteral("B_Ultima"), QStringLiteral("▶|"), QStringLiteral("Última página"));
    bar.addDivider(QStringLiteral("Separador2"), 8);
    AdrockComboBox1 = new QComboBox;
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // The order matters: FormShow() and AdrockComboBox1Change() use indexes 0 to 2 directly, and
    // every later entry must be a whole number followed by one percent sign.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    bar.insert(captioned(bar.ToolBar1, L_Zoom, QStringLiteral("L_Zoom"), QStringLiteral("Zoom"), AdrockComboBox1),
               nullptr);

    ppViewer1 = new forms::ReportViewer(this);
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar.Panel_ToolBar);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = ui::addCommand(
        this, QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { B_ImprimeClick(); }, PopupMenu1);
    // This only moves the focus to the page box; the jump comes with Enter or when the box loses
    // the focus.
    IrParaPagina1 = ui::addCommand(
        this, QStringLiteral("IrParaPagina1"), QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
        [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); }, PopupMenu1);
    Zoom1 = ui::addCommand(
        this, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
        [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }, PopupMenu1);
    SalvaPdf1 = ui::addCommand(
        this, QStringLiteral("SalvaPdf1"), QStringLiteral("Salvar em PDF ..."), QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { B_SalvaPdfClick(); }, PopupMenu1);
    Sair1 = ui::addCommand(
        this, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), [this] { close(); },
        PopupMenu1);

    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { close(); });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    ui::connectGuarded(B_SalvaPdf, &QToolButton::clicked, this, [this] { B_SalvaPdfClick(); });
    ui::connectGuarded(B_Primeira, &QToolButton::clicked, this, [this] { ppViewer1->firstPage(); });
    ui::connectGuarded(B_Anterior, &QToolButton::clicked, this, [this] { ppViewer1->priorPage(); });
    ui::connectGuarded(B_Proxima, &QToolButton::clicked, this, [this] { ppViewer1->nextPage(); });
    ui::connectGuarded(B_Ultima, &QToolButton::clicked, this, [this] { ppViewer1->lastPage(); });
    // activated comes only from a choice by the user, so the setCurrentIndex() calls in FormShow()
    // do not change the zoom.
    ui::connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this] { AdrockComboBox1Change(); });
    // Keeps the box equal to the page shown. Without this, leaving the box would run
    // NumEdit1Exit() with an old number and jump back to that page.
    ui::connectGuarded(ppViewer1, &forms::ReportViewer::pageChanged, this,
                       [this](int page) { NumEdit1->setValue(page); });
    ui::connectGuarded(ppViewer1, &forms::ReportViewer::statusChanged, this,
                       [this](const QString& s) { L_Status->setText(s); });
    NumEdit1->installEventFilter(this);
    resize(800, 600);
}

void TF_Preview::Execute(report::Report* Report)
{
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::interaction().showModal(this);
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they must not start the preview again.
    if (!event->spontaneous())
        ui::guard([this] { FormShow(); });
}

void TF_Preview::FormShow()
{
    // Each showing lays the report out anew, so the flag has to be cleared before the focus can
    // reach the page box.
    Executed = false;
    // The list reads the zoom the viewer has (the listing opens on the whole page).
    using Z = forms::ReportViewer::ZoomMode;
    switch (ppViewer1->zoomMode()) {
    case Z::PageWidth:
        AdrockComboBox1->setCurrentIndex(0);
        break;
    case Z::WholePage:
        AdrockComboBox1->setCurrentIndex(1);
        break;
    case Z::Percent: {
        // A zoom of 75 finds "75%" at index 6; a percentage that is not in the list selects index
        // 2.
        const int i = AdrockComboBox1->findText(QString::number(ppViewer1->zoomPercent()) + QLatin1Char('%'));
        AdrockComboBox1->setCurrentIndex(i >= 0 ? i : 2);
        break;
    }
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
    // Normally the focus change arrives as a FocusIn event and eventFilter() starts the layout. A
    // box that already had the focus gets no such event, so the call is made here; Executed keeps
    // the two ways from doing the work twice.
    if (NumEdit1->hasFocus() && !Executed)
        NumEdit1Enter();
}

void TF_Preview::NumEdit1Enter()
{
    // The focus comes back here after every zoom choice and Ctrl+G. Without this test each return
    // would lay the report out again and go back to page 1.
    if (Executed)
        return;
    ui::BusyCursor busy;
    ppViewer1->generate();
    // Set only after the layout: if generate() throws, the flag stays false and the next focus
    // tries again.
    Executed = true;
}

void TF_Preview::NumEdit1Exit()
{
    // gotoPage() clamps the number: 50 typed on page 1 of a 12-page report shows page 12, and
    // pageChanged writes 12 into the box.
    ppViewer1->gotoPage(int(NumEdit1->Value()));
}

void TF_Preview::AdrockComboBox1Change()
{
    const int i = AdrockComboBox1->currentIndex();
    using Z = forms::ReportViewer::ZoomMode;
    // The first three entries have fixed meanings. The others are read from their text: "75%"
    // loses its last character and gives 75.
    if (i == 0)
        ppViewer1->setZoom(Z::PageWidth);
    else if (i == 1)
        ppViewer1->setZoom(Z::WholePage);
    else if (i == 2)
        ppViewer1->setZoom(Z::Percent, 100);
    else
        ppViewer1->setZoom(Z::Percent, AdrockComboBox1->currentText().chopped(1).toInt());
    // The paging and scrolling keys work only while the page box has the focus, so it goes back
    // there after a choice.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick()
{
    // print() lays the report out first if that has not been done. Its false result on cancelling
    // is not reported to the user.
    ppViewer1->print();
}

void TF_Preview::B_SalvaPdfClick()
{
    report::Report* relatorio = ppViewer1->report();
    if (!relatorio)
        return;
    QString arquivo = ui::interaction().saveFileName(QStringLiteral("Salvar"), QString(), QStringLiteral("PDF (*.pdf)"),
                                                     QStringLiteral("pdf"), this);
    // An empty name means the user cancelled, so nothing is written and no message appears.
    if (arquivo.isEmpty())
        return;
    arquivo = comExtensao(arquivo, QStringLiteral("pdf"));
    {
        // The inner block limits the busy cursor to the writing, so it is gone before the message
        // box opens.
        ui::BusyCursor busy;
        // An existing layout is reused, so the PDF has the pages of the preview; otherwise the
        // report alone is passed.
        if (const auto documento = ppViewer1->document())
            report::writePdf(*relatorio, *documento, arquivo);
        else
            report::writePdf(*relatorio, arquivo);
    }
    ui::interaction().messageDlg(QStringLiteral("Relatório exportado com sucesso"), ui::DlgType::Information, ui::mbOk,
                                 this);
}

// Returns true for the keys it uses up. Any other key, such as a digit, gives false and reaches
// the edit as normal typing.
bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    forms::ReportViewer& v = *ppViewer1;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp:
        // At the top edge the previous page opens at its bottom, so reading continues upwards.
        // When the whole page fits, the scroll bar has no range and atTop() and atBottom() both
        // hold, so each press turns a page. Otherwise a press moves 10 steps of 20, or 200 pixels.
        if (v.atTop() && v.page() > 1) {
            v.priorPage();
            v.scrollToBottom();
        } else {
            v.scrollVertical(-10);
        }
        return true;
    case Qt::Key_PageDown:
        // The mirror case: past the bottom edge the next page starts at its top. On the last page
        // the call below simply stops at the end of the bar.
        if (v.atBottom() && v.page() < v.pageCount()) {
            v.nextPage();
            v.scrollToTop();
        } else {
            v.scrollVertical(10);
        }
        return true;
    case Qt::Key_End:
        // With Ctrl the key goes to the last page, without it to the bottom of the present one;
        // Home works the same way.
        ctrl ? v.lastPage() : v.scrollToBottom();
        return true;
    case Qt::Key_Home:
        ctrl ? v.firstPage() : v.scrollToTop();
        return true;
    case Qt::Key_Up:
        v.scrollVertical(-1);
        return true;
    case Qt::Key_Down:
        v.scrollVertical(1);
        return true;
    // Left and Right move the page sideways, so they do not move the cursor inside the typed
    // number.
    case Qt::Key_Left:
        v.scrollHorizontal(-1);
        return true;
    case Qt::Key_Right:
        v.scrollHorizontal(1);
        return true;
    default:
        return false;
    }
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumEdit1) {
        // The window's commands win over the edit's own keys (Ctrl+Z is Zoom
        // here, not Undo).
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence tecla(static_cast<QKeyEvent*>(event)->keyCombination());
            for (const QAction* comando : {Imprime1, IrParaPagina1, Zoom1, SalvaPdf1})
                if (comando->shortcut() == tecla) {
                    // Qt asks the focused widget first whether it wants the key for itself.
                    // Ignoring the event and ending it here keeps the edit from claiming it, so
                    // the window's shortcut fires.
                    event->ignore();
                    return true;
                }
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // False passes the key on to the edit, so it stays that way unless NumEdit1KeyDown()
            // reports the key as used.
            bool handled = false;
            ui::guard([&] { handled = NumEdit1KeyDown(key->key(), key->modifiers()); });
            return handled;
        }
        // Focus events are not used up: after the call they go on to the base class, and the edit
        // still does its own focus handling.
        if (event->type() == QEvent::FocusIn)
            ui::guard([this] { NumEdit1Enter(); });
        else if (event->type() == QEvent::FocusOut)
            ui::guard([this] { NumEdit1Exit(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Preview::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once; the chosen command runs later through its own action.
    PopupMenu1->popup(event->globalPos());
}
