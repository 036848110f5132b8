/*
 * Builds the SQL text of the label-read count closing; nothing here runs a statement or binds a
 * value. The list queries come in pairs: qryFechamento and qryFechamentoFalhas give one line per
 * product and case with balance and difference, and their Item counterparts give the single reads
 * behind those lines, sharing codigo_produto. All four pass through com(), which pastes in the
 * same definition of a read and of a refused EAN read, so the lists agree on what was counted. The
 * remaining statements load and save the inventory, store the update flag, release a count, finish
 * or undo it, and lock the inventory row.
 */
#include "inventory/closing/FechamentoContagemSql.h"

#include <QStringList>

namespace inventario::sql::fechamento {

namespace {

// Reads of count N of the inventory.
const char* const leituras = R"(leitura AS (
    SELECT r.*
      FROM orvex_pcp.inventario_codbar r
     WHERE r.id_inventario = cast(:id_inventario AS numeric)
       AND coalesce(r.numero_contagem, 1) = cast(:numero_contagem AS numeric)))";

// True for a read of a weight/volume product through one of its EAN codes.
const char* const leituraEan = R"((p.codigo_unidade_medida IN ('KG', 'LT')
       AND EXISTS (SELECT 1 FROM orvex_ven.produto_ean e
                    WHERE e.codigo_empresa = cast(:codigo_empresa AS numeric)
                      AND e.sequencial_produto = p.sequencial_produto
                      AND e.codigo_ean = r.codbar)))";

// Expands the two markers wherever they occur. $LEITURA becomes a complete CTE named leitura, so
// it must directly follow WITH; $EAN becomes one parenthesised condition, so NOT $EAN negates the
// whole of it, and it needs the aliases r for the read and p for the product in scope. The
// replacement runs over the joined text, so SQL added before the call may use the markers as well.
QString com(QString sql)
{
    return sql.replace(QStringLiteral("$LEITURA"), QString::fromUtf8(leituras))
        .replace(QStringLiteral("$EAN"), QString::fromUtf8(leituraEan));
}

// Balance, differences, critique, with the balance prepared for this session.
const char* const saldo = R"(
SELECT l.codigo_produto, l.descricao, l.codigo_unidade_medida, l.codigo_almoxarifado, l.sequencial_produto,
       l.atualizar, l.caso, l.critica,
       coalesce(s.quantidade_saldo_estoque, 0) saldo_quantidade,
       coalesce(s.peso_saldo_estoque, 0) saldo_peso,
       coalesce(l.quantidade_contagem, 0) quantidade_contagem,
       coalesce(l.peso_contagem, 0) peso_contagem,
       coalesce(s.quantidade_saldo_estoque, 0) - coalesce(l.quantidade_contagem, 0) quantidade_diferenca,
       coalesce(s.peso_saldo_estoque, 0) - coalesce(l.peso_contagem, 0) peso_diferenca,
       sum(s.quantidade_saldo_estoque) OVER () - sum(l.quantidade_contagem) OVER () total_diferenca_qtde,
       sum(s.peso_saldo_estoque) OVER () - sum(l.peso_contagem) OVER () tota_diferenca_peso
  FROM linha l
  LEFT JOIN pkg_consulta_estoque.ppl_consulta_saldo_estoque() s
    ON s.sequencial_produto = l.sequencial_produto AND s.codigo_almoxarifado = l.codigo_almoxarifado)";

} // namespace

