#include "IntegrationFixture.h"
#include "ReceiverServer.h"
#include "WebhookServer.h"

#include "ClosedPort.h"
#include "SelfSignedCertificate.h"

#include "db/DbError.h"
#include "db/Transaction.h"
#include "integration/IntegracaoError.h"
#include "integration/TConexao.h"

#include <chrono>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString Api = QStringLiteral("TalvorenWebhooks");
const QString Servico = QStringLiteral("api/inventario");
const QString ForaDoPadrao = QStringLiteral(
    "Atenção Json fora do padrão esperado pelo Talvoren ERP! Campos esperados: status e message, por favor verifique!");

QString envelope(const QString& message, const char* code = "404")
{
    const json e = {{"errorCode", code}, {"status", "Erro"}, {"message", message.toStdString()}};
    return QString::fromStdString(e.dump());
}

// The outcome of one RequestJson call.
struct Call {
    QString result;
    bool threw = false;
    QString error;
    int status = -1;
};

class TConexaoTest : public IntegrationFixture {
protected:
    // The project's receiver with the API's credentials, as the API's url.
    std::unique_ptr<ReceiverServer> receiver(webhook::Options options)
    {
        options.user = "erp";
        options.password = "s3nh@-Secreta";
        auto started = std::make_unique<ReceiverServer>(std::move(options));
        exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = $1 WHERE id_integracao_api = $2"),
             {QString::fromStdString(started->url("/")), idApi});
        return started;
    }

    void SetUp() override
    {
        IntegrationFixture::SetUp();
        idApi =
            api(Api, QString::fromStdString(server.url("/")), QStringLiteral("erp"), QStringLiteral("s3nh@-Secreta"));
        idRecurso = recurso(idApi, QStringLiteral("Inventario"), Servico);
    }

    Call call(TConexao& conexao, const QString& operacao = QStringLiteral("I"),
              const QString& metodoLog = QStringLiteral("I"), const QString& jsonRetorno = QStringLiteral("N"),
              const QString& nomeApi = Api)
    {
        Call c;
        try {
            c.result = conexao.RequestJson(nomeApi, operacao, Servico, QStringLiteral("42"), document, c.status,
                                           metodoLog, jsonRetorno);
        } catch (const EIntegracaoException& e) {
            c.threw = true;
            c.error = e.message();
        }
        return c;
    }

    Call call(const QString& operacao = QStringLiteral("I"), const QString& metodoLog = QStringLiteral("I"),
              const QString& jsonRetorno = QStringLiteral("N"), const QString& nomeApi = Api)
    {
        TConexao conexao;
        return call(conexao, operacao, metodoLog, jsonRetorno, nomeApi);
    }

    WebhookServer server;
    double idApi = 0;
    double idRecurso = 0;
    const json document =
        json::parse(R"({"documento":"Inventario","operacao":"insert","id_integracao":42,"dados":{"a":"ção"}})");
};

TEST_F(TConexaoTest, SendsTheDocumentWithHeadersAndCredentialsToOneSlash)
{
    const Call c = call();

    ASSERT_FALSE(c.threw) << c.error.toStdString();
    EXPECT_EQ(c.result, QStringLiteral("OK"));
    EXPECT_EQ(c.status, 200);
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    const ReceivedRequest& r = received[0];
    EXPECT_EQ(r.method, "POST");
    // The stored url ends in "/": exactly one "/" before the service path.
    EXPECT_EQ(r.path, "/api/inventario");
    EXPECT_EQ(r.body, document.dump());
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Content-Encoding"), "UTF-8");
    EXPECT_EQ(r.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.header("Authorization"), "Basic ZXJwOnMzbmhALVNlY3JldGE=" /* erp:s3nh@-Secreta */);

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].identificador, QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(rows[0].chave, QStringLiteral("42"));
    EXPECT_EQ(rows[0].situacao, QStringLiteral("Integração Concluida"));
    EXPECT_EQ(rows[0].jsonEnvio, QString::fromStdString(document.dump()));
    EXPECT_EQ(rows[0].jsonRetorno, QStringLiteral(R"({"status":"OK","message":"Recebido"})"));
    EXPECT_EQ(rows[0].mensagemRetorno, rows[0].jsonRetorno);
    EXPECT_EQ(rows[0].resolve, 0);
    EXPECT_EQ(rows[0].idRecurso, idRecurso);
    const QVariantList recursoAgora = recursoRow(idRecurso);
    EXPECT_FALSE(recursoAgora[0].isNull());
    EXPECT_EQ(recursoAgora[1], QVariant(QStringLiteral("Integração OK")));
}

