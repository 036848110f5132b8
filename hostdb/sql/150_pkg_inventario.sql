-- pkg_inventario: what every routine of the package stands on, and the items
-- of an inventory. The routines by family follow in 151 (closing comparison),
-- 152 (blocking and release), 153 (finalization and its plan) and 154 (undo).
--
-- What this file guarantees (hostdb/README.md, "Stock model" and "The
-- database is the security boundary"):
-- - one scope for every routine: the stock side of an inventory is the live
--   boxes of its storeroom at its addresses (address counting) or of its
--   products; the count side of count N is the boxes its count rows name
--   (the latest row of a box counted twice) and the live boxes of a pallet
--   counted as a whole (caixas_estoque, caixas_contadas);
-- - a routine users may call first checks the caller's company access and
--   the inventory's situation for its step (exige_etapa), and reads the header
--   under a row lock, so two finishes, undos or comparison fills of one
--   inventory run one after the other (le_inventario);
-- - headers, items, incidents and count releases are removed only through
--   exclui_inventario, exclui_itens and volta_para_pendente, whose rows the
--   tables' rules check one by one.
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
               -- a row without a count is of count 1 (spelt out, not coalesce(), so
               -- that the row estimate follows the column's statistics)
               AND (ic.numero_contagem = p_numero_contagem OR (ic.numero_contagem IS NULL AND p_numero_contagem = 1))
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

-- Raises unless the session may adjust the inventory's stock or undo that
-- adjustment (p_etapa names the step): the alter flag of its company, a
-- started or finished header (the caller has just written 2 or 1), and a
-- released count.
CREATE OR REPLACE FUNCTION pkg_inventario.exige_ajuste(p_id_inventario numeric, p_codigo_empresa numeric, p_situacao numeric,
                                            p_numero_contagem numeric, p_etapa text) RETURNS void
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, p_codigo_empresa, p_situacao, 'A', '{1,2}', p_etapa);
    PERFORM pkg_inventario.exige_contagem_liberada(p_id_inventario, p_numero_contagem);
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
