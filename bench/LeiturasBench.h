/*
 * Clears and reloads one fixed data set, as a single SQL text for a caller such as executaScript
 * that cuts it at ";\n" and runs the pieces in order. The deletes go from the rows that refer to
 * others to the rows referred to, and the inserts go the opposite way, so a reference between the
 * tables has its parent in place. Supporting rows, such as company 99, stay and are inserted only
 * when absent.
 */
#pragma once

// A label-read inventory (990001) of 200,000 reads over 2,000 products of
// storeroom 9901 (company 99), 1,990 of them in the inventory, every tenth
// sold by weight with an EAN code; one read in 997 resolved to no product;
// 200,000 boxes in stock. Statements separated by ";\n", each rerunnable.
namespace bench {

// Boxes and reads come from the same g, so a resolved read agrees with its box: g = 1 gives box
// 99000000001 of product 9900002 with weight 11. At g = 997 the read is 'X997' with a null
// product, and 200 reads are like it. As g % 2000 runs over every product, 9901991 to 9902000 are
// read too, although the inventory leaves them out. No statement may hold ";\n" inside, or the
// split would cut it. The closing ANALYZE gives the planner statistics on the rows just loaded.
inline const char* const Leituras = R"(
DELETE FROM orvex_pcp.inventario_codbar WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.controle_contagem_inventario WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario_produto WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.lote_entrada WHERE codigo_almoxarifado = 9901;
DELETE FROM orvex_ven.produto_ean WHERE sequencial_produto BETWEEN 9900001 AND 9902000;
DELETE FROM orvex_ven.produto WHERE sequencial_produto BETWEEN 9900001 AND 9902000;
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (99, 'Bench') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (9901, 'Bench', 99)
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.unidade_medida VALUES ('CX', 'Caixa'), ('KG', 'Quilograma') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.material (codigo_material, descricao, aplicacao_direta) VALUES (99, 'Bench', 0)
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao) VALUES (9901, 'Bench', 'C')
    ON CONFLICT DO NOTHING;
INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, codigo_material)
SELECT 9900000 + g, 'B' || (9900000 + g), 'Produto ' || g, CASE WHEN g % 10 = 0 THEN 'KG' ELSE 'CX' END, 99
  FROM generate_series(1, 2000) g;
INSERT INTO orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)
SELECT 99, 9900000 + g, '78' || g FROM generate_series(10, 2000, 10) g;
INSERT INTO orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_base_estoque, codigo_operacao)
VALUES (990001, current_date, 9901, 1, current_date - 1, 9901);
INSERT INTO orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada, data_liberacao, usuario_liberacao)
VALUES (990001, 1, now(), 'BENCH');
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
SELECT nextval('orvex_pcp.sq_inventario_produto'), 990001, 9900000 + g FROM generate_series(1, 1990) g;
INSERT INTO orvex_pcp.lote_entrada (numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado, data_producao,
                                    data_etiqueta, peso)
SELECT 99000000000 + g, 9900001 + g % 2000, 99, 9901, current_date - 10, now() - interval '1 day', 10 + g % 7
  FROM generate_series(1, 200000) g;
INSERT INTO orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem)
SELECT 990001, CASE WHEN g % 997 = 0 THEN 'X' || g ELSE (99000000000 + g)::text END,
       CASE WHEN g % 997 = 0 THEN NULL ELSE 9900001 + g % 2000 END, 1, 10 + g % 7, 1
  FROM generate_series(1, 200000) g;
ANALYZE orvex_pcp.inventario_codbar;
ANALYZE orvex_pcp.lote_entrada;
ANALYZE orvex_pcp.inventario_produto;
)";

} // namespace bench
