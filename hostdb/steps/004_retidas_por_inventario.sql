-- Version 4: the boxes an inventory holds are found from the history rows
-- written since its first block, not by one probe per box.
-- The inventory's history rows by inventory and row: its first block is one
-- descent of the index, the start of the rows that can have come after it
-- (hostdb/sql/152_pkg_inventario_bloqueio.sql, caixas_retidas).
CREATE INDEX ix_hist_bloqueio_inventario_linha
    ON orvex_pcp.hist_bloqueio_lote_entrada (id_inventario, id_hist_bloqueio_lote_entrada);
DROP INDEX orvex_pcp.ix_hist_bloqueio_inventario;
ALTER INDEX orvex_pcp.ix_hist_bloqueio_inventario_linha RENAME TO ix_hist_bloqueio_inventario;

-- Both take the first block's row now, and the held boxes come with their
-- row version and address (a new result type).
-- (A fresh install reaches this step before the routines exist.)
DROP FUNCTION IF EXISTS pkg_inventario.caixas_retidas(numeric);
DROP FUNCTION IF EXISTS pkg_inventario.caixas_bloqueio(numeric, numeric, numeric, numeric);
