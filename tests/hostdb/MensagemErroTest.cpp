/*
 * Checks that pkg_erro.mensagem_erro turns PostgreSQL constraint violations into the sentences
 * users read. It starts from literal message texts, goes on to texts that must come back
 * untouched, and ends with violations provoked on real tables. The routine is called in two forms:
 * with the message alone, where the constraint and table names have to be found in the English
 * text, and with the separate error fields, where the result must hold in any server language.
 */
#include "HostDbFixture.h"

#include "db/DbError.h"

namespace {

class MensagemErroTest : public HostDbFixture {
protected:
    // Calls the form with a single argument. An invalid QVariant reaches the server as SQL null,
    // which the null check further down relies on.
    QVariant traduz(const QVariant& bruta) { return cenario->valor("select pkg_erro.mensagem_erro($1)", {bruta}); }
};

// The cases fall into two kinds: constraints with a sentence of their own, and the rest, whose
// sentence is put together from the kind of violation and the business names of the table and
// column.
TEST_F(MensagemErroTest, KnownViolationsBecomeShortSentences)
{
    // Both texts are UTF-8 literals and go through fromUtf8, otherwise the accents would not
    // compare equal.
    struct Caso {
        const char* bruta;
        const char* usuario;
    };
    const Caso casos[] = {
        // named rules
        {R"(duplicate key value violates unique constraint "uk_inventario_aberto_almox")",
         "Não é possível incluir um novo registro. Existem inventários pendentes"},
        {R"(duplicate key value violates unique constraint "uk_inventario_produto")",
         "Produto já incluído no inventário."},
        {R"(duplicate key value violates unique constraint "uk_inventario_endereco")",
         "Endereço já incluído no inventário."},
        {R"(duplicate key value violates unique constraint "uk_controle_contagem_inventario")",
         "Esta contagem já foi liberada para o inventário."},
        {R"(insert or update on table "inventario" violates foreign key constraint "inventario_codigo_operacao_fkey")",
         "Operação não cadastrada no Sistema!"},
        {R"(update or delete on table "inventario_produto" violates foreign key constraint "inventario_contagem_id_inventario_produto_fkey" on table "inventario_contagem")",
         "Não é possível excluir o produto do inventário pois já existe contagem realizada do mesmo."},
        {R"(null value in column "codigo_operacao" of relation "inventario" violates not-null constraint)",
         "Atenção! É Necessário informar a Operação para inventário! "},
        {R"(new row for relation "camara" violates check constraint "ck_camara_par_rua")",
         "Câmara: informe a posição e o tamanho da rua juntos, ambos maiores que zero."},
        // the rest from the business names of tables and columns
        {R"(duplicate key value violates unique constraint "pallet_pkey")", "Registro duplicado em pallets."},
        {R"(insert or update on table "pallet" violates foreign key constraint "pallet_codigo_almoxarifado_fkey")",
         "Cadastro de almoxarifado não encontrado (pallets)."},
        {R"(update or delete on table "produto" violates foreign key constraint "lote_entrada_sequencial_produto_fkey" on table "lote_entrada")",
         "Não é possível excluir ou alterar: o registro de produto é usado em caixas."},
        {R"(null value in column "data" of relation "inventario" violates not-null constraint)",
         "Informe a data do inventário (inventário)."},
        {R"(null value in column "maquina_criacao" of relation "inventario_contagem" violates not-null constraint)",
         "Informe o campo maquina_criacao (contagem do inventário)."},
        {R"(new row for relation "inventario" violates check constraint "inventario_situacao_check")",
         "Valor inválido para a situação (inventário)."},
        {R"(new row for relation "lote_entrada" violates check constraint "lote_entrada_cancelado_check")",
         "Valor inválido para a marca de cancelada (caixa)."},
        // as some clients pass it: severity before, detail after
        {"ERROR:  duplicate key value violates unique constraint \"uk_inventario_produto\"\n"
         "DETAIL:  Key (id_inventario, sequencial_produto)=(1, 2) already exists.",
         "Produto já incluído no inventário."},
    };
    // The raw message is streamed on failure, because several cases expect the same sentence and
    // the expected text alone would not tell them apart.
    for (const Caso& c : casos)
        EXPECT_EQ(traduz(QString::fromUtf8(c.bruta)).toString(), QString::fromUtf8(c.usuario)) << c.bruta;
}

// Covers what must not be translated: sentences already written for the user, errors that are not
// constraint violations, and violations whose constraint the routine cannot place.
TEST_F(MensagemErroTest, OtherTextsPassUnchanged)
{
    // The two duplicate key texts have the same shape as those translated above and differ only in
    // the constraint name, so recognising the shape is not enough to translate.
    const char* casos[] = {
        "O estoque do inventário 12 já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente.",
        "Atenção! Não é possível excluir o item pois ja existe contagem realizada do mesmo.",
        R"(duplicate key value violates unique constraint "nao_existe_pkey")",
        R"(duplicate key value violates unique constraint "pg_class_oid_index")",
        "could not serialize access due to concurrent update",
        "CTB_ONLINE: conta não parametrizada",
        "",
    };
    // The same text is input and expectation, the empty one included, so a case here needs no
    // second column.
    for (const char* c : casos)
        EXPECT_EQ(traduz(QString::fromUtf8(c)).toString(), QString::fromUtf8(c)) << c;
    // Tested apart from the loop because toString would make null and the empty text look the
    // same.
    EXPECT_TRUE(traduz(QVariant()).isNull()) << "null stays null";
}

// The raw text the module passes is the server's primary message of a real
// failure; the user reads what the window would have said.
TEST_F(MensagemErroTest, RealViolationsReachTheUserAsTheWindowsText)
{
    // The setup leaves an open inventory with one product included and one box of it counted, so
    // that the statements below run into existing rows.
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong op = c.operacao({});
    const qlonglong inv = c.inventario(alm, op);
    const qlonglong prod = c.produto();
    const qlonglong item = c.itemProduto(inv, prod);
    // This count is what makes the delete of the product item fail in the last case.
    c.conta(inv, c.caixa(prod, alm), 1, {});

    struct Caso {
        QString sql;
        QVariantList params;
        QString usuario;
    };
    // The first case reuses the storeroom of the open inventory under a new id, so the clash is
    // over the storeroom and not the primary key.
    const Caso casos[] = {
        {"insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, codigo_operacao)"
         " values ($1, current_date, $2, 0, $3)",
         {c.chave(), alm, op},
         "Não é possível incluir um novo registro. Existem inventários pendentes"},
        {"insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)"
         " values ($1, $2, $3)",
         {c.chave(), inv, prod},
         "Produto já incluído no inventário."},
        {"select pkg_controle_cont_inventario.insere_controle_contagem($1, 1, null, 'TESTE', 0)",
         {inv},
         "Esta contagem já foi liberada para o inventário."},
        {"delete from orvex_pcp.inventario_produto where id_inventario_produto = $1",
         {item},
         "Não é possível excluir o produto do inventário pois já existe contagem realizada do mesmo."},
    };
    for (const Caso& caso : casos) {
        const QString bruta = c.erro(caso.sql, caso.params);
        // A statement that succeeds leaves no text to translate, so the test stops here instead of
        // reporting a misleading wrong sentence.
        ASSERT_FALSE(bruta.isEmpty()) << caso.sql.toStdString();
        EXPECT_EQ(traduz(bruta).toString(), caso.usuario) << bruta.toStdString();
    }
}

// The window passes the error's fields; the text must not depend on the
// language the server writes its messages in.
TEST_F(MensagemErroTest, RealViolationsAreTranslatedByTheirCodesInAnyServerLanguage)
{
    // The whole setup is repeated inside the loop, so each language meets fresh rows and the same
    // violations.
    Cenario& c = *cenario;
    // "C" gives the untranslated English messages; the Spanish locale gives texts in which English
    // patterns find nothing.
    for (const char* idioma : {"C", "es_ES.UTF-8"}) {
        SCOPED_TRACE(idioma);
        // The false makes the setting last for the session rather than for the current
        // transaction, so it still holds for the statements that follow.
        database->execute(QStringLiteral("select set_config('lc_messages', $1, false)"),
                          QVariantList{QString::fromLatin1(idioma)});
        const qlonglong alm = c.almoxarifado();
        const qlonglong op = c.operacao({});
        const qlonglong inv = c.inventario(alm, op);
        const qlonglong prod = c.produto();
        const qlonglong item = c.itemProduto(inv, prod);
        c.conta(inv, c.caixa(prod, alm), 1, {});
        // A storeroom that is given an inventory and nothing else, so that deleting it runs into
        // the reference from inventory. The first storeroom would not do, as it also has a box.
        const qlonglong almSoInventario = c.almoxarifado();
        c.inventario(almSoInventario, op);

        struct Caso {
            QString sql;
            QVariantList params;
            QString sqlState;
            QString usuario;
        };
        // The states are PostgreSQL's: 23505 unique, 23503 foreign key, 23502 not null, 23514
        // check. State 23503 covers both a missing parent, as with product -1, and a parent still
        // in use, as in the two deletes, so the state alone cannot choose the sentence.
        const Caso casos[] = {
            {"insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, codigo_operacao)"
             " values ($1, current_date, $2, 0, $3)",
             {c.chave(), alm, op},
             "23505",
             "Não é possível incluir um novo registro. Existem inventários pendentes"},
            {"insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)"
             " values ($1, $2, $3)",
             {c.chave(), inv, prod},
             "23505",
             "Produto já incluído no inventário."},
            {"insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)"
             " values ($1, $2, -1)",
             {c.chave(), inv},
             "23503",
             "Produto não cadastrado."},
            {"delete from orvex_pcp.inventario_produto where id_inventario_produto = $1",
             {item},
             "23503",
             "Não é possível excluir o produto do inventário pois já existe contagem realizada do mesmo."},
            {"delete from orvex_mat.almoxarifado where codigo_almoxarifado = $1",
             {almSoInventario},
             "23503",
             "Não é possível excluir ou alterar: o registro de almoxarifado é usado em inventários."},
            {"insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao)"
             " values ($1, current_date, $2, 0)",
             {c.chave(), c.almoxarifado()},
             "23502",
             "Atenção! É Necessário informar a Operação para inventário! "},
            {"update orvex_pcp.inventario set situacao = 9 where id_inventario = $1",
             {inv},
             "23514",
             "Valor inválido para a situação (inventário)."},
        };
        for (const Caso& caso : casos) {
            // Nested inside the trace of the language, so a failure reports both the locale and
            // the statement.
            SCOPED_TRACE(caso.sql.toStdString());
            try {
                database->execute(caso.sql, caso.params);
                // Reached only when the statement went through. It does not end the loop, so the
                // remaining violations are still tried.
                ADD_FAILURE() << "no violation";
            } catch (const db::DbError& e) {
                // Checked before the translation, to show that the statement failed for the
                // intended reason and not through some earlier error.
                EXPECT_EQ(e.sqlState(), caso.sqlState);
                // An empty column is sent as null. PostgreSQL names a column for a not-null
                // violation but not for a unique one, so most of these cases take the null branch.
                const QVariant texto = c.valor("select pkg_erro.mensagem_erro($1, $2, $3, $4, $5, $6)",
                                               {e.message(), e.sqlState(), e.constraint(), e.table(),
                                                e.column().isEmpty() ? QVariant() : QVariant(e.column()), e.detail()});
                EXPECT_EQ(texto.toString(), caso.usuario) << e.message().toStdString();
                // Guards the test itself: if the server had kept writing English, the second pass
                // would only repeat the first and prove nothing about languages.
                if (QByteArray(idioma) != "C") {
                    EXPECT_FALSE(e.message().contains(QLatin1String("violates"))) << "the server wrote in English";
                }
            }
        }
    }
}

} // namespace
