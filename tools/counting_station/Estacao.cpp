/*
 * Fills a released count of a started inventory with the rows that counting or label reading
 * stations would write, including a chosen share of divergences. executa first has confere
 * validate the inventory and settle the mode, then planeja draws the whole outcome into temporary
 * tables, and finally gravaCaixas or gravaLeituras copies that plan to the real tables batch by
 * batch. The temporary tables belong to the session, so all steps must share one connection. The
 * summary is computed from the plan, and textoResumo turns it into the user's text.
 */
#include "Estacao.h"

#include <cmath>
#include <string>

namespace estacao {
namespace {

// Parameters travel as text, so the SQL casts them back with $n::numeric, ::bigint or ::int.
std::string n(long long v)
{
    return std::to_string(v);
}

const char* booleano(bool b)
{
    return b ? "true" : "false";
}

// A status outside the three known ones is shown as its number, so a refusal message can still be
// built.
std::string situacaoTexto(long long s)
{
    switch (s) {
    case 0:
        return "Pendente";
    case 1:
        return "Iniciado";
    case 2:
        return "Finalizado";
    }
    return std::to_string(s);
}

// A share of a total, rounded.
long long parte(long long total, double divergencia)
{
    // The divergence is split into three equal parts: missing, moved and extra boxes, or missing,
    // extra and unresolved reads when labels are read. With 1000 boxes and 0.05, each part is
    // 16.67, rounded to 17; with 10 boxes it is 0.17, so nothing diverges.
    return std::llround(static_cast<double>(total) * divergencia / 3.0);
}

// What confere learned about the inventory and planeja needs: the warehouse and company that bound
// the extra boxes, how the operation counts, and whether this run reads labels instead of counting
// boxes.
struct Cabecalho {
    long long almoxarifado = 0;
    long long empresa = 0;
    bool porEndereco = false;
    bool porPallet = false;
    bool etiquetas = false;
};

// Refuses with Recusa, in this order: inventory not found, not started, count not released, count
// already holding rows. It only reads and keeps no lock, which is why confereSituacao looks at the
// status again in each batch.
Cabecalho confere(Connection& c, const Options& o)
{
    // The columns are read by position below, so a change to the select list must renumber the
    // calls that follow. The inner joins mean that an inventory without its operation or warehouse
    // row also gives no result. A null count number in the box and label tables is taken as count
    // 1.
    Result r = c.exec(R"(
SELECT i.situacao, o.realizar_contagem_endereco, o.realizar_contagem_pallet, o.tipo_operacao,
       i.codigo_almoxarifado, a.codigo_empresa,
       EXISTS (SELECT 1 FROM orvex_pcp.controle_contagem_inventario c
                WHERE c.id_inventario = i.id_inventario AND c.numero_contagem_liberada = $2::numeric) AS liberada,
       (SELECT count(*) FROM orvex_pcp.inventario_contagem ic
          JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario_produto = ic.id_inventario_produto
         WHERE ip.id_inventario = i.id_inventario AND coalesce(ic.numero_contagem, 1) = $2::numeric) AS caixas,
       (SELECT count(*) FROM orvex_pcp.inventario_contagem_pallet cp
          JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario_endereco = cp.id_inventario_endereco
         WHERE ie.id_inventario = i.id_inventario AND cp.numero_contagem = $2::numeric) AS pallets,
       (SELECT count(*) FROM orvex_pcp.inventario_codbar r
         WHERE r.id_inventario = i.id_inventario AND coalesce(r.numero_contagem, 1) = $2::numeric) AS leituras,
       EXISTS (SELECT 1 FROM orvex_pcp.inventario_codbar r WHERE r.id_inventario = i.id_inventario) AS tem_leituras,
       EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem ic
                 JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario_produto = ic.id_inventario_produto
                WHERE ip.id_inventario = i.id_inventario) AS tem_caixas
  FROM orvex_pcp.inventario i
  JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
  JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
 WHERE i.id_inventario = $1::numeric)",
                      {n(o.inventario), n(o.contagem)});
    const std::string inv = n(o.inventario);
    if (r.rows() == 0)
        throw Recusa("Inventário " + inv + " não cadastrado.");
    const long long situacao = r.integer(0, 0);
    if (situacao != 1)
        throw Recusa("O inventário " + inv + " não está iniciado (situação " + situacaoTexto(situacao)
                     + "). Inicie a contagem no inventário antes de usar a estação.");
    // PostgreSQL sends a boolean as the text t or f.
    if (r.text(0, 6) != "t")
        throw Recusa("A contagem " + n(o.contagem) + " do inventário " + inv + " não foi liberada.");
    const long long caixas = r.integer(0, 7), pallets = r.integer(0, 8), leituras = r.integer(0, 9);
    // One row in any of the three tables is enough to refuse. A run that stopped after committing
    // some batches therefore cannot be repeated on the same count.
    if (caixas + pallets + leituras > 0)
        throw Recusa("A contagem " + n(o.contagem) + " do inventário " + inv + " já tem registros (" + n(caixas)
                     + " caixas contadas, " + n(pallets) + " pallets, " + n(leituras)
                     + " etiquetas lidas). Use a próxima contagem liberada.");

