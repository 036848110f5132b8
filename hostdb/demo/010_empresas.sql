-- Demo: companies, parameters, units, materials and the demo login's rights.

INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf, logotipo) VALUES
    (1, 'Frigorífico Serra Azul Ltda', 'Serra Azul', '12.345.678/0001-90', 'Campo Grande', 'MS',
     decode('iVBORw0KGgoAAAANSUhEUgAAADAAAAAYCAIAAAAzn+mLAAAAd0lEQVR42mMQ0UgZVIhh1EEUO+g/DAykg5Ctx3QQTR3HgCdUsDqI1qHFQDCacLGxolUnPsAReSIMBJMOJsDjPxo6CJeb8Ac49R30nxQw6qDB4KBBl4YGaS4bdOXQYCypB1ddNuhq+9EGGpKDTshpDCo06qAh5yAAcsBHVSWpr18AAAAASUVORK5CYII=', 'base64')),
    (2, 'Entreposto Frio Vale Verde S.A.', 'Vale Verde', '98.765.432/0001-10', 'Chapecó', 'SC',
     decode('iVBORw0KGgoAAAANSUhEUgAAADAAAAAYCAIAAAAzn+mLAAAAdElEQVR42u3VwQnAIAyF4TdJz56dzhG7hhv07EmPoYSgBc2DBv4BPghJUJ9GFQLEBGp3YgENiswZ9NLYpv+BVI1hipExgOi2jPEOxevwBV0lz7cRtOT4LMNux6oMJykzLJyn2Cw4alQTHCkqCwwaaQIDRdYBoLcRi5awRWgAAAAASUVORK5CYII=', 'base64'));

-- GS1 company prefixes of the pallet labels (SSCC).
UPDATE orvex_fis.empresa SET prefixo_gs1 = '7891234' WHERE codigo_empresa = 1;
UPDATE orvex_fis.empresa SET prefixo_gs1 = '7899876' WHERE codigo_empresa = 2;

-- Company 1 compares counts with the stock of a base date; company 2 does not.
INSERT INTO orvex_pcp.parametros (codigo_empresa, utiliza_data_base_inventario) VALUES
    (1, 1),
    (2, 0);

INSERT INTO orvex.permissao_usuario (usuario, no_insert, no_update, no_delete) VALUES
    ('inventario', 0, 0, 0);
INSERT INTO orvex.permissao_empresa_usuario (usuario, codigo_empresa) VALUES
    ('inventario', 1),
    ('inventario', 2);

INSERT INTO orvex_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES
    ('KG', 'Quilograma'),
    ('CX', 'Caixa'),
    ('UN', 'Unidade'),
    ('LT', 'Litro'),
    ('PC', 'Peça');

INSERT INTO orvex_mat.material (codigo_material, descricao, codigo_unidade_medida, aplicacao_direta) VALUES
    (1, 'Carne bovina resfriada',       'KG', 0),
    (2, 'Carne bovina congelada',       'KG', 0),
    (3, 'Carne suína',                  'KG', 0),
    (4, 'Aves',                         'KG', 0),
    (5, 'Miúdos e subprodutos',         'KG', 0),
    (6, 'Embutidos e industrializados', 'KG', 0),
    (7, 'Embalagens',                   'UN', 1),
    (8, 'Insumos e condimentos',        'KG', 1);