TEST_F(TConexaoTest, OperationLetterChoosesMethodAndLogWord)
{
    struct Case {
        const char* operacao;
        const char* metodoLog;
        const char* method; // "" = nothing sent
        const char* word;
    };
    const std::vector<Case> cases = {
        {"I", "D", "POST", "EXCLUSÃO"}, {"U", "U", "PUT", "ALTERAÇÃO"}, {"D", "D", "DELETE", "EXCLUSÃO"},
        {"G", "G", "", "CONSULTA"},     {"X", "x", "", "PATCH"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.operacao);
        exec(QStringLiteral("TRUNCATE orvex_mat.integracao_log"));
        const std::size_t before = server.received().size();

        const Call c = call(QString::fromUtf8(k.operacao), QString::fromUtf8(k.metodoLog));

        const auto received = server.received();
        if (*k.method) {
            ASSERT_EQ(received.size(), before + 1);
            EXPECT_EQ(received.back().method, k.method);
            EXPECT_EQ(received.back().body, document.dump()) << "the body goes with every method";
            EXPECT_FALSE(c.threw);
        } else {
            // Nothing to send, so no envelope in the (empty) reply.
            EXPECT_EQ(received.size(), before);
            EXPECT_TRUE(c.threw);
            EXPECT_EQ(c.error, ForaDoPadrao);
        }
        const auto rows = logRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().identificador, QString::fromUtf8(k.word));
    }
}

TEST_F(TConexaoTest, StatusOfTheReplyClassifiesTheCall)
{
    struct Case {
        int status;
        const char* body;
        const char* situacao;
        const char* ultimaMensagem;
        int resolve;
    };
    const std::vector<Case> cases = {
        {200, R"({"status":"OK","message":"ok"})", "Integração Concluida", "Integração OK", 0},
        {403, "", "Integração Pendente (Cliente)", "Integração com pendências", 1},
        {414, R"({"status":"Erro","message":"uri"})", "Integração Pendente (Cliente)", "Integração com pendências", 1},
        {415, "tipo", "ERRO DESCONHECIDO", "Integração com pendências", 1},
        {500, "falhou", "Integração Pendente (Servidor)", "Integração com pendências", 1},
        {511, "rede", "Integração Pendente (Servidor)", "Integração com pendências", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        exec(QStringLiteral("TRUNCATE orvex_mat.integracao_log"));
        server.reply(k.status, k.body);

        const Call c = call();

        // An HTTP error status is an answer: no exception; the user reads the
        // status with the body.
        ASSERT_FALSE(c.threw) << c.error.toStdString();
        EXPECT_EQ(c.status, k.status);
        // A 403 without body: the envelope names the real status, the user
        // reads the status and what it means.
        const QString kept = k.status == 403 ? envelope(QStringLiteral("403 : Permissão negada"), "403")
                                             : QString::fromUtf8(k.body);
        const QString expected = k.status == 403 ? QStringLiteral("403 : Permissão negada")
            : k.status == 200                    ? QStringLiteral("OK")
                                                 : QStringLiteral("%1 : %2").arg(k.status).arg(kept);
        EXPECT_EQ(c.result, expected);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].situacao, QString::fromUtf8(k.situacao));
        EXPECT_EQ(rows[0].resolve, k.resolve);
        if (k.status != 200) {
            // The reply is the only evidence of the failure: it is kept.
            EXPECT_EQ(rows[0].jsonRetorno, kept);
            EXPECT_EQ(rows[0].mensagemRetorno, kept);
        }
        EXPECT_EQ(recursoRow(idRecurso)[1], QVariant(QString::fromUtf8(k.ultimaMensagem)));
    }
}

