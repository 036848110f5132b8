-- Privileges of orvex_user, the role every ERP login is a member of: it reads
-- what the windows read and writes only what the windows write. Stock, the
-- integration settings and the integration log change only through host
-- routines that run with their owner's rights (see 190_privilegios.sql and
-- hostdb/README.md, "Privileges").

GRANT USAGE ON SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;
GRANT USAGE ON SCHEMA pkg_orvex, pkg_erro, pkg_inconsistencia_contabil, pkg_consulta_estoque,
                      pkg_inventario, pkg_controle_cont_inventario TO orvex_user;

-- Reading: every data table and view.
GRANT SELECT ON ALL TABLES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;
-- currval/last_value only; new keys only from the sequences of what users write.
GRANT SELECT ON ALL SEQUENCES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;

-- Writing: the inventory windows' own rows.
GRANT INSERT, UPDATE, DELETE ON orvex_pcp.inventario,                    -- header (register, start, finish)
                                orvex_pcp.inventario_endereco,           -- items by address
                                orvex_pcp.inventario_produto,            -- items by product
                                orvex_pcp.controle_contagem_inventario,  -- count releases
                                orvex_pcp.inventario_ocorrencias         -- incidents of removed items
    TO orvex_user;
-- The closing comparison's marks; its rows come from gera_temp_contagem_endereco.
GRANT UPDATE ON orvex_pcp.temp_contagem_endereco_pallet TO orvex_user;
GRANT USAGE ON SEQUENCE orvex_pcp.sq_inventario, orvex_pcp.sq_inventario_endereco, orvex_pcp.sq_inventario_produto,
                        orvex_pcp.sq_controle_contagem_inventari,
                        orvex_mat.sq_integracao_log   -- the log key is drawn before the call is logged
    TO orvex_user;

-- Per-session rows, reached only through their views, which show the session
-- its own rows.
GRANT INSERT, UPDATE, DELETE ON orvex.orvex_session, orvex.clausula_in,
                                orvex_fis.inconsistencia_contabilizacao TO orvex_user;
REVOKE ALL ON orvex.orvex_session_dados, orvex.clausula_in_dados,
              orvex_fis.inconsistencia_contabilizacao_dados FROM orvex_user;
REVOKE ALL ON FUNCTION orvex.limpa_sessoes_encerradas() FROM PUBLIC, orvex_user;

-- Functions of the data schemas (none writes stock).
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;

-- Objects created later by the loading role: readable; whoever adds a table
-- the windows write grants that here.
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
