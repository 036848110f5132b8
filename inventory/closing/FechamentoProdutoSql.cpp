/*
 * Builds the SQL text of the closing by product, address or pallet, working mostly on the
 * comparison rows in temp_contagem_endereco_pallet, which hold stock and count side by side. The
 * lists go from product lines through pallet lines down to labels and share one row filter: a
 * count of 0 or null takes every numbered count, a chamber of 0 or null takes all chambers, and -1
 * takes rows without one. The marking statements then write atualizar_conforme_contagem on the
 * same rows, singly or in batches. The last two statements fingerprint and lock those marks, so
 * that a caller can tell whether they changed.
 */
#include "inventory/closing/FechamentoProdutoSql.h"

namespace inventario::sql::fechamentoProduto {

namespace {

// The comparison rows of the inventory and count, stock chamber filtered.
const char* const linhasDaContagem = R"(
       t.id_inventario = cast(:ID_INVENTARIO AS numeric)
   AND (t.numero_contagem = cast(:NUMERO_CONTAGEM AS numeric)
        OR (coalesce(cast(:NUMERO_CONTAGEM AS numeric), 0) = 0 AND t.numero_contagem IS NOT NULL))
   AND (coalesce(cast(:ID_CAMARA AS numeric), 0) = 0
        OR (cast(:ID_CAMARA AS numeric) = -1 AND t.id_camara_estoque IS NULL)
        OR t.id_camara_estoque = cast(:ID_CAMARA AS numeric)))";

// DIFERENCA of a grouped line g: sim when divergent, nao when identical.
QString diferenca(const char* sim = "'S'", const char* nao = "'N'")
{
    // Expects a subquery aliased g that exposes the stock and count columns for address, chamber,
    // pallet, weight and volume. A location differs only when both sides are known, because a
    // comparison with null is turned into false: stock address 12 against counted 15 is a
    // difference, 12 against null is not. Weights and volumes have no such guard, so g must
    // deliver them non-null. With 100 kg in 10 boxes in stock and 98 kg in 10 boxes counted, the
    // sum is 2 + 0 and the result is sim. Both arguments are inserted as SQL, so text values must
    // bring their own quotes.
    return QStringLiteral(R"(
       CASE WHEN coalesce(g.id_end_almoxarifado_estoque <> g.id_end_almoxarifado_contagem, false)
              OR (g.peso_estoque - g.peso_contagem) + (g.volume_estoque - g.volume_contagem) <> 0
              OR coalesce(g.id_camara_estoque <> g.id_camara_contagem, false)
              OR coalesce(g.id_pallet_estoque <> g.id_pallet_contagem, false)
            THEN %1 ELSE %2 END)")
        .arg(QString::fromUtf8(sim), QString::fromUtf8(nao));
}

} // namespace

// The operation is joined strictly, so an inventory without one returns no row. Before any count
// the result shows released count 1 and last count 0. A null situation is read as 0. tipo_operacao
// is the value the marking statements compare with 'P'.
QString Q_InventarioProduto()
{
    return QStringLiteral(R"(
SELECT i.id_inventario, i.codigo_almoxarifado, coalesce(i.situacao, 0) situacao,
       a.codigo_almoxarifado || ' - ' || a.nome nome_almoxarifado,
       o.descricao descricao_operacao,
       o.numero_contagem,
       coalesce((SELECT max(c.numero_contagem_liberada) FROM orvex_pcp.controle_contagem_inventario c
                  WHERE c.id_inventario = cast(:id_inventario AS numeric)), 1) numero_contagem_liberada,
       coalesce((SELECT max(ic.numero_contagem)
                   FROM orvex_pcp.inventario_produto ip
                   JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
                  WHERE ip.id_inventario = i.id_inventario), 0) ultima_contagem,
       o.tipo_operacao, o.realizar_contagem_pallet, o.realizar_contagem_endereco
  FROM orvex_pcp.inventario i
  JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
  JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
 WHERE i.id_inventario = cast(:id_inventario AS numeric))");
}

