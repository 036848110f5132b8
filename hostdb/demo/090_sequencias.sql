-- Demo: sequences continue after the keys the demo wrote.

SELECT setval(s.seq::regclass, greatest(s.maior, 1)::bigint, s.maior IS NOT NULL)
  FROM (VALUES
        ('orvex_pcp.sq_inventario',                   (SELECT max(id_inventario) FROM orvex_pcp.inventario)),
        ('orvex_pcp.sq_inventario_endereco',          (SELECT max(id_inventario_endereco) FROM orvex_pcp.inventario_endereco)),
        ('orvex_pcp.sq_inventario_produto',           (SELECT max(id_inventario_produto) FROM orvex_pcp.inventario_produto)),
        ('orvex_pcp.sq_inventario_contagem',          (SELECT max(id_inventario_contagem) FROM orvex_pcp.inventario_contagem)),
        ('orvex_pcp.sq_inventario_contagem_pallet',   (SELECT max(id_inventario_contagem_pallet) FROM orvex_pcp.inventario_contagem_pallet)),
        ('orvex_pcp.sq_inventario_codbar',            (SELECT max(id_inventario_codbar) FROM orvex_pcp.inventario_codbar)),
        ('orvex_pcp.sq_inventario_ocorrencias',       (SELECT max(id_inventario_ocorrencias) FROM orvex_pcp.inventario_ocorrencias)),
        ('orvex_pcp.sq_controle_contagem_inventari',  (SELECT max(id_controle_contagem_inventari) FROM orvex_pcp.controle_contagem_inventario)),
        ('orvex_pcp.sq_hist_bloqueio_lote_entrada',   (SELECT max(id_hist_bloqueio_lote_entrada) FROM orvex_pcp.hist_bloqueio_lote_entrada)),
        ('orvex_pcp.sq_lote_entrada',                 (SELECT max(id_lote_entrada) FROM orvex_pcp.lote_entrada)),
        ('orvex_pcp.sq_pallet',                       (SELECT max(id_pallet) FROM orvex_pcp.pallet)),
        ('orvex_pcp.sq_lancamento_estoque',           (SELECT max(id_lancamento_estoque) FROM orvex_pcp.lancamento_estoque)),
        ('orvex_mat.sq_integracao_api',               (SELECT max(id_integracao_api) FROM orvex_mat.integracao_api)),
        ('orvex_mat.sq_integracao_recurso',           (SELECT max(id_integracao_recurso) FROM orvex_mat.integracao_recurso)),
        ('orvex_mat.sq_integracao_log',               (SELECT max(id_integracao_log) FROM orvex_mat.integracao_log)),
        ('orvex_fis.sq_verificacao_contabil',         (SELECT max(id_verificacao_contabil) FROM orvex_fis.verificacao_contabil))
       ) AS s(seq, maior);
