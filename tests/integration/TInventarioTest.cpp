/*
 * Integration tests that run the inventory posting against a real HTTP listener and a prepared
 * database, then compare the JSON received and the log rows written. SetUp points an API row at
 * the fixture's own WebhookServer, so a request travels from TInventario through the configured
 * address back into server.received(). Post_Inventario reports its outcome as a string, while
 * PostaInventarioWebHooks raises EIntegracaoException on failure, and the tests cover both ways.
 * The server's list of requests grows during a test and starts empty in the next, because
 * GoogleTest builds a new fixture object for each one.
 */
#include "IntegrationFixture.h"
#include "WebhookServer.h"

#include "db/Transaction.h"
#include "integration/IntegracaoError.h"
#include "integration/TInventario.h"

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString Servico = QStringLiteral("webhooks/inventario");

// Inventory 501 of storeroom 10 (company 3) with:
//  - product 1001 "P-LABEL": three counted labels of 10, 12 and 11.5 kg,
//    counted one unit each (apuracao 0) whatever the lot's quantity;
//  - product 1002 "P-QTD": two labels with apuracao 1 (lot quantities 4 and 6);
//  - product 1003 "P-NONE": in the inventory, never counted;
//  - product 1004 "P-CODBAR": only bar-code reads, 2.5 kg and a read without
//    quantity or weight;
// and, to be left out, a count and a read of another inventory.
class TInventarioTest : public IntegrationFixture {
protected:
    void SetUp() override
    {
        IntegrationFixture::SetUp();
        // The server listens on a port picked at run time, so the API row has to be written from
        // server.url for each test. The empty path gives the bare base address, and the resource
        // adds Servico to it, which is why the request arrives at "/webhooks/inventario".
        const double idApi = api(QStringLiteral("TalvorenWebhooks"), QString::fromStdString(server.url("")));
        idRecurso = recurso(idApi, QStringLiteral("Inventario"), Servico);

        empresa(3);
        almoxarifado(10, 3);
        almoxarifado(20, 3);
        produto(1001, QStringLiteral("P-LABEL"), QStringLiteral("KG"), 0);
        produto(1002, QStringLiteral("P-QTD"), QStringLiteral("CX"), 1);
        produto(1003, QStringLiteral("P-NONE"));
        produto(1004, QStringLiteral("P-CODBAR"));
        inventario(501, 10, QStringLiteral("2026-03-14"));

        const double label = inventarioProduto(501, 1001);
        // The weights add up to 33.5, and the lot quantity of 5 must not reach the document: the
        // expected quantity is 3, one for each label.
        for (const double peso : {10.0, 12.0, 11.5})
            contagem(label, lote(1001, 3, 10, peso, 5));
        // These lots hold 4 and 6, yet the expected quantity is 2, the number of labels; the
        // weights give 1.25 + 2 = 3.25.
        const double qtd = inventarioProduto(501, 1002);
        contagem(qtd, lote(1002, 3, 10, 1.25, 4));
        contagem(qtd, lote(1002, 3, 10, 2, 6));
        inventarioProduto(501, 1003);
        codbar(501, 1004, 1, 2.5);
        // Both values are null here. The read still counts, so P-CODBAR is expected with quantity
        // 2, while its weight stays at 2.5 instead of turning null.
        codbar(501, 1004, QVariant(), QVariant());

        // Inventory 502 uses the same products with a weight of 99, so a missing filter shows at
        // once: P-LABEL would become 4 labels and 132.5 kg, and P-CODBAR 3 reads and 101.5 kg.
        inventario(502, 20);
        contagem(inventarioProduto(502, 1001), lote(1001, 3, 20, 99, 1));
        codbar(502, 1004, 1, 99);
    }

    WebhookServer server;
    double idRecurso = 0;
};

TEST_F(TInventarioTest, PostsTheInventoryDocument)
{
    TInventario inventario;

    const QString result = inventario.Post_Inventario(QStringLiteral("501"), QStringLiteral("I"), QStringLiteral("N"));

    EXPECT_EQ(result, QStringLiteral("OK"));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    // The whole body is compared as text, so key order, spacing and number format are part of the
    // contract. Items are expected in order of product code, not in the order SetUp created them,
    // and P-NONE appears with zeros although nothing was counted for it.
    EXPECT_EQ(received[0].path, "/webhooks/inventario");
    // Keys in order, types, counts of labels and reads, sums of weights.
    EXPECT_EQ(received[0].body,
              R"({"documento":"Inventario","operacao":"insert","id_integracao":501,)"
              R"("dados":{"codigo_empresa":3,"documento":501,"data":"2026-03-14 00:00:00","itens":[)"
              R"({"codigo_produto":"P-CODBAR","quantidade":2,"peso":2.5},)"
              R"({"codigo_produto":"P-LABEL","quantidade":3,"peso":33.5},)"
              R"({"codigo_produto":"P-NONE","quantidade":0,"peso":0},)"
              R"({"codigo_produto":"P-QTD","quantidade":2,"peso":3.25}]}})");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].identificador, QStringLiteral("INCLUSÃO"));
    EXPECT_EQ(rows[0].chave, QStringLiteral("501"));
    // The log must hold exactly the text that was sent, not a document built a second time.
    EXPECT_EQ(rows[0].jsonEnvio.toStdString(), received[0].body);
}

