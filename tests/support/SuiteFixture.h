#pragma once

#include "QtPrinters.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

// The alias under which the module's windows find the session connection.
inline const QString SessionAlias = QStringLiteral("Data_Base");

// A test case on its suite's own database (cloned from the template once per
// fixture class and shared by the class's cases): the session connection
// under the alias Data_Base, statements and single values on it, further
// connections, and an administrator connection (the cluster's superuser, for
// rows the session may not write).
class SuiteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        conninfo = testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name());
        database = connect(SessionAlias);
    }

    // Another connection to the suite's database, under its own alias.
    std::unique_ptr<db::Database> connect(const QString& alias) const
    {
        auto d = std::make_unique<db::Database>(alias);
        d->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(conninfo)});
        d->open();
        return d;
    }

    db::Database& admin()
    {
        if (!m_admin)
            m_admin = connect(QStringLiteral("admin"));
        return *m_admin;
    }

    void exec(const QString& sql, const QVariantList& args = {}) { database->execute(sql, args); }

    // The first column of the first row; null when there is none.
    QVariant scalar(const QString& sql, const QVariantList& args = {})
    {
        auto q = query(sql);
        for (int i = 0; i < args.size(); ++i)
            q->paramByName(QString::number(i + 1)).setValue(args[i]);
        q->open();
        return q->isEmpty() ? QVariant() : q->field(0).value();
    }

    // A query on the session alias; parameters :1, :2 … or by name.
    std::unique_ptr<db::Query> query(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(SessionAlias);
        q->setSql(sql);
        return q;
    }

    std::string conninfo;
    std::unique_ptr<db::Database> database;

private:
    std::unique_ptr<db::Database> m_admin;
};
