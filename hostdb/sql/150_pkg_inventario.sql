-- pkg_inventario: items of an inventory, the closing comparison, blocking of
-- the boxes at its addresses, and the stock adjustment of a finalization and
-- its exact reversal. The stock model is described in hostdb/README.md.
--
-- Every routine is a function called with SELECT: outside a transaction the
-- call commits on its own, inside one it joins it; none commits. A routine
-- that fails leaves nothing half-changed.

-- Internal helpers -----------------------------------------------------------

-- The live boxes of an inventory's stock scope: those at its addresses when
-- its operation counts by address, else those of its products; always in its
-- storeroom.
CREATE OR REPLACE FUNCTION pkg_inventario.caixas_estoque(p_id_inventario numeric)
    RETURNS SETOF orvex_pcp.lote_entrada
    LANGUAGE sql STABLE
AS $$
    SELECT l.*
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
      JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario = i.id_inventario
                                           AND ie.codigo_almoxarifado = i.codigo_almoxarifado
      JOIN orvex_pcp.lote_entrada l ON l.id_endereco_almoxarifado = ie.id_endereco_almoxarifado
                                   AND l.codigo_almoxarifado = i.codigo_almoxarifado
     WHERE i.id_inventario = p_id_inventario
       AND o.realizar_contagem_endereco = 1
       AND l.cancelado = 0 AND l.expedido = 0
    UNION ALL
    SELECT l.*
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
      JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = i.id_inventario
      JOIN orvex_pcp.lote_entrada l ON l.sequencial_produto = ip.sequencial_produto
                                   AND l.codigo_almoxarifado = i.codigo_almoxarifado
     WHERE i.id_inventario = p_id_inventario
       AND o.realizar_contagem_endereco = 0
       AND l.cancelado = 0 AND l.expedido = 0
$$;

-- The boxes a count of an inventory found, one row per box, with where it
-- was found. A box counted twice takes its latest count row. A box counted on
-- a pallet takes the pallet count's address and pallet where its own row has
-- none. A pallet counted as a whole (a pallet count without box rows) found
-- every live box of that pallet at its address.
CREATE OR REPLACE FUNCTION pkg_inventario.caixas_contadas(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS TABLE (id_lote_entrada                numeric,
                   id_inventario_produto          numeric,
                   id_endereco_almoxarifado       numeric,
                   id_pallet                      numeric,
                   id_inventario_contagem_pallet  numeric,
                   data_criacao                   timestamp,
                   usuario_criacao                varchar)
    LANGUAGE sql STABLE
AS $$
    SELECT DISTINCT ON (x.id_lote_entrada)
           x.id_lote_entrada, x.id_inventario_produto, x.id_endereco_almoxarifado, x.id_pallet,
           x.id_inventario_contagem_pallet, x.data_criacao, x.usuario_criacao
      FROM (SELECT ic.id_lote_entrada,
                   ic.id_inventario_produto,
                   coalesce(ic.id_endereco_almoxarifado, ie.id_endereco_almoxarifado) AS id_endereco_almoxarifado,
                   coalesce(ic.id_pallet, cp.id_pallet) AS id_pallet,
                   ic.id_inventario_contagem_pallet,
                   coalesce(cp.data_criacao, ic.data_criacao) AS data_criacao,
                   coalesce(cp.usuario_criacao, ic.usuario_criacao) AS usuario_criacao,
                   1 AS ordem,
                   ic.id_inventario_contagem AS id_origem
              FROM orvex_pcp.inventario_produto ip
              JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
              LEFT JOIN orvex_pcp.inventario_contagem_pallet cp
                     ON cp.id_inventario_contagem_pallet = ic.id_inventario_contagem_pallet
              LEFT JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario_endereco = cp.id_inventario_endereco
             WHERE ip.id_inventario = p_id_inventario
               AND coalesce(ic.numero_contagem, 1) = p_numero_contagem
               AND ic.id_lote_entrada IS NOT NULL
            UNION ALL
            SELECT l.id_lote_entrada,
                   ip.id_inventario_produto,
                   ie.id_endereco_almoxarifado,
                   cp.id_pallet,
                   cp.id_inventario_contagem_pallet,
                   cp.data_criacao,
                   cp.usuario_criacao,
                   2,
                   cp.id_inventario_contagem_pallet
              FROM orvex_pcp.inventario_endereco ie
              JOIN orvex_pcp.inventario_contagem_pallet cp ON cp.id_inventario_endereco = ie.id_inventario_endereco
              JOIN orvex_pcp.lote_entrada l ON l.id_pallet = cp.id_pallet
                                           AND l.codigo_almoxarifado = ie.codigo_almoxarifado
                                           AND l.cancelado = 0 AND l.expedido = 0
              LEFT JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = ie.id_inventario
                                                       AND ip.sequencial_produto = l.sequencial_produto
             WHERE ie.id_inventario = p_id_inventario
               AND cp.numero_contagem = p_numero_contagem
               AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem x
                                WHERE x.id_inventario_contagem_pallet = cp.id_inventario_contagem_pallet)) x
     ORDER BY x.id_lote_entrada, x.ordem, x.id_origem DESC
$$;

-- Reads the inventory and its operation, locking the header against a
-- concurrent finalization, undo or comparison fill of the same inventory (the
-- lock lets counting stations keep writing). Raises for an unknown inventory.
CREATE OR REPLACE FUNCTION pkg_inventario.le_inventario(p_id_inventario numeric,
    OUT codigo_almoxarifado numeric, OUT codigo_empresa numeric, OUT data date,
    OUT data_base_estoque date, OUT custo_medio numeric, OUT codigo_operacao numeric,
    OUT tipo_operacao varchar, OUT realizar_contagem_pallet numeric, OUT realizar_contagem_endereco numeric,
    OUT id_setor_industria numeric, OUT id_motivo_bloqueio numeric, OUT id_motivo_desbloqueio numeric,
    OUT situacao numeric)
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    SELECT i.codigo_almoxarifado, a.codigo_empresa, i.data, i.data_base_estoque, i.custo_medio, o.codigo_operacao,
           o.tipo_operacao, o.realizar_contagem_pallet, o.realizar_contagem_endereco,
           o.id_setor_industria, o.id_motivo_bloqueio, o.id_motivo_desbloqueio, i.situacao
      INTO codigo_almoxarifado, codigo_empresa, data, data_base_estoque, custo_medio, codigo_operacao,
           tipo_operacao, realizar_contagem_pallet, realizar_contagem_endereco,
           id_setor_industria, id_motivo_bloqueio, id_motivo_desbloqueio, situacao
      FROM orvex_pcp.inventario i
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
     WHERE i.id_inventario = p_id_inventario
       FOR NO KEY UPDATE OF i;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Inventário % não cadastrado.', coalesce(p_id_inventario::text, '(nulo)');
    END IF;
