-- Physical inventory: header, items (addresses or products), counts written by
-- the counting and label-reading stations, count releases, the closing
-- comparison table and the stock postings of finished inventories.
--
-- Deleting a header takes its items along (only pending headers are deleted),
-- but never counts, label reads or count releases: a header that has them
-- cannot be deleted.

CREATE SEQUENCE orvex_pcp.sq_inventario;

-- SITUACAO: 0 pending, 1 counting started, 2 finished.
-- TIPO_OPERACAO: "I" count, "R" stock return, "P" pallet correction, other
-- letters stock write-off. CUSTO_MEDIO: 0 cost table, 1 previous average cost.
CREATE TABLE orvex_pcp.inventario (
    id_inventario         numeric(12)  PRIMARY KEY,
    data                  date         NOT NULL,
    codigo_almoxarifado   numeric(6)   NOT NULL REFERENCES orvex_mat.almoxarifado,
    situacao              numeric(1)   NOT NULL DEFAULT 0 CHECK (situacao IN (0, 1, 2)),
    data_inicio_contagem  timestamp(0),
    data_fim_contagem     timestamp(0),
    data_base_estoque     date,
    custo_medio           numeric(1)   NOT NULL DEFAULT 0 CHECK (custo_medio IN (0, 1)),
    tipo_operacao         varchar(1)   NOT NULL DEFAULT 'I',
    id_motivo_inventario  numeric(12)  REFERENCES orvex_pcp.motivo_inventario,
    codigo_operacao       numeric(6)   NOT NULL REFERENCES orvex_pcp.operacao_inventario
);
-- One open (not finished) inventory per storeroom, also between desktops.
CREATE UNIQUE INDEX uk_inventario_aberto_almox ON orvex_pcp.inventario (codigo_almoxarifado) WHERE situacao <> 2;
CREATE INDEX ix_inventario_almoxarifado ON orvex_pcp.inventario (codigo_almoxarifado, data, id_inventario);
CREATE INDEX ix_inventario_data ON orvex_pcp.inventario (data DESC, id_inventario DESC);
CREATE INDEX ix_inventario_motivo ON orvex_pcp.inventario (id_motivo_inventario);
CREATE INDEX ix_inventario_operacao ON orvex_pcp.inventario (codigo_operacao);

CREATE SEQUENCE orvex_pcp.sq_inventario_endereco;

