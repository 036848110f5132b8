/*
 * Builds the tool-bar strip and the common look and layout of the forms. create() makes the panels
 * and ends the button row with a stretch; the add functions make a child of ToolBar1 and hand it
 * to insert(), which keeps that stretch last. The struct holds bare pointers, so copies of it act
 * on the same widgets. layOutForm then stacks the strip over a client area that takes the
 * remaining height.
 */
#include "forms/base/ToolBarFrame.h"

#include "ui/ToolButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace forms {

namespace {

// height() sums these with the button height, and create() gives the same values to the widgets.
// The panel is thus 5 + button height + 2 + 3 pixels, exactly what its children need; a new row
// must be added in both places.
constexpr int TopStrip = 5;
constexpr int BottomLine = 3;
constexpr int ButtonRowMargin = 1;

QFrame* whitePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // A plain child widget does not paint its own background, so without this the white palette
    // colour would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    panel->setPalette(p);
    return panel;
}

// A divider: a gap with an etched vertical line in its middle.
class Divider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // For a width of 8 the dark line is at x = 3 and the light one at x = 4, the middle pair
        // of pixels; side by side they look etched.
        const int x = width() / 2 - 1;
        const int top = 6;
        const int bottom = height() - 6;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(x, top, x, bottom);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(x + 1, top, x + 1, bottom);
    }
};

QHBoxLayout* rowOf(QFrame* toolBar)
{
    // The unchecked cast holds because create() gives ToolBar1 a QHBoxLayout; replacing that
    // layout with another type would break it.
    return static_cast<QHBoxLayout*>(toolBar->layout());
}

} // namespace

ToolBarFrame ToolBarFrame::create(QWidget* parent)
{
    ToolBarFrame f;
    f.Panel_ToolBar = whitePanel(parent, QStringLiteral("Panel_ToolBar"));
    f.Panel_ToolBar->setFixedHeight(height());
    f.Panel_TopToolBar = whitePanel(f.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    f.Panel_TopToolBar->setFixedHeight(TopStrip);
    f.ToolBar1 = whitePanel(f.Panel_ToolBar, QStringLiteral("ToolBar1"));
    f.ToolBar1->setFixedHeight(ui::ToolButton::Height + 2 * ButtonRowMargin);
    auto* row = new QHBoxLayout(f.ToolBar1);
    row->setContentsMargins(0, ButtonRowMargin, 0, ButtonRowMargin);
    row->setSpacing(0);
    // Pushes the buttons to the left, and must stay the last item because insert() appends just
    // before it.
    row->addStretch(1);
    f.Bevel_Panel = new QFrame(f.Panel_ToolBar);
    f.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    f.Bevel_Panel->setFrameShape(QFrame::HLine);
    f.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    f.Bevel_Panel->setFixedHeight(BottomLine);

    auto* column = new QVBoxLayout(f.Panel_ToolBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(f.Panel_TopToolBar);
    column->addWidget(f.ToolBar1);
    column->addStretch(1);
    column->addWidget(f.Bevel_Panel);
    return f;
}

int ToolBarFrame::height()
{
    return TopStrip + ui::ToolButton::Height + 2 * ButtonRowMargin + BottomLine;
}

// Places an item in the button row. With a separator, B_Sair and the stretch in it, appending uses
// 3 - 1 = 2, just before the stretch; inserting before B_Sair uses index 1 and moves B_Sair to 2.
void ToolBarFrame::insert(QWidget* item, QWidget* before) const
{
    QHBoxLayout* row = rowOf(ToolBar1);
    int at = before ? row->indexOf(before) : -1;
    // indexOf also gives -1 for a widget that is not in the row, so an unknown `before` means
    // append.
    if (at < 0)
        at = row->count() - 1; // before the closing stretch
    row->insertWidget(at, item);
}

QToolButton* ToolBarFrame::addButton(const QString& name, const QString& caption, const QString& hint,
                                     const QString& iconName, QWidget* before) const
{
    QToolButton* button = ui::ToolButton::create(ToolBar1, name, caption, hint, iconName);
    insert(button, before);
    return button;
}

QWidget* ToolBarFrame::addSeparator(const QString& name, int width, QWidget* before) const
{
    auto* gap = new QWidget(ToolBar1);
    gap->setObjectName(name);
    gap->setFixedWidth(width);
    insert(gap, before);
    return gap;
}

QWidget* ToolBarFrame::addDivider(const QString& name, int width, QWidget* before) const
{
    auto* gap = new Divider(ToolBar1);
    gap->setObjectName(name);
    gap->setFixedWidth(width);
    insert(gap, before);
    return gap;
}

QFont formFont()
{
    // Starts from the tool button's font, so forms and buttons share family and size, and just
    // drops the bold.
    QFont font = ui::ToolButton::font();
    font.setBold(false);
    return font;
}

void applyFormLook(QWidget* form)
{
    // Child widgets without a font of their own inherit this one.
    form->setFont(formFont());
    QPalette p = form->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    form->setPalette(p);
}

QWidget* layOutForm(QWidget* form, QWidget* top)
{
    auto* client = new QWidget(form);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The form must not have a layout yet, as Qt refuses a second one on the same widget.
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);
    // The stretch of 1 gives the client area the height left under `top`.
    column->addWidget(client, 1);
    return client;
}

} // namespace forms
