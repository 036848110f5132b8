-- Deleting inventories: the rule the register applies, kept by the database
-- as well, so that a second desktop or a window showing an old state cannot
-- break it. The text reaches the user as it is.

-- Only a pending inventory can be deleted.
CREATE OR REPLACE FUNCTION orvex_pcp.tg_inventario_exclusao() RETURNS trigger
    LANGUAGE plpgsql
AS $$
BEGIN
    IF coalesce(OLD.situacao, 0) <> 0 THEN
        RAISE EXCEPTION 'Atenção! Somente inventário Pendente pode ser excluído.'
              USING ERRCODE = 'P0001';
    END IF;
    RETURN OLD;
END
$$;

CREATE OR REPLACE TRIGGER tg_inventario_exclusao BEFORE DELETE ON orvex_pcp.inventario
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_inventario_exclusao();

-- Items with counts are kept by the foreign keys of the count tables, which
-- pkg_erro turns into the user's text.

-- The rules below hold for every login of the users' and stations' roles
-- (a superuser session, the loader or an administrator's data fix, is not
-- held to them): the windows apply the same rules, and a user with a login
-- and psql must not be able to do more. Access is checked against the
-- session's login (session_user), also inside the routines that run with
-- their owner's rights.

-- The header: written only in a company the user may work in, with the
-- insert/alter/delete flags the windows apply; its situation moves only
-- along the lifecycle (0 pending -> 1 started -> 2 finished, back from 2 to 1
-- by undoing, from 1 to 0 by deactivating); once started its storeroom and
-- operation stay, and a finished header changes only by being undone.
CREATE OR REPLACE FUNCTION orvex_pcp.tg_inventario_regras() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = 'INSERT' THEN
        PERFORM orvex.exige_acesso_almoxarifado(NEW.codigo_almoxarifado, 'I');
        IF NEW.situacao IS DISTINCT FROM 0 THEN
            RAISE EXCEPTION 'Um inventário novo começa Pendente.' USING ERRCODE = '23514';
        END IF;
        RETURN NEW;
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM orvex.exige_acesso_almoxarifado(OLD.codigo_almoxarifado, 'E');
        RETURN OLD;
    END IF;

    PERFORM orvex.exige_acesso_almoxarifado(OLD.codigo_almoxarifado, 'A');
    IF NEW.codigo_almoxarifado IS DISTINCT FROM OLD.codigo_almoxarifado THEN
        PERFORM orvex.exige_acesso_almoxarifado(NEW.codigo_almoxarifado, 'A');
    END IF;
    IF NEW.id_inventario IS DISTINCT FROM OLD.id_inventario THEN
        RAISE EXCEPTION 'O número do inventário % não pode ser alterado.', OLD.id_inventario USING ERRCODE = '23514';
    END IF;
    IF NEW.situacao IS DISTINCT FROM OLD.situacao
       AND (OLD.situacao, NEW.situacao) NOT IN ((0, 1), (1, 0), (1, 2), (2, 1)) THEN
        RAISE EXCEPTION 'A situação do inventário % não pode passar de % para %.',
            OLD.id_inventario, orvex.nome_situacao(OLD.situacao), orvex.nome_situacao(NEW.situacao)
            USING ERRCODE = '23514';
    END IF;
    -- Deactivating keeps what was counted: refused once the stations wrote
    -- counts or reads of its products (the window's own rule and text).
    IF OLD.situacao = 1 AND NEW.situacao = 0
       AND (EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                      JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
                     WHERE ip.id_inventario = OLD.id_inventario)
            OR EXISTS (SELECT 1 FROM orvex_pcp.inventario_codbar cb
                        WHERE cb.id_inventario = OLD.id_inventario
                          AND cb.sequencial_produto IN (SELECT ip.sequencial_produto FROM orvex_pcp.inventario_produto ip
                                                         WHERE ip.id_inventario = OLD.id_inventario))) THEN
        RAISE EXCEPTION 'Não é possível desativar inventário. Existem leituras realizadas.' USING ERRCODE = '23514';
    END IF;
    IF OLD.situacao <> 0
       AND (NEW.codigo_almoxarifado, NEW.codigo_operacao, NEW.tipo_operacao)
           IS DISTINCT FROM (OLD.codigo_almoxarifado, OLD.codigo_operacao, OLD.tipo_operacao) THEN
        RAISE EXCEPTION 'O almoxarifado e a operação do inventário % não podem ser alterados depois de iniciada a contagem.',
            OLD.id_inventario USING ERRCODE = '23514';
    END IF;
    IF OLD.situacao = 2
       AND (NEW.data, NEW.data_inicio_contagem, NEW.data_base_estoque, NEW.custo_medio, NEW.id_motivo_inventario)
           IS DISTINCT FROM (OLD.data, OLD.data_inicio_contagem, OLD.data_base_estoque, OLD.custo_medio,
                             OLD.id_motivo_inventario) THEN
        RAISE EXCEPTION 'O inventário % está finalizado: desfaça a finalização antes de alterá-lo.', OLD.id_inventario
            USING ERRCODE = '23514';
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER tg_inventario_regras BEFORE INSERT OR UPDATE OR DELETE ON orvex_pcp.inventario
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_inventario_regras();

