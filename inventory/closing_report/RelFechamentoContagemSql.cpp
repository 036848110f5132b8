/*
 * Builds the SQL texts of the count closing report from shared pieces, plus a small query for a
 * company logo. A chain of WITH parts sorts label reads and products without reads into cases 0 to
 * 5, and a common column list turns the case into the critique text and the balance into a
 * difference. monta() puts these around a row source that the summary and the detail statement
 * each supply. Both therefore classify, join and subtract alike and differ in how lines are
 * grouped, in a few columns and in their order.
 */
#include "inventory/closing_report/RelFechamentoContagemSql.h"

namespace inventario::sql::relfechamento {

namespace {

// Every line of the report with its case: reads of the inventory classified
// once, then the inventory's products without any read.
const char* const linhas = R"(WITH inv AS (
    SELECT i.id_inventario, i.codigo_almoxarifado
      FROM orvex_pcp.inventario i
     WHERE i.id_inventario = cast(:ID_INVENTARIO AS numeric)),
leitura AS (
    SELECT r.sequencial_produto, r.codbar, r.data_leitura, r.usuario_leitura, r.maquina_leitura,
           r.peso, r.quantidade, r.id_inventario_codbar, coalesce(r.numero_contagem, 1) numero_contagem,
           ip.sequencial_produto IS NOT NULL no_inventario,
           m.aplicacao_direta,
           (p.codigo_unidade_medida IN ('KG', 'LT')
            AND EXISTS (SELECT 1 FROM orvex_ven.produto_ean e
                         WHERE e.sequencial_produto = r.sequencial_produto AND e.codigo_ean = r.codbar)) ean
      FROM orvex_pcp.inventario_codbar r
      LEFT JOIN orvex_pcp.inventario_produto ip
        ON ip.id_inventario = r.id_inventario AND ip.sequencial_produto = r.sequencial_produto
      LEFT JOIN orvex_ven.produto p ON p.sequencial_produto = r.sequencial_produto
      LEFT JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material
     WHERE r.id_inventario = cast(:ID_INVENTARIO AS numeric)),
sem_leitura AS (
    SELECT ip.sequencial_produto, m.aplicacao_direta
      FROM orvex_pcp.inventario_produto ip
      JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
      JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material
     WHERE ip.id_inventario = cast(:ID_INVENTARIO AS numeric)
       AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_codbar r
                        WHERE r.id_inventario = ip.id_inventario AND r.sequencial_produto = ip.sequencial_produto)),
linha AS (
    SELECT 0 caso, sequencial_produto, codbar, data_leitura, usuario_leitura, maquina_leitura, peso, quantidade,
           id_inventario_codbar, numero_contagem
      FROM leitura WHERE no_inventario AND aplicacao_direta = 0 AND NOT ean
    UNION ALL
    SELECT 1, sequencial_produto, NULL, NULL, NULL, NULL, 0, 0, NULL, NULL FROM sem_leitura WHERE aplicacao_direta = 0
    UNION ALL
    SELECT 2, sequencial_produto, codbar, data_leitura, usuario_leitura, maquina_leitura, peso, quantidade,
           id_inventario_codbar, numero_contagem
      FROM leitura WHERE sequencial_produto IS NOT NULL AND NOT no_inventario
    UNION ALL
    SELECT 3, sequencial_produto, codbar, data_leitura, usuario_leitura, maquina_leitura, peso, quantidade,
           id_inventario_codbar, numero_contagem
      FROM leitura WHERE no_inventario AND ean
    UNION ALL
    SELECT 4, NULL, codbar, data_leitura, usuario_leitura, maquina_leitura, 0, 0, id_inventario_codbar, numero_contagem
      FROM leitura WHERE sequencial_produto IS NULL
    UNION ALL
    SELECT 5, sequencial_produto, NULL, NULL, NULL, NULL, 0, 0, NULL, NULL FROM sem_leitura WHERE aplicacao_direta = 1
    UNION ALL
    SELECT 5, sequencial_produto, codbar, data_leitura, usuario_leitura, maquina_leitura, peso, quantidade,
           id_inventario_codbar, numero_contagem
      FROM leitura WHERE no_inventario AND aplicacao_direta = 1))";

