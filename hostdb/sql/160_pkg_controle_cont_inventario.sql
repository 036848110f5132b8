-- pkg_controle_cont_inventario: releasing counts and the product rows made
-- from the counts. Functions called with SELECT; none commits.

-- Releases count p_numero_contagem_liberada of the inventory (a row of
-- orvex_pcp.controle_contagem_inventario; a count already released is refused
-- by uk_controle_contagem_inventario). With p_reenderecar = 1 the boxes the
-- closing comparison flags REENDERECAR (any count, the latest count of each
-- box) and that the count found are moved to where it found them, each as a
-- movement row (origem R); a box counted at a place of another storeroom is
-- not moved (the comparison shows that storeroom). The flags are then cleared. These moves change no
-- balance and are not part of a later finalization, so undoing that keeps
-- them.
CREATE OR REPLACE FUNCTION pkg_controle_cont_inventario.insere_controle_contagem(
    p_id_inventario             numeric,
    p_numero_contagem_liberada  numeric,
    p_data_liberacao            timestamp,
    p_usuario_liberacao         text,
    p_reenderecar               numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv    record;
    v_agora  timestamp := date_trunc('second', clock_timestamp())::timestamp;
    v_tentativa int;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'A', '{1}',
                                       'liberar uma contagem');

    -- Who released it and when are the server's, whatever the caller says.
    INSERT INTO orvex_pcp.controle_contagem_inventario
           (id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao, reenderecar)
    VALUES (p_id_inventario, p_numero_contagem_liberada, v_agora, upper(session_user),
            coalesce(p_reenderecar, 0));

    IF coalesce(p_reenderecar, 0) <> 1 THEN
        RETURN;
    END IF;

    FOR v_tentativa IN 1..5 LOOP
        PERFORM pkg_inventario.prepara_plano();

        INSERT INTO pg_temp.plano_movimento_estoque
        SELECT n.id_lote_entrada, n.numero_contagem_temp, 'M', n.sequencial_produto, n.quantidade,
               n.codigo_empresa, n.codigo_empresa, n.codigo_almoxarifado, n.codigo_almoxarifado,
               n.id_endereco_almoxarifado, n.id_endereco_depois, n.id_pallet, n.id_pallet_depois,
               n.peso, n.peso, n.cancelado, n.cancelado, n.expedido, n.expedido, n.bloqueado, n.bloqueado,
               n.data_cancelamento, n.data_cancelamento, n.data_expedicao, n.data_expedicao, n.versao
          FROM (SELECT l.*, l.xmin AS versao, r.numero_contagem AS numero_contagem_temp,
                       coalesce(ec.id_endereco_almoxarifado, l.id_endereco_almoxarifado) AS id_endereco_depois,
                       CASE WHEN v_inv.realizar_contagem_pallet = 1 THEN r.id_pallet_contagem
                            ELSE coalesce(r.id_pallet_contagem, l.id_pallet) END AS id_pallet_depois,
                   coalesce(r.id_end_almoxarifado_contagem IS NOT NULL AND ec.id_endereco_almoxarifado IS NULL
                            OR pc.codigo_almoxarifado <> v_inv.codigo_almoxarifado, false) AS outro_almoxarifado
                  FROM (SELECT DISTINCT ON (t.id_lote_entrada) t.id_lote_entrada, t.numero_contagem,
                               t.id_end_almoxarifado_contagem, t.id_pallet_contagem
                          FROM orvex_pcp.temp_contagem_endereco_pallet t
                         WHERE t.id_inventario = p_id_inventario
                           AND t.reenderecar > 0
                           AND t.id_lote_entrada IS NOT NULL
                           AND t.volume_contagem > 0
                         ORDER BY t.id_lote_entrada, t.numero_contagem DESC, t.id_temp_contagem_endereco_pallet DESC) r
                  JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = r.id_lote_entrada
                                               AND l.codigo_almoxarifado = v_inv.codigo_almoxarifado
                                               AND l.cancelado = 0 AND l.expedido = 0
                  LEFT JOIN orvex_mat.endereco_almoxarifado ec
                         ON ec.id_endereco_almoxarifado = r.id_end_almoxarifado_contagem
                        AND ec.codigo_almoxarifado = v_inv.codigo_almoxarifado
                  LEFT JOIN orvex_pcp.pallet pc ON pc.id_pallet = r.id_pallet_contagem) n
         -- a place of another storeroom is a critique, not a move
         WHERE NOT n.outro_almoxarifado
           AND (n.id_endereco_depois, n.id_pallet_depois) IS DISTINCT FROM (n.id_endereco_almoxarifado, n.id_pallet);
        EXIT WHEN pkg_inventario.trava_plano(p_id_inventario, v_tentativa = 5);
    END LOOP;

    PERFORM pkg_inventario.grava_plano(p_id_inventario, 'R', v_agora, false);

    UPDATE orvex_pcp.temp_contagem_endereco_pallet t
       SET reenderecar = 0
     WHERE t.id_inventario = p_id_inventario AND t.reenderecar > 0;
END
$$;

-- Gives a product row to every product of a box counted in the inventory
-- that the inventory does not list (a box counted under another product's
-- row).
CREATE OR REPLACE FUNCTION pkg_controle_cont_inventario.insere_inventario_produto(p_id_inventario numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    v_inv record;
BEGIN
    SELECT * INTO v_inv FROM pkg_inventario.le_inventario(p_id_inventario);
    PERFORM pkg_inventario.exige_etapa(p_id_inventario, v_inv.codigo_empresa, v_inv.situacao, 'A', '{1}',
                                       'incluir os produtos contados');

    INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
    SELECT nextval('orvex_pcp.sq_inventario_produto'), p_id_inventario, s.sequencial_produto
      FROM (SELECT DISTINCT l.sequencial_produto
              FROM orvex_pcp.inventario_produto ip
              JOIN orvex_pcp.inventario_contagem ic ON ic.id_inventario_produto = ip.id_inventario_produto
              JOIN orvex_pcp.lote_entrada l ON l.id_lote_entrada = ic.id_lote_entrada
             WHERE ip.id_inventario = p_id_inventario
               AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto x
                                WHERE x.id_inventario = p_id_inventario
                                  AND x.sequencial_produto = l.sequencial_produto)
             ORDER BY 1) s
    ON CONFLICT ON CONSTRAINT uk_inventario_produto DO NOTHING;
END
$$;