END
$$;

-- Raises unless the count has been released for the inventory.
CREATE OR REPLACE FUNCTION pkg_inventario.exige_contagem_liberada(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM orvex_pcp.controle_contagem_inventario c
                    WHERE c.id_inventario = p_id_inventario
                      AND c.numero_contagem_liberada = p_numero_contagem) THEN
        RAISE EXCEPTION 'A contagem % do inventário % não foi liberada.', p_numero_contagem, p_id_inventario;
    END IF;
END
$$;

-- Raises unless the session may take this step on the inventory: access to
-- its company for p_acao ('L' read, 'A' alter: orvex.exige_acesso_empresa)
-- and a situation among p_situacoes (p_etapa names the step in the refusal).
-- Finishing and undoing see the situation the caller has just written in the
-- same transaction (2, 1), which the header's rules only let follow 1, 2.
CREATE OR REPLACE FUNCTION pkg_inventario.exige_etapa(p_id_inventario numeric, p_codigo_empresa numeric, p_situacao numeric,
                                           p_acao text, p_situacoes numeric[], p_etapa text) RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    PERFORM orvex.exige_acesso_empresa(p_codigo_empresa, p_acao);
    IF p_situacao IS NULL OR NOT (p_situacao = ANY (p_situacoes)) THEN
        RAISE EXCEPTION 'O inventário % está %: não é possível %.',
            p_id_inventario, orvex.nome_situacao(p_situacao), p_etapa;
    END IF;
END
$$;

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
    custo AS (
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

-- Deleting -------------------------------------------------------------------

-- Deletes a pending inventory with its items (the header's rules refuse any
-- other). Users delete headers only through this: a right to DELETE on the
-- header table would also let them lock it against every reader.
CREATE OR REPLACE FUNCTION pkg_inventario.exclui_inventario(p_id_inventario numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    DELETE FROM orvex_pcp.inventario i WHERE i.id_inventario = p_id_inventario;
END
$$;

-- Removes rows of an inventory's items, incidents or count releases by key
-- (p_tabela: inventario_endereco, inventario_produto, inventario_ocorrencias,
-- controle_contagem_inventario), which the caller chose with its own reads.
-- Users delete those rows only through this: a right to DELETE on the tables
-- would also let them lock them against every reader. The tables' rules
-- (180_regras_inventario.sql) check company and situation row by row.
-- Returns the number of rows removed.
CREATE OR REPLACE FUNCTION pkg_inventario.exclui_itens(p_tabela text, p_chaves numeric[]) RETURNS integer
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_linhas integer;
BEGIN
    IF p_tabela = 'inventario_endereco' THEN
        DELETE FROM orvex_pcp.inventario_endereco t WHERE t.id_inventario_endereco = ANY (p_chaves);
    ELSIF p_tabela = 'inventario_produto' THEN
        DELETE FROM orvex_pcp.inventario_produto t WHERE t.id_inventario_produto = ANY (p_chaves);
    ELSIF p_tabela = 'inventario_ocorrencias' THEN
        DELETE FROM orvex_pcp.inventario_ocorrencias t WHERE t.id_inventario_ocorrencias = ANY (p_chaves);
    ELSIF p_tabela = 'controle_contagem_inventario' THEN
        DELETE FROM orvex_pcp.controle_contagem_inventario t WHERE t.id_controle_contagem_inventari = ANY (p_chaves);
    ELSE
        RAISE EXCEPTION 'Tabela de itens inválida: %.', coalesce(p_tabela, '(nula)') USING ERRCODE = '22023';
    END IF;
    GET DIAGNOSTICS v_linhas = ROW_COUNT;
    RETURN v_linhas;
END
$$;

-- A started inventory back to pending: its count releases go and the header
-- says Pendente again (the header's rules allow it only from Iniciado).
CREATE OR REPLACE FUNCTION pkg_inventario.volta_para_pendente(p_id_inventario numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    DELETE FROM orvex_pcp.controle_contagem_inventario c WHERE c.id_inventario = p_id_inventario;
    UPDATE orvex_pcp.inventario i SET situacao = 0, data_inicio_contagem = NULL WHERE i.id_inventario = p_id_inventario;
END
$$;

-- Items ----------------------------------------------------------------------

-- Every product with live stock in the inventory's storeroom that the
-- inventory does not list yet gets a product row.
CREATE OR REPLACE FUNCTION pkg_inventario.incluir_produtos_almoxarifado(p_id_inventario numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_almox    numeric;
    v_empresa  numeric;
    v_situacao numeric;
BEGIN
    SELECT i.codigo_almoxarifado, a.codigo_empresa, i.situacao INTO v_almox, v_empresa, v_situacao
      FROM orvex_pcp.inventario i
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
     WHERE i.id_inventario = p_id_inventario;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Inventário % não cadastrado.', coalesce(p_id_inventario::text, '(nulo)');
    END IF;
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_empresa, v_situacao, 'L', '{0,1}', 'incluir produtos');

    INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
    SELECT nextval('orvex_pcp.sq_inventario_produto'), p_id_inventario, s.sequencial_produto
      FROM (SELECT DISTINCT l.sequencial_produto
              FROM orvex_pcp.lote_entrada l
             WHERE l.codigo_almoxarifado = v_almox
               AND l.cancelado = 0 AND l.expedido = 0
               AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                                WHERE ip.id_inventario = p_id_inventario
                                  AND ip.sequencial_produto = l.sequencial_produto)
             ORDER BY 1) s
    ON CONFLICT ON CONSTRAINT uk_inventario_produto DO NOTHING;
END
$$;

-- Every active address of the chamber in the storeroom whose components match
-- the given ones (empty or null = any), not yet in the inventory and not the
-- own address of its operation, gets an address row. A component is cut out
-- of the upper-cased description by the chamber's position/length pair.
CREATE OR REPLACE FUNCTION pkg_inventario.incluir_endereco_almoxarifado(
    p_id_inventario        numeric,
    p_codigo_almoxarifado  numeric,
    p_id_camara            numeric,
    p_rua                  text,
    p_coluna               text,
    p_nivel                text,
    p_apto                 text) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_almox     numeric;
    v_endereco  numeric;
    v_empresa   numeric;
    v_situacao  numeric;
    v_rua       text := nullif(upper(trim(p_rua)), '');
    v_coluna    text := nullif(upper(trim(p_coluna)), '');
    v_nivel     text := nullif(upper(trim(p_nivel)), '');
    v_apto      text := nullif(upper(trim(p_apto)), '');
BEGIN
    SELECT i.codigo_almoxarifado, o.id_endereco_almoxarifado, a.codigo_empresa, i.situacao
      INTO v_almox, v_endereco, v_empresa, v_situacao
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
     WHERE i.id_inventario = p_id_inventario;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Inventário % não cadastrado.', coalesce(p_id_inventario::text, '(nulo)');
    END IF;
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_empresa, v_situacao, 'L', '{0,1}', 'incluir endereços');
    IF p_codigo_almoxarifado IS DISTINCT FROM v_almox THEN
        RAISE EXCEPTION 'O almoxarifado % não é o almoxarifado do inventário % (%).',
            coalesce(p_codigo_almoxarifado::text, '(nulo)'), p_id_inventario, v_almox;
    END IF;

    INSERT INTO orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado,
                                               id_endereco_almoxarifado)
    SELECT nextval('orvex_pcp.sq_inventario_endereco'), p_id_inventario, v_almox, s.id_endereco_almoxarifado
      FROM (SELECT e.id_endereco_almoxarifado
              FROM orvex_mat.endereco_almoxarifado e
              JOIN orvex_mat.camara c ON c.id_camara = e.id_camara
             WHERE e.codigo_almoxarifado = v_almox
               AND e.id_camara = p_id_camara
               AND e.ativo = 1 AND c.ativo = 1
               AND e.id_endereco_almoxarifado IS DISTINCT FROM v_endereco
               AND (v_rua IS NULL OR substr(upper(e.descricao), c.posicao_rua::int, c.tamanho_rua::int) = v_rua)
               AND (v_coluna IS NULL OR substr(upper(e.descricao), c.posicao_coluna::int, c.tamanho_coluna::int) = v_coluna)
               AND (v_nivel IS NULL OR substr(upper(e.descricao), c.posicao_nivel::int, c.tamanho_nivel::int) = v_nivel)
               AND (v_apto IS NULL OR substr(upper(e.descricao), c.posicao_apto::int, c.tamanho_apto::int) = v_apto)
               AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_endereco ie
                                WHERE ie.id_inventario = p_id_inventario
                                  AND ie.codigo_almoxarifado = v_almox
                                  AND ie.id_endereco_almoxarifado = e.id_endereco_almoxarifado)
             ORDER BY e.busca, e.id_endereco_almoxarifado) s
    ON CONFLICT ON CONSTRAINT uk_inventario_endereco DO NOTHING;
