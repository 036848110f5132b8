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
    QString situacao;        // integracao_log.situacao
    QString ultimaMensagem;  // integracao_recurso.ultima_mensagem
    int resolveIntegracao;   // 1 while the call is a pending failure
};

ClassificacaoIntegracao ClassificaStatus(int status);

// Status code logged for a refused connection (the socket error number).
constexpr int StatusConexaoRecusada = 10061;
// Status code logged for every other failure without a usable reply.
constexpr int StatusFalhaGeral = 404;
