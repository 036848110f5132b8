/*
 * Gives report tests an open database, a temporary folder for their output and a query whose rows
 * can be worked out by hand. Queries find the database by its alias Data_Base, so SetUp has to
 * open it before linhas is called.
 */
#pragma once

#include "OutputReaders.h"
#include "QtPrinters.h"
#include "TestDatabase.h"

#include "db/Database.h"
#include "db/Query.h"
#include "report/Render.h"
#include "report/Report.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A suite database and a query of n generated rows:
// ID (integer), NOME ("Item <id>"), VALOR (id * 1234.5), DIA (2026-01-02 + id), GRUPO ((id - 1) / 10).
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite's name chooses the database, so each suite that uses the fixture names its
        // own.
        const std::string conninfo =
            testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo)});
        database->open();
        ASSERT_TRUE(dir.isValid());
    }

    // With n = 0 the query is open but has no rows. The integer division puts ids 1 to 10 in group
    // 0 and 11 to 20 in group 1.
    std::unique_ptr<db::Query> linhas(int n)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setSql(QStringLiteral("select g::int4 as id, 'Item ' || g as nome, g * 1234.5 as valor,"
                                 " date '2026-01-02' + g as dia, ((g - 1) / 10)::int4 as grupo"
                                 " from generate_series(1, :n) g order by g"));
        q->paramByName(QStringLiteral("n")).setValue(n);
        q->open();
        return q;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Queries made in a test body are destroyed before this member, so the database outlives them.
    std::unique_ptr<db::Database> database;
    QTemporaryDir dir;
};
