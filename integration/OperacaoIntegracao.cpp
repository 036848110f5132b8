#include "integration/OperacaoIntegracao.h"

TTipoOperacao TipoOperacaoDaLetra(const QString& operacao)
{
    if (operacao.isEmpty())
        return TTipoOperacao::Patch;
    switch (operacao.at(0).unicode()) {
    case u'I': return TTipoOperacao::Inclusao;
    case u'U': return TTipoOperacao::Alteracao;
    case u'G': return TTipoOperacao::Consulta;
    case u'D': return TTipoOperacao::Exclusao;
    default: return TTipoOperacao::Patch;
    }
}

QString PalavraLog(TTipoOperacao tipo)
{
    switch (tipo) {
    case TTipoOperacao::Inclusao: return QStringLiteral("INCLUSÃO");
    case TTipoOperacao::Alteracao: return QStringLiteral("ALTERAÇÃO");
    case TTipoOperacao::Consulta: return QStringLiteral("CONSULTA");
    case TTipoOperacao::Exclusao: return QStringLiteral("EXCLUSÃO");
    case TTipoOperacao::Patch: break;
    }
    return QStringLiteral("PATCH");
}

std::optional<http::Method> MetodoHttp(TTipoOperacao tipo)
{
    switch (tipo) {
    case TTipoOperacao::Inclusao: return http::Method::Post;
    case TTipoOperacao::Alteracao: return http::Method::Put;
    case TTipoOperacao::Exclusao: return http::Method::Delete;
    case TTipoOperacao::Consulta:
    case TTipoOperacao::Patch: break;
    }
    return std::nullopt;
}

ClassificacaoIntegracao ClassificaStatus(int status)
{
    const QString pendencias = QStringLiteral("Integração com pendências");
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), pendencias, 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), pendencias, 1};
    if (status == StatusConexaoRecusada)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), pendencias, 1};
}
