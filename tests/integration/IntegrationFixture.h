#pragma once

#include "QtPrinters.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// One row of orvex_mat.integracao_log.
struct LogRow {
    double id = 0;
    double idRecurso = 0;
    QString identificador;
    QString chave;
    QString situacao;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    int resolve = -1;
    QVariant idResolve;
};

// The suite's own database with:
// - the session connection "Data_Base", logged in as an ordinary user of the
//   users' role (role orvex_user, as the module runs);
// - a superuser connection for building rows and reading what was written;
// - empty integration, inventory and master tables at the start of each case;
// - the application's exception handler recording every report.
class IntegrationFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement on the superuser connection with $1.. bound.
    void exec(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Builders; each returns the new row's key.
    double api(const QString& nome, const std::optional<QString>& url, const QString& usuario = QStringLiteral("erp"),
               const QString& senha = QStringLiteral("erp-demo"));
    double recurso(double idApi, const QString& nome, const QString& servico);
    void empresa(int codigo);
    void almoxarifado(int codigo, int empresa);
    // unidade: "KG", "CX" ...; apuracao: apuracao_quantidade_expedida.
    void produto(double sequencial, const QString& codigo, const QString& unidade = QStringLiteral("CX"),
                 int apuracao = 0);
    void inventario(double id, int almoxarifado, const QString& data = QStringLiteral("2026-03-14"));
    double inventarioProduto(double idInventario, double sequencial);
    double lote(double sequencial, int empresa, int almoxarifado, const QVariant& peso, double quantidade = 1);
    void contagem(double idInventarioProduto, double idLote);
    void codbar(double idInventario, double sequencial, const QVariant& quantidade, const QVariant& peso);

    std::vector<LogRow> logRows();
    QVariantList recursoRow(double idRecurso); // ponteiro_integracao, ultima_mensagem

    std::unique_ptr<db::Database> sessao; // alias Data_Base
    std::unique_ptr<db::Database> admin;
    std::vector<QString> reported; // texts that reached the exception handler

private:
    double m_nextCaixa = 1;
};
