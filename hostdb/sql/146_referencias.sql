-- References checked once per statement: those of orvex.referencia_por_instrucao
-- (the blocking history's, the stock movements' and the closing comparison's),
-- in place of foreign keys
-- that check row by row. Same guarantees as the keys, for every writer:
-- - a new or changed row naming a row that does not exist is refused
--   (SQLSTATE 23503, the key's name, message and detail as a key words them);
-- - a referenced row cannot go while it is referenced: deleting or re-keying
--   it is refused (23503), or for an 'N' reference sets the column to null,
--   for a 'C' one deletes the referencing rows;
-- - concurrent writers: the rows a statement names are locked FOR KEY SHARE,
--   as a key locks them, so a delete waits for the writer and then sees its
--   rows; a row deleted meanwhile is missing to the writer's check. A delete
--   in a transaction whose snapshot is fixed (REPEATABLE READ, SERIALIZABLE)
--   could miss rows written after its snapshot: it is refused (40001).
-- hostdb/README.md, "Stock at scale", has the figures that chose this over
-- the keys.

-- New or changed rows (transition table novas) of a referencing table.
-- The checks are planned on their own, over a transition table of a few rows
-- or of a million: the join settings a calling routine chose for its own
-- statements do not carry into them.
CREATE OR REPLACE FUNCTION orvex.tg_referencias_novas() RETURNS trigger
    LANGUAGE plpgsql
    SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    SET enable_hashjoin = on
    SET enable_mergejoin = on
    SET enable_nestloop = on
    SET work_mem = '64MB'
AS $$
DECLARE
    r        orvex.referencia_por_instrucao%ROWTYPE;
    v_eu     xid := pg_catalog.pg_current_xact_id()::xid;
    v_falta  text;
    v_linhas real;
BEGIN
    FOR r IN SELECT * FROM orvex.referencia_por_instrucao x
              WHERE x.esquema = TG_TABLE_SCHEMA AND x.tabela = TG_TABLE_NAME
              ORDER BY x.restricao LOOP
        -- Locked as a key locks them; a row this transaction wrote needs no
        -- lock (no one else sees it yet) and would only cost a write.
        -- A small table (an inventory, a reason): its few rows named by
        -- every new row are locked once each. A large one (the boxes): the
        -- new rows name mostly different rows and are joined as they are;
        -- deduplicating them first would have the planner guess a few hundred
        -- values, where there may be a million, and probe the table once per
        -- value.
        SELECT c.reltuples INTO v_linhas
          FROM pg_catalog.pg_class c
          JOIN pg_catalog.pg_namespace s ON s.oid = c.relnamespace
         WHERE s.nspname = r.esquema_ref AND c.relname = r.tabela_ref;
        IF v_linhas < 10000 THEN
            EXECUTE format('SELECT count(*) FROM (SELECT 1 FROM %I.%I p WHERE p.%I IN (SELECT n.%I FROM novas n)'
                           ' AND p.xmin <> $1 FOR KEY SHARE OF p) x',
                           r.esquema_ref, r.tabela_ref, r.coluna_ref, r.coluna)
                USING v_eu;
        ELSE
            EXECUTE format('SELECT count(*) FROM (SELECT 1 FROM novas n JOIN %I.%I p ON p.%I = n.%I'
                           ' WHERE p.xmin <> $1 FOR KEY SHARE OF p) x',
                           r.esquema_ref, r.tabela_ref, r.coluna_ref, r.coluna)
                USING v_eu;
        END IF;
        -- A fresh look after the locks: a row deleted meanwhile is missing.
        -- Every new row is looked at (no LIMIT, which would have the planner
        -- expect a missing row early and probe row by row).
        EXECUTE format('SELECT min(n.%I)::text FROM novas n WHERE n.%I IS NOT NULL'
                       ' AND NOT EXISTS (SELECT 1 FROM %I.%I p WHERE p.%I = n.%I)',
                       r.coluna, r.coluna, r.esquema_ref, r.tabela_ref, r.coluna_ref, r.coluna)
            INTO v_falta;
        IF v_falta IS NOT NULL THEN
            RAISE EXCEPTION 'insert or update on table "%" violates foreign key constraint "%"', r.tabela, r.restricao
                USING ERRCODE = '23503', CONSTRAINT = r.restricao, SCHEMA = r.esquema, TABLE = r.tabela,
                      DETAIL = format('Key (%s)=(%s) is not present in table "%s".', r.coluna, v_falta, r.tabela_ref);
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;

-- The references to a referenced table, with the type of the referencing
-- column (a re-keyed value is compared in it).
CREATE OR REPLACE FUNCTION orvex.referencias_a(p_esquema name, p_tabela name)
    RETURNS TABLE (restricao name, esquema name, tabela name, coluna name, coluna_ref name, ao_excluir varchar,
                   tipo text)
    LANGUAGE sql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT x.restricao, x.esquema, x.tabela, x.coluna, x.coluna_ref, x.ao_excluir,
           pg_catalog.format_type(a.atttypid, a.atttypmod)
      FROM orvex.referencia_por_instrucao x
      JOIN pg_catalog.pg_namespace s ON s.nspname = x.esquema
      JOIN pg_catalog.pg_class t ON t.relnamespace = s.oid AND t.relname = x.tabela
      JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attname = x.coluna
     WHERE x.esquema_ref = p_esquema AND x.tabela_ref = p_tabela
     ORDER BY x.restricao
$$;

-- A row still referenced: the error a key raises.
CREATE OR REPLACE FUNCTION orvex.recusa_referenciada(p_tabela_ref name, p_restricao name, p_esquema name,
                                                     p_tabela name, p_coluna_ref name, p_chave text) RETURNS void
    LANGUAGE plpgsql IMMUTABLE
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    RAISE EXCEPTION 'update or delete on table "%" violates foreign key constraint "%" on table "%"',
        p_tabela_ref, p_restricao, p_tabela
        USING ERRCODE = '23503', CONSTRAINT = p_restricao, SCHEMA = p_esquema, TABLE = p_tabela,
              DETAIL = format('Key (%s)=(%s) is still referenced from table "%s".', p_coluna_ref, p_chave, p_tabela);
END
$$;

-- A transaction whose snapshot is fixed (REPEATABLE READ, SERIALIZABLE)
-- would not see references written after it: refused.
CREATE OR REPLACE FUNCTION orvex.exige_leitura_confirmada(p_tabela name, p_acao text) RETURNS void
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION '% em % só em uma transação READ COMMITTED: as referências são verificadas pelo que já foi gravado.',
            p_acao, p_tabela
            USING ERRCODE = '40001';
    END IF;
END
$$;

-- Deleted rows (transition table antigas) of a referenced table: refused
-- while referenced, or the references set to null. The check sees what
-- committed up to now; planned on its own, as the checks of new rows.
CREATE OR REPLACE FUNCTION orvex.tg_referencias_excluidas() RETURNS trigger
    LANGUAGE plpgsql
    SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    SET enable_hashjoin = on
    SET enable_mergejoin = on
    SET enable_nestloop = on
    SET work_mem = '64MB'
AS $$
DECLARE
    r        record;
    v_alguma boolean;
    v_usada  text;
BEGIN
    EXECUTE 'SELECT EXISTS (SELECT 1 FROM antigas)' INTO v_alguma;
    IF NOT v_alguma THEN
        RETURN NULL;
    END IF;
    PERFORM orvex.exige_leitura_confirmada(TG_TABLE_NAME, 'Exclusão');
    -- A key of the deleted rows is one row each: joined as they are (no
    -- deduplication, whose count the planner could only guess), and every
    -- one is looked at.
    FOR r IN SELECT * FROM orvex.referencias_a(TG_TABLE_SCHEMA, TG_TABLE_NAME) LOOP
        IF r.ao_excluir = 'N' THEN
            EXECUTE format('UPDATE %I.%I c SET %I = NULL FROM antigas a WHERE c.%I = a.%I',
                           r.esquema, r.tabela, r.coluna, r.coluna, r.coluna_ref);
            CONTINUE;
        ELSIF r.ao_excluir = 'C' THEN
            EXECUTE format('DELETE FROM %I.%I c USING antigas a WHERE c.%I = a.%I',
                           r.esquema, r.tabela, r.coluna, r.coluna_ref);
            CONTINUE;
        END IF;
        EXECUTE format('SELECT min(c.%I)::text FROM antigas a JOIN %I.%I c ON c.%I = a.%I',
                       r.coluna, r.esquema, r.tabela, r.coluna, r.coluna_ref)
            INTO v_usada;
        IF v_usada IS NOT NULL THEN
            PERFORM orvex.recusa_referenciada(TG_TABLE_NAME, r.restricao, r.esquema, r.tabela, r.coluna_ref, v_usada);
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;

-- A row whose referencing columns changed: each new value must exist (and is
-- locked as a key locks it).
CREATE OR REPLACE FUNCTION orvex.tg_referencias_alterada() RETURNS trigger
    LANGUAGE plpgsql
    SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r        orvex.referencia_por_instrucao%ROWTYPE;
    v_novo   text;
    v_antigo text;
    v_existe boolean;
BEGIN
    FOR r IN SELECT * FROM orvex.referencia_por_instrucao x
              WHERE x.esquema = TG_TABLE_SCHEMA AND x.tabela = TG_TABLE_NAME
              ORDER BY x.restricao LOOP
        EXECUTE format('SELECT ($1).%I::text, ($2).%I::text', r.coluna, r.coluna) USING NEW, OLD INTO v_novo, v_antigo;
        CONTINUE WHEN v_novo IS NULL OR v_novo IS NOT DISTINCT FROM v_antigo;
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I.%I p WHERE p.%I = ($1).%I FOR KEY SHARE OF p)',
                       r.esquema_ref, r.tabela_ref, r.coluna_ref, r.coluna)
            USING NEW INTO v_existe;
        IF NOT v_existe THEN
            RAISE EXCEPTION 'insert or update on table "%" violates foreign key constraint "%"', r.tabela, r.restricao
                USING ERRCODE = '23503', CONSTRAINT = r.restricao, SCHEMA = r.esquema, TABLE = r.tabela,
                      DETAIL = format('Key (%s)=(%s) is not present in table "%s".', r.coluna, v_novo, r.tabela_ref);
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;

