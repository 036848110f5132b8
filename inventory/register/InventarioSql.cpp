/*
 * Supplies the SQL of the inventory register as plain text and runs none of it. The functions keep
 * no state; each call returns a text whose named parameters the caller must bind under exactly
 * those names, while the pesquisa texts carry their values inside. Lists come with a db::UpdateSql
 * that writes their rows back, and the other texts check, look up or clean up around them. Inserts
 * and updates go straight to the tables, but removals are SELECT calls to pkg_inventario routines.
 * Fragments needed by two statements are shared constants, so a change to one of them reaches
 * both.
 */
#include "inventory/register/InventarioSql.h"

#include "db/SqlText.h"

#include <iterator>

namespace inventario::sql {

namespace {

// Gives one list entry per line of the text, blank lines included. Decoding as UTF-8 keeps the
// accents of words the SQL itself returns, such as 'Inventário' or 'CORREÇÃO DE PALLET'.
QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// The five address components cut out of the upper-cased description.
const char* const componentes = R"(substr(upper(e.descricao), c.posicao_camara::int, c.tamanho_camara::int) camara,
       substr(upper(e.descricao), c.posicao_rua::int, c.tamanho_rua::int) rua,
       substr(upper(e.descricao), c.posicao_coluna::int, c.tamanho_coluna::int) coluna,
       substr(upper(e.descricao), c.posicao_nivel::int, c.tamanho_nivel::int) nivel,
       substr(upper(e.descricao), c.posicao_apto::int, c.tamanho_apto::int) apto)";

} // namespace

// A header appears only if its situacao is among the clausula_in rows of chave 99, so with no such
// rows the list is empty. A null or 0 codigo_empresa means every company the user is permitted,
// which is the 0 that Q_Empresa's '<Todas>' row carries. numero_contagem is the highest count
// number found, a null number being the first count: counts null, 1 and 2 give 2, and an inventory
// with nothing counted gives 1. The motive and operation are left joins, so a header lacking
// either stays in the list.
QStringList MainTable()
{
    // Wrapped, so that a user's filter and a title click name the columns as
    // the grid shows them (aliases included).
    return lines(R"(SELECT /*PRG #8261*/ *
  FROM (SELECT i.*,
       a.nome nome_almoxarifado,
       a.codigo_almoxarifado || ' - ' || a.nome almoxarifado,
       CASE i.situacao WHEN 0 THEN 'Pendente' WHEN 1 THEN 'Iniciado' WHEN 2 THEN 'Finalizado' END descricao_situacao,
       a.codigo_empresa,
       (SELECT count(*) FROM orvex_pcp.inventario_codbar cb
         WHERE cb.id_inventario = i.id_inventario) realizada_leitura_codbar,
       m.descricao descricao_motivo,
       CASE m.tipo_operacao WHEN 'I' THEN 'Inventário' WHEN 'R' THEN 'Retorno Estoque'
            ELSE 'Baixa Estoque' END descricao_tipo_operacao,
       o.descricao descricao_operacao,
       CASE o.tipo_operacao WHEN 'C' THEN 'CONTAGEM' WHEN 'R' THEN 'RETORNO ETIQUETA'
            WHEN 'B' THEN 'BAIXA ETIQUETA' WHEN 'P' THEN 'CORREÇÃO DE PALLET' END tipooperacao,
       o.realizar_contagem_pallet,
       o.realizar_contagem_endereco,
       coalesce((SELECT max(coalesce(ic.numero_contagem, 1))
                   FROM orvex_pcp.inventario_produto ip
                   JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
                  WHERE ip.id_inventario = i.id_inventario), 1) numero_contagem
  FROM orvex_pcp.inventario i
  JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
  LEFT JOIN orvex_pcp.motivo_inventario m ON m.id_motivo_inventario = i.id_motivo_inventario
  LEFT JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
 WHERE i.situacao::text IN (SELECT ci.caracter FROM orvex.clausula_in ci WHERE ci.chave = 99)
   AND orvex.permissao_empresa(a.codigo_empresa) = 1
   AND (coalesce(cast(:codigo_empresa AS numeric), 0) = 0 OR a.codigo_empresa = cast(:codigo_empresa AS numeric))
       ) inventario
/* Clausula WHERE */
/* Clausula ORDER BY */
 ORDER BY data DESC, id_inventario DESC)");
}

