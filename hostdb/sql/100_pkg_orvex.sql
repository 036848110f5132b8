-- pkg_orvex: the session's current company and the user's permission flags;
-- orvex.set_nls_parameters and orvex.permissao_empresa.

-- The current company lives in a session setting; null until set.
CREATE OR REPLACE FUNCTION pkg_orvex.set_empresa(p_codigo_empresa numeric) RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    SELECT set_config('orvex.empresa', coalesce(p_codigo_empresa::text, ''), false);
$$;

CREATE OR REPLACE FUNCTION pkg_orvex.get_empresa() RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT nullif(current_setting('orvex.empresa', true), '')::numeric;
$$;

-- 1 when the connected user may not insert / alter / delete.
CREATE OR REPLACE FUNCTION pkg_orvex.get_no_insert() RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT no_insert FROM orvex.permissao_usuario WHERE usuario = session_user), 0);
$$;

CREATE OR REPLACE FUNCTION pkg_orvex.get_no_update() RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT no_update FROM orvex.permissao_usuario WHERE usuario = session_user), 0);
$$;

CREATE OR REPLACE FUNCTION pkg_orvex.get_no_delete() RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT no_delete FROM orvex.permissao_usuario WHERE usuario = session_user), 0);
$$;

-- 1 for a company the connected user may see, else 0.
CREATE OR REPLACE FUNCTION orvex.permissao_empresa(p_codigo_empresa numeric) RETURNS numeric
    LANGUAGE sql STABLE
AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM orvex.permissao_empresa_usuario
                              WHERE usuario = session_user AND codigo_empresa = p_codigo_empresa)
                THEN 1 ELSE 0 END::numeric;
$$;

-- National-language settings the module's statements rely on: ISO dates out,
-- day-first dates in (texts such as '31/12/2026').
CREATE OR REPLACE FUNCTION orvex.set_nls_parameters() RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    SELECT set_config('datestyle', 'ISO, DMY', false);
    SELECT set_config('intervalstyle', 'postgres', false);
    SELECT set_config('client_encoding', 'UTF8', false);
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA pkg_orvex TO orvex_user;
GRANT EXECUTE ON FUNCTION orvex.permissao_empresa(numeric), orvex.set_nls_parameters() TO orvex_user;
