#pragma once

// The database administration command and the PostgreSQL client programs,
// run as an administrator runs them, over databases of the test cluster that
// a test creates and drops itself.
#include "TestDatabase.h"
#include "db/Database.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace instalacao {

struct Saida {
    int codigo = -1; // exit status; -1 when the program did not end by itself
    QString texto;   // stdout and stderr
};

// The steps of the source tree's release, in order; its version is their count.
inline QStringList passosAtuais()
{
    return QDir(QString::fromStdString(testsupport::sourceDir()) + QStringLiteral("/hostdb/steps"))
        .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

inline int versaoAtual()
{
    return static_cast<int>(passosAtuais().size());
}

// The name of the step `mais` versions above the source tree's.
inline QString proximoPasso(int mais, const char* nome)
{
    return QStringLiteral("%1_%2.sql").arg(versaoAtual() + mais, 3, 10, QLatin1Char('0')).arg(QLatin1String(nome));
}

inline Saida executa(const QString& programa, const QStringList& argumentos,
                     const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    const bool terminou = p.waitForFinished(240000);
    Saida s;
    s.texto = QString::fromUtf8(p.readAll());
    if (terminou && p.exitStatus() == QProcess::NormalExit)
        s.codigo = p.exitCode();
    return s;
}

inline QString conninfo(const QString& banco)
{
    return QString::fromStdString(testsupport::connInfoFor(banco.toStdString()));
}

// hostdb/inventario-db COMANDO CONNINFO [opções]; the SQL from pasta when
// given (INVENTARIO_DB_DIR), else the source tree's.
inline Saida inventarioDb(const QString& comando, const QString& banco, const QStringList& opcoes = {},
                          const QString& pasta = {}, const QString& conn = {})
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (!pasta.isEmpty())
        ambiente.insert(QStringLiteral("INVENTARIO_DB_DIR"), pasta);
    return executa(QString::fromStdString(testsupport::sourceDir()) + QStringLiteral("/hostdb/inventario-db"),
                   QStringList{comando, conn.isEmpty() ? conninfo(banco) : conn} + opcoes, ambiente);
}

// Runs SQL files in one transaction, as psql loads them.
inline Saida psql(const QString& banco, const QStringList& arquivos)
{
    QStringList args{QStringLiteral("-X"),
                     QStringLiteral("-q"),
                     QStringLiteral("-1"),
                     QStringLiteral("-v"),
                     QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-d"),
                     conninfo(banco)};
    for (const QString& a : arquivos)
        args << QStringLiteral("-f") << a;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
    return executa(QStringLiteral("psql"), args, ambiente);
}

// The schema of a database as pg_dump writes it (without the random key of
// its \restrict lines).
inline QString esquema(const QString& banco)
{
    const Saida s =
        executa(QStringLiteral("pg_dump"), {QStringLiteral("--schema-only"), QStringLiteral("-d"), conninfo(banco)});
    if (s.codigo != 0)
        return QStringLiteral("pg_dump failed: ") + s.texto;
    QString texto = s.texto;
    texto.remove(QRegularExpression(QStringLiteral("^\\\\(un)?restrict .*$"), QRegularExpression::MultilineOption));
    return texto;
}

// The cluster's maintenance database as its superuser.
inline std::unique_ptr<db::Database> administrador()
{
    auto d = std::make_unique<db::Database>(QStringLiteral("Administrador"));
    d->setParams({QStringLiteral("SERVER NAME=") + QString::fromStdString(testsupport::clusterConnInfo())});
    d->open();
    return d;
}

// A new empty database, or a clone of the template (a fresh install).
inline void criaBanco(const QString& banco, bool instalado = false)
{
    auto admin = administrador();
    admin->execute(QStringLiteral("drop database if exists %1 with (force)").arg(banco));
    admin->execute(instalado ? QStringLiteral("create database %1 template %2")
                                   .arg(banco, QString::fromStdString(testsupport::templateDatabase()))
                             : QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(banco));
}

inline std::unique_ptr<db::Database> conecta(const QString& banco, const QString& alias = QStringLiteral("Data_Base"))
{
    auto d = std::make_unique<db::Database>(alias);
    d->setParams({QStringLiteral("SERVER NAME=") + conninfo(banco)});
    d->open();
    return d;
}

} // namespace instalacao
