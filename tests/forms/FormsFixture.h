#pragma once

#include "ModuleSession.h"
#include "QtPrinters.h"
#include "ScriptedInteraction.h"
#include "TestDatabase.h"

#include "db/Database.h"
#include "db/Query.h"
#include "session/DataModuleLibrary.h"
#include "ui/Guard.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <memory>

// The session data module logged in to the suite's database, a temporary
// table `item` with three rows on its connection, the scripted seam, and the
// exception handler recording what reached it. The module logs in as an
// ordinary user; permission flags of that user are written through a second
// connection, the superuser's (users may not write them).
class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        conninfo = testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name());
        sessao = std::make_unique<ModuleSession>(conninfo);
        dataModule = sessao->dataModule.get();
        admin = &sessao->superuser();
        admin->execute("delete from orvex.permissao_usuario where usuario = $1", QVariantList{usuario()});
        exec("create temp table item (id numeric primary key, nome text not null, \"Apelido\" text, valor numeric)");
        exec("insert into item values (1, 'Caixa', 'cx', 30), (2, 'Pallet', 'pl', 10), (3, 'Alça', 'al', 20)");
        ui::setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }

    void TearDown() override
    {
        ui::setExceptionHandler({});
        if (admin && admin->isConnected())
            admin->execute("delete from orvex.permissao_usuario where usuario = $1", QVariantList{usuario()});
        sessao.reset();
    }

    // The server's flags for the connected user.
    void permissoes(bool noInsert, bool noUpdate, bool noDelete)
    {
        admin->execute("insert into orvex.permissao_usuario (usuario, no_insert, no_update, no_delete)"
                       " values ($4, $1, $2, $3) on conflict (usuario) do update"
                       " set no_insert = $1, no_update = $2, no_delete = $3",
                       QVariantList{int(noInsert), int(noUpdate), int(noDelete), usuario()});
    }

    static QString usuario() { return ModuleSession::usuario(); }
    db::Database& database() { return sessao->database(); }
    void exec(const QString& sql, const QVariantList& args = {}) { sessao->exec(sql, args); }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) { return sessao->scalar(sql, args); }

    // The names of the table's rows in key order, as the database holds them.
    QStringList nomes() { return scalar("select string_agg(nome, ',' order by id) from item").toString().split(','); }

    std::string conninfo;
    std::unique_ptr<ModuleSession> sessao;
    TDataModule_Library* dataModule = nullptr; // owned by sessao
    db::Database* admin = nullptr;             // the superuser's, owned by sessao
    testsupport::ScriptedInteraction seam;
    QStringList errors;
};
