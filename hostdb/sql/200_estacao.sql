-- The counting station's routines and the rule on count rows; the columns
-- they write and the type they answer are in steps/002_estacao.sql.

-- Counts and reads go only into a started inventory, under a released count,
-- in a company the login may work in: whatever writes them (the station's
-- routines, the simulator, a login with psql), never into a finished or
-- pending inventory.
CREATE OR REPLACE FUNCTION orvex_pcp.tg_contagem_aberta() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_inventario numeric;
    v_almox      numeric;
    v_situacao   numeric;
BEGIN
    IF orvex.sessao_administrador() THEN
        RETURN NEW;
    END IF;
    IF TG_TABLE_NAME = 'inventario_contagem' THEN
        SELECT ip.id_inventario INTO v_inventario
          FROM orvex_pcp.inventario_produto ip WHERE ip.id_inventario_produto = NEW.id_inventario_produto;
    ELSIF TG_TABLE_NAME = 'inventario_contagem_pallet' THEN
        SELECT ie.id_inventario INTO v_inventario
          FROM orvex_pcp.inventario_endereco ie WHERE ie.id_inventario_endereco = NEW.id_inventario_endereco;
    ELSE
        v_inventario := NEW.id_inventario;
    END IF;
    SELECT i.codigo_almoxarifado, i.situacao INTO v_almox, v_situacao
      FROM orvex_pcp.inventario i WHERE i.id_inventario = v_inventario;
    IF NOT FOUND THEN
        RETURN NEW; -- the foreign key refuses it
    END IF;
    PERFORM orvex.exige_acesso_almoxarifado(v_almox, 'L');
    IF v_situacao IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'O inventário % está %: não é possível gravar contagens.',
            v_inventario, orvex.nome_situacao(v_situacao) USING ERRCODE = '23514';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM orvex_pcp.controle_contagem_inventario c
                    WHERE c.id_inventario = v_inventario
                      AND c.numero_contagem_liberada = coalesce(NEW.numero_contagem, 1)) THEN
        RAISE EXCEPTION 'A contagem % do inventário % não foi liberada.', coalesce(NEW.numero_contagem, 1), v_inventario
            USING ERRCODE = '23514';
    END IF;
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER tg_inventario_contagem_aberta BEFORE INSERT ON orvex_pcp.inventario_contagem
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_contagem_aberta();
CREATE OR REPLACE TRIGGER tg_inventario_contagem_pallet_aberta BEFORE INSERT ON orvex_pcp.inventario_contagem_pallet
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_contagem_aberta();
CREATE OR REPLACE TRIGGER tg_inventario_codbar_aberta BEFORE INSERT ON orvex_pcp.inventario_codbar
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_contagem_aberta();

GRANT USAGE ON SCHEMA pkg_estacao TO orvex_coletor;

-- How an inventory is counted at the stations: 'ETIQUETA' label reads
-- (inventario_codbar) or 'CAIXA' box counts. An inventory that already has
-- rows of one kind keeps it; a new one reads labels when its operation is a
-- count by product, and counts boxes at addresses otherwise.
CREATE OR REPLACE FUNCTION pkg_estacao.modo(p_id_inventario numeric, p_tipo_operacao text, p_por_endereco numeric,
                                 p_por_pallet numeric) RETURNS text
    LANGUAGE sql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM orvex_pcp.inventario_codbar r WHERE r.id_inventario = p_id_inventario)
                THEN 'ETIQUETA'
                WHEN EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                               JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
                              WHERE ip.id_inventario = p_id_inventario)
                THEN 'CAIXA'
                WHEN p_tipo_operacao = 'C' AND p_por_endereco = 0 AND p_por_pallet = 0
                THEN 'ETIQUETA'
                ELSE 'CAIXA' END
$$;