-- A referenced row re-keyed (the trigger's argument: its key column):
-- refused while its old key is referenced.
CREATE OR REPLACE FUNCTION orvex.tg_referencias_chave() RETURNS trigger
    LANGUAGE plpgsql
    SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r        record;
    v_chave  text;
    v_usada  text;
BEGIN
    PERFORM orvex.exige_leitura_confirmada(TG_TABLE_NAME, 'Alteração da chave');
    EXECUTE format('SELECT ($1).%I::text', TG_ARGV[0]) USING OLD INTO v_chave;
    FOR r IN SELECT * FROM orvex.referencias_a(TG_TABLE_SCHEMA, TG_TABLE_NAME) LOOP
        EXECUTE format('SELECT c.%I::text FROM %I.%I c WHERE c.%I = $1::%s LIMIT 1',
                       r.coluna, r.esquema, r.tabela, r.coluna, r.tipo)
            USING v_chave INTO v_usada;
        IF v_usada IS NOT NULL THEN
            PERFORM orvex.recusa_referenciada(TG_TABLE_NAME, r.restricao, r.esquema, r.tabela, r.coluna_ref, v_usada);
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;

-- A referenced table emptied at once: refused while a referencing one has rows.
CREATE OR REPLACE FUNCTION orvex.tg_referencias_esvaziada() RETURNS trigger
    LANGUAGE plpgsql
    SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r        orvex.referencia_por_instrucao%ROWTYPE;
    v_alguma boolean;
BEGIN
    FOR r IN SELECT * FROM orvex.referencia_por_instrucao x
              WHERE x.esquema_ref = TG_TABLE_SCHEMA AND x.tabela_ref = TG_TABLE_NAME LOOP
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I.%I)', r.esquema, r.tabela) INTO v_alguma;
        IF v_alguma THEN
            RAISE EXCEPTION 'cannot truncate a table referenced in a foreign key constraint'
                USING ERRCODE = '0A000', CONSTRAINT = r.restricao,
                      DETAIL = format('Table "%s" references "%s".', r.tabela, r.tabela_ref),
                      HINT = format('Empty table "%s" first.', r.tabela);
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;