// The update finds its row by id alone and does not test the stored situacao. Whoever changes the
// situation must therefore check it, under a lock, earlier in the same transaction.
db::UpdateSql UPD_MainTable()
{
    db::UpdateSql u;
    u.insertSql = lines(R"(INSERT /*PRG #8261*/ INTO orvex_pcp.inventario
       (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem, data_fim_contagem,
        data_base_estoque, custo_medio, tipo_operacao, id_motivo_inventario, codigo_operacao)
VALUES (:ID_INVENTARIO, :DATA, :CODIGO_ALMOXARIFADO, :SITUACAO, :DATA_INICIO_CONTAGEM, :DATA_FIM_CONTAGEM,
        :DATA_BASE_ESTOQUE, :CUSTO_MEDIO, :TIPO_OPERACAO, :ID_MOTIVO_INVENTARIO, :CODIGO_OPERACAO))");
    // Only the columns this desktop changed take its values: another desktop's
    // change of the others since the row was read stays.
    const struct {
        // Lower case, as it stands in the table; the parameter names are made from it in upper
        // case. A new column needs only a row here, plus its place in the insert above.
        const char* coluna;
        // Must fit the column's type. The comparison sets two parameters against each other with
        // no column beside them, so the cast is what tells the server how to compare them.
        const char* tipo;
    } colunas[] = {{"data", "date"},
                   {"codigo_almoxarifado", "numeric"},
                   {"situacao", "numeric"},
                   {"data_inicio_contagem", "timestamp"},
                   {"data_fim_contagem", "timestamp"},
                   {"data_base_estoque", "date"},
                   {"custo_medio", "numeric"},
                   {"tipo_operacao", "text"},
                   {"id_motivo_inventario", "numeric"},
                   {"codigo_operacao", "numeric"}};
    u.modifySql = QStringList{QStringLiteral("UPDATE /*PRG #8261*/ orvex_pcp.inventario")};
    // By reference on purpose: the address of c shows whether this is the first row, which opens
    // with SET, or the last, which gets no comma. With a copy neither test would match and the
    // statement would be malformed.
    for (const auto& c : colunas) {
        const QString coluna = QLatin1String(c.coluna);
        const QString novo = QStringLiteral("cast(:%1 AS %2)").arg(coluna.toUpper(), QLatin1String(c.tipo));
        const QString antigo = QStringLiteral("cast(:OLD_%1 AS %2)").arg(coluna.toUpper(), QLatin1String(c.tipo));
        // IS DISTINCT FROM treats null as an ordinary value: null to null is no change, null to 5
        // is one, where <> would yield null and lose it. For data the line reads SET data = CASE
        // WHEN cast(:DATA AS date) IS DISTINCT FROM cast(:OLD_DATA AS date) THEN cast(:DATA AS
        // date) ELSE data END. If two desktops change the same column, the later update wins.
        // Passing all five texts in one arg() call fills the markers in a single pass.
        u.modifySql << QStringLiteral("%1 %2 = CASE WHEN %3 IS DISTINCT FROM %4 THEN %3 ELSE %2 END%5")
                           .arg(&c == colunas ? QStringLiteral("   SET") : QStringLiteral("      "), coluna, novo,
                                antigo, &c == std::end(colunas) - 1 ? QString() : QStringLiteral(","));
    }
    // The key as it was read. id_inventario is not among the columns above, so an update cannot
    // renumber a header.
    u.modifySql << QStringLiteral(" WHERE id_inventario = :OLD_ID_INVENTARIO");
    // Users delete headers only through the routine (a pending one, with its items).
    u.deleteSql =
        lines(R"(SELECT /*PRG #8261*/ pkg_inventario.exclui_inventario(cast(:OLD_ID_INVENTARIO AS numeric)))");
    return u;
}

