-- pkg_inventario, the undo of a finalization, and the storeroom lock that
-- orders it against new inventories.
--
-- What it guarantees (hostdb/README.md, "Stock model"):
-- - undoing restores every box the finalization changed to its values before
--   and removes the history rows, postings, movement rows and adjustment
--   record it wrote: boxes, balances, blocking history and postings are
--   exactly as before; re-addressing movements (origem R) stay;
-- - it never loses a later change: it is refused while a box the finish
--   changed has been changed in any way since (row version and values
--   compared under a lock in key order);
-- - it is refused while a later inventory of the storeroom exists, judged on
--   the date and storeroom the finish recorded; creating an inventory or
--   moving its date or storeroom waits for an undo in progress, and the undo
--   for a creation in progress (tg_inventario_sequencia, trava_almoxarifado).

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

-- Undo ----------------------------------------------------------------------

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
    SET work_mem = '64MB'
    -- Driven by the finish's own movement rows (ix_movimento_estoque_inventario),
    -- each reaching its box and history row by key: the boxes a finish changed
    -- are usually a small part of the stock, which is never scanned whole;
    -- the restore takes the boxes in the order of its sorted movement rows.
    SET enable_hashjoin = off
    SET enable_mergejoin = off
AS $$
DECLARE
    v_inv         record;
    v_contagem    numeric := coalesce(p_numero_contagem, 1);
    v_movimentos  bigint;
    v_restauradas bigint;
    v_alteradas   bigint;
    v_caixa       numeric;
    v_ajuste      record;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_ajuste(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, v_contagem,
                                        'desfazer a finalização');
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

    -- Every box the finalization changed gets back its values from before,
    -- in key order, and only while it is still as the finalization left it:
    -- its row version is the one written with its movement row, and its
    -- values are the movement's. A box updated meanwhile is re-checked in its
    -- committed new version after the wait, and fails. One pass over the
    -- boxes: they are compared as they are locked and written.
    BEGIN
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
          FROM (SELECT m.*, m.xmin AS versao
                  FROM orvex_pcp.movimento_estoque m
                 WHERE m.id_inventario = p_id_inventario AND m.origem = 'F'
                 ORDER BY m.id_lote_entrada) m
         WHERE l.id_lote_entrada = m.id_lote_entrada
           AND l.xmin = m.versao
           AND (l.codigo_empresa, l.codigo_almoxarifado, l.id_endereco_almoxarifado, l.id_pallet, l.peso,
                l.cancelado, l.expedido, l.bloqueado, l.data_cancelamento, l.data_expedicao)
               IS NOT DISTINCT FROM
               (m.codigo_empresa_depois, m.codigo_almoxarifado_depois, m.id_endereco_almoxarifado_depois,
                m.id_pallet_depois, m.peso_depois, m.cancelado_depois, m.expedido_depois, m.bloqueado_depois,
                m.data_cancelamento_depois, m.data_expedicao_depois);
        GET DIAGNOSTICS v_restauradas = ROW_COUNT;

        -- The movements go first: they name the history rows. As many as
        -- the boxes restored, or some box had changed.
        WITH m AS (
            DELETE FROM orvex_pcp.movimento_estoque m
             WHERE m.id_inventario = p_id_inventario AND m.origem = 'F'
            RETURNING m.id_hist_bloqueio_lote_entrada),
        h AS (
            DELETE FROM orvex_pcp.hist_bloqueio_lote_entrada h
             USING m
             WHERE h.id_hist_bloqueio_lote_entrada = m.id_hist_bloqueio_lote_entrada)
        SELECT count(*) INTO v_movimentos FROM m;
        IF v_restauradas < v_movimentos THEN
            RAISE EXCEPTION USING ERRCODE = 'IV900';
        END IF;
    EXCEPTION WHEN SQLSTATE 'IV900' THEN
        -- Nothing of the above stays; the boxes that changed since, as
        -- they are now, name the refusal.
        SELECT count(*), min(l.numero_caixa)
          INTO v_alteradas, v_caixa
          FROM orvex_pcp.movimento_estoque m
          JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = m.id_lote_entrada
         WHERE m.id_inventario = p_id_inventario AND m.origem = 'F'
           AND (l.xmin <> m.xmin
                OR (l.codigo_empresa, l.codigo_almoxarifado, l.id_endereco_almoxarifado, l.id_pallet, l.peso,
                    l.cancelado, l.expedido, l.bloqueado, l.data_cancelamento, l.data_expedicao)
                   IS DISTINCT FROM
                   (m.codigo_empresa_depois, m.codigo_almoxarifado_depois, m.id_endereco_almoxarifado_depois,
                    m.id_pallet_depois, m.peso_depois, m.cancelado_depois, m.expedido_depois, m.bloqueado_depois,
                    m.data_cancelamento_depois, m.data_expedicao_depois));
        RAISE EXCEPTION 'Não é possível desfazer a finalização do inventário %: % caixa(s) ajustada(s) por ela foram alteradas depois (etiqueta %).',
            p_id_inventario, greatest(v_alteradas, v_movimentos - v_restauradas), v_caixa;
    END;

    DELETE FROM orvex_pcp.lancamento_estoque le WHERE le.id_inventario = p_id_inventario;
    DELETE FROM orvex_pcp.ajuste_estoque_inventario a WHERE a.id_inventario = p_id_inventario;
END
$$;
