/*
 * Builds a small form around a grid for each test and turns the model tester's warnings into test
 * failures. SetUp installs the message handler before the form and tester exist, so even the
 * tester's first warnings are caught, and TearDown compares the collected list with an empty one
 * only after everything is destroyed. Tests take their queries from query(), configure the grid,
 * then call showForm() for a visible, active window.
 */
#pragma once

#include "UiSuiteFixture.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/UpdateSql.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A suite database under the alias Data_Base, the scripted seam, a form with
// a grid (and a line edit to leave it for), the grid's model under
// QAbstractItemModelTester, and the failures that reached the exception
// handler. The tester's complaints fail the test in TearDown.
class GridFixture : public UiSuiteFixture {
protected:
    void SetUp() override
    {
        UiSuiteFixture::SetUp();
        testerFailures().clear();
        previousHandler() = qInstallMessageHandler(&GridFixture::recordTesterFailure);

        form = std::make_unique<QWidget>();
        form->resize(720, 420);
        auto* layout = new QVBoxLayout(form.get());
        grid = new ui::DataGrid(form.get());
        layout->addWidget(grid, 1);
        elsewhere = new QLineEdit(form.get());
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        layout->addWidget(elsewhere);
        if (withTester)
            new QAbstractItemModelTester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning,
                                         form.get());
    }

    void TearDown() override
    {
        // The form goes before the queries because its grid may still point at them. The handler
        // stays installed until both are gone, so a warning raised during destruction is recorded
        // too.
        form.reset();
        queries.clear();
        qInstallMessageHandler(previousHandler());
        UiSuiteFixture::TearDown();
        EXPECT_EQ(testerFailures(), QStringList());
    }

    // A query owned by the fixture, outliving the form.
    db::Query& query(const QString& sql)
    {
        // Each query sits behind its own unique_ptr, so the returned reference stays valid when a
        // later call makes the vector grow.
        queries.push_back(std::make_unique<db::Query>());
        db::Query& q = *queries.back();
        q.setDatabaseName(QStringLiteral("data_base"));
        q.setSql(sql);
        return q;
    }

    void showForm()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    QTreeView* view() const { return grid->view(); }
    QAbstractItemModel* model() const { return grid->model(); }

    // Static because qInstallMessageHandler takes a plain function pointer, which carries no
    // fixture object.
    static QStringList& testerFailures()
    {
        static QStringList failures;
        return failures;
    }

    static QtMessageHandler& previousHandler()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    static void recordTesterFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The category can be null, and QByteArray makes this a comparison of text instead of
        // pointers.
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "qt.modeltest")
            testerFailures() << message;
        else if (previousHandler())
            previousHandler()(type, context, message);
    }

    // Read once in SetUp, so a derived fixture has to change it before that runs.
    bool withTester = true;
    std::vector<std::unique_ptr<db::Query>> queries;
    std::unique_ptr<QWidget> form;
    ui::DataGrid* grid = nullptr;
    QLineEdit* elsewhere = nullptr;
};
