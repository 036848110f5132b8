-- Version 2: the counting station for scanners. Every scan gets an id at the station
-- (a UUID) which the row it wrote keeps under a unique key, so a scan sent
-- twice (the answer lost, the journal sent again) is stored once. A box
-- scanned singly keeps it on its count or read row; a pallet scan keeps it on
-- its pallet total, whose box rows follow the total. The raw scan is kept as
-- read: inventario_contagem.leitura, inventario_codbar.leitura (codbar holds
-- the box's label number, which the label-read finish matches).
ALTER TABLE orvex_pcp.inventario_contagem ADD COLUMN id_leitura_estacao uuid;
ALTER TABLE orvex_pcp.inventario_contagem_pallet ADD COLUMN id_leitura_estacao uuid;
ALTER TABLE orvex_pcp.inventario_codbar ADD COLUMN id_leitura_estacao uuid, ADD COLUMN leitura varchar(100);
CREATE UNIQUE INDEX uk_inv_contagem_leitura_estacao ON orvex_pcp.inventario_contagem (id_leitura_estacao);
CREATE UNIQUE INDEX uk_inv_contagem_pallet_leitura_estacao ON orvex_pcp.inventario_contagem_pallet (id_leitura_estacao);
CREATE UNIQUE INDEX uk_inv_codbar_leitura_estacao ON orvex_pcp.inventario_codbar (id_leitura_estacao);
-- Looking up whether a box was already counted in a count.
CREATE INDEX ix_inv_codbar_codbar ON orvex_pcp.inventario_codbar (id_inventario, codbar);

-- The station's routines (hostdb/sql/200_estacao.sql) and what they answer.
CREATE SCHEMA pkg_estacao;

-- What one scan did, for the station's feedback. resultado:
--   'CONTADA'          counted where it was kept
--   'OUTRO_ENDERECO'   counted here, kept at another address of the inventory
--   'FORA_ESTOQUE'     counted here, not in the stock this inventory compares
--                      (another storeroom, another address, shipped, written off)
--   'JA_CONTADA'       already in this count: no second row
--   'DESCONHECIDA'     no box or pallet with that number
--   'OUTRA_EMPRESA'    a box or pallet of another company: refused
--   'PRODUTO_FORA'     counting by product, a product the inventory does not count: refused
--   'PALLET_VAZIO'     a pallet with no live box
-- repetida: the scan id was already stored (sent twice): nothing written now.
CREATE TYPE pkg_estacao.retorno AS (
    resultado         text,
    repetida          boolean,
    numero_caixa      numeric,
    id_pallet         numeric,
    codigo_produto    text,
    produto           text,
    caixas            integer,
    peso              numeric,
    peso_estoque      numeric,
    data_validade     date,
    vencida           boolean,
    endereco_estoque  text,
    quando            timestamp,
    maquina           text
);
