-- The demo's login, a desktop user (member of orvex_user) with the session
-- limits every users' login carries (../sql/195_coletor.sql). A real database
-- gets no login from the installer: its administrator makes the ERP's logins
-- members of orvex_user or orvex_coletor.
--
-- Password: environment variable INVENTARIO_PASSWORD, else the demo value for
-- a login created here. The login is the cluster's: what it already has is
-- not written again (two demo installs at once would collide on it).
\getenv inventario_password INVENTARIO_PASSWORD
\if :{?inventario_password}
\set inventario_senha_dada 1
\else
\set inventario_senha_dada 0
\set inventario_password inventario
\endif
SELECT NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'inventario') AS inventario_novo \gset

\if :inventario_novo
CREATE ROLE inventario LOGIN PASSWORD :'inventario_password';
\elif :inventario_senha_dada
ALTER ROLE inventario LOGIN PASSWORD :'inventario_password';
\endif
GRANT orvex_user TO inventario;

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_db_role_setting s
                    WHERE s.setrole = 'inventario'::regrole AND s.setdatabase = 0
                      AND 'lock_timeout=30s' = ANY (s.setconfig)
                      AND 'idle_in_transaction_session_timeout=5min' = ANY (s.setconfig)) THEN
        ALTER ROLE inventario SET lock_timeout = '30s';
        ALTER ROLE inventario SET idle_in_transaction_session_timeout = '5min';
    END IF;
END
$$;