-- Addresses of an inventory (address mode). The forms manage privado = 0 rows.
CREATE TABLE orvex_pcp.inventario_endereco (
    id_inventario_endereco    numeric(12) PRIMARY KEY,
    id_inventario             numeric(12) NOT NULL REFERENCES orvex_pcp.inventario ON DELETE CASCADE,
    codigo_almoxarifado       numeric(6)  NOT NULL REFERENCES orvex_mat.almoxarifado,
    id_endereco_almoxarifado  numeric(12) NOT NULL REFERENCES orvex_mat.endereco_almoxarifado,
    privado                   numeric(1)  NOT NULL DEFAULT 0 CHECK (privado IN (0, 1)),
    CONSTRAINT uk_inventario_endereco UNIQUE (id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
);
CREATE INDEX ix_inventario_endereco_almox ON orvex_pcp.inventario_endereco (codigo_almoxarifado);
CREATE INDEX ix_inventario_endereco_endereco ON orvex_pcp.inventario_endereco (id_endereco_almoxarifado);

CREATE SEQUENCE orvex_pcp.sq_inventario_produto;

-- Products of an inventory; every count refers to one of these rows.
-- atualizar: 1 = the label-based closing updates this product's stock.
CREATE TABLE orvex_pcp.inventario_produto (
    id_inventario_produto  numeric(12) PRIMARY KEY,
    id_inventario          numeric(12) NOT NULL REFERENCES orvex_pcp.inventario ON DELETE CASCADE,
    sequencial_produto     numeric(12) NOT NULL REFERENCES orvex_ven.produto,
    atualizar              numeric(1)  DEFAULT 0 CHECK (atualizar IN (0, 1)),
    CONSTRAINT uk_inventario_produto UNIQUE (id_inventario, sequencial_produto)
);
CREATE INDEX ix_inventario_produto_produto ON orvex_pcp.inventario_produto (sequencial_produto);

CREATE SEQUENCE orvex_pcp.sq_inventario_contagem_pallet;

-- A pallet counted at an inventory address in one count (counting stations).
CREATE TABLE orvex_pcp.inventario_contagem_pallet (
    id_inventario_contagem_pallet  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_contagem_pallet'),
    id_inventario_endereco         numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario_endereco,
    numero_contagem                numeric(3)    NOT NULL DEFAULT 1,
    id_pallet                      numeric(12)   REFERENCES orvex_pcp.pallet,
    volume                         numeric(15,3),
    peso                           numeric(15,3),
    data_producao                  date,
    data_validade                  date,
    data_criacao                   timestamp(0)  NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_criacao                varchar(63)   NOT NULL DEFAULT session_user,
    maquina_criacao                varchar(60)
);
CREATE INDEX ix_inv_contagem_pallet_endereco ON orvex_pcp.inventario_contagem_pallet (id_inventario_endereco, numero_contagem);
CREATE INDEX ix_inv_contagem_pallet_pallet ON orvex_pcp.inventario_contagem_pallet (id_pallet);

CREATE SEQUENCE orvex_pcp.sq_inventario_contagem;

-- One counted box (lot) in one count (counting stations). A null
-- numero_contagem reads as 1.
CREATE TABLE orvex_pcp.inventario_contagem (
    id_inventario_contagem         numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_contagem'),
    id_inventario_produto          numeric(12)  NOT NULL REFERENCES orvex_pcp.inventario_produto,
    id_lote_entrada                numeric(12)  REFERENCES orvex_pcp.lote_entrada,
    numero_contagem                numeric(3),
    id_endereco_almoxarifado       numeric(12)  REFERENCES orvex_mat.endereco_almoxarifado,
    id_pallet                      numeric(12)  REFERENCES orvex_pcp.pallet,
    id_inventario_contagem_pallet  numeric(12)  REFERENCES orvex_pcp.inventario_contagem_pallet,
    data_criacao                   timestamp(0) NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_criacao                varchar(63)  NOT NULL DEFAULT session_user,
    maquina_criacao                varchar(60),
    leitura                        varchar(100),
    id_lote_entrada_retorno        numeric(12)  REFERENCES orvex_pcp.lote_entrada
);
CREATE INDEX ix_inv_contagem_produto ON orvex_pcp.inventario_contagem (id_inventario_produto, numero_contagem);
CREATE INDEX ix_inv_contagem_lote ON orvex_pcp.inventario_contagem (id_lote_entrada);
CREATE INDEX ix_inv_contagem_endereco ON orvex_pcp.inventario_contagem (id_endereco_almoxarifado);
CREATE INDEX ix_inv_contagem_pallet ON orvex_pcp.inventario_contagem (id_pallet);
CREATE INDEX ix_inv_contagem_contagem_pallet ON orvex_pcp.inventario_contagem (id_inventario_contagem_pallet);
CREATE INDEX ix_inv_contagem_lote_retorno ON orvex_pcp.inventario_contagem (id_lote_entrada_retorno);

CREATE SEQUENCE orvex_pcp.sq_inventario_codbar;

-- One label barcode read (label-reading stations). sequencial_produto is null
-- when the code resolved to no product; a null numero_contagem reads as 1.
CREATE TABLE orvex_pcp.inventario_codbar (
    id_inventario_codbar  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_codbar'),
    id_inventario         numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario,
    codbar                varchar(100),
    sequencial_produto    numeric(12)   REFERENCES orvex_ven.produto,
    quantidade            numeric(15,3),
    peso                  numeric(15,3),
    numero_contagem       numeric(3),
    data_leitura          timestamp(0)  NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    usuario_leitura       varchar(63)   NOT NULL DEFAULT session_user,
    maquina_leitura       varchar(60),
    modo_leitura          varchar(20),
    atualizar             numeric(1)    DEFAULT 0 CHECK (atualizar IN (0, 1))
);
CREATE INDEX ix_inv_codbar_inventario ON orvex_pcp.inventario_codbar (id_inventario, numero_contagem);
CREATE INDEX ix_inv_codbar_produto ON orvex_pcp.inventario_codbar (sequencial_produto);

CREATE SEQUENCE orvex_pcp.sq_inventario_ocorrencias;

-- Incidents raised while counting (counting stations); they go with their
-- product row.
CREATE TABLE orvex_pcp.inventario_ocorrencias (
    id_inventario_ocorrencias      numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_inventario_ocorrencias'),
    id_inventario_produto          numeric(12)  NOT NULL REFERENCES orvex_pcp.inventario_produto ON DELETE CASCADE,
    id_inventario_contagem_pallet  numeric(12)  REFERENCES orvex_pcp.inventario_contagem_pallet,
    numero_contagem                numeric(3),
    numero_caixa                   numeric(14),
    ocorrencia                     varchar(100),
    mensagem_alerta                varchar(500),
    usuario_leitura                varchar(63),
    data_hora_leitura              timestamp(0),
    maquina_leitura                varchar(60)
);
CREATE INDEX ix_inv_ocorrencias_produto ON orvex_pcp.inventario_ocorrencias (id_inventario_produto);
CREATE INDEX ix_inv_ocorrencias_contagem_pallet ON orvex_pcp.inventario_ocorrencias (id_inventario_contagem_pallet, numero_contagem);

-- The sequence name is cut at 30 characters like the key column's.
CREATE SEQUENCE orvex_pcp.sq_controle_contagem_inventari;

-- Counts released for counting; count 1 is released when counting starts.
CREATE TABLE orvex_pcp.controle_contagem_inventario (
    id_controle_contagem_inventari  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_controle_contagem_inventari'),
    id_inventario                   numeric(12)  NOT NULL REFERENCES orvex_pcp.inventario,
    numero_contagem_liberada        numeric(3)   NOT NULL CHECK (numero_contagem_liberada >= 1),
    data_liberacao                  timestamp(0),
    usuario_liberacao               varchar(63),
    reenderecar                     numeric(1)   NOT NULL DEFAULT 0 CHECK (reenderecar IN (0, 1)),
    CONSTRAINT uk_controle_contagem_inventario UNIQUE (id_inventario, numero_contagem_liberada)
);

CREATE SEQUENCE orvex_pcp.sq_temp_contagem_endereco_pallet;

-- Closing comparison of one inventory and count: one row per stock item or
-- counted item, refilled by pkg_inventario.gera_temp_contagem_endereco.
-- A derived table refilled in bulk, so it carries no foreign keys besides its
-- inventory.
CREATE TABLE orvex_pcp.temp_contagem_endereco_pallet (
    id_temp_contagem_endereco_pallet  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_temp_contagem_endereco_pallet'),
    id_inventario                     numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario ON DELETE CASCADE,
    numero_contagem                   numeric(3),
    id_inventario_produto             numeric(12),
    sequencial_produto                numeric(12),
    codigo_almoxarifado               numeric(6),
    id_lote_entrada                   numeric(12),
    id_end_almoxarifado_estoque       numeric(12),
    id_camara_estoque                 numeric(12),
    id_pallet_estoque                 numeric(12),
    volume_estoque                    numeric(15,3),
    peso_estoque                      numeric(15,3),
    id_end_almoxarifado_contagem      numeric(12),
    id_camara_contagem                numeric(12),
    id_pallet_contagem                numeric(12),
    volume_contagem                   numeric(15,3),
    peso_contagem                     numeric(15,3),
    id_inventario_contagem_pallet     numeric(12),
    volume_contagem_pallet            numeric(15,3),
    peso_contagem_pallet              numeric(15,3),
    data_criacao                      timestamp(0),
    usuario_criacao                   varchar(63),
    data_producao                     date,
    data_validade                     date,
    data_producao_contagem_pallet     date,
    data_validade_contagem_pallet     date,
    realizar_contagem_pallet          numeric(1),
    realizar_contagem_endereco        numeric(1),
    atualizar_conforme_contagem       numeric(1)    NOT NULL DEFAULT 0,
    reenderecar                       numeric(1)    NOT NULL DEFAULT 0,
    -- the storeroom of the place the count named when it is not the
    -- inventory's (a critique: neither finalization nor re-addressing
    -- follows such a count)
    codigo_almoxarifado_contagem      numeric(6)
);
CREATE INDEX ix_temp_contagem_inventario ON orvex_pcp.temp_contagem_endereco_pallet (id_inventario, numero_contagem);
CREATE INDEX ix_temp_contagem_produto ON orvex_pcp.temp_contagem_endereco_pallet (id_inventario, sequencial_produto);
CREATE INDEX ix_temp_contagem_lote ON orvex_pcp.temp_contagem_endereco_pallet (id_lote_entrada);