// One row per inventory, or none when its storeroom is missing, while a missing operation only
// leaves numero_contagem null. The released count falls back to 1 and the last count to 0, so an
// inventory without control rows or reads gives 1 and 0. Reads numbered null and 2 give a last
// count of 2; reads of products outside the inventory are ignored there. codigo_empresa is the
// storeroom's company, the one the EAN test needs.
QString qryInventario()
{
    return QStringLiteral(R"(SELECT i.*,
       a.codigo_almoxarifado || ' - ' || a.nome nome_almoxarifado,
       o.numero_contagem,
       coalesce((SELECT max(c.numero_contagem_liberada) FROM orvex_pcp.controle_contagem_inventario c
                  WHERE c.id_inventario = i.id_inventario), 1) numero_contagem_liberada,
       coalesce((SELECT max(coalesce(r.numero_contagem, 1))
                   FROM orvex_pcp.inventario_codbar r
                   JOIN orvex_pcp.inventario_produto ip
                     ON ip.id_inventario = r.id_inventario AND ip.sequencial_produto = r.sequencial_produto
                  WHERE r.id_inventario = i.id_inventario), 0) ultima_contagem,
       a.codigo_empresa
  FROM orvex_pcp.inventario i
  JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
  LEFT JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
 WHERE i.id_inventario = cast(:id_inventario AS numeric))");
}

db::UpdateSql updInventario()
{
    db::UpdateSql u;
    // Only the modify statement is filled in. The key is matched through :OLD_ID_INVENTARIO and is
    // not in the SET list, so saving an edited row cannot renumber the inventory.
    u.modifySql = QStringList{
        QStringLiteral("UPDATE orvex_pcp.inventario SET data = :DATA, codigo_almoxarifado = :CODIGO_ALMOXARIFADO,"
                       " situacao = :SITUACAO, data_inicio_contagem = :DATA_INICIO_CONTAGEM,"
                       " data_fim_contagem = :DATA_FIM_CONTAGEM, data_base_estoque = :DATA_BASE_ESTOQUE,"
                       " custo_medio = :CUSTO_MEDIO WHERE id_inventario = :OLD_ID_INVENTARIO")};
    return u;
}

// Case 0 sums the accepted reads of each inventory product; case 1 adds, with zeros, the products
// without a single read in this count. A weight product read only through its EAN is in neither:
// the first branch refuses the read, and the second sees that a read exists. It shows up as case 3
// in qryFechamentoFalhas instead. Direct-application materials are kept out of both branches. The
// difference is balance minus count, so a balance of 10 with 7 counted gives 3, and with 12
// counted gives -2; a product without balance counts as 0.
QString qryFechamento()
{
    return com(QString::fromUtf8(R"(WITH $LEITURA,
linha AS (
    SELECT p.codigo_produto, p.descricao, p.codigo_unidade_medida, i.codigo_almoxarifado, p.sequencial_produto,
           coalesce(ip.atualizar, 0)::int atualizar,
           sum(r.peso) peso_contagem, sum(r.quantidade) quantidade_contagem,
           '0'::text caso, ''::text critica
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = i.id_inventario
      JOIN leitura r ON r.sequencial_produto = ip.sequencial_produto
      JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
      JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material AND m.aplicacao_direta = 0
     WHERE i.id_inventario = cast(:id_inventario AS numeric)
       AND NOT $EAN
     GROUP BY p.codigo_produto, p.descricao, p.codigo_unidade_medida, i.codigo_almoxarifado, p.sequencial_produto,
              ip.atualizar
    UNION ALL
    SELECT p.codigo_produto, p.descricao, p.codigo_unidade_medida, i.codigo_almoxarifado, p.sequencial_produto,
           coalesce(ip.atualizar, 0)::int, 0, 0, '1', '(001) Nenhuma leitura realizada'
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = i.id_inventario
      JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
      JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material AND m.aplicacao_direta = 0
     WHERE i.id_inventario = cast(:id_inventario AS numeric)
       AND NOT EXISTS (SELECT 1 FROM leitura r WHERE r.sequencial_produto = ip.sequencial_produto))
)") + QString::fromUtf8(saldo)
               + QStringLiteral("\n ORDER BY l.caso, l.codigo_produto"));
}

