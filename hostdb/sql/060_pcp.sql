-- Production and stock: parameters, inventory operations and reasons,
-- pallets, lots (one per label/box), lot blocking history, costs.

CREATE TABLE orvex_pcp.parametros (
    codigo_empresa                numeric(4) PRIMARY KEY REFERENCES orvex_fis.empresa,
    -- 1: inventories compare the count with the stock of DATA_BASE_ESTOQUE
    utiliza_data_base_inventario  numeric(1) NOT NULL DEFAULT 0 CHECK (utiliza_data_base_inventario IN (0, 1))
);

CREATE TABLE orvex_pcp.setor_industria (
    id_setor_industria  numeric(12) PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    ativo               numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- Reasons for blocking ("B") and releasing ("D") lots.
CREATE TABLE orvex_pcp.motivo_bloqueio (
    id_motivo_bloqueio  numeric(12) PRIMARY KEY,
    descricao           varchar(60) NOT NULL,
    tipo                varchar(1)  NOT NULL CHECK (tipo IN ('B', 'D')),
    ativo               numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

-- Reasons of an inventory; tipo_operacao uses the header's codes
-- ("I" count, "R" stock return, "P" pallet correction, others write-off).
CREATE TABLE orvex_pcp.motivo_inventario (
    id_motivo_inventario  numeric(12) PRIMARY KEY,
    descricao             varchar(60) NOT NULL,
    tipo_operacao         varchar(1)  NOT NULL,
    ativo                 numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);
CREATE INDEX ix_motivo_inventario_tipo ON orvex_pcp.motivo_inventario (tipo_operacao, ativo);

-- Inventory operations: "C" count, "R" label return, "B" label write-off,
-- "P" pallet correction. numero_contagem is the number of counts foreseen.
-- Sector and both reasons are needed to block the lots of counted addresses;
-- id_endereco_almoxarifado is the operation's own address, never counted.
CREATE TABLE orvex_pcp.operacao_inventario (
    codigo_operacao             numeric(6)  PRIMARY KEY,
    descricao                   varchar(60) NOT NULL,
    tipo_operacao               varchar(1)  NOT NULL CHECK (tipo_operacao IN ('C', 'R', 'B', 'P')),
    ativo                       numeric(1)  NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    realizar_contagem_pallet    numeric(1)  NOT NULL DEFAULT 0 CHECK (realizar_contagem_pallet IN (0, 1)),
    realizar_contagem_endereco  numeric(1)  NOT NULL DEFAULT 0 CHECK (realizar_contagem_endereco IN (0, 1)),
    numero_contagem             numeric(3)  NOT NULL DEFAULT 1 CHECK (numero_contagem >= 1),
    id_setor_industria          numeric(12) REFERENCES orvex_pcp.setor_industria,
    id_motivo_bloqueio          numeric(12) REFERENCES orvex_pcp.motivo_bloqueio,
    id_motivo_desbloqueio       numeric(12) REFERENCES orvex_pcp.motivo_bloqueio,
    id_endereco_almoxarifado    numeric(12) REFERENCES orvex_mat.endereco_almoxarifado
);
CREATE INDEX ix_operacao_inventario_setor ON orvex_pcp.operacao_inventario (id_setor_industria);
CREATE INDEX ix_operacao_inventario_mot_bloq ON orvex_pcp.operacao_inventario (id_motivo_bloqueio);
CREATE INDEX ix_operacao_inventario_mot_desbloq ON orvex_pcp.operacao_inventario (id_motivo_desbloqueio);
CREATE INDEX ix_operacao_inventario_endereco ON orvex_pcp.operacao_inventario (id_endereco_almoxarifado);

CREATE SEQUENCE orvex_pcp.sq_pallet;

CREATE TABLE orvex_pcp.pallet (
    id_pallet                 numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_pallet'),
    codigo_almoxarifado       numeric(6)   NOT NULL REFERENCES orvex_mat.almoxarifado,
    id_endereco_almoxarifado  numeric(12)  REFERENCES orvex_mat.endereco_almoxarifado,
    data_criacao              timestamp(0) NOT NULL DEFAULT date_trunc('second', clock_timestamp())::timestamp,
    ativo                     numeric(1)   NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1)),
    -- target of the boxes' (pallet, storeroom) key
    CONSTRAINT uk_pallet_almox UNIQUE (id_pallet, codigo_almoxarifado)
);
CREATE INDEX ix_pallet_almoxarifado ON orvex_pcp.pallet (codigo_almoxarifado);
CREATE INDEX ix_pallet_endereco ON orvex_pcp.pallet (id_endereco_almoxarifado);

CREATE SEQUENCE orvex_pcp.sq_lote_entrada;