    Cabecalho h;
    h.porEndereco = r.integer(0, 1) != 0;
    h.porPallet = r.integer(0, 2) != 0;
    h.almoxarifado = r.integer(0, 4);
    h.empresa = r.integer(0, 5);
    // An explicit mode wins over whatever the inventory's history or operation suggests; only Auto
    // looks at them.
    switch (o.modo) {
    case Modo::Contagem:
        h.etiquetas = false;
        break;
    case Modo::Etiquetas:
        h.etiquetas = true;
        break;
    case Modo::Auto:
        // A later count goes on as the earlier ones went; a new inventory reads
        // labels when its operation is a count by product, and counts boxes
        // at addresses otherwise (label return and write-off follow their
        // kind only through box counts).
        if (r.text(0, 10) == "t")
            h.etiquetas = true;
        else if (r.text(0, 11) == "t")
            h.etiquetas = false;
        else
            h.etiquetas = r.text(0, 3) == "C" && !h.porEndereco && !h.porPallet;
        break;
    }
    return h;
}

// Draws the boxes counted, missing, moved and extra from the seed. Every
// draw hashes the seed with the row's key, so the outcome depends neither on
// scan order nor on the batch size.
void planeja(Connection& c, const Options& o, const Cabecalho& h, bool pallets)
{
    const std::string semente = n(o.semente);
    // Repeatable read gives all the statements below one snapshot, so stock, addresses and extra
    // boxes agree even while other sessions write. The function and tables are created without a
    // replace or exists clause, so a connection can plan only once.
    Transaction t(c, "BEGIN ISOLATION LEVEL REPEATABLE READ");
    // Thirteen hex digits of the MD5 are 52 bits, and 4503599627370496 is 2 to the 52nd, so the
    // draw lies from 0 up to but not including 1. That keeps floor(draw * k) within 0 to k - 1.
    // The callers put a different prefix such as 'f:' or 'm:' before the key, so the draws for one
    // box in different roles do not repeat each other.
    c.exec(R"(CREATE FUNCTION pg_temp.estacao_sorteio(p_semente text, p_chave text) RETURNS double precision
LANGUAGE sql IMMUTABLE
AS $$ SELECT (('x' || substr(md5(p_semente || ':' || p_chave), 1, 13))::bit(52)::bigint / 4503599627370496.0)::double precision $$)");

    // pos numbers the addresses from 0 without gaps, which lets the later draws pick an address by
    // arithmetic. The order by address id keeps the numbering the same from run to run.
    c.exec(R"(
CREATE TEMP TABLE estacao_endereco AS
SELECT ie.id_inventario_endereco, ie.id_endereco_almoxarifado,
       (row_number() OVER (ORDER BY ie.id_endereco_almoxarifado) - 1)::int AS pos
  FROM orvex_pcp.inventario_endereco ie
  JOIN orvex_pcp.inventario i ON i.id_inventario = ie.id_inventario AND i.codigo_almoxarifado = ie.codigo_almoxarifado
 WHERE ie.id_inventario = $1::numeric)",
           {n(o.inventario)});

    // The stock the finalization compares with: the same scope it uses.
    c.exec(R"(
CREATE TEMP TABLE estacao_estoque AS
SELECT l.id_lote_entrada, l.sequencial_produto, l.numero_caixa, l.peso, l.quantidade, l.data_producao,
       l.data_validade, l.id_endereco_almoxarifado, l.id_pallet, e.pos,
       CASE WHEN $2::boolean AND l.id_pallet IS NOT NULL AND e.pos IS NOT NULL
            THEN 'P' || l.id_pallet || '@' || l.id_endereco_almoxarifado
            ELSE 'C' || l.id_lote_entrada END AS unidade
  FROM pkg_inventario.caixas_estoque($1::numeric) l
  LEFT JOIN pg_temp.estacao_endereco e ON e.id_endereco_almoxarifado = l.id_endereco_almoxarifado)",
           {n(o.inventario), booleano(pallets)});
    // Missing and extra boxes are a share of the boxes, moved ones a share of the units. When
    // pallets are counted, a pallet at an inventory address is one unit, keyed like P7@31, so its
    // boxes move together; the same pallet at two addresses makes two units. Any other box is its
    // own unit, keyed by C and its id.
    Result tot = c.exec("SELECT count(*), count(DISTINCT unidade) FROM pg_temp.estacao_estoque");
    const long long caixas = tot.integer(0, 0), unidades = tot.integer(0, 1);

    // Sorting by the draw and cutting at the limit takes an exact number of boxes, with the id
    // breaking ties. This table must come before the moved and extra ones, because a unit can move
    // only if some box of it is still present.
    c.exec(R"(
CREATE TEMP TABLE estacao_falta AS
SELECT s.id_lote_entrada
  FROM pg_temp.estacao_estoque s
 ORDER BY pg_temp.estacao_sorteio($1, 'f:' || s.id_lote_entrada), s.id_lote_entrada
 LIMIT $2::bigint)",
           {semente, n(parte(caixas, o.divergencia))});

    // A moved unit (a pallet when pallets are counted, else a box) is found
    // at another address of the inventory.
    c.exec(R"(
CREATE TEMP TABLE estacao_movida AS
SELECT u.unidade, d.id_endereco_almoxarifado AS destino
  FROM (SELECT DISTINCT s.unidade, s.pos
          FROM pg_temp.estacao_estoque s
         WHERE s.pos IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM pg_temp.estacao_falta f WHERE f.id_lote_entrada = s.id_lote_entrada)) u
 CROSS JOIN (SELECT count(*)::int AS total FROM pg_temp.estacao_endereco) t
  JOIN pg_temp.estacao_endereco d
    ON d.pos = (u.pos + 1 + floor(pg_temp.estacao_sorteio($1, 'd:' || u.unidade) * (t.total - 1))::int) % t.total
 WHERE t.total > 1 AND $3::boolean
 ORDER BY pg_temp.estacao_sorteio($1, 'm:' || u.unidade), u.unidade
 LIMIT $2::bigint)",
           {semente, n(parte(unidades, o.divergencia)), booleano(!h.etiquetas)});

    // Boxes of the company outside the inventory's stock (shipped, written
    // off, elsewhere); counting by product, only of the inventory's products,
    // since a new product would widen the stock it compares with.
    c.exec(R"(
CREATE TEMP TABLE estacao_extra AS
SELECT x.id_lote_entrada, x.sequencial_produto, x.numero_caixa, x.peso, x.quantidade, x.data_producao, x.data_validade,
       CASE WHEN t.total > 0 THEN d.id_endereco_almoxarifado
            WHEN x.codigo_almoxarifado = $4::numeric THEN x.id_endereco_almoxarifado END AS id_endereco
  FROM (SELECT l.*
          FROM orvex_pcp.lote_entrada l
          JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = l.codigo_almoxarifado
         WHERE a.codigo_empresa = $3::numeric
           AND NOT EXISTS (SELECT 1 FROM pg_temp.estacao_estoque s WHERE s.id_lote_entrada = l.id_lote_entrada)
           AND ($5::boolean OR EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                                        WHERE ip.id_inventario = $1::numeric
                                          AND ip.sequencial_produto = l.sequencial_produto))
         ORDER BY pg_temp.estacao_sorteio($2, 'x:' || l.id_lote_entrada), l.id_lote_entrada
         LIMIT $6::bigint) x
 CROSS JOIN (SELECT count(*)::int AS total FROM pg_temp.estacao_endereco) t
  LEFT JOIN pg_temp.estacao_endereco d
         ON d.pos = floor(pg_temp.estacao_sorteio($2, 'e:' || x.id_lote_entrada) * greatest(t.total, 1))::int)",
           {n(o.inventario), semente, n(h.empresa), n(h.almoxarifado), booleano(h.porEndereco),
            n(parte(caixas, o.divergencia))});

    // Counted boxes are batched by address: the rank of the address, less one, is divided by the
    // batch size as an integer. With 500, ranks 1 to 500 fall in batch 0 and rank 501 starts batch
    // 1. An address is never split, so a pallet's boxes there are written together with their
    // pallet row. Boxes without an address share the last rank.
    if (!h.etiquetas) {
        // A moved unit's destino replaces the address of its remaining boxes. It was drawn as the
        // old position plus 1 plus floor(draw * (total - 1)), modulo the total: with 5 addresses,
        // position 3 and a draw of 0.5, that is 3 + 1 + 2 = 6, giving position 1. The shift is
        // between 1 and total - 1, so it never lands on the address the unit left. Extra boxes
        // carry no pallet.
        c.exec(R"(
CREATE TEMP TABLE estacao_caixa AS
SELECT c.*, e.id_inventario_endereco,
       (dense_rank() OVER (ORDER BY c.id_endereco NULLS LAST) - 1) / $2::int AS lote
  FROM (SELECT s.id_lote_entrada, s.sequencial_produto, s.numero_caixa, s.peso, s.data_producao, s.data_validade,
               coalesce(m.destino, s.id_endereco_almoxarifado) AS id_endereco,
               CASE WHEN $1::boolean THEN s.id_pallet END AS id_pallet,
               CASE WHEN m.unidade IS NULL THEN 'N' ELSE 'M' END AS tipo
          FROM pg_temp.estacao_estoque s
          LEFT JOIN pg_temp.estacao_movida m ON m.unidade = s.unidade
         WHERE NOT EXISTS (SELECT 1 FROM pg_temp.estacao_falta f WHERE f.id_lote_entrada = s.id_lote_entrada)
        UNION ALL
        SELECT x.id_lote_entrada, x.sequencial_produto, x.numero_caixa, x.peso, x.data_producao, x.data_validade,
               x.id_endereco, NULL::numeric, 'X'
          FROM pg_temp.estacao_extra x) c
  LEFT JOIN pg_temp.estacao_endereco e ON e.id_endereco_almoxarifado = c.id_endereco)",
               {booleano(pallets), n(o.lote)});
    } else {
        // EAN codes of the inventory's products sold by weight, which the
        // closing lists apart (the label, not the EAN, names the box).
        c.exec(R"(
CREATE TEMP TABLE estacao_ean AS
SELECT (row_number() OVER (ORDER BY ip.sequencial_produto) - 1)::int AS pos, ip.sequencial_produto,
       min(ean.codigo_ean) AS codigo_ean
  FROM orvex_pcp.inventario_produto ip
  JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto AND p.codigo_unidade_medida IN ('KG', 'LT')
  JOIN orvex_ven.produto_ean ean ON ean.codigo_empresa = $2::numeric AND ean.sequencial_produto = ip.sequencial_produto
 WHERE ip.id_inventario = $1::numeric
 GROUP BY ip.sequencial_produto)",
               {n(o.inventario), n(h.empresa)});
        // Reads that name no box: unknown codes and, every second one when
        // there is such a product, an EAN code of a product sold by weight.
        c.exec(R"(
CREATE TEMP TABLE estacao_leitura AS
SELECT r.*, (row_number() OVER (ORDER BY r.grupo, r.chave) - 1) / $3::int AS lote
  FROM (SELECT 1 AS grupo, s.id_lote_entrada AS chave, s.numero_caixa::text AS codbar, s.sequencial_produto,
               s.quantidade, s.peso, 'ETIQUETA'::text AS modo, 'N'::text AS tipo
          FROM pg_temp.estacao_estoque s
         WHERE NOT EXISTS (SELECT 1 FROM pg_temp.estacao_falta f WHERE f.id_lote_entrada = s.id_lote_entrada)
        UNION ALL
        SELECT 1, x.id_lote_entrada, x.numero_caixa::text, x.sequencial_produto, x.quantidade, x.peso, 'ETIQUETA', 'X'
          FROM pg_temp.estacao_extra x
        UNION ALL
        SELECT 2, g.n,
               coalesce(p.codigo_ean,
                        '999' || lpad(floor(pg_temp.estacao_sorteio($1, 'u:' || g.n) * 1000000000)::bigint::text, 9, '0')),
               p.sequencial_produto, 1, 0,
               CASE WHEN p.codigo_ean IS NULL THEN 'ETIQUETA' ELSE 'EAN' END,
               CASE WHEN p.codigo_ean IS NULL THEN 'U' ELSE 'E' END
          FROM generate_series(1, $2::int) g(n)
         CROSS JOIN (SELECT count(*)::int AS total FROM pg_temp.estacao_ean) t
          LEFT JOIN pg_temp.estacao_ean p
                 ON g.n % 2 = 0
                AND p.pos = floor(pg_temp.estacao_sorteio($1, 'n:' || g.n) * greatest(t.total, 1))::int) r)",
               {semente, n(parte(caixas, o.divergencia)), n(o.lote)});
    }
    // The temporary tables outlive this commit and feed the batches. Ending the transaction also
    // drops the snapshot, so the batches see the inventory's current status.
    t.commit();
}

