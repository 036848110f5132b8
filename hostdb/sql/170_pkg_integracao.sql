-- pkg_integracao: the integration log, append and supersede. Users read the
-- log and the integration settings; they write them only through grava_log
-- (security definer, see 190_privilegios.sql), which never deletes a row and
-- changes an earlier one only to mark it superseded.

GRANT USAGE ON SCHEMA pkg_integracao TO orvex_user;

-- Logs one call of resource p_id_integracao_recurso: the pending rows of the
-- same resource, log word and document with a lower key are superseded by it
-- (resolve_integracao 0, id_resolve_integracao the new key); the new row is
-- inserted; the resource row gets the time and p_ultima_mensagem unless the
-- call only repeats pending failures (something superseded and the new row
-- pending too). Returns the number of rows superseded.
--
-- Called by any user with any argument, so: the key is drawn here (a key
-- given must be the one this session drew last from sq_integracao_log), the
-- time is the server's (p_momento is not trusted), texts are bounded (longer
-- ones are cut, saying so), and a document that is an inventory is logged
-- only by a user who may work in its company.
CREATE OR REPLACE FUNCTION pkg_integracao.grava_log(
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
    v_id           numeric := p_id_integracao_log;
    v_agora        timestamp := date_trunc('second', clock_timestamp())::timestamp;
    v_limite       constant integer := 16777216;
    v_empresa      numeric;
BEGIN
    IF v_id IS NULL THEN
        v_id := nextval('orvex_mat.sq_integracao_log');
    ELSE
        BEGIN
            IF v_id IS DISTINCT FROM currval('orvex_mat.sq_integracao_log') THEN
                v_id := NULL;
            END IF;
        EXCEPTION WHEN object_not_in_prerequisite_state THEN
            v_id := NULL; -- nothing drawn in this session
        END;
        IF v_id IS NULL THEN
            RAISE EXCEPTION 'Chave de log de integração inválida: %.', p_id_integracao_log
                USING ERRCODE = '22023';
        END IF;
    END IF;
    IF p_resolve_integracao IS NULL OR p_resolve_integracao NOT IN (0, 1) THEN
        RAISE EXCEPTION 'Situação de pendência inválida: %.', coalesce(p_resolve_integracao::text, '(nula)')
            USING ERRCODE = '22023';
    END IF;
    IF p_chave ~ '^[0-9]{1,12}$' THEN
        SELECT a.codigo_empresa INTO v_empresa
          FROM orvex_pcp.inventario i
          JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
         WHERE i.id_inventario = p_chave::numeric;
        IF FOUND THEN
            PERFORM orvex.exige_acesso_empresa(v_empresa, 'L');
        END IF;
    END IF;

    UPDATE orvex_mat.integracao_log l
       SET id_resolve_integracao = v_id,
           resolve_integracao = 0
     WHERE l.id_integracao_recurso = p_id_integracao_recurso
       AND l.id_integracao_log < v_id
       AND l.identificador = p_identificador
       AND l.chave = p_chave
       AND l.resolve_integracao = 1;
    GET DIAGNOSTICS v_substituidas = ROW_COUNT;

    INSERT INTO orvex_mat.integracao_log
           (id_integracao_log, id_integracao_recurso, timestamp_log, identificador, chave, situacao,
            json_envio, json_retorno, mensagem_retorno, resolve_integracao, id_resolve_integracao)
    VALUES (v_id, p_id_integracao_recurso, v_agora, p_identificador, p_chave, p_situacao,
            pkg_integracao.limita_texto(p_json_envio, v_limite), pkg_integracao.limita_texto(p_json_retorno, v_limite),
            pkg_integracao.limita_texto(p_mensagem_retorno, v_limite), p_resolve_integracao, NULL);

    IF v_substituidas = 0 OR p_resolve_integracao = 0 THEN
        UPDATE orvex_mat.integracao_recurso r
           SET ponteiro_integracao = v_agora,
               ultima_mensagem = pkg_integracao.limita_texto(p_ultima_mensagem, 200)
         WHERE r.id_integracao_recurso = p_id_integracao_recurso;
    END IF;
    RETURN v_substituidas;
END
$$;

-- p_texto cut to p_limite characters, the cut said at its end.
CREATE OR REPLACE FUNCTION pkg_integracao.limita_texto(p_texto text, p_limite integer) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN length(p_texto) <= p_limite THEN p_texto
                ELSE left(p_texto, p_limite - 40) || ' ... [cortado: ' || length(p_texto) || ' caracteres]' END
$$;
