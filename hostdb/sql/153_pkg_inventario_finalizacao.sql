-- pkg_inventario, the finalization: the stock adjusted to a count (by
-- product, address or pallet) or to the label reads, and the plan of box
-- changes that every routine changing boxes goes through (also the
-- re-addressing at a count release, 160).
--
-- What it guarantees (hostdb/README.md, "Stock model"):
-- - every change to a box is one movement row written with it (origem F for
--   a finish), and every balance change of a finish one stock posting at the
--   cost the inventory chose, so the undo can restore exactly;
-- - a box changed by someone else meanwhile is never overwritten: the plan's
--   boxes are locked in key order and checked against the row version the
--   plan was read from; a changed box makes the routine plan again from the
--   new state, and after five attempts the call is refused naming the box;
-- - a finish applies once: it is recorded in ajuste_estoque_inventario (also
--   when no box changed), and a second finish is refused until it is undone;
-- - a box counted at a place of another storeroom is found but not moved or
--   returned; only the inventory's own blocking is lifted; label reads leave
--   blocking alone.

-- The plan ------------------------------------------------------------------

-- The session's plan of box changes, filled by a routine and written by
-- grava_plano: one row per box that changes, with its values before and
-- after and the row version (xmin) they were read from. Emptied at every
-- commit.
CREATE OR REPLACE FUNCTION pkg_inventario.prepara_plano() RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    -- Checked first: IF NOT EXISTS would send a notice on every call. A table
    -- of that name that the routines' owner did not create is refused.
    IF NOT orvex.tabela_de_trabalho('plano_movimento_estoque') THEN
        CREATE TEMPORARY TABLE plano_movimento_estoque (
            id_lote_entrada                 numeric PRIMARY KEY,
            numero_contagem                 numeric NOT NULL,
            tipo_movimento                  varchar(1) NOT NULL,
            sequencial_produto              numeric NOT NULL,
            quantidade                      numeric NOT NULL,
            codigo_empresa_antes            numeric, codigo_empresa_depois            numeric,
            codigo_almoxarifado_antes       numeric, codigo_almoxarifado_depois       numeric,
            id_endereco_almoxarifado_antes  numeric, id_endereco_almoxarifado_depois  numeric,
            id_pallet_antes                 numeric, id_pallet_depois                 numeric,
            peso_antes                      numeric, peso_depois                      numeric,
            cancelado_antes                 numeric, cancelado_depois                 numeric,
            expedido_antes                  numeric, expedido_depois                  numeric,
            bloqueado_antes                 numeric, bloqueado_depois                 numeric,
            data_cancelamento_antes         timestamp, data_cancelamento_depois       timestamp,
            data_expedicao_antes            timestamp, data_expedicao_depois          timestamp,
            versao                          xid NOT NULL
        ) ON COMMIT DELETE ROWS;
    END IF;
    DELETE FROM pg_temp.plano_movimento_estoque;
END
$$;

-- Locks the boxes of the session's plan in key order (so two routines over
-- the same boxes wait for each other instead of deadlocking) and tells
-- whether each is still the row version the plan was computed from. A box
-- changed meanwhile (shipped, blocked, adjusted by another inventory) makes
-- the caller compute its plan again from the new state; after the last
-- attempt the call is refused, naming the box.
CREATE OR REPLACE FUNCTION pkg_inventario.trava_plano(p_id_inventario numeric, p_ultima boolean) RETURNS boolean
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_caixa  numeric;
BEGIN
    -- The plan has just been filled: the joins over it here and in
    -- grava_plano are planned from its real size.
    ANALYZE pg_temp.plano_movimento_estoque;
    -- A row locked after waiting is compared in its committed new version.
    SELECT min(x.numero_caixa) FILTER (WHERE x.alterada) INTO v_caixa
      FROM (SELECT l.numero_caixa, l.xmin <> p.versao AS alterada
              FROM pg_temp.plano_movimento_estoque p
              JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = p.id_lote_entrada
             ORDER BY l.id_lote_entrada
               FOR NO KEY UPDATE OF l) x;
    IF v_caixa IS NOT NULL AND p_ultima THEN
        RAISE EXCEPTION 'A etiqueta % foi alterada por outra operação durante o ajuste de estoque do inventário %. Tente novamente.',
            v_caixa, p_id_inventario
            USING ERRCODE = 'IV002';
    END IF;
    RETURN v_caixa IS NULL;
