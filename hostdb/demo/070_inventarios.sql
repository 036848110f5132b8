-- Demo: three inventories.
--   1  Entreposto Central, by address, pending: street A of Câmara 03.
--   2  Câmaras Frias, by pallet and address, started: street 01 of Câmaras 01
--      and 02, lots there blocked, count 1 partly done with divergences.
--   3  Expedição, by product with label reads, started: count 1 read, with
--      reads of every critique case.

CREATE TEMPORARY TABLE demo_momento ON COMMIT DROP AS
SELECT greatest(current_date::timestamp,
                date_trunc('second', clock_timestamp())::timestamp - interval '1 hour') AS inicio;

INSERT INTO orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem,
                                  data_fim_contagem, data_base_estoque, custo_medio, tipo_operacao,
                                  id_motivo_inventario, codigo_operacao)
SELECT 1, current_date, 10, 0, NULL::timestamp, NULL::timestamp, NULL::date, 0, 'I', 1, 2
UNION ALL
SELECT 2, current_date, 1, 1, m.inicio, NULL::timestamp, current_date - 1, 0, 'I', 2, 3 FROM demo_momento m
UNION ALL
SELECT 3, current_date, 2, 1, m.inicio, NULL::timestamp, current_date - 1, 1, 'I', 1, 9 FROM demo_momento m;

-- Items ----------------------------------------------------------------------

INSERT INTO orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
SELECT nextval('orvex_pcp.sq_inventario_endereco'), 1, e.codigo_almoxarifado, e.id_endereco_almoxarifado
  FROM (SELECT * FROM orvex_mat.endereco_almoxarifado
         WHERE id_camara = 3 AND descricao LIKE 'RUA A %' ORDER BY id_endereco_almoxarifado) e;

INSERT INTO orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
SELECT nextval('orvex_pcp.sq_inventario_endereco'), 2, e.codigo_almoxarifado, e.id_endereco_almoxarifado
  FROM (SELECT * FROM orvex_mat.endereco_almoxarifado
         WHERE ativo = 1 AND (descricao LIKE 'C1-R01-%' OR descricao LIKE 'CAM02 RUA01 %')
         ORDER BY id_endereco_almoxarifado) e;

-- Inventory 2 counts the products stored at its addresses.
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
SELECT nextval('orvex_pcp.sq_inventario_produto'), 2, s.sequencial_produto
  FROM (SELECT DISTINCT l.sequencial_produto
          FROM orvex_pcp.lote_entrada l
          JOIN orvex_pcp.inventario_endereco ie
            ON ie.id_inventario = 2 AND ie.id_endereco_almoxarifado = l.id_endereco_almoxarifado
         WHERE l.cancelado = 0 AND l.expedido = 0
         ORDER BY 1) s;

-- Inventory 3: twenty products in stock at the dispatch, one of them never
-- read, and two direct-application materials.
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
SELECT nextval('orvex_pcp.sq_inventario_produto'), 3, s.sequencial_produto
  FROM (SELECT sequencial_produto FROM (
            SELECT DISTINCT l.sequencial_produto
              FROM orvex_pcp.lote_entrada l
             WHERE l.codigo_almoxarifado = 2 AND l.cancelado = 0 AND l.expedido = 0
             ORDER BY 1 LIMIT 20) x
        UNION ALL
        SELECT sequencial_produto FROM orvex_ven.produto WHERE codigo_produto IN ('7001', '8001')
        ORDER BY 1) s;

-- Start of inventories 2 and 3 ------------------------------------------------

INSERT INTO orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao)
SELECT i.id, 1, m.inicio, 'INVENTARIO'
  FROM demo_momento m CROSS JOIN (VALUES (2), (3)) AS i(id);

-- Lots at the addresses of inventory 2 are blocked while it counts.
CREATE TEMPORARY TABLE demo_lote_bloqueado ON COMMIT DROP AS
SELECT l.id_lote_entrada
  FROM orvex_pcp.lote_entrada l
  JOIN orvex_pcp.inventario_endereco ie
    ON ie.id_inventario = 2 AND ie.id_endereco_almoxarifado = l.id_endereco_almoxarifado
 WHERE l.cancelado = 0 AND l.expedido = 0;

INSERT INTO orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_setor_industria, id_motivo_bloqueio,
                                                  bloqueado, data_operacao, usuario, id_inventario)
SELECT b.id_lote_entrada, 1, 1, 1, m.inicio, 'INVENTARIO', 2
  FROM demo_lote_bloqueado b CROSS JOIN demo_momento m
 ORDER BY b.id_lote_entrada;

UPDATE orvex_pcp.lote_entrada l SET bloqueado = 1
  FROM demo_lote_bloqueado b
 WHERE b.id_lote_entrada = l.id_lote_entrada;

-- Count 1 of inventory 2 ---------------------------------------------------
-- The first ten pallets of street 01 of Câmara 01 are counted. The second
-- misses its last box; the third was found one slot to the side (slot 2).