-- The counts a station may work on: the released counts of the started
-- inventories of the companies the login may work in, and how each is
-- counted (pkg_estacao.modo).
CREATE OR REPLACE FUNCTION pkg_estacao.contagens_abertas()
    RETURNS TABLE (id_inventario numeric, numero_contagem numeric, codigo_almoxarifado numeric,
                   almoxarifado text, codigo_empresa numeric, empresa text, prefixo_gs1 text, operacao text,
                   por_endereco boolean, por_pallet boolean, modo text)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT i.id_inventario, c.numero_contagem_liberada, i.codigo_almoxarifado, a.nome::text,
           a.codigo_empresa, e.razao_social::text, e.prefixo_gs1::text, o.descricao::text,
           o.realizar_contagem_endereco = 1, o.realizar_contagem_pallet = 1,
           pkg_estacao.modo(i.id_inventario, o.tipo_operacao, o.realizar_contagem_endereco, o.realizar_contagem_pallet)
      FROM orvex_pcp.inventario i
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
      JOIN orvex_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
      JOIN orvex_pcp.controle_contagem_inventario c ON c.id_inventario = i.id_inventario
     WHERE i.situacao = 1
       AND (orvex.sessao_administrador()
            OR EXISTS (SELECT 1 FROM orvex.permissao_empresa_usuario p
                        WHERE p.usuario = session_user AND p.codigo_empresa = a.codigo_empresa))
     ORDER BY i.id_inventario, c.numero_contagem_liberada
$$;

-- Takes the inventory's header for one scan and checks the scan may be
-- written: the login works in the company, the inventory is started and the
-- count released. The header is held (FOR SHARE) until the scan commits, so a
-- finish that has begun makes the scan wait for it and then be refused; a
-- scan that came first is in the finish's count.
CREATE OR REPLACE FUNCTION pkg_estacao.abre_contagem(p_id_inventario numeric, p_numero_contagem numeric,
    OUT codigo_almoxarifado numeric, OUT codigo_empresa numeric, OUT por_endereco boolean,
    OUT por_pallet boolean, OUT modo text)
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_situacao numeric;
BEGIN
    SELECT i.codigo_almoxarifado, a.codigo_empresa, o.realizar_contagem_endereco = 1,
           o.realizar_contagem_pallet = 1, i.situacao,
           pkg_estacao.modo(i.id_inventario, o.tipo_operacao, o.realizar_contagem_endereco, o.realizar_contagem_pallet)
      INTO codigo_almoxarifado, codigo_empresa, por_endereco, por_pallet, v_situacao, modo
      FROM orvex_pcp.inventario i
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = i.codigo_almoxarifado
      JOIN orvex_pcp.operacao_inventario o ON o.codigo_operacao = i.codigo_operacao
     WHERE i.id_inventario = p_id_inventario
       FOR SHARE OF i;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Inventário % não cadastrado.', coalesce(p_id_inventario::text, '(nulo)')
            USING ERRCODE = 'P0002';
    END IF;
    PERFORM orvex.exige_acesso_empresa(codigo_empresa, 'L');
    IF v_situacao <> 1 OR NOT EXISTS (SELECT 1 FROM orvex_pcp.controle_contagem_inventario c
                                       WHERE c.id_inventario = p_id_inventario
                                         AND c.numero_contagem_liberada = p_numero_contagem) THEN
        -- Told apart by the station: the count is over, its waiting scans are kept.
        RAISE EXCEPTION 'A contagem % do inventário % não está mais liberada (inventário %).',
            coalesce(p_numero_contagem::text, '(nula)'), p_id_inventario, orvex.nome_situacao(v_situacao)
            USING ERRCODE = 'IV001';
    END IF;
END
$$;


-- A box label read at the station. p_id_inventario_endereco is the address
-- being counted (null when the inventory has no addresses); p_peso and
-- p_validade are what the label says (null when it says nothing). The box is
-- found by its label number within the inventory's company.
CREATE OR REPLACE FUNCTION pkg_estacao.registra_caixa(p_id_leitura uuid, p_id_inventario numeric, p_numero_contagem numeric,
    p_id_inventario_endereco numeric, p_numero_caixa numeric, p_leitura text, p_peso numeric, p_validade date,
    p_maquina text)
    RETURNS pkg_estacao.retorno
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    c        record;
    v_endereco numeric; -- the address being counted
    v_caixa  record;
    v_ret    pkg_estacao.retorno;
    v_item   numeric;
    v_antes  record;
    v_hoje   date := current_date;
    v_peso   numeric;