END
$$;

-- Blocking -------------------------------------------------------------------

-- The boxes an inventory holds: blocked, and their latest blocking history
-- row is that inventory's block. A box blocked for another reason (quality
-- control, before or after the inventory's block) is not held by it.
CREATE OR REPLACE FUNCTION pkg_inventario.caixas_retidas(p_id_inventario numeric)
    RETURNS TABLE (id_lote_entrada numeric)
    LANGUAGE sql STABLE
AS $$
    SELECT h.id_lote_entrada
      FROM orvex_pcp.hist_bloqueio_lote_entrada h
      JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = h.id_lote_entrada
     WHERE h.id_inventario = p_id_inventario
       AND h.bloqueado = 1
       AND l.bloqueado = 1
       -- One probe of (box, row) per row: right after a whole storeroom was
       -- blocked the table's statistics still say it is small, and an
       -- anti-join planned from them rescans it for every row.
       AND h.id_hist_bloqueio_lote_entrada = (SELECT max(x.id_hist_bloqueio_lote_entrada)
                                                FROM orvex_pcp.hist_bloqueio_lote_entrada x
                                               WHERE x.id_lote_entrada = h.id_lote_entrada)
$$;

-- Blocks (p_operacao 1) the live unblocked boxes at the inventory's
-- addresses, or only at p_id_endereco_almoxarifado when given (an address
-- added to a started inventory); releases (0) the boxes the inventory holds
-- there (an address removed, or the whole inventory). A box blocked for
-- another reason is neither claimed nor released. Each box changed gets a
-- history row naming the inventory, with the operation's sector and its
-- blocking or release reason. Nothing changes when the operation lacks the
-- sector or either reason. The boxes are locked in key order first and
-- chosen again under the lock, so a concurrent change is never overwritten.
CREATE OR REPLACE FUNCTION pkg_inventario.bloqueia_lotes_endereco(p_id_inventario numeric, p_operacao numeric,
                                                       p_id_endereco_almoxarifado numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    SET work_mem = '32MB'
AS $$
DECLARE
    v_inv    record;
    v_agora  timestamp := date_trunc('second', clock_timestamp())::timestamp;
BEGIN
    IF p_operacao IS NULL OR p_operacao NOT IN (0, 1) THEN
        RAISE EXCEPTION 'Operação de bloqueio inválida: %. Use 1 para bloquear ou 0 para desbloquear.',
            coalesce(p_operacao::text, '(nula)');
    END IF;
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    -- Blocking belongs to a started count; a release also to its way back to pending.
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'A',
                                       CASE WHEN p_operacao = 1 THEN '{1}'::numeric[] ELSE '{0,1}'::numeric[] END,
                                       CASE WHEN p_operacao = 1 THEN 'bloquear seus endereços' ELSE 'desbloquear seus endereços' END);
    -- Only the inventory's own addresses.
    IF p_id_endereco_almoxarifado IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_endereco ie
                        WHERE ie.id_inventario = p_id_inventario
                          AND ie.codigo_almoxarifado = v_inv.codigo_almoxarifado
                          AND ie.id_endereco_almoxarifado = p_id_endereco_almoxarifado) THEN
        RAISE EXCEPTION 'O endereço % não é um endereço do inventário %.', p_id_endereco_almoxarifado, p_id_inventario;
    END IF;
    IF v_inv.id_setor_industria IS NULL OR v_inv.id_motivo_bloqueio IS NULL OR v_inv.id_motivo_desbloqueio IS NULL THEN
        RETURN;
    END IF;

    -- Locked first, chosen below in a statement that sees what committed meanwhile.
    PERFORM 1
      FROM orvex_pcp.lote_entrada l
     WHERE l.id_lote_entrada IN (SELECT c.id_lote_entrada
                                   FROM pkg_inventario.caixas_bloqueio(p_id_inventario, p_operacao,
                                                                       p_id_endereco_almoxarifado, v_inv.codigo_almoxarifado) c)
     ORDER BY l.id_lote_entrada
       FOR NO KEY UPDATE;

    -- Chosen into a keyed table of their own: the flag's statistics may still
    -- describe the storeroom before its last bulk change, and a join to the
    -- boxes planned from them must still probe a key, not rescan a set.
    IF NOT orvex.tabela_de_trabalho('caixa_bloqueio') THEN
        CREATE TEMPORARY TABLE caixa_bloqueio (id_lote_entrada numeric PRIMARY KEY) ON COMMIT DELETE ROWS;
    END IF;
    DELETE FROM pg_temp.caixa_bloqueio;
    INSERT INTO pg_temp.caixa_bloqueio
    SELECT c.id_lote_entrada
      FROM pkg_inventario.caixas_bloqueio(p_id_inventario, p_operacao, p_id_endereco_almoxarifado,
                                          v_inv.codigo_almoxarifado) c;
    ANALYZE pg_temp.caixa_bloqueio;

    WITH caixa AS (
        UPDATE orvex_pcp.lote_entrada l
           SET bloqueado = p_operacao
          FROM pg_temp.caixa_bloqueio c
         WHERE l.id_lote_entrada = c.id_lote_entrada
           AND l.bloqueado <> p_operacao
        RETURNING l.id_lote_entrada)
    INSERT INTO orvex_pcp.hist_bloqueio_lote_entrada
           (id_lote_entrada, id_setor_industria, id_motivo_bloqueio, bloqueado, data_operacao, usuario, id_inventario)
    SELECT c.id_lote_entrada, v_inv.id_setor_industria,
           CASE WHEN p_operacao = 1 THEN v_inv.id_motivo_bloqueio ELSE v_inv.id_motivo_desbloqueio END,
           p_operacao, v_agora, session_user, p_id_inventario
      FROM caixa c
     ORDER BY c.id_lote_entrada;
