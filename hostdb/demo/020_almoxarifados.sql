-- Demo: storerooms, cold chambers and storage addresses.
--
-- Each chamber writes its addresses differently; its position/length pairs cut
-- the components out of the upper-cased description:
--   Câmara 01  "C1-R01-C02-N3-A1"        câmara 2/1, rua 5/2, coluna 9/2, nível 13/1, apto 16/1
--   Câmara 02  "CAM02 RUA03 COL12 NIV2"  câmara 4/2, rua 10/2, coluna 16/2, nível 22/1 (no slot)
--   Câmara 03  "RUA B - POSICAO 07"      rua 5/1, coluna 17/2 (no chamber, level or slot part)
--   Docas      "DOCA 01"                 coluna 6/2 only
--   Câmara 08  as Câmara 01, inactive

INSERT INTO orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo) VALUES
    (1,  'Câmaras Frias - Produto Acabado',      1, 1),
    (2,  'Expedição',                            1, 1),
    (3,  'Almoxarifado de Embalagens e Insumos', 1, 1),
    (4,  'Depósito Antigo (desativado)',         1, 0),
    (10, 'Entreposto Central',                   2, 1),
    (11, 'Túnel de Congelamento',                2, 1);

INSERT INTO orvex_mat.camara (id_camara, codigo_camara, descricao, ativo,
                              posicao_camara, tamanho_camara, posicao_rua, tamanho_rua,
                              posicao_coluna, tamanho_coluna, posicao_nivel, tamanho_nivel,
                              posicao_apto, tamanho_apto) VALUES
    (1, 1,  'Câmara 01 - Resfriados',       1, 2,    1,    5,  2,    9,  2,    13,   1,    16,   1),
    (2, 2,  'Câmara 02 - Congelados',       1, 4,    2,    10, 2,    16, 2,    22,   1,    NULL, NULL),
    (3, 3,  'Câmara 03 - Entreposto',       1, NULL, NULL, 5,  1,    17, 2,    NULL, NULL, NULL, NULL),
    (4, 9,  'Antecâmara e Docas',           1, NULL, NULL, NULL, NULL, 6, 2,   NULL, NULL, NULL, NULL),
    (5, 19, 'Docas do Entreposto',          1, NULL, NULL, NULL, NULL, 6, 2,   NULL, NULL, NULL, NULL),
    (6, 8,  'Câmara 08 - Em reforma',       0, 2,    1,    5,  2,    9,  2,    13,   1,    16,   1);

-- Câmara 01: 4 streets x 5 columns x 3 levels x 2 slots, codes 1001-1120.
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara, ativo)
SELECT 1000 + n, 1, 1000 + n,
       format('C1-R%s-C%s-N%s-A%s', to_char(r, 'FM00'), to_char(c, 'FM00'), l, a),
       1,
       CASE WHEN n IN (119, 120) THEN 0 ELSE 1 END   -- two slots out of use
  FROM (SELECT r, c, l, a,
               row_number() OVER (ORDER BY r, c, l, a) AS n
          FROM generate_series(1, 4) r, generate_series(1, 5) c,
               generate_series(1, 3) l, generate_series(1, 2) a) g;

-- Câmara 02: 3 streets x 12 columns x 2 levels, codes 2001-2072.
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
SELECT 2000 + n, 1, 2000 + n,
       format('CAM02 RUA%s COL%s NIV%s', to_char(r, 'FM00'), to_char(c, 'FM00'), l),
       2
  FROM (SELECT r, c, l, row_number() OVER (ORDER BY r, c, l) AS n
          FROM generate_series(1, 3) r, generate_series(1, 12) c, generate_series(1, 2) l) g;

-- Câmara 03 (Entreposto Central): streets A-D x 15 positions, codes 3001-3060.
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
SELECT 3000 + n, 10, 3000 + n,
       format('RUA %s - POSICAO %s', chr(64 + r), to_char(p, 'FM00')),
       3
  FROM (SELECT r, p, row_number() OVER (ORDER BY r, p) AS n
          FROM generate_series(1, 4) r, generate_series(1, 15) p) g;

-- Docks. DOCA 04 is where inventory operations put what they move.
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
SELECT 9000 + d, 1, 9000 + d, format('DOCA %s', to_char(d, 'FM00')), 4
  FROM generate_series(1, 4) d;
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
SELECT 9100 + d, 10, 9100 + d, format('DOCA %s', to_char(d, 'FM00')), 5
  FROM generate_series(1, 2) d;

-- Câmara 08, inactive chamber: its addresses are never offered.
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
SELECT 8000 + n, 1, 8000 + n, format('C8-R01-C%s-N1-A1', to_char(n, 'FM00')), 6
  FROM generate_series(1, 6) n;
