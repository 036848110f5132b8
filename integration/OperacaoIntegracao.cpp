/*
 * Holds the rules that turn operation codes into log words and HTTP methods, status codes into log
 * texts, and a stored address plus a service into a request address. The functions keep no state
 * and depend only on their arguments.
 */
#include "integration/OperacaoIntegracao.h"

#include <algorithm>

TTipoOperacao TipoOperacaoDaLetra(const QString& operacao)
{
    // Only the first character counts, in upper case: "INSERT" is an insert, while "insert" falls
    // to patch. The empty text is handled first because at(0) needs a character.
    if (operacao.isEmpty())
        return TTipoOperacao::Patch;
    switch (operacao.at(0).unicode()) {
    case u'I':
        return TTipoOperacao::Inclusao;
    case u'U':
        return TTipoOperacao::Alteracao;
    case u'G':
        return TTipoOperacao::Consulta;
    case u'D':
        return TTipoOperacao::Exclusao;
    default:
        return TTipoOperacao::Patch;
    }
}

QString PalavraLog(TTipoOperacao tipo)
{
    switch (tipo) {
    case TTipoOperacao::Inclusao:
        return QStringLiteral("INCLUSÃO");
    case TTipoOperacao::Alteracao:
        return QStringLiteral("ALTERAÇÃO");
    case TTipoOperacao::Consulta:
        return QStringLiteral("CONSULTA");
    case TTipoOperacao::Exclusao:
        return QStringLiteral("EXCLUSÃO");
    case TTipoOperacao::Patch:
        break;
    }
    return QStringLiteral("PATCH");
}

std::optional<http::Method> MetodoHttp(TTipoOperacao tipo)
{
    switch (tipo) {
    case TTipoOperacao::Inclusao:
        return http::Method::Post;
    case TTipoOperacao::Alteracao:
        return http::Method::Put;
    case TTipoOperacao::Exclusao:
        return http::Method::Delete;
    case TTipoOperacao::Consulta:
    case TTipoOperacao::Patch:
        break;
    }
    // An empty result tells RequestJson to send nothing.
    return std::nullopt;
}

ClassificacaoIntegracao ClassificaStatus(int status)
{
    const QString pendencias = QStringLiteral("Integração com pendências");
    // StatusFalhaGeral, 404, falls in the client range, so general failures are logged as pending.
    // The module's own codes 10061, 10060 and 0 lie outside the HTTP ranges; a code such as 422
    // matches no case and takes the last line, still pending.
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), pendencias, 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), pendencias, 1};
    if (status == StatusConexaoRecusada)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"),
                1};
    if (status == StatusTempoEsgotado)
        return {QStringLiteral("Tempo Esgotado (Servidor não respondeu)"), QStringLiteral("Não Houve Integração"), 1};
    if (status == StatusSemResposta)
        return {QStringLiteral("Falha de Comunicação (Sem resposta do servidor)"),
                QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), pendencias, 1};
}

QString EnderecoServico(const QString& url, const QString& servico)
{
    qsizetype fim = url.size();
    // Cuts at whichever of the two marks comes first, or at the end when there is none.
    for (const QChar c : {u'?', u'#'})
        if (const qsizetype at = url.indexOf(c); at >= 0)
            fim = std::min(fim, at);
    QString base = url.left(fim);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString caminho = servico;
    while (caminho.startsWith(QLatin1Char('/')))
        caminho.remove(0, 1);
    return base + QLatin1Char('/') + caminho + url.mid(fim);
}
