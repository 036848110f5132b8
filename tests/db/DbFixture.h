#pragma once

#include "QtPrinters.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"

#include <gtest/gtest.h>

#include <memory>

// A suite database connected through db::Database under the alias Data_Base.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string conninfo = testsupport::suiteDatabase(
            ::testing::UnitTest::GetInstance()->current_test_suite()->name());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo)});
        database->open();
    }

    void exec(const QString& sql) { database->execute(sql); }

    std::unique_ptr<db::Query> query(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("data_base"));
        q->setSql(sql);
        return q;
    }

    QVariant scalar(const QString& sql)
    {
        auto q = query(sql);
        q->open();
        return q->isEmpty() ? QVariant() : q->field(0).value();
    }

    std::unique_ptr<db::Database> database;
};
