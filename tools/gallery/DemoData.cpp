/*
 * Fills a PostgreSQL session with temporary tables of made-up warehouse data. Most rows are
 * computed from generate_series, using remainders to cycle through short arrays of texts, and the
 * rest come from VALUES lists. Nothing is random, so each run gives the same codes and quantities,
 * while the dates move with the current day. The gallery pages read these tables by name and rely
 * on their column names and types, so a change here has to be matched in the pages' grids and
 * queries.
 */
#include "DemoData.h"

#include "db/Database.h"

#include <QStringList>

namespace gallery {

// Needs an open connection and one call per session. The statements have no IF NOT EXISTS, so a
// second call on the same session fails at the first table. PostgreSQL shows a temporary table to
// the session that created it and drops it when that session ends, so the pages must query through
// this same connection. Call it before the pages are built, because they open their queries while
// being constructed. No transaction is started here.
void createDemoData(db::Database& database)
{
    // In g_contagem, pallet p = 4 takes product 4020 (4 % 3 = 1) at 20 kg a box. Stock is 10 + 4 %
    // 7 = 14 boxes and 280 kg; since 4 % 4 = 0, one box fewer is counted, giving 13 boxes, 13 * 20
    // + 0.125 = 260.125 kg and a set update flag. Pallet 1 matches in boxes, 11 and 11, but still
    // differs by 0.125 kg. Arrays indexed directly by g, as in g_pesquisa, need as many entries as
    // the series has rows, or the text is null.
    const QStringList statements = {
        // The register: inventory headers, newest first.
        R"(create temp table g_inventario as
           select g as id_inventario, current_date - g * 3 as data,
                  (array['10 - Entreposto Central', '1 - Câmaras Frias', '2 - Expedição'])[1 + g % 3] as almoxarifado,
                  case when g <= 2 then 'Pendente' when g <= 5 then 'Iniciado' else 'Finalizado' end as descricao_situacao,
                  (array['CONTAGEM', 'RETORNO ETIQUETA', 'BAIXA ETIQUETA', 'CORREÇÃO DE PALLET'])[1 + g % 4] as tipooperacao,
                  (array['Inventário geral', 'Inventário por endereço', 'Inventário rotativo', 'Correção de pallets'])[1 + g % 4]
                    as descricao_operacao,
                  current_date - g * 3 - 1 as data_base_estoque
             from generate_series(1, 40) g)",

        // Addresses of an inventory, by chamber.
        R"(create temp table g_endereco as
           select row_number() over (order by c, r, col, n) as id_inventario_endereco,
                  (c * 10000 + ascii(r) * 10 + col * 100 + n)::numeric as codigo_endereco,
                  'RUA ' || r || ' ' || lpad(col::text, 2, '0') || '-' || n as descricao_endereco,
                  lpad(c::text, 2, '0') || ' - CÂMARA ' || lpad(c::text, 2, '0') || case c when 4 then ' (CONGELADOS)' else '' end
                    as descricao_camara,
                  r as rua, col as coluna, n as nivel, 1 as apto
             from generate_series(1, 4) c, unnest(array['A', 'B', 'C']) r, generate_series(1, 4) col,
                  generate_series(1, 2) n)",