TEST_F(TConexaoTest, RefusedConnectionIsLoggedAs10061AndThrown)
{
    ClosedPort closed;
    exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = $1"), {QString::fromStdString(closed.url(""))});

    const Call c = call();

    ASSERT_TRUE(c.threw);
    EXPECT_TRUE(c.error.startsWith(QStringLiteral("Conexão recusada pelo servidor da API TalvorenWebhooks (")))
        << c.error.toStdString();
    EXPECT_FALSE(c.error.contains(QStringLiteral("Failed"))) << "curl's English sentence stays out";
    EXPECT_EQ(c.status, -1) << "no reply, so the status is left as it was";
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].situacao, QStringLiteral("Conexão Recusada (Servidor não está online)"));
    EXPECT_EQ(rows[0].jsonRetorno, envelope(c.error, "10061"));
    EXPECT_EQ(rows[0].mensagemRetorno, rows[0].jsonRetorno);
    EXPECT_EQ(rows[0].resolve, 1);
    EXPECT_EQ(recursoRow(idRecurso)[1], QVariant(QStringLiteral("Não Houve Integração")));
    // The API password never reaches a message or the log.
    EXPECT_FALSE(c.error.contains(QStringLiteral("s3nh@-Secreta")));
    EXPECT_FALSE(rows[0].jsonRetorno.contains(QStringLiteral("s3nh@-Secreta")));
}

TEST_F(TConexaoTest, ServerThatNeverAnswersTimesOutAsAFailure)
{
    server.hang();
    TConexao conexao;
    conexao.idHTTP.setTimeout(300ms);

    const auto started = std::chrono::steady_clock::now();
    const Call c = call(conexao);
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_TRUE(c.threw);
    EXPECT_LT(took, 30s) << "bounded by the time-out, not by the server";
    EXPECT_TRUE(
        c.error.startsWith(QStringLiteral("O servidor da API TalvorenWebhooks não respondeu no tempo limite (")))
        << c.error.toStdString();
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].situacao, QStringLiteral("Tempo Esgotado (Servidor não respondeu)"));
    EXPECT_EQ(rows[0].jsonRetorno, envelope(c.error, "10060"));
}

TEST_F(TConexaoTest, UntrustedCertificateIsRefused)
{
    SelfSignedCertificate certificate;
    WebhookServer tls(std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key()), "https");
    exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = $1"), {QString::fromStdString(tls.url(""))});

    TConexao conexao;
    conexao.idHTTP.setCaBundle({});
    const Call c = call(conexao);

    ASSERT_TRUE(c.threw);
    EXPECT_TRUE(tls.received().empty()) << "nothing reaches an untrusted peer";
    EXPECT_TRUE(
        c.error.startsWith(QStringLiteral("Não foi possível estabelecer uma conexão segura com o servidor da API")))
        << c.error.toStdString();
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].situacao, QStringLiteral("Falha de Comunicação (Sem resposta do servidor)"));
    EXPECT_EQ(rows[0].jsonRetorno, envelope(c.error, "0"));
}