// Puts an extra row with code 0 before the permitted companies; MainTable reads that 0 as no
// company filter. The mask FM09 writes code 3 as (03), so sorting by the text follows the company
// number; it has room for two digits.
QStringList Q_Empresa()
{
    return lines(R"(SELECT codigo_empresa, razao_social
  FROM (SELECT 0 codigo_empresa, '<Todas>' razao_social
        UNION ALL
        SELECT e.codigo_empresa, '(' || to_char(e.codigo_empresa, 'FM09') || ') ' || e.razao_social
          FROM orvex_fis.empresa e
         WHERE orvex.permissao_empresa(e.codigo_empresa) = 1) x
 ORDER BY razao_social)");
}

// Gives no row, rather than a zero, for a company without parameters, so the caller has to handle
// an empty result.
QStringList Q_PARAMETROS()
{
    return lines(R"(SELECT /*PRG #8261*/ p.utiliza_data_base_inventario
  FROM orvex_pcp.parametros p
 WHERE p.codigo_empresa = cast(:codigo_empresa AS numeric))");
}

// Counts the other inventories of the warehouse that are not finished (situacao 2), pending ones
// included. With 10 started, 11 pending and 12 finished in one warehouse, asking for 11 gives 1.
// The id must not be null: <> with null matches nothing and the count would be 0.
QString inventariosAbertos()
{
    return QStringLiteral("SELECT count(*) FROM orvex_pcp.inventario i"
                          " WHERE i.id_inventario <> cast(:id_inventario AS numeric)"
                          "   AND i.codigo_almoxarifado = cast(:codigo_almoxarifado AS numeric)"
                          "   AND i.situacao <> 2");
}

// An unknown code and an inactive operation look the same to the caller: no row. tipo_operacao
// comes as stored, with 'C' for a count, unlike in operacaoCabecalho.
QString operacaoAtiva()
{
    return QStringLiteral(
        "SELECT o.codigo_operacao, o.descricao, o.tipo_operacao, o.realizar_contagem_pallet,"
        "       o.realizar_contagem_endereco, o.id_setor_industria, o.id_motivo_bloqueio, o.id_motivo_desbloqueio"
        "  FROM orvex_pcp.operacao_inventario o"
        " WHERE o.ativo = 1 AND o.codigo_operacao = cast(:codigo_operacao AS numeric)");
}

// Removes the releases nobody has counted under. A count row without a number belongs to count 1,
// so with releases 1 and 2 and only unnumbered count rows, release 1 stays and release 2 goes. If
// none qualifies, ARRAY(SELECT ...) passes an empty array, not null.
QString excluiControleSemContagem()
{
    return QStringLiteral(
        "SELECT pkg_inventario.exclui_itens('controle_contagem_inventario', ARRAY("
        " SELECT cc.id_controle_contagem_inventari FROM orvex_pcp.controle_contagem_inventario cc"
        " WHERE cc.id_inventario = cast(:id_inventario AS numeric)"
        "   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip"
        "                     JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto"
        "                    WHERE ip.id_inventario = cc.id_inventario"
        "                      AND coalesce(ic.numero_contagem, 1) = cc.numero_contagem_liberada)))");
}

// Translates the operation's type for the header: a count is 'C' on the operation but becomes 'I'
// here, the code under which MainTable shows a motive as 'Inventário'. The other types keep their
// letter. An inactive operation gives no row.
QString operacaoCabecalho()
{
    return QStringLiteral(
        "SELECT o.codigo_operacao, o.descricao,"
        "       CASE o.tipo_operacao WHEN 'C' THEN 'I' ELSE upper(o.tipo_operacao) END tipo_operacao,"
        "       CASE o.tipo_operacao WHEN 'C' THEN 'CONTAGEM' WHEN 'R' THEN 'RETORNO ETIQUETA'"
        "            WHEN 'B' THEN 'BAIXA ETIQUETA' WHEN 'P' THEN 'CORREÇÃO DE PALLET' END descricao_tipo_operacao,"
        "       coalesce(o.realizar_contagem_endereco, 0) realizar_contagem_endereco"
        "  FROM orvex_pcp.operacao_inventario o"
        " WHERE o.ativo = 1 AND o.codigo_operacao = cast(:codigo_operacao AS numeric)");
}

QString incluiProdutosAlmoxarifado()
{
    return QStringLiteral("SELECT pkg_inventario.incluir_produtos_almoxarifado(cast(:id_inventario AS numeric))");
}

