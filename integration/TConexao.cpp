/*
 * Sends documents to an external API and records the outcome of each call in the integration log.
 * RequestJson reads the API's address and login, posts the JSON, judges the reply and passes the
 * result to GravaLog, which finds the resource, draws a key and calls the database routine. This
 * work uses a separate connection, Conexao, opened with the parameters of the session connection;
 * the two name lookups run on the session connection itself. Errors met on the way are gathered
 * first, so that they can be logged before RequestJson throws.
 */
#include "integration/TConexao.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "http/TransportError.h"
#include "integration/IntegracaoError.h"
#include "integration/TextoResposta.h"
#include "session/ServerRoutines.h"
#include "ui/Guard.h"

#include <QDateTime>

#include <charconv>
#include <optional>

namespace {

const QString DataBase = QStringLiteral("Data_Base");
const QString SequenciaLog = QStringLiteral("orvex_mat.sq_integracao_log");
const QString UrlNaoInformada = QStringLiteral("URL API não informado.");
const QString PermissaoNegada = QStringLiteral("403 : Permissão negada");
const QString UrlInvalida = QStringLiteral("A URL cadastrada para a API %1 não é válida: \"%2\"");
const QString JsonForaDoPadrao = QStringLiteral(
    "Atenção Json fora do padrão esperado pelo Talvoren ERP! Campos esperados: status e message, por favor verifique!");

// Builds a query bound by name to the session connection, not to Conexao. The caller sets the
// parameters, opens it and owns it.
std::unique_ptr<db::Query> consultaSessao(const QStringList& sql)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(DataBase);
    q->setSql(sql);
    return q;
}

QString texto(const nlohmann::ordered_json& json)
{
    return QString::fromStdString(json.dump());
}

// The log column keeps seconds only; the fraction is dropped, not rounded.
QDateTime agora()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

// A JSON number written with the digits of the text.
std::optional<nlohmann::ordered_json> numeroJson(const QString& text)
{
    // Integers are tried first and must use up the whole text, so "007" becomes 7. "12.5" stops at
    // the point and goes to the JSON parser, as does an integer too large for 64 bits; "abc"
    // yields nothing.
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return std::nullopt;
    std::int64_t inteiro = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), inteiro);
    if (ec == std::errc() && end == s.data() + s.size())
        return nlohmann::ordered_json(inteiro);
    // The last argument turns parser exceptions off: bad text gives a discarded value, which is
    // not a number.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(s, nullptr, false);
    if (parsed.is_number())
        return parsed;
    return std::nullopt;
}

bool statusDeSucesso(int status)
{
    return status >= 200 && status <= 299;
}

// A failure without any HTTP reply, told in Portuguese (curl's own sentence
// is English), with the code its log row is classified by.
struct FalhaTransporte {
    QString mensagem;
    // Passed to ClassificaStatus through GravaLog, so it must be a code that function knows how to
    // word: a time-out gives 10060 and is logged as "Tempo Esgotado".
    int codigo;
};

// Maps each kind of transport error to its sentence and log code. A bad address counts as a
// general failure, 404, because nothing reached a server; TLS and other failures get 0, the code
// for no HTTP reply.
FalhaTransporte falhaTransporte(const http::TransportError& erro, const QString& api)
{
    const QString endereco = QString::fromStdString(erro.address());
    switch (erro.kind()) {
    case http::TransportError::Kind::InvalidUrl:
        return {UrlInvalida.arg(api, endereco), StatusFalhaGeral};
    case http::TransportError::Kind::ConnectionRefused:
        return {QStringLiteral("Conexão recusada pelo servidor da API %1 (%2). Verifique se o serviço está no ar.")
                    .arg(api, endereco),
                StatusConexaoRecusada};
    case http::TransportError::Kind::Timeout:
        return {QStringLiteral("O servidor da API %1 não respondeu no tempo limite (%2).").arg(api, endereco),
                StatusTempoEsgotado};
    case http::TransportError::Kind::Tls:
        return {QStringLiteral("Não foi possível estabelecer uma conexão segura com o servidor da API %1 (%2): "
                               "certificado não confiável ou conexão TLS recusada.")
                    .arg(api, endereco),
                StatusSemResposta};
    case http::TransportError::Kind::Other:
        break;
    }
    return {QStringLiteral("Falha de comunicação com o servidor da API %1 (%2), código %3.")
                .arg(api, endereco)
                .arg(erro.curlCode()),
            StatusSemResposta};
}

} // namespace

