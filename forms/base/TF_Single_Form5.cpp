/*
 * Adds closing, a context menu and key handling to the frame, and maps Qt events to the Form
 * handlers. Esc and the menu entry click B_Sair, whose handler closes the form.
 */
#include "forms/base/TF_Single_Form5.h"

#include "ui/Guard.h"
#include "ui/Interaction.h"
#include "ui/Keys.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Releases the fixed size set by the base constructor; 435 x 266 remains as the starting size
    // until a derived form calls setClientSize.
    setSizeable(true);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                           QStringLiteral("exit"));
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = ui::addCommand(
        this, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), [this] { Sair1Click(); },
        PopupMenu3);

    KeyPreview = ui::EnterAsTab::install(this);
    // Calls this class's version even when a derived form is being built, so a derived constructor
    // must call its own FormCreate.
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5()
{
    FormDestroy();
}

void TF_Single_Form5::FormCreate()
{
    // The screen paints before the derived form's own creation work.
    ui::interaction().processEvents();
}

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() {}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Through the button, so a derived form's own close handling runs.
    B_Sair->click();
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous show events come from the window system, as on restoring a minimised window; a
    // show made by the program, also after a hide, runs FormShow.
    if (!event->spontaneous())
        ui::guard([this] { FormShow(); });
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu3->popup(event->globalPos());
}
