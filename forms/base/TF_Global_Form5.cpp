/*
 * Builds the dialog frame that derived screens fill: a tool-bar strip on top and an empty client
 * area under it. The strip is made first because the layout needs its panel. The public panel
 * pointers repeat those in m_toolBar, and the button calls are passed on to it. Every size goes
 * through setClientSize, which reads m_sizeable to fix the size or just propose it.
 */
#include "forms/base/TF_Global_Form5.h"

#include <QFrame>
#include <QToolButton>

namespace {
constexpr int DefaultWidth = 435;
constexpr int DefaultHeight = 266;
} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    forms::applyFormLook(this);

    m_toolBar = forms::ToolBarFrame::create(this);
    Panel_ToolBar = m_toolBar.Panel_ToolBar;
    Panel_TopToolBar = m_toolBar.Panel_TopToolBar;
    ToolBar1 = m_toolBar.ToolBar1;
    Bevel_Panel = m_toolBar.Bevel_Panel;
    Panel_Separator_1 = m_toolBar.addSeparator(QStringLiteral("Panel_Separator_1"), 1);
    m_clientArea = forms::layOutForm(this, Panel_ToolBar);
    setClientSize(DefaultWidth, DefaultHeight);
}

QToolButton* TF_Global_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint,
                                            const QString& iconName, QWidget* before)
{
    return m_toolBar.addButton(name, caption, hint, iconName, before);
}

QWidget* TF_Global_Form5::addToolDivider(const QString& name, int width, QWidget* before)
{
    return m_toolBar.addDivider(name, width, before);
}

void TF_Global_Form5::setSizeable(bool sizeable)
{
    // The flag changes first because setClientSize chooses its branch by it; passing the current
    // size keeps the form as large as it was.
    m_sizeable = sizeable;
    setClientSize(width(), height());
}

void TF_Global_Form5::setClientSize(int width, int height)
{
    if (m_sizeable) {
        // An earlier setFixedSize left both limits at one size, such as 435 x 266, and resize
        // would be held to it, so both are opened first.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width, height);
    } else {
        setFixedSize(width, height);
    }
}
