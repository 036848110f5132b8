-- pkg_erro.mensagem_erro: the user's text for a raw database message.
--
-- Table-driven. A raw message is matched against the server's message
-- patterns (padrao_mensagem); a violated constraint is looked up in
-- mensagem_restricao, else a short sentence is built from the business names
-- of its tables and columns (descricao_tabela, descricao_coluna). Anything
-- else, our own routines' messages included, passes unchanged.

-- The tables are in ../steps/001_base.sql: new rows for new constraints or
-- another server language come with a step.

-- First letter in upper case.
CREATE OR REPLACE FUNCTION pkg_erro.frase(p_texto text) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT upper(left(p_texto, 1)) || substr(p_texto, 2);
$$;

-- The table a constraint or unique index of our schemas belongs to.
CREATE OR REPLACE FUNCTION pkg_erro.tabela_da_restricao(p_nome text) RETURNS text
    LANGUAGE sql STABLE
AS $$
    SELECT t.relname::text
      FROM pg_catalog.pg_constraint c
      JOIN pg_catalog.pg_class t ON t.oid = c.conrelid
      JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace
     WHERE c.conname = p_nome AND n.nspname LIKE 'orvex%'
    UNION ALL
    SELECT t.relname::text
      FROM pg_catalog.pg_class i
      JOIN pg_catalog.pg_index x ON x.indexrelid = i.oid
      JOIN pg_catalog.pg_class t ON t.oid = x.indrelid
      JOIN pg_catalog.pg_namespace n ON n.oid = i.relnamespace
     WHERE i.relname = p_nome AND i.relkind = 'i' AND n.nspname LIKE 'orvex%'
     LIMIT 1;
$$;

-- The user's text for one constraint violation. tipo as in padrao_mensagem;
-- tabela is the table of the row being written (U, F, N, C) or the table
-- whose row is still in use (R); tabela_ref the referencing table (R).
-- Null when no text fits (the caller keeps the raw message).
CREATE OR REPLACE FUNCTION pkg_erro.texto_restricao(p_tipo text, p_restricao text, p_tabela text, p_coluna text,
                                         p_tabela_ref text) RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_tabela     text := p_tabela;
    v_coluna     text := p_coluna;
    v_texto      text;
    v_singular   text;
    v_plural     text;
    v_ref        pkg_erro.descricao_tabela%ROWTYPE;
    v_col        text;
BEGIN
    -- A message written for this constraint (or not-null column).
    SELECT m.mensagem INTO v_texto
      FROM pkg_erro.mensagem_restricao m
     WHERE (p_tipo = 'N' AND m.tipo = 'N' AND m.restricao = v_tabela || '.' || v_coluna)
        OR (p_tipo = 'R' AND m.tipo = 'R' AND m.restricao = p_restricao)
        OR (p_tipo IN ('U', 'F', 'C') AND m.tipo = 'V' AND m.restricao = p_restricao);
    IF v_texto IS NOT NULL THEN
        RETURN v_texto;
    END IF;

    -- Else a sentence from the business names.
    IF v_tabela IS NULL THEN
        v_tabela := pkg_erro.tabela_da_restricao(p_restricao);
    END IF;
    SELECT d.singular, d.plural INTO v_singular, v_plural
      FROM pkg_erro.descricao_tabela d WHERE d.tabela = v_tabela;
    IF v_singular IS NULL THEN
        RETURN NULL;   -- not one of our tables
    END IF;

    CASE p_tipo
    WHEN 'U' THEN
        RETURN pkg_erro.frase('registro duplicado em ' || v_plural || '.');
    WHEN 'F' THEN
        SELECT d.* INTO v_ref
          FROM pg_catalog.pg_constraint c
          JOIN pg_catalog.pg_class t ON t.oid = c.conrelid
          JOIN pg_catalog.pg_class r ON r.oid = c.confrelid
          JOIN pkg_erro.descricao_tabela d ON d.tabela = r.relname
         WHERE c.conname = p_restricao AND t.relname = v_tabela
         LIMIT 1;
        IF v_ref.tabela IS NULL THEN
            RETURN pkg_erro.frase(v_singular || ': cadastro relacionado não encontrado.');
        END IF;
        RETURN pkg_erro.frase('cadastro de ' || v_ref.singular || ' não encontrado (' || v_plural || ').');
    WHEN 'R' THEN
        SELECT d.* INTO v_ref FROM pkg_erro.descricao_tabela d WHERE d.tabela = p_tabela_ref;
        RETURN 'Não é possível excluir ou alterar: o registro de ' || v_singular || ' é usado em '
               || coalesce(v_ref.plural, p_tabela_ref) || '.';
    WHEN 'N' THEN
        SELECT d.descricao INTO v_col FROM pkg_erro.descricao_coluna d
         WHERE d.tabela = v_tabela AND d.coluna = v_coluna;
        RETURN 'Informe ' || coalesce(v_col, 'o campo ' || v_coluna) || ' (' || v_singular || ').';
    WHEN 'C' THEN
        -- Unnamed checks are called <table>_<column>_check.
        IF p_restricao LIKE v_tabela || '\_%\_check' THEN
            v_coluna := substr(p_restricao, length(v_tabela) + 2, length(p_restricao) - length(v_tabela) - 7);
            SELECT d.descricao INTO v_col FROM pkg_erro.descricao_coluna d
             WHERE d.tabela = v_tabela AND d.coluna = v_coluna;
            RETURN 'Valor inválido para ' || coalesce(v_col, 'o campo ' || v_coluna) || ' (' || v_singular || ').';
        END IF;
        RETURN pkg_erro.frase('valor inválido em ' || v_singular || '.');
    ELSE
        RETURN NULL;
    END CASE;
