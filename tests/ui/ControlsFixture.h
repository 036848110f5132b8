#pragma once

#include "QtPrinters.h"
#include "ScriptedInteraction.h"
#include "TestDatabase.h"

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
class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string conninfo = testsupport::suiteDatabase(
            ::testing::UnitTest::GetInstance()->current_test_suite()->name());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo)});
        database->open();
        ui::setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });

        form = std::make_unique<QWidget>();
        layout = new QVBoxLayout(form.get());
        elsewhere = new QLineEdit(form.get());
        elsewhere->setObjectName("elsewhere");
        layout->addWidget(elsewhere);
    }

    void TearDown() override
    {
        form.reset();
        ui::setExceptionHandler({});
    }

    void exec(const QString& sql) { database->execute(sql); }

    std::unique_ptr<db::Query> query(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("data_base"));
        q->setSql(sql);
        return q;
    }

    template <class Control>
    Control* add(Control* control)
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

    std::unique_ptr<db::Database> database;
    testsupport::ScriptedInteraction seam;
    QStringList errors;
    std::unique_ptr<QWidget> form;
    QVBoxLayout* layout = nullptr;
    QLineEdit* elsewhere = nullptr;
};