END
$$;

-- Writes the session's plan: a blocking history row for each box whose
-- blocking changes, one movement row per box, the boxes' new values and, for
-- a finalization (p_lancar), the stock postings of each balance change (exit
-- "S" from the storeroom a live box leaves, entry "E" into the one it joins,
-- the weight difference of a box that stays) at the cost the inventory chose.
CREATE OR REPLACE FUNCTION pkg_inventario.grava_plano(p_id_inventario numeric, p_origem varchar, p_agora timestamp,
                                           p_lancar boolean) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv record;
BEGIN
    SELECT i.id_inventario, coalesce(i.data_base_estoque, i.data) AS data_custo, i.custo_medio,
           o.id_setor_industria, o.id_motivo_bloqueio, o.id_motivo_desbloqueio
      INTO v_inv
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
     WHERE i.id_inventario = p_id_inventario;

    WITH hist AS (
        INSERT INTO orvex_pcp.hist_bloqueio_lote_entrada
               (id_lote_entrada, id_setor_industria, id_motivo_bloqueio, bloqueado, data_operacao, usuario,
                id_inventario)
        SELECT p.id_lote_entrada, v_inv.id_setor_industria,
               CASE WHEN p.bloqueado_depois = 1 THEN v_inv.id_motivo_bloqueio ELSE v_inv.id_motivo_desbloqueio END,
               p.bloqueado_depois, p_agora, session_user, p_id_inventario
          FROM pg_temp.plano_movimento_estoque p
         WHERE p.bloqueado_depois <> p.bloqueado_antes
         ORDER BY p.id_lote_entrada
        RETURNING id_hist_bloqueio_lote_entrada, id_lote_entrada)
    INSERT INTO orvex_pcp.movimento_estoque
           (id_inventario, numero_contagem, origem, id_lote_entrada, tipo_movimento,
            codigo_empresa_antes, codigo_empresa_depois, codigo_almoxarifado_antes, codigo_almoxarifado_depois,
            id_endereco_almoxarifado_antes, id_endereco_almoxarifado_depois, id_pallet_antes, id_pallet_depois,
            peso_antes, peso_depois, cancelado_antes, cancelado_depois, expedido_antes, expedido_depois,
            bloqueado_antes, bloqueado_depois, data_cancelamento_antes, data_cancelamento_depois,
            data_expedicao_antes, data_expedicao_depois, id_hist_bloqueio_lote_entrada, data_movimento)
    SELECT p_id_inventario, p.numero_contagem, p_origem, p.id_lote_entrada, p.tipo_movimento,
           p.codigo_empresa_antes, p.codigo_empresa_depois, p.codigo_almoxarifado_antes, p.codigo_almoxarifado_depois,
           p.id_endereco_almoxarifado_antes, p.id_endereco_almoxarifado_depois, p.id_pallet_antes, p.id_pallet_depois,
           p.peso_antes, p.peso_depois, p.cancelado_antes, p.cancelado_depois, p.expedido_antes, p.expedido_depois,
           p.bloqueado_antes, p.bloqueado_depois, p.data_cancelamento_antes, p.data_cancelamento_depois,
           p.data_expedicao_antes, p.data_expedicao_depois, h.id_hist_bloqueio_lote_entrada, p_agora
      FROM pg_temp.plano_movimento_estoque p
      LEFT JOIN hist h ON h.id_lote_entrada = p.id_lote_entrada
     ORDER BY p.id_lote_entrada;

    UPDATE orvex_pcp.lote_entrada l
       SET codigo_empresa           = p.codigo_empresa_depois,
           codigo_almoxarifado      = p.codigo_almoxarifado_depois,
           id_endereco_almoxarifado = p.id_endereco_almoxarifado_depois,
           id_pallet                = p.id_pallet_depois,
           peso                     = p.peso_depois,
           cancelado                = p.cancelado_depois,
           expedido                 = p.expedido_depois,
           bloqueado                = p.bloqueado_depois,
           data_cancelamento        = p.data_cancelamento_depois,
           data_expedicao           = p.data_expedicao_depois
      FROM pg_temp.plano_movimento_estoque p
     WHERE l.id_lote_entrada = p.id_lote_entrada;

    IF NOT p_lancar THEN
        RETURN;
    END IF;

    INSERT INTO orvex_pcp.lancamento_estoque
           (codigo_empresa, codigo_almoxarifado, sequencial_produto, id_lote_entrada, id_inventario, numero_contagem,
            data_lancamento, tipo_lancamento, quantidade, peso, custo_unitario, historico)
    WITH lancamento AS (
        SELECT p.numero_contagem, p.id_lote_entrada, p.sequencial_produto, x.*
          FROM pg_temp.plano_movimento_estoque p
         CROSS JOIN LATERAL (
               SELECT p.cancelado_antes = 0 AND p.expedido_antes = 0 AS vivo_antes,
                      p.cancelado_depois = 0 AND p.expedido_depois = 0 AS vivo_depois) v
         CROSS JOIN LATERAL (
               -- leaves a storeroom
               SELECT p.codigo_empresa_antes AS codigo_empresa, p.codigo_almoxarifado_antes AS codigo_almoxarifado,
                      'S'::varchar AS tipo, p.quantidade, p.peso_antes AS peso, 'saída' AS motivo
                WHERE v.vivo_antes AND (NOT v.vivo_depois OR p.codigo_almoxarifado_depois <> p.codigo_almoxarifado_antes)
               UNION ALL
               -- joins a storeroom
               SELECT p.codigo_empresa_depois, p.codigo_almoxarifado_depois, 'E', p.quantidade, p.peso_depois, 'entrada'
                WHERE v.vivo_depois AND (NOT v.vivo_antes OR p.codigo_almoxarifado_depois <> p.codigo_almoxarifado_antes)
               UNION ALL
               -- stays, with another weight
               SELECT p.codigo_empresa_depois, p.codigo_almoxarifado_depois,
                      CASE WHEN p.peso_depois > p.peso_antes THEN 'E' ELSE 'S' END, 0, abs(p.peso_depois - p.peso_antes),
                      'ajuste de peso'
                WHERE v.vivo_antes AND v.vivo_depois AND p.codigo_almoxarifado_depois = p.codigo_almoxarifado_antes
                  AND p.peso_depois <> p.peso_antes) x),
    -- once per product, not per posting
    custo AS MATERIALIZED (
        SELECT k.codigo_empresa, k.sequencial_produto,
               coalesce(CASE WHEN v_inv.custo_medio = 1 THEN
                            (SELECT sum(le.custo_unitario * le.quantidade) / nullif(sum(le.quantidade), 0)
                               FROM orvex_pcp.lancamento_estoque le
                              WHERE le.codigo_empresa = k.codigo_empresa
                                AND le.sequencial_produto = k.sequencial_produto
                                AND le.tipo_lancamento = 'E' AND le.custo_unitario IS NOT NULL) END,
                        (SELECT cp.custo_unitario
                           FROM orvex_pcp.custo_produto cp
                          WHERE cp.codigo_empresa = k.codigo_empresa
                            AND cp.sequencial_produto = k.sequencial_produto
                            AND cp.data_vigencia <= v_inv.data_custo
                          ORDER BY cp.data_vigencia DESC
                          LIMIT 1)) AS custo_unitario
          FROM (SELECT DISTINCT codigo_empresa, sequencial_produto FROM lancamento) k)
    SELECT l.codigo_empresa, l.codigo_almoxarifado, l.sequencial_produto, l.id_lote_entrada, p_id_inventario,
           l.numero_contagem, p_agora, l.tipo, l.quantidade, l.peso, c.custo_unitario,
           'Inventário ' || p_id_inventario || ', contagem ' || l.numero_contagem || ': ' || l.motivo
      FROM lancamento l
      JOIN custo c ON c.codigo_empresa = l.codigo_empresa AND c.sequencial_produto = l.sequencial_produto
     ORDER BY l.id_lote_entrada, l.tipo DESC;