-- Finished means adjusted: at commit, a header a user left Finalizado has its
-- stock adjustment and one left Pendente or Iniciado has none. So the
-- situation cannot be set without the routines, and the routines cannot
-- adjust or restore stock without the header following.
CREATE OR REPLACE FUNCTION orvex_pcp.tg_inventario_ajuste_coerente() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_id        numeric := CASE WHEN TG_OP = 'DELETE' THEN OLD.id_inventario ELSE NEW.id_inventario END;
    v_situacao  numeric;
    v_ajustado  boolean;
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN NULL;
    END IF;
    SELECT i.situacao INTO v_situacao FROM orvex_pcp.inventario i WHERE i.id_inventario = v_id;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    v_ajustado := EXISTS (SELECT 1 FROM orvex_pcp.ajuste_estoque_inventario a WHERE a.id_inventario = v_id);
    IF v_situacao = 2 AND NOT v_ajustado THEN
        RAISE EXCEPTION 'O inventário % só fica Finalizado com o ajuste do estoque pela finalização.', v_id
            USING ERRCODE = '23514';
    ELSIF v_situacao <> 2 AND v_ajustado THEN
        RAISE EXCEPTION 'O estoque do inventário % foi ajustado: ele fica Finalizado até a finalização ser desfeita.', v_id
            USING ERRCODE = '23514';
    END IF;
    RETURN NULL;
END
$$;

-- A constraint trigger cannot be replaced in place: dropped and created again.
DROP TRIGGER IF EXISTS tg_inventario_ajuste_coerente ON orvex_pcp.inventario;
DROP TRIGGER IF EXISTS tg_ajuste_inventario_coerente ON orvex_pcp.ajuste_estoque_inventario;
CREATE CONSTRAINT TRIGGER tg_inventario_ajuste_coerente AFTER UPDATE OF situacao ON orvex_pcp.inventario
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_inventario_ajuste_coerente();
CREATE CONSTRAINT TRIGGER tg_ajuste_inventario_coerente AFTER INSERT OR DELETE ON orvex_pcp.ajuste_estoque_inventario
    DEFERRABLE INITIALLY DEFERRED
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_inventario_ajuste_coerente();

