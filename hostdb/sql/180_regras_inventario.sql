-- Deleting inventories: the rule the register applies, kept by the database
-- as well, so that a second desktop or a window showing an old state cannot
-- break it. The text reaches the user as it is.

-- Only a pending inventory can be deleted.
CREATE FUNCTION orvex_pcp.tg_inventario_exclusao() RETURNS trigger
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

CREATE TRIGGER tg_inventario_exclusao BEFORE DELETE ON orvex_pcp.inventario
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.tg_inventario_exclusao();

-- Items with counts are kept by the foreign keys of the count tables, which
-- pkg_erro turns into the user's text.
