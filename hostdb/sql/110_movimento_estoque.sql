-- Stock movements: every change the inventory routines make to a box
-- (orvex_pcp.lote_entrada), with the box's values before and after, so that
-- a finalization can be reversed exactly and audited; and the record of each
-- inventory whose stock a finalization adjusted.

CREATE SEQUENCE orvex_pcp.sq_movimento_estoque;

-- One row per finalized inventory. Its presence, not the header's SITUACAO
-- (which the caller writes in the same transaction just before), says that
-- the stock has been adjusted; an adjustment that changed no box still has it.
-- tipo_ajuste: "C" by the counts of boxes, "E" by label reads.
CREATE TABLE orvex_pcp.ajuste_estoque_inventario (
    id_inventario    numeric(12)  PRIMARY KEY REFERENCES orvex_pcp.inventario,
    numero_contagem  numeric(3)   NOT NULL,
    tipo_ajuste      varchar(1)   NOT NULL CHECK (tipo_ajuste IN ('C', 'E')),
    data_ajuste      timestamp(0) NOT NULL,
    usuario          varchar(63)  NOT NULL DEFAULT session_user,
    -- the inventory's date and storeroom when it was finalized: the undo's
    -- "later inventory" rule is judged on them, not on the editable header
    data_inventario      date,
    codigo_almoxarifado  numeric(6)
);
CREATE INDEX ix_ajuste_estoque_almox ON orvex_pcp.ajuste_estoque_inventario (codigo_almoxarifado, data_ajuste);

-- One row per box changed by one routine call.
-- origem: "F" the finalization of the inventory (undone as a whole),
--         "R" re-addressing when a count is released.
-- tipo_movimento (the main change): "B" written off, "R" returned to stock,
--         "M" moved to another address or pallet, "P" weight corrected,
--         "D" released from the inventory's blocking only.
-- The _antes/_depois pairs hold every column of the box the routines change.
-- A release from blocking also wrote id_hist_bloqueio_lote_entrada.
CREATE TABLE orvex_pcp.movimento_estoque (
    id_movimento_estoque           numeric(12)   PRIMARY KEY DEFAULT nextval('orvex_pcp.sq_movimento_estoque'),
    id_inventario                  numeric(12)   NOT NULL REFERENCES orvex_pcp.inventario,
    numero_contagem                numeric(3)    NOT NULL,
    origem                         varchar(1)    NOT NULL CHECK (origem IN ('F', 'R')),
    id_lote_entrada                numeric(12)   NOT NULL REFERENCES orvex_pcp.lote_entrada,
    tipo_movimento                 varchar(1)    NOT NULL CHECK (tipo_movimento IN ('B', 'R', 'M', 'P', 'D')),
    codigo_empresa_antes           numeric(4)    NOT NULL,
    codigo_empresa_depois          numeric(4)    NOT NULL,
    codigo_almoxarifado_antes      numeric(6)    NOT NULL,
    codigo_almoxarifado_depois     numeric(6)    NOT NULL,
    id_endereco_almoxarifado_antes numeric(12),
    id_endereco_almoxarifado_depois numeric(12),
    id_pallet_antes                numeric(12),
    id_pallet_depois               numeric(12),
    peso_antes                     numeric(15,3) NOT NULL,
    peso_depois                    numeric(15,3) NOT NULL,
    cancelado_antes                numeric(1)    NOT NULL,
    cancelado_depois               numeric(1)    NOT NULL,
    expedido_antes                 numeric(1)    NOT NULL,
    expedido_depois                numeric(1)    NOT NULL,
    bloqueado_antes                numeric(1)    NOT NULL,
    bloqueado_depois               numeric(1)    NOT NULL,
    data_cancelamento_antes        timestamp(0),
    data_cancelamento_depois       timestamp(0),
    data_expedicao_antes           timestamp(0),
    data_expedicao_depois          timestamp(0),
    id_hist_bloqueio_lote_entrada  numeric(12)   REFERENCES orvex_pcp.hist_bloqueio_lote_entrada,
    data_movimento                 timestamp(0)  NOT NULL,
    usuario                        varchar(63)   NOT NULL DEFAULT session_user
);
CREATE INDEX ix_movimento_estoque_inventario ON orvex_pcp.movimento_estoque (id_inventario, origem);
CREATE INDEX ix_movimento_estoque_lote ON orvex_pcp.movimento_estoque (id_lote_entrada, data_movimento);
CREATE INDEX ix_movimento_estoque_data ON orvex_pcp.movimento_estoque (data_movimento);
CREATE INDEX ix_movimento_estoque_hist ON orvex_pcp.movimento_estoque (id_hist_bloqueio_lote_entrada);

-- The inventory whose routines wrote a blocking history row (null for any
-- other blocking, quality control's say). A box is held by an inventory while
-- its latest history row is that inventory's block; only that hold is the
-- inventory's to lift.
ALTER TABLE orvex_pcp.hist_bloqueio_lote_entrada
    ADD COLUMN id_inventario numeric(12) REFERENCES orvex_pcp.inventario ON DELETE SET NULL;
CREATE INDEX ix_hist_bloqueio_inventario ON orvex_pcp.hist_bloqueio_lote_entrada (id_inventario);

COMMENT ON TABLE orvex_pcp.movimento_estoque IS
    'Changes the inventory routines made to boxes, with before and after values; undoing a finalization restores the before values and removes its rows';

-- Finding a box by the label number read (inventario_codbar.codbar) goes
-- through uk_lote_entrada_caixa; finding the live boxes of a pallet through
-- ix_lote_entrada_pallet.