// The casts settle the argument types even where a value is null, since the server picks a
// function by the types of its arguments.
QString incluiEnderecoAlmoxarifado()
{
    return QStringLiteral("SELECT pkg_inventario.incluir_endereco_almoxarifado(cast(:id_inventario AS numeric),"
                          " cast(:codigo_almoxarifado AS numeric), cast(:id_camara AS numeric), cast(:rua AS text),"
                          " cast(:coluna AS text), cast(:nivel AS text), cast(:apto AS text))");
}

// codigo_produto and descricao_produto come from the join for display; UPD_InventarioProduto
// writes only the item's own columns.
QStringList Q_InventarioProduto()
{
    return lines(R"(SELECT ip.*, p.codigo_produto, p.descricao descricao_produto
  FROM orvex_pcp.inventario_produto ip
  JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
 WHERE ip.id_inventario = cast(:id_inventario AS numeric)
 ORDER BY ip.id_inventario_produto)");
}

// Unlike the header's update, this one writes all its columns whether changed or not, so a
// concurrent change to the same item is overwritten. exclui_itens takes the kind of item and an
// array of ids; here the array holds the single row being deleted.
db::UpdateSql UPD_InventarioProduto()
{
    db::UpdateSql u;
    u.insertSql =
        lines(R"(INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
VALUES (:ID_INVENTARIO_PRODUTO, :ID_INVENTARIO, :SEQUENCIAL_PRODUTO))");
    u.modifySql = lines(R"(UPDATE orvex_pcp.inventario_produto
   SET id_inventario_produto = :ID_INVENTARIO_PRODUTO,
       id_inventario = :ID_INVENTARIO,
       sequencial_produto = :SEQUENCIAL_PRODUTO
 WHERE id_inventario_produto = :OLD_ID_INVENTARIO_PRODUTO)");
    // Users remove items only through the routine (the tables' rules check them).
    u.deleteSql = lines(R"(SELECT pkg_inventario.exclui_itens('inventario_produto',
       ARRAY[cast(:OLD_ID_INVENTARIO_PRODUTO AS numeric)]))");
    return u;
}

