#pragma once

#include "UsuarioComum.h"
#include "db/Database.h"
#include "session/DataModuleLibrary.h"

#include <QString>
#include <QVariant>

#include <libpq-fe.h>

#include <memory>
#include <string>

// The session data module logged in to a suite database as the ordinary user
// (DEFAULT COMPANY=1, alias Data_Base) — as a clerk's desktop connects — with
// statements and single values on it, and the superuser's connection that
// prepares what users may not write. Header-only: users link inv_session.
class ModuleSession {
public:
    explicit ModuleSession(std::string superConnInfo)
        : m_super(std::move(superConnInfo))
        , m_user(testlogin::connInfoUsuario(m_super))
    {
        dataModule = std::make_unique<TDataModule_Library>();
        DataModule_Library = dataModule.get();
        dataModule->Database1->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(m_user),
                                          QStringLiteral("DEFAULT COMPANY=1")});
        dataModule->Database1->open();
    }
    ~ModuleSession()
    {
        DataModule_Library = nullptr;
        dataModule.reset();
    }
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    db::Database& database() { return *dataModule->Database1; }
    void exec(const QString& sql, const QVariantList& args = {}) { database().execute(sql, args); }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) { return first(database(), sql, args); }

    db::Database& superuser()
    {
        if (!m_superuser) {
            m_superuser = std::make_unique<db::Database>(QStringLiteral("superuser"));
            m_superuser->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(m_super)});
            m_superuser->open();
        }
        return *m_superuser;
    }
    void sudo(const QString& sql, const QVariantList& args = {}) { superuser().execute(sql, args); }
    QVariant sudoScalar(const QString& sql, const QVariantList& args = {}) { return first(superuser(), sql, args); }

    const std::string& userConnInfo() const { return m_user; }
    static QString usuario() { return QString::fromStdString(testlogin::usuario()); }

    std::unique_ptr<TDataModule_Library> dataModule;

private:
    // The first column of the first row as text; null when there is none.
    static QVariant first(db::Database& d, const QString& sql, const QVariantList& args)
    {
        auto r = d.execute(sql, args);
        if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
            return {};
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    std::string m_super;
    std::string m_user;
    std::unique_ptr<db::Database> m_superuser;
};