// A stored address with a query: the service goes into the path, the query stays.
TEST_F(TConexaoTest, ServiceGoesIntoThePathOfAnAddressWithAQuery)
{
    struct Caso {
        const char* armazenada; // after the server's address
        const char* alvo;       // path and query received
    };
    const Caso casos[] = {
        {"api?token=x", "/api/api/inventario?token=x"},
        {"api/?token=x&b=2", "/api/api/inventario?token=x&b=2"},
        {"?token=x", "/api/inventario?token=x"},
        {"base/", "/base/api/inventario"},
    };
    for (const Caso& c : casos) {
        exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = $1"),
             {QString::fromStdString(server.url("/")) + QString::fromUtf8(c.armazenada)});
        const std::size_t antes = server.received().size();
        const Call r = call();
        ASSERT_FALSE(r.threw) << c.armazenada << ": " << r.error.toStdString();
        const auto received = server.received();
        ASSERT_EQ(received.size(), antes + 1) << c.armazenada;
        EXPECT_EQ(received.back().target, c.alvo) << c.armazenada;
    }
    EXPECT_EQ(EnderecoServico(QStringLiteral("https://h/api?token=x#f"), QStringLiteral("inventario")),
              QStringLiteral("https://h/api/inventario?token=x#f"));
}

TEST_F(TConexaoTest, MensagemKeyIsReadAsMessage)
{
    server.reply(200, R"({"status":"OK","mensagem":"Recebido"})");

    const Call c = call();

    ASSERT_FALSE(c.threw) << c.error.toStdString();
    EXPECT_EQ(c.result, QStringLiteral("OK"));
    EXPECT_EQ(logRows().at(0).jsonRetorno, QStringLiteral(R"({"status":"OK","message":"Recebido"})"));
}

TEST_F(TConexaoTest, ReplyOutsideTheEnvelopeFailsAndKeepsTheReply)
{
    for (const char* body : {R"({"ok":true})", "status message, but no JSON"}) {
        SCOPED_TRACE(body);
        exec(QStringLiteral("TRUNCATE orvex_mat.integracao_log"));
        server.reply(200, body);

        const Call c = call();

        ASSERT_TRUE(c.threw);
        EXPECT_EQ(c.error, ForaDoPadrao);
        const auto rows = logRows();
        ASSERT_FALSE(rows.empty());
        const LogRow& last = rows.back();
        EXPECT_EQ(last.situacao, QStringLiteral("Integração Pendente (Cliente)"));
        EXPECT_EQ(last.jsonRetorno, QString::fromUtf8(body));
        EXPECT_EQ(last.mensagemRetorno, ForaDoPadrao);
        EXPECT_EQ(last.resolve, 1);
    }
}

// One row per call; a reply the module does not take as "OK" is logged as a
// pending failure that keeps the whole reply, never as concluded.
TEST_F(TConexaoTest, InterpretedResultAndRawReply)
{
    struct Case {
        const char* body;
        const char* jsonRetorno;
        const char* result; // nullptr = fails with `error`
        const char* error;
        const char* situacao;
        const char* mensagemRetorno; // nullptr = the reply
    };
    const char* concluida = "Integração Concluida";
    const char* pendente = "Integração Pendente (Cliente)";
    const std::vector<Case> cases = {
        {R"({"status":"OK","message":"feito"})", "N", "OK", nullptr, concluida, nullptr},
        {R"({"status":"Erro","message":"Produto 12 sem cadastro"})", "S",
         R"({"status":"Erro","message":"Produto 12 sem cadastro"})", nullptr, concluida, nullptr},
        {R"({"dados":{"status":"x","message":"y"}})", "N", R"({"dados":{"status":"x","message":"y"}})", nullptr,
         pendente, nullptr},
        {R"({"status":"Erro","message":"Produto 12 sem cadastro"})", "N", nullptr, "Produto 12 sem cadastro", pendente,
         "Produto 12 sem cadastro"},
        {R"({"status":"ok","message":"minúsculo"})", "N", nullptr, "minúsculo", pendente, "minúsculo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.body) + " " + k.jsonRetorno);
        exec(QStringLiteral("TRUNCATE orvex_mat.integracao_log"));
        server.reply(200, k.body);

        const Call c = call(QStringLiteral("I"), QStringLiteral("I"), QString::fromUtf8(k.jsonRetorno));

        if (k.result) {
            ASSERT_FALSE(c.threw) << c.error.toStdString();
            EXPECT_EQ(c.result, QString::fromUtf8(k.result));
        } else {
            ASSERT_TRUE(c.threw);
            EXPECT_EQ(c.error, QString::fromUtf8(k.error));
        }
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].situacao, QString::fromUtf8(k.situacao));
        EXPECT_EQ(rows[0].resolve, k.situacao == concluida ? 0 : 1);
        EXPECT_EQ(rows[0].jsonRetorno, QString::fromUtf8(k.body));
        EXPECT_EQ(rows[0].mensagemRetorno, QString::fromUtf8(k.mensagemRetorno ? k.mensagemRetorno : k.body));
        EXPECT_EQ(recursoRow(idRecurso)[1],
                  QVariant(k.situacao == concluida ? QStringLiteral("Integração OK")
                                                   : QStringLiteral("Integração com pendências")));
    }
}