END
$$;

-- The boxes bloqueia_lotes_endereco changes: to block, the live unblocked
-- boxes of the storeroom at the inventory's addresses (or at the one
-- address); to release, the boxes the inventory holds (at the one address
-- when given).
CREATE OR REPLACE FUNCTION pkg_inventario.caixas_bloqueio(p_id_inventario numeric, p_operacao numeric,
                                               p_id_endereco_almoxarifado numeric, p_codigo_almoxarifado numeric)
    RETURNS TABLE (id_lote_entrada numeric)
    LANGUAGE sql STABLE
AS $$
    SELECT l.id_lote_entrada
      FROM orvex_pcp.lote_entrada l
     WHERE p_operacao = 1
       AND l.codigo_almoxarifado = p_codigo_almoxarifado
       AND l.cancelado = 0 AND l.expedido = 0 AND l.bloqueado = 0
       AND CASE WHEN p_id_endereco_almoxarifado IS NULL
                THEN EXISTS (SELECT 1 FROM orvex_pcp.inventario_endereco ie
                              WHERE ie.id_inventario = p_id_inventario
                                AND ie.id_endereco_almoxarifado = l.id_endereco_almoxarifado)
                ELSE l.id_endereco_almoxarifado = p_id_endereco_almoxarifado
           END
    UNION ALL
    SELECT r.id_lote_entrada
      FROM pkg_inventario.caixas_retidas(p_id_inventario) r
      JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = r.id_lote_entrada
     WHERE p_operacao = 0
       AND (p_id_endereco_almoxarifado IS NULL OR l.id_endereco_almoxarifado = p_id_endereco_almoxarifado)
$$;

-- Every address of the inventory.
CREATE OR REPLACE FUNCTION pkg_inventario.bloqueio_desbloqueio_endereco(p_id_inventario numeric, p_operacao numeric)
    RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    SELECT pkg_inventario.bloqueia_lotes_endereco(p_id_inventario, p_operacao, NULL::numeric);
$$;

