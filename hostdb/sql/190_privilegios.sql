-- The routines that change stock, blocking history and the integration log run
-- with their owner's rights: users may call them but may not write those
-- tables themselves. Each runs with a fixed search_path (every name in them is
-- qualified; pg_temp last, so a user's temporary object never stands in for
-- ours) and records the caller: session_user, which a security definer
-- routine does not change, goes into the usuario columns of the rows written.
-- Helpers of these routines are not callable by users at all.

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA pkg_inventario, pkg_controle_cont_inventario, pkg_integracao
    FROM PUBLIC, orvex_user;

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT p.oid::regprocedure AS rotina, p.proname
          FROM pg_catalog.pg_proc p
          JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
         WHERE (n.nspname, p.proname) IN (
                   ('pkg_inventario', 'exclui_inventario'),
                   ('pkg_inventario', 'exclui_itens'),
                   ('pkg_inventario', 'volta_para_pendente'),
                   ('pkg_inventario', 'incluir_produtos_almoxarifado'),
                   ('pkg_inventario', 'incluir_endereco_almoxarifado'),
                   ('pkg_inventario', 'gera_temp_contagem_endereco'),
                   ('pkg_inventario', 'finalizar_inventario'),
                   ('pkg_inventario', 'finalizar_inventario_codbar'),
                   ('pkg_inventario', 'desfaz_finalizar_inventario'),
                   ('pkg_inventario', 'bloqueio_desbloqueio_endereco'),
                   ('pkg_inventario', 'bloqueia_lotes_endereco'),
                   ('pkg_controle_cont_inventario', 'insere_controle_contagem'),
                   ('pkg_controle_cont_inventario', 'insere_inventario_produto'),
                   ('pkg_integracao', 'grava_log'),
                   -- the storeroom lock taken when a user writes an inventory header
                   ('pkg_inventario', 'tg_inventario_sequencia'))
    LOOP
        EXECUTE format('ALTER FUNCTION %s SECURITY DEFINER SET search_path = pg_catalog, pg_temp', r.rotina);
        IF r.proname <> 'tg_inventario_sequencia' THEN
            EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO orvex_user', r.rotina);
        END IF;
    END LOOP;
END
$$;
