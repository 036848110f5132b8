-- pkg_inventario, blocking and release: the boxes at an inventory's addresses
-- held while it is counted.
--
-- What it guarantees (hostdb/README.md, "Stock model", Blocking):
-- - an inventory lifts only the blocking it set itself: a box is held when it
--   is blocked and its latest history row is that inventory's block
--   (caixas_retidas); a box blocked for another reason is neither claimed
--   nor released;
-- - every change of a box's flag has a history row naming the inventory, with
--   the operation's sector and reason; without a sector and both reasons
--   nothing changes;
-- - the boxes are locked in key order, and those changed since they were chosen
--   are chosen again under the lock, so a
--   concurrent change is never overwritten.

-- The boxes an inventory holds: blocked, and their latest blocking history
-- row is that inventory's block. A box blocked for another reason (quality
-- control, before or after the inventory's block) is not held by it. Each
-- with the row version it was read in and its address. p_desde is the
-- inventory's first block row (primeiro_bloqueio): every row that can follow
-- one of its blocks comes after it, so the rows later than a block are sought
-- among those only (one join however long the history), and given as a value
-- the planner can weigh that range rather than guess it.
CREATE OR REPLACE FUNCTION pkg_inventario.caixas_retidas(p_id_inventario numeric, p_desde numeric)
    RETURNS TABLE (id_lote_entrada numeric, versao xid, id_endereco_almoxarifado numeric)
    LANGUAGE sql STABLE
AS $$
    SELECT h.id_lote_entrada, l.xmin, l.id_endereco_almoxarifado
      FROM orvex_pcp.hist_bloqueio_lote_entrada h
      JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = h.id_lote_entrada
     WHERE h.id_inventario = p_id_inventario
       AND h.bloqueado = 1
       AND l.bloqueado = 1
       -- the box's latest row: none after it (a join of the two sets, or,
       -- when the statistics still take the inventory's rows for few, a
       -- descent of ix_hist_bloqueio_lote per row)
       AND NOT EXISTS (SELECT 1
                         FROM orvex_pcp.hist_bloqueio_lote_entrada x
                        WHERE x.id_lote_entrada = h.id_lote_entrada
                          AND x.id_hist_bloqueio_lote_entrada > h.id_hist_bloqueio_lote_entrada
                          AND x.id_hist_bloqueio_lote_entrada > p_desde)
$$;

-- The inventory's first block row (null when it never blocked): one descent
-- of ix_hist_bloqueio_inventario.
CREATE OR REPLACE FUNCTION pkg_inventario.primeiro_bloqueio(p_id_inventario numeric)
    RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT min(h.id_hist_bloqueio_lote_entrada)
      FROM orvex_pcp.hist_bloqueio_lote_entrada h
     WHERE h.id_inventario = p_id_inventario
       AND h.bloqueado = 1
$$;