CREATE TEMPORARY TABLE demo_pallet_contado ON COMMIT DROP AS
SELECT p.id_pallet,
       row_number() OVER (ORDER BY p.id_pallet) AS n,
       p.id_endereco_almoxarifado AS endereco_estoque
  FROM orvex_pcp.pallet p
  JOIN orvex_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = p.id_endereco_almoxarifado
 WHERE e.descricao LIKE 'C1-R01-%'
 ORDER BY p.id_pallet
 LIMIT 10;

ALTER TABLE demo_pallet_contado ADD endereco_contagem numeric;
UPDATE demo_pallet_contado
   SET endereco_contagem = CASE WHEN n = 3 THEN endereco_estoque + 1 ELSE endereco_estoque END;

CREATE TEMPORARY TABLE demo_caixa_contada ON COMMIT DROP AS
SELECT l.id_lote_entrada, l.sequencial_produto, l.peso, l.data_producao, l.data_validade,
       pc.id_pallet, pc.n, pc.endereco_contagem
  FROM demo_pallet_contado pc
  JOIN orvex_pcp.lote_entrada l ON l.id_pallet = pc.id_pallet AND l.cancelado = 0 AND l.expedido = 0
 WHERE NOT (pc.n = 2 AND l.id_lote_entrada = (SELECT max(x.id_lote_entrada) FROM orvex_pcp.lote_entrada x
                                               WHERE x.id_pallet = pc.id_pallet AND x.cancelado = 0 AND x.expedido = 0));

INSERT INTO orvex_pcp.inventario_contagem_pallet (id_inventario_endereco, numero_contagem, id_pallet, volume, peso,
                                                  data_producao, data_validade, data_criacao, usuario_criacao, maquina_criacao)
SELECT ie.id_inventario_endereco, 1, c.id_pallet, count(*), sum(c.peso),
       min(c.data_producao), min(c.data_validade), m.inicio + c.n * interval '3 minutes', 'OPERADOR01', 'COLETOR-01'
  FROM demo_caixa_contada c
  JOIN orvex_pcp.inventario_endereco ie ON ie.id_inventario = 2 AND ie.id_endereco_almoxarifado = c.endereco_contagem
 CROSS JOIN demo_momento m
 GROUP BY ie.id_inventario_endereco, c.id_pallet, c.n, m.inicio
 ORDER BY c.n;

INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem, id_endereco_almoxarifado,
                                           id_pallet, id_inventario_contagem_pallet, data_criacao, usuario_criacao,
                                           maquina_criacao, leitura)
SELECT ip.id_inventario_produto, c.id_lote_entrada, 1, c.endereco_contagem, c.id_pallet, cp.id_inventario_contagem_pallet,
       cp.data_criacao, cp.usuario_criacao, cp.maquina_criacao, (100000000 + c.id_lote_entrada)::text
  FROM demo_caixa_contada c
  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = 2 AND ip.sequencial_produto = c.sequencial_produto
  JOIN orvex_pcp.inventario_contagem_pallet cp ON cp.id_pallet = c.id_pallet AND cp.numero_contagem = 1
 ORDER BY c.id_lote_entrada;

-- Loose boxes at the slot-2 addresses of street 01 of Câmara 01: every fifth
-- box was not found.
INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem, id_endereco_almoxarifado,
                                           data_criacao, usuario_criacao, maquina_criacao, leitura)
SELECT ip.id_inventario_produto, l.id_lote_entrada, 1, l.id_endereco_almoxarifado,
       m.inicio + interval '40 minutes' + (l.id_lote_entrada % 600) * interval '1 second',
       'OPERADOR02', 'COLETOR-02', l.numero_caixa::text
  FROM orvex_pcp.lote_entrada l
  JOIN orvex_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = l.id_endereco_almoxarifado
  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = 2 AND ip.sequencial_produto = l.sequencial_produto
 CROSS JOIN demo_momento m
 WHERE e.descricao LIKE 'C1-R01-%-A2'
   AND l.cancelado = 0 AND l.expedido = 0
   AND l.id_lote_entrada % 5 <> 0
 ORDER BY l.id_lote_entrada;

INSERT INTO orvex_pcp.inventario_ocorrencias (id_inventario_produto, id_inventario_contagem_pallet, numero_contagem,
                                              numero_caixa, ocorrencia, mensagem_alerta, usuario_leitura,
                                              data_hora_leitura, maquina_leitura)
SELECT ip.id_inventario_produto, cp.id_inventario_contagem_pallet, 1, l.numero_caixa,
       'CAIXA NAO LOCALIZADA', 'Caixa do pallet não localizada na contagem.', 'OPERADOR01',
       cp.data_criacao, 'COLETOR-01'
  FROM demo_pallet_contado pc
  JOIN orvex_pcp.inventario_contagem_pallet cp ON cp.id_pallet = pc.id_pallet AND cp.numero_contagem = 1
  JOIN orvex_pcp.lote_entrada l ON l.id_pallet = pc.id_pallet AND l.cancelado = 0 AND l.expedido = 0
  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = 2 AND ip.sequencial_produto = l.sequencial_produto
 WHERE pc.n = 2
   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_contagem ic WHERE ic.id_lote_entrada = l.id_lote_entrada);