        // The comparison of stock and count by pallet.
        R"(create temp table g_contagem as
           select p as id_pallet_estoque, prod.codigo as codigo_produto, prod.descricao as descricao_produto,
                  (10 + p % 7)::numeric as volume_estoque, round((10 + p % 7) * prod.peso_caixa, 3) as peso_estoque,
                  current_date - 20 - p % 5 as data_producao, current_date + 160 - p % 5 as data_validade,
                  (10 + p % 7 - case when p % 4 = 0 then 1 else 0 end)::numeric as volume_contagem,
                  round((10 + p % 7 - case when p % 4 = 0 then 1 else 0 end) * prod.peso_caixa + (p % 3) * 0.125, 3)
                    as peso_contagem,
                  current_date - 20 - p % 5 as data_producao_contagem_pallet,
                  current_date + 160 - p % 5 as data_validade_contagem_pallet,
                  date_trunc('minute', localtimestamp) - (p * interval '7 minutes') as data_criacao,
                  (array['JOAO.SILVA', 'MARIA.SOUZA', 'PEDRO.ALVES'])[1 + p % 3] as usuario_criacao,
                  1 + p % 2 as codigo_camara_contagem, 'CÂMARA 0' || (1 + p % 2) as camara_contagem,
                  10100 + p as codigo_endereco_contagem, 'RUA A ' || lpad((p % 8)::text, 2, '0') || '-1' as endereco_contagem,
                  case when p % 4 = 0 then 1 else 0 end as atualizar_conforme_contagem
             from generate_series(1, 36) p
             join (values (0, 4012, 'COXA DE FRANGO CONG. CX 18KG', 18.0),
                          (1, 4020, 'PEITO DE FRANGO FILÉ CX 20KG', 20.0),
                          (2, 5110, 'LINGUIÇA TOSCANA CX 12KG', 12.0)) as prod(k, codigo, descricao, peso_caixa)
               on prod.k = p % 3)",

        // Count closing: products against the stock balance, and their label reads.
        R"(create temp table g_fechamento as
           select case when k % 3 = 0 then '0' else '1' end as atualizar, codigo as codigo_produto, descricao,
                  unidade as codigo_unidade_medida, saldo_qtde as saldo_quantidade, saldo_peso,
                  lida_qtde as quantidade_contagem, lida_peso as peso_contagem,
                  saldo_qtde - lida_qtde as quantidade_diferenca, saldo_peso - lida_peso as peso_diferenca,
                  case when lida_qtde = 0 then '(001) Nenhuma leitura realizada' else '' end as critica,
                  1000 + k as sequencial_produto, case when lida_qtde = 0 then '1' else '0' end as caso
             from (values (1, '0000004012', 'COXA DE FRANGO CONG. CX 18KG', 'CX', 40, 720.0, 38, 684.35),
                          (2, '0000004020', 'PEITO DE FRANGO FILÉ CX 20KG', 'CX', 25, 500.0, 25, 500.0),
                          (3, '0000005110', 'LINGUIÇA TOSCANA CX 12KG', 'CX', 12, 144.0, 0, 0),
                          (4, '0000006001', 'ASA DE FRANGO KG', 'KG', 310, 310.5, 298, 298.25),
                          (5, '0000007300', 'SOBRECOXA TEMPERADA CX 15KG', 'CX', 8, 120.0, 9, 135.4))
                  as t(k, codigo, descricao, unidade, saldo_qtde, saldo_peso, lida_qtde, lida_peso))",
        R"(create temp table g_leitura as
           select f.codigo_produto, '789' || lpad((f.sequencial_produto * 100 + n)::text, 10, '0') as codbar,
                  round(f.peso_contagem / greatest(f.quantidade_contagem, 1), 2) as peso,
                  date_trunc('second', localtimestamp) - (n * interval '3 minutes') as data_leitura,
                  (array['COLETOR01', 'COLETOR02'])[1 + n % 2] as usuario_leitura,
                  'ESTACAO-0' || (1 + n % 3) as maquina_leitura, 1 as quantidade
             from g_fechamento f, generate_series(1, 6) n
            where f.quantidade_contagem > 0 and n <= least(f.quantidade_contagem, 6))",

        // Accounting inconsistencies.
        R"(create temp table g_inconsistencia as
           select 1 + g % 2 as codigo_empresa, current_date - g as data, 'INV-' || lpad(g::text, 5, '0') as chave,
                  (array['NF-E', 'AJUSTE', 'TRANSF.'])[1 + g % 3] as especie, (100230 + g)::text as documento,
                  (array['Conta contábil não informada para o almoxarifado',
                         'Centro de custo inativo', 'Histórico padrão não cadastrado'])[1 + g % 3] as descricao
             from generate_series(1, 9) g)",

        // Products to pick from, some inactive.
        R"(create temp table g_pesquisa as
           select case when g in (2, 5) then 1 else 0 end as sel, (4000 + g * 7)::numeric as codigo,
                  (array['COXA DE FRANGO', 'PEITO FILÉ', 'ASA', 'SOBRECOXA', 'LINGUIÇA TOSCANA', 'CORAÇÃO',
                         'MOELA', 'PÉ DE FRANGO', 'CARCAÇA', 'FILEZINHO SASSAMI'])[g] as descricao,
                  (array['CX', 'KG'])[1 + g % 2] as unidade, case when g in (3, 8) then 0 else 1 end as ativo
             from generate_series(1, 10) g)",

        // One record for the controls, and the list of storerooms.
        R"(create temp table g_almoxarifado as
           select * from (values (1, '1 - CÂMARAS FRIAS'), (2, '2 - EXPEDIÇÃO'), (10, '10 - ENTREPOSTO CENTRAL'))
                  as t(codigo_almoxarifado, nome))",
        R"(create temp table g_cadastro as
           select 2 as id_inventario, 'Inventário rotativo da expedição' as descricao, current_date as data,
                  1 as custo_medio, 10 as codigo_almoxarifado, '1' as ativo, 2 as numero_contagem,
                  'Contagem às cegas.' || chr(10) || 'Conferir as etiquetas rasgadas na rua B.' as observacao,
                  'Iniciado' as descricao_situacao)",
    };
    // Order matters: g_leitura selects from g_fechamento, so that table has to exist first. Each
    // counted product gets up to six reads. Product 4012, with sequence 1001 and 38 units weighing
    // 684.35, gets six; its first bar code is 789 followed by 100101 padded to ten digits, and
    // each read weighs 684.35 / 38, rounded to 18.01. Product 5110 has a count of 0 and so gets no
    // reads, which gives the closing page a product with an empty detail.
    for (const QString& sql : statements)
        database.execute(sql);
}

} // namespace gallery
