-- Per-session rows: the host's connection parameters (orvex.orvex_session) and
-- the scratch lists that statements filter with (orvex.clausula_in).
--
-- Each session sees and writes only its own rows. The views are security
-- barriers: their filter runs before any condition a user adds, so a
-- function of the user's in a WHERE clause never sees another session's row
-- (the host's *BDE*PASSWORD rows among them). A row belongs to the backend
-- (pid) and to that backend's start time, so a later backend that is given a
-- recycled pid never sees the rows a dead one left behind. The base tables are
-- not granted to users; they work through the views.

-- Start time of the current backend; with pg_backend_pid() it names the session.
-- Runs as the owner: after SET ROLE the current role may not see its own
-- backend's start time.
CREATE FUNCTION orvex.inicio_sessao() RETURNS timestamptz
    LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER
    SET search_path = pg_catalog
AS $$
    SELECT backend_start FROM pg_stat_get_activity(pg_backend_pid())
$$;

-- Removes rows of sessions that no longer exist. Runs as the owner so that it
-- sees the start time of every backend, and deletes nothing it cannot judge.
CREATE FUNCTION orvex.limpa_sessoes_encerradas() RETURNS trigger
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

-- orvex.orvex_session ------------------------------------------------------

CREATE TABLE orvex.orvex_session_dados (
    id_orvex_session  bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    pid               integer     NOT NULL DEFAULT pg_backend_pid(),
    inicio_sessao     timestamptz NOT NULL DEFAULT orvex.inicio_sessao(),
    name              varchar(100) NOT NULL,
    c_value           varchar(4000),
    n_value           numeric
);
CREATE INDEX ix_orvex_session_dados_sessao ON orvex.orvex_session_dados (pid, inicio_sessao, name);

CREATE TRIGGER tg_orvex_session_dados_limpa
    AFTER INSERT ON orvex.orvex_session_dados
    FOR EACH STATEMENT EXECUTE FUNCTION orvex.limpa_sessoes_encerradas();

CREATE VIEW orvex.orvex_session WITH (security_barrier) AS
    SELECT name, c_value, n_value
      FROM orvex.orvex_session_dados
     WHERE pid = pg_backend_pid()
       AND inicio_sessao = orvex.inicio_sessao()
    WITH CHECK OPTION;

COMMENT ON VIEW orvex.orvex_session IS
    'Name/value rows of the current session; the host leaves its connection parameters here under names beginning with *BDE*';

-- orvex.clausula_in --------------------------------------------------------

CREATE TABLE orvex.clausula_in_dados (
    id_clausula_in  bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    pid             integer     NOT NULL DEFAULT pg_backend_pid(),
    inicio_sessao   timestamptz NOT NULL DEFAULT orvex.inicio_sessao(),
    chave           numeric(10) NOT NULL,
    numero          numeric,
    data            timestamp(0),
    caracter        varchar(4000)
);
CREATE INDEX ix_clausula_in_dados_sessao ON orvex.clausula_in_dados (pid, inicio_sessao, chave);

CREATE TRIGGER tg_clausula_in_dados_limpa
    AFTER INSERT ON orvex.clausula_in_dados
    FOR EACH STATEMENT EXECUTE FUNCTION orvex.limpa_sessoes_encerradas();

CREATE VIEW orvex.clausula_in WITH (security_barrier) AS
    SELECT chave, numero, data, caracter
      FROM orvex.clausula_in_dados
     WHERE pid = pg_backend_pid()
       AND inicio_sessao = orvex.inicio_sessao()
    WITH CHECK OPTION;

COMMENT ON VIEW orvex.clausula_in IS
    'Scratch lists of the current session: a caller stores values under a key and filters with a sub-select on that key';

-- Per-user permission flags (1 = forbidden), read by pkg_orvex.get_no_*.
CREATE TABLE orvex.permissao_usuario (
    usuario    varchar(63) PRIMARY KEY,
    no_insert  numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
    no_update  numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
    no_delete  numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);
