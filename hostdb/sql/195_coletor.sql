-- The counting and label-reading stations of the plant log in with a role of
-- their own: they read what the users read and write only their rows (box
-- counts, pallet totals, label reads, incidents) and the product rows of an
-- address inventory that a count needs. Desktop users cannot write these.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'orvex_coletor') THEN
        CREATE ROLE orvex_coletor NOLOGIN;
    END IF;
END
$$;

GRANT orvex_user TO orvex_coletor;
GRANT INSERT ON orvex_pcp.inventario_contagem, orvex_pcp.inventario_contagem_pallet, orvex_pcp.inventario_codbar,
                orvex_pcp.inventario_ocorrencias TO orvex_coletor;
GRANT USAGE ON SEQUENCE orvex_pcp.sq_inventario_contagem, orvex_pcp.sq_inventario_contagem_pallet,
                        orvex_pcp.sq_inventario_codbar, orvex_pcp.sq_inventario_ocorrencias TO orvex_coletor;
-- The stock an inventory compares with: what a station counts.
GRANT EXECUTE ON FUNCTION pkg_inventario.caixas_estoque(numeric) TO orvex_coletor;

-- Roles are the cluster's: what already holds is not written again, so that
-- installs into two databases of one cluster at once do not collide on them.
DO $$
BEGIN
    IF pg_catalog.shobj_description('orvex_coletor'::regrole, 'pg_authid') IS DISTINCT FROM
       'Counting and label-reading stations: the users'' reads plus their own rows' THEN
        COMMENT ON ROLE orvex_coletor IS 'Counting and label-reading stations: the users'' reads plus their own rows';
    END IF;
END
$$;

-- A session of the users' or stations' logins never holds locks for long: a
-- statement waiting for a lock gives up after lock_timeout (the window shows
-- the failure instead of freezing), and a transaction left open and idle is
-- ended by the server. 5 minutes is well above the longest a window keeps a
-- transaction open on purpose (the ERP posting of a finish: 15 s to connect
-- and 120 s to answer). Settings of a role apply to the login that connects,
-- not to the roles it belongs to, so every login of those roles gets them;
-- a login created later gets them by running this block again (see
-- hostdb/README.md, "Session limits").
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN
        SELECT DISTINCT m.rolname
          FROM pg_catalog.pg_roles m
         WHERE m.rolcanlogin AND NOT m.rolsuper
           AND (pg_catalog.pg_has_role(m.oid, 'orvex_user', 'MEMBER')
                OR pg_catalog.pg_has_role(m.oid, 'orvex_coletor', 'MEMBER'))
           AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_db_role_setting s
                            WHERE s.setrole = m.oid AND s.setdatabase = 0
                              AND 'lock_timeout=30s' = ANY (s.setconfig)
                              AND 'idle_in_transaction_session_timeout=5min' = ANY (s.setconfig))
    LOOP
        EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', r.rolname, '30s');
        EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', r.rolname, '5min');
    END LOOP;
END
$$;