END
$$;

-- Finalization --------------------------------------------------------------

-- The steps both finalizations share, around the plan of their kind
-- (p_tipo_ajuste 'C' counts: planeja_contagem, 'E' label reads:
-- planeja_codbar): the checks, the plan computed until its boxes are locked
-- as it read them, the plan written with its stock postings (origem F), and
-- the record of the adjustment.
CREATE OR REPLACE FUNCTION pkg_inventario.ajusta_estoque(p_id_inventario numeric, p_numero_contagem numeric,
                                              p_tipo_ajuste varchar) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv       record;
    v_contagem  numeric := coalesce(p_numero_contagem, 1);
    v_tentativa int;
    v_agora     timestamp := date_trunc('second', clock_timestamp())::timestamp;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_ajuste(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, v_contagem, 'finalizar');
    IF EXISTS (SELECT 1 FROM orvex_pcp.ajuste_estoque_inventario a WHERE a.id_inventario = p_id_inventario) THEN
        RAISE EXCEPTION 'O estoque do inventário % já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente.',
            p_id_inventario;
    END IF;

    FOR v_tentativa IN 1..5 LOOP
        PERFORM pkg_inventario.prepara_plano();
        IF p_tipo_ajuste = 'C' THEN
            PERFORM pkg_inventario.planeja_contagem(p_id_inventario, v_contagem, v_agora);
        ELSE
            PERFORM pkg_inventario.planeja_codbar(p_id_inventario, v_contagem, v_agora);
        END IF;
        EXIT WHEN pkg_inventario.trava_plano(p_id_inventario, v_tentativa = 5);
    END LOOP;

    PERFORM pkg_inventario.grava_plano(p_id_inventario, 'F', v_agora, true);

    INSERT INTO orvex_pcp.ajuste_estoque_inventario (id_inventario, numero_contagem, tipo_ajuste, data_ajuste,
                                                     data_inventario, codigo_almoxarifado)
    VALUES (p_id_inventario, v_contagem, p_tipo_ajuste, v_agora, v_inv.data, v_inv.codigo_almoxarifado);
