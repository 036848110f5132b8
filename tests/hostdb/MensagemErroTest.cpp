#include "HostDbFixture.h"

namespace {

class MensagemErroTest : public HostDbFixture {
protected:
    QVariant traduz(const QVariant& bruta)
    {
        return cenario->valor("select pkg_erro.mensagem_erro($1)", {bruta});
    }
};

TEST_F(MensagemErroTest, KnownViolationsBecomeShortSentences)
{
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
    for (const Caso& c : casos)
        EXPECT_EQ(traduz(QString::fromUtf8(c.bruta)).toString(), QString::fromUtf8(c.usuario)) << c.bruta;
}

TEST_F(MensagemErroTest, OtherTextsPassUnchanged)
{
    const char* casos[] = {
        "O estoque do inventário 12 já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente.",
        "Atenção! Não é possível excluir o item pois ja existe contagem realizada do mesmo.",
        R"(duplicate key value violates unique constraint "nao_existe_pkey")",
        R"(duplicate key value violates unique constraint "pg_class_oid_index")",
        "could not serialize access due to concurrent update",
        "CTB_ONLINE: conta não parametrizada",
        "",
    };
    for (const char* c : casos)
        EXPECT_EQ(traduz(QString::fromUtf8(c)).toString(), QString::fromUtf8(c)) << c;
    EXPECT_TRUE(traduz(QVariant()).isNull()) << "null stays null";
}

// The raw text the module passes is the server's primary message of a real
// failure; the user reads what the window would have said.
TEST_F(MensagemErroTest, RealViolationsReachTheUserAsTheWindowsText)
{
    Cenario& c = *cenario;
    const qlonglong alm = c.almoxarifado();
    const qlonglong op = c.operacao({});
    const qlonglong inv = c.inventario(alm, op);
    const qlonglong prod = c.produto();
    const qlonglong item = c.itemProduto(inv, prod);
    c.conta(inv, c.caixa(prod, alm), 1, {});

    struct Caso {
        QString sql;
        QVariantList params;
        QString usuario;
    };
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
        ASSERT_FALSE(bruta.isEmpty()) << caso.sql.toStdString();
        EXPECT_EQ(traduz(bruta).toString(), caso.usuario) << bruta.toStdString();
    }
}

} // namespace