// One row per distinct stock chamber among rows counted by pallet or address, with a null count
// number taken as 1. tabindex starts at 0 and follows the sort: with rows lacking a chamber and
// chambers coded 5 and 2, the missing chamber gets 0, code 2 gets 1 and code 5 gets 2. For the
// missing chamber id_camara is null and codigo_camara is -1, and -1 is also what the :ID_CAMARA
// filter expects for such rows; for real chambers the filter compares the id, not the code.
QString Q_Camaras()
{
    // "SEM CÂMARA" first whatever the chamber codes.
    return QStringLiteral(R"(
SELECT coalesce(c.codigo_camara, -1) codigo_camara,
       coalesce(c.descricao, 'SEM CÂMARA') descricao_camara,
       x.id_camara_estoque id_camara,
       row_number() OVER (ORDER BY x.id_camara_estoque IS NOT NULL, c.codigo_camara, x.id_camara_estoque) - 1 tabindex
  FROM (SELECT DISTINCT t.id_camara_estoque
          FROM orvex_pcp.temp_contagem_endereco_pallet t
         WHERE t.id_inventario = cast(:ID_INVENTARIO AS numeric)
           AND (t.realizar_contagem_pallet > 0 OR t.realizar_contagem_endereco > 0)
           AND t.numero_contagem = coalesce(cast(:NUMERO_CONTAGEM AS numeric), 1)) x
  LEFT JOIN orvex_mat.camara c ON c.id_camara = x.id_camara_estoque
 ORDER BY tabindex)");
}