TConexao::TConexao(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("Conexao"));
    Conexao = new db::Database(QStringLiteral("Conexao"), this);
    Conexao->setObjectName(QStringLiteral("Conexao"));
    // Must be set before DataModuleCreate opens the connection, or the first session would run
    // without the role.
    Conexao->afterConnect = [this](db::Database& sender) { ConexaoAfterConnect(sender); };

    TDadosAPI = new db::Query(Conexao, this);
    TDadosAPI->setObjectName(QStringLiteral("TDadosAPI"));
    // Only the column is upper-cased in the condition, so the caller must pass the name in upper
    // case, as RequestJson does.
    TDadosAPI->setSql({
        QStringLiteral("SELECT ID_INTEGRACAO_API, NOME,"),
        // Blanks around it and one trailing "/" go, so the service path
        // follows a single "/"; an empty address counts as none.
        QStringLiteral("       NULLIF(REGEXP_REPLACE(BTRIM(URL, E' \\t\\r\\n'), '/$', ''), '') AS URL,"),
        QStringLiteral("       BTRIM(USUARIO, E' \\t\\r\\n') AS USUARIO,"),
        QStringLiteral("       BTRIM(SENHA, E' \\t\\r\\n') AS SENHA"),
        QStringLiteral("  FROM ORVEX_MAT.INTEGRACAO_API"),
        QStringLiteral(" WHERE UPPER(NOME) = :nome_api"),
    });

    TIntegracaoRecurso = new db::Query(Conexao, this);
    TIntegracaoRecurso->setObjectName(QStringLiteral("TIntegracaoRecurso"));
    // Takes the resource whose name matches exactly, apart from case, and whose procedure text
    // contains the service. Where several match, the lowest id wins, so the choice is stable.
    TIntegracaoRecurso->setSql({
        QStringLiteral("SELECT ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, FREQUENCIA,"),
        QStringLiteral("       ID_JOB, PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM, RESOLVE_AUTOMATICO"),
        QStringLiteral("  FROM ORVEX_MAT.INTEGRACAO_RECURSO"),
        QStringLiteral(" WHERE ID_INTEGRACAO_API = :id_integracao_api"),
        QStringLiteral("   AND UPPER(NOME_RECURSO) = UPPER(:nome_recurso)"),
        QStringLiteral("   AND STRPOS(UPPER(STORED_PROCEDURE), UPPER(:stored_procedure)) > 0"),
        QStringLiteral(" ORDER BY ID_INTEGRACAO_RECURSO"),
        QStringLiteral(" LIMIT 1"),
    });

    TIntegracaoLog = new db::Query(Conexao, this);
    TIntegracaoLog->setObjectName(QStringLiteral("TIntegracaoLog"));
    // Users may not write the log or the resource row: the host routine
    // supersedes the pending rows, appends this one and updates the resource.
    TIntegracaoLog->setSql({
        QStringLiteral("SELECT PKG_INTEGRACAO.GRAVA_LOG(:id_integracao_log, :id_integracao_recurso, :timestamp_log,"),
        QStringLiteral("       :identificador, :chave, :situacao, :json_envio, :json_retorno, :mensagem_retorno,"),
        QStringLiteral("       :resolve_integracao, :ultima_mensagem) AS SUBSTITUIDAS"),
    });

    // Comes last because it opens the connection, which needs the hook above.
    DataModuleCreate();
}

TConexao::~TConexao()
{
    // The queries refer to the update objects, which go before the Qt children.
    Conexao->close();
}

// Copies the session's connection parameters to Conexao and opens it. Errors are shown to the user
// and not thrown, so the object is still constructed; garanteConexao tries to open again when the
// connection is needed.
void TConexao::DataModuleCreate()
{
    try {
        const db::Database* sessao = db::Database::find(DataBase);
        if (!sessao)
            throw db::DbError(QStringLiteral("Banco de dados '%1' desconhecido").arg(DataBase));
        QStringList params;
        // Each entry has the form NAME=value, such as "DEFAULT COMPANY=1".
        for (const QString& name : {QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"),
                                    QStringLiteral("PASSWORD"), QStringLiteral("DEFAULT COMPANY")})
            params << name + QLatin1Char('=') + sessao->param(name);
        Conexao->setParams(params);
        Conexao->open();
    } catch (...) {
        // The posting goes on; its first query on Conexao fails with the cause.
        ui::handleException(std::current_exception());
    }
}

