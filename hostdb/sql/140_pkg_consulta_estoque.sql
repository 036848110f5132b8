-- pkg_consulta_estoque: stock balances prepared for the calling session.
--
-- carrega_registros_est06 computes the balance (quantity and weight per
-- product and storeroom) at the end of a day into a temporary table of the
-- session; ppl_consulta_saldo_estoque returns what the session prepared last.
-- Sessions never see each other's preparation.

-- The balance at the end of p_data_base (today when null). A box counts when
-- it was in stock then: labelled by that day, not yet shipped or cancelled,
-- in the storeroom it had then. Its state then is its current one, except
-- for a box changed by a stock movement after that day, whose state is the
-- "before" side of its first such movement; shipping and cancelling dates
-- after the day do not count.
-- Zero (or null) filters mean "all". p_custo and p_tabela_preco_estoque
-- choose cost columns this balance does not carry; p_linha and p_grupo_sif
-- filter on product attributes this database does not hold, so a non-zero
-- value is refused rather than ignored.
CREATE OR REPLACE FUNCTION pkg_consulta_estoque.carrega_registros_est06(
    p_custo                numeric,
    p_data_base            date,
    p_tabela_preco_estoque numeric,
    p_codigo_almoxarifado  numeric,
    p_codigo_empresa       numeric,
    p_linha                numeric,
    p_grupo_sif            numeric,
    p_sequencial_produto   numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    SET work_mem = '32MB'
AS $$
DECLARE
    v_limite  timestamp := (coalesce(p_data_base, current_date) + 1)::timestamp;
    v_almox   numeric := nullif(p_codigo_almoxarifado, 0);
    v_empresa numeric := nullif(p_codigo_empresa, 0);
    v_produto numeric := nullif(p_sequencial_produto, 0);
BEGIN
    IF coalesce(p_linha, 0) <> 0 OR coalesce(p_grupo_sif, 0) <> 0 THEN
        RAISE EXCEPTION 'Consulta de saldo: os filtros por linha e grupo SIF não estão disponíveis neste banco de dados.';
    END IF;

    -- Checked first: IF NOT EXISTS would send a notice on every call, and a
    -- table of that name the session did not get from here is refused.
    IF NOT orvex.tabela_de_trabalho('saldo_estoque_est06') THEN
        CREATE TEMPORARY TABLE saldo_estoque_est06 (
            sequencial_produto        numeric,
            codigo_almoxarifado       numeric,
            quantidade_saldo_estoque  numeric,
            peso_saldo_estoque        numeric
        );
    END IF;
    DELETE FROM pg_temp.saldo_estoque_est06;

    INSERT INTO pg_temp.saldo_estoque_est06
    SELECT s.sequencial_produto, s.codigo_almoxarifado, sum(s.quantidade), sum(s.peso)
      FROM (SELECT l.sequencial_produto,
                   l.quantidade,
                   coalesce(m.codigo_almoxarifado_antes, l.codigo_almoxarifado) AS codigo_almoxarifado,
                   CASE WHEN m.id_lote_entrada IS NULL THEN l.peso ELSE m.peso_antes END AS peso,
                   CASE WHEN m.id_lote_entrada IS NULL THEN l.cancelado ELSE m.cancelado_antes END AS cancelado,
                   CASE WHEN m.id_lote_entrada IS NULL THEN l.expedido ELSE m.expedido_antes END AS expedido,
                   CASE WHEN m.id_lote_entrada IS NULL THEN l.data_cancelamento ELSE m.data_cancelamento_antes END AS data_cancelamento,
                   CASE WHEN m.id_lote_entrada IS NULL THEN l.data_expedicao ELSE m.data_expedicao_antes END AS data_expedicao,
                   l.data_etiqueta
              FROM orvex_pcp.lote_entrada l
              LEFT JOIN (SELECT DISTINCT ON (x.id_lote_entrada) x.*
                           FROM orvex_pcp.movimento_estoque x
                          WHERE x.data_movimento >= v_limite
                          ORDER BY x.id_lote_entrada, x.data_movimento, x.id_movimento_estoque) m
                ON m.id_lote_entrada = l.id_lote_entrada
             WHERE (v_produto IS NULL OR l.sequencial_produto = v_produto)) s
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = s.codigo_almoxarifado
     WHERE s.data_etiqueta < v_limite
       AND (s.cancelado = 0 OR s.data_cancelamento >= v_limite)
       AND (s.expedido = 0 OR s.data_expedicao >= v_limite)
       AND (v_almox IS NULL OR s.codigo_almoxarifado = v_almox)
       AND (v_empresa IS NULL OR a.codigo_empresa = v_empresa)
     GROUP BY s.sequencial_produto, s.codigo_almoxarifado;
END
$$;

-- The balances the session prepared last; no rows before any preparation.
CREATE OR REPLACE FUNCTION pkg_consulta_estoque.ppl_consulta_saldo_estoque()
    RETURNS TABLE (sequencial_produto        numeric,
                   codigo_almoxarifado       numeric,
                   quantidade_saldo_estoque  numeric,
                   peso_saldo_estoque        numeric)
    LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF NOT orvex.tabela_de_trabalho('saldo_estoque_est06') THEN
        RETURN;
    END IF;
    RETURN QUERY
        SELECT s.sequencial_produto, s.codigo_almoxarifado, s.quantidade_saldo_estoque, s.peso_saldo_estoque
          FROM pg_temp.saldo_estoque_est06 s;
END
$$;