// Shows only rows with privado = 0; the insert in Update_InventarioEndereco does not set that
// column, so a new row's value comes from the table. The component columns need the aliases e and
// c in the FROM. The chamber gives a start, counted from 1, and a length for each part: with
// posicao_rua 2 and tamanho_rua 2, 'A0102' yields rua '01'. A null position or length yields a
// null part.
QStringList Q_InventarioEndereco()
{
    return (QStringLiteral(
                R"(SELECT ie.id_inventario_endereco, ie.id_inventario, ie.codigo_almoxarifado, ie.id_endereco_almoxarifado,
       e.busca codigo_endereco, e.descricao descricao_endereco, e.id_camara, c.codigo_camara,
       c.codigo_camara || ' - ' || c.descricao descricao_camara,
       )") + QString::fromUtf8(componentes)
            + QStringLiteral(R"(
  FROM orvex_pcp.inventario_endereco ie
  JOIN orvex_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = ie.id_endereco_almoxarifado
                                        AND e.codigo_almoxarifado = ie.codigo_almoxarifado
  JOIN orvex_mat.camara c ON c.id_camara = e.id_camara
 WHERE ie.privado = 0
   AND ie.id_inventario = cast(:id_inventario AS numeric)
 ORDER BY e.id_camara, e.busca)"))
        .split(QLatin1Char('\n'));
}

// Writes the item's own four columns only; the chamber, description and component columns of the
// list belong to other tables. Deleting goes through the same routine as for products, under the
// kind 'inventario_endereco'.
db::UpdateSql Update_InventarioEndereco()
{
    db::UpdateSql u;
    u.insertSql = lines(R"(INSERT INTO orvex_pcp.inventario_endereco
       (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
VALUES (:ID_INVENTARIO_ENDERECO, :ID_INVENTARIO, :CODIGO_ALMOXARIFADO, :ID_ENDERECO_ALMOXARIFADO))");
    u.modifySql = lines(R"(UPDATE orvex_pcp.inventario_endereco
   SET id_inventario_endereco = :ID_INVENTARIO_ENDERECO,
       id_inventario = :ID_INVENTARIO,
       codigo_almoxarifado = :CODIGO_ALMOXARIFADO,
       id_endereco_almoxarifado = :ID_ENDERECO_ALMOXARIFADO
 WHERE id_inventario_endereco = :OLD_ID_INVENTARIO_ENDERECO)");
    u.deleteSql = lines(R"(SELECT pkg_inventario.exclui_itens('inventario_endereco',
       ARRAY[cast(:OLD_ID_INVENTARIO_ENDERECO AS numeric)]))");
    return u;
}

namespace {
// The address is not the own address of the inventory's operation.
const char* const naoEnderecoDaOperacao =
    " NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario iv"
    "              JOIN orvex_pcp.operacao_inventario op ON op.codigo_operacao = iv.codigo_operacao"
    "             WHERE op.id_endereco_almoxarifado = e.id_endereco_almoxarifado"
    "               AND iv.id_inventario = %1)";
} // namespace

// Looks up a typed address and gives no row if it or its chamber is inactive, it lies in another
// warehouse, or it is the own address of the inventory's operation. busca is cast to numeric, so
// text that is not a number raises an error instead of finding nothing. Addresses already in the
// inventory are still found; enderecoDuplicado covers those. The component columns carry the same
// names as in Q_InventarioEndereco.
QString validaEndereco()
{
    return QStringLiteral("SELECT c.codigo_camara, c.codigo_camara || ' - ' || c.descricao descricao_camara, e.busca,"
                          " e.id_endereco_almoxarifado,"
                          " e.descricao descricao_endereco, c.id_camara, ")
        + QString::fromUtf8(componentes)
        + QStringLiteral("  FROM orvex_mat.endereco_almoxarifado e"
                         "  JOIN orvex_mat.camara c ON c.id_camara = e.id_camara"
                         " WHERE")
        + QString::fromUtf8(naoEnderecoDaOperacao).arg(QStringLiteral("cast(:id_inventario AS numeric)"))
        + QStringLiteral("   AND c.ativo = 1"
                         "   AND e.busca = cast(:busca AS numeric)"
                         "   AND e.codigo_almoxarifado = cast(:codigo_almoxarifado AS numeric)"
                         "   AND e.ativo = 1");
}

// Leaves out the row being edited by its id, so that an address does not clash with itself. That
// id must be set even for a new row, since a null would make the count 0. Rows the list hides
// through privado count as well.
QString enderecoDuplicado()
{
    return QStringLiteral(
        "SELECT count(*) FROM orvex_pcp.inventario_endereco ie"
        "  JOIN orvex_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = ie.id_endereco_almoxarifado"
        " WHERE ie.id_endereco_almoxarifado = cast(:id_endereco_almoxarifado AS numeric)"
        "   AND ie.codigo_almoxarifado = cast(:codigo_almoxarifado AS numeric)"
        "   AND ie.id_inventario = cast(:id_inventario AS numeric)"
        "   AND ie.id_inventario_endereco <> cast(:id_inventario_endereco AS numeric)");
}

// Has no exclusion for the row being edited, unlike enderecoDuplicado: a product row already
// stored counts itself. The comparison is by codigo_produto, the code as text, not by the sequence
// the item stores.
QString produtoDuplicado()
{
    return QStringLiteral("SELECT count(*) FROM orvex_pcp.inventario_produto ip"
                          "  JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto"
                          " WHERE ip.id_inventario = cast(:id_inventario AS numeric)"
                          "   AND p.codigo_produto = cast(:codigo_produto AS text)");
}

namespace {
// Boxes counted on pallets at one inventory address.
const char* const caixasEmPalletDoEndereco =
    "  FROM orvex_pcp.inventario_produto ip"
    "  JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto"
    "  JOIN orvex_pcp.inventario_contagem_pallet cp ON cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet"
    "                                              AND cp.numero_contagem = coalesce(ic.numero_contagem, 1)"
    "                                              AND cp.id_pallet = ic.id_pallet"
    " WHERE ip.id_inventario = cast(:id_inventario AS numeric)"
    "   AND cp.id_inventario_endereco = cast(:id_inventario_endereco AS numeric)";
} // namespace

// Shares its FROM and WHERE with excluiOcorrenciasEndereco, so the check and the removal look at
// the same rows. A count row qualifies only if it agrees with its pallet record on the pallet and
// on the count number, null being count 1.
QString contagemPalletEndereco()
{
    return QStringLiteral("SELECT count(*)") + QString::fromUtf8(caixasEmPalletDoEndereco);
}

// Pallet record and count number are matched as a pair, so an occurrence of another count number
// on the same pallet record stays. The shared fragment ends the innermost SELECT; the three
// closing brackets after it end the IN list, the ARRAY and the routine call, in that order.
QString excluiOcorrenciasEndereco()
{
    return QStringLiteral(
               "SELECT pkg_inventario.exclui_itens('inventario_ocorrencias', ARRAY("
               " SELECT o.id_inventario_ocorrencias FROM orvex_pcp.inventario_ocorrencias o"
               " WHERE o.id_inventario_produto IN (SELECT x.id_inventario_produto FROM orvex_pcp.inventario_produto x"
               "                                    WHERE x.id_inventario = cast(:id_inventario AS numeric))"
               "   AND (o.id_inventario_contagem_pallet, o.numero_contagem) IN"
               "       (SELECT cp.id_inventario_contagem_pallet, cp.numero_contagem")
        + QString::fromUtf8(caixasEmPalletDoEndereco) + QStringLiteral(")))");
}

// Removes the products that are in the inventory only because of one address. Lots that are
// cancelled or shipped do not tie a product to an address. The given address is excluded by its id
// in the second test, so the result is the same whether its inventario_endereco row is still there
// or already gone.
QString excluiProdutosLotesEndereco()
{
    // Say address A is leaving. A product with lots at A and at B stays if B is also in the
    // inventory, and goes if B is not, provided it was never counted. A product with no current
    // lot at A is left alone.
    return QStringLiteral(
        "SELECT pkg_inventario.exclui_itens('inventario_produto', ARRAY("
        " SELECT ip.id_inventario_produto FROM orvex_pcp.inventario_produto ip"
        " WHERE ip.id_inventario = cast(:id_inventario AS numeric)"
        "   AND EXISTS (SELECT 1 FROM orvex_pcp.lote_entrada l"
        "                WHERE l.sequencial_produto = ip.sequencial_produto"
        "                  AND l.id_endereco_almoxarifado = cast(:id_endereco_almoxarifado AS numeric)"
        "                  AND l.codigo_almoxarifado = cast(:codigo_almoxarifado AS numeric)"
        "                  AND l.cancelado = 0 AND l.expedido = 0)"
        // a product lying at another address of the inventory stays with it
        "   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.lote_entrada l"
        "                     JOIN orvex_pcp.inventario_endereco ie"
        "                       ON ie.id_endereco_almoxarifado = l.id_endereco_almoxarifado"
        "                      AND ie.codigo_almoxarifado = l.codigo_almoxarifado"
        "                    WHERE ie.id_inventario = ip.id_inventario"
        "                      AND l.sequencial_produto = ip.sequencial_produto"
        "                      AND l.id_endereco_almoxarifado <> cast(:id_endereco_almoxarifado AS numeric)"
        "                      AND l.cancelado = 0 AND l.expedido = 0)"
        // counted rows are the count's history
        "   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem ic"
        "                    WHERE ic.id_inventario_produto = ip.id_inventario_produto)))");
}

QString voltaParaPendente()
{
    return QStringLiteral("SELECT pkg_inventario.volta_para_pendente(cast(:id_inventario AS numeric))");
}

// Answers 0 or 1, not a number of counts: the outer LIMIT stops at the first row found. The second
// SELECT needs its brackets, because a LIMIT inside a UNION branch is not valid without them. Both
// ids must come from the same product row.
QString contagemProduto()
{
    return QStringLiteral("SELECT count(*) FROM ("
                          " SELECT 1 FROM orvex_pcp.inventario_contagem ic"
                          "  WHERE ic.id_inventario_produto = cast(:id_inventario_produto AS numeric)"
                          " UNION ALL"
                          " (SELECT 1 FROM orvex_pcp.inventario_codbar cb"
                          "   WHERE cb.sequencial_produto = cast(:sequencial_produto AS numeric) LIMIT 1)"
                          " LIMIT 1) x");
}

// Takes the occurrences of one product row whatever their count number, where
// excluiOcorrenciasEndereco selects by pallet and count.
QString excluiOcorrenciasProduto()
{
    return QStringLiteral("SELECT pkg_inventario.exclui_itens('inventario_ocorrencias', ARRAY("
                          " SELECT o.id_inventario_ocorrencias FROM orvex_pcp.inventario_ocorrencias o"
                          " WHERE o.id_inventario_produto = cast(:id_inventario_produto AS numeric)))");
}

// Finds the counts through the address stored on the count row itself, and the left join keeps
// those made without a pallet. contagemPalletEndereco is narrower: it goes through the pallet
// record and sees pallet counts only.
QString contagemEndereco()
{
    return QStringLiteral(
        "SELECT count(*) FROM orvex_pcp.inventario_endereco ie"
        "  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = ie.id_inventario"
        "  JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto"
        "                                       AND ic.id_endereco_almoxarifado = ie.id_endereco_almoxarifado"
        "  LEFT JOIN orvex_pcp.inventario_contagem_pallet cp"
        "         ON cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet"
        " WHERE ie.id_inventario_endereco = cast(:id_inventario_endereco AS numeric)"
        "   AND ie.id_inventario = cast(:id_inventario AS numeric)");
}

// The parameters here carry a p_ prefix, unlike those of the other statements, and have to be
// bound under those names.
QString bloqueiaLotesEndereco()
{
    return QStringLiteral("SELECT pkg_inventario.bloqueia_lotes_endereco(cast(:p_id_inventario AS numeric),"
                          " cast(:p_operacao AS numeric), cast(:p_id_endereco_almoxarifado AS numeric))");
}

// The quoted aliases keep their capitals and accents as column titles. Unquoted names are folded
// to lower case by the server, so the mixed case of the view's name makes no difference.
QString pesquisaAlmoxarifado()
{
    return QStringLiteral("SELECT A.nome \"Almoxarifado\", A.codigo_almoxarifado \"Código\""
                          "  FROM Orvex_Mat.v_Almoxarifado A"
                          " WHERE orvex.permissao_empresa(A.Codigo_Empresa) = 1");
}

// Offers active operations only, the same condition as in operacaoAtiva and operacaoCabecalho, so
// a code picked here is one they can find.
QString pesquisaOperacao()
{
    return QStringLiteral("SELECT o.codigo_operacao \"Código\", o.descricao \"Descrição\""
                          "  FROM orvex_pcp.operacao_inventario o"
                          " WHERE o.ativo = 1");
}

// The type is text and goes in through db::quoteLiteral; the other searches insert only whole
// numbers, which arg() writes as plain digits. It is compared with the motive's own codes, where a
// count is 'I' as operacaoCabecalho returns it, not the operation's 'C'.
QString pesquisaMotivo(const QString& tipoOperacao)
{
    return QStringLiteral("SELECT M.ID_MOTIVO_INVENTARIO \"Código\", M.DESCRICAO \"Descrição\""
                          "  FROM ORVEX_PCP.MOTIVO_INVENTARIO M"
                          " WHERE M.ATIVO = 1 AND M.TIPO_OPERACAO = ")
        + db::quoteLiteral(tipoOperacao);
}

// Each arg() fills only its own piece before the pieces are joined. Both pieces use %1, for the
// warehouse in the first and the inventory in the second, so joining them first would put the
// warehouse in both places. Addresses already in the inventory are listed too.
QString pesquisaEndereco(qlonglong codigoAlmoxarifado, qlonglong idInventario)
{
    return QStringLiteral("SELECT e.busca \"Código End.\", e.descricao \"Descrição End.\","
                          "       c.codigo_camara \"Código Câmara\", c.descricao \"Descrição Câmara\","
                          "       c.id_camara \"Id Câmara\""
                          "  FROM orvex_mat.endereco_almoxarifado e"
                          "  JOIN orvex_mat.camara c ON c.id_camara = e.id_camara"
                          " WHERE c.ativo = 1 AND e.ativo = 1"
                          "   AND e.codigo_almoxarifado = %1"
                          "   AND")
               .arg(codigoAlmoxarifado)
        + QString::fromUtf8(naoEnderecoDaOperacao).arg(idInventario)
        + QStringLiteral(" GROUP BY e.busca, e.descricao, c.codigo_camara, c.descricao, c.id_camara"
                         " ORDER BY c.codigo_camara, e.busca");
}

// Leaves out products that already have a stored row in this inventory; a row not yet written to
// the table does not hide its product.
QString pesquisaProduto(qlonglong idInventario)
{
    return QStringLiteral("SELECT P.codigo_produto \"Código\", P.descricao \"Descrição\""
                          "  FROM orvex_ven.produto P"
                          " WHERE NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip"
                          "                    WHERE ip.id_inventario = %1"
                          "                      AND ip.sequencial_produto = P.sequencial_produto)")
        .arg(idInventario);
}

// Lists a chamber while at least one of its active addresses is still outside the inventory. With
// three addresses, two of them included, it is offered; once the third is included it disappears.
// The GROUP BY reduces the address rows to one per chamber. The first arg() fills %1 and the
// second the remaining %2, while the shared fragment gets its own.
QString pesquisaCamara(qlonglong codigoAlmoxarifado, qlonglong idInventario)
{
    return QStringLiteral("SELECT c.codigo_camara \"Código Câmara\", c.descricao \"Descrição Câmara\","
                          "       c.id_camara \"Id Câmara\""
                          "  FROM orvex_mat.endereco_almoxarifado e"
                          "  JOIN orvex_mat.camara c ON c.id_camara = e.id_camara"
                          " WHERE c.ativo = 1 AND e.ativo = 1"
                          "   AND e.codigo_almoxarifado = %1"
                          "   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_endereco ie"
                          "                    WHERE ie.id_endereco_almoxarifado = e.id_endereco_almoxarifado"
                          "                      AND ie.codigo_almoxarifado = e.codigo_almoxarifado"
                          "                      AND ie.id_inventario = %2)"
                          "   AND")
               .arg(codigoAlmoxarifado)
               .arg(idInventario)
        + QString::fromUtf8(naoEnderecoDaOperacao).arg(idInventario)
        + QStringLiteral(" GROUP BY c.codigo_camara, c.descricao, c.id_camara");
}

// Each flag is 1 only if the chamber defines both start and length of that part, otherwise null. A
// chamber with posicao_rua 3 but no tamanho_rua has rua null, in line with the cut in the address
// queries, which would also give null. No row comes back unless the chamber is active and has an
// address in the given warehouse; that address need not be active, as it must be in
// pesquisaCamara.
QString camara()
{
    return QStringLiteral(
        "SELECT c.id_camara, c.codigo_camara, c.descricao descricao_camara,"
        "       CASE WHEN c.posicao_camara IS NOT NULL AND c.tamanho_camara IS NOT NULL THEN 1 END camara,"
        "       CASE WHEN c.posicao_rua IS NOT NULL AND c.tamanho_rua IS NOT NULL THEN 1 END rua,"
        "       CASE WHEN c.posicao_coluna IS NOT NULL AND c.tamanho_coluna IS NOT NULL THEN 1 END coluna,"
        "       CASE WHEN c.posicao_nivel IS NOT NULL AND c.tamanho_nivel IS NOT NULL THEN 1 END nivel,"
        "       CASE WHEN c.posicao_apto IS NOT NULL AND c.tamanho_apto IS NOT NULL THEN 1 END apto"
        "  FROM orvex_mat.camara c"
        " WHERE c.ativo = 1"
        "   AND c.codigo_camara = cast(:codigo_camara AS numeric)"
        "   AND EXISTS (SELECT 1 FROM orvex_mat.endereco_almoxarifado e"
        "                WHERE e.id_camara = c.id_camara"
        "                  AND e.codigo_almoxarifado = cast(:codigo_almoxarifado AS numeric))");
}

} // namespace inventario::sql
