-- Demo: sectors, blocking reasons, inventory reasons and inventory operations.

INSERT INTO orvex_pcp.setor_industria (id_setor_industria, descricao) VALUES
    (1, 'Câmaras frias'),
    (2, 'Expedição'),
    (3, 'Controle de qualidade'),
    (4, 'Túnel de congelamento');

INSERT INTO orvex_pcp.motivo_bloqueio (id_motivo_bloqueio, descricao, tipo) VALUES
    (1, 'Bloqueio para inventário',        'B'),
    (2, 'Liberação após inventário',       'D'),
    (3, 'Bloqueio pelo controle de qualidade', 'B'),
    (4, 'Liberação pelo controle de qualidade', 'D');

INSERT INTO orvex_pcp.motivo_inventario (id_motivo_inventario, descricao, tipo_operacao, ativo) VALUES
    (1,  'Inventário periódico mensal',          'I', 1),
    (2,  'Inventário rotativo',                  'I', 1),
    (3,  'Auditoria externa de estoque',         'I', 0),
    (4,  'Retorno de mercadoria da expedição',   'R', 1),
    (5,  'Devolução de cliente',                 'R', 1),
    (6,  'Avaria / embalagem danificada',        'B', 1),
    (7,  'Produto com validade vencida',         'B', 1),
    (8,  'Perda por descongelamento',            'B', 1),
    (9,  'Pallet montado incorretamente',        'P', 1),
    (10, 'Pallet com etiqueta ilegível',         'P', 1);

-- Every kind of operation: by product, by address, by pallet, pallet
-- correction, label return and write-off; with and without the sector and
-- reasons that block lots; 1, 2 and 3 foreseen counts. DOCA 04 (9004) is the
-- own address of the operations that move stock.
INSERT INTO orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao, ativo,
                                           realizar_contagem_pallet, realizar_contagem_endereco, numero_contagem,
                                           id_setor_industria, id_motivo_bloqueio, id_motivo_desbloqueio,
                                           id_endereco_almoxarifado) VALUES
    (1,  'Inventário geral por produto',             'C', 1, 0, 0, 1, NULL, NULL, NULL, NULL),
    (2,  'Inventário por endereço - 3 contagens',    'C', 1, 0, 1, 3, 1,    1,    2,    9004),
    (3,  'Inventário por pallet e endereço',         'C', 1, 1, 1, 3, 1,    1,    2,    9004),
    (4,  'Correção de pallet',                       'P', 1, 1, 1, 1, 1,    1,    2,    9004),
    (5,  'Retorno de etiquetas ao estoque',          'R', 1, 0, 0, 1, NULL, NULL, NULL, NULL),
    (6,  'Baixa de etiquetas',                       'B', 1, 0, 0, 1, NULL, NULL, NULL, NULL),
    (7,  'Inventário por endereço (sem setor)',      'C', 1, 0, 1, 1, NULL, NULL, NULL, NULL),
    (8,  'Inventário rotativo (desativado)',         'C', 0, 0, 0, 1, NULL, NULL, NULL, NULL),
    (9,  'Contagem por leitura de etiquetas',        'C', 1, 0, 0, 2, NULL, NULL, NULL, NULL),
    (10, 'Inventário por endereço - contagem única', 'C', 1, 0, 1, 1, 2,    1,    2,    NULL),
    (11, 'Inventário por pallet (sem bloqueio)',     'C', 1, 1, 0, 3, NULL, NULL, NULL, NULL);
