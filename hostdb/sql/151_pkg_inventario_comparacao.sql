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
-- - refilling keeps the marks (atualizar_conforme_contagem, reenderecar) of
--   the rows it replaces, one fill of an inventory at a time, so another
--   desktop's opening loses none.

-- Refills orvex_pcp.temp_contagem_endereco_pallet for the inventory and count:
-- one row per box of the stock scope (caixas_estoque) or found by the count
-- (caixas_contadas), with both sides, plus one row per count row that names
-- no box. Volumes are boxes (1 each); a missing side has volume and weight 0.
-- Marks start at 0, except those kept from the rows replaced. A count that names a place (address, else pallet) of
-- another storeroom than the inventory's gets that storeroom in
-- codigo_almoxarifado_contagem: a critique, as the finalization leaves such a
-- box where the stock has it.
CREATE OR REPLACE FUNCTION pkg_inventario.gera_temp_contagem_endereco(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    -- both sides and the marks kept, hashed and sorted in memory (about 100 MB
    -- each at a million boxes), not through temporary files
    SET work_mem = '128MB'
AS $$
DECLARE
    v_inv       record;
    v_contagem  numeric := coalesce(p_numero_contagem, 1);
    v_antigas   numeric;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'L', '{1,2}',
                                       'comparar a contagem com o estoque');

    -- One fill of an inventory at a time; the rows it replaces are those up to
    -- v_antigas (the key comes from a sequence), and their marks carry over
    -- to the new rows of the same box or count row, so that another
    -- desktop's opening loses none.
    PERFORM pg_advisory_xact_lock(827302, p_id_inventario::int);
    SELECT coalesce(max(t.id_temp_contagem_endereco_pallet), 0) INTO v_antigas
      FROM orvex_pcp.temp_contagem_endereco_pallet t
     WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = v_contagem;

    -- One insert: the boxes of both sides, then the count rows that name no
    -- box, each with the marks of the row it replaces (the rows of the
    -- inventory and count this statement finds are the old ones).
    INSERT INTO orvex_pcp.temp_contagem_endereco_pallet
           (id_inventario, numero_contagem, id_inventario_produto, sequencial_produto, codigo_almoxarifado,
            id_lote_entrada, id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque,
            volume_estoque, peso_estoque, id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem,
            volume_contagem, peso_contagem, id_inventario_contagem_pallet, volume_contagem_pallet,
            peso_contagem_pallet, data_criacao, usuario_criacao, data_producao, data_validade,
            data_producao_contagem_pallet, data_validade_contagem_pallet, realizar_contagem_pallet,
            realizar_contagem_endereco, atualizar_conforme_contagem, reenderecar, codigo_almoxarifado_contagem)
    WITH marca AS (
        SELECT coalesce(o.id_lote_entrada, -1) AS lote, o.sequencial_produto,
               coalesce(o.id_inventario_contagem_pallet, -1) AS contagem_pallet,
               coalesce(o.id_end_almoxarifado_contagem, -1) AS endereco, coalesce(o.id_pallet_contagem, -1) AS pallet,
               max(o.atualizar_conforme_contagem) AS atualizar, max(o.reenderecar) AS reenderecar
          FROM orvex_pcp.temp_contagem_endereco_pallet o
         WHERE o.id_inventario = p_id_inventario AND o.numero_contagem = v_contagem
           AND (o.atualizar_conforme_contagem <> 0 OR o.reenderecar <> 0)
         GROUP BY 1, 2, 3, 4, 5),
    linha AS (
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
               c.id_inventario_contagem_pallet, cp.volume AS volume_contagem_pallet, cp.peso AS peso_contagem_pallet,
               c.data_criacao, c.usuario_criacao, l.data_producao, l.data_validade,
               cp.data_producao AS data_producao_contagem_pallet, cp.data_validade AS data_validade_contagem_pallet,
               CASE WHEN ec.codigo_almoxarifado <> v_inv.codigo_almoxarifado THEN ec.codigo_almoxarifado
                    WHEN pcc.codigo_almoxarifado <> v_inv.codigo_almoxarifado THEN pcc.codigo_almoxarifado
               END AS codigo_almoxarifado_contagem
          FROM pkg_inventario.caixas_estoque(p_id_inventario) e
          FULL JOIN pkg_inventario.caixas_contadas(p_id_inventario, v_contagem) c
                 ON c.id_lote_entrada = e.id_lote_entrada
          JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = coalesce(e.id_lote_entrada, c.id_lote_entrada)
          LEFT JOIN orvex_mat.endereco_almoxarifado ee ON ee.id_endereco_almoxarifado = e.id_endereco_almoxarifado
          LEFT JOIN orvex_mat.endereco_almoxarifado ec ON ec.id_endereco_almoxarifado = c.id_endereco_almoxarifado
          LEFT JOIN orvex_pcp.inventario_contagem_pallet cp
                 ON cp.id_inventario_contagem_pallet = c.id_inventario_contagem_pallet
          LEFT JOIN orvex_pcp.pallet pcc ON pcc.id_pallet = c.id_pallet
          LEFT JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = p_id_inventario
                                                   AND ip.sequencial_produto = l.sequencial_produto
        UNION ALL
        -- count rows that name no box
        SELECT ip.id_inventario_produto, ip.sequencial_produto, NULL, NULL, NULL, NULL, 0, 0,
               coalesce(ic.id_endereco_almoxarifado, ie.id_endereco_almoxarifado), e.id_camara,
               coalesce(ic.id_pallet, cp.id_pallet), 1, 0, ic.id_inventario_contagem_pallet, cp.volume, cp.peso,
               coalesce(cp.data_criacao, ic.data_criacao), coalesce(cp.usuario_criacao, ic.usuario_criacao), NULL, NULL,
               cp.data_producao, cp.data_validade,
               CASE WHEN e.codigo_almoxarifado <> v_inv.codigo_almoxarifado THEN e.codigo_almoxarifado
                    WHEN pl.codigo_almoxarifado <> v_inv.codigo_almoxarifado THEN pl.codigo_almoxarifado END
          FROM orvex_pcp.inventario_produto ip
          JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
          LEFT JOIN orvex_pcp.inventario_contagem_pallet cp
                 ON cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet
          LEFT JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario_endereco = cp.id_inventario_endereco
          LEFT JOIN orvex_mat.endereco_almoxarifado e
                 ON e.id_endereco_almoxarifado = coalesce(ic.id_endereco_almoxarifado, ie.id_endereco_almoxarifado)
          LEFT JOIN orvex_pcp.pallet pl ON pl.id_pallet = coalesce(ic.id_pallet, cp.id_pallet)
         WHERE ip.id_inventario = p_id_inventario
           AND (ic.numero_contagem = v_contagem OR (ic.numero_contagem IS NULL AND v_contagem = 1))
           AND ic.id_lote_entrada IS NULL)
    SELECT p_id_inventario, v_contagem, n.id_inventario_produto, n.sequencial_produto, v_inv.codigo_almoxarifado,
           n.id_lote_entrada, n.id_end_almoxarifado_estoque, n.id_camara_estoque, n.id_pallet_estoque,
           n.volume_estoque, n.peso_estoque, n.id_end_almoxarifado_contagem, n.id_camara_contagem,
           n.id_pallet_contagem, n.volume_contagem, n.peso_contagem, n.id_inventario_contagem_pallet,
           n.volume_contagem_pallet, n.peso_contagem_pallet, n.data_criacao, n.usuario_criacao, n.data_producao,
           n.data_validade, n.data_producao_contagem_pallet, n.data_validade_contagem_pallet,
           v_inv.realizar_contagem_pallet, v_inv.realizar_contagem_endereco,
           coalesce(m.atualizar, 0), coalesce(m.reenderecar, 0), n.codigo_almoxarifado_contagem
      FROM linha n
      LEFT JOIN marca m
             ON m.lote = coalesce(n.id_lote_entrada, -1) AND m.sequencial_produto = n.sequencial_produto
            AND m.contagem_pallet = coalesce(n.id_inventario_contagem_pallet, -1)
            AND m.endereco = coalesce(n.id_end_almoxarifado_contagem, -1)
            AND m.pallet = coalesce(n.id_pallet_contagem, -1);

    DELETE FROM orvex_pcp.temp_contagem_endereco_pallet t
     WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = v_contagem
       AND t.id_temp_contagem_endereco_pallet <= v_antigas;
END
$$;