// Must run first in a batch's transaction, before its inserts. gravados is the index of the
// current batch, which equals the number already committed: a stop at index 3 of 10 reports 3 of
// 10. Those earlier batches stay in the database.
void confereSituacao(Connection& c, const Options& o, long long gravados, long long lotes)
{
    // Holds the header against a finish until this batch commits; a finish
    // that came first makes the station stop.
    Result r = c.exec("SELECT situacao FROM orvex_pcp.inventario WHERE id_inventario = $1::numeric FOR SHARE",
                      {n(o.inventario)});
    if (r.rows() == 0 || r.integer(0, 0) != 1)
        throw Recusa("O inventário " + n(o.inventario) + " deixou de estar iniciado durante a gravação: " + n(gravados)
                     + " de " + n(lotes) + " lotes gravados.");
}

// Writes the batches 0 to lotes - 1 of estacao_caixa, each in its own transaction; with lotes at 0
// nothing is written. In a batch the product rows come first, since the box insert joins to them
// and would silently leave out a box whose product had none. ON CONFLICT covers a product row
// added by another session after the NOT EXISTS test.
void gravaCaixas(Connection& c, const Options& o, long long lotes)
{
    for (long long b = 0; b < lotes; ++b) {
        Transaction t(c);
        confereSituacao(c, o, b, lotes);
        // Every count names a product row of the inventory; an address
        // inventory gets the rows of the products found at its addresses.
        c.exec(R"(
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
SELECT nextval('orvex_pcp.sq_inventario_produto'), $1::numeric, s.sequencial_produto
  FROM (SELECT DISTINCT c.sequencial_produto
          FROM pg_temp.estacao_caixa c
         WHERE c.lote = $2::bigint
           AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                            WHERE ip.id_inventario = $1::numeric AND ip.sequencial_produto = c.sequencial_produto)
         ORDER BY 1) s
ON CONFLICT (id_inventario, sequencial_produto) DO NOTHING)",
               {n(o.inventario), n(b)});
        // One statement inserts the pallet rows and uses their returned ids to link the boxes. A
        // pallet at an address becomes one row with its box count, summed weight and earliest
        // dates. The left join keeps boxes that have no pallet, or whose address is not in the
        // inventory, with a null link.
        c.exec(R"(
WITH pallet AS (
    INSERT INTO orvex_pcp.inventario_contagem_pallet (id_inventario_endereco, numero_contagem, id_pallet, volume, peso,
                                                      data_producao, data_validade, maquina_criacao)
    SELECT c.id_inventario_endereco, $3::numeric, c.id_pallet, count(*), sum(c.peso),
           min(c.data_producao), min(c.data_validade), $4
      FROM pg_temp.estacao_caixa c
     WHERE c.lote = $2::bigint AND c.id_pallet IS NOT NULL AND c.id_inventario_endereco IS NOT NULL
     GROUP BY c.id_inventario_endereco, c.id_pallet
     ORDER BY c.id_inventario_endereco, c.id_pallet
 RETURNING id_inventario_contagem_pallet, id_inventario_endereco, id_pallet)
INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem,
                                           id_endereco_almoxarifado, id_pallet, id_inventario_contagem_pallet,
                                           maquina_criacao, leitura)