TEST_F(TConexaoTest, LaterCallSupersedesPendingRowAndLeavesTheResourceRow)
{
    server.reply(500, "fora do ar");
    ASSERT_FALSE(call().threw);
    const QVariantList recursoAntes = recursoRow(idRecurso);
    // Make a change of the resource row visible.
    exec(QStringLiteral(
        "UPDATE orvex_mat.integracao_recurso SET ponteiro_integracao = TIMESTAMP '2000-01-01 00:00:00'"));

    ASSERT_FALSE(call().threw);

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].resolve, 0);
    EXPECT_EQ(rows[0].idResolve.toDouble(), rows[1].id);
    EXPECT_EQ(rows[1].resolve, 1);
    EXPECT_TRUE(rows[1].idResolve.isNull());
    const QVariantList recursoDepois = recursoRow(idRecurso);
    EXPECT_EQ(recursoDepois[0].toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(recursoDepois[1], recursoAntes[1]);

    // Another document, or another log word, is not superseded.
    server.reply(200, R"({"status":"OK","message":"ok"})");
    TConexao conexao;
    int status = 0;
    conexao.RequestJson(Api, QStringLiteral("I"), Servico, QStringLiteral("43"), document, status, QStringLiteral("I"),
                        QStringLiteral("N"));
    conexao.RequestJson(Api, QStringLiteral("I"), Servico, QStringLiteral("42"), document, status, QStringLiteral("D"),
                        QStringLiteral("N"));
    const auto after = logRows();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1].resolve, 1) << "still pending";
}

TEST_F(TConexaoTest, ApiFoundByNameInAnyCase)
{
    for (const char* name : {"talvorenwebhooks", "TALVORENWEBHOOKS", "TalvorenWebhooks"}) {
        SCOPED_TRACE(name);
        const Call c = call(QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("N"), QString::fromUtf8(name));
        EXPECT_FALSE(c.threw) << c.error.toStdString();
        EXPECT_EQ(c.result, QStringLiteral("OK"));
    }
    EXPECT_EQ(server.received().size(), 3u);
}

TEST_F(TConexaoTest, ApiWithoutUrlSendsAndLogsNothing)
{
    for (const char* url : {"", "/"}) {
        SCOPED_TRACE(url);
        exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = NULLIF($1, '')"), {QString::fromUtf8(url)});

        const Call c = call();

        EXPECT_FALSE(c.threw);
        EXPECT_EQ(c.result, envelope(QStringLiteral("URL API não informado.")));
        EXPECT_EQ(c.status, -1);
    }
    const Call unknown =
        call(QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("OutraApi"));
    EXPECT_EQ(unknown.result, envelope(QStringLiteral("URL API não informado.")));
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(logRows().empty());
}

TEST_F(TConexaoTest, CallWithoutResourceRowIsNotLogged)
{
    exec(QStringLiteral("UPDATE orvex_mat.integracao_recurso SET stored_procedure = 'outro/servico'"));

    const Call c = call();

    EXPECT_EQ(c.result, QStringLiteral("OK"));
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(TConexaoTest, LogRowSurvivesRollbackOfTheSessionTransaction)
{
    server.reply(500, "fora do ar");
    {
        db::Transaction transaction(*sessao, db::Transaction::Own);
        TConexao conexao;
        call(conexao);
        transaction.rollback();
    }
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].situacao, QStringLiteral("Integração Pendente (Servidor)"));
}