-- Closing comparison -----------------------------------------------------------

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
    SET work_mem = '32MB'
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

    INSERT INTO orvex_pcp.temp_contagem_endereco_pallet
           (id_inventario, numero_contagem, id_inventario_produto, sequencial_produto, codigo_almoxarifado,
            id_lote_entrada, id_end_almoxarifado_estoque, id_camara_estoque, id_pallet_estoque,
            volume_estoque, peso_estoque, id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem,
            volume_contagem, peso_contagem, id_inventario_contagem_pallet, volume_contagem_pallet,
            peso_contagem_pallet, data_criacao, usuario_criacao, data_producao, data_validade,
            data_producao_contagem_pallet, data_validade_contagem_pallet, realizar_contagem_pallet,
            realizar_contagem_endereco, atualizar_conforme_contagem, reenderecar, codigo_almoxarifado_contagem)
    SELECT p_id_inventario, v_contagem,
           coalesce(c.id_inventario_produto, ip.id_inventario_produto),
           l.sequencial_produto, v_inv.codigo_almoxarifado, l.id_lote_entrada,
           e.id_endereco_almoxarifado, ee.id_camara, e.id_pallet,
           CASE WHEN e.id_lote_entrada IS NULL THEN 0 ELSE 1 END, coalesce(e.peso, 0),
           c.id_endereco_almoxarifado, ec.id_camara, c.id_pallet,
           CASE WHEN c.id_lote_entrada IS NULL THEN 0 ELSE 1 END,
           CASE WHEN c.id_lote_entrada IS NULL THEN 0 ELSE l.peso END,
           c.id_inventario_contagem_pallet, cp.volume, cp.peso, c.data_criacao, c.usuario_criacao,
           l.data_producao, l.data_validade, cp.data_producao, cp.data_validade,
           v_inv.realizar_contagem_pallet, v_inv.realizar_contagem_endereco, 0, 0,
           CASE WHEN ec.codigo_almoxarifado <> v_inv.codigo_almoxarifado THEN ec.codigo_almoxarifado
                WHEN pcc.codigo_almoxarifado <> v_inv.codigo_almoxarifado THEN pcc.codigo_almoxarifado END
      FROM pkg_inventario.caixas_estoque(p_id_inventario) e
      FULL JOIN pkg_inventario.caixas_contadas(p_id_inventario, v_contagem) c ON c.id_lote_entrada = e.id_lote_entrada
      JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = coalesce(e.id_lote_entrada, c.id_lote_entrada)
      LEFT JOIN orvex_mat.endereco_almoxarifado ee ON ee.id_endereco_almoxarifado = e.id_endereco_almoxarifado
      LEFT JOIN orvex_mat.endereco_almoxarifado ec ON ec.id_endereco_almoxarifado = c.id_endereco_almoxarifado
      LEFT JOIN orvex_pcp.inventario_contagem_pallet cp
             ON cp.id_inventario_contagem_pallet = c.id_inventario_contagem_pallet
      LEFT JOIN orvex_pcp.pallet pcc ON pcc.id_pallet = c.id_pallet
      LEFT JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = p_id_inventario
                                               AND ip.sequencial_produto = l.sequencial_produto;

    -- Count rows that name no box.
    INSERT INTO orvex_pcp.temp_contagem_endereco_pallet
           (id_inventario, numero_contagem, id_inventario_produto, sequencial_produto, codigo_almoxarifado,
            volume_estoque, peso_estoque, id_end_almoxarifado_contagem, id_camara_contagem, id_pallet_contagem,
            volume_contagem, peso_contagem, id_inventario_contagem_pallet, volume_contagem_pallet,
            peso_contagem_pallet, data_criacao, usuario_criacao, data_producao_contagem_pallet,
            data_validade_contagem_pallet, realizar_contagem_pallet, realizar_contagem_endereco,
            atualizar_conforme_contagem, reenderecar, codigo_almoxarifado_contagem)
    SELECT p_id_inventario, v_contagem, ip.id_inventario_produto, ip.sequencial_produto, v_inv.codigo_almoxarifado,
           0, 0, coalesce(ic.id_endereco_almoxarifado, ie.id_endereco_almoxarifado), e.id_camara,
           coalesce(ic.id_pallet, cp.id_pallet), 1, 0, ic.id_inventario_contagem_pallet, cp.volume, cp.peso,
           coalesce(cp.data_criacao, ic.data_criacao), coalesce(cp.usuario_criacao, ic.usuario_criacao),
           cp.data_producao, cp.data_validade, v_inv.realizar_contagem_pallet, v_inv.realizar_contagem_endereco, 0, 0,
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
       AND coalesce(ic.numero_contagem, 1) = v_contagem
       AND ic.id_lote_entrada IS NULL;

    UPDATE orvex_pcp.temp_contagem_endereco_pallet t
       SET atualizar_conforme_contagem = m.atualizar, reenderecar = m.reenderecar
      FROM (SELECT coalesce(o.id_lote_entrada, -1) AS lote, o.sequencial_produto,
                   coalesce(o.id_inventario_contagem_pallet, -1) AS contagem_pallet,
                   coalesce(o.id_end_almoxarifado_contagem, -1) AS endereco, coalesce(o.id_pallet_contagem, -1) AS pallet,
                   max(o.atualizar_conforme_contagem) AS atualizar, max(o.reenderecar) AS reenderecar
              FROM orvex_pcp.temp_contagem_endereco_pallet o
             WHERE o.id_inventario = p_id_inventario AND o.numero_contagem = v_contagem
               AND o.id_temp_contagem_endereco_pallet <= v_antigas
               AND (o.atualizar_conforme_contagem <> 0 OR o.reenderecar <> 0)
             GROUP BY 1, 2, 3, 4, 5) m
     WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = v_contagem
       AND t.id_temp_contagem_endereco_pallet > v_antigas
       AND coalesce(t.id_lote_entrada, -1) = m.lote AND t.sequencial_produto = m.sequencial_produto
       AND coalesce(t.id_inventario_contagem_pallet, -1) = m.contagem_pallet
       AND coalesce(t.id_end_almoxarifado_contagem, -1) = m.endereco AND coalesce(t.id_pallet_contagem, -1) = m.pallet;

    DELETE FROM orvex_pcp.temp_contagem_endereco_pallet t
     WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = v_contagem
       AND t.id_temp_contagem_endereco_pallet <= v_antigas;
END
$$;

-- Later inventories ------------------------------------------------------------

