-- Privileges of orvex_user, the role every ERP login is a member of.
-- Later files (routines) are covered by the default privileges set here.

GRANT USAGE ON SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;
GRANT USAGE ON SCHEMA pkg_orvex, pkg_erro, pkg_inconsistencia_contabil, pkg_consulta_estoque,
                      pkg_inventario, pkg_controle_cont_inventario TO orvex_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;

-- Per-session rows are reached only through their views, which show the
-- session its own rows.
REVOKE ALL ON orvex.orvex_session_dados, orvex.clausula_in_dados,
              orvex_fis.inconsistencia_contabilizacao_dados FROM orvex_user;
REVOKE ALL ON FUNCTION orvex.limpa_sessoes_encerradas() FROM orvex_user;

-- Users read their permissions; they do not grant themselves more.
REVOKE INSERT, UPDATE, DELETE ON orvex.permissao_usuario, orvex.permissao_empresa_usuario FROM orvex_user;

-- Objects created later by the loading role.
ALTER DEFAULT PRIVILEGES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO orvex_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp
    GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO orvex_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp,
                                   pkg_orvex, pkg_erro, pkg_inconsistencia_contabil, pkg_consulta_estoque,
                                   pkg_inventario, pkg_controle_cont_inventario
    GRANT EXECUTE ON FUNCTIONS TO orvex_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA pkg_orvex, pkg_erro, pkg_inconsistencia_contabil, pkg_consulta_estoque,
                                   pkg_inventario, pkg_controle_cont_inventario
    GRANT SELECT ON TABLES TO orvex_user;