BEGIN
    IF p_id_leitura IS NULL THEN
        RAISE EXCEPTION 'Leitura sem identificação.' USING ERRCODE = '22004';
    END IF;
    -- A label's weight has six digits: more was not read off one; none or
    -- zero says nothing about the box.
    IF p_peso >= 1000000 THEN
        RAISE EXCEPTION 'Peso inválido na leitura: %.', p_peso USING ERRCODE = '22003';
    END IF;
    v_peso := CASE WHEN p_peso > 0 THEN p_peso END;
    SELECT * INTO c FROM pkg_estacao.abre_contagem(p_id_inventario, p_numero_contagem);
    v_ret.repetida := false;
    v_ret.numero_caixa := p_numero_caixa;

    IF EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem ic WHERE ic.id_leitura_estacao = p_id_leitura)
       OR EXISTS (SELECT 1 FROM orvex_pcp.inventario_codbar r WHERE r.id_leitura_estacao = p_id_leitura) THEN
        v_ret.resultado := 'CONTADA';
        v_ret.repetida := true;
        RETURN v_ret;
    END IF;

    IF c.por_endereco THEN
        SELECT ie.id_endereco_almoxarifado INTO v_endereco
          FROM orvex_pcp.inventario_endereco ie
         WHERE ie.id_inventario_endereco = p_id_inventario_endereco AND ie.id_inventario = p_id_inventario;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Leia a etiqueta de um endereço deste inventário antes das caixas.' USING ERRCODE = '22023';
        END IF;
    END IF;

    SELECT l.id_lote_entrada, l.sequencial_produto, l.codigo_empresa, l.codigo_almoxarifado, l.id_endereco_almoxarifado,
           l.peso, l.quantidade, l.data_validade, l.cancelado, l.expedido, p.codigo_produto::text AS codigo_produto,
           p.descricao::text AS produto, ea.descricao::text AS endereco
      INTO v_caixa
      FROM orvex_pcp.lote_entrada l
      JOIN orvex_ven.produto p ON p.sequencial_produto = l.sequencial_produto
      LEFT JOIN orvex_mat.endereco_almoxarifado ea ON ea.id_endereco_almoxarifado = l.id_endereco_almoxarifado
     WHERE l.numero_caixa = p_numero_caixa;
    IF NOT FOUND THEN
        v_ret.resultado := 'DESCONHECIDA';
        RETURN v_ret;
    END IF;
    IF v_caixa.codigo_empresa <> c.codigo_empresa THEN
        v_ret.resultado := 'OUTRA_EMPRESA';
        RETURN v_ret;
    END IF;
    v_ret.codigo_produto := v_caixa.codigo_produto;
    v_ret.produto := v_caixa.produto;
    v_ret.peso_estoque := v_caixa.peso;
    v_ret.data_validade := coalesce(p_validade, v_caixa.data_validade);
    v_ret.vencida := v_ret.data_validade < v_hoje;
    v_ret.endereco_estoque := v_caixa.endereco;
    v_ret.caixas := 1;
    v_ret.peso := coalesce(v_peso, v_caixa.peso);

    SELECT ip.id_inventario_produto INTO v_item
      FROM orvex_pcp.inventario_produto ip
     WHERE ip.id_inventario = p_id_inventario AND ip.sequencial_produto = v_caixa.sequencial_produto;
    IF v_item IS NULL AND (NOT c.por_endereco OR c.modo = 'ETIQUETA') THEN
        v_ret.resultado := 'PRODUTO_FORA';
        RETURN v_ret;
    END IF;

    -- Two stations reading the same box at once: one writes, the other
    -- finds it counted.
    PERFORM pg_advisory_xact_lock(hashtextextended('estacao:' || p_id_inventario || ':' || p_numero_contagem || ':'
                                                   || v_caixa.id_lote_entrada, 0));
    IF c.modo = 'ETIQUETA' THEN
        SELECT r.data_leitura AS quando, r.maquina_leitura AS maquina INTO v_antes
          FROM orvex_pcp.inventario_codbar r
         WHERE r.id_inventario = p_id_inventario AND r.codbar = p_numero_caixa::text
           AND r.sequencial_produto = v_caixa.sequencial_produto
           AND coalesce(r.numero_contagem, 1) = p_numero_contagem
         LIMIT 1;
    ELSE
        SELECT ic.data_criacao AS quando, ic.maquina_criacao AS maquina INTO v_antes
          FROM orvex_pcp.inventario_contagem ic
          JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario_produto = ic.id_inventario_produto
         WHERE ip.id_inventario = p_id_inventario AND ic.id_lote_entrada = v_caixa.id_lote_entrada
           AND coalesce(ic.numero_contagem, 1) = p_numero_contagem
         LIMIT 1;
    END IF;
    IF FOUND THEN
        v_ret.resultado := 'JA_CONTADA';
        v_ret.quando := v_antes.quando;
        v_ret.maquina := v_antes.maquina;
        RETURN v_ret;
    END IF;

    -- Where the inventory expects it: live in its storeroom and, counting by
    -- address, at one of its addresses.
    IF v_caixa.cancelado <> 0 OR v_caixa.expedido <> 0 OR v_caixa.codigo_almoxarifado <> c.codigo_almoxarifado
       OR (c.por_endereco AND NOT EXISTS (
               SELECT 1 FROM orvex_pcp.inventario_endereco ie
                WHERE ie.id_inventario = p_id_inventario
                  AND ie.id_endereco_almoxarifado = v_caixa.id_endereco_almoxarifado)) THEN
        v_ret.resultado := 'FORA_ESTOQUE';
    ELSIF c.por_endereco AND v_caixa.id_endereco_almoxarifado IS DISTINCT FROM v_endereco THEN
        v_ret.resultado := 'OUTRO_ENDERECO';
    ELSE
        v_ret.resultado := 'CONTADA';
    END IF;

    IF c.modo = 'ETIQUETA' THEN
        INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso,
                                                 numero_contagem, maquina_leitura, modo_leitura, leitura,
                                                 id_leitura_estacao)
        VALUES (p_id_inventario, p_numero_caixa::text, v_caixa.sequencial_produto, v_caixa.quantidade,
                coalesce(v_peso, v_caixa.peso), p_numero_contagem, left(p_maquina, 60), 'ETIQUETA',
                left(p_leitura, 100), p_id_leitura);
    ELSE
        IF v_item IS NULL THEN
            INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
            VALUES (nextval('orvex_pcp.sq_inventario_produto'), p_id_inventario, v_caixa.sequencial_produto)
            ON CONFLICT (id_inventario, sequencial_produto) DO NOTHING;
            SELECT ip.id_inventario_produto INTO v_item
              FROM orvex_pcp.inventario_produto ip
             WHERE ip.id_inventario = p_id_inventario AND ip.sequencial_produto = v_caixa.sequencial_produto;
        END IF;
        INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem,
                                                   id_endereco_almoxarifado, maquina_criacao, leitura,
                                                   id_leitura_estacao)
        VALUES (v_item, v_caixa.id_lote_entrada, p_numero_contagem,
                CASE WHEN c.por_endereco THEN v_endereco ELSE v_caixa.id_endereco_almoxarifado END,
                left(p_maquina, 60), left(p_leitura, 100), p_id_leitura);
    END IF;
    RETURN v_ret;
