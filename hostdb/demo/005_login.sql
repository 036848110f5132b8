-- The demo's login, a desktop user (member of orvex_user) with the session
-- limits every users' login carries (../sql/195_coletor.sql). A real database
-- gets no login from the installer: its administrator makes the ERP's logins
-- members of orvex_user or orvex_coletor.
--
-- Password: environment variable INVENTARIO_PASSWORD, else the demo value.
\getenv inventario_password INVENTARIO_PASSWORD
\if :{?inventario_password}
\else
\set inventario_password inventario
\endif

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'inventario') THEN
        CREATE ROLE inventario LOGIN;
    END IF;
END
$$;

ALTER ROLE inventario LOGIN INHERIT PASSWORD :'inventario_password';
GRANT orvex_user TO inventario;
ALTER ROLE inventario SET lock_timeout = '30s';
ALTER ROLE inventario SET idle_in_transaction_session_timeout = '5min';
