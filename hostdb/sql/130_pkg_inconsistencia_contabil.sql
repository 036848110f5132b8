-- pkg_inconsistencia_contabil: the session's list of accounting
-- inconsistencies (orvex_fis.inconsistencia_contabilizacao, a per-session
-- view), filled from the open failures of the accounting check.

-- Replaces the session's list with the open failures (resolvido = 0) of the
-- current company (pkg_orvex.get_empresa), or of every company when none is
-- set.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_empresa numeric := pkg_orvex.get_empresa();
BEGIN
    DELETE FROM orvex_fis.inconsistencia_contabilizacao;
    INSERT INTO orvex_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT v.codigo_empresa, v.data, v.chave, v.especie, v.documento, v.descricao_erro
      FROM orvex_fis.verificacao_contabil v
     WHERE v.resolvido = 0
       AND (v_empresa IS NULL OR v_empresa = 0 OR v.codigo_empresa = v_empresa)
     ORDER BY v.data, v.especie, v.id_verificacao_contabil;
END
$$;

-- Empties the session's list.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
    LANGUAGE sql VOLATILE
AS $$
    DELETE FROM orvex_fis.inconsistencia_contabilizacao;
$$;
