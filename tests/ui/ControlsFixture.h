#pragma once

#include "UiSuiteFixture.h"

#include "db/Database.h"
#include "db/Query.h"
#include "ui/DataSource.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A suite database under the alias Data_Base, a form shown as the active
// window (so focus changes send their events), the scripted seam, and the
// exception handler recording what reached it.
class ControlsFixture : public UiSuiteFixture {
protected:
    void SetUp() override
    {
        UiSuiteFixture::SetUp();
        form = std::make_unique<QWidget>();
        layout = new QVBoxLayout(form.get());
        elsewhere = new QLineEdit(form.get());
        elsewhere->setObjectName("elsewhere");
        layout->addWidget(elsewhere);
    }

    void TearDown() override
    {
        form.reset();
        UiSuiteFixture::TearDown();
    }

    template <class Control> Control* add(Control* control)
    {
        layout->addWidget(control);
        return control;
    }

    // Shows the form as the active window.
    void showForm()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    // Leaves the focused control the way a user does: focus to another control.
    void leaveTo(QWidget* other = nullptr) { (other ? other : elsewhere)->setFocus(Qt::TabFocusReason); }

    std::unique_ptr<QWidget> form;
    QVBoxLayout* layout = nullptr;
    QLineEdit* elsewhere = nullptr;
};
