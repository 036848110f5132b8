#pragma once

#include "forms/base/TF_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

namespace ui {
class EnterAsTab;
}

// The base of the module's non-grid screens: the frame of TF_Global_Form5
// with the close button B_Sair, Esc as "&Sair" (context menu PopupMenu3) and
// Enter as Tab (the form sees keys before the focused control: in a data
// grid Enter selects the next column, wrapping, and the grid still gets the
// key; in multi-line text it passes; elsewhere it moves the focus on).
// Sizeable border, system menu and minimise button only.
//
// Handlers are virtual where a derived form overrides them and calls the
// base: FormShow runs when the form is shown (not when it is restored from
// minimised); FormCreate runs at the end of construction; FormDestroy at
// destruction.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;
    ui::EnterAsTab* KeyPreview = nullptr; // owned by the form

    void FormCreate();
    virtual void FormShow();
    void FormDestroy();
    void B_SairClick();
    void Sair1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
