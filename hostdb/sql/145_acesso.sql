-- Who may do what to an inventory, checked by the database itself: every
-- desktop user has a login and could type SQL, so the routines users may call
-- and the triggers on the tables they write check what the windows check.
-- And the working tables of the routines that run with their owner's rights.
--
-- Functions of schema orvex: executable by users (the triggers on their
-- tables call them as the user); they only read and raise.

-- A superuser session (the loader, an administrator's data fix, tests
-- preparing data) is not held to the users' rules. Every name is qualified
-- and no SET clause, so the row triggers that ask it get it inlined.
CREATE OR REPLACE FUNCTION orvex.sessao_administrador() RETURNS boolean
    LANGUAGE sql STABLE
AS $$
    SELECT coalesce((SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = session_user), false)
$$;

-- Raises unless the session's login may work in the company (a row of
-- orvex.permissao_empresa_usuario, the list the windows offer) and, for
-- p_acao 'I' insert, 'A' alter or 'E' delete, is not barred from it by
-- orvex.permissao_usuario. 'L' only reads. Both raise SQLSTATE 42501.
CREATE OR REPLACE FUNCTION orvex.exige_acesso_empresa(p_codigo_empresa numeric, p_acao text) RETURNS void
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog
AS $$
DECLARE
    v_flags record;
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM orvex.permissao_empresa_usuario p
                    WHERE p.usuario = session_user AND p.codigo_empresa = p_codigo_empresa) THEN
        RAISE EXCEPTION 'Acesso negado: o usuário % não tem permissão na empresa %.',
            session_user, coalesce(p_codigo_empresa::text, '(nula)')
            USING ERRCODE = '42501';
    END IF;
    SELECT coalesce(max(u.no_insert), 0) AS no_insert, coalesce(max(u.no_update), 0) AS no_update,
           coalesce(max(u.no_delete), 0) AS no_delete
      INTO v_flags
      FROM orvex.permissao_usuario u
     WHERE u.usuario = session_user;
    IF p_acao = 'I' AND v_flags.no_insert = 1 THEN
        RAISE EXCEPTION 'Acesso negado: o usuário % não tem permissão para incluir.', session_user USING ERRCODE = '42501';
    ELSIF p_acao = 'A' AND v_flags.no_update = 1 THEN
        RAISE EXCEPTION 'Acesso negado: o usuário % não tem permissão para alterar.', session_user USING ERRCODE = '42501';
    ELSIF p_acao = 'E' AND v_flags.no_delete = 1 THEN
        RAISE EXCEPTION 'Acesso negado: o usuário % não tem permissão para excluir.', session_user USING ERRCODE = '42501';
    END IF;
END
$$;

-- The same for the company of a storeroom.
CREATE OR REPLACE FUNCTION orvex.exige_acesso_almoxarifado(p_codigo_almoxarifado numeric, p_acao text) RETURNS void
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog
AS $$
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN;
    END IF;
    PERFORM orvex.exige_acesso_empresa(
        (SELECT a.codigo_empresa FROM orvex_mat.almoxarifado a WHERE a.codigo_almoxarifado = p_codigo_almoxarifado),
        p_acao);
END
$$;

-- The name of an inventory situation, for messages.
CREATE OR REPLACE FUNCTION orvex.nome_situacao(p_situacao numeric) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE p_situacao WHEN 0 THEN 'Pendente' WHEN 1 THEN 'Iniciado' WHEN 2 THEN 'Finalizado'
                           ELSE coalesce(p_situacao::text, '(nula)') END
$$;

-- Whether the session's working table pg_temp.<p_nome> exists. One that the
-- current role did not create itself (or that has triggers or rules) is
-- refused: a routine running with its owner's rights must never write into a
-- table, with triggers, that its caller prepared under that name.
CREATE OR REPLACE FUNCTION orvex.tabela_de_trabalho(p_nome text) RETURNS boolean
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog
AS $$
DECLARE
    v record;
BEGIN
    SELECT c.relowner, c.relkind, c.relhastriggers, c.relhasrules
      INTO v
      FROM pg_catalog.pg_class c
     WHERE c.relnamespace = pg_catalog.pg_my_temp_schema()
       AND c.relname = p_nome;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    IF v.relowner <> (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_user)
       OR v.relkind <> 'r' OR v.relhastriggers OR v.relhasrules THEN
        RAISE EXCEPTION 'A tabela de trabalho % desta sessão não foi criada pelo sistema. Conecte-se novamente.', p_nome
            USING ERRCODE = '42501';
    END IF;
    RETURN true;
END
$$;