END
$$;

-- The user's text for a raw message: a known constraint violation becomes a
-- short sentence; any other text (our routines' own messages included) is
-- returned as it came. Null gives null. Reads the server's English wording;
-- callers that hold the error's fields use the coded form below.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_padrao     pkg_erro.padrao_mensagem%ROWTYPE;
    v_partes     text[];
BEGIN
    IF p_mensagem IS NULL THEN
        RETURN NULL;
    END IF;
    FOR v_padrao IN SELECT * FROM pkg_erro.padrao_mensagem ORDER BY id_padrao_mensagem LOOP
        v_partes := regexp_match(p_mensagem, v_padrao.expressao);
        CONTINUE WHEN v_partes IS NULL;
        RETURN coalesce(pkg_erro.texto_restricao(v_padrao.tipo,
                                                 v_partes[v_padrao.grupo_restricao::int],
                                                 v_partes[v_padrao.grupo_tabela::int],
                                                 v_partes[v_padrao.grupo_coluna::int],
                                                 v_partes[v_padrao.grupo_tabela_ref::int]),
                        p_mensagem);
    END LOOP;
    RETURN p_mensagem;
END
$$;

COMMENT ON FUNCTION pkg_erro.mensagem_erro(text) IS
    'User text of a raw database message: known constraint violations become short sentences, anything else is returned unchanged';

-- The user's text from the error's fields (SQLSTATE, constraint, table,
-- column, detail), whatever language the server writes its messages in.
-- Both sides of a foreign key report the referencing table; the side is told
-- by the detail, which names the referencing table only when the row is still
-- in use. Anything else goes through the text form.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text, p_sqlstate text, p_restricao text, p_tabela text,
                                       p_coluna text, p_detalhe text) RETURNS text
    LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_texto      text;
    v_referenciada text;
BEGIN
    CASE p_sqlstate
    WHEN '23505' THEN
        v_texto := pkg_erro.texto_restricao('U', p_restricao, p_tabela, NULL, NULL);
    WHEN '23502' THEN
        v_texto := pkg_erro.texto_restricao('N', NULL, p_tabela, p_coluna, NULL);
    WHEN '23514' THEN
        v_texto := pkg_erro.texto_restricao('C', p_restricao, p_tabela, NULL, NULL);
    WHEN '23503' THEN
        IF coalesce(p_detalhe, '') ~ ('(^|[^a-z0-9_])' || regexp_replace(p_tabela, '([^a-z0-9_])', '\\\1', 'g')
                                      || '($|[^a-z0-9_])') THEN
            SELECT r.relname INTO v_referenciada
              FROM pg_catalog.pg_constraint c
              JOIN pg_catalog.pg_class t ON t.oid = c.conrelid
              JOIN pg_catalog.pg_class r ON r.oid = c.confrelid
             WHERE c.conname = p_restricao AND t.relname = p_tabela
             LIMIT 1;
            v_texto := pkg_erro.texto_restricao('R', p_restricao, v_referenciada, NULL, p_tabela);
        ELSE
            v_texto := pkg_erro.texto_restricao('F', p_restricao, p_tabela, NULL, NULL);
        END IF;
    ELSE
        NULL;
    END CASE;
    RETURN coalesce(v_texto, pkg_erro.mensagem_erro(p_mensagem));
END
$$;

COMMENT ON FUNCTION pkg_erro.mensagem_erro(text, text, text, text, text, text) IS
    'User text of a database error from its SQLSTATE, constraint, table, column and detail';