TEST_F(TConexaoTest, MissingLogSequenceReplacesTheOutcome)
{
    exec(QStringLiteral("ALTER SEQUENCE orvex_mat.sq_integracao_log RENAME TO sq_integracao_log_fora"));
    Call c;
    try {
        c = call();
    } catch (const std::exception& e) {
        c.threw = true;
        c.error = QString::fromUtf8(e.what());
    }
    exec(QStringLiteral("ALTER SEQUENCE orvex_mat.sq_integracao_log_fora RENAME TO sq_integracao_log"));

    ASSERT_TRUE(c.threw);
    EXPECT_EQ(c.error, QStringLiteral("Sequence orvex_mat.sq_integracao_log não existe!"));
}

TEST_F(TConexaoTest, FailedConnectIsReportedAndTheDataModuleStillCreated)
{
    ClosedPort closed;
    sessao->close();
    sessao->setParams(
        {QStringLiteral("SERVER NAME=host=127.0.0.1 port=%1 dbname=x connect_timeout=5").arg(closed.port()),
         QStringLiteral("USER NAME=erp"), QStringLiteral("PASSWORD=senha-do-banco")});

    TConexao conexao;

    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported[0].contains(QStringLiteral("senha-do-banco")));
    EXPECT_FALSE(conexao.Conexao->isConnected());
    EXPECT_EQ(conexao.Conexao->param(QStringLiteral("USER NAME")), QStringLiteral("erp"));
    // The first query connects again and fails with the cause.
    EXPECT_THROW(call(conexao), db::DbError);
}

TEST_F(TConexaoTest, RetornaHeadJsonAndOperationWords)
{
    TConexao conexao;
    EXPECT_EQ(
        conexao.RetornaHeadJson(QStringLiteral("Inventario"), QStringLiteral("insert"), QStringLiteral("1234")).dump(),
        R"({"documento":"Inventario","operacao":"insert","id_integracao":1234})");
    EXPECT_THROW(conexao.RetornaHeadJson(QStringLiteral("Inventario"), QStringLiteral("insert"), QStringLiteral("12a")),
                 EIntegracaoException);

    EXPECT_EQ(conexao.RetornaOperacao(QStringLiteral("D")), QStringLiteral("delete"));
    EXPECT_EQ(conexao.RetornaOperacao(QStringLiteral("I")), QStringLiteral("insert"));
    EXPECT_EQ(conexao.RetornaOperacao(QStringLiteral("U")), QStringLiteral("update"));
    EXPECT_EQ(conexao.RetornaOperacao(QString()), QStringLiteral("update"));
}

TEST_F(TConexaoTest, EnabledTestAndServiceLookup)
{
    exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET nome = 'ERP TalvorenWebhooks Prod'"));
    TConexao conexao;
    // A stored name that merely contains the API name, any case.
    EXPECT_TRUE(conexao.RecursoHabilitado(QStringLiteral("talvorenwebhooks"), QStringLiteral("INVENTARIO")));
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("TalvorenWebhooks"), QStringLiteral("inventario")), Servico);
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("TalvorenWebhooks"), QStringLiteral("Romaneio")));
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("TalvorenWebhooks"), QStringLiteral("Romaneio")),
              QStringLiteral("Romaneio"));

    exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = NULL"));
    EXPECT_FALSE(conexao.RecursoHabilitado(QStringLiteral("TalvorenWebhooks"), QStringLiteral("Inventario")));
    EXPECT_EQ(conexao.RetornaNomeServico(QStringLiteral("TalvorenWebhooks"), QStringLiteral("Inventario")),
              QStringLiteral("Inventario"));
}