END
$$;

-- The plan of a finalization by counts (see finalizar_inventario), from the
-- boxes' state as this attempt reads it, marks included.
CREATE OR REPLACE FUNCTION pkg_inventario.planeja_contagem(p_id_inventario numeric, p_numero_contagem numeric,
                                                p_agora timestamp) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv       record;
    v_marcas    boolean;
    v_tudo      boolean;
    v_libera    boolean;
    v_desde     numeric;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    v_desde := pkg_inventario.primeiro_bloqueio(p_id_inventario);
    v_marcas := EXISTS (SELECT 1 FROM orvex_pcp.temp_contagem_endereco_pallet t
                         WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = p_numero_contagem
                           AND t.atualizar_conforme_contagem = 1);
    v_tudo := NOT v_marcas AND v_inv.realizar_contagem_endereco = 0 AND v_inv.realizar_contagem_pallet = 0;
    v_libera := v_inv.id_setor_industria IS NOT NULL AND v_inv.id_motivo_bloqueio IS NOT NULL
                AND v_inv.id_motivo_desbloqueio IS NOT NULL;

    INSERT INTO pg_temp.plano_movimento_estoque
    SELECT n.id_lote_entrada, p_numero_contagem,
           CASE WHEN n.baixa THEN 'B'
                WHEN n.retorno THEN 'R'
                WHEN (n.id_endereco_depois, n.id_pallet_depois) IS DISTINCT FROM (n.id_endereco_almoxarifado, n.id_pallet) THEN 'M'
                ELSE 'D' END,
           n.sequencial_produto, n.quantidade,
           n.codigo_empresa, n.codigo_empresa_depois,
           n.codigo_almoxarifado, n.codigo_almoxarifado_depois,
           n.id_endereco_almoxarifado, n.id_endereco_depois,
           n.id_pallet, n.id_pallet_depois,
           n.peso, n.peso,
           n.cancelado, n.cancelado_depois,
           n.expedido, n.expedido_depois,
           n.bloqueado, n.bloqueado_depois,
           n.data_cancelamento, n.data_cancelamento_depois,
           n.data_expedicao, n.data_expedicao_depois, n.versao
      FROM (SELECT d.*,
                   CASE WHEN v_libera AND d.bloqueado = 1 AND ie.id_inventario_endereco IS NOT NULL
                             AND d.cancelado_depois = 0 AND d.expedido_depois = 0
                             AND d.codigo_almoxarifado_depois = v_inv.codigo_almoxarifado
                             AND r.id_lote_entrada IS NOT NULL
                        THEN 0 ELSE d.bloqueado END AS bloqueado_depois
              FROM (SELECT m.*,
                           CASE WHEN m.baixa THEN 1 WHEN m.retorno THEN 0 ELSE m.cancelado END AS cancelado_depois,
                           CASE WHEN m.retorno THEN 0 ELSE m.expedido END AS expedido_depois,
                           CASE WHEN m.baixa THEN p_agora WHEN m.retorno THEN NULL ELSE m.data_cancelamento END AS data_cancelamento_depois,
                           CASE WHEN m.retorno THEN NULL ELSE m.data_expedicao END AS data_expedicao_depois,
                           CASE WHEN m.retorno THEN v_inv.codigo_almoxarifado ELSE m.codigo_almoxarifado END AS codigo_almoxarifado_depois,
                           CASE WHEN m.retorno THEN v_inv.codigo_empresa ELSE m.codigo_empresa END AS codigo_empresa_depois,
                           CASE WHEN m.retorno OR m.move
                                THEN coalesce(m.endereco_contagem, CASE WHEN m.no_almoxarifado THEN m.id_endereco_almoxarifado END)
                                ELSE m.id_endereco_almoxarifado END AS id_endereco_depois,
                           CASE WHEN NOT (m.retorno OR m.move) THEN m.id_pallet
                                WHEN v_inv.realizar_contagem_pallet = 1 THEN m.pallet_contagem
                                ELSE coalesce(m.pallet_contagem, CASE WHEN m.no_almoxarifado THEN m.id_pallet END) END AS id_pallet_depois
                      FROM (SELECT a.*, l.*,
                                   l.codigo_almoxarifado = v_inv.codigo_almoxarifado AS no_almoxarifado,
                                   CASE WHEN v_inv.tipo_operacao IN ('C', 'P') THEN a.atualiza AND a.em_estoque AND NOT a.contada
                                        WHEN v_inv.tipo_operacao = 'B' THEN a.atualiza AND a.contada AND l_vivo
                                        ELSE false END AS baixa,
                                   CASE WHEN v_inv.tipo_operacao IN ('C', 'P', 'R') THEN a.atualiza AND a.contada AND NOT l_vivo
                                        ELSE false END AS retorno,
                                   CASE WHEN v_inv.tipo_operacao IN ('C', 'P') THEN a.contada AND l_vivo AND (a.atualiza OR a.reenderecar)
                                        ELSE false END AS move
                              FROM (SELECT b.id_lote_entrada AS id_lote,
                                           b.em_estoque, b.contada, b.endereco_contagem, b.pallet_contagem,
                                           NOT b.outro_almoxarifado
                                           AND CASE WHEN v_marcas THEN coalesce(t.atualizar, false) ELSE v_tudo END AS atualiza,
                                           NOT b.outro_almoxarifado AND coalesce(t.reenderecar, false) AS reenderecar
                                      FROM (SELECT coalesce(e.id_lote_entrada, c.id_lote_entrada) AS id_lote_entrada,
                                                   e.id_lote_entrada IS NOT NULL AS em_estoque,
                                                   c.id_lote_entrada IS NOT NULL AS contada,
                                                   ec.id_endereco_almoxarifado AS endereco_contagem,
                                                   c.id_pallet AS pallet_contagem,
                                                   -- counted at a place of another storeroom: found, but
                                                   -- its stock does not follow (a critique of the comparison)
                                                   coalesce(c.id_endereco_almoxarifado IS NOT NULL AND ec.id_endereco_almoxarifado IS NULL
                                                            OR pc.codigo_almoxarifado <> v_inv.codigo_almoxarifado, false) AS outro_almoxarifado
                                              FROM pkg_inventario.caixas_estoque(p_id_inventario) e
                                              FULL JOIN pkg_inventario.caixas_contadas(p_id_inventario, p_numero_contagem) c
                                                     ON c.id_lote_entrada = e.id_lote_entrada
                                              LEFT JOIN orvex_mat.endereco_almoxarifado ec
                                                     ON ec.id_endereco_almoxarifado = c.id_endereco_almoxarifado
                                                    AND ec.codigo_almoxarifado = v_inv.codigo_almoxarifado
                                              LEFT JOIN orvex_pcp.pallet pc ON pc.id_pallet = c.id_pallet
                                             -- A box counted where the stock has it, not blocked:
                                             -- nothing of it changes (but in a write-off by labels),
                                             -- and most boxes are such; the rest go on.
                                             WHERE v_inv.tipo_operacao NOT IN ('C', 'P', 'R')
                                                OR NOT (e.id_lote_entrada IS NOT NULL AND c.id_lote_entrada IS NOT NULL
                                                        AND e.bloqueado = 0
                                                        AND c.id_endereco_almoxarifado IS NOT DISTINCT FROM e.id_endereco_almoxarifado
                                                        AND c.id_pallet IS NOT DISTINCT FROM e.id_pallet)) b
                                      -- the box's marks, by its key (ix_temp_contagem_lote)
                                      LEFT JOIN LATERAL (SELECT bool_or(t.atualizar_conforme_contagem = 1) AS atualizar,
                                                                bool_or(t.reenderecar > 0) AS reenderecar
                                                           FROM orvex_pcp.temp_contagem_endereco_pallet t
                                                          WHERE t.id_lote_entrada = b.id_lote_entrada
                                                            AND t.id_inventario = p_id_inventario
                                                            AND t.numero_contagem = p_numero_contagem
                                                            AND (t.atualizar_conforme_contagem = 1 OR t.reenderecar > 0)) t ON true) a
                             -- by key: the row estimate above cannot know that most
                             -- boxes were left out, and a hash of every box costs more
                             CROSS JOIN LATERAL (SELECT x.*, x.xmin AS versao FROM orvex_pcp.lote_entrada x
                                                  WHERE x.id_lote_entrada = a.id_lote OFFSET 0) l
                             CROSS JOIN LATERAL (SELECT l.cancelado = 0 AND l.expedido = 0
                                                        AND l.codigo_almoxarifado = v_inv.codigo_almoxarifado AS l_vivo) v
                             -- each decision computed once per box (flattened, every use of a
                             -- column would compute its expression again)
                            OFFSET 0) m
                     OFFSET 0) d
              LEFT JOIN orvex_pcp.inventario_endereco ie
                     ON ie.id_inventario = p_id_inventario
                    AND ie.codigo_almoxarifado = v_inv.codigo_almoxarifado
                    AND ie.id_endereco_almoxarifado = d.id_endereco_depois
              -- only the inventory's own blocking is lifted
              LEFT JOIN pkg_inventario.caixas_retidas(p_id_inventario, v_desde) r ON r.id_lote_entrada = d.id_lote_entrada) n
     WHERE n.baixa OR n.retorno
        OR (n.id_endereco_depois, n.id_pallet_depois) IS DISTINCT FROM (n.id_endereco_almoxarifado, n.id_pallet)
        OR n.bloqueado_depois <> n.bloqueado;