// Works in two steps. The innermost select blanks the location columns that the inventory does not
// count by, and the grouping then merges rows that differ only in those. With pallet counting off,
// boxes of one product on two pallets both get a null pallet and fall into one line; with it on
// they stay two lines. A column added to the inner select must also go into the GROUP BY or be
// aggregated, and any extra grouped column may split lines.
QString Q_Contagem()
{
    // A pallet total is grouped, not summed, because rows of the same pallet repeat it: three rows
    // with a total of 40 must give 40, not 120. When it is not above 0, the sum of the boxes is
    // used. numero_contagem_liberada is the next count here, the highest released one plus 1, or 0
    // when none was released. :DIVERGENCIA null or above 1 shows all lines, 0 only the divergent
    // ones and 1 only the identical ones. The expression is repeated in WHERE because SQL cannot
    // use the select alias there. Lines without weight on either side are dropped.
    return QStringLiteral(R"(
SELECT g.*,
       p.codigo_produto, p.descricao descricao_produto,
       p.codigo_produto || ' - ' || p.descricao produto_pallet,
       ee.busca busca_estoque,
       coalesce(ee.descricao, 'SEM ENDEREÇO INFORMADO') descricao_endereco_estoque,
       CASE WHEN ee.id_endereco_almoxarifado IS NULL THEN 'SEM ENDEREÇO INFORMADO'
            ELSE ee.busca || ' - ' || ee.descricao END endereco_estoque,
       ec.busca busca_contagem, ec.descricao descricao_endereco_contagem,
       ce.codigo_camara codigo_camara_estoque, ce.descricao descricao_camara_estoque,
       cc.codigo_camara codigo_camara_contagem, cc.descricao descricao_camara_contagem,
       l.numero_contagem_liberada,)")
        + diferenca() + QStringLiteral(R"( diferenca
  FROM (SELECT t.id_inventario, t.sequencial_produto, t.codigo_almoxarifado,
               t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque,
               t.id_end_almoxarifado_contagem, t.id_camara_contagem, t.id_pallet_contagem,
               t.realizar_contagem_pallet, t.realizar_contagem_endereco, t.reenderecar,
               t.atualizar_conforme_contagem, t.numero_contagem, t.id_inventario_contagem_pallet,
               t.volume_contagem_pallet, t.peso_contagem_pallet, t.data_criacao, t.usuario_criacao,
               t.data_producao, t.data_validade, t.data_producao_contagem_pallet, t.data_validade_contagem_pallet,
               coalesce(sum(t.volume_estoque), 0) volume_estoque,
               coalesce(sum(t.peso_estoque), 0) peso_estoque,
               CASE WHEN t.volume_contagem_pallet > 0 THEN t.volume_contagem_pallet
                    ELSE coalesce(sum(t.volume_contagem), 0) END volume_contagem,
               CASE WHEN t.peso_contagem_pallet > 0 THEN t.peso_contagem_pallet
                    ELSE coalesce(sum(t.peso_contagem), 0) END peso_contagem
          FROM (SELECT t.id_inventario, t.sequencial_produto, t.codigo_almoxarifado,
                       CASE WHEN t.realizar_contagem_pallet = 1 THEN t.id_end_almoxarifado_estoque END id_end_almoxarifado_estoque,
                       CASE WHEN t.realizar_contagem_endereco = 1 THEN t.id_camara_estoque END id_camara_estoque,
                       CASE WHEN t.realizar_contagem_pallet = 1 THEN t.id_pallet_estoque END id_pallet_estoque,
                       CASE WHEN t.realizar_contagem_pallet = 1 THEN t.id_end_almoxarifado_contagem END id_end_almoxarifado_contagem,
                       CASE WHEN t.realizar_contagem_pallet = 1 THEN t.id_camara_contagem END id_camara_contagem,
                       CASE WHEN t.realizar_contagem_pallet = 1 THEN t.id_pallet_contagem END id_pallet_contagem,
                       t.realizar_contagem_pallet, t.realizar_contagem_endereco, t.reenderecar,
                       t.atualizar_conforme_contagem, t.numero_contagem,
                       CASE WHEN t.realizar_contagem_pallet = 1 AND t.numero_contagem = 1 THEN t.id_inventario_contagem_pallet END id_inventario_contagem_pallet,
                       CASE WHEN t.realizar_contagem_pallet = 1 AND t.numero_contagem = 1 THEN t.data_criacao END data_criacao,
                       CASE WHEN t.realizar_contagem_pallet = 1 AND t.numero_contagem = 1 THEN t.usuario_criacao END usuario_criacao,
                       -- A pallet's own total stands for its line only where a line is one
                       -- counted pallet; elsewhere each box counts once.
                       CASE WHEN t.numero_contagem = 1 AND t.realizar_contagem_pallet = 1 THEN t.volume_contagem_pallet ELSE 0 END volume_contagem_pallet,
                       CASE WHEN t.numero_contagem = 1 AND t.realizar_contagem_pallet = 1 THEN t.peso_contagem_pallet ELSE 0 END peso_contagem_pallet,
                       CASE WHEN t.data_producao_contagem_pallet IS NOT NULL THEN t.data_producao END data_producao,
                       CASE WHEN t.data_validade_contagem_pallet IS NOT NULL THEN t.data_validade END data_validade,
                       t.data_producao_contagem_pallet, t.data_validade_contagem_pallet,
                       t.volume_estoque, t.peso_estoque, t.volume_contagem, t.peso_contagem
                  FROM orvex_pcp.temp_contagem_endereco_pallet t
                 WHERE)")
        + QLatin1String(linhasDaContagem) + QStringLiteral(R"() t
         GROUP BY t.id_inventario, t.sequencial_produto, t.codigo_almoxarifado,
                  t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque,
                  t.id_end_almoxarifado_contagem, t.id_camara_contagem, t.id_pallet_contagem,
                  t.realizar_contagem_pallet, t.realizar_contagem_endereco, t.reenderecar,
                  t.atualizar_conforme_contagem, t.numero_contagem, t.id_inventario_contagem_pallet,
                  t.volume_contagem_pallet, t.peso_contagem_pallet, t.data_criacao, t.usuario_criacao,
                  t.data_producao, t.data_validade, t.data_producao_contagem_pallet, t.data_validade_contagem_pallet) g
  JOIN orvex_ven.produto p ON p.sequencial_produto = g.sequencial_produto
  LEFT JOIN orvex_mat.endereco_almoxarifado ee ON ee.id_endereco_almoxarifado = g.id_end_almoxarifado_estoque
  LEFT JOIN orvex_mat.endereco_almoxarifado ec ON ec.id_endereco_almoxarifado = g.id_end_almoxarifado_contagem
  LEFT JOIN orvex_mat.camara ce ON ce.id_camara = g.id_camara_estoque
  LEFT JOIN orvex_mat.camara cc ON cc.id_camara = g.id_camara_contagem
 CROSS JOIN (SELECT coalesce(max(c.numero_contagem_liberada) + 1, 0) numero_contagem_liberada
               FROM orvex_pcp.controle_contagem_inventario c
              WHERE c.id_inventario = cast(:ID_INVENTARIO AS numeric)) l
 WHERE g.peso_contagem + g.peso_estoque > 0
   AND (coalesce(cast(:DIVERGENCIA AS numeric), 2) > 1
        OR (cast(:DIVERGENCIA AS numeric) = 0) = ()")
        + diferenca() + QStringLiteral(R"( = 'S'))
 ORDER BY g.id_end_almoxarifado_estoque, ce.codigo_camara, g.id_end_almoxarifado_estoque, g.id_pallet_estoque,
          p.codigo_produto)");
}

// The lines by actual stock address, chamber and pallet, without the blanking done in Q_Contagem.
// A missing count location takes the stock one, so stock pallet 7 with no counted pallet shows 7
// and no difference, while a counted pallet 9 shows 'Sim'. The GROUP BY must repeat these coalesce
// expressions exactly, or PostgreSQL rejects the query. Missing stock locations are returned as 0,
// the form in which atualizaPallet takes them back as keys, but the difference is still worked out
// on the original nulls.
QString Q_ProdutoPallet()
{
    return QStringLiteral(R"(
SELECT g.id_inventario, g.sequencial_produto, g.codigo_almoxarifado,
       coalesce(g.id_end_almoxarifado_estoque, 0) id_end_almoxarifado_estoque,
       coalesce(ee.busca, 0) busca,
       ee.descricao descricao_endereco,
       coalesce(g.id_camara_estoque, 0) id_camara_estoque,
       coalesce(ce.codigo_camara, 0) codigo_camara,
       coalesce(g.id_pallet_estoque, 0) id_pallet_estoque,
       g.id_end_almoxarifado_contagem, g.id_camara_contagem, g.id_pallet_contagem,
       g.realizar_contagem_pallet, g.realizar_contagem_endereco, g.reenderecar, g.atualizar_conforme_contagem,
       g.numero_contagem, g.volume_estoque, g.peso_estoque, g.volume_contagem, g.peso_contagem,
       p.codigo_produto, p.descricao descricao_produto,
       )")
        + diferenca("'Sim'", "'Não'") + QStringLiteral(R"( diferenca
  FROM (SELECT t.id_inventario, t.sequencial_produto, t.codigo_almoxarifado,
               t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque,
               coalesce(t.id_end_almoxarifado_contagem, t.id_end_almoxarifado_estoque) id_end_almoxarifado_contagem,
               coalesce(t.id_camara_contagem, t.id_camara_estoque) id_camara_contagem,
               coalesce(t.id_pallet_contagem, t.id_pallet_estoque) id_pallet_contagem,
               t.realizar_contagem_pallet, t.realizar_contagem_endereco, t.reenderecar,
               t.atualizar_conforme_contagem, t.numero_contagem,
               sum(coalesce(t.volume_estoque, 0)) volume_estoque, sum(coalesce(t.peso_estoque, 0)) peso_estoque,
               sum(coalesce(t.volume_contagem, 0)) volume_contagem, sum(coalesce(t.peso_contagem, 0)) peso_contagem
          FROM orvex_pcp.temp_contagem_endereco_pallet t
         WHERE)")
        + QLatin1String(linhasDaContagem) + QStringLiteral(R"(
         GROUP BY t.id_inventario, t.sequencial_produto, t.codigo_almoxarifado,
                  t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque,
                  coalesce(t.id_end_almoxarifado_contagem, t.id_end_almoxarifado_estoque),
                  coalesce(t.id_camara_contagem, t.id_camara_estoque),
                  coalesce(t.id_pallet_contagem, t.id_pallet_estoque),
                  t.realizar_contagem_pallet, t.realizar_contagem_endereco, t.reenderecar,
                  t.atualizar_conforme_contagem, t.numero_contagem) g
  JOIN orvex_ven.produto p ON p.sequencial_produto = g.sequencial_produto
  LEFT JOIN orvex_mat.endereco_almoxarifado ee ON ee.id_endereco_almoxarifado = g.id_end_almoxarifado_estoque
  LEFT JOIN orvex_mat.camara ce ON ce.id_camara = g.id_camara_estoque
 WHERE g.peso_contagem + g.peso_estoque > 0
 ORDER BY g.id_end_almoxarifado_estoque, ce.codigo_camara, g.id_end_almoxarifado_estoque, g.id_pallet_estoque,
          p.codigo_produto)");
}

// The boxes under a pallet line, found by chamber, address, pallet, product and storeroom, which
// are also the sort columns. lote_entrada is joined twice, once for the stock side and once for
// the count side. The LIMIT 1 in the lateral join keeps a label with several count rows from
// multiplying its line. The two qtde columns are 1 or 0, so they can be added up: a box in stock
// but not counted gives 1 and 0, a box counted but not in stock gives 0 and 1.
QString Q_ProdutoEtiqueta()
{
    // The address reads 0 when missing, as in the pallet lines it hangs
    // under. A label counts as in stock only on the stock side of the row,
    // and as counted only through a count row of the same count.
    return QStringLiteral(R"(
SELECT DISTINCT coalesce(t.id_camara_estoque, 0) id_camara_estoque,
       coalesce(t.id_end_almoxarifado_estoque, 0) id_end_almoxarifado_estoque,
       coalesce(t.id_pallet_estoque, 0) id_pallet_estoque,
       t.sequencial_produto, t.codigo_almoxarifado,
       le.numero_caixa numero_caixa_estoque, le.data_producao data_producao_estoque,
       le.data_validade data_validade_estoque, t.peso_estoque,
       lc.numero_caixa numero_caixa_contagem, lc.data_producao data_producao_contagem,
       lc.data_validade data_validade_contagem, t.peso_contagem,
       CASE WHEN le.numero_caixa IS NOT NULL THEN 1 ELSE 0 END qtde_data_producao_estoque,
       CASE WHEN lc.numero_caixa IS NOT NULL THEN 1 ELSE 0 END qtde_data_producao_contagem
  FROM orvex_pcp.temp_contagem_endereco_pallet t
  LEFT JOIN orvex_pcp.lote_entrada le ON le.id_lote_entrada = t.id_lote_entrada AND t.volume_estoque > 0
  LEFT JOIN LATERAL (SELECT ic.id_lote_entrada FROM orvex_pcp.inventario_contagem ic
                      WHERE ic.id_inventario_produto = t.id_inventario_produto
                        AND ic.id_lote_entrada = t.id_lote_entrada
                        AND coalesce(ic.numero_contagem, 1) = t.numero_contagem
                      LIMIT 1) ic ON true
  LEFT JOIN orvex_pcp.lote_entrada lc ON lc.id_lote_entrada = ic.id_lote_entrada
 WHERE)")
        + QLatin1String(linhasDaContagem) + QStringLiteral(R"(
   AND t.peso_contagem + t.peso_estoque > 0
 ORDER BY 1, 2, 3, 4, 5)");
}

// Returns only the divergent lines, so an empty result means that no line differs by the rules of
// diferenca. Unlike the lists, it takes one exact count: 0 or null does not stand for all counts,
// and there is no chamber filter.
QString Q_VerificaDivergencia()
{
    // Counted locations are kept only for count 1 with pallet counting. From count 2 on they are
    // null, diferenca then ignores them, and only weights and volumes can make a line diverge.
    return QStringLiteral(R"(
SELECT g.* FROM (
SELECT t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque,
       t.id_end_almoxarifado_contagem, t.id_camara_contagem, t.id_pallet_contagem,
       t.volume_contagem_pallet, t.peso_contagem_pallet,
       coalesce(sum(t.volume_estoque), 0) volume_estoque, coalesce(sum(t.peso_estoque), 0) peso_estoque,
       CASE WHEN t.volume_contagem_pallet > 0 THEN t.volume_contagem_pallet
            ELSE coalesce(sum(t.volume_contagem), 0) END volume_contagem,
       CASE WHEN t.peso_contagem_pallet > 0 THEN t.peso_contagem_pallet
            ELSE coalesce(sum(t.peso_contagem), 0) END peso_contagem
  FROM (SELECT CASE WHEN t.realizar_contagem_endereco = 1 THEN t.id_end_almoxarifado_estoque END id_end_almoxarifado_estoque,
               CASE WHEN t.realizar_contagem_endereco = 1 THEN t.id_camara_estoque END id_camara_estoque,
               CASE WHEN t.realizar_contagem_endereco = 1 THEN t.id_pallet_estoque END id_pallet_estoque,
               CASE WHEN t.realizar_contagem_pallet = 1 AND t.numero_contagem = 1 THEN t.id_end_almoxarifado_contagem END id_end_almoxarifado_contagem,
               CASE WHEN t.realizar_contagem_pallet = 1 AND t.numero_contagem = 1 THEN t.id_camara_contagem END id_camara_contagem,
               CASE WHEN t.realizar_contagem_pallet = 1 AND t.numero_contagem = 1 THEN t.id_pallet_contagem END id_pallet_contagem,
               CASE WHEN t.numero_contagem = 1 THEN t.volume_contagem_pallet ELSE 0 END volume_contagem_pallet,
               CASE WHEN t.numero_contagem = 1 THEN t.peso_contagem_pallet ELSE 0 END peso_contagem_pallet,
               t.volume_estoque, t.peso_estoque, t.volume_contagem, t.peso_contagem
          FROM orvex_pcp.temp_contagem_endereco_pallet t
         WHERE t.id_inventario = cast(:ID_INVENTARIO AS numeric)
           AND t.numero_contagem = cast(:NUMERO_CONTAGEM AS numeric)) t
 GROUP BY t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque,
          t.id_end_almoxarifado_contagem, t.id_camara_contagem, t.id_pallet_contagem,
          t.volume_contagem_pallet, t.peso_contagem_pallet) g
 WHERE g.peso_contagem + g.peso_estoque > 0
   AND)")
        + diferenca() + QStringLiteral(" = 'S'");
}

// The function runs within the caller's transaction, so a rollback also undoes the table changes
// it makes.
QString geraTempContagem()
{
    return QStringLiteral("SELECT pkg_inventario.gera_temp_contagem_endereco(cast(:P_ID_INVENTARIO AS numeric),"
                          " cast(:P_NUMERO_CONTAGEM AS numeric))");
}

// Answers by the presence of a row: one row when the count has at least one entry, none otherwise.
// LIMIT 1 stops the search at the first hit. Entries with a null count number match no value of
// :numero_contagem.
QString existeContagem()
{
    return QStringLiteral(R"(
SELECT 1
  FROM orvex_pcp.inventario_produto ip
  JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
 WHERE ic.numero_contagem = cast(:numero_contagem AS numeric)
   AND ip.id_inventario = cast(:id_inventario AS numeric)
 LIMIT 1)");
}

// Unlike existeContagem, this returns a row in every case, so the caller must test the number and
// not whether a row came back. It looks at all counts of the inventory. The marking statements set
// reenderecar to 0 on the rows they change, which lowers this number.
QString existeReenderecamento()
{
    return QStringLiteral("SELECT count(*) FROM orvex_pcp.temp_contagem_endereco_pallet t"
                          " WHERE t.id_inventario = cast(:id_inventario AS numeric) AND t.reenderecar > 0");
}

// Values reach the function by position, so the five placeholders must stay in this order; the
// casts settle the argument types even for null values.
QString insereControleContagem()
{
    return QStringLiteral(
        "SELECT pkg_controle_cont_inventario.insere_controle_contagem(cast(:p_id_inventario AS numeric),"
        " cast(:p_numero_contagem_liberada AS numeric), cast(:p_data_liberacao AS timestamp),"
        " cast(:p_usuario_liberacao AS text), cast(:p_reenderecar AS numeric))");
}

QString insereInventarioProduto()
{
    return QStringLiteral(
        "SELECT pkg_controle_cont_inventario.insere_inventario_produto(cast(:id_inventario AS numeric))");
}

// Locks the inventory row, so that a second session running this for the same inventory waits
// until the first transaction ends. The highest released count sits in a subquery because
// PostgreSQL does not allow FOR UPDATE beside an aggregate; the control rows themselves are not
// locked. The fallback of 1 matches Q_InventarioProduto, but situacao is returned as stored, so a
// null that reads 0 there stays null here.
QString estadoGuardado()
{
    return QStringLiteral(R"(
SELECT i.situacao,
       coalesce((SELECT max(c.numero_contagem_liberada) FROM orvex_pcp.controle_contagem_inventario c
                  WHERE c.id_inventario = i.id_inventario), 1) numero_contagem_liberada
  FROM orvex_pcp.inventario i
 WHERE i.id_inventario = cast(:id_inventario AS numeric)
   FOR UPDATE)");
}

// Marks a product in all counts of the inventory and clears its readdressing. Chamber and pallet
// narrow the rows only for operation type 'P'; for other types, or null, they are ignored. With
// 'P', a value of 0 or null compares the column with itself, which accepts whatever is set but not
// null. Chamber 0 with pallet 77 therefore reaches the rows on pallet 77 that have some chamber,
// and skips those without one.
QString marcaProduto()
{
    return QStringLiteral(R"(
UPDATE orvex_pcp.temp_contagem_endereco_pallet t
   SET atualizar_conforme_contagem = cast(:valor AS numeric), reenderecar = 0
 WHERE t.id_inventario = cast(:id_inventario AS numeric)
   AND t.sequencial_produto = cast(:sequencial_produto AS numeric)
   AND (coalesce(cast(:tipo_operacao AS text), '') <> 'P'
        OR (t.id_camara_estoque = coalesce(nullif(cast(:id_camara AS numeric), 0), t.id_camara_estoque)
            AND t.id_pallet_estoque = coalesce(nullif(cast(:id_pallet AS numeric), 0), t.id_pallet_estoque))))");
}

// Marks a single pallet line. In contrast to marcaProduto, 0 here means that the location is
// missing, not that it may be anything: null, 0 and negative keys all become 0 and match rows
// whose column is null. Address 0, pallet 77 and chamber -1 reach the rows on pallet 77 with
// neither address nor chamber. That fits the zeros given out by Q_ProdutoPallet.
QString atualizaPallet()
{
    return QStringLiteral(R"(
UPDATE orvex_pcp.temp_contagem_endereco_pallet t
   SET atualizar_conforme_contagem = cast(:valor AS numeric), reenderecar = 0
 WHERE t.id_inventario = cast(:id_inventario AS numeric)
   AND t.sequencial_produto = cast(:sequencial_produto AS numeric)
   AND coalesce(t.id_end_almoxarifado_estoque, 0) = greatest(coalesce(cast(:id_endereco AS numeric), 0), 0)
   AND coalesce(t.id_pallet_estoque, 0) = greatest(coalesce(cast(:id_pallet AS numeric), 0), 0)
   AND coalesce(t.id_camara_estoque, 0) = greatest(coalesce(cast(:id_camara AS numeric), 0), 0))");
}

// Does marcaProduto for many lines at once. The arrays run in parallel, entry n of each forming
// line n, and must have equal length because unnest fills the shorter ones with nulls. When
// several lines reach one row, the last wins, as if they had run one after another: under 'P',
// product 10 marked 1 for any chamber and then 0 for chamber 3 leaves 0 in chamber 3 and 1 in the
// others. Rows already holding the wanted values are not written, so the affected count is not the
// number of rows matched.
QString marcaTodosProdutos()
{
    // Pallet correction: a line's chamber and pallet narrow the rows, 0
    // standing for any row where the column is set; one equality join per
    // case so that every branch hashes.
    return QStringLiteral(R"(
WITH v AS (SELECT * FROM unnest(cast(:produtos AS numeric[]), cast(:camaras AS numeric[]), cast(:pallets AS numeric[]),
                                cast(:valores AS numeric[]))
                  WITH ORDINALITY v(sequencial_produto, id_camara, id_pallet, valor, ordem)),
     p AS (SELECT coalesce(cast(:tipo_operacao AS text), '') = 'P' AS correcao),
     alvo AS (
        SELECT x.id_temp_contagem_endereco_pallet, v.valor, v.ordem
          FROM v JOIN orvex_pcp.temp_contagem_endereco_pallet x
               ON x.id_inventario = cast(:id_inventario AS numeric) AND x.sequencial_produto = v.sequencial_produto
         WHERE NOT (SELECT correcao FROM p)
        UNION ALL
        SELECT x.id_temp_contagem_endereco_pallet, v.valor, v.ordem
          FROM v JOIN orvex_pcp.temp_contagem_endereco_pallet x
               ON x.id_inventario = cast(:id_inventario AS numeric) AND x.sequencial_produto = v.sequencial_produto AND x.id_camara_estoque = v.id_camara
                       AND x.id_pallet_estoque = v.id_pallet
         WHERE (SELECT correcao FROM p) AND v.id_camara <> 0 AND v.id_pallet <> 0
        UNION ALL
        SELECT x.id_temp_contagem_endereco_pallet, v.valor, v.ordem
          FROM v JOIN orvex_pcp.temp_contagem_endereco_pallet x
               ON x.id_inventario = cast(:id_inventario AS numeric) AND x.sequencial_produto = v.sequencial_produto AND x.id_camara_estoque = v.id_camara
         WHERE (SELECT correcao FROM p) AND v.id_camara <> 0 AND coalesce(v.id_pallet, 0) = 0
           AND x.id_pallet_estoque IS NOT NULL
        UNION ALL
        SELECT x.id_temp_contagem_endereco_pallet, v.valor, v.ordem
          FROM v JOIN orvex_pcp.temp_contagem_endereco_pallet x
               ON x.id_inventario = cast(:id_inventario AS numeric) AND x.sequencial_produto = v.sequencial_produto AND x.id_pallet_estoque = v.id_pallet
         WHERE (SELECT correcao FROM p) AND coalesce(v.id_camara, 0) = 0 AND v.id_pallet <> 0
           AND x.id_camara_estoque IS NOT NULL
        UNION ALL
        SELECT x.id_temp_contagem_endereco_pallet, v.valor, v.ordem
          FROM v JOIN orvex_pcp.temp_contagem_endereco_pallet x
               ON x.id_inventario = cast(:id_inventario AS numeric) AND x.sequencial_produto = v.sequencial_produto
         WHERE (SELECT correcao FROM p) AND coalesce(v.id_camara, 0) = 0 AND coalesce(v.id_pallet, 0) = 0
           AND x.id_camara_estoque IS NOT NULL AND x.id_pallet_estoque IS NOT NULL)
UPDATE orvex_pcp.temp_contagem_endereco_pallet t
   SET atualizar_conforme_contagem = m.valor, reenderecar = 0
  FROM (SELECT DISTINCT ON (a.id_temp_contagem_endereco_pallet) a.id_temp_contagem_endereco_pallet, a.valor
          FROM alvo a
         ORDER BY a.id_temp_contagem_endereco_pallet, a.ordem DESC) m
 WHERE t.id_temp_contagem_endereco_pallet = m.id_temp_contagem_endereco_pallet
   AND (t.atualizar_conforme_contagem, t.reenderecar) IS DISTINCT FROM (m.valor, 0))");
}

// The batch form of atualizaPallet, with the same key rules, and with parallel arrays and
// last-line-wins as in marcaTodosProdutos. Because 0, null and negative keys mean the same, two
// lines with address 0 and address -1 but otherwise equal keys reach the same rows. Without
// DISTINCT ON, the update would then take either value unpredictably.
QString marcaTodosPallets()
{
    return QStringLiteral(R"(
UPDATE orvex_pcp.temp_contagem_endereco_pallet t
   SET atualizar_conforme_contagem = m.valor, reenderecar = 0
  FROM (SELECT DISTINCT ON (x.id_temp_contagem_endereco_pallet) x.id_temp_contagem_endereco_pallet, v.valor
          FROM unnest(cast(:produtos AS numeric[]), cast(:enderecos AS numeric[]), cast(:pallets AS numeric[]),
                      cast(:camaras AS numeric[]), cast(:valores AS numeric[]))
               WITH ORDINALITY v(sequencial_produto, id_endereco, id_pallet, id_camara, valor, ordem)
          JOIN orvex_pcp.temp_contagem_endereco_pallet x
            ON x.id_inventario = cast(:id_inventario AS numeric)
           AND x.sequencial_produto = v.sequencial_produto
           AND coalesce(x.id_end_almoxarifado_estoque, 0) = greatest(coalesce(v.id_endereco, 0), 0)
           AND coalesce(x.id_pallet_estoque, 0) = greatest(coalesce(v.id_pallet, 0), 0)
           AND coalesce(x.id_camara_estoque, 0) = greatest(coalesce(v.id_camara, 0), 0)
         ORDER BY x.id_temp_contagem_endereco_pallet, v.ordem DESC) m
 WHERE t.id_temp_contagem_endereco_pallet = m.id_temp_contagem_endereco_pallet
   AND (t.atualizar_conforme_contagem, t.reenderecar) IS DISTINCT FROM (m.valor, 0))");
}

// Condenses the marks of one count into a number and a signature. Only rows with a mark or a
// readdressing set take part, and their keys are sorted before hashing, so the signature does not
// depend on the order in which rows are read. Comparing a signature taken earlier with a new one
// shows whether marks were changed in between, even when marcadas is the same because one mark was
// removed and another added. The coalesce keeps the signature from being null when no row is
// marked.
QString marcasGuardadas()
{
    return QStringLiteral(R"(
SELECT count(*) FILTER (WHERE m.atualizar_conforme_contagem = 1) marcadas,
       md5(coalesce(string_agg(m.chave, ',' ORDER BY m.chave), '')) assinatura
  FROM (SELECT t.atualizar_conforme_contagem,
               concat_ws(':', t.id_lote_entrada, t.sequencial_produto, t.id_inventario_contagem_pallet,
                         t.id_end_almoxarifado_contagem, t.id_pallet_contagem, t.id_camara_estoque, t.id_pallet_estoque,
                         t.atualizar_conforme_contagem, t.reenderecar) chave
          FROM orvex_pcp.temp_contagem_endereco_pallet t
         WHERE t.id_inventario = cast(:id_inventario AS numeric)
           AND t.numero_contagem = cast(:numero_contagem AS numeric)
           AND (t.atualizar_conforme_contagem <> 0 OR t.reenderecar <> 0)) m)");
}

// Locks the comparison rows of one count until the transaction ends, which makes the marking
// statements of other sessions wait. The lock sits in a subquery because FOR UPDATE cannot be
// combined with count(*), and counting makes PostgreSQL read, and so lock, every row. For a
// signature from marcasGuardadas to stay valid, run this first in the same transaction. Rows
// inserted afterwards are not covered.
QString travaMarcas()
{
    return QStringLiteral(R"(
SELECT count(*) FROM (SELECT 1 FROM orvex_pcp.temp_contagem_endereco_pallet t
                       WHERE t.id_inventario = cast(:id_inventario AS numeric)
                         AND t.numero_contagem = cast(:numero_contagem AS numeric)
                         FOR UPDATE) x)");
}

} // namespace inventario::sql::fechamentoProduto
