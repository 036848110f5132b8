-- Demo: 200 products with EAN codes and costs.
-- Codes are the material number followed by three digits (1001, 1002, ...).

CREATE FUNCTION pg_temp.ean13(base12 text) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT base12 || ((10 - sum(substr(base12, i, 1)::int * CASE WHEN i % 2 = 0 THEN 3 ELSE 1 END) % 10) % 10)::text
      FROM generate_series(1, 12) i
$$;

-- A DUN-14: indicator digit, the EAN's first twelve digits, its own check
-- digit (weights 3 and 1 from the right).
CREATE FUNCTION pg_temp.dun14(indicador text, ean13 text) RETURNS text
    LANGUAGE sql IMMUTABLE
AS $$
    SELECT b || ((10 - sum(substr(b, 14 - i, 1)::int * CASE WHEN i % 2 = 1 THEN 3 ELSE 1 END) % 10) % 10)::text
      FROM (SELECT indicador || left(ean13, 12) AS b) x, generate_series(1, 13) i
     GROUP BY b
$$;

CREATE TEMPORARY TABLE demo_produto (
    ordem        int,
    material     int,
    descricao    text,
    unidade      text,
    apura_qtde   int,
    peso_padrao  numeric,
    validade     int
) ON COMMIT DROP;

-- Each cut comes in two presentations; beef also in portions.
INSERT INTO demo_produto
SELECT row_number() OVER (ORDER BY p.m, p.k, p.i), p.m, p.descricao, p.unidade, p.apura, p.peso, p.validade
  FROM (
    -- beef, chilled (boxes) and portioned (units)
    SELECT 1 AS m, c.i, 1 AS k, c.nome || ' bovino resfriado' AS descricao, 'CX' AS unidade, 0 AS apura, 20.0 AS peso, 45 AS validade
      FROM unnest(ARRAY['Picanha','Alcatra','Contrafilé','Filé mignon','Maminha','Fraldinha','Cupim','Acém',
                        'Paleta','Músculo','Patinho','Coxão mole','Coxão duro','Lagarto','Costela','Peito',
                        'Capa de filé','Aba de filé','Ponta de agulha','Miolo da alcatra','Fraldão','Raquete',
                        'Chã de fora','Miolo da paleta']) WITH ORDINALITY AS c(nome, i)
    UNION ALL
    SELECT 1, c.i, 2, c.nome || ' bovino porcionado 1 kg', 'UN', 1, 1.0, 30
      FROM unnest(ARRAY['Picanha','Alcatra','Contrafilé','Filé mignon','Maminha','Fraldinha','Cupim','Acém',
                        'Paleta','Músculo','Patinho','Coxão mole','Coxão duro','Lagarto','Costela','Peito',
                        'Capa de filé','Aba de filé','Ponta de agulha','Miolo da alcatra']) WITH ORDINALITY AS c(nome, i)
    UNION ALL
    -- beef, frozen (by weight)
    SELECT 2, c.i, 1, c.nome || ' bovino congelado', 'KG', 0, 25.0, 365
      FROM unnest(ARRAY['Picanha','Alcatra','Contrafilé','Filé mignon','Maminha','Fraldinha','Cupim','Acém',
                        'Paleta','Músculo','Patinho','Coxão mole','Coxão duro','Lagarto','Costela','Peito',
                        'Capa de filé','Aba de filé','Ponta de agulha','Miolo da alcatra','Fraldão','Raquete',
                        'Chã de fora','Miolo da paleta']) WITH ORDINALITY AS c(nome, i)
    UNION ALL
    SELECT 3, c.i, v, c.nome || CASE v WHEN 1 THEN ' resfriado' ELSE ' congelado' END,
           CASE v WHEN 1 THEN 'CX' ELSE 'KG' END, 0, 18.0, CASE v WHEN 1 THEN 30 ELSE 300 END
      FROM unnest(ARRAY['Pernil suíno','Lombo suíno','Costela suína','Paleta suína','Barriga suína',
                        'Copa lombo','Filé mignon suíno','Bisteca suína','Joelho suíno','Pé suíno',
                        'Orelha suína','Toucinho','Panceta','Carré suíno','Picanha suína']) WITH ORDINALITY AS c(nome, i),
           generate_series(1, 2) v
    UNION ALL
    SELECT 4, c.i, v, c.nome || CASE v WHEN 1 THEN ' congelado IQF' ELSE ' bandeja resfriado' END,
           CASE v WHEN 1 THEN 'KG' ELSE 'CX' END, 0, CASE v WHEN 1 THEN 15.0 ELSE 12.0 END,
           CASE v WHEN 1 THEN 365 ELSE 12 END
      FROM unnest(ARRAY['Frango inteiro','Coxa de frango','Sobrecoxa de frango','Coxa e sobrecoxa',
                        'Peito de frango','Filé de peito','Asa de frango','Coxinha da asa','Meio da asa',
                        'Dorso de frango','Pé de frango','Moela de frango','Coração de frango',
                        'Fígado de frango','Filezinho sassami']) WITH ORDINALITY AS c(nome, i),
           generate_series(1, 2) v
    UNION ALL
    SELECT 5, c.i, v, c.nome || CASE v WHEN 1 THEN ' congelado' ELSE ' resfriado' END,
           CASE v WHEN 1 THEN 'KG' ELSE 'CX' END, 0, 20.0, CASE v WHEN 1 THEN 365 ELSE 10 END
      FROM unnest(ARRAY['Fígado bovino','Coração bovino','Língua bovina','Rabo bovino','Bucho bovino',
                        'Mocotó','Rim bovino','Tripa bovina','Sebo bovino','Osso bovino']) WITH ORDINALITY AS c(nome, i),
           generate_series(1, 2) v
    UNION ALL
    SELECT 6, c.i, v, c.nome || CASE v WHEN 1 THEN ' pacote' ELSE ' caixa' END,
           CASE v WHEN 1 THEN 'UN' ELSE 'CX' END, CASE v WHEN 1 THEN 1 ELSE 0 END,
           CASE v WHEN 1 THEN 0.5 ELSE 10.0 END, 60
      FROM unnest(ARRAY['Linguiça toscana','Linguiça calabresa','Linguiça de frango','Salsicha hot dog',
                        'Mortadela','Presunto cozido','Apresuntado','Salame italiano','Bacon em manta',
                        'Charque','Carne de sol','Hambúrguer bovino','Almôndega bovina','Kibe','Paio']) WITH ORDINALITY AS c(nome, i),
           generate_series(1, 2) v
    UNION ALL
    -- direct-application materials
    SELECT 7, c.i, 1, c.nome, 'UN', 1, NULL, NULL
      FROM unnest(ARRAY['Caixa de papelão 20 kg','Caixa de papelão 10 kg','Saco a vácuo 25x35',
                        'Saco a vácuo 30x40','Filme stretch 500 mm','Etiqueta térmica 100x150',
                        'Bandeja de isopor','Fita adesiva','Pallet PBR','Cantoneira de papelão']) WITH ORDINALITY AS c(nome, i)
    UNION ALL
    SELECT 8, c.i, 1, c.nome, CASE WHEN c.nome LIKE 'Fumaça%' THEN 'LT' ELSE 'KG' END, 0, NULL, NULL
      FROM unnest(ARRAY['Sal refinado','Sal de cura','Pimenta do reino moída','Alho desidratado',
                        'Páprica doce','Fumaça líquida','Tripa natural suína','Tripa de colágeno',
                        'Conservante','Antioxidante','Condimento para linguiça','Açúcar refinado']) WITH ORDINALITY AS c(nome, i)
  ) AS p(m, i, k, descricao, unidade, apura, peso, validade);

INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,
                               codigo_material, apuracao_quantidade_expedida, peso_liquido_padrao, dias_validade)
SELECT ordem,
       (material * 1000 + row_number() OVER (PARTITION BY material ORDER BY ordem))::text,
       descricao, unidade, material, apura_qtde, peso_padrao, validade
  FROM demo_produto;

-- EAN-13 of every stock product for company 1; company 2 sells the poultry,
-- pork and sausages under codes of its own. Boxes also carry a DUN-14 code.
INSERT INTO orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)
SELECT 1, p.sequencial_produto, pg_temp.ean13('789100' || lpad(p.sequencial_produto::text, 6, '0'))
  FROM orvex_ven.produto p
 WHERE p.codigo_material <= 6;
INSERT INTO orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)
SELECT 2, p.sequencial_produto, pg_temp.ean13('789200' || lpad(p.sequencial_produto::text, 6, '0'))
  FROM orvex_ven.produto p
 WHERE p.codigo_material IN (3, 4, 6);
INSERT INTO orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)
SELECT 1, p.sequencial_produto, pg_temp.dun14('1', pg_temp.ean13('789100' || lpad(p.sequencial_produto::text, 6, '0')))
  FROM orvex_ven.produto p
 WHERE p.codigo_unidade_medida = 'CX';

-- Cost table, valid from 90 days ago, for both companies.
INSERT INTO orvex_pcp.custo_produto (codigo_empresa, sequencial_produto, data_vigencia, custo_unitario)
SELECT e.codigo_empresa, p.sequencial_produto, current_date - 90,
       round((8 + (p.sequencial_produto * 37) % 45 + e.codigo_empresa * 0.5)::numeric, 2)
  FROM orvex_ven.produto p
 CROSS JOIN orvex_fis.empresa e
 WHERE p.codigo_material <= 6;