END
$$;

-- The plan of a finalization by label reads (see finalizar_inventario_codbar).
CREATE OR REPLACE FUNCTION pkg_inventario.planeja_codbar(p_id_inventario numeric, p_numero_contagem numeric,
                                              p_agora timestamp) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv       record;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);

    -- One pass over the boxes: the live boxes of the products in the
    -- storeroom paired with the latest read of their label; a read that
    -- pairs with none names a box that is not live there (a return), found
    -- by its label.
    INSERT INTO pg_temp.plano_movimento_estoque
    WITH produto AS MATERIALIZED (
        SELECT ip.sequencial_produto
          FROM orvex_pcp.inventario_produto ip
          JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
          JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material
         WHERE ip.id_inventario = p_id_inventario
           AND ip.atualizar = 1
           AND m.aplicacao_direta = 0),
    -- the latest read of each label and product (a label names at most one
    -- box, of one product)
    lida AS (
        SELECT DISTINCT ON (x.numero_caixa, x.sequencial_produto) x.numero_caixa, x.sequencial_produto, x.peso
          FROM (SELECT -- a code of 1 to 14 digits; tested without a regular
                       -- expression, which costs more than the rest of the read
                       CASE WHEN length(r.codbar) BETWEEN 1 AND 14 AND ltrim(r.codbar, '0123456789') = ''
                            THEN r.codbar::numeric END AS numero_caixa,
                       r.sequencial_produto, r.peso, r.id_inventario_codbar
                  FROM orvex_pcp.inventario_codbar r
                  JOIN produto p ON p.sequencial_produto = r.sequencial_produto
                 WHERE r.id_inventario = p_id_inventario
                   -- a read without a count is of count 1 (spelt out, not
                   -- coalesce(), so that the row estimate follows the
                   -- column's statistics)
                   AND (r.numero_contagem = p_numero_contagem
                        OR (r.numero_contagem IS NULL AND p_numero_contagem = 1))) x
         WHERE x.numero_caixa IS NOT NULL
         ORDER BY x.numero_caixa, x.sequencial_produto, x.id_inventario_codbar DESC),
    estoque AS (
        SELECT l.*, l.xmin AS versao
          FROM produto p
          JOIN orvex_pcp.lote_entrada l ON l.sequencial_produto = p.sequencial_produto
                                       AND l.codigo_almoxarifado = v_inv.codigo_almoxarifado
         WHERE l.cancelado = 0 AND l.expedido = 0),
    mudanca AS (
        SELECT b.*,
               -- in stock and not read: written off
               e.id_lote_entrada IS NOT NULL AND r.numero_caixa IS NULL AS baixa,
               -- read but not live in the storeroom: returns
               e.id_lote_entrada IS NULL AS retorno,
               r.numero_caixa IS NOT NULL AS lida, r.peso AS peso_lido,
               b.codigo_almoxarifado = v_inv.codigo_almoxarifado AS no_almoxarifado
          FROM estoque e
          FULL JOIN lida r ON r.numero_caixa = e.numero_caixa AND r.sequencial_produto = e.sequencial_produto
          -- the box of a read that no live box paired with (few), by its label
          LEFT JOIN LATERAL (
                SELECT l.*, l.xmin AS versao
                  FROM orvex_pcp.lote_entrada l
                 WHERE e.id_lote_entrada IS NULL
                   AND l.numero_caixa = r.numero_caixa AND l.sequencial_produto = r.sequencial_produto
                OFFSET 0) f ON true
          -- the box: the stock's row, else the one found by its label (a read
          -- that names no box has none)
          CROSS JOIN LATERAL (SELECT e.* WHERE e.id_lote_entrada IS NOT NULL
                              UNION ALL
                              SELECT f.* WHERE f.id_lote_entrada IS NOT NULL) b
         -- a box read where the stock has it with its weight (or none) changes nothing
         WHERE e.id_lote_entrada IS NULL OR r.numero_caixa IS NULL OR (r.peso > 0 AND r.peso <> e.peso))
    SELECT m.id_lote_entrada, p_numero_contagem,
           CASE WHEN m.baixa THEN 'B' WHEN m.retorno THEN 'R' ELSE 'P' END,
           m.sequencial_produto, m.quantidade,
           m.codigo_empresa, CASE WHEN m.retorno THEN v_inv.codigo_empresa ELSE m.codigo_empresa END,
           m.codigo_almoxarifado, v_inv.codigo_almoxarifado,
           m.id_endereco_almoxarifado, CASE WHEN m.retorno AND NOT m.no_almoxarifado THEN NULL ELSE m.id_endereco_almoxarifado END,
           m.id_pallet, CASE WHEN m.retorno AND NOT m.no_almoxarifado THEN NULL ELSE m.id_pallet END,
           m.peso, CASE WHEN m.lida AND m.peso_lido > 0 THEN m.peso_lido ELSE m.peso END,
           m.cancelado, CASE WHEN m.baixa THEN 1 WHEN m.retorno THEN 0 ELSE m.cancelado END,
           m.expedido, CASE WHEN m.retorno THEN 0 ELSE m.expedido END,
           m.bloqueado, m.bloqueado,
           m.data_cancelamento, CASE WHEN m.baixa THEN p_agora WHEN m.retorno THEN NULL ELSE m.data_cancelamento END,
           m.data_expedicao, CASE WHEN m.retorno THEN NULL ELSE m.data_expedicao END, m.versao
      FROM mudanca m;