-- A lot: one labelled box in stock. numero_caixa is the label number. A lot is
-- in stock while cancelado = 0 and expedido = 0; bloqueado = 1 holds it.
CREATE TABLE orvex_pcp.lote_entrada (
    id_lote_entrada           numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_lote_entrada'),
    numero_caixa              numeric(14)   NOT NULL,
    sequencial_produto        numeric(12)   NOT NULL REFERENCES orvex_ven.produto,
    codigo_empresa            numeric(4)    NOT NULL REFERENCES orvex_fis.empresa,
    codigo_almoxarifado       numeric(6)    NOT NULL REFERENCES orvex_mat.almoxarifado,
    id_endereco_almoxarifado  numeric(12)   REFERENCES orvex_mat.endereco_almoxarifado,
    id_pallet                 numeric(12)   REFERENCES orvex_pcp.pallet,
    data_producao             date          NOT NULL,
    data_validade             date,
    data_etiqueta             timestamp(0)  NOT NULL,
    peso                      numeric(15,3) NOT NULL DEFAULT 0,
    quantidade                numeric(15,3) NOT NULL DEFAULT 1,
    cancelado                 numeric(1)    NOT NULL DEFAULT 0 CHECK (cancelado IN (0, 1)),
    expedido                  numeric(1)    NOT NULL DEFAULT 0 CHECK (expedido IN (0, 1)),
    bloqueado                 numeric(1)    NOT NULL DEFAULT 0 CHECK (bloqueado IN (0, 1)),
    data_expedicao            timestamp(0),
    data_cancelamento         timestamp(0),
    CONSTRAINT uk_lote_entrada_caixa UNIQUE (numero_caixa),
    -- A box's address and pallet are in the box's storeroom. Deferrable, so
    -- that moving a pallet with its boxes to another storeroom can be one
    -- transaction (SET CONSTRAINTS ... DEFERRED).
    CONSTRAINT fk_lote_entrada_endereco_almox FOREIGN KEY (id_endereco_almoxarifado, codigo_almoxarifado)
        REFERENCES orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado)
        DEFERRABLE INITIALLY IMMEDIATE,
    CONSTRAINT fk_lote_entrada_pallet_almox FOREIGN KEY (id_pallet, codigo_almoxarifado)
        REFERENCES orvex_pcp.pallet (id_pallet, codigo_almoxarifado)
        DEFERRABLE INITIALLY IMMEDIATE
)
-- Half of each page is left free: blocking, releasing or writing off every
-- box of a page in one transaction then writes each new row version beside
-- the old one without touching any index (flags are not indexed).
WITH (fillfactor = 50);
-- Every index here is paid by each box written with a new address, pallet or
-- product; hostdb/README.md says which statement or foreign key needs each.
CREATE INDEX ix_lote_entrada_produto ON orvex_pcp.lote_entrada (sequencial_produto, codigo_almoxarifado);
CREATE INDEX ix_lote_entrada_empresa ON orvex_pcp.lote_entrada (codigo_empresa);
CREATE INDEX ix_lote_entrada_endereco ON orvex_pcp.lote_entrada (id_endereco_almoxarifado, codigo_almoxarifado);
CREATE INDEX ix_lote_entrada_pallet ON orvex_pcp.lote_entrada (id_pallet, codigo_almoxarifado);
CREATE INDEX ix_lote_entrada_data_etiqueta ON orvex_pcp.lote_entrada (codigo_almoxarifado, data_etiqueta);

CREATE SEQUENCE orvex_pcp.sq_hist_bloqueio_lote_entrada;

CREATE TABLE orvex_pcp.hist_bloqueio_lote_entrada (
    id_hist_bloqueio_lote_entrada  numeric(12)  PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_hist_bloqueio_lote_entrada'),
    id_lote_entrada                numeric(12)  NOT NULL REFERENCES orvex_pcp.lote_entrada,
    id_setor_industria             numeric(12)  REFERENCES orvex_pcp.setor_industria,
    id_motivo_bloqueio             numeric(12)  REFERENCES orvex_pcp.motivo_bloqueio,
    bloqueado                      numeric(1)   NOT NULL CHECK (bloqueado IN (0, 1)),
    data_operacao                  timestamp(0) NOT NULL,
    usuario                        varchar(63)  NOT NULL
);
-- (box, row) finds a box's latest history row.
CREATE INDEX ix_hist_bloqueio_lote ON orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_hist_bloqueio_lote_entrada);
CREATE INDEX ix_hist_bloqueio_setor ON orvex_pcp.hist_bloqueio_lote_entrada (id_setor_industria);
CREATE INDEX ix_hist_bloqueio_motivo ON orvex_pcp.hist_bloqueio_lote_entrada (id_motivo_bloqueio);

-- Cost table ("Tabela Custo"): cost per product from a date on.
CREATE TABLE orvex_pcp.custo_produto (
    codigo_empresa      numeric(4)    NOT NULL REFERENCES orvex_fis.empresa,
    sequencial_produto  numeric(12)   NOT NULL REFERENCES orvex_ven.produto,
    data_vigencia       date          NOT NULL,
    custo_unitario      numeric(15,4) NOT NULL,
    PRIMARY KEY (codigo_empresa, sequencial_produto, data_vigencia)
);
CREATE INDEX ix_custo_produto_produto ON orvex_pcp.custo_produto (sequencial_produto);