-- Items, count releases and incidents belong to their inventory: written only
-- in a company the user may work in; a finished inventory's items and
-- releases stay as they are (its products' label-closing mark aside); a count
-- is released only while counting is started; an address is one of the
-- inventory's storeroom. The release's user and time are the server's.
CREATE OR REPLACE FUNCTION orvex_pcp.exige_item_inventario(p_id_inventario numeric, p_operacao text, p_tabela text)
    RETURNS numeric
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_almox     numeric;
    v_situacao  numeric;
BEGIN
    SELECT i.codigo_almoxarifado, i.situacao INTO v_almox, v_situacao
      FROM orvex_pcp.inventario i WHERE i.id_inventario = p_id_inventario;
    IF NOT FOUND THEN
        RETURN NULL; -- the foreign key refuses it
    END IF;
    -- The flags bar the header's own insert/alter/delete; items follow their
    -- header (a pending header's deletion takes its releases along).
    PERFORM orvex.exige_acesso_almoxarifado(v_almox, 'L');
    IF v_situacao = 2 AND (p_operacao <> 'UPDATE' OR p_tabela = 'controle_contagem_inventario') THEN
        RAISE EXCEPTION 'O inventário % está finalizado: seus itens e contagens não podem ser alterados.', p_id_inventario
            USING ERRCODE = '23514';
    END IF;
    IF p_tabela = 'controle_contagem_inventario' AND p_operacao = 'INSERT' AND v_situacao <> 1 THEN
        RAISE EXCEPTION 'O inventário % está %: não é possível liberar uma contagem.',
            p_id_inventario, orvex.nome_situacao(v_situacao) USING ERRCODE = '23514';
    END IF;
    RETURN v_almox;
END
$$;

CREATE OR REPLACE FUNCTION orvex_pcp.tg_item_inventario_regras() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_almox numeric;
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        PERFORM orvex_pcp.exige_item_inventario(OLD.id_inventario, TG_OP, TG_TABLE_NAME);
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    IF TG_OP = 'INSERT' OR NEW.id_inventario IS DISTINCT FROM OLD.id_inventario THEN
        v_almox := orvex_pcp.exige_item_inventario(NEW.id_inventario, 'INSERT', TG_TABLE_NAME);
    END IF;
    -- (Nested: a record's field is looked up when its expression runs.)
    IF TG_TABLE_NAME = 'inventario_produto' THEN
        IF TG_OP = 'UPDATE'
           AND (NEW.id_inventario_produto, NEW.id_inventario, NEW.sequencial_produto)
               IS DISTINCT FROM (OLD.id_inventario_produto, OLD.id_inventario, OLD.sequencial_produto)
           AND (SELECT i.situacao FROM orvex_pcp.inventario i WHERE i.id_inventario = OLD.id_inventario) = 2 THEN
            RAISE EXCEPTION 'O inventário % está finalizado: seus itens e contagens não podem ser alterados.',
                OLD.id_inventario USING ERRCODE = '23514';
        END IF;
    ELSIF TG_TABLE_NAME = 'inventario_endereco' THEN
        v_almox := (SELECT i.codigo_almoxarifado FROM orvex_pcp.inventario i WHERE i.id_inventario = NEW.id_inventario);
        IF NEW.codigo_almoxarifado IS DISTINCT FROM v_almox
           OR NOT EXISTS (SELECT 1 FROM orvex_mat.endereco_almoxarifado e
                           WHERE e.id_endereco_almoxarifado = NEW.id_endereco_almoxarifado
                             AND e.codigo_almoxarifado = NEW.codigo_almoxarifado) THEN
            RAISE EXCEPTION 'O endereço % não é do almoxarifado do inventário %.', NEW.id_endereco_almoxarifado,
                NEW.id_inventario USING ERRCODE = '23514';
        END IF;
    ELSIF TG_TABLE_NAME = 'controle_contagem_inventario' THEN
        NEW.usuario_liberacao := upper(session_user);
        NEW.data_liberacao := date_trunc('second', clock_timestamp())::timestamp;
        IF TG_OP = 'UPDATE'
           AND (NEW.id_inventario, NEW.numero_contagem_liberada, NEW.reenderecar)
               IS DISTINCT FROM (OLD.id_inventario, OLD.numero_contagem_liberada, OLD.reenderecar) THEN
            RAISE EXCEPTION 'Uma liberação de contagem não pode ser alterada.' USING ERRCODE = '23514';
        END IF;
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER tg_inventario_endereco_regras BEFORE INSERT OR UPDATE OR DELETE ON orvex_pcp.inventario_endereco
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_item_inventario_regras();
CREATE OR REPLACE TRIGGER tg_inventario_produto_regras BEFORE INSERT OR UPDATE OR DELETE ON orvex_pcp.inventario_produto
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_item_inventario_regras();
CREATE OR REPLACE TRIGGER tg_controle_contagem_regras BEFORE INSERT OR UPDATE OR DELETE ON orvex_pcp.controle_contagem_inventario
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_item_inventario_regras();

-- Incidents: removed with their items by users, written by the stations.
-- Rows written by the stations name the login that wrote them, from the
-- server, whatever the station sent.
CREATE OR REPLACE FUNCTION orvex_pcp.tg_linha_estacao() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF TG_TABLE_NAME = 'inventario_ocorrencias' THEN
        IF TG_OP = 'DELETE' THEN
            PERFORM orvex_pcp.exige_item_inventario(
                (SELECT ip.id_inventario FROM orvex_pcp.inventario_produto ip
                  WHERE ip.id_inventario_produto = OLD.id_inventario_produto), 'DELETE', TG_TABLE_NAME);
            RETURN OLD;
        END IF;
        NEW.usuario_leitura := session_user;
    ELSIF TG_TABLE_NAME = 'inventario_codbar' THEN
        NEW.usuario_leitura := session_user;
    ELSE
        NEW.usuario_criacao := session_user;
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER tg_inventario_ocorrencias_regras BEFORE INSERT OR UPDATE OR DELETE ON orvex_pcp.inventario_ocorrencias
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_linha_estacao();
CREATE OR REPLACE TRIGGER tg_inventario_contagem_usuario BEFORE INSERT ON orvex_pcp.inventario_contagem
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_linha_estacao();
CREATE OR REPLACE TRIGGER tg_inventario_contagem_pallet_usuario BEFORE INSERT ON orvex_pcp.inventario_contagem_pallet
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_linha_estacao();
CREATE OR REPLACE TRIGGER tg_inventario_codbar_usuario BEFORE INSERT ON orvex_pcp.inventario_codbar
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_linha_estacao();

-- Comparison marks: a user marks the lines of inventories of the companies
-- they may work in only (a mark decides what the finish changes). Checked
-- once per statement and storeroom, not per line: "Selecionar Todos" marks a
-- million lines in one statement.
CREATE OR REPLACE FUNCTION orvex_pcp.tg_marca_comparacao() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r record;
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN NULL;
    END IF;
    FOR r IN SELECT DISTINCT i.codigo_almoxarifado
               FROM marcadas m
               JOIN orvex_pcp.inventario i ON i.id_inventario = m.id_inventario
    LOOP
        PERFORM orvex.exige_acesso_almoxarifado(r.codigo_almoxarifado, 'L');
    END LOOP;
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tg_temp_contagem_marca AFTER UPDATE ON orvex_pcp.temp_contagem_endereco_pallet
    REFERENCING NEW TABLE AS marcadas
    FOR EACH STATEMENT EXECUTE FUNCTION orvex_pcp.tg_marca_comparacao();
