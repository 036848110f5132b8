#pragma once

#include "forms/base/ToolBarFrame.h"

#include <QDialog>

class QFrame;
class QToolButton;

// The visual frame of the module's non-grid screens: a white tool-bar strip
// at the top and a client area under it for the derived form's controls.
// Caption "<Inserir um Título>" until a concrete screen sets its own; single
// border (fixed size, see setClientSize), centred on the screen, the
// button-face colour and the module's 8 pt font.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QWidget* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

    // Where a derived form lays out its controls (owned by the form).
    QWidget* clientArea() const { return m_clientArea; }

    // A tool-bar button in the style of the module, appended to ToolBar1 or
    // put before `before`.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint,
                               const QString& iconName = {}, QWidget* before = nullptr);
    QWidget* addToolDivider(const QString& name, int width = 8, QWidget* before = nullptr);

    // The size of the form's client area: fixed with a single border,
    // the initial size with a sizeable one.
    void setClientSize(int width, int height);
    bool isSizeable() const { return m_sizeable; }

protected:
    void setSizeable(bool sizeable);
    const forms::ToolBarFrame& toolBar() const { return m_toolBar; }

private:
    forms::ToolBarFrame m_toolBar;
    QWidget* m_clientArea = nullptr;
    bool m_sizeable = false;
};
