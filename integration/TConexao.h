#pragma once

#include "http/Client.h"
#include "integration/OperacaoIntegracao.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace db {
class Database;
class Query;
} // namespace db

// The data module through which the module talks to the external ERP's
// integration API. Lives for one posting.
//
// Owns a database connection of its own, Conexao, opened at creation from the
// server, user and password of the session connection "Data_Base": every log
// row and resource row it writes is committed at once, so the call log
// survives a rollback of the session's transaction. Users' rights do not
// reach those tables: the rows are written by the host routine
// pkg_integracao.grava_log, which only appends and supersedes. A failed connect is
// reported to the application's exception handler and the data module is
// created anyway; the first integration query then connects again and fails
// with the connection error.
//
// Owns the HTTP client (cookies kept for the data module's life; time-outs
// and CA bundle from the environment, see http::Client) and the three queries
// over the integration tables. Lookups of enabled resources and service paths
// and the log key run on the session connection.
//
// The API password (senha) is sent only as HTTP Basic credentials: it is never
// logged, shown or put into an exception text.
class TConexao : public QObject {
    Q_OBJECT
public:
    explicit TConexao(QObject* owner = nullptr);
    ~TConexao() override;

    db::Database* Conexao = nullptr; // owned (Qt child)
    http::Client idHTTP;
    db::Query* TDadosAPI = nullptr;          // owned (Qt child)
    db::Query* TIntegracaoRecurso = nullptr; // owned (Qt child); read only
    db::Query* TIntegracaoLog = nullptr;     // owned (Qt child); calls pkg_integracao.grava_log

    void DataModuleCreate();
    void ConexaoAfterConnect(db::Database& sender);

    // Whether an API whose name contains ANomeApi (any case) and whose url is
    // set has the resource ANomeRecurso (any case).
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    // The service path (stored_procedure) of that resource; ANomeRecurso
    // itself when there is none.
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    // "delete" for D, "insert" for I, "update" for any other first letter.
    QString RetornaOperacao(const QString& AOperacao);
    // {"documento": ADocumento, "operacao": AOperacao, "id_integracao": <number>}.
    // Aid_integracao must be the text of a number; anything else fails with
    // EIntegracaoException, since it would make the document invalid JSON.
    nlohmann::ordered_json RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                           const QString& Aid_integracao);

    // Sends AJson to the service AServico of the API ANomeApi with the method of
    // AOperacao's kind, logs the call under the word of AMetodoLog's kind and
    // the key Aid_integracao, and returns:
    //  - the error envelope text of "URL API não informado." when the API is
    //    missing or has no url (nothing sent, nothing logged, AStatusCode kept);
    //  - for an HTTP error status: the reply body, or the envelope of
    //    "403 : Permissão negada" for a 403 without body (no exception); with
    //    AJsonRetorno "N" the status and the body made readable instead
    //    (TextoDeStatus), "403 : Permissão negada" for the 403 without body;
    //  - AJsonRetorno "N": "OK" when the reply's status is "OK"; the reply made
    //    readable when it has no top-level status; any other status fails with
    //    its message. Both are logged once, as a pending failure that keeps the
    //    whole reply, never as concluded;
    //  - otherwise the reply text.
    // The service goes into the path of the stored address, which keeps its
    // query. Replies are decoded by the charset they declare. A transport
    // failure (told in Portuguese; logged as refused 10061, time-out 10060,
    // else 0 = no reply; the envelope's errorCode says the same), a reply
    // without the words status and message, or a failure in interpreting the
    // reply is logged and thrown as EIntegracaoException with the failure's
    // message, made readable (TextoLegivel). A failure to write the log
    // (sequence, database) propagates as it is.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const nlohmann::ordered_json& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

private:
    TTipoOperacao RetornaTipoOperacao(const QString& AOperacao) const;
    // {"errorCode": "<ACodigo>", "status": "Erro", "message": AMensagem}.
    nlohmann::ordered_json RetornaErroJson(const QString& AMensagem, int ACodigo = StatusFalhaGeral) const;
    // The resource of the API AIdApi whose service path is AServico (any case);
    // AServico itself when there is none.
    QString RetornaNomeRecurso(const QVariant& AIdApi, const QString& AServico);
    double ProximoSequencial(const QString& ASequence);
    // Logs one call under the resource of the API AIdApi (the API row the
    // call used; null: not logged).
    void GravaLog(const QVariant& AIdApi, const QString& AServico, TTipoOperacao ATipo, int AStatus,
                  const QString& AChave, const QString& AJsonEnvio, const QString& AJsonRetorno,
                  const QString& AIdentificador, const QString& AMensagem);

    // Connects Conexao again when it is closed (a failed connect at creation).
    void garanteConexao();
};
