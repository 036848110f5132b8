#pragma once

// The suite's database seen by an ordinary login of the users' role, as a
// clerk with psql would: statements run as that user, failures come back as
// "SQLSTATE: message".
#include "HostDbFixture.h"

#include "UsuarioComum.h"
#include "db/DbError.h"

#include <libpq-fe.h>

class UsuarioFixture : public HostDbFixture {
protected:
    void SetUp() override
    {
        HostDbFixture::SetUp();
        usuario = conectaUsuario(QStringLiteral("Usuario"));
        login = QString::fromStdString(testlogin::usuario());
    }

    std::unique_ptr<db::Database> conectaUsuario(const QString& alias)
    {
        auto d = std::make_unique<db::Database>(alias);
        d->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(testlogin::connInfoUsuario(conninfo))});
        d->afterConnect = [](db::Database& b) { b.execute(QStringLiteral("SET ROLE ORVEX_USER")); };
        d->open();
        return d;
    }

    // Runs as the user; the server's SQLSTATE and message, "" when it succeeds.
    QString comoUsuario(const QString& sql, const QVariantList& params = {}) { return em(*usuario, sql, params); }
    // "begin; a; b; commit" runs a and b in one transaction (rolled back on failure).
    static QString em(db::Database& d, const QString& sql, const QVariantList& params = {})
    {
        if (sql.startsWith(QLatin1String("begin; ")) && sql.endsWith(QLatin1String("; commit"))) {
            QStringList passos = sql.mid(7, sql.size() - 7 - 8).split(QLatin1String("; "));
            passos << QStringLiteral("commit");
            d.execute(QStringLiteral("begin"));
            for (const QString& passo : passos) {
                const QString erro = em(d, passo);
                if (!erro.isEmpty()) {
                    em(d, QStringLiteral("rollback"));
                    return erro;
                }
            }
            return {};
        }
        try {
            d.execute(sql, params);
        } catch (const db::DbError& e) {
            return e.sqlState() + QStringLiteral(": ") + e.message();
        }
        return {};
    }
    QVariant valorUsuario(const QString& sql, const QVariantList& params = {})
    {
        const db::ResultPtr r = usuario->execute(sql, params);
        return PQgetisnull(r.get(), 0, 0) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)));
    }
    // The user may work in the company (the list the windows offer).
    void daAcesso(qlonglong empresa)
    {
        cenario->exec("insert into orvex.permissao_empresa_usuario (usuario, codigo_empresa) values ($1, $2)"
                      " on conflict do nothing",
                      {login, empresa});
    }
    qlonglong empresaDe(qlonglong almoxarifado)
    {
        return cenario
            ->valor("select codigo_empresa from orvex_mat.almoxarifado where codigo_almoxarifado = $1", {almoxarifado})
            .toLongLong();
    }

    std::unique_ptr<db::Database> usuario;
    QString login;
};
