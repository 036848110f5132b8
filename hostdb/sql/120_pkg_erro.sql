-- pkg_erro.mensagem_erro: the user's text for a raw database message.
--
-- Table-driven. A raw message is matched against the server's message
-- patterns (padrao_mensagem); a violated constraint is looked up in
-- mensagem_restricao, else a short sentence is built from the business names
-- of its tables and columns (descricao_tabela, descricao_coluna). Anything
-- else, our own routines' messages included, passes unchanged.

-- Server message patterns (lc_messages C). The groups capture the names.
-- tipo: U unique, F foreign key on the referencing side (value not found),
--       R foreign key on the referenced side (row still in use),
--       N not-null, C check.
CREATE TABLE pkg_erro.padrao_mensagem (
    id_padrao_mensagem  numeric(4)   PRIMARY KEY,
    tipo                varchar(1)   NOT NULL CHECK (tipo IN ('U', 'F', 'R', 'N', 'C')),
    expressao           varchar(500) NOT NULL,
    grupo_restricao     numeric(1),
    grupo_tabela        numeric(1),
    grupo_coluna        numeric(1),
    grupo_tabela_ref    numeric(1)
);

INSERT INTO pkg_erro.padrao_mensagem VALUES
    (1, 'U', 'duplicate key value violates unique constraint "([^"]+)"', 1, NULL, NULL, NULL),
    (2, 'F', 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"', 2, 1, NULL, NULL),
    (3, 'R', 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"', 2, 1, NULL, 3),
    (4, 'N', 'null value in column "([^"]+)" of relation "([^"]+)" violates not-null constraint', NULL, 2, 1, NULL),
    (5, 'C', 'new row for relation "([^"]+)" violates check constraint "([^"]+)"', 2, 1, NULL, NULL);

-- Business names of the tables: singular and plural, lower case.
CREATE TABLE pkg_erro.descricao_tabela (
    tabela     varchar(63)  PRIMARY KEY,
    singular   varchar(100) NOT NULL,
    plural     varchar(100) NOT NULL
);

INSERT INTO pkg_erro.descricao_tabela VALUES
    ('permissao_usuario',               'permissão do usuário',              'permissões de usuários'),
    ('permissao_empresa_usuario',       'permissão de empresa do usuário',   'permissões de empresas dos usuários'),
    ('empresa',                         'empresa',                           'empresas'),
    ('verificacao_contabil',            'verificação contábil',              'verificações contábeis'),
    ('unidade_medida',                  'unidade de medida',                 'unidades de medida'),
    ('material',                        'material',                          'materiais'),
    ('almoxarifado',                    'almoxarifado',                      'almoxarifados'),
    ('camara',                          'câmara',                            'câmaras'),
    ('endereco_almoxarifado',           'endereço do almoxarifado',          'endereços dos almoxarifados'),
    ('produto',                         'produto',                           'produtos'),
    ('produto_ean',                     'código EAN do produto',             'códigos EAN dos produtos'),
    ('parametros',                      'parâmetro da empresa',              'parâmetros das empresas'),
    ('setor_industria',                 'setor da indústria',                'setores da indústria'),
    ('motivo_bloqueio',                 'motivo de bloqueio',                'motivos de bloqueio'),
    ('motivo_inventario',               'motivo de inventário',              'motivos de inventário'),
    ('operacao_inventario',             'operação de inventário',            'operações de inventário'),
    ('pallet',                          'pallet',                            'pallets'),
    ('lote_entrada',                    'caixa',                             'caixas'),
    ('hist_bloqueio_lote_entrada',      'histórico de bloqueio da caixa',    'históricos de bloqueio das caixas'),
    ('custo_produto',                   'custo do produto',                  'custos dos produtos'),
    ('inventario',                      'inventário',                        'inventários'),
    ('inventario_endereco',             'endereço do inventário',            'endereços do inventário'),
    ('inventario_produto',              'produto do inventário',             'produtos do inventário'),
    ('inventario_contagem_pallet',      'contagem de pallet do inventário',  'contagens de pallets do inventário'),
    ('inventario_contagem',             'contagem do inventário',            'contagens do inventário'),
    ('inventario_codbar',               'leitura de etiqueta do inventário', 'leituras de etiquetas do inventário'),
    ('inventario_ocorrencias',          'ocorrência do inventário',          'ocorrências do inventário'),
    ('controle_contagem_inventario',    'liberação de contagem do inventário', 'liberações de contagem do inventário'),
    ('temp_contagem_endereco_pallet',   'comparação de contagem do inventário', 'comparações de contagem do inventário'),
    ('lancamento_estoque',              'lançamento de estoque',             'lançamentos de estoque'),
    ('ajuste_estoque_inventario',       'ajuste de estoque do inventário',   'ajustes de estoque dos inventários'),
    ('movimento_estoque',               'movimento de estoque',              'movimentos de estoque'),
    ('integracao_api',                  'API de integração',                 'APIs de integração'),
    ('integracao_recurso',              'recurso de integração',             'recursos de integração'),
    ('integracao_log',                  'registro de integração',            'registros de integração');

-- Business names of columns, with their article ("a operação"), for the
-- not-null and check sentences. A column missing here is named as it is.
CREATE TABLE pkg_erro.descricao_coluna (
    tabela     varchar(63)  NOT NULL,
    coluna     varchar(63)  NOT NULL,
    descricao  varchar(100) NOT NULL,
    PRIMARY KEY (tabela, coluna)
);

INSERT INTO pkg_erro.descricao_coluna VALUES
    ('inventario', 'id_inventario',            'o código do inventário'),
    ('inventario', 'data',                     'a data do inventário'),
    ('inventario', 'codigo_almoxarifado',      'o almoxarifado'),
    ('inventario', 'situacao',                 'a situação'),
    ('inventario', 'custo_medio',              'a origem do custo'),
    ('inventario', 'tipo_operacao',            'o tipo de operação'),
    ('inventario', 'codigo_operacao',          'a operação'),
    ('inventario_endereco', 'id_inventario',   'o inventário'),
    ('inventario_endereco', 'codigo_almoxarifado', 'o almoxarifado'),
    ('inventario_endereco', 'id_endereco_almoxarifado', 'o endereço'),
    ('inventario_endereco', 'privado',         'a marca de endereço privado'),
    ('inventario_produto', 'id_inventario',    'o inventário'),
    ('inventario_produto', 'sequencial_produto', 'o produto'),
    ('inventario_produto', 'atualizar',        'a marca de atualizar'),
    ('inventario_contagem', 'id_inventario_produto', 'o produto do inventário'),
    ('inventario_contagem_pallet', 'id_inventario_endereco', 'o endereço do inventário'),
    ('inventario_codbar', 'id_inventario',     'o inventário'),
    ('inventario_codbar', 'atualizar',         'a marca de atualizar'),
    ('controle_contagem_inventario', 'id_inventario', 'o inventário'),
    ('controle_contagem_inventario', 'numero_contagem_liberada', 'o número da contagem'),
    ('controle_contagem_inventario', 'reenderecar', 'a marca de reendereçar'),
    ('operacao_inventario', 'descricao',       'a descrição'),
    ('operacao_inventario', 'tipo_operacao',   'o tipo de operação'),
    ('operacao_inventario', 'numero_contagem', 'o número de contagens'),
    ('operacao_inventario', 'realizar_contagem_pallet', 'a marca de contagem por pallet'),
    ('operacao_inventario', 'realizar_contagem_endereco', 'a marca de contagem por endereço'),
    ('operacao_inventario', 'ativo',           'a situação (ativo)'),
    ('motivo_inventario', 'descricao',         'a descrição'),
    ('motivo_inventario', 'tipo_operacao',     'o tipo de operação'),
    ('motivo_bloqueio', 'tipo',                'o tipo (bloqueio ou desbloqueio)'),
    ('lote_entrada', 'numero_caixa',           'o número da etiqueta'),
    ('lote_entrada', 'sequencial_produto',     'o produto'),
    ('lote_entrada', 'codigo_almoxarifado',    'o almoxarifado'),
    ('lote_entrada', 'cancelado',              'a marca de cancelada'),
    ('lote_entrada', 'expedido',               'a marca de expedida'),
    ('lote_entrada', 'bloqueado',              'a marca de bloqueada'),
    ('endereco_almoxarifado', 'busca',         'o código do endereço'),
    ('endereco_almoxarifado', 'descricao',     'a descrição do endereço'),
    ('endereco_almoxarifado', 'id_camara',     'a câmara'),
    ('camara', 'descricao',                    'a descrição da câmara'),
    ('produto', 'codigo_produto',              'o código do produto'),
    ('produto', 'descricao',                   'a descrição do produto'),
    ('produto', 'codigo_unidade_medida',       'a unidade de medida'),
    ('produto', 'codigo_material',             'o material'),
    ('almoxarifado', 'nome',                   'o nome do almoxarifado'),
    ('almoxarifado', 'codigo_empresa',         'a empresa'),
    ('lancamento_estoque', 'tipo_lancamento',  'o tipo de lançamento');

-- Messages of named constraints. tipo: V the row violates the constraint
-- (unique, check, or a referenced value that does not exist), R the row is
-- still referenced by the constraint's table (delete or key change refused),
-- N a not-null column, named tabela.coluna.
CREATE TABLE pkg_erro.mensagem_restricao (
    restricao  varchar(130) NOT NULL,
    tipo       varchar(1)   NOT NULL CHECK (tipo IN ('V', 'R', 'N')),
    mensagem   varchar(500) NOT NULL,
    PRIMARY KEY (restricao, tipo)
);

INSERT INTO pkg_erro.mensagem_restricao VALUES
    -- the register shows the same text for this rule (one open inventory per storeroom)
    ('uk_inventario_aberto_almox', 'V', 'Não é possível incluir um novo registro. Existem inventários pendentes'),
    ('uk_inventario_produto', 'V', 'Produto já incluído no inventário.'),
    ('uk_inventario_endereco', 'V', 'Endereço já incluído no inventário.'),
    ('uk_controle_contagem_inventario', 'V', 'Esta contagem já foi liberada para o inventário.'),
    ('uk_lote_entrada_caixa', 'V', 'Já existe uma caixa com este número de etiqueta.'),
    ('uk_produto_codigo', 'V', 'Já existe um produto com este código.'),
    ('uk_camara_codigo', 'V', 'Já existe uma câmara com este código.'),
    ('uk_endereco_almoxarifado_busca', 'V', 'Já existe um endereço com este código no almoxarifado.'),
    ('uk_integracao_api_nome', 'V', 'Já existe uma API de integração com este nome.'),
    ('uk_integracao_recurso_nome', 'V', 'Já existe um recurso com este nome na API de integração.'),
    ('inventario_pkey', 'V', 'Já existe um inventário com este código.'),
    ('ajuste_estoque_inventario_pkey', 'V', 'O estoque deste inventário já foi ajustado pela finalização.'),
    ('inventario_codigo_almoxarifado_fkey', 'V', 'Almoxarifado não cadastrado ou inativo no Sistema!'),
    ('inventario_codigo_operacao_fkey', 'V', 'Operação não cadastrada no Sistema!'),
    ('inventario_id_motivo_inventario_fkey', 'V', 'Motivo Inventário não cadastrado no Sistema!'),
    ('inventario_endereco_id_endereco_almoxarifado_fkey', 'V', 'Endereço inválido ou não cadastrado.'),
    ('inventario_produto_sequencial_produto_fkey', 'V', 'Produto não cadastrado.'),
    ('inventario_endereco_id_inventario_fkey', 'V', 'Inventário não cadastrado; grave o inventário antes de incluir endereços.'),
    ('inventario_produto_id_inventario_fkey', 'V', 'Inventário não cadastrado; grave o inventário antes de incluir produtos.'),
    ('inventario_contagem_id_inventario_produto_fkey', 'R', 'Não é possível excluir o produto do inventário pois já existe contagem realizada do mesmo.'),
    ('inventario_contagem_pallet_id_inventario_endereco_fkey', 'R', 'Não é possível excluir o endereço do inventário pois já existe contagem de pallet realizada nele.'),
    ('inventario_codbar_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem leituras de etiquetas realizadas.'),
    ('controle_contagem_inventario_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem contagens liberadas.'),
    ('ajuste_estoque_inventario_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois o estoque já foi ajustado por ele.'),
    ('movimento_estoque_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem movimentos de estoque dele.'),
    ('lancamento_estoque_id_inventario_fkey', 'R', 'Não é possível excluir o inventário pois existem lançamentos de estoque dele.'),
    ('controle_contagem_inventario_numero_contagem_liberada_check', 'V', 'O número da contagem liberada deve ser 1 ou maior.'),
    ('ck_camara_par_camara', 'V', 'Câmara: informe a posição e o tamanho da câmara juntos, ambos maiores que zero.'),
    ('ck_camara_par_rua', 'V', 'Câmara: informe a posição e o tamanho da rua juntos, ambos maiores que zero.'),
    ('ck_camara_par_coluna', 'V', 'Câmara: informe a posição e o tamanho da coluna juntos, ambos maiores que zero.'),
    ('ck_camara_par_nivel', 'V', 'Câmara: informe a posição e o tamanho do nível juntos, ambos maiores que zero.'),
    ('ck_camara_par_apto', 'V', 'Câmara: informe a posição e o tamanho do apartamento juntos, ambos maiores que zero.'),
    ('inventario.codigo_operacao', 'N', 'Atenção! É Necessário informar a Operação para inventário! '),
    ('inventario.codigo_almoxarifado', 'N', 'Informe o almoxarifado do inventário.');

-- First letter in upper case.
CREATE FUNCTION pkg_erro.frase(p_texto text) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT upper(left(p_texto, 1)) || substr(p_texto, 2);
$$;

-- The table a constraint or unique index of our schemas belongs to.
CREATE FUNCTION pkg_erro.tabela_da_restricao(p_nome text) RETURNS text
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
CREATE FUNCTION pkg_erro.texto_restricao(p_tipo text, p_restricao text, p_tabela text, p_coluna text,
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
CREATE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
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
CREATE FUNCTION pkg_erro.mensagem_erro(p_mensagem text, p_sqlstate text, p_restricao text, p_tabela text,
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
