-- Per-session rows (the tables and views are in ../steps/001_base.sql): each
-- insert also removes the rows of backends that no longer exist.

-- Removes rows of sessions that no longer exist. Runs as the owner so that it
-- sees the start time of every backend, and deletes nothing it cannot judge.
CREATE OR REPLACE FUNCTION orvex.limpa_sessoes_encerradas() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    EXECUTE format(
        'DELETE FROM %I.%I d
          WHERE NOT EXISTS (SELECT 1 FROM pg_stat_get_activity(NULL) a
                             WHERE a.pid = d.pid
                               AND (a.backend_start IS NULL OR a.backend_start = d.inicio_sessao))',
        TG_TABLE_SCHEMA, TG_TABLE_NAME);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION orvex.limpa_sessoes_encerradas() FROM PUBLIC;

CREATE OR REPLACE TRIGGER tg_orvex_session_dados_limpa
    AFTER INSERT ON orvex.orvex_session_dados
    FOR EACH STATEMENT EXECUTE FUNCTION orvex.limpa_sessoes_encerradas();
CREATE OR REPLACE TRIGGER tg_clausula_in_dados_limpa
    AFTER INSERT ON orvex.clausula_in_dados
    FOR EACH STATEMENT EXECUTE FUNCTION orvex.limpa_sessoes_encerradas();
CREATE OR REPLACE TRIGGER tg_inconsistencia_dados_limpa
    AFTER INSERT ON orvex_fis.inconsistencia_contabilizacao_dados
    FOR EACH STATEMENT EXECUTE FUNCTION orvex.limpa_sessoes_encerradas();