// A box counted again in a later count posts once: the labels and reads of
// the count the finish applied while its adjustment is recorded, else of the
// latest count.
TEST_F(TInventarioTest, EachBoxPostsOnceForTheAppliedCount)
{
    // Copies the first two labels of product 1001 into count 2. The lots were created with 10, 12
    // and 11.5 kg, so count 2 holds 22 kg and count 1 keeps its 33.5 kg.
    exec(QStringLiteral(
        "INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem)"
        " SELECT ic.id_inventario_produto, ic.id_lote_entrada, 2 FROM orvex_pcp.inventario_contagem ic"
        " JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario_produto = ic.id_inventario_produto"
        " WHERE ip.id_inventario = 501 AND ip.sequencial_produto = 1001"
        " ORDER BY ic.id_lote_entrada LIMIT 2"));
    // Gives count 2 a bar-code read of its own, 4 kg, beside the two reads SetUp made. Adding both
    // counts together would show as 3 reads and 6.5 kg.
    exec(
        QStringLiteral("INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade,"
                       " peso, numero_contagem) VALUES (501, 'CB2', 1004, 1, 4, 2)"));
    // With no adjustment the latest count applies to the whole inventory, not product by product:
    // P-QTD has no label in count 2 and is therefore expected with zeros. With an adjustment
    // recorded for count 1, the figures of the first count come back although count 2 exists.
    const struct {
        QVariant aplicada; // count of the recorded adjustment, null: none
        const char* itens;
    } casos[] = {
        {QVariant(),
         R"([{"codigo_produto":"P-CODBAR","quantidade":1,"peso":4},{"codigo_produto":"P-LABEL","quantidade":2,"peso":22},)"
         R"({"codigo_produto":"P-NONE","quantidade":0,"peso":0},{"codigo_produto":"P-QTD","quantidade":0,"peso":0}])"},
        {1,
         R"([{"codigo_produto":"P-CODBAR","quantidade":2,"peso":2.5},{"codigo_produto":"P-LABEL","quantidade":3,"peso":33.5},)"
         R"({"codigo_produto":"P-NONE","quantidade":0,"peso":0},{"codigo_produto":"P-QTD","quantidade":2,"peso":3.25}])"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aplicada.toString().toStdString());
        // Clears the adjustment first, so that each pass sees only the one it inserts itself, or
        // none.
        exec(QStringLiteral("DELETE FROM orvex_pcp.ajuste_estoque_inventario WHERE id_inventario = 501"));
        if (!c.aplicada.isNull())
            exec(QStringLiteral(
                     "INSERT INTO orvex_pcp.ajuste_estoque_inventario (id_inventario, numero_contagem, tipo_ajuste,"
                     " data_ajuste) VALUES (501, $1, 'C', now())"),
                 {c.aplicada});
        TInventario inventario;
        ASSERT_EQ(inventario.Post_Inventario(QStringLiteral("501"), QStringLiteral("I"), QStringLiteral("N")),
                  QStringLiteral("OK"));
        const auto received = server.received();
        ASSERT_FALSE(received.empty());
        // The server keeps the requests of the earlier pass too, hence back(). The expected text
        // runs from "itens" to the closing bracket, so an extra or missing item makes the search
        // fail.
        EXPECT_NE(received.back().body.find(std::string(R"("itens":)") + c.itens), std::string::npos)
            << received.back().body;
    }
    // Removes the adjustment of the last pass, so none is left behind in the database.
    exec(QStringLiteral("DELETE FROM orvex_pcp.ajuste_estoque_inventario WHERE id_inventario = 501"));
}

TEST_F(TInventarioTest, UndoPostsDeleteByPostAndLogsExclusao)
{
    TInventario inventario;

    EXPECT_EQ(inventario.Post_Inventario(QStringLiteral("501"), QStringLiteral("D"), QStringLiteral("N")),
              QStringLiteral("OK"));

    // The undo still travels as an HTTP POST; only "operacao" in the body tells the receiver to
    // delete. The items are sent in full, with the uncounted product among them.
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    const json body = json::parse(received[0].body);
    EXPECT_EQ(body["operacao"], "delete");
    EXPECT_EQ(body["dados"]["itens"].size(), 4u);
    EXPECT_EQ(logRows().at(0).identificador, QStringLiteral("EXCLUSÃO"));
}

