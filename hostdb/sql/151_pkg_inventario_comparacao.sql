-- pkg_inventario, the closing comparison: what the stock holds against what a
-- count found, one row per box, which the closing screens show and mark.
--
-- What it guarantees (hostdb/README.md, "Stock model"):
-- - both sides come from the same scope as the finalization's
--   (caixas_estoque, caixas_contadas), so the lines shown are the boxes a
--   finish would consider, plus one line per count row that names no box;
-- - a count row naming a place of another storeroom shows that storeroom
--   (codigo_almoxarifado_contagem): a critique, which no finish or
--   re-addressing acts on;
-- - refilling brings the previous rows up to date and keeps their marks
--   (atualizar_conforme_contagem, reenderecar), one fill of an inventory at a
--   time, so another desktop's opening loses none.

-- The comparison lines of an inventory's count, as the fill writes them (the
-- columns of orvex_pcp.temp_contagem_endereco_pallet that come from the stock
-- and the count): one per box of the stock scope (caixas_estoque) or found by
-- the count (caixas_contadas), with both sides, then one per count row that
-- names no box. Volumes are boxes (1 each); a missing side has volume and
-- weight 0. A count that names a place (address, else pallet) of another
-- storeroom than the inventory's (p_codigo_almoxarifado) gets that storeroom
-- in codigo_almoxarifado_contagem.
CREATE OR REPLACE FUNCTION pkg_inventario.linhas_comparacao(p_id_inventario numeric, p_numero_contagem numeric,
                                                     p_codigo_almoxarifado numeric)
    RETURNS TABLE (id_inventario_produto         numeric,
                   sequencial_produto            numeric,
                   id_lote_entrada               numeric,
                   id_end_almoxarifado_estoque   numeric,
                   id_camara_estoque             numeric,
                   id_pallet_estoque             numeric,
                   volume_estoque                numeric,
                   peso_estoque                  numeric,
                   id_end_almoxarifado_contagem  numeric,
                   id_camara_contagem            numeric,
                   id_pallet_contagem            numeric,
                   volume_contagem               numeric,
                   peso_contagem                 numeric,
                   id_inventario_contagem_pallet numeric,
                   volume_contagem_pallet        numeric,
                   peso_contagem_pallet          numeric,
                   data_criacao                  timestamp,
                   usuario_criacao               varchar,
                   data_producao                 date,
                   data_validade                 date,
                   data_producao_contagem_pallet date,
                   data_validade_contagem_pallet date,
                   codigo_almoxarifado_contagem  numeric)
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce(c.id_inventario_produto, ip.id_inventario_produto) AS id_inventario_produto,
           l.sequencial_produto, l.id_lote_entrada,
           e.id_endereco_almoxarifado AS id_end_almoxarifado_estoque, ee.id_camara AS id_camara_estoque,
           e.id_pallet AS id_pallet_estoque,
           CASE WHEN e.id_lote_entrada IS NULL THEN 0 ELSE 1 END AS volume_estoque,
           coalesce(e.peso, 0) AS peso_estoque,
           c.id_endereco_almoxarifado AS id_end_almoxarifado_contagem, ec.id_camara AS id_camara_contagem,
           c.id_pallet AS id_pallet_contagem,
           CASE WHEN c.id_lote_entrada IS NULL THEN 0 ELSE 1 END AS volume_contagem,
           CASE WHEN c.id_lote_entrada IS NULL THEN 0 ELSE l.peso END AS peso_contagem,
           c.id_inventario_contagem_pallet, cp.volume AS volume_contagem_pallet,
           cp.peso AS peso_contagem_pallet, c.data_criacao, c.usuario_criacao, l.data_producao,
           l.data_validade, cp.data_producao AS data_producao_contagem_pallet,
           cp.data_validade AS data_validade_contagem_pallet,
           CASE WHEN ec.codigo_almoxarifado <> p_codigo_almoxarifado THEN ec.codigo_almoxarifado
                WHEN pcc.codigo_almoxarifado <> p_codigo_almoxarifado THEN pcc.codigo_almoxarifado
           END AS codigo_almoxarifado_contagem
      FROM pkg_inventario.caixas_estoque(p_id_inventario) e
      FULL JOIN pkg_inventario.caixas_contadas(p_id_inventario, p_numero_contagem) c
             ON c.id_lote_entrada = e.id_lote_entrada
      -- the box of a counted box outside the stock scope (few), by key; a box of
      -- the scope is the stock side's row
      LEFT JOIN LATERAL (
            SELECT x.id_lote_entrada, x.sequencial_produto, x.peso, x.data_producao, x.data_validade
              FROM orvex_pcp.lote_entrada x
             WHERE e.id_lote_entrada IS NULL AND x.id_lote_entrada = c.id_lote_entrada
            OFFSET 0) f ON true
      CROSS JOIN LATERAL (
            SELECT coalesce(e.id_lote_entrada, f.id_lote_entrada) AS id_lote_entrada,
                   coalesce(e.sequencial_produto, f.sequencial_produto) AS sequencial_produto,
                   coalesce(e.peso, f.peso) AS peso,
                   coalesce(e.data_producao, f.data_producao) AS data_producao,
                   coalesce(e.data_validade, f.data_validade) AS data_validade) l
      LEFT JOIN orvex_mat.endereco_almoxarifado ee
             ON ee.id_endereco_almoxarifado = e.id_endereco_almoxarifado
      LEFT JOIN orvex_mat.endereco_almoxarifado ec
             ON ec.id_endereco_almoxarifado = c.id_endereco_almoxarifado
      LEFT JOIN orvex_pcp.inventario_contagem_pallet cp
             ON cp.id_inventario_contagem_pallet = c.id_inventario_contagem_pallet
      LEFT JOIN orvex_pcp.pallet pcc ON pcc.id_pallet = c.id_pallet
      LEFT JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = p_id_inventario
                                               AND ip.sequencial_produto = l.sequencial_produto
     -- as a join with the boxes would: only boxes that exist
     WHERE l.id_lote_entrada IS NOT NULL
    UNION ALL
    SELECT ip.id_inventario_produto, ip.sequencial_produto, NULL::numeric AS id_lote_entrada,
           NULL::numeric AS id_end_almoxarifado_estoque, NULL::numeric AS id_camara_estoque,
           NULL::numeric AS id_pallet_estoque, 0 AS volume_estoque, 0 AS peso_estoque,
           coalesce(ic.id_endereco_almoxarifado, ie.id_endereco_almoxarifado) AS id_end_almoxarifado_contagem,
           e.id_camara AS id_camara_contagem, coalesce(ic.id_pallet, cp.id_pallet) AS id_pallet_contagem,
           1 AS volume_contagem, 0 AS peso_contagem, ic.id_inventario_contagem_pallet,
           cp.volume AS volume_contagem_pallet, cp.peso AS peso_contagem_pallet,
           coalesce(cp.data_criacao, ic.data_criacao) AS data_criacao,
           coalesce(cp.usuario_criacao, ic.usuario_criacao) AS usuario_criacao,
           NULL::date AS data_producao, NULL::date AS data_validade,
           cp.data_producao AS data_producao_contagem_pallet,
           cp.data_validade AS data_validade_contagem_pallet,
           CASE WHEN e.codigo_almoxarifado <> p_codigo_almoxarifado THEN e.codigo_almoxarifado
                WHEN pl.codigo_almoxarifado <> p_codigo_almoxarifado THEN pl.codigo_almoxarifado
           END AS codigo_almoxarifado_contagem
      FROM orvex_pcp.inventario_produto ip
      JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
      LEFT JOIN orvex_pcp.inventario_contagem_pallet cp
             ON cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet
      LEFT JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario_endereco = cp.id_inventario_endereco
      LEFT JOIN orvex_mat.endereco_almoxarifado e
             ON e.id_endereco_almoxarifado = coalesce(ic.id_endereco_almoxarifado, ie.id_endereco_almoxarifado)
      LEFT JOIN orvex_pcp.pallet pl ON pl.id_pallet = coalesce(ic.id_pallet, cp.id_pallet)
     WHERE ip.id_inventario = p_id_inventario
       AND (ic.numero_contagem = p_numero_contagem OR (ic.numero_contagem IS NULL AND p_numero_contagem = 1))
       AND ic.id_lote_entrada IS NULL