END
$$;

-- The live boxes of a pallet of the company that a count has not found yet,
-- and whether each is outside the stock the inventory compares with.
CREATE OR REPLACE FUNCTION pkg_estacao.caixas_pallet(p_id_inventario numeric, p_numero_contagem numeric, p_id_pallet numeric,
                                          p_codigo_empresa numeric, p_codigo_almoxarifado numeric)
    RETURNS TABLE (id_lote_entrada numeric, sequencial_produto numeric, peso numeric, data_producao date,
                   data_validade date, fora boolean)
    LANGUAGE sql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT l.id_lote_entrada, l.sequencial_produto, l.peso, l.data_producao, l.data_validade,
           l.codigo_almoxarifado <> p_codigo_almoxarifado
           OR NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_endereco ie
                           WHERE ie.id_inventario = p_id_inventario
                             AND ie.id_endereco_almoxarifado = l.id_endereco_almoxarifado)
      FROM orvex_pcp.lote_entrada l
     WHERE l.id_pallet = p_id_pallet AND l.cancelado = 0 AND l.expedido = 0
       AND l.codigo_empresa = p_codigo_empresa
       AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem ic
                         JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario_produto = ic.id_inventario_produto
                        WHERE ip.id_inventario = p_id_inventario AND ic.id_lote_entrada = l.id_lote_entrada
                          AND coalesce(ic.numero_contagem, 1) = p_numero_contagem)
$$;

-- A pallet label read at an address of an inventory that counts by pallet:
-- every live box on the pallet not yet in this count is counted at this
-- address, with one pallet total (boxes and their weight).
CREATE OR REPLACE FUNCTION pkg_estacao.registra_pallet(p_id_leitura uuid, p_id_inventario numeric, p_numero_contagem numeric,
    p_id_inventario_endereco numeric, p_id_pallet numeric, p_leitura text, p_maquina text)
    RETURNS pkg_estacao.retorno
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    c          record;
    v_end      record;
    v_pallet   record;
    v_ret      pkg_estacao.retorno;
    v_caixas   integer;
    v_fora     boolean;
