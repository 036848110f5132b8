-- Demo: pallets and about 3,200 lots (labelled boxes) in stock.
-- Everything is derived from row numbers, so every load gives the same stock;
-- dates are relative to the day of the load.

-- Which products each area stores.
CREATE TEMPORARY TABLE demo_grupo ON COMMIT DROP AS
SELECT g.grupo,
       array_agg(p.sequencial_produto ORDER BY p.sequencial_produto) AS produtos
  FROM orvex_ven.produto p
  JOIN (VALUES ('resfriado', 1, NULL), ('resfriado', 3, 'CX'), ('resfriado', 5, 'CX'),
               ('congelado', 2, NULL), ('congelado', 3, 'KG'), ('congelado', 5, 'KG'),
               ('entreposto', 4, NULL), ('entreposto', 6, NULL),
               ('expedicao', 1, 'CX'), ('expedicao', 2, NULL), ('expedicao', 6, 'UN'),
               ('tunel', 2, NULL), ('tunel', 4, 'KG'),
               ('insumos', 7, NULL), ('insumos', 8, NULL)) AS g(grupo, material, unidade)
    ON p.codigo_material = g.material
   AND (g.unidade IS NULL OR p.codigo_unidade_medida = g.unidade)
 GROUP BY g.grupo;

CREATE TEMPORARY TABLE demo_lote (
    ordem     int GENERATED ALWAYS AS IDENTITY,
    almox     numeric,
    endereco  numeric,
    pallet    numeric,
    produto   numeric
) ON COMMIT DROP;

-- One pallet at each slot-1 address of Câmara 01, each level-1 address of
-- Câmara 02 and the first ten positions of streets A and B of Câmara 03.
INSERT INTO orvex_pcp.pallet (id_pallet, codigo_almoxarifado, id_endereco_almoxarifado, data_criacao)
SELECT row_number() OVER (ORDER BY e.id_endereco_almoxarifado), e.codigo_almoxarifado, e.id_endereco_almoxarifado,
       current_date - 85 + time '07:00'
  FROM orvex_mat.endereco_almoxarifado e
 WHERE e.ativo = 1
   AND (   (e.id_camara = 1 AND e.descricao LIKE '%-A1')
        OR (e.id_camara = 2 AND e.descricao LIKE '%NIV1')
        OR (e.id_camara = 3 AND substr(e.descricao, 5, 1) IN ('A', 'B') AND substr(e.descricao, 17, 2)::int <= 10));

-- Full pallets: one product each.
INSERT INTO demo_lote (almox, endereco, pallet, produto)
SELECT p.codigo_almoxarifado, p.id_endereco_almoxarifado, p.id_pallet,
       g.produtos[1 + (p.id_pallet * 7) % cardinality(g.produtos)]
  FROM orvex_pcp.pallet p
  JOIN orvex_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = p.id_endereco_almoxarifado
  JOIN demo_grupo g ON g.grupo = CASE e.id_camara WHEN 1 THEN 'resfriado' WHEN 2 THEN 'congelado' ELSE 'entreposto' END
 CROSS JOIN LATERAL generate_series(1, CASE e.id_camara WHEN 1 THEN 16 WHEN 2 THEN 20 ELSE 15 END) b
 ORDER BY p.id_pallet, b;

-- Loose boxes at the other addresses and at the docks, mixed products.
INSERT INTO demo_lote (almox, endereco, pallet, produto)
SELECT e.codigo_almoxarifado, e.id_endereco_almoxarifado, NULL,
       g.produtos[1 + (e.id_endereco_almoxarifado::int + b * 3) % cardinality(g.produtos)]
  FROM orvex_mat.endereco_almoxarifado e
  JOIN demo_grupo g ON g.grupo = CASE WHEN e.id_camara IN (1, 4) THEN 'resfriado'
                                      WHEN e.id_camara = 2 THEN 'congelado'
                                      ELSE 'entreposto' END
 CROSS JOIN LATERAL generate_series(1, CASE e.id_camara WHEN 1 THEN 8 WHEN 2 THEN 6 WHEN 3 THEN 5 ELSE 10 END) b
 WHERE e.ativo = 1
   AND e.id_camara IN (1, 2, 3, 4, 5)
   AND e.busca NOT IN (9004, 9102)
   AND NOT EXISTS (SELECT 1 FROM orvex_pcp.pallet p WHERE p.id_endereco_almoxarifado = e.id_endereco_almoxarifado)
 ORDER BY e.id_endereco_almoxarifado, b;

-- Storerooms without addresses: dispatch, freezing tunnel, packaging.
INSERT INTO demo_lote (almox, endereco, pallet, produto)
SELECT a.almox, NULL, NULL, g.produtos[1 + (b * 5) % cardinality(g.produtos)]
  FROM (VALUES (2, 'expedicao', 150), (11, 'tunel', 100), (3, 'insumos', 60)) AS a(almox, grupo, caixas)
  JOIN demo_grupo g ON g.grupo = a.grupo
 CROSS JOIN LATERAL generate_series(1, a.caixas) b
 ORDER BY a.almox, b;

INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, codigo_empresa,
                                    codigo_almoxarifado, id_endereco_almoxarifado, id_pallet,
                                    data_producao, data_validade, data_etiqueta, peso, quantidade,
                                    cancelado, expedido, data_expedicao, data_cancelamento)
SELECT l.ordem,
       100000000 + l.ordem,
       l.produto,
       a.codigo_empresa,
       l.almox,
       l.endereco,
       l.pallet,
       d.producao,
       d.producao + coalesce(p.dias_validade, 365)::int,
       d.etiqueta,
       CASE WHEN m.aplicacao_direta = 1 THEN q.quantidade * coalesce(p.peso_liquido_padrao, 1)
            WHEN p.codigo_unidade_medida = 'UN' THEN q.quantidade * p.peso_liquido_padrao
            ELSE round(p.peso_liquido_padrao * (0.85 + ((l.ordem * 37) % 31) / 100.0), 3) END,
       q.quantidade,
       CASE WHEN l.ordem % 101 = 0 THEN 1 ELSE 0 END,
       CASE WHEN l.ordem % 47 = 0 THEN 1 ELSE 0 END,
       CASE WHEN l.ordem % 47 = 0 THEN d.etiqueta + interval '2 days' END,
       CASE WHEN l.ordem % 101 = 0 THEN d.etiqueta + interval '1 hour' END
  FROM demo_lote l
  JOIN orvex_mat.almoxarifado a ON a.codigo_almoxarifado = l.almox
  JOIN orvex_ven.produto p ON p.sequencial_produto = l.produto
  JOIN orvex_mat.material m ON m.codigo_material = p.codigo_material
 -- produced 5 to 80 days ago, inside the first two thirds of the shelf life
 CROSS JOIN LATERAL (SELECT current_date
                            - (5 + (l.ordem * 13) % greatest(least(80, coalesce(p.dias_validade, 365) * 2 / 3) - 5, 1))::int
                            AS producao) d0
 CROSS JOIN LATERAL (SELECT d0.producao,
                            d0.producao + time '06:00' + ((l.ordem * 7) % 600) * interval '1 minute' AS etiqueta) d
 CROSS JOIN LATERAL (SELECT CASE WHEN m.aplicacao_direta = 1 AND p.codigo_unidade_medida = 'UN' THEN 100
                                 WHEN m.aplicacao_direta = 1 THEN 25
                                 WHEN p.codigo_unidade_medida = 'UN' THEN 12
                                 ELSE 1 END::numeric AS quantidade) q;
