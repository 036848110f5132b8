-- Blocking of the boxes at one address of an inventory, used by the detail
-- form when an address is added to (1) or removed from (0) a started
-- inventory.

-- Blocks (p_operacao 1) or releases (0) every live box at the address in the
-- inventory's storeroom: a history row for each box with the operation's
-- sector and its blocking or release reason, then the box's flag. Nothing
-- changes when the operation lacks the sector or either reason.
CREATE FUNCTION pkg_inventario.bloqueia_lotes_endereco(p_id_inventario numeric, p_operacao numeric,
                                                       p_id_endereco_almoxarifado numeric)
    RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv    record;
    v_agora  timestamp := date_trunc('second', clock_timestamp())::timestamp;
BEGIN
    IF p_operacao IS NULL OR p_operacao NOT IN (0, 1) THEN
        RAISE EXCEPTION 'Operação de bloqueio inválida: %. Use 1 para bloquear ou 0 para desbloquear.',
            coalesce(p_operacao::text, '(nula)');
    END IF;
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    IF v_inv.id_setor_industria IS NULL OR v_inv.id_motivo_bloqueio IS NULL OR v_inv.id_motivo_desbloqueio IS NULL THEN
        RETURN;
    END IF;

    WITH caixa AS MATERIALIZED (
        SELECT l.id_lote_entrada
          FROM orvex_pcp.lote_entrada l
         WHERE l.id_endereco_almoxarifado = p_id_endereco_almoxarifado
           AND l.codigo_almoxarifado = v_inv.codigo_almoxarifado
           AND l.cancelado = 0 AND l.expedido = 0),
    hist AS (
        INSERT INTO orvex_pcp.hist_bloqueio_lote_entrada
               (id_lote_entrada, id_setor_industria, id_motivo_bloqueio, bloqueado, data_operacao, usuario)
        SELECT c.id_lote_entrada, v_inv.id_setor_industria,
               CASE WHEN p_operacao = 1 THEN v_inv.id_motivo_bloqueio ELSE v_inv.id_motivo_desbloqueio END,
               p_operacao, v_agora, session_user
          FROM caixa c
         ORDER BY c.id_lote_entrada)
    UPDATE orvex_pcp.lote_entrada l
       SET bloqueado = p_operacao
      FROM caixa c
     WHERE l.id_lote_entrada = c.id_lote_entrada
       AND l.bloqueado <> p_operacao;
END
$$;
