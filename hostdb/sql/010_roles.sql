-- Roles and the default privileges of what the installing role creates.
--
-- The files of this folder are applied again, in name order and in one
-- transaction, by every install and upgrade (after the steps of ../steps):
-- everything in them replaces itself in place (CREATE OR REPLACE, GRANT,
-- roles created only when missing).
--
-- Roles belong to the whole cluster while several databases of one cluster
-- may hold the module, so they are created only when missing. Logins are not
-- created here: every ERP login is made a member of orvex_user (or of
-- orvex_coletor, a station's) by the ERP's administrator; the demo has its own
-- (../demo/005_login.sql).

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'orvex_user') THEN
        CREATE ROLE orvex_user NOLOGIN;
    END IF;
END
$$;

-- (Written only when it differs: roles are the cluster's, and installs into
-- two databases of one cluster at once would collide on the same row.)
DO $$
BEGIN
    IF pg_catalog.shobj_description('orvex_user'::regrole, 'pg_authid') IS DISTINCT FROM
       'Holds every privilege the ERP users need on the host schemas' THEN
        COMMENT ON ROLE orvex_user IS 'Holds every privilege the ERP users need on the host schemas';
    END IF;
END
$$;

-- Objects created later by the installing role: readable; whoever adds a
-- table the windows write grants that in 090_grants.sql. Set before any
-- routine is created, so that a routine's rights never depend on which file
-- it is in or on whether it came with an install or an upgrade.
ALTER DEFAULT PRIVILEGES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp
    GRANT SELECT ON TABLES TO orvex_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp
    GRANT SELECT ON SEQUENCES TO orvex_user;
-- Routines: executable by users only where 190_privilegios.sql says so.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
ALTER DEFAULT PRIVILEGES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp,
                                   pkg_orvex, pkg_erro, pkg_inconsistencia_contabil, pkg_consulta_estoque
    GRANT EXECUTE ON FUNCTIONS TO orvex_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_orvex, pkg_erro, pkg_inconsistencia_contabil, pkg_consulta_estoque,
                                   pkg_inventario, pkg_controle_cont_inventario
    GRANT SELECT ON TABLES TO orvex_user;
