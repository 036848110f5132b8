#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace forms {

// The tool-bar strip at the top of every form of the module: a white panel
// (Panel_ToolBar) holding a 5 px white strip (Panel_TopToolBar), the row of
// buttons (ToolBar1) and a bottom line (Bevel_Panel). The widgets belong to
// the parent given to create(); the struct only points at them.
struct ToolBarFrame {
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

    static ToolBarFrame create(QWidget* parent);
    // Height of Panel_ToolBar: the strip, a row of buttons and the line.
    static int height();

    // Append to ToolBar1, or insert before `before` when it is one of its items.
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint,
                           const QString& iconName = {}, QWidget* before = nullptr) const;
    // A blank gap (separator) or a gap with a vertical line (divider).
    QWidget* addSeparator(const QString& name, int width, QWidget* before = nullptr) const;
    QWidget* addDivider(const QString& name, int width, QWidget* before = nullptr) const;
    void insert(QWidget* item, QWidget* before) const;
};

// The look shared by the module's forms: "MS Sans Serif"-like sans 8 pt in
// black on the button-face colour.
QFont formFont();
void applyFormLook(QWidget* form);

// A form's body: Panel_ToolBar on top and the client area under it, where a
// derived form puts its controls. Returns the client area (owned by form).
QWidget* layOutForm(QWidget* form, QWidget* top);

} // namespace forms