BEGIN
    IF p_id_leitura IS NULL THEN
        RAISE EXCEPTION 'Leitura sem identificação.' USING ERRCODE = '22004';
    END IF;
    SELECT * INTO c FROM pkg_estacao.abre_contagem(p_id_inventario, p_numero_contagem);
    v_ret.repetida := false;
    v_ret.id_pallet := p_id_pallet;
    IF EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem_pallet cp WHERE cp.id_leitura_estacao = p_id_leitura) THEN
        v_ret.resultado := 'CONTADA';
        v_ret.repetida := true;
        RETURN v_ret;
    END IF;
    IF c.modo <> 'CAIXA' OR NOT c.por_endereco OR NOT c.por_pallet THEN
        RAISE EXCEPTION 'Este inventário não conta por pallet: leia as caixas do pallet.' USING ERRCODE = '22023';
    END IF;
    SELECT ie.id_inventario_endereco, ie.id_endereco_almoxarifado INTO v_end
      FROM orvex_pcp.inventario_endereco ie
     WHERE ie.id_inventario_endereco = p_id_inventario_endereco AND ie.id_inventario = p_id_inventario;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Leia a etiqueta de um endereço deste inventário antes dos pallets.' USING ERRCODE = '22023';
    END IF;

    SELECT pl.id_pallet, a.codigo_empresa, pl.id_endereco_almoxarifado, ea.descricao::text AS endereco INTO v_pallet
      FROM orvex_pcp.pallet pl
      JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = pl.codigo_almoxarifado
      LEFT JOIN orvex_mat.endereco_almoxarifado ea ON ea.id_endereco_almoxarifado = pl.id_endereco_almoxarifado
     WHERE pl.id_pallet = p_id_pallet;
    IF NOT FOUND THEN
        v_ret.resultado := 'DESCONHECIDA';
        RETURN v_ret;
    END IF;
    IF v_pallet.codigo_empresa <> c.codigo_empresa THEN
        v_ret.resultado := 'OUTRA_EMPRESA';
        RETURN v_ret;
    END IF;
    v_ret.endereco_estoque := v_pallet.endereco;

    -- The boxes one by one, in key order, as single box scans lock them.
    PERFORM pg_advisory_xact_lock(hashtextextended('estacao:' || p_id_inventario || ':' || p_numero_contagem || ':'
                                                   || l.id_lote_entrada, 0))
       FROM (SELECT l.id_lote_entrada FROM orvex_pcp.lote_entrada l
              WHERE l.id_pallet = p_id_pallet AND l.cancelado = 0 AND l.expedido = 0
              ORDER BY l.id_lote_entrada) l;

    -- The pallet's live boxes not yet in this count (a statement of its
    -- own each time: no working table a caller could have prepared).
    SELECT count(*), sum(x.peso), bool_or(x.fora), min(x.data_validade) < current_date
      INTO v_caixas, v_ret.peso, v_fora, v_ret.vencida
      FROM pkg_estacao.caixas_pallet(p_id_inventario, p_numero_contagem, p_id_pallet, c.codigo_empresa,
                                     c.codigo_almoxarifado) x;
    IF v_caixas = 0 THEN
        v_ret.resultado := CASE WHEN EXISTS (SELECT 1 FROM orvex_pcp.lote_entrada l
                                              WHERE l.id_pallet = p_id_pallet AND l.cancelado = 0 AND l.expedido = 0)
                                THEN 'JA_CONTADA' ELSE 'PALLET_VAZIO' END;
        RETURN v_ret;
    END IF;
    v_ret.caixas := v_caixas;
    v_ret.resultado := CASE WHEN v_fora THEN 'FORA_ESTOQUE'
                            WHEN v_pallet.id_endereco_almoxarifado IS DISTINCT FROM v_end.id_endereco_almoxarifado
                            THEN 'OUTRO_ENDERECO' ELSE 'CONTADA' END;

    INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
    SELECT nextval('orvex_pcp.sq_inventario_produto'), p_id_inventario, s.sequencial_produto
      FROM (SELECT DISTINCT x.sequencial_produto
              FROM pkg_estacao.caixas_pallet(p_id_inventario, p_numero_contagem, p_id_pallet, c.codigo_empresa,
                                             c.codigo_almoxarifado) x
             WHERE NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                                WHERE ip.id_inventario = p_id_inventario AND ip.sequencial_produto = x.sequencial_produto)
             ORDER BY 1) s
    ON CONFLICT (id_inventario, sequencial_produto) DO NOTHING;

    WITH caixa AS MATERIALIZED (
        SELECT x.* FROM pkg_estacao.caixas_pallet(p_id_inventario, p_numero_contagem, p_id_pallet, c.codigo_empresa,
                                                  c.codigo_almoxarifado) x),
    total AS (
        INSERT INTO orvex_pcp.inventario_contagem_pallet (id_inventario_endereco, numero_contagem, id_pallet, volume,
                                                          peso, data_producao, data_validade, maquina_criacao,
                                                          id_leitura_estacao)
        SELECT p_id_inventario_endereco, p_numero_contagem, p_id_pallet, count(*), sum(x.peso), min(x.data_producao),
               min(x.data_validade), left(p_maquina, 60), p_id_leitura
          FROM caixa x
        RETURNING id_inventario_contagem_pallet)
    INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem,
                                               id_endereco_almoxarifado, id_pallet, id_inventario_contagem_pallet,
                                               maquina_criacao, leitura)
    SELECT ip.id_inventario_produto, x.id_lote_entrada, p_numero_contagem, v_end.id_endereco_almoxarifado, p_id_pallet,
           t.id_inventario_contagem_pallet, left(p_maquina, 60), left(p_leitura, 100)
      FROM caixa x
     CROSS JOIN total t
      JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = p_id_inventario
                                          AND ip.sequencial_produto = x.sequencial_produto
     ORDER BY x.id_lote_entrada;
    RETURN v_ret;