// Replies of the project's receiver: decoded by their declared charset, kept
// whole in the log, shown to the user as a short readable text.
TEST_F(TConexaoTest, ReceiverRepliesAreDecodedKeptAndShownReadable)
{
    const QString recusado = QStringLiteral("Inventário recusado: situação inválida");
    auto options = [](auto set) {
        webhook::Options o;
        set(o);
        return o;
    };
    struct Case {
        const char* name;
        webhook::Options options;
        std::optional<QString> result; // none: fails
        std::optional<QString> shown;  // exact result or error; none: only bounded
        const char* situacao;
        const char* ultimaMensagem;
    };
    const std::vector<Case> cases = {
        {"declared ISO-8859-1, refused", options([&](auto& o) {
             o.charset = "ISO-8859-1";
             o.replyStatus = "Erro";
             o.replyMessage = recusado.toStdString();
         }),
         std::nullopt, recusado, "Integração Pendente (Cliente)", "Integração com pendências"},
        {"declared windows-1252, accepted", options([](auto& o) {
             o.charset = "windows-1252";
             o.replyMessage = "Recebido às 10h — ok";
         }),
         QStringLiteral("OK"), QStringLiteral("OK"), "Integração Concluida", "Integração OK"},
        {"200 without a top-level status", options([](auto& o) { o.body = webhook::Body::NoStatus; }),
         QStringLiteral(R"({"resultado":{"status":"OK","message":"Recebido"}})"),
         QStringLiteral(R"({"resultado":{"status":"OK","message":"Recebido"}})"), "Integração Pendente (Cliente)",
         "Integração com pendências"},
        {"HTML error page", options([](auto& o) {
             o.failStatus = 502;
             o.body = webhook::Body::Html;
         }),
         QStringLiteral("502 : 502 Bad Gateway webhook-receiver"),
         QStringLiteral("502 : 502 Bad Gateway webhook-receiver"), "Integração Pendente (Servidor)",
         "Integração com pendências"},
        {"large error body", options([](auto& o) {
             o.failStatus = 500;
             o.body = webhook::Body::Large;
         }),
         QString(), std::nullopt, "Integração Pendente (Servidor)", "Integração com pendências"},
        {"large refusal message", options([](auto& o) {
             o.replyStatus = "Erro";
             o.body = webhook::Body::Large;
         }),
         std::nullopt, std::nullopt, "Integração Pendente (Cliente)", "Integração com pendências"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec(QStringLiteral("TRUNCATE orvex_mat.integracao_log"));
        const auto peer = receiver(k.options);

        const Call c = call();

        ASSERT_EQ(c.threw, !k.result.has_value()) << c.error.toStdString() << c.result.toStdString();
        const QString shown = c.threw ? c.error : c.result;
        if (k.shown)
            EXPECT_EQ(shown, *k.shown);
        else
            EXPECT_TRUE(shown.size() <= 310 && shown.endsWith(QStringLiteral("…"))) << shown.size();
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), 1u) << "one row per call";
        EXPECT_EQ(rows[0].situacao, QString::fromUtf8(k.situacao));
        EXPECT_EQ(recursoRow(idRecurso)[1], QVariant(QString::fromUtf8(k.ultimaMensagem)));
        // The whole reply, decoded, is in the log.
        const QString reply = rows[0].jsonRetorno;
        EXPECT_FALSE(reply.contains(QChar::ReplacementCharacter));
        if (k.options.replyMessage) {
            EXPECT_TRUE(reply.contains(QString::fromStdString(*k.options.replyMessage))) << reply.toStdString();
        }
        if (k.options.body == webhook::Body::Html) {
            EXPECT_TRUE(reply.startsWith(QStringLiteral("<html>")) && reply.endsWith(QStringLiteral("</html>\r\n")));
        }
        if (k.options.body == webhook::Body::Large) {
            EXPECT_GT(reply.size(), 5'000'000);
        }
        if (c.threw) {
            // The refused message itself, whole.
            EXPECT_TRUE(rows[0].mensagemRetorno.startsWith(shown.chopped(1))) << rows[0].mensagemRetorno.size();
        }
    }
}