$$;

-- Refills orvex_pcp.temp_contagem_endereco_pallet for the inventory and count
-- with its lines (linhas_comparacao). The storeroom of a count
-- made in another one (codigo_almoxarifado_contagem) is a critique, as the
-- finalization leaves such a box where the stock has it.
--
-- A first opening inserts the lines. Later the rows of the previous fill are
-- brought up to date rather than replaced:
-- a box's row (one per box in every fill: both scopes give a box once) is
-- rewritten only when one of its values changed, a box no longer on either
-- side loses its row, a new one gets a row. Reopening a closing over an
-- unchanged count therefore writes nothing, and a mark another desktop sets
-- meanwhile stays. Marks start at 0; a box's row keeps its marks while its
-- product and count side (count pallet, address, pallet) stay the same, and
-- a count row that names no box takes those of the previous rows with the
-- same product and count side.
CREATE OR REPLACE FUNCTION pkg_inventario.gera_temp_contagem_endereco(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    -- both sides and the previous rows hashed in memory (about 100 MB each at
    -- a million boxes), not through temporary files
    SET work_mem = '128MB'
AS $$
DECLARE
    v_inv       record;
    v_contagem  numeric := coalesce(p_numero_contagem, 1);
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'L', '{1,2}',
                                       'comparar a contagem com o estoque');

    -- One fill of an inventory at a time.
    PERFORM pg_advisory_xact_lock(827302, p_id_inventario::int);

    -- A first opening (no rows of this count yet) writes the lines as they
    -- come: pairing them with previous rows that are not there cost 5 of the
    -- statement's 40 s at a million boxes.
    IF NOT EXISTS (SELECT 1 FROM orvex_pcp.temp_contagem_endereco_pallet t
                    WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = v_contagem) THEN
        INSERT INTO orvex_pcp.temp_contagem_endereco_pallet
               (id_inventario, numero_contagem, codigo_almoxarifado, realizar_contagem_pallet,
                realizar_contagem_endereco, id_inventario_produto, sequencial_produto, id_lote_entrada,
                id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque, volume_estoque, peso_estoque,
                id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem, volume_contagem, peso_contagem,
                id_inventario_contagem_pallet, volume_contagem_pallet, peso_contagem_pallet, data_criacao,
                usuario_criacao, data_producao, data_validade, data_producao_contagem_pallet,
                data_validade_contagem_pallet, codigo_almoxarifado_contagem)
        SELECT p_id_inventario, v_contagem, v_inv.codigo_almoxarifado, v_inv.realizar_contagem_pallet,
               v_inv.realizar_contagem_endereco, n.*
          FROM pkg_inventario.linhas_comparacao(p_id_inventario, v_contagem, v_inv.codigo_almoxarifado) n;
        RETURN;
    END IF;

    -- The source pairs each box's new line with its previous row (nova =
    -- false: a previous row with no line any more, to go); the count rows
    -- that name no box always come as new lines, and their previous rows go.
    MERGE INTO orvex_pcp.temp_contagem_endereco_pallet t
    USING (
        WITH antiga AS (
            SELECT o.id_temp_contagem_endereco_pallet AS id, o.id_lote_entrada
              FROM orvex_pcp.temp_contagem_endereco_pallet o
             WHERE o.id_inventario = p_id_inventario AND o.numero_contagem = v_contagem),
        marca AS (
            SELECT o.sequencial_produto, coalesce(o.id_inventario_contagem_pallet, -1) AS contagem_pallet,
                   coalesce(o.id_end_almoxarifado_contagem, -1) AS endereco, coalesce(o.id_pallet_contagem, -1) AS pallet,
                   max(o.atualizar_conforme_contagem) AS atualizar, max(o.reenderecar) AS reenderecar
              FROM orvex_pcp.temp_contagem_endereco_pallet o
             WHERE o.id_inventario = p_id_inventario AND o.numero_contagem = v_contagem
               AND o.id_lote_entrada IS NULL AND (o.atualizar_conforme_contagem <> 0 OR o.reenderecar <> 0)
             GROUP BY 1, 2, 3, 4)
        SELECT a.id AS id_antiga, n.sequencial_produto IS NOT NULL AS nova, n.id_inventario_produto,
               n.sequencial_produto, n.id_lote_entrada, n.id_end_almoxarifado_estoque, n.id_camara_estoque,
               n.id_pallet_estoque, n.volume_estoque, n.peso_estoque, n.id_end_almoxarifado_contagem,
               n.id_camara_contagem, n.id_pallet_contagem, n.volume_contagem, n.peso_contagem,
               n.id_inventario_contagem_pallet, n.volume_contagem_pallet, n.peso_contagem_pallet, n.data_criacao,
               n.usuario_criacao, n.data_producao, n.data_validade, n.data_producao_contagem_pallet,
               n.data_validade_contagem_pallet, n.codigo_almoxarifado_contagem,
               coalesce(m.atualizar, 0) AS atualizar, coalesce(m.reenderecar, 0) AS reenderecar
          FROM pkg_inventario.linhas_comparacao(p_id_inventario, v_contagem, v_inv.codigo_almoxarifado) n
          -- a box's line with its previous row (a line that names no box has
          -- none: the previous ones go)
          FULL JOIN antiga a ON a.id_lote_entrada = n.id_lote_entrada
          -- a line that names no box: the marks of the previous ones with the
          -- same product and count side
          LEFT JOIN marca m
                 ON n.id_lote_entrada IS NULL
                AND m.sequencial_produto = n.sequencial_produto
                AND m.contagem_pallet = coalesce(n.id_inventario_contagem_pallet, -1)
                AND m.endereco = coalesce(n.id_end_almoxarifado_contagem, -1)
                AND m.pallet = coalesce(n.id_pallet_contagem, -1)
    ) s
    ON t.id_temp_contagem_endereco_pallet = s.id_antiga
    WHEN MATCHED AND NOT s.nova THEN
        DELETE
    WHEN MATCHED AND (t.id_inventario_produto, t.sequencial_produto, t.codigo_almoxarifado,
                      t.id_end_almoxarifado_estoque, t.id_camara_estoque, t.id_pallet_estoque, t.volume_estoque,
                      t.peso_estoque, t.id_end_almoxarifado_contagem, t.id_camara_contagem, t.id_pallet_contagem,
                      t.volume_contagem, t.peso_contagem, t.id_inventario_contagem_pallet, t.volume_contagem_pallet,
                      t.peso_contagem_pallet, t.data_criacao, t.usuario_criacao, t.data_producao, t.data_validade,
                      t.data_producao_contagem_pallet, t.data_validade_contagem_pallet, t.realizar_contagem_pallet,
                      t.realizar_contagem_endereco, t.codigo_almoxarifado_contagem)
                     IS DISTINCT FROM
                     (s.id_inventario_produto, s.sequencial_produto, v_inv.codigo_almoxarifado,
                      s.id_end_almoxarifado_estoque, s.id_camara_estoque, s.id_pallet_estoque, s.volume_estoque,
                      s.peso_estoque, s.id_end_almoxarifado_contagem, s.id_camara_contagem, s.id_pallet_contagem,
                      s.volume_contagem, s.peso_contagem, s.id_inventario_contagem_pallet, s.volume_contagem_pallet,
                      s.peso_contagem_pallet, s.data_criacao, s.usuario_criacao, s.data_producao, s.data_validade,
                      s.data_producao_contagem_pallet, s.data_validade_contagem_pallet, v_inv.realizar_contagem_pallet,
                      v_inv.realizar_contagem_endereco, s.codigo_almoxarifado_contagem) THEN
        UPDATE SET id_inventario_produto = s.id_inventario_produto, sequencial_produto = s.sequencial_produto,
                   codigo_almoxarifado = v_inv.codigo_almoxarifado,
                   id_end_almoxarifado_estoque = s.id_end_almoxarifado_estoque,
                   id_camara_estoque = s.id_camara_estoque, id_pallet_estoque = s.id_pallet_estoque,
                   volume_estoque = s.volume_estoque, peso_estoque = s.peso_estoque,
                   id_end_almoxarifado_contagem = s.id_end_almoxarifado_contagem,
                   id_camara_contagem = s.id_camara_contagem, id_pallet_contagem = s.id_pallet_contagem,
                   volume_contagem = s.volume_contagem, peso_contagem = s.peso_contagem,
                   id_inventario_contagem_pallet = s.id_inventario_contagem_pallet,
                   volume_contagem_pallet = s.volume_contagem_pallet, peso_contagem_pallet = s.peso_contagem_pallet,
                   data_criacao = s.data_criacao, usuario_criacao = s.usuario_criacao,
                   data_producao = s.data_producao, data_validade = s.data_validade,
                   data_producao_contagem_pallet = s.data_producao_contagem_pallet,
                   data_validade_contagem_pallet = s.data_validade_contagem_pallet,
                   realizar_contagem_pallet = v_inv.realizar_contagem_pallet,
                   realizar_contagem_endereco = v_inv.realizar_contagem_endereco,
                   codigo_almoxarifado_contagem = s.codigo_almoxarifado_contagem,
                   -- what was marked was this product counted there
                   atualizar_conforme_contagem =
                       CASE WHEN (t.sequencial_produto, t.id_inventario_contagem_pallet, t.id_end_almoxarifado_contagem,
                                  t.id_pallet_contagem)
                                 IS NOT DISTINCT FROM
                                 (s.sequencial_produto, s.id_inventario_contagem_pallet, s.id_end_almoxarifado_contagem,
                                  s.id_pallet_contagem)
                            THEN t.atualizar_conforme_contagem ELSE 0 END,
                   reenderecar =
                       CASE WHEN (t.sequencial_produto, t.id_inventario_contagem_pallet, t.id_end_almoxarifado_contagem,
                                  t.id_pallet_contagem)
                                 IS NOT DISTINCT FROM
                                 (s.sequencial_produto, s.id_inventario_contagem_pallet, s.id_end_almoxarifado_contagem,
                                  s.id_pallet_contagem)
                            THEN t.reenderecar ELSE 0 END
    WHEN NOT MATCHED AND s.nova THEN
        INSERT (id_inventario, numero_contagem, id_inventario_produto, sequencial_produto, codigo_almoxarifado,
                id_lote_entrada, id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque,
                volume_estoque, peso_estoque, id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem,
                volume_contagem, peso_contagem, id_inventario_contagem_pallet, volume_contagem_pallet,
                peso_contagem_pallet, data_criacao, usuario_criacao, data_producao, data_validade,
                data_producao_contagem_pallet, data_validade_contagem_pallet, realizar_contagem_pallet,
                realizar_contagem_endereco, atualizar_conforme_contagem, reenderecar, codigo_almoxarifado_contagem)
        VALUES (p_id_inventario, v_contagem, s.id_inventario_produto, s.sequencial_produto, v_inv.codigo_almoxarifado,
                s.id_lote_entrada, s.id_end_almoxarifado_estoque, s.id_camara_estoque, s.id_pallet_estoque,
                s.volume_estoque, s.peso_estoque, s.id_end_almoxarifado_contagem, s.id_camara_contagem,
                s.id_pallet_contagem, s.volume_contagem, s.peso_contagem, s.id_inventario_contagem_pallet,
                s.volume_contagem_pallet, s.peso_contagem_pallet, s.data_criacao, s.usuario_criacao, s.data_producao,
                s.data_validade, s.data_producao_contagem_pallet, s.data_validade_contagem_pallet,
                v_inv.realizar_contagem_pallet, v_inv.realizar_contagem_endereco, s.atualizar, s.reenderecar,
                s.codigo_almoxarifado_contagem);
END
$$;