TEST_F(TInventarioTest, ResourceNotEnabledPostsNothing)
{
    struct Case {
        const char* name;
        const char* sql;
    };
    // Each statement switches the integration off in a different way. Neither counts as an error:
    // the string call must answer "OK" and the raising call must stay silent, with no request and
    // no log row.
    const std::vector<Case> cases = {
        {"API without url", "UPDATE orvex_mat.integracao_api SET url = NULL"},
        {"no resource Inventario", "UPDATE orvex_mat.integracao_recurso SET nome_recurso = 'Romaneio'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QString::fromUtf8(c.sql));

        TInventario inventario;
        EXPECT_EQ(inventario.Post_Inventario(QStringLiteral("501"), QStringLiteral("I"), QStringLiteral("N")),
                  QStringLiteral("OK"));
        EXPECT_NO_THROW(PostaInventarioWebHooks(QStringLiteral("501"), QStringLiteral("I")));

        EXPECT_TRUE(server.received().empty());
        EXPECT_TRUE(logRows().empty());
        // Puts both settings back whichever one was changed, so the next case starts with a single
        // thing disabled.
        exec(QStringLiteral("UPDATE orvex_mat.integracao_api SET url = $1"), {QString::fromStdString(server.url(""))});
        exec(QStringLiteral("UPDATE orvex_mat.integracao_recurso SET nome_recurso = 'Inventario'"));
    }
}

TEST_F(TInventarioTest, InventoryMissingOrWithoutItemsFailsBeforeSending)
{
    // Inventory 503 gets a storeroom of its own and neither product rows nor reads, so it exists
    // but has no items to send.
    almoxarifado(30, 3);
    inventario(503, 30);
    struct Case {
        const char* id;
        const char* message;
    };
    // An id that is not a number ends in the same message as an unknown one, instead of a
    // conversion or SQL error.
    const std::vector<Case> cases = {
        {"999", "Inventário não localizado, Verifique!"},
        {"abc", "Inventário não localizado, Verifique!"},
        {"503", "Inventário não possui item(s), Verifique!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TInventario inventario;
        EXPECT_EQ(inventario.Post_Inventario(QString::fromUtf8(c.id), QStringLiteral("I"), QStringLiteral("N")),
                  QString::fromUtf8(c.message));
    }
    // Checked after the loop, so it covers all three cases: the failure has to come before any
    // request or log row.
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(logRows().empty());
}

TEST_F(TInventarioTest, FormCallRaisesTheFailureWithTheWebHooksPrefix)
{
    struct Case {
        int status;
        const char* body;
        const char* shown;
    };
    // The shown text depends on how far the reply can be understood: the message of a refusing
    // envelope, the status code and body of an HTTP error, or a fixed text when a 200 reply is not
    // the expected JSON.
    const std::vector<Case> cases = {
        {200, R"({"status":"Erro","message":"Produto P-NONE sem cadastro"})", "Produto P-NONE sem cadastro"},
        {500, "Servidor em manutenção", "500 : Servidor em manutenção"},
        {200, "sem envelope",
         "Atenção Json fora do padrão esperado pelo Talvoren ERP! Campos esperados: status e message, por favor verifique!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.reply(c.status, c.body);
        try {
            PostaInventarioWebHooks(QStringLiteral("501"), QStringLiteral("I"));
            // Reached only if the call returned normally. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "no exception";
        } catch (const EIntegracaoException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks \r") + QString::fromUtf8(c.shown));
        }
    }
    // The same call passes once the reply says OK, so the failures above came from the replies and
    // not from the data.
    server.reply(200, R"({"status":"OK","message":"ok"})");
    EXPECT_NO_THROW(PostaInventarioWebHooks(QStringLiteral("501"), QStringLiteral("I")));
}

TEST_F(TInventarioTest, PostingInsideTheSessionTransactionSeesItAndItsLogSurvivesTheRollback)
{
    server.reply(200, R"({"status":"Erro","message":"recusado"})");
    QString result;
    {
        // The inner block ends the transaction before the log is read. SetUp stored 2026-03-14, so
        // finding 2026-03-15 in the body proves that the document was read inside this
        // transaction. The log row found after the rollback shows that it is not written as part
        // of it.
        db::Transaction transaction(*sessao, db::Transaction::Own);
        // A change of the caller's transaction, not yet committed, is posted.
        sessao->execute(
            QStringLiteral("UPDATE orvex_pcp.inventario SET data = date '2026-03-15' WHERE id_inventario = 501"));
        TInventario inventario;
        result = inventario.Post_Inventario(QStringLiteral("501"), QStringLiteral("I"), QStringLiteral("N"));
        transaction.rollback();
    }
    EXPECT_EQ(result, QStringLiteral("recusado"));
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_NE(server.received()[0].body.find(R"("data":"2026-03-15 00:00:00")"), std::string::npos);
    EXPECT_EQ(logRows().size(), 1u);
}

} // namespace