-- Blocks (p_operacao 1) the live unblocked boxes at the inventory's
-- addresses, or only at p_id_endereco_almoxarifado when given (an address
-- added to a started inventory); releases (0) the boxes the inventory holds
-- there (an address removed, or the whole inventory). A box blocked for
-- another reason is neither claimed nor released. Each box changed gets a
-- history row naming the inventory, with the operation's sector and its
-- blocking or release reason. Nothing changes when the operation lacks the
-- sector or either reason. The boxes are locked in key order and those
-- changed since they were chosen are chosen again under the lock, so a
-- concurrent change is never overwritten.
CREATE OR REPLACE FUNCTION pkg_inventario.bloqueia_lotes_endereco(p_id_inventario numeric, p_operacao numeric,
                                                       p_id_endereco_almoxarifado numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET jit = off
    SET work_mem = '32MB'
AS $$
DECLARE
    v_inv     record;
    v_agora   timestamp := date_trunc('second', clock_timestamp())::timestamp;
    v_desde   numeric;
    v_mudadas bigint;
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

    -- Chosen once, with the row version each was read in, into a table of
    -- their own, analysed: the flag's statistics may still describe the
    -- storeroom before its last bulk change, and the joins to the boxes are
    -- planned from what was chosen (a few boxes probe the key, the whole
    -- storeroom is one join). Each box is chosen once, so the table has no
    -- key of its own to maintain (a million entries cost as much as the rows).
    IF NOT orvex.tabela_de_trabalho('caixa_a_bloquear') THEN
        CREATE TEMPORARY TABLE caixa_a_bloquear (id_lote_entrada numeric NOT NULL, versao xid NOT NULL)
            ON COMMIT DELETE ROWS;
    END IF;
    DELETE FROM pg_temp.caixa_a_bloquear;
    v_desde := pkg_inventario.primeiro_bloqueio(p_id_inventario);
    INSERT INTO pg_temp.caixa_a_bloquear
    SELECT c.id_lote_entrada, c.versao
      FROM pkg_inventario.caixas_bloqueio(p_id_inventario, p_operacao, p_id_endereco_almoxarifado,
                                          v_inv.codigo_almoxarifado, v_desde) c;
    ANALYZE pg_temp.caixa_a_bloquear;

    -- Locked in key order and compared as locked (a box locked after waiting
    -- in its committed new version): when any changed since it was chosen
    -- (shipped, blocked by quality control...), the boxes are chosen again,
    -- now that they are held, and only those that still qualify change.
    SELECT count(*) FILTER (WHERE x.mudou) INTO v_mudadas
      FROM (SELECT l.xmin <> c.versao AS mudou
              FROM pg_temp.caixa_a_bloquear c
              JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = c.id_lote_entrada
             ORDER BY l.id_lote_entrada
               FOR NO KEY UPDATE OF l) x;
    IF v_mudadas > 0 THEN
        v_desde := pkg_inventario.primeiro_bloqueio(p_id_inventario);
        DELETE FROM pg_temp.caixa_a_bloquear c
         WHERE NOT EXISTS (SELECT 1
                             FROM pkg_inventario.caixas_bloqueio(p_id_inventario, p_operacao, p_id_endereco_almoxarifado,
                                                                 v_inv.codigo_almoxarifado, v_desde) x
                            WHERE x.id_lote_entrada = c.id_lote_entrada);
    END IF;

    WITH caixa AS (
        UPDATE orvex_pcp.lote_entrada l
           SET bloqueado = p_operacao
          FROM pg_temp.caixa_a_bloquear c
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

-- The boxes bloqueia_lotes_endereco changes, with the row version read: to
-- block, the live unblocked boxes of the storeroom at the inventory's
-- addresses (or at the one address); to release, the boxes the inventory
-- holds (at the one address when given; p_desde its first block row).
CREATE OR REPLACE FUNCTION pkg_inventario.caixas_bloqueio(p_id_inventario numeric, p_operacao numeric,
                                               p_id_endereco_almoxarifado numeric, p_codigo_almoxarifado numeric,
                                               p_desde numeric)
    RETURNS TABLE (id_lote_entrada numeric, versao xid)
    LANGUAGE sql STABLE
AS $$
    SELECT l.id_lote_entrada, l.xmin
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
    SELECT r.id_lote_entrada, r.versao
      FROM pkg_inventario.caixas_retidas(p_id_inventario, p_desde) r
     WHERE p_operacao = 0
       AND (p_id_endereco_almoxarifado IS NULL OR r.id_endereco_almoxarifado = p_id_endereco_almoxarifado)
$$;

-- Every address of the inventory.
CREATE OR REPLACE FUNCTION pkg_inventario.bloqueio_desbloqueio_endereco(p_id_inventario numeric, p_operacao numeric)
    RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    SELECT pkg_inventario.bloqueia_lotes_endereco(p_id_inventario, p_operacao, NULL::numeric);
$$;
