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
-- The tables pkg_erro.mensagem_erro reads (its patterns and business names).
GRANT SELECT ON ALL TABLES IN SCHEMA pkg_erro TO orvex_user;

-- Writing: the inventory windows' own rows, updated column by column as the
-- windows update them (never a key the rows hang on, and with no table-wide
-- UPDATE a user cannot take more than a row lock on them). The rules of what
-- may be written when are triggers (180_regras_inventario.sql).
-- Rows are deleted through pkg_inventario.exclui_inventario / exclui_itens:
-- the right to DELETE would also let a user lock a whole table against every
-- reader.
GRANT INSERT ON orvex_pcp.inventario,                    -- header (register, start, finish)
                orvex_pcp.inventario_endereco,           -- items by address
                orvex_pcp.inventario_produto,            -- items by product
                orvex_pcp.controle_contagem_inventario   -- count releases
    TO orvex_user;
GRANT UPDATE (data, codigo_almoxarifado, situacao, data_inicio_contagem, data_fim_contagem, data_base_estoque,
              custo_medio, tipo_operacao, id_motivo_inventario, codigo_operacao)
    ON orvex_pcp.inventario TO orvex_user;
GRANT UPDATE (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
    ON orvex_pcp.inventario_endereco TO orvex_user;
GRANT UPDATE (id_inventario_produto, id_inventario, sequencial_produto, atualizar)
    ON orvex_pcp.inventario_produto TO orvex_user;
GRANT UPDATE (data_liberacao, usuario_liberacao) ON orvex_pcp.controle_contagem_inventario TO orvex_user;
-- Incidents of removed items go with them (exclui_itens); the stations write them.
-- The closing comparison's marks only; its rows, with the places the
-- re-addressing moves boxes to, come from gera_temp_contagem_endereco.
GRANT UPDATE (atualizar_conforme_contagem, reenderecar) ON orvex_pcp.temp_contagem_endereco_pallet TO orvex_user;
GRANT USAGE ON SEQUENCE orvex_pcp.sq_inventario, orvex_pcp.sq_inventario_endereco, orvex_pcp.sq_inventario_produto,
                        orvex_pcp.sq_controle_contagem_inventari,
                        orvex_mat.sq_integracao_log   -- a log key drawn by the caller itself (grava_log draws one otherwise)
    TO orvex_user;

-- Per-session rows, reached only through their views, which show the session
-- its own rows.
GRANT INSERT, UPDATE, DELETE ON orvex.orvex_session, orvex.clausula_in,
                                orvex_fis.inconsistencia_contabilizacao TO orvex_user;
REVOKE ALL ON orvex.orvex_session_dados, orvex.clausula_in_dados,
              orvex_fis.inconsistencia_contabilizacao_dados FROM orvex_user;
REVOKE ALL ON FUNCTION orvex.limpa_sessoes_encerradas() FROM PUBLIC, orvex_user;

-- Functions of the data schemas (none writes stock). The default privileges
-- are in 010_roles.sql.
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA orvex, orvex_fis, orvex_mat, orvex_ven, orvex_pcp TO orvex_user;