// Cases 2, 3 and 5 are gathered in falha and get their balance through the shared select, while
// case 4 is appended by hand, so its columns must keep the order and number of those in saldo. The
// outer SELECT lets one ORDER BY cover both parts. Case 4 aggregates without GROUP BY, which is
// why its line is present even with no reads, its sums then being null. A product can have two
// lines, such as a direct-application one (5) read through its weight EAN (3). The window totals
// leave case 4 out.
QString qryFechamentoFalhas()
{
    return com(QString::fromUtf8(R"(WITH $LEITURA,
inv AS (SELECT i.codigo_almoxarifado FROM orvex_pcp.inventario i
         WHERE i.id_inventario = cast(:id_inventario AS numeric)),
falha AS (
    SELECT r.sequencial_produto, '2'::text caso, '(002) Produto não adicionado no inventário'::text critica,
           sum(r.peso) peso_contagem, sum(r.quantidade) quantidade_contagem
      FROM leitura r
     WHERE r.sequencial_produto IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                        WHERE ip.id_inventario = r.id_inventario AND ip.sequencial_produto = r.sequencial_produto)
     GROUP BY r.sequencial_produto
    UNION ALL
    SELECT r.sequencial_produto, '3', '(003) Lido código EAN de produto com unidade de medida peso',
           sum(r.peso), sum(r.quantidade)
      FROM leitura r
      JOIN orvex_pcp.inventario_produto ip
        ON ip.id_inventario = r.id_inventario AND ip.sequencial_produto = r.sequencial_produto
      JOIN orvex_ven.produto p ON p.sequencial_produto = r.sequencial_produto
     WHERE $EAN
     GROUP BY r.sequencial_produto
    UNION ALL
    SELECT ip.sequencial_produto, '5', '(005) Produto do tipo aplicação direta',
           coalesce(sum(r.peso), 0), coalesce(sum(r.quantidade), 0)
      FROM orvex_pcp.inventario_produto ip
      JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
      JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material AND m.aplicacao_direta = 1
      LEFT JOIN leitura r ON r.sequencial_produto = ip.sequencial_produto
     WHERE ip.id_inventario = cast(:id_inventario AS numeric)
     GROUP BY ip.sequencial_produto),
linha AS (
    SELECT p.codigo_produto::text codigo_produto, p.descricao::text descricao,
           p.codigo_unidade_medida::text codigo_unidade_medida, inv.codigo_almoxarifado, f.sequencial_produto,
           coalesce(ip.atualizar, 0)::int atualizar, f.peso_contagem, f.quantidade_contagem, f.caso, f.critica
      FROM falha f
      CROSS JOIN inv
      JOIN orvex_ven.produto p ON p.sequencial_produto = f.sequencial_produto
      LEFT JOIN orvex_pcp.inventario_produto ip
        ON ip.id_inventario = cast(:id_inventario AS numeric) AND ip.sequencial_produto = f.sequencial_produto)
SELECT * FROM ()")
               + QString::fromUtf8(saldo) + QStringLiteral(R"(
UNION ALL
-- Reads that resolved to no product: one line, present even without such reads.
SELECT '0000000000', 'PRODUTO NÃO LOCALIZADO', '', (SELECT inv.codigo_almoxarifado FROM inv), NULL, 0, '4',
       '(004) Não localizado produto para o CodBar lido', 0, 0, sum(r.quantidade), sum(r.peso), 0, 0, NULL, NULL
  FROM leitura r
 WHERE r.sequencial_produto IS NULL
) x ORDER BY x.caso, x.codigo_produto)"));
}

