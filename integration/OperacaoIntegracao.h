#pragma once

#include "http/Method.h"

#include <QString>

#include <optional>

// Kinds of an integration call, chosen by the first letter of an operation
// code: I insert, U update, G consult, D delete, anything else patch.
enum class TTipoOperacao { Inclusao, Alteracao, Consulta, Exclusao, Patch };

TTipoOperacao TipoOperacaoDaLetra(const QString& operacao);

// Word written to integracao_log.identificador: "INCLUSÃO", "ALTERAÇÃO",
// "CONSULTA", "EXCLUSÃO", "PATCH".
QString PalavraLog(TTipoOperacao tipo);

// POST, PUT or DELETE; nothing for consult and patch, which send no request.
std::optional<http::Method> MetodoHttp(TTipoOperacao tipo);

// Outcome of one call by its status code (10061: connection refused).
struct ClassificacaoIntegracao {
    QString situacao;       // integracao_log.situacao
    QString ultimaMensagem; // integracao_recurso.ultima_mensagem
    int resolveIntegracao;  // 1 while the call is a pending failure
};

ClassificacaoIntegracao ClassificaStatus(int status);

// Status code logged for a refused connection (the socket error number).
constexpr int StatusConexaoRecusada = 10061;
// Status code logged for a server that did not answer in time (the socket
// error number of a time-out).
constexpr int StatusTempoEsgotado = 10060;
// Status code logged for any other transport failure (TLS, name lookup, a
// broken transfer): no HTTP status at all.
constexpr int StatusSemResposta = 0;
// Status code logged for a reply the module could not take (outside the
// envelope, a status other than "OK") and for other failures.
constexpr int StatusFalhaGeral = 404;

// The "<base>/<service>" address of a service: the service goes into the
// path of the stored address, before its query or fragment
// ("https://h/api?token=x" -> "https://h/api/inventario?token=x").
QString EnderecoServico(const QString& url, const QString& servico);
