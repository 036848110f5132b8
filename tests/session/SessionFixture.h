#pragma once

#include "QtPrinters.h"
#include "TestDatabase.h"
#include "UsuarioComum.h"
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
        userConninfo = testlogin::connInfoUsuario(conninfo);
        dataModule = std::make_unique<TDataModule_Library>();
        DataModule_Library = dataModule.get();
        dataModule->Database1->setParams({QStringLiteral("SERVER NAME=")
                                              + QString::fromStdString(userConninfo),
                                          QStringLiteral("DEFAULT COMPANY=1")});
        dataModule->Database1->open();
        superuser = std::make_unique<db::Database>(QStringLiteral("admin"));
        superuser->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo)});
        superuser->open();
        admin("insert into orvex_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Serra Azul Ltda'),"
             " (2, 'Entreposto Frio Sul S.A.') on conflict do nothing");
    }

    void TearDown() override
    {
        DataModule_Library = nullptr;
        dataModule.reset();
        superuser.reset();
    }

    // Runs on the superuser's connection.
    void admin(const QString& sql, const QVariantList& args = {}) { superuser->execute(sql, args); }

    db::Database& database() { return *dataModule->Database1; }
    void exec(const QString& sql, const QVariantList& args = {}) { database().execute(sql, args); }

    QVariant scalar(const QString& sql, const QVariantList& args = {})
    {
        auto r = database().execute(sql, args);
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return {};
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    std::string conninfo;       // the superuser's
    std::string userConninfo;   // the ordinary user's
    std::unique_ptr<TDataModule_Library> dataModule;
    std::unique_ptr<db::Database> superuser;
};
