-- pkg_integracao: the integration log, append and supersede. Users read the
-- log and the integration settings; they write them only through grava_log
-- (security definer, see 190_privilegios.sql), which never deletes a row and
-- changes an earlier one only to mark it superseded.

CREATE SCHEMA pkg_integracao;
GRANT USAGE ON SCHEMA pkg_integracao TO orvex_user;

-- Who wrote the row (the login, also through the routine).
ALTER TABLE orvex_mat.integracao_log
    ADD COLUMN usuario varchar(63) NOT NULL DEFAULT session_user;

-- Logs one call of resource p_id_integracao_recurso under the key
-- p_id_integracao_log (drawn by the caller from orvex_mat.sq_integracao_log):
-- the pending rows of the same resource, log word and document with a lower
-- key are superseded by it (resolve_integracao 0, id_resolve_integracao the
-- new key); the new row is inserted; the resource row gets p_momento and
-- p_ultima_mensagem unless the call only repeats pending failures (something
-- superseded and the new row pending too). Returns the number of rows
-- superseded. A key the sequence has not handed out yet is refused, so a
-- caller cannot take the keys of later calls.
CREATE FUNCTION pkg_integracao.grava_log(
    p_id_integracao_log      numeric,
    p_id_integracao_recurso  numeric,
    p_momento                timestamp,
    p_identificador          text,
    p_chave                  text,
    p_situacao               text,
    p_json_envio             text,
    p_json_retorno           text,
    p_mensagem_retorno       text,
    p_resolve_integracao     numeric,
    p_ultima_mensagem        text) RETURNS integer
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_substituidas integer;
BEGIN
    IF p_id_integracao_log IS NULL
       OR p_id_integracao_log > (SELECT s.last_value FROM orvex_mat.sq_integracao_log s) THEN
        RAISE EXCEPTION 'Chave de log de integração inválida: %.', p_id_integracao_log
            USING ERRCODE = '22023';
    END IF;

    UPDATE orvex_mat.integracao_log l
       SET id_resolve_integracao = p_id_integracao_log,
           resolve_integracao = 0
     WHERE l.id_integracao_recurso = p_id_integracao_recurso
       AND l.id_integracao_log < p_id_integracao_log
       AND l.identificador = p_identificador
       AND l.chave = p_chave
       AND l.resolve_integracao = 1;
    GET DIAGNOSTICS v_substituidas = ROW_COUNT;

    INSERT INTO orvex_mat.integracao_log
           (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
            json_envio, json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao)
    VALUES (p_id_integracao_log, p_id_integracao_recurso, p_momento, p_identificador, p_chave, p_situacao,
            p_json_envio, p_json_retorno, p_mensagem_retorno, p_resolve_integracao, NULL);

    IF v_substituidas = 0 OR p_resolve_integracao = 0 THEN
        UPDATE orvex_mat.integracao_recurso r
           SET ponteiro_integracao = p_momento,
               ultima_mensagem = p_ultima_mensagem
         WHERE r.id_integracao_recurso = p_id_integracao_recurso;
    END IF;
    RETURN v_substituidas;
END
$$;