// The reads accepted by qryFechamento, plus one row with empty read columns for each inventory
// product without reads, so that case 1 lines have a detail row too. ORDER BY uses positions
// because it applies to the whole union: product code, then reading date.
QString qryFechamentoItem()
{
    return com(QString::fromUtf8(R"(WITH $LEITURA
SELECT p.codigo_produto, r.id_inventario, r.codbar, r.data_leitura, r.usuario_leitura, r.maquina_leitura,
       r.peso, r.quantidade
  FROM leitura r
  JOIN orvex_pcp.inventario_produto ip
    ON ip.id_inventario = r.id_inventario AND ip.sequencial_produto = r.sequencial_produto
  JOIN orvex_ven.produto p ON p.sequencial_produto = r.sequencial_produto
 WHERE NOT $EAN
UNION ALL
SELECT p.codigo_produto, ip.id_inventario, NULL, NULL, NULL, NULL, NULL, NULL
  FROM orvex_pcp.inventario_produto ip
  JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
 WHERE ip.id_inventario = cast(:id_inventario AS numeric)
   AND NOT EXISTS (SELECT 1 FROM leitura r WHERE r.sequencial_produto = ip.sequencial_produto)
 ORDER BY 1, 4)"));
}

// The reads behind the failure lines. The conditions are joined by OR in one SELECT, so a read
// failing for two reasons is still listed once. Unresolved reads carry the code '0000000000',
// which must stay equal to the one on the case 4 line of qryFechamentoFalhas. Unread
// direct-application products get an empty row.
QString qryFechamentoItemFalhas()
{
    return com(QString::fromUtf8(R"(WITH $LEITURA
SELECT p.codigo_produto::text codigo_produto, r.id_inventario, r.codbar, r.data_leitura, r.usuario_leitura,
       r.maquina_leitura, r.peso, r.quantidade
  FROM leitura r
  JOIN orvex_ven.produto p ON p.sequencial_produto = r.sequencial_produto
  LEFT JOIN orvex_pcp.inventario_produto ip
    ON ip.id_inventario = r.id_inventario AND ip.sequencial_produto = r.sequencial_produto
  LEFT JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material
 WHERE ip.sequencial_produto IS NULL
    OR $EAN
    OR m.aplicacao_direta = 1
UNION ALL
SELECT '0000000000', r.id_inventario, r.codbar, r.data_leitura, r.usuario_leitura, r.maquina_leitura, r.peso,
       r.quantidade
  FROM leitura r
 WHERE r.sequencial_produto IS NULL
UNION ALL
SELECT p.codigo_produto, ip.id_inventario, NULL, NULL, NULL, NULL, NULL, NULL
  FROM orvex_pcp.inventario_produto ip
  JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
  JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material AND m.aplicacao_direta = 1
 WHERE ip.id_inventario = cast(:id_inventario AS numeric)
   AND NOT EXISTS (SELECT 1 FROM leitura r WHERE r.sequencial_produto = ip.sequencial_produto)
 ORDER BY 1, 4)"));
}

// Stores the flag the lists return as atualizar. A product that is not in the inventory, as in
// case 2, has no row here, so the update then changes nothing.
QString gravaAtualizar()
{
    return QStringLiteral("UPDATE orvex_pcp.inventario_produto SET atualizar = cast(:atualizar AS numeric)"
                          " WHERE id_inventario = cast(:id_inventario AS numeric)"
                          " AND sequencial_produto = cast(:sequencial_produto AS numeric)");
}

// The placeholders only look like argument names: the function receives the values by position, so
// their order matters. The casts give each argument a definite type, also when it is bound as
// null.
QString insereControleContagem()
{
    return QStringLiteral(
        "SELECT pkg_controle_cont_inventario.insere_controle_contagem(cast(:p_id_inventario AS numeric),"
        " cast(:p_numero_contagem_liberada AS numeric), cast(:p_data_liberacao AS timestamp),"
        " cast(:p_usuario_liberacao AS text), cast(:p_reenderecar AS numeric))");
}

QString finalizaCodbar()
{
    return QStringLiteral("SELECT pkg_inventario.finalizar_inventario_codbar(cast(:id_inventario AS numeric),"
                          " cast(:numero_contagem AS numeric))");
}

// Takes the same two arguments in the same order as finalizaCodbar.
QString desfazFinalizacao()
{
    return QStringLiteral("SELECT pkg_inventario.desfaz_finalizar_inventario(cast(:id_inventario AS numeric),"
                          " cast(:numero_contagem AS numeric))");
}

// Run it inside the transaction that changes the inventory; outside one, the lock ends with the
// statement itself. An unknown id returns no row and locks nothing.
QString situacaoGuardada()
{
    return QStringLiteral(
        "SELECT situacao FROM orvex_pcp.inventario WHERE id_inventario = cast(:id_inventario AS numeric)"
        " FOR UPDATE");
}

} // namespace inventario::sql::fechamento