CREATE SEQUENCE orvex_pcp.sq_lancamento_estoque;

-- Stock postings. Finishing an inventory posts its adjustments here
-- (id_inventario set); undoing the finish deletes them.
-- tipo_lancamento: "E" entry, "S" exit.
CREATE TABLE orvex_pcp.lancamento_estoque (
    id_lancamento_estoque  numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_lancamento_estoque'),
    codigo_empresa         numeric(4)    NOT NULL REFERENCES orvex_fis.empresa,
    codigo_almoxarifado    numeric(6)    NOT NULL REFERENCES orvex_mat.almoxarifado,
    sequencial_produto     numeric(12)   NOT NULL REFERENCES orvex_ven.produto,
    id_lote_entrada        numeric(12)   REFERENCES orvex_pcp.lote_entrada,
    id_inventario          numeric(12)   REFERENCES orvex_pcp.inventario,
    numero_contagem        numeric(3),
    data_lancamento        timestamp(0)  NOT NULL,
    tipo_lancamento        varchar(1)    NOT NULL CHECK (tipo_lancamento IN ('E', 'S')),
    quantidade             numeric(15,3) NOT NULL DEFAULT 0,
    peso                   numeric(15,3) NOT NULL DEFAULT 0,
    custo_unitario         numeric(15,4),
    historico              varchar(200),
    usuario                varchar(63)   NOT NULL DEFAULT session_user
);
CREATE INDEX ix_lancamento_estoque_empresa ON orvex_pcp.lancamento_estoque (codigo_empresa);
CREATE INDEX ix_lancamento_estoque_almox ON orvex_pcp.lancamento_estoque (codigo_almoxarifado, sequencial_produto, data_lancamento);
CREATE INDEX ix_lancamento_estoque_produto ON orvex_pcp.lancamento_estoque (sequencial_produto);
CREATE INDEX ix_lancamento_estoque_lote ON orvex_pcp.lancamento_estoque (id_lote_entrada);
CREATE INDEX ix_lancamento_estoque_inventario ON orvex_pcp.lancamento_estoque (id_inventario);