END
$$;

-- Adjusts the stock to count p_numero_contagem of a product, address or pallet
-- inventory. The boxes concerned are those the comparison marks
-- ATUALIZAR_CONFORME_CONTAGEM for this count, or, when nothing is marked and
-- the operation counts by product (neither by address nor by pallet), every
-- box of the stock scope and of the count. By the operation's kind:
--   C count, P pallet correction: a live box of the scope that the count did
--     not find is written off; a live box found at another address or pallet
--     of the storeroom is moved there; a counted box that is not live in the
--     storeroom returns to stock where it was found;
--   R label return: counted boxes that are not live return to stock;
--   B label write-off: counted live boxes are written off.
-- Boxes the comparison marks REENDERECAR are moved to where they were found
-- even when not marked. Boxes found as counted keep their values. When the
-- operation has a blocking sector and both reasons, the inventory's blocking
-- is released: live boxes left at its addresses that the inventory holds
-- (caixas_retidas) are unblocked; a box blocked for another reason stays so.
-- Every change is a movement row (origem F) with a stock posting for each
-- balance change; the adjustment is recorded in ajuste_estoque_inventario.
-- The plan's hash joins and its sort hold the whole storeroom's boxes and
-- counts (about 100 MB at a million boxes): in memory, not in temporary files.
CREATE OR REPLACE FUNCTION pkg_inventario.finalizar_inventario(p_id_inventario numeric, p_numero_contagem numeric) RETURNS void
    LANGUAGE sql VOLATILE SET jit = off SET work_mem = '128MB'
AS $$ SELECT pkg_inventario.ajusta_estoque(p_id_inventario, p_numero_contagem, 'C') $$;

-- Adjusts the stock to the label reads of count p_numero_contagem, for the
-- inventory's products marked atualizar = 1 whose material is not of direct
-- application. A read names a box when its code is the box's label number
-- (numero_caixa) and its product is the box's. Boxes read are live in the
-- storeroom; a read box that was not returns to stock (keeping its address
-- and pallet when it was in this storeroom); live boxes of those products not
-- read are written off; a read weight (above 0) other than the box's
-- corrects it. Movement rows, postings and the adjustment record as
-- finalizar_inventario; the inventory's blocking is not touched.
CREATE OR REPLACE FUNCTION pkg_inventario.finalizar_inventario_codbar(p_id_inventario numeric, p_numero_contagem numeric) RETURNS void
    LANGUAGE sql VOLATILE SET jit = off SET work_mem = '128MB'
AS $$ SELECT pkg_inventario.ajusta_estoque(p_id_inventario, p_numero_contagem, 'E') $$;