// Product, critique and balance of a line l with read values l.peso and
// l.quantidade (0 when null), and the product's read sums s_peso, s_qtde.
const char* const colunas = R"(cast(:ID_INVENTARIO AS numeric) id_inventario,
       CASE WHEN l.caso = 4 THEN '0000000000' ELSE p.codigo_produto::text END codigo_produto,
       CASE WHEN l.caso = 4 THEN 'PRODUTO NÃO LOCALIZADO' ELSE p.descricao::text END descricao,
       coalesce(p.codigo_unidade_medida::text, '') codigo_unidade_medida,
       $EXTRA
       CASE l.caso WHEN 0 THEN ''
                   WHEN 1 THEN '(001) Nenhuma leitura realizada'
                   WHEN 2 THEN '(002) Produto não adicionado no inventário'
                   WHEN 3 THEN '(003) Lido código EAN de produto com unidade de medida peso'
                   WHEN 4 THEN '(004) Não localizado produto para o CodBar lido'
                   ELSE '(005) Produto do tipo aplicação direta' END critica,
       $CASO
       coalesce(l.peso, 0) peso_contagem,
       coalesce(l.quantidade, 0) quantidade_contagem,
       coalesce(s.quantidade_saldo_estoque, 0) quantidade_saldo,
       coalesce(s.peso_saldo_estoque, 0) peso_saldo,
       coalesce(s.quantidade_saldo_estoque, 0) - coalesce(l.s_qtde, 0) quantidade_diferenca,
       coalesce(s.peso_saldo_estoque, 0) - coalesce(l.s_peso, 0) peso_diferenca)";

// LEFT JOINs keep the lines that find no partner: case 4 has no product key and still prints, and
// a product without a balance gets zeros from the coalesce in the column list. The balance source
// must give at most one row per product and storeroom, or the report lines would multiply. The
// text begins with a line break, which separates it from the row source placed before it.
const char* const juncoes = R"(
  LEFT JOIN orvex_ven.produto p ON p.sequencial_produto = l.sequencial_produto
  LEFT JOIN pkg_consulta_estoque.ppl_consulta_saldo_estoque() s
    ON s.sequencial_produto = l.sequencial_produto
   AND s.codigo_almoxarifado = (SELECT inv.codigo_almoxarifado FROM inv))";

// The row source corpo must be aliased l and offer caso, sequencial_produto, peso, quantidade,
// s_peso and s_qtde, which the common columns and joins use. In ordem a plain 2 means the second
// selected column, codigo_produto, so a new column must not be put ahead of it. That column is
// text and sorts as text.
QString monta(const QString& corpo, const QString& extra, const QString& caso, const QString& ordem)
{
    QString c = QString::fromUtf8(colunas);
    // Both fragments land in the middle of the select list, so each must end with its own comma or
    // be empty.
    c.replace(QStringLiteral("$EXTRA"), extra).replace(QStringLiteral("$CASO"), caso);
    return QString::fromUtf8(linhas) + QStringLiteral("\nSELECT ") + c + QStringLiteral("\n  FROM ") + corpo
        + QString::fromUtf8(juncoes) + QStringLiteral("\n ORDER BY ") + ordem;
}

} // namespace

// Balance minus the sum read is taken for each count on its own: with a balance of 100, reads of
// 60 and 30 in count 1 give a difference of 10, and a read of 100 in count 2 gives 0. For case 4,
// an aggregate without GROUP BY yields a row even over no input, and the HAVING removes it when
// there was no such read.
QString qryRelFechamentoSint()
{
    // One line per product, critique and count: a box read in two counts is
    // not two boxes. Case 4 is one line of zeros, only when some read resolved
    // to no product.
    return monta(QStringLiteral(R"((SELECT caso, sequencial_produto, numero_contagem, sum(peso) peso,
               sum(quantidade) quantidade, sum(peso) s_peso, sum(quantidade) s_qtde
          FROM linha WHERE caso <> 4 GROUP BY caso, sequencial_produto, numero_contagem
        UNION ALL
        SELECT 4, NULL, NULL, 0, 0, 0, 0 FROM linha WHERE caso = 4 HAVING count(*) > 0) l)"),
                 QStringLiteral("l.numero_contagem,"), QStringLiteral("l.caso::text caso,"),
                 QStringLiteral("l.caso, 2, l.numero_contagem"));
}

// Window sums put the total on each read's line without merging the lines. They are partitioned by
// the same three keys the summary groups by, so a product shows the same difference in both
// statements.
QString qryRelFechamento()
{
    // The case is used for sorting but not selected, hence the empty fragment. Sorting by case and
    // product code keeps the lines of a report group together, and the read's id settles equal
    // reading times so that the order is repeatable. Lines without a read get a blank as their
    // code.
    return monta(
        QStringLiteral(R"((SELECT linha.*,
               sum(peso) OVER (PARTITION BY caso, sequencial_produto, numero_contagem) s_peso,
               sum(quantidade) OVER (PARTITION BY caso, sequencial_produto, numero_contagem) s_qtde
          FROM linha) l)"),
        QStringLiteral("coalesce(l.codbar::text, ' ') codbar, l.data_leitura, l.usuario_leitura::text usuario_leitura,"
                       " l.maquina_leitura::text maquina_leitura,"),
        QString(), QStringLiteral("l.caso, 2, l.data_leitura, l.id_inventario_codbar"));
}

QString logotipoEmpresa()
{
    // The parameter is written in lower case here and is bound under that same spelling by the
    // form. Whether a row or a logo exists is left for the caller to check.
    return QStringLiteral(
        "SELECT logotipo FROM orvex_fis.empresa WHERE codigo_empresa = cast(:codigo_empresa AS numeric)");
}

} // namespace inventario::sql::relfechamento