-- The transaction-long lock on a storeroom's sequence of inventories: shared
-- by whoever creates an inventory or changes its date or storeroom, exclusive
-- for an undo, which must see every later inventory.
CREATE OR REPLACE FUNCTION pkg_inventario.trava_almoxarifado(p_codigo_almoxarifado numeric, p_exclusiva boolean)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF p_exclusiva THEN
        PERFORM pg_advisory_xact_lock(827301, p_codigo_almoxarifado::int);
    ELSE
        PERFORM pg_advisory_xact_lock_shared(827301, p_codigo_almoxarifado::int);
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION pkg_inventario.tg_inventario_sequencia() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    IF TG_OP = 'INSERT' OR (NEW.data, NEW.codigo_almoxarifado) IS DISTINCT FROM (OLD.data, OLD.codigo_almoxarifado) THEN
        PERFORM pkg_inventario.trava_almoxarifado(NEW.codigo_almoxarifado, false);
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER tg_inventario_sequencia
    BEFORE INSERT OR UPDATE OF data, codigo_almoxarifado ON orvex_pcp.inventario
    FOR EACH ROW EXECUTE FUNCTION pkg_inventario.tg_inventario_sequencia();

-- Finalization ---------------------------------------------------------------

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
CREATE OR REPLACE FUNCTION pkg_inventario.finalizar_inventario(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    SET work_mem = '32MB'
AS $$
DECLARE
    v_inv       record;
    v_contagem  numeric := coalesce(p_numero_contagem, 1);
    v_tentativa int;
    v_agora     timestamp := date_trunc('second', clock_timestamp())::timestamp;
    v_marcas    boolean;
    v_tudo      boolean;
    v_libera    boolean;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'A', '{1,2}', 'finalizar');
    PERFORM pkg_inventario.exige_contagem_liberada(p_id_inventario, v_contagem);
    IF EXISTS (SELECT 1 FROM orvex_pcp.ajuste_estoque_inventario a WHERE a.id_inventario = p_id_inventario) THEN
        RAISE EXCEPTION 'O estoque do inventário % já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente.',
            p_id_inventario;
    END IF;

    v_marcas := EXISTS (SELECT 1 FROM orvex_pcp.temp_contagem_endereco_pallet t
                         WHERE t.id_inventario = p_id_inventario AND t.numero_contagem = v_contagem
                           AND t.atualizar_conforme_contagem = 1);
    v_tudo := NOT v_marcas AND v_inv.realizar_contagem_endereco = 0 AND v_inv.realizar_contagem_pallet = 0;
    v_libera := v_inv.id_setor_industria IS NOT NULL AND v_inv.id_motivo_bloqueio IS NOT NULL
                AND v_inv.id_motivo_desbloqueio IS NOT NULL;

    FOR v_tentativa IN 1..5 LOOP
        PERFORM pkg_inventario.prepara_plano();

        INSERT INTO pg_temp.plano_movimento_estoque
        SELECT n.id_lote_entrada, v_contagem,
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
                               CASE WHEN m.baixa THEN v_agora WHEN m.retorno THEN NULL ELSE m.data_cancelamento END AS data_cancelamento_depois,
                               CASE WHEN m.retorno THEN NULL ELSE m.data_expedicao END AS data_expedicao_depois,
                               CASE WHEN m.retorno THEN v_inv.codigo_almoxarifado ELSE m.codigo_almoxarifado END AS codigo_almoxarifado_depois,
                               CASE WHEN m.retorno THEN v_inv.codigo_empresa ELSE m.codigo_empresa END AS codigo_empresa_depois,
                               CASE WHEN m.retorno OR m.move
                                    THEN coalesce(m.endereco_contagem, CASE WHEN m.no_almoxarifado THEN m.id_endereco_almoxarifado END)
                                    ELSE m.id_endereco_almoxarifado END AS id_endereco_depois,
                               CASE WHEN NOT (m.retorno OR m.move) THEN m.id_pallet
                                    WHEN v_inv.realizar_contagem_pallet = 1 THEN m.pallet_contagem
                                    ELSE coalesce(m.pallet_contagem, CASE WHEN m.no_almoxarifado THEN m.id_pallet END) END AS id_pallet_depois
                          FROM (SELECT a.*, l.*, l.xmin AS versao,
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
                                                  FULL JOIN pkg_inventario.caixas_contadas(p_id_inventario, v_contagem) c
                                                         ON c.id_lote_entrada = e.id_lote_entrada
                                                  LEFT JOIN orvex_mat.endereco_almoxarifado ec
                                                         ON ec.id_endereco_almoxarifado = c.id_endereco_almoxarifado
                                                        AND ec.codigo_almoxarifado = v_inv.codigo_almoxarifado
                                                  LEFT JOIN orvex_pcp.pallet pc ON pc.id_pallet = c.id_pallet) b
                                          LEFT JOIN (SELECT t.id_lote_entrada,
                                                            bool_or(t.atualizar_conforme_contagem = 1) AS atualizar,
                                                            bool_or(t.reenderecar > 0) AS reenderecar
                                                       FROM orvex_pcp.temp_contagem_endereco_pallet t
                                                      WHERE t.id_inventario = p_id_inventario
                                                        AND t.numero_contagem = v_contagem
                                                        AND t.id_lote_entrada IS NOT NULL
                                                        AND (t.atualizar_conforme_contagem = 1 OR t.reenderecar > 0)
                                                      GROUP BY t.id_lote_entrada) t ON t.id_lote_entrada = b.id_lote_entrada) a
                                  JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = a.id_lote
                                 CROSS JOIN LATERAL (SELECT l.cancelado = 0 AND l.expedido = 0
                                                            AND l.codigo_almoxarifado = v_inv.codigo_almoxarifado AS l_vivo) v) m) d
                  LEFT JOIN orvex_pcp.inventario_endereco ie
                         ON ie.id_inventario = p_id_inventario
                        AND ie.codigo_almoxarifado = v_inv.codigo_almoxarifado
                        AND ie.id_endereco_almoxarifado = d.id_endereco_depois
                  -- only the inventory's own blocking is lifted
                  LEFT JOIN pkg_inventario.caixas_retidas(p_id_inventario) r ON r.id_lote_entrada = d.id_lote_entrada) n
         WHERE n.baixa OR n.retorno
            OR (n.id_endereco_depois, n.id_pallet_depois) IS DISTINCT FROM (n.id_endereco_almoxarifado, n.id_pallet)
            OR n.bloqueado_depois <> n.bloqueado;
        EXIT WHEN pkg_inventario.trava_plano(p_id_inventario, v_tentativa = 5);
    END LOOP;

    PERFORM pkg_inventario.grava_plano(p_id_inventario, 'F', v_agora, true);

    INSERT INTO orvex_pcp.ajuste_estoque_inventario (id_inventario, numero_contagem, tipo_ajuste, data_ajuste,
                                                     data_inventario, codigo_almoxarifado)
    VALUES (p_id_inventario, v_contagem, 'C', v_agora, v_inv.data, v_inv.codigo_almoxarifado);