void TConexao::ConexaoAfterConnect(db::Database& sender)
{
    // Same role as the session connection; logins hold it by membership.
    sender.execute(QStringLiteral("SET ROLE ORVEX_USER"));
}

// Called before work on Conexao, so a connection that failed at construction or has closed since
// gets another chance. An error from open goes to the caller.
void TConexao::garanteConexao()
{
    if (!Conexao->isConnected())
        Conexao->open();
}

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    return ExisteRecursoApi(ANomeApi, ANomeRecurso);
}

// Finds the service to call for a resource. The API name may be just a part of the stored one,
// APIs with a null address are passed over, and the lowest resource id wins. Without a match the
// resource name itself serves as the service name.
QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    auto q = consultaSessao({
        QStringLiteral("SELECT IR.STORED_PROCEDURE"),
        QStringLiteral("  FROM ORVEX_MAT.INTEGRACAO_API IA"),
        QStringLiteral("  JOIN ORVEX_MAT.INTEGRACAO_RECURSO IR ON IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE UPPER(IR.NOME_RECURSO) = UPPER(:nome_recurso)"),
        QStringLiteral("   AND STRPOS(UPPER(IA.NOME), UPPER(:nome_api)) > 0"),
        QStringLiteral("   AND IA.URL IS NOT NULL"),
        QStringLiteral(" ORDER BY IR.ID_INTEGRACAO_RECURSO"),
        QStringLiteral(" LIMIT 1"),
    });
    q->paramByName(QStringLiteral("nome_recurso")).setAsString(ANomeRecurso);
    q->paramByName(QStringLiteral("nome_api")).setAsString(ANomeApi);
    q->open();
    if (q->isEmpty())
        return ANomeRecurso;
    return q->fieldByName(QStringLiteral("STORED_PROCEDURE")).asString();
}

// The reverse lookup, from a service to its resource name within one API. Here the procedure must
// equal the service apart from case; without a match the service name is returned, so callers
// always get a name to search by.
QString TConexao::RetornaNomeRecurso(const QVariant& AIdApi, const QString& AServico)
{
    auto q = consultaSessao({
        QStringLiteral("SELECT NOME_RECURSO"),
        QStringLiteral("  FROM ORVEX_MAT.INTEGRACAO_RECURSO"),
        QStringLiteral(" WHERE ID_INTEGRACAO_API = :id_api"),
        QStringLiteral("   AND UPPER(STORED_PROCEDURE) = UPPER(:servico)"),
        QStringLiteral(" ORDER BY ID_INTEGRACAO_RECURSO"),
        QStringLiteral(" LIMIT 1"),
    });
    q->paramByName(QStringLiteral("id_api")).setValue(AIdApi);
    q->paramByName(QStringLiteral("servico")).setAsString(AServico);
    q->open();
    if (q->isEmpty())
        return AServico;
    return q->fieldByName(QStringLiteral("NOME_RECURSO")).asString();
}

QString TConexao::RetornaOperacao(const QString& AOperacao)
{
    // The null character stands for an empty code, which matches neither letter and so gives
    // "update", as does every code not starting with an upper-case D or I.
    const QChar letra = AOperacao.isEmpty() ? QChar() : AOperacao.at(0);
    if (letra == u'D')
        return QStringLiteral("delete");
    if (letra == u'I')
        return QStringLiteral("insert");
    return QStringLiteral("update");
}

nlohmann::ordered_json TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                                 const QString& Aid_integracao)
{
    // The id goes into the JSON as a number, not a string: "15" is written as "id_integracao":15.
    // Text that is no number throws before any object is built.
    const std::optional<nlohmann::ordered_json> id = numeroJson(Aid_integracao);
    if (!id)
        throw EIntegracaoException(QStringLiteral("Identificador de integração inválido: \"%1\"").arg(Aid_integracao));
    // The ordered type keeps the keys in the order they are added here.
    nlohmann::ordered_json head = nlohmann::ordered_json::object();
    head["documento"] = ADocumento.toStdString();
    head["operacao"] = AOperacao.toStdString();
    head["id_integracao"] = *id;
    return head;
}