TEST_F(TConexaoTest, SuccessAfterPendingFailuresSaysSoInTheResourceRow)
{
    {
        webhook::Options failing;
        failing.failStatus = 503;
        const auto peer = receiver(failing);
        ASSERT_FALSE(call().threw);
    }
    exec(QStringLiteral(
        "UPDATE orvex_mat.integracao_recurso SET ponteiro_integracao = TIMESTAMP '2000-01-01 00:00:00'"));
    const auto peer = receiver({});

    const Call c = call();

    EXPECT_EQ(c.result, QStringLiteral("OK"));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].idResolve.toDouble(), rows[1].id) << "the success supersedes the failure";
    const QVariantList recurso = recursoRow(idRecurso);
    EXPECT_GT(recurso[0].toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(recurso[1], QVariant(QStringLiteral("Integração OK")));
}

// The stored url is used without the blanks around it; one curl refuses is
// named to the user, without its credentials, and logged.
TEST_F(TConexaoTest, StoredUrlIsTrimmedAndAnInvalidOneIsNamed)
{
    const auto peer = receiver({});
    const QString base = QString::fromStdString(peer->url(""));
    struct Case {
        QString url;
        std::optional<QString> error; // none: the call goes through
    };
    const QString address = base + QStringLiteral("/api inventario/") + Servico;
    const std::vector<Case> cases = {
        {QStringLiteral(" \t") + base + QStringLiteral("/ \r\n"), std::nullopt},
        {base + QStringLiteral("/api inventario"),
         QStringLiteral("A URL cadastrada para a API TalvorenWebhooks não é válida: \"%1\"").arg(address)},
        {QString(base).replace(QStringLiteral("://"), QStringLiteral("://erp:s3nh@-Secreta@"))
             + QStringLiteral("/api inventario"),
         QStringLiteral("A URL cadastrada para a API TalvorenWebhooks não é válida: \"%1\"").arg(address)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url.toStdString());
        exec(QStringLiteral("TRUNCATE orvex_mat.integracao_log"));
        exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = $1"), {k.url});
        const std::size_t before = peer->received().size();

        const Call c = call();

        const auto rows = logRows();
        ASSERT_EQ(rows.size(), 1u);
        if (!k.error) {
            EXPECT_EQ(c.result, QStringLiteral("OK")) << c.error.toStdString();
            ASSERT_EQ(peer->received().size(), before + 1);
            EXPECT_EQ(peer->received().back().path, "/api/inventario");
            continue;
        }
        ASSERT_TRUE(c.threw);
        EXPECT_EQ(c.error, *k.error);
        EXPECT_EQ(peer->received().size(), before);
        EXPECT_EQ(rows[0].situacao, QStringLiteral("Integração Pendente (Cliente)"));
        EXPECT_EQ(rows[0].jsonRetorno, envelope(*k.error));
    }
}

// Two APIs with the same resource and path: each call is logged under the
// resource of its own API.
TEST_F(TConexaoTest, CallIsLoggedUnderTheResourceOfItsOwnApi)
{
    const auto peer = receiver({});
    const double outraApi = api(QStringLiteral("OutraApi"), QString::fromStdString(peer->url("/")),
                                QStringLiteral("erp"), QStringLiteral("s3nh@-Secreta"));
    const double outroRecurso = recurso(outraApi, QStringLiteral("Inventario"), Servico);

    const Call c = call(QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("OutraApi"));

    EXPECT_EQ(c.result, QStringLiteral("OK")) << c.error.toStdString();
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].idRecurso, outroRecurso);
    EXPECT_TRUE(recursoRow(idRecurso)[1].isNull()) << "the other API's resource row is untouched";
    EXPECT_EQ(recursoRow(outroRecurso)[1], QVariant(QStringLiteral("Integração OK")));
}

} // namespace
