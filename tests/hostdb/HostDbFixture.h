#pragma once

#include "Cenario.h"
#include "QtPrinters.h"
#include "TestDatabase.h"
#include "db/Database.h"

#include <gtest/gtest.h>

#include <memory>

// The suite's database (hostdb/sql loaded, no demo rows) on db::Database
// under the alias Data_Base, with a builder for the rows each case needs.
class HostDbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        conninfo = testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name());
        database = abre(QStringLiteral("Data_Base"));
        cenario = std::make_unique<Cenario>(*database);
    }

    // Another session on the same database.
    std::unique_ptr<db::Database> abre(const QString& alias)
    {
        auto d = std::make_unique<db::Database>(alias);
        d->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo)});
        d->open();
        return d;
    }

    std::string conninfo;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<Cenario> cenario;
};