TTipoOperacao TConexao::RetornaTipoOperacao(const QString& AOperacao) const
{
    return TipoOperacaoDaLetra(AOperacao);
}

// Builds an error with the same status and message fields that a reply must have, so it can stand
// in for one. The code is stored as text: 404 becomes "404".
nlohmann::ordered_json TConexao::RetornaErroJson(const QString& AMensagem, int ACodigo) const
{
    nlohmann::ordered_json erro = nlohmann::ordered_json::object();
    erro["errorCode"] = std::to_string(ACodigo);
    erro["status"] = "Erro";
    erro["message"] = AMensagem.toStdString();
    return erro;
}

double TConexao::ProximoSequencial(const QString& ASequence)
{
    // Fails with "Sequence <name> não existe!" whatever went wrong.
    garanteConexao();
    // Naming the connection by its alias draws the value in the session of Conexao. A double holds
    // whole numbers exactly up to 2^53.
    return ProximoValorSequence(ASequence.trimmed(), Conexao->alias());
}

// AOperacao picks the HTTP method, while AMetodoLog only picks the word in the log. AJsonRetorno
// "N" asks for an interpreted result, which is "OK" or a readable text; any other value returns
// the reply body. AStatusCode is set only when a reply arrived and otherwise keeps the caller's
// value. Failures without an answer and refused replies are logged and then thrown as
// EIntegracaoException.
QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const nlohmann::ordered_json& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    // Serialised once, so the log shows exactly the text that was sent.
    const std::string corpo = AJson.dump();
    const QString jsonEnvio = QString::fromStdString(corpo);
    const TTipoOperacao tipoLog = RetornaTipoOperacao(AMetodoLog);
    const bool interpretado = AJsonRetorno == QLatin1String("N");

    bool falhou = false;
    QString mensagemFalha;
    int codigoFalha = StatusFalhaGeral;
    // A reply the module refused: kept whole in the log of the failure.
    std::optional<QString> respostaRecusada;
    // Notes a failure instead of letting it escape, so that later steps are skipped and the end of
    // the method can log it. A transport error replaces the general text and code 404 with its
    // own; the API name it needs is in the row that was read before sending.
    auto registraFalha = [&](const std::exception& error) {
        falhou = true;
        mensagemFalha = MensagemExcecao(error);
        codigoFalha = StatusFalhaGeral;
        if (const auto* transporte = dynamic_cast<const http::TransportError*>(&error)) {
            const FalhaTransporte falha =
                falhaTransporte(*transporte, TDadosAPI->fieldByName(QStringLiteral("NOME")).asString());
            mensagemFalha = falha.mensagem;
            codigoFalha = falha.codigo;
        }
    };

    // API row and request.
    bool semUrl = false;
    // Stays null until the API row is found. GravaLog writes nothing for a null id, so a failure
    // before that point is thrown without a log row.
    QVariant idApi;
    std::optional<http::Response> reply;
    try {
        garanteConexao();
        // Closed first so that the query runs again with the new name and does not keep the
        // previous call's row.
        TDadosAPI->close();
        TDadosAPI->paramByName(QStringLiteral("nome_api")).setAsString(ANomeApi.toUpper());
        TDadosAPI->open();
        if (TDadosAPI->isEmpty() || TDadosAPI->fieldByName(QStringLiteral("URL")).isNull()) {
            semUrl = true;
        } else {
            idApi = TDadosAPI->fieldByName(QStringLiteral("ID_INTEGRACAO_API")).value();
            // Consult and patch have no method, so nothing is sent and the reply text stays empty.
            // It then fails the check for the two words below, and the call ends as a logged
            // failure with code 404.
            if (const std::optional<http::Method> metodo = MetodoHttp(RetornaTipoOperacao(AOperacao))) {
                http::Request request;
                request.method = *metodo;
                request.url =
                    EnderecoServico(TDadosAPI->fieldByName(QStringLiteral("URL")).asString(), AServico).toStdString();
                request.headers = {
                    {"Content-Type", "application/json"},
                    {"Content-Encoding", "UTF-8"},
                    {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                    {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
                };
                request.body = corpo;
                request.basicAuth =
                    http::BasicAuth{TDadosAPI->fieldByName(QStringLiteral("USUARIO")).asString().toStdString(),
                                    TDadosAPI->fieldByName(QStringLiteral("SENHA")).asString().toStdString()};
                reply = idHTTP.send(request);
            }
        }
    } catch (const std::exception& error) {
        registraFalha(error);
    }
    // A missing API or address is returned as error JSON in both modes, neither logged nor thrown.
    if (semUrl)
        return texto(RetornaErroJson(UrlNaoInformada));

    QString resposta;
    if (!falhou && reply) {
        AStatusCode = reply->status;
        resposta = TextoDaResposta(*reply);
    }

    // An HTTP error status is an answer, not a failure: the body is the
    // result and the only evidence, so the log row keeps it whole; the user
    // reads the status and the body made readable.
    if (!falhou && reply && !statusDeSucesso(reply->status)) {
        // A 403 with a blank body leaves nothing to show, so an error JSON with the permission
        // text takes its place in the log.
        const bool negadoSemCorpo = reply->status == 403 && resposta.trimmed().isEmpty();
        const QString retorno = negadoSemCorpo ? texto(RetornaErroJson(PermissaoNegada, reply->status)) : resposta;
        GravaLog(idApi, AServico, tipoLog, AStatusCode, Aid_integracao, jsonEnvio, retorno, QString(), QString());
        if (!interpretado)
            return retorno;
        // Interpreted callers get text and no exception for an HTTP error, so anything other than
        // "OK" must be read as a failure.
        return negadoSemCorpo ? PermissaoNegada : TextoDeStatus(reply->status, retorno);
    }

    if (!falhou) {
        try {
            // Accepts the Portuguese key by renaming its first occurrence. The search text is 10
            // characters long, 8 letters and 2 quotes, and the count in replace must match it.
            const qsizetype at = resposta.indexOf(QLatin1String("\"mensagem\""));
            if (at >= 0)
                resposta.replace(at, 10, QStringLiteral("\"message\""));
            // A plain text search: the two words may stand anywhere, even inside a value. Only
            // interpreted calls go on to parse the JSON.
            if (!resposta.contains(QLatin1String("status")) || !resposta.contains(QLatin1String("message"))) {
                respostaRecusada = resposta;
                throw EIntegracaoException(JsonForaDoPadrao);
            }
        } catch (const std::exception& error) {
            registraFalha(error);
        }
    }

    // Here the log follows the HTTP status alone; a status field inside the body is not examined.
    if (!falhou && !interpretado) {
        GravaLog(idApi, AServico, tipoLog, AStatusCode, Aid_integracao, jsonEnvio, resposta, QString(), QString());
        return resposta;
    }

    // The interpreted result decides how the call is logged: a reply the
    // module does not take as "OK" is never logged as concluded.
    bool semStatus = false;
    if (!falhou) {
        try {
            // Broken JSON does not throw here but gives a discarded value, which the object test
            // below rejects.
            const nlohmann::ordered_json json = nlohmann::ordered_json::parse(resposta.toStdString(), nullptr, false);
            // Set in advance so that every throw below keeps the reply for the log; only "OK"
            // clears it.
            respostaRecusada = resposta;
            if (!json.is_object())
                throw EIntegracaoException(JsonForaDoPadrao); // has the two words, yet no JSON object
            const auto status = json.find("status");
            if (status == json.end()) {
                semStatus = true;
            } else if (status->is_string() && status->get<std::string>() == "OK") {
                respostaRecusada.reset();
            } else {
                const auto message = json.find("message");
                // Possible although the word was found earlier, since it may be nested or part of
                // a value. The whole reply then becomes the error text.
                if (message == json.end())
                    throw EIntegracaoException(resposta);
                // A message that is not a string is shown as its JSON text: the number 5 becomes
                // "5".
                throw EIntegracaoException(QString::fromStdString(message->is_string() ? message->get<std::string>()
                                                                                       : message->dump()));
            }
        } catch (const std::exception& error) {
            registraFalha(error);
        }
    }

    if (!falhou && semStatus) {
        // Handed back as it is, and not "OK": the caller takes it as a failure.
        GravaLog(idApi, AServico, tipoLog, StatusFalhaGeral, Aid_integracao, jsonEnvio, resposta, QString(), QString());
        return TextoLegivel(resposta);
    }
    if (!falhou) {
        GravaLog(idApi, AServico, tipoLog, AStatusCode, Aid_integracao, jsonEnvio, resposta, QString(), QString());
        return QStringLiteral("OK");
    }

    // A refused reply is logged as received, with the reason as a separate message. Otherwise an
    // error JSON is made from the failure; a time-out has "errorCode":"10060".
    const QString retorno = respostaRecusada ? *respostaRecusada : texto(RetornaErroJson(mensagemFalha, codigoFalha));
    GravaLog(idApi, AServico, tipoLog, codigoFalha, Aid_integracao, jsonEnvio, retorno, QString(),
             respostaRecusada ? mensagemFalha : QString());
    // Thrown only after logging, so the row is written before the caller sees the failure.
    throw EIntegracaoException(TextoLegivel(mensagemFalha));
}

// Writes one log row for a call. An empty AMensagem makes the returned JSON serve as the message
// too, and a given AIdentificador goes before the operation word: "X" with an insert gives "X
// INCLUSÃO". It returns without writing when the API id is null or no resource matches.
void TConexao::GravaLog(const QVariant& AIdApi, const QString& AServico, TTipoOperacao ATipo, int AStatus,
                        const QString& AChave, const QString& AJsonEnvio, const QString& AJsonRetorno,
                        const QString& AIdentificador, const QString& AMensagem)
{
    QString palavra = PalavraLog(ATipo);
    if (!AIdentificador.isEmpty())
        palavra = AIdentificador + QLatin1Char(' ') + palavra;
    // The status decides both texts and the pending flag: 200 gives 0, resolved, while 404 or
    // 10061 gives 1.
    const ClassificacaoIntegracao classe = ClassificaStatus(AStatus);
    const QString mensagemRetorno = AMensagem.isEmpty() ? AJsonRetorno : AMensagem;

    garanteConexao();
    // Without the API row of the call there is no resource to log under.
    if (AIdApi.isNull())
        return;
    // Reopened for each call so that the row belongs to this API and service.
    TIntegracaoRecurso->close();
    TIntegracaoRecurso->paramByName(QStringLiteral("id_integracao_api")).setValue(AIdApi);
    // Turns the service back into a resource name, because the query matches by that name as well
    // as by the procedure.
    TIntegracaoRecurso->paramByName(QStringLiteral("nome_recurso")).setAsString(RetornaNomeRecurso(AIdApi, AServico));
    TIntegracaoRecurso->paramByName(QStringLiteral("stored_procedure")).setAsString(AServico.toUpper());
    TIntegracaoRecurso->open();
    if (TIntegracaoRecurso->isEmpty())
        return;

    // Drawn on the log's own connection, which writes the row: the routine
    // accepts only a key its session drew.
    const double novaChave = ProximoSequencial(SequenciaLog);
    const QVariant idRecurso = TIntegracaoRecurso->fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).value();

    // Earlier pending failures of the same document are resolved by this
    // call; a failure that only repeats pending ones leaves the resource row
    // as it was, a success always says so there.
    auto param = [this](const char* name) -> db::Param& { return TIntegracaoLog->paramByName(QLatin1String(name)); };
    // Set as a float because the sequence value arrives as a double.
    param("id_integracao_log").setAsFloat(novaChave);
    param("id_integracao_recurso").setValue(idRecurso);
    param("timestamp_log").setAsDateTime(agora());
    param("identificador").setAsString(palavra);
    param("chave").setAsString(AChave);
    param("situacao").setAsString(classe.situacao);
    param("json_envio").setAsString(AJsonEnvio);
    param("json_retorno").setAsString(AJsonRetorno);
    param("mensagem_retorno").setAsString(mensagemRetorno);
    param("resolve_integracao").setAsInteger(classe.resolveIntegracao);
    param("ultima_mensagem").setAsString(classe.ultimaMensagem);
    // The statement is a SELECT, run for what the routine does; the count it returns is not read.
    TIntegracaoLog->execSQL();
}