SELECT ip.id_inventario_produto, c.id_lote_entrada, $3::numeric, c.id_endereco, c.id_pallet,
       p.id_inventario_contagem_pallet, $4, c.numero_caixa::text
  FROM pg_temp.estacao_caixa c
  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = $1::numeric AND ip.sequencial_produto = c.sequencial_produto
  LEFT JOIN pallet p ON p.id_inventario_endereco = c.id_inventario_endereco AND p.id_pallet = c.id_pallet
 WHERE c.lote = $2::bigint
 ORDER BY c.id_endereco, c.id_pallet, c.id_lote_entrada)",
               {n(o.inventario), n(b), n(o.contagem), o.maquina});
        // Committing releases the shared lock on the header, so a finish that was waiting may go
        // through here; the next batch then meets the new status and stops.
        t.commit();
    }
}

// Reads are batched by row rather than by address: 1200 reads with a size of 500 make batches of
// 500, 500 and 200. Box labels are numbered first, so the reads that name no box fall at the end.
// Unknown codes are stored with a null product, and no product rows are added.
void gravaLeituras(Connection& c, const Options& o, long long lotes)
{
    for (long long b = 0; b < lotes; ++b) {
        Transaction t(c);
        confereSituacao(c, o, b, lotes);
        c.exec(R"(
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem,
                                         maquina_leitura, modo_leitura)
SELECT $1::numeric, r.codbar, r.sequencial_produto, r.quantidade, r.peso, $3::numeric, $4, r.modo
  FROM pg_temp.estacao_leitura r
 WHERE r.lote = $2::bigint
 ORDER BY r.grupo, r.chave)",
               {n(o.inventario), n(b), n(o.contagem), o.maquina});
        t.commit();
    }
}

} // namespace

