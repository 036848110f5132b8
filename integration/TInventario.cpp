/*
 * Sends one counted inventory to an external API as a JSON document and reports the outcome as
 * text or as an exception. Two queries, prepared at construction, read the header and the items;
 * Post_Inventario runs them for one id, converts their rows, nests the items in the header and
 * passes the document to TConexao, which sends and logs it. Post_Inventario turns failures after
 * its resource check into returned text, with "OK" as the only success. PostaInventarioWebHooks
 * wraps it for callers that want an exception instead.
 */
#include "integration/TInventario.h"

#include "core/Convert.h"
#include "db/Query.h"
#include "integration/IntegracaoError.h"
#include "integration/TConexao.h"
#include "integration/TDataSetConverter.h"
#include "session/ServerRoutines.h"
#include "session/SessaoBanco.h"

namespace {

// Matched by RecursoHabilitado as a part of the registered API name, in any case, so the stored
// name may be longer.
const QString NomeApi = QStringLiteral("TalvorenWebhooks");
// Serves both as the key for finding the service path and as the "documento" value at the top of
// the JSON sent.
const QString NomeRecurso = QStringLiteral("Inventario");

} // namespace

// Only prepares the SQL; nothing is read until Post_Inventario sets id_inventario and opens the
// queries. Both are Qt children of this object and are deleted with it.
TInventario::TInventario(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("Inventario"));

    // The column aliases become the JSON keys, so renaming one changes the document the receiver
    // gets. The inner join means an inventory without a matching ALMOXARIFADO row yields no header
    // and is reported as not found.
    TInventarioCabecalho = new db::Query(this);
    TInventarioCabecalho->setObjectName(QStringLiteral("TInventario"));
    TInventarioCabecalho->setDatabaseName(AliasSessao);
    TInventarioCabecalho->setSql({
        QStringLiteral("SELECT A.CODIGO_EMPRESA AS \"codigo_empresa\","),
        QStringLiteral("       I.ID_INVENTARIO AS \"documento\","),
        // The document carries the date with its time of day.
        QStringLiteral("       I.DATA::TIMESTAMP AS \"data\""),
        QStringLiteral("  FROM ORVEX_PCP.INVENTARIO I"),
        QStringLiteral("  JOIN ORVEX_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"),
        QStringLiteral(" WHERE I.ID_INVENTARIO = :id_inventario"),
    });

    // One row per company and product. Two labels with quantities 10 and 5 plus one bar-code read
    // of 3 give "quantidade" 3, while their weights are summed. COUNT skips NULL, so the branch
    // for products without a count gives 0 instead of 1; its NULL must not become 0. If the
    // adjustment records count 2 and a count 3 exists, only the rows of count 2 enter.
    TInventarioItem = new db::Query(this);
    TInventarioItem->setObjectName(QStringLiteral("TInventarioItem"));
    TInventarioItem->setDatabaseName(AliasSessao);
    TInventarioItem->setSql({
        QStringLiteral("SELECT X.CODIGO_PRODUTO AS \"codigo_produto\","),
        // Labels and reads are counted, not their quantities summed.
        QStringLiteral("       COUNT(X.QUANTIDADE) AS \"quantidade\","),
        QStringLiteral("       COALESCE(SUM(X.PESO), 0) AS \"peso\""),
        QStringLiteral("  FROM ("),
        // Each box once: the labels and reads of one count, the one the finish
        // applied (while its adjustment is recorded), else the latest; a
        // count without a number is count 1.
        QStringLiteral(
            "        WITH C AS (SELECT COALESCE((SELECT AJ.NUMERO_CONTAGEM FROM ORVEX_PCP.AJUSTE_ESTOQUE_INVENTARIO AJ"),
        QStringLiteral("                                     WHERE AJ.ID_INVENTARIO = :id_inventario),"),
        QStringLiteral("                                   GREATEST((SELECT MAX(COALESCE(IC.NUMERO_CONTAGEM, 1))"),
        QStringLiteral("                                               FROM ORVEX_PCP.INVENTARIO_CONTAGEM IC"),
        QStringLiteral("                                               JOIN ORVEX_PCP.INVENTARIO_PRODUTO IP"),
        QStringLiteral(
            "                                                 ON IP.ID_INVENTARIO_PRODUTO = IC.ID_INVENTARIO_PRODUTO"),
        QStringLiteral("                                              WHERE IP.ID_INVENTARIO = :id_inventario),"),
        QStringLiteral("                                            (SELECT MAX(COALESCE(CB.NUMERO_CONTAGEM, 1))"),
        QStringLiteral("                                               FROM ORVEX_PCP.INVENTARIO_CODBAR CB"),
        QStringLiteral(
            "                                              WHERE CB.ID_INVENTARIO = :id_inventario)), 1) AS NUMERO)"),
        // Counted labels.
        QStringLiteral("        SELECT IP.ID_INVENTARIO, P.CODIGO_PRODUTO,"),
        QStringLiteral("               COALESCE(L.PESO, 0) AS PESO,"),
        QStringLiteral(
            "               COALESCE(CASE WHEN P.APURACAO_QUANTIDADE_EXPEDIDA = 0 THEN 1 ELSE L.QUANTIDADE END, 0) AS QUANTIDADE"),
        QStringLiteral("          FROM ORVEX_PCP.INVENTARIO_CONTAGEM IC"),
        QStringLiteral(
            "          JOIN ORVEX_PCP.INVENTARIO_PRODUTO IP ON IP.ID_INVENTARIO_PRODUTO = IC.ID_INVENTARIO_PRODUTO"),
        QStringLiteral("          JOIN ORVEX_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = IC.ID_LOTE_ENTRADA"),
        QStringLiteral("          JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("         WHERE IP.ID_INVENTARIO = :id_inventario"),
        QStringLiteral("           AND COALESCE(IC.NUMERO_CONTAGEM, 1) = (SELECT NUMERO FROM C)"),
        QStringLiteral("        UNION ALL"),
        // Products of the inventory without any count.
        QStringLiteral("        SELECT IP.ID_INVENTARIO, P.CODIGO_PRODUTO,"),
        QStringLiteral("               0 AS PESO,"),
        QStringLiteral("               NULL AS QUANTIDADE"),
        QStringLiteral("          FROM ORVEX_PCP.INVENTARIO_PRODUTO IP"),
        QStringLiteral("          JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"),
        QStringLiteral("         WHERE IP.ID_INVENTARIO = :id_inventario"),
        QStringLiteral("           AND NOT EXISTS (SELECT 1 FROM ORVEX_PCP.INVENTARIO_CONTAGEM IC"),
        QStringLiteral("                            WHERE IC.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO"),
        QStringLiteral("                              AND COALESCE(IC.NUMERO_CONTAGEM, 1) = (SELECT NUMERO FROM C))"),
        QStringLiteral("        UNION ALL"),
        // Bar-code reads.
        QStringLiteral("        SELECT CB.ID_INVENTARIO, P.CODIGO_PRODUTO,"),
        QStringLiteral("               COALESCE(CB.PESO, 0) AS PESO,"),
        QStringLiteral("               COALESCE(CB.QUANTIDADE, 0) AS QUANTIDADE"),
        QStringLiteral("          FROM ORVEX_PCP.INVENTARIO_CODBAR CB"),
        QStringLiteral("          JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = CB.SEQUENCIAL_PRODUTO"),
        QStringLiteral("         WHERE CB.ID_INVENTARIO = :id_inventario"),
        QStringLiteral("           AND COALESCE(CB.NUMERO_CONTAGEM, 1) = (SELECT NUMERO FROM C)"),
        QStringLiteral("       ) X"),
        QStringLiteral("  JOIN ORVEX_PCP.INVENTARIO I ON I.ID_INVENTARIO = X.ID_INVENTARIO"),
        QStringLiteral("  JOIN ORVEX_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"),
        QStringLiteral(" GROUP BY A.CODIGO_EMPRESA, X.CODIGO_PRODUTO"),
        QStringLiteral(" ORDER BY A.CODIGO_EMPRESA, X.CODIGO_PRODUTO"),
    });
}

