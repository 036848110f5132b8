#pragma once

#include "ModuleSession.h"
#include "QtPrinters.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"
#include "session/DataModuleLibrary.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <memory>

// The session data module logged in (by itself) to the suite's database as
// an ordinary user of the users' role; admin() runs on the superuser's connection,
// which prepares what users may not write.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        conninfo = testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name());
        sessao = std::make_unique<ModuleSession>(conninfo);
        userConninfo = sessao->userConnInfo();
        dataModule = sessao->dataModule.get();
        superuser = &sessao->superuser();
        admin("insert into orvex_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Serra Azul Ltda'),"
              " (2, 'Entreposto Frio Sul S.A.') on conflict do nothing");
    }

    void TearDown() override { sessao.reset(); }

    // Runs on the superuser's connection.
    void admin(const QString& sql, const QVariantList& args = {}) { sessao->sudo(sql, args); }

    db::Database& database() { return sessao->database(); }
    void exec(const QString& sql, const QVariantList& args = {}) { sessao->exec(sql, args); }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) { return sessao->scalar(sql, args); }

    std::string conninfo;     // the superuser's
    std::string userConninfo; // the ordinary user's
    std::unique_ptr<ModuleSession> sessao;
    TDataModule_Library* dataModule = nullptr; // owned by sessao
    db::Database* superuser = nullptr;         // owned by sessao
};