-- Only the triggers call these (the schema's default grants give users the rest).
REVOKE EXECUTE ON FUNCTION orvex.tg_referencias_novas(), orvex.tg_referencias_alterada(), orvex.tg_referencias_excluidas(),
    orvex.tg_referencias_chave(), orvex.tg_referencias_esvaziada(), orvex.referencias_a(name, name),
    orvex.recusa_referenciada(name, name, name, name, name, text), orvex.exige_leitura_confirmada(name, text)
    FROM PUBLIC, orvex_user;

-- The referencing tables: every statement that adds rows, and every row whose
-- referencing columns change (rare; an update that leaves them alone, such as
-- the comparison's marks, costs nothing).
CREATE OR REPLACE TRIGGER tg_referencias_inclusao AFTER INSERT ON orvex_pcp.hist_bloqueio_lote_entrada
    REFERENCING NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION orvex.tg_referencias_novas();
CREATE OR REPLACE TRIGGER tg_referencias_inclusao AFTER INSERT ON orvex_pcp.movimento_estoque
    REFERENCING NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION orvex.tg_referencias_novas();
CREATE OR REPLACE TRIGGER tg_referencias_inclusao AFTER INSERT ON orvex_pcp.temp_contagem_endereco_pallet
    REFERENCING NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION orvex.tg_referencias_novas();

-- The referenced tables: deletes, key changes, TRUNCATE.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT x.esquema, x.tabela, string_agg(format('%I', x.coluna), ', ' ORDER BY x.coluna) AS colunas,
                    string_agg(format('OLD.%I IS DISTINCT FROM NEW.%I', x.coluna, x.coluna), ' OR ' ORDER BY x.coluna)
                        AS mudou
               FROM orvex.referencia_por_instrucao x GROUP BY x.esquema, x.tabela LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER tg_referencias_alteracao AFTER UPDATE OF %s ON %I.%I FOR EACH ROW'
                       ' WHEN (%s) EXECUTE FUNCTION orvex.tg_referencias_alterada()',
                       r.colunas, r.esquema, r.tabela, r.mudou);
    END LOOP;
    FOR r IN SELECT DISTINCT x.esquema_ref, x.tabela_ref, x.coluna_ref FROM orvex.referencia_por_instrucao x LOOP
        EXECUTE format('CREATE OR REPLACE TRIGGER tg_referencias_exclusao AFTER DELETE ON %I.%I'
                       ' REFERENCING OLD TABLE AS antigas FOR EACH STATEMENT'
                       ' EXECUTE FUNCTION orvex.tg_referencias_excluidas()', r.esquema_ref, r.tabela_ref);
        EXECUTE format('CREATE OR REPLACE TRIGGER tg_referencias_chave AFTER UPDATE OF %I ON %I.%I FOR EACH ROW'
                       ' WHEN (OLD.%I IS DISTINCT FROM NEW.%I) EXECUTE FUNCTION orvex.tg_referencias_chave(%L)',
                       r.coluna_ref, r.esquema_ref, r.tabela_ref, r.coluna_ref, r.coluna_ref, r.coluna_ref);
        EXECUTE format('CREATE OR REPLACE TRIGGER tg_referencias_esvaziamento BEFORE TRUNCATE ON %I.%I'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION orvex.tg_referencias_esvaziada()',
                       r.esquema_ref, r.tabela_ref);
    END LOOP;
    -- The row-by-row keys they replace, in this same transaction.
    FOR r IN SELECT x.* FROM orvex.referencia_por_instrucao x
               JOIN pg_catalog.pg_constraint c ON c.conname = x.restricao
               JOIN pg_catalog.pg_class t ON t.oid = c.conrelid AND t.relname = x.tabela
               JOIN pg_catalog.pg_namespace s ON s.oid = t.relnamespace AND s.nspname = x.esquema LOOP
        EXECUTE format('ALTER TABLE %I.%I DROP CONSTRAINT %I', r.esquema, r.tabela, r.restricao);
    END LOOP;
END
$$;