TInventario::~TInventario() = default;

// Returns "OK" without sending when the resource is not enabled. A failure in creating the
// connection module or in that check lies outside the try and reaches the caller as an exception.
QString TInventario::Post_Inventario(const QString& AIdInventario, const QString& AOperacao,
                                     const QString& AJsonRetorno)
{
    TConexao conexao;
    if (!conexao.RecursoHabilitado(NomeApi, NomeRecurso))
        return QStringLiteral("OK");

    try {
        // Text that is not a number searches for id 0 instead of failing here.
        double id = 0;
        if (!core::tryStrToFloat(AIdInventario, id))
            id = 0;

        TInventarioCabecalho->close();
        TInventarioCabecalho->paramByName(QStringLiteral("id_inventario")).setAsFloat(id);
        TInventarioCabecalho->open();
        if (TInventarioCabecalho->isEmpty())
            throw EIntegracaoException(QStringLiteral("Inventário não localizado, Verifique!"));

        // Opened only once the header is known to exist, so a wrong id gets the "não localizado"
        // message and not the one about missing items.
        TInventarioItem->close();
        TInventarioItem->paramByName(QStringLiteral("id_inventario")).setAsFloat(id);
        TInventarioItem->open();
        if (TInventarioItem->isEmpty())
            throw EIntegracaoException(QStringLiteral("Inventário não possui item(s), Verifique!"));

        const QString operacao = conexao.RetornaOperacao(AOperacao);
        const QString servico = conexao.RetornaNomeServico(NomeApi, NomeRecurso);

        nlohmann::ordered_json documento = conexao.RetornaHeadJson(NomeRecurso, operacao, AIdInventario);
        // Dereferencing is valid only because the isEmpty checks above have thrown for empty
        // datasets; the converter returns no value for those.
        nlohmann::ordered_json itens = *TConverter::DataSet(TInventarioItem)->DataSetToJSONArray();
        nlohmann::ordered_json dados = *TConverter::DataSet(TInventarioCabecalho)->DataSetToJSONObject();
        dados["itens"] = std::move(itens);
        documento["dados"] = std::move(dados);

        int status = 0;
        // Always a POST; the undo is told by "operacao" and the log word.
        return conexao.RequestJson(NomeApi, QStringLiteral("I"), servico, AIdInventario, documento, status, AOperacao,
                                   AJsonRetorno);
    } catch (const std::exception& error) {
        // The message takes the place of the reply, so a caller must compare the result with "OK"
        // to notice a failure.
        return MensagemExcecao(error);
    }
}

// Returns normally when the resource does not exist or the posting gave "OK"; other results end in
// an exception.
void PostaInventarioWebHooks(const QString& idInventario, const QString& operacao)
{
    // Tested before TInventario and its TConexao exist, which avoids opening a further database
    // connection for nothing. An exception from this test leaves without the prefix added below.
    if (!ExisteRecursoApi(NomeApi, NomeRecurso))
        return;
    try {
        // "N" asks for readable text instead of the raw reply, since the result may become the
        // exception's message. The throw is caught just below, so returned failures and thrown
        // ones get the same prefix once: a 403 without body ends as "Erro ao comunicar com o
        // WebHooks \r403 : Permissão negada".
        TInventario inventario;
        const QString resultado = inventario.Post_Inventario(idInventario, operacao, QStringLiteral("N"));
        if (resultado != QLatin1String("OK"))
            throw EIntegracaoException(resultado);
    } catch (const std::exception& error) {
        throw EIntegracaoException(QStringLiteral("Erro ao comunicar com o WebHooks \r") + MensagemExcecao(error));
    }
}
