-- The counting and label-reading stations of the plant log in with a role of
-- their own: they read what the users read and write only their rows (box
-- counts, pallet totals, label reads, incidents) and the product rows of an
-- address inventory that a count needs. Desktop users cannot write these.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'orvex_coletor') THEN
        CREATE ROLE orvex_coletor NOLOGIN;
    END IF;
END
$$;

GRANT orvex_user TO orvex_coletor;
GRANT INSERT ON orvex_pcp.inventario_contagem, orvex_pcp.inventario_contagem_pallet, orvex_pcp.inventario_codbar,
                orvex_pcp.inventario_ocorrencias TO orvex_coletor;
GRANT USAGE ON SEQUENCE orvex_pcp.sq_inventario_contagem, orvex_pcp.sq_inventario_contagem_pallet,
                        orvex_pcp.sq_inventario_codbar, orvex_pcp.sq_inventario_ocorrencias TO orvex_coletor;
-- The stock an inventory compares with: what a station counts.
GRANT EXECUTE ON FUNCTION pkg_inventario.caixas_estoque(numeric) TO orvex_coletor;

COMMENT ON ROLE orvex_coletor IS 'Counting and label-reading stations: the users'' reads plus their own rows';
