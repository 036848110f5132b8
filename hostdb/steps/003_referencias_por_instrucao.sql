-- Version 3: the references of the blocking history, the stock movements and
-- the closing comparison's rows are checked once per statement instead of
-- once per row. A whole-storeroom
-- block, release or finish writes a million history and movement rows; a
-- foreign key checks each of them alone (one index probe and lock per row and
-- reference, seven references), a statement-level check all the new rows of
-- a statement in one join per reference (hostdb/README.md, "Stock at scale").
-- The comparison is refilled whole at every opening of a closing screen: a
-- million rows naming one inventory.
--
-- This table lists the references so checked: the same names, columns and
-- actions as the foreign keys they replace. The checks themselves and the
-- dropping of those foreign keys are in hostdb/sql/146_referencias.sql,
-- applied in one transaction, so the tables are never left unchecked.
CREATE TABLE orvex.referencia_por_instrucao (
    restricao    name PRIMARY KEY,
    esquema      name NOT NULL,
    tabela       name NOT NULL,
    coluna       name NOT NULL,
    esquema_ref  name NOT NULL,
    tabela_ref   name NOT NULL,
    coluna_ref   name NOT NULL,
    -- what deleting a referenced row does: 'R' refused, 'N' sets the column to
    -- null, 'C' deletes the referencing rows
    ao_excluir   varchar(1) NOT NULL CHECK (ao_excluir IN ('R', 'N', 'C'))
);

INSERT INTO orvex.referencia_por_instrucao VALUES
    ('hist_bloqueio_lote_entrada_id_lote_entrada_fkey', 'orvex_pcp', 'hist_bloqueio_lote_entrada', 'id_lote_entrada',
     'orvex_pcp', 'lote_entrada', 'id_lote_entrada', 'R'),
    ('hist_bloqueio_lote_entrada_id_setor_industria_fkey', 'orvex_pcp', 'hist_bloqueio_lote_entrada', 'id_setor_industria',
     'orvex_pcp', 'setor_industria', 'id_setor_industria', 'R'),
    ('hist_bloqueio_lote_entrada_id_motivo_bloqueio_fkey', 'orvex_pcp', 'hist_bloqueio_lote_entrada', 'id_motivo_bloqueio',
     'orvex_pcp', 'motivo_bloqueio', 'id_motivo_bloqueio', 'R'),
    ('hist_bloqueio_lote_entrada_id_inventario_fkey', 'orvex_pcp', 'hist_bloqueio_lote_entrada', 'id_inventario',
     'orvex_pcp', 'inventario', 'id_inventario', 'N'),
    ('movimento_estoque_id_inventario_fkey', 'orvex_pcp', 'movimento_estoque', 'id_inventario',
     'orvex_pcp', 'inventario', 'id_inventario', 'R'),
    ('movimento_estoque_id_lote_entrada_fkey', 'orvex_pcp', 'movimento_estoque', 'id_lote_entrada',
     'orvex_pcp', 'lote_entrada', 'id_lote_entrada', 'R'),
    ('movimento_estoque_id_hist_bloqueio_lote_entrada_fkey', 'orvex_pcp', 'movimento_estoque',
     'id_hist_bloqueio_lote_entrada', 'orvex_pcp', 'hist_bloqueio_lote_entrada', 'id_hist_bloqueio_lote_entrada', 'R'),
    ('temp_contagem_endereco_pallet_id_inventario_fkey', 'orvex_pcp', 'temp_contagem_endereco_pallet', 'id_inventario',
     'orvex_pcp', 'inventario', 'id_inventario', 'C');

COMMENT ON TABLE orvex.referencia_por_instrucao IS
    'References checked once per statement (hostdb/sql/146_referencias.sql) in place of row-by-row foreign keys';

-- Blocking chooses its boxes once with the row version each was read in
-- (hostdb/sql/152_pkg_inventario_bloqueio.sql): a new result type.
-- (A fresh install reaches this step before the routines exist.)
DROP FUNCTION IF EXISTS pkg_inventario.caixas_bloqueio(numeric, numeric, numeric, numeric);