Resumo executa(Connection& c, const Options& o)
{
    // The false argument makes the setting last for the session instead of a single transaction,
    // so it covers the planning and all batches.
    c.exec("SELECT set_config('application_name', 'inventario-contagem', false)");
    const Cabecalho h = confere(c, o);
    // Either the option or the operation turns pallet counting on, but reading labels turns it
    // off.
    const bool pallets = !h.etiquetas && (o.pallets || h.porPallet);
    planeja(c, o, h, pallets);

    Resumo r;
    r.inventario = o.inventario;
    r.contagem = o.contagem;
    r.etiquetas = h.etiquetas;
    r.pallets = pallets;
    r.faltando = c.exec("SELECT count(*) FROM pg_temp.estacao_falta").integer(0, 0);
    if (!h.etiquetas) {
        // Concatenating a null pallet or inventory address gives null, which count(DISTINCT)
        // skips, so the third figure matches the pallet rows that will be inserted. Batches are
        // numbered from 0, hence max + 1; an empty plan gives null, turned into 0 batches.
        Result s = c.exec(R"(
SELECT count(*), count(DISTINCT id_endereco),
       count(DISTINCT id_inventario_endereco::text || ':' || id_pallet::text),
       count(*) FILTER (WHERE tipo = 'M'), count(*) FILTER (WHERE tipo = 'X'), coalesce(max(lote) + 1, 0)
  FROM pg_temp.estacao_caixa)");
        r.linhas = s.integer(0, 0);
        r.enderecos = s.integer(0, 1);
        r.palletsContados = s.integer(0, 2);
        r.outroEndereco = s.integer(0, 3);
        r.aMais = s.integer(0, 4);
        r.lotes = s.integer(0, 5);
        // The figures above describe the plan, so they hold only if this call returns. A Recusa
        // thrown by a batch leaves executa without any summary.
        gravaCaixas(c, o, r.lotes);
    } else {
        // Type N, an ordinary stock label, has no figure of its own and appears only in the total.
        Result s = c.exec(R"(
SELECT count(*), count(*) FILTER (WHERE tipo = 'X'), count(*) FILTER (WHERE tipo = 'U'),
       count(*) FILTER (WHERE tipo = 'E'), coalesce(max(lote) + 1, 0)
  FROM pg_temp.estacao_leitura)");
        r.linhas = s.integer(0, 0);
        r.aMais = s.integer(0, 1);
        r.desconhecidos = s.integer(0, 2);
        r.ean = s.integer(0, 3);
        r.lotes = s.integer(0, 4);
        gravaLeituras(c, o, r.lotes);
    }
    return r;
}

// Addresses are left out when no box has one, and pallets when they were not counted. The closing
// text is singular only for exactly one batch, so zero takes the plural.
std::string textoResumo(const Resumo& r)
{
    std::string s = "Inventário " + n(r.inventario) + ", contagem " + n(r.contagem) + ": ";
    if (!r.etiquetas) {
        s += n(r.linhas) + " caixas contadas";
        if (r.enderecos > 0)
            s += " em " + n(r.enderecos) + " endereços";
        if (r.pallets)
            s += ", " + n(r.palletsContados) + " pallets";
        s += "; divergência: " + n(r.faltando) + " faltando, " + n(r.outroEndereco) + " em outro endereço, "
            + n(r.aMais) + " a mais";
    } else {
        s += n(r.linhas) + " etiquetas lidas (" + n(r.desconhecidos) + " códigos desconhecidos, " + n(r.ean)
            + " EAN de produto a peso); divergência: " + n(r.faltando) + " faltando, " + n(r.aMais) + " a mais";
    }
    s += "; " + n(r.lotes) + (r.lotes == 1 ? " lote gravado." : " lotes gravados.");
    return s;
}

} // namespace estacao