END
$$;

-- Adjusts the stock to the label reads of count p_numero_contagem, for the
-- inventory's products marked atualizar = 1 whose material is not of direct
-- application. A read names a box when its code is the box's label number
-- (numero_caixa) and its product is the box's. Boxes read are live in the
-- storeroom; a read box that was not returns to stock (keeping its address
-- and pallet when it was in this storeroom); live boxes of those products not
-- read are written off; a read weight (above 0) other than the box's
-- corrects it. Movement rows, postings and the adjustment record as
-- finalizar_inventario; the inventory's blocking is not touched.
CREATE OR REPLACE FUNCTION pkg_inventario.finalizar_inventario_codbar(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    SET work_mem = '32MB'
AS $$
DECLARE
    v_inv       record;
    v_contagem  numeric := coalesce(p_numero_contagem, 1);
    v_tentativa int;
    v_agora     timestamp := date_trunc('second', clock_timestamp())::timestamp;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'A', '{1,2}', 'finalizar');
    PERFORM pkg_inventario.exige_contagem_liberada(p_id_inventario, v_contagem);
    IF EXISTS (SELECT 1 FROM orvex_pcp.ajuste_estoque_inventario a WHERE a.id_inventario = p_id_inventario) THEN
        RAISE EXCEPTION 'O estoque do inventário % já foi ajustado por uma finalização. Desfaça a finalização antes de finalizar novamente.',
            p_id_inventario;
    END IF;

    FOR v_tentativa IN 1..5 LOOP
        PERFORM pkg_inventario.prepara_plano();

        INSERT INTO pg_temp.plano_movimento_estoque
        WITH produto AS MATERIALIZED (
            SELECT ip.sequencial_produto
              FROM orvex_pcp.inventario_produto ip
              JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
              JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material
             WHERE ip.id_inventario = p_id_inventario
               AND ip.atualizar = 1
               AND m.aplicacao_direta = 0),
        lida AS (
            SELECT DISTINCT ON (l.id_lote_entrada) l.id_lote_entrada, r.peso
              FROM orvex_pcp.inventario_codbar r
              JOIN produto p ON p.sequencial_produto = r.sequencial_produto
              JOIN orvex_pcp.lote_entrada l
                ON l.numero_caixa = CASE WHEN r.codbar ~ '^[0-9]{1,14}$' THEN r.codbar::numeric END
               AND l.sequencial_produto = r.sequencial_produto
             WHERE r.id_inventario = p_id_inventario
               AND coalesce(r.numero_contagem, 1) = v_contagem
             ORDER BY l.id_lote_entrada, r.id_inventario_codbar DESC),
        estoque AS (
            SELECT l.id_lote_entrada
              FROM produto p
              JOIN orvex_pcp.lote_entrada l ON l.sequencial_produto = p.sequencial_produto
                                           AND l.codigo_almoxarifado = v_inv.codigo_almoxarifado
             WHERE l.cancelado = 0 AND l.expedido = 0),
        caixa AS (
            SELECT l.*, l.xmin AS versao, e.id_lote_entrada IS NOT NULL AS em_estoque, r.id_lote_entrada IS NOT NULL AS lida,
                   CASE WHEN r.peso > 0 THEN r.peso ELSE l.peso END AS peso_lido,
                   l.codigo_almoxarifado = v_inv.codigo_almoxarifado AS no_almoxarifado
              FROM estoque e
              FULL JOIN lida r ON r.id_lote_entrada = e.id_lote_entrada
              JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = coalesce(e.id_lote_entrada, r.id_lote_entrada)),
        mudanca AS (
            SELECT c.*, c.em_estoque AND NOT c.lida AS baixa, c.lida AND NOT c.em_estoque AS retorno
              FROM caixa c)
        SELECT m.id_lote_entrada, v_contagem,
               CASE WHEN m.baixa THEN 'B' WHEN m.retorno THEN 'R' ELSE 'P' END,
               m.sequencial_produto, m.quantidade,
               m.codigo_empresa, CASE WHEN m.retorno THEN v_inv.codigo_empresa ELSE m.codigo_empresa END,
               m.codigo_almoxarifado, v_inv.codigo_almoxarifado,
               m.id_endereco_almoxarifado, CASE WHEN m.retorno AND NOT m.no_almoxarifado THEN NULL ELSE m.id_endereco_almoxarifado END,
               m.id_pallet, CASE WHEN m.retorno AND NOT m.no_almoxarifado THEN NULL ELSE m.id_pallet END,
               m.peso, CASE WHEN m.lida THEN m.peso_lido ELSE m.peso END,
               m.cancelado, CASE WHEN m.baixa THEN 1 WHEN m.retorno THEN 0 ELSE m.cancelado END,
               m.expedido, CASE WHEN m.retorno THEN 0 ELSE m.expedido END,
               m.bloqueado, m.bloqueado,
               m.data_cancelamento, CASE WHEN m.baixa THEN v_agora WHEN m.retorno THEN NULL ELSE m.data_cancelamento END,
               m.data_expedicao, CASE WHEN m.retorno THEN NULL ELSE m.data_expedicao END, m.versao
          FROM mudanca m
         WHERE m.baixa OR m.retorno OR (m.lida AND m.peso_lido <> m.peso);
        EXIT WHEN pkg_inventario.trava_plano(p_id_inventario, v_tentativa = 5);
    END LOOP;

    PERFORM pkg_inventario.grava_plano(p_id_inventario, 'F', v_agora, true);

    INSERT INTO orvex_pcp.ajuste_estoque_inventario (id_inventario, numero_contagem, tipo_ajuste, data_ajuste,
                                                     data_inventario, codigo_almoxarifado)
    VALUES (p_id_inventario, v_contagem, 'E', v_agora, v_inv.data, v_inv.codigo_almoxarifado);