-- Count 1 of inventory 3: label reads ------------------------------------------

-- Nine of ten labels of the inventory's products (the product left without
-- reads is the last stock product of the list).
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem,
                                         data_leitura, usuario_leitura, maquina_leitura, modo_leitura)
SELECT 3, l.numero_caixa::text, l.sequencial_produto, l.quantidade, l.peso, 1,
       m.inicio + (l.id_lote_entrada % 3000) * interval '1 second', 'LEITOR01', 'COLETOR-EXP-01', 'ETIQUETA'
  FROM orvex_pcp.lote_entrada l
  JOIN orvex_pcp.inventario_produto ip ON ip.id_inventario = 3 AND ip.sequencial_produto = l.sequencial_produto
 CROSS JOIN demo_momento m
 WHERE l.codigo_almoxarifado = 2 AND l.cancelado = 0 AND l.expedido = 0
   AND l.id_lote_entrada % 10 <> 0
   AND l.sequencial_produto <> (SELECT max(x.sequencial_produto) FROM orvex_pcp.inventario_produto x
                                  JOIN orvex_ven.produto p ON p.sequencial_produto = x.sequencial_produto
                                  JOIN orvex_mat.material mt ON mt.codigo_material = p.codigo_material
                                 WHERE x.id_inventario = 3 AND mt.aplicacao_direta = 0)
 ORDER BY l.id_lote_entrada;

-- Labels of products that are not in the inventory.
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem,
                                         data_leitura, usuario_leitura, maquina_leitura, modo_leitura)
SELECT 3, l.numero_caixa::text, l.sequencial_produto, l.quantidade, l.peso, 1,
       m.inicio + interval '55 minutes', 'LEITOR01', 'COLETOR-EXP-01', 'ETIQUETA'
  FROM (SELECT * FROM orvex_pcp.lote_entrada l
         WHERE l.codigo_almoxarifado = 2 AND l.cancelado = 0 AND l.expedido = 0
           AND NOT EXISTS (SELECT 1 FROM orvex_pcp.inventario_produto ip
                            WHERE ip.id_inventario = 3 AND ip.sequencial_produto = l.sequencial_produto)
         ORDER BY l.id_lote_entrada LIMIT 5) l
 CROSS JOIN demo_momento m;

-- EAN codes read for a product sold by weight: they carry no weight.
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem,
                                         data_leitura, usuario_leitura, maquina_leitura, modo_leitura)
SELECT 3, ean.codigo_ean, p.sequencial_produto, 1, 0, 1,
       m.inicio + interval '56 minutes' + r * interval '1 second', 'LEITOR02', 'COLETOR-EXP-02', 'EAN'
  FROM (SELECT p.sequencial_produto
          FROM orvex_pcp.inventario_produto ip
          JOIN orvex_ven.produto p ON p.sequencial_produto = ip.sequencial_produto
         WHERE ip.id_inventario = 3 AND p.codigo_unidade_medida = 'KG'
         ORDER BY p.sequencial_produto LIMIT 1) p
  JOIN orvex_ven.produto_ean ean ON ean.codigo_empresa = 1 AND ean.sequencial_produto = p.sequencial_produto
 CROSS JOIN demo_momento m
 CROSS JOIN generate_series(1, 3) r;

-- Codes that resolve to no product.
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem,
                                         data_leitura, usuario_leitura, maquina_leitura, modo_leitura)
SELECT 3, c.codbar, NULL, 1, c.peso, 1, m.inicio + interval '57 minutes' + c.n * interval '1 second',
       'LEITOR02', 'COLETOR-EXP-02', 'ETIQUETA'
  FROM (VALUES (1, '999000111', 0), (2, '999000112', 12.5), (3, '0000ILEGIVEL', 0)) AS c(n, codbar, peso)
 CROSS JOIN demo_momento m;

-- Direct-application materials: only the cardboard boxes were read.
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem,
                                         data_leitura, usuario_leitura, maquina_leitura, modo_leitura)
SELECT 3, 'EMB7001-' || r, p.sequencial_produto, 100, 0, 1, m.inicio + interval '58 minutes' + r * interval '1 second',
       'LEITOR01', 'COLETOR-EXP-01', 'MANUAL'
  FROM orvex_ven.produto p
 CROSS JOIN demo_momento m
 CROSS JOIN generate_series(1, 2) r
 WHERE p.codigo_produto = '7001';

-- Accounting check: open failures shown when an accounting error occurs.
INSERT INTO orvex_fis.verificacao_contabil (codigo_empresa, data, chave, especie, documento, descricao_erro)
VALUES (1, current_date - 1, 'INV-2', 'INVENTARIO', '2', 'Conta contábil de ajuste de estoque não parametrizada para o produto.'),
       (1, current_date - 1, 'NF-15872', 'NFE', '15872', 'Centro de custo inativo no lançamento de frete.'),
       (2, current_date - 2, 'INV-1', 'INVENTARIO', '1', 'Período contábil fechado para a data do lançamento.');