END
$$;

-- Undoes one scan of this login: removes the rows it wrote while its count
-- is still released. Returns how many box rows went (0 when the scan wrote
-- none, or was undone already).
CREATE OR REPLACE FUNCTION pkg_estacao.desfaz(p_id_leitura uuid, p_id_inventario numeric, p_numero_contagem numeric)
    RETURNS integer
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    c        record;
    v_n      integer := 0;
    v_m      integer := 0;
    v_pallet numeric;
BEGIN
    SELECT * INTO c FROM pkg_estacao.abre_contagem(p_id_inventario, p_numero_contagem);
    SELECT cp.id_inventario_contagem_pallet INTO v_pallet
      FROM orvex_pcp.inventario_contagem_pallet cp
      JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario_endereco = cp.id_inventario_endereco
     WHERE cp.id_leitura_estacao = p_id_leitura AND ie.id_inventario = p_id_inventario
       AND cp.numero_contagem = p_numero_contagem AND cp.usuario_criacao = session_user;
    IF v_pallet IS NOT NULL THEN
        DELETE FROM orvex_pcp.inventario_contagem ic WHERE ic.id_inventario_contagem_pallet = v_pallet;
        GET DIAGNOSTICS v_n = ROW_COUNT;
        DELETE FROM orvex_pcp.inventario_contagem_pallet cp WHERE cp.id_inventario_contagem_pallet = v_pallet;
        RETURN v_n;
    END IF;
    DELETE FROM orvex_pcp.inventario_contagem ic
     USING orvex_pcp.inventario_produto ip
     WHERE ic.id_leitura_estacao = p_id_leitura AND ip.id_inventario_produto = ic.id_inventario_produto
       AND ip.id_inventario = p_id_inventario AND coalesce(ic.numero_contagem, 1) = p_numero_contagem
       AND ic.usuario_criacao = session_user;
    GET DIAGNOSTICS v_n = ROW_COUNT;
    DELETE FROM orvex_pcp.inventario_codbar r
     WHERE r.id_leitura_estacao = p_id_leitura AND r.id_inventario = p_id_inventario
       AND coalesce(r.numero_contagem, 1) = p_numero_contagem AND r.usuario_leitura = session_user;
    GET DIAGNOSTICS v_m = ROW_COUNT;
    RETURN v_n + v_m;
END
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA pkg_estacao FROM PUBLIC;
GRANT EXECUTE ON FUNCTION pkg_estacao.contagens_abertas(),
    pkg_estacao.registra_caixa(uuid, numeric, numeric, numeric, numeric, text, numeric, date, text),
    pkg_estacao.registra_pallet(uuid, numeric, numeric, numeric, numeric, text, text),
    pkg_estacao.desfaz(uuid, numeric, numeric) TO orvex_coletor;
-- A trigger's function is nobody's to call.
REVOKE EXECUTE ON FUNCTION orvex_pcp.tg_contagem_aberta() FROM PUBLIC, orvex_user;