END
$$;

-- Reverses the finalization of an inventory exactly: every box it changed
-- gets back its values from before, the blocking history rows and stock
-- postings it wrote are removed, and so are its movement rows and its
-- adjustment record. The whole finalization is undone, whatever count it
-- used; p_numero_contagem must be a released count. Refused when a box the
-- finalization changed has been changed in any way since (a later shipment,
-- a quality-control block or release), as restoring it would lose that
-- change, and when a later inventory of the storeroom exists.
CREATE OR REPLACE FUNCTION pkg_inventario.desfaz_finalizar_inventario(p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    SET work_mem = '32MB'
AS $$
DECLARE
    v_inv       record;
    v_contagem  numeric := coalesce(p_numero_contagem, 1);
    v_alteradas bigint;
    v_caixa     numeric;
    v_ajuste    record;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'A', '{1,2}',
                                       'desfazer a finalização');
    PERFORM pkg_inventario.exige_contagem_liberada(p_id_inventario, v_contagem);
    SELECT a.data_ajuste, coalesce(a.data_inventario, v_inv.data) AS data_inventario,
           coalesce(a.codigo_almoxarifado, v_inv.codigo_almoxarifado) AS codigo_almoxarifado
      INTO v_ajuste
      FROM orvex_pcp.ajuste_estoque_inventario a
     WHERE a.id_inventario = p_id_inventario;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'O inventário % não tem ajuste de estoque a desfazer: ele não foi finalizado.', p_id_inventario;
    END IF;

    -- Another desktop may create a later inventory of the storeroom (or date
    -- one later) meanwhile: creating one waits for this lock, and this lock
    -- waits for a creation in progress.
    -- Judged on the date and storeroom the finalization recorded (a header
    -- edit since cannot move it), and on every adjustment made after it.
    PERFORM pkg_inventario.trava_almoxarifado(v_ajuste.codigo_almoxarifado, true);
    IF EXISTS (SELECT 1 FROM orvex_pcp.inventario i
                WHERE i.codigo_almoxarifado = v_ajuste.codigo_almoxarifado
                  AND i.id_inventario <> p_id_inventario
                  AND (i.data > v_ajuste.data_inventario
                       OR (i.data = v_ajuste.data_inventario AND i.id_inventario > p_id_inventario)))
       OR EXISTS (SELECT 1 FROM orvex_pcp.ajuste_estoque_inventario a
                   WHERE a.codigo_almoxarifado = v_ajuste.codigo_almoxarifado
                     AND a.id_inventario <> p_id_inventario
                     AND a.data_ajuste > v_ajuste.data_ajuste) THEN
        RAISE EXCEPTION 'Não é possível desfazer operação. Existem inventários posteriores neste almoxarifado'
            USING ERRCODE = 'IV001';
    END IF;

    -- The boxes are locked in key order and compared as locked (a row locked
    -- after waiting in its committed new version): any update of a box since
    -- the finalization (its row version is no longer the one the
    -- finalization wrote with its movement row) refuses the undo.
    SELECT count(*) FILTER (WHERE x.alterada), min(x.numero_caixa) FILTER (WHERE x.alterada)
      INTO v_alteradas, v_caixa
      FROM (SELECT l.numero_caixa,
                   l.xmin <> m.xmin
                   OR (l.codigo_empresa, l.codigo_almoxarifado, l.id_endereco_almoxarifado, l.id_pallet, l.peso,
                       l.cancelado, l.expedido, l.bloqueado, l.data_cancelamento, l.data_expedicao)
                      IS DISTINCT FROM
                      (m.codigo_empresa_depois, m.codigo_almoxarifado_depois, m.id_endereco_almoxarifado_depois,
                       m.id_pallet_depois, m.peso_depois, m.cancelado_depois, m.expedido_depois, m.bloqueado_depois,
                       m.data_cancelamento_depois, m.data_expedicao_depois) AS alterada
              FROM orvex_pcp.movimento_estoque m
              JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = m.id_lote_entrada
             WHERE m.id_inventario = p_id_inventario AND m.origem = 'F'
             ORDER BY l.id_lote_entrada
               FOR NO KEY UPDATE OF l) x;
    IF v_alteradas > 0 THEN
        RAISE EXCEPTION 'Não é possível desfazer a finalização do inventário %: % caixa(s) ajustada(s) por ela foram alteradas depois (etiqueta %).',
            p_id_inventario, v_alteradas, v_caixa;
    END IF;

    UPDATE orvex_pcp.lote_entrada l
       SET codigo_empresa           = m.codigo_empresa_antes,
           codigo_almoxarifado      = m.codigo_almoxarifado_antes,
           id_endereco_almoxarifado = m.id_endereco_almoxarifado_antes,
           id_pallet                = m.id_pallet_antes,
           peso                     = m.peso_antes,
           cancelado                = m.cancelado_antes,
           expedido                 = m.expedido_antes,
           bloqueado                = m.bloqueado_antes,
           data_cancelamento        = m.data_cancelamento_antes,
           data_expedicao           = m.data_expedicao_antes
      FROM orvex_pcp.movimento_estoque m
     WHERE m.id_inventario = p_id_inventario AND m.origem = 'F'
       AND l.id_lote_entrada = m.id_lote_entrada;

    -- The movements go first: they name the history rows.
    WITH m AS (
        DELETE FROM orvex_pcp.movimento_estoque m
         WHERE m.id_inventario = p_id_inventario AND m.origem = 'F'
        RETURNING m.id_hist_bloqueio_lote_entrada)
    DELETE FROM orvex_pcp.hist_bloqueio_lote_entrada h
     USING m
     WHERE h.id_hist_bloqueio_lote_entrada = m.id_hist_bloqueio_lote_entrada;

    DELETE FROM orvex_pcp.lancamento_estoque le WHERE le.id_inventario = p_id_inventario;
    DELETE FROM orvex_pcp.ajuste_estoque_inventario a WHERE a.id_inventario = p_id_inventario;
END
$$;
