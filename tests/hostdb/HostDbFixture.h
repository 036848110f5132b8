#pragma once

#include "Cenario.h"
#include "SuiteFixture.h"

#include <memory>

// The suite's database (hostdb/sql loaded, no demo rows) on db::Database
// under the alias Data_Base, with a builder for the rows each case needs.
class HostDbFixture : public SuiteFixture {
protected:
    void SetUp() override
    {
        SuiteFixture::SetUp();
        cenario = std::make_unique<Cenario>(*database);
    }

    // Another session on the same database.
    std::unique_ptr<db::Database> abre(const QString& alias) { return connect(alias); }

    std::unique_ptr<Cenario> cenario;
};
