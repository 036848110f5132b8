// The inventory routines of the host database as the stock grows: 100,000
// and 1,000,000 live boxes (INV_BENCH_CAIXAS picks sizes, e.g.
// "100000,200000,500000,1000000"), 40 boxes on the pallet of each address, an
// inventory by pallet and address counting all of them (1% missing, 0.5%
// found at another address, cancelled boxes found: 0.5% of the stock) and a
// label-read inventory of the same stock (1% not read, 0.5% read with another
// weight, the cancelled boxes read). Every comparison line is marked.
//
// Each size has a database of its own, bench_estoque_<size>, generated
// set-based from a seed and kept between runs: a marker table holds the
// generator's parameters, and the data set is rebuilt only when they differ or
// a run stopped half-way; a kept one is upgraded by hostdb/inventario-db to
// the current steps and routines.
//
// Measured at each size, first with no box blocked, then with every box of
// the inventory blocked by it: the comparison fill (at a first opening and at
// a reopening over the same count), finalization by counts and by label reads
// and their undos, and blocking and releasing the whole inventory. Each
// against bare SQL doing the same row work in the same run, the two measured
// one after the other, the best of four rounds up to 200,000 boxes and two
// above (INV_BENCH_RODADAS), the order swapped every other round. With
// INV_BENCH_CHAVES=1, then the routines that write history and movement rows
// by the million (blocking, releasing, finalizing with and without every box
// blocked) once more with row-by-row foreign keys in place of the
// statement-level reference checks, against the same routines as installed.
#include "BenchCommon.h"
#include "ReferenciaComparacao.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

PGconn* g_conn = nullptr;

void exec(const std::string& sql)
{
    PGresult* r = PQexec(g_conn, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message + "while running: " + sql.substr(0, 300));
    }
    PQclear(r);
}

std::string scalar(const std::string& sql)
{
    PGresult* r = PQexec(g_conn, sql.c_str());
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

PGconn* conecta(const std::string& conninfo)
{
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string m = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(m);
    }
    return c;
}

// Installs the host database (install) or brings a kept data set's up to the
// current steps and routines in place (upgrade), as a cold store's would be.
void instalador(const std::string& comando, const std::string& conninfo)
{
    const std::string cmd =
        std::string(INV_HOSTDB_DIR) + "/inventario-db " + comando + " '" + conninfo + "' >/dev/null";
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("inventario-db " + comando + " failed");
}

// Replaces every {N}, {A}, {C}, {S} by the size's numbers.
std::string com(std::string sql, long caixas, long semente)
{
    const std::map<std::string, std::string> v = {{"{N}", std::to_string(caixas)},
                                                  {"{A}", std::to_string(caixas / 40)},
                                                  {"{C}", std::to_string(caixas / 200)},
                                                  {"{S}", std::to_string(semente)}};
    for (const auto& [k, val] : v)
        for (auto p = sql.find(k); p != std::string::npos; p = sql.find(k, p))
            sql.replace(p, k.size(), val);
    return sql;
}

// The stock: {N} live boxes 1..N, 40 on the pallet of each of {A} addresses,
// and {C} cancelled boxes N+1.. spread over the addresses. r is the box's
// draw (0..999) from the seed: r < 10 missing from the count and not read,
// 10 <= r < 15 found at the next address and read with another weight.
const char* const Estoque = R"SQL(
insert into orvex_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');
insert into orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Câmaras', 1);
insert into orvex_mat.unidade_medida values ('KG', 'Quilograma');
insert into orvex_mat.material (codigo_material, descricao, codigo_unidade_medida) values (1, 'Carnes', 'KG');
insert into orvex_mat.camara (id_camara, codigo_camara, descricao, posicao_camara, tamanho_camara, posicao_rua, tamanho_rua,
                              posicao_coluna, tamanho_coluna, posicao_nivel, tamanho_nivel, posicao_apto, tamanho_apto)
values (1, 1, 'Câmara 01', 2, 1, 5, 3, 10, 2, 14, 1, 17, 1);
insert into orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
select a, 1, a, format('C1-R%s-C%s-N%s-A%s', lpad((a / 250 + 1)::text, 3, '0'), lpad((a / 10 % 25 + 1)::text, 2, '0'),
                     a / 2 % 5 + 1, a % 2 + 1), 1
  from generate_series(1, {A}) a;
insert into orvex_pcp.pallet (id_pallet, codigo_almoxarifado, id_endereco_almoxarifado)
select a, 1, a from generate_series(1, {A}) a;
insert into orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, codigo_material,
                               peso_liquido_padrao)
select p, p::text, 'Produto ' || p, 'KG', 1, 20 from generate_series(1, 200) p;
insert into orvex_pcp.custo_produto select 1, p, current_date - 90, 10 + p / 10.0 from generate_series(1, 200) p;
insert into orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado,
                                    id_endereco_almoxarifado, id_pallet, data_producao, data_validade, data_etiqueta, peso,
                                    quantidade, cancelado, data_cancelamento)
select i, 100000000 + i, (h >> 20) % 200 + 1, 1, 1, e, e, current_date - 20 - ((h >> 40) % 30)::int, current_date + 300,
       current_date - 20 + time '08:00', 18 + (h >> 10) % 40 / 10.0, 1,
       case when i > {N} then 1 else 0 end, case when i > {N} then current_date - 10 + time '09:00' end
  from generate_series(1, {N} + {C}) i
 cross join lateral (select abs(hashint8extended(i, {S})) as h) x
 cross join lateral (select case when i > {N} then h % {A} + 1 else (i - 1) / 40 + 1 end as e) y
 order by e, i;
create table public.bench_sorteio as
select id_lote_entrada, abs(hashint8extended(id_lote_entrada::int8, {S} + 1)) % 1000 as r
  from orvex_pcp.lote_entrada;
alter table public.bench_sorteio add primary key (id_lote_entrada);
insert into orvex_pcp.setor_industria values (1, 'Câmaras frias');
insert into orvex_pcp.motivo_bloqueio values (1, 'Bloqueio para inventário', 'B'), (2, 'Liberação após inventário', 'D');
insert into orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao, realizar_contagem_pallet,
        realizar_contagem_endereco, numero_contagem, id_setor_industria, id_motivo_bloqueio, id_motivo_desbloqueio)
values (1, 'Inventário por pallet e endereço', 'C', 1, 1, 1, 1, 1, 2),
       (2, 'Contagem por leitura de etiquetas', 'C', 0, 0, 1, null, null, null);
)SQL";

// Inventory 1 counts by pallet and address; inventory 2 reads labels. Only
// one is open at a time and the other dated a day earlier, so that each can
// be finalized and undone in turn (an undo is refused under a later one).
const char* const Inventarios = R"SQL(
insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem, codigo_operacao)
values (1, current_date, 1, 1, current_date, 1);
insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
select a, 1, 1, a from generate_series(1, {A}) a;
insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
select p, 1, p from generate_series(1, 200) p;
insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada) values (1, 1);
create temporary table achado as
select l.id_lote_entrada, l.sequencial_produto, l.peso,
       case when l.cancelado = 0 and s.r between 10 and 14 then l.id_endereco_almoxarifado % {A} + 1
            else l.id_endereco_almoxarifado end as endereco
  from orvex_pcp.lote_entrada l join public.bench_sorteio s using (id_lote_entrada)
 where l.cancelado = 1 or s.r >= 10;
insert into orvex_pcp.inventario_contagem_pallet (id_inventario_contagem_pallet, id_inventario_endereco, numero_contagem,
                                                  id_pallet, volume, peso)
select endereco, endereco, 1, endereco, count(*), sum(peso) from achado group by endereco;
insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem, id_endereco_almoxarifado,
                                           id_pallet, id_inventario_contagem_pallet)
select sequencial_produto, id_lote_entrada, 1, endereco, endereco, endereco from achado order by endereco, id_lote_entrada;
drop table achado;
update orvex_pcp.inventario set situacao = 2, data = current_date - 1 where id_inventario = 1;
insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem, codigo_operacao)
values (2, current_date, 1, 1, current_date, 2);
insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto, atualizar)
select 1000 + p, 2, p, 1 from generate_series(1, 200) p;
insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada) values (2, 1);
insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem)
select 2, l.numero_caixa::text, l.sequencial_produto, 1, l.peso + case when s.r between 10 and 14 then 0.5 else 0 end, 1
  from orvex_pcp.lote_entrada l join public.bench_sorteio s using (id_lote_entrada)
 where l.cancelado = 1 or s.r >= 10
 order by l.id_endereco_almoxarifado, l.id_lote_entrada;
)SQL";

// Opens one of the two inventories (the other closed and a day earlier).
std::string abre(int inventario)
{
    const std::string outro = inventario == 1 ? "2" : "1";
    return "update orvex_pcp.inventario set situacao = 2, data = current_date - 1 where id_inventario = " + outro
        + ";"
          "update orvex_pcp.inventario set situacao = 1, data = current_date where id_inventario = "
        + std::to_string(inventario) + ";";
}

// The tables the routines write. Dead rows of one step must not slow the next
// one, ours or the reference: each measurement starts after their vacuum, and
// with no dirty pages left for the checkpointer to write in its middle.
const char* const Escritas = "orvex_pcp.lote_entrada, orvex_pcp.movimento_estoque, orvex_pcp.lancamento_estoque,"
                             " orvex_pcp.hist_bloqueio_lote_entrada, orvex_pcp.temp_contagem_endereco_pallet,"
                             " orvex_pcp.ajuste_estoque_inventario";

void limpa()
{
    exec(std::string("vacuum analyze ") + Escritas);
    exec("checkpoint");
}

// Only that vacuum: an autovacuum worker woken by a million rows written would
// vacuum the boxes or their history in the middle of the next measurement
// (it doubled one first fill of the comparison).
void semAutovacuum()
{
    std::istringstream tabelas(Escritas);
    for (std::string t; std::getline(tabelas, t, ',');)
        exec("alter table " + t + " set (autovacuum_enabled = off)");
}

// Writing a set of box changes (table alvo: the box, its new values, its
// kind) the bare way: release history rows, movement rows, the boxes, the
// postings.
const char* const GravaAlvo = R"SQL(
with h as (
    insert into orvex_pcp.hist_bloqueio_lote_entrada
           (id_lote_entrada, id_setor_industria, id_motivo_bloqueio, bloqueado, data_operacao, usuario, id_inventario)
    select a.id_lote_entrada, 1, 2, a.bloqueado_novo, now(), session_user, a.inventario
      from alvo a where a.bloqueado_novo <> a.bloqueado
    returning id_hist_bloqueio_lote_entrada, id_lote_entrada)
insert into orvex_pcp.movimento_estoque
       (id_inventario, numero_contagem, origem, id_lote_entrada, tipo_movimento, codigo_empresa_antes,
        codigo_empresa_depois, codigo_almoxarifado_antes, codigo_almoxarifado_depois, id_endereco_almoxarifado_antes,
        id_endereco_almoxarifado_depois, id_pallet_antes, id_pallet_depois, peso_antes, peso_depois, cancelado_antes,
        cancelado_depois, expedido_antes, expedido_depois, bloqueado_antes, bloqueado_depois, data_cancelamento_antes,
        data_cancelamento_depois, id_hist_bloqueio_lote_entrada, data_movimento)
select a.inventario, 1, 'F', a.id_lote_entrada, a.tipo, a.codigo_empresa, a.codigo_empresa, a.codigo_almoxarifado, 1,
       a.id_endereco_almoxarifado, a.endereco_novo, a.id_pallet, a.pallet_novo, a.peso, a.peso_novo, a.cancelado,
       a.cancelado_novo, a.expedido, 0, a.bloqueado, a.bloqueado_novo, a.data_cancelamento,
       case when a.tipo = 'B' then now()::timestamp end, h.id_hist_bloqueio_lote_entrada, now()
  from alvo a left join h using (id_lote_entrada);
update orvex_pcp.lote_entrada l
   set id_endereco_almoxarifado = a.endereco_novo, id_pallet = a.pallet_novo, peso = a.peso_novo,
       cancelado = a.cancelado_novo, codigo_almoxarifado = 1, bloqueado = a.bloqueado_novo,
       data_cancelamento = case when a.tipo = 'B' then now()::timestamp end
  from alvo a where l.id_lote_entrada = a.id_lote_entrada;
insert into orvex_pcp.lancamento_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto, id_lote_entrada,
       id_inventario, numero_contagem, data_lancamento, tipo_lancamento, quantidade, peso, custo_unitario)
select 1, 1, a.sequencial_produto, a.id_lote_entrada, a.inventario, 1, now(),
       case when a.tipo = 'R' or a.peso_novo > a.peso then 'E' else 'S' end, a.quantidade, a.peso_novo, c.custo_unitario
  from alvo a
  join orvex_pcp.custo_produto c on c.codigo_empresa = 1 and c.sequencial_produto = a.sequencial_produto
 where a.tipo in ('B', 'R', 'P');
commit;
)SQL";

// Bare counterpart of finalizar_inventario: stock, count and marks read once;
// a box blocked and found where it is released.
const std::string FinalizarReferencia = std::string(R"SQL(
begin;
create temporary table alvo on commit drop as
select l.*, 1 as inventario,
       case when c.id_lote_entrada is null then 'B' when l.cancelado = 1 then 'R'
            when (c.id_endereco_almoxarifado, c.id_pallet) is distinct from (l.id_endereco_almoxarifado, l.id_pallet)
            then 'M' else 'D' end as tipo,
       coalesce(c.id_endereco_almoxarifado, l.id_endereco_almoxarifado) as endereco_novo,
       coalesce(c.id_pallet, l.id_pallet) as pallet_novo, l.peso as peso_novo,
       case when c.id_lote_entrada is null then 1 else 0 end as cancelado_novo,
       case when c.id_lote_entrada is null then l.bloqueado else 0 end as bloqueado_novo
  from (select l.id_lote_entrada from orvex_pcp.inventario_endereco ie
          join orvex_pcp.lote_entrada l on l.id_endereco_almoxarifado = ie.id_endereco_almoxarifado
         where ie.id_inventario = 1 and l.cancelado = 0 and l.expedido = 0) e
  full join (select ic.* from orvex_pcp.inventario_produto ip
               join orvex_pcp.inventario_contagem ic on ic.id_inventario_produto = ip.id_inventario_produto
              where ip.id_inventario = 1 and ic.numero_contagem = 1) c on c.id_lote_entrada = e.id_lote_entrada
  join orvex_pcp.lote_entrada l on l.id_lote_entrada = coalesce(e.id_lote_entrada, c.id_lote_entrada)
  join (select distinct id_lote_entrada from orvex_pcp.temp_contagem_endereco_pallet
         where id_inventario = 1 and numero_contagem = 1 and atualizar_conforme_contagem = 1) t
    on t.id_lote_entrada = l.id_lote_entrada
 where c.id_lote_entrada is null or l.cancelado = 1 or l.bloqueado = 1
    or (c.id_endereco_almoxarifado, c.id_pallet) is distinct from (l.id_endereco_almoxarifado, l.id_pallet);
)SQL")
    + GravaAlvo;

// Bare counterpart of finalizar_inventario_codbar (blocking untouched).
const std::string FinalizarCodbarReferencia = std::string(R"SQL(
begin;
create temporary table alvo on commit drop as
select l.*, 2 as inventario,
       case when r.id_lote_entrada is null then 'B' when l.cancelado = 1 then 'R' else 'P' end as tipo,
       l.id_endereco_almoxarifado as endereco_novo, l.id_pallet as pallet_novo, coalesce(r.peso, l.peso) as peso_novo,
       case when r.id_lote_entrada is null then 1 else 0 end as cancelado_novo, l.bloqueado as bloqueado_novo
  from (select l.id_lote_entrada from orvex_pcp.inventario_produto ip
          join orvex_pcp.lote_entrada l on l.sequencial_produto = ip.sequencial_produto
         where ip.id_inventario = 2 and ip.atualizar = 1 and l.codigo_almoxarifado = 1
           and l.cancelado = 0 and l.expedido = 0) e
  full join (select l.id_lote_entrada, r.peso from orvex_pcp.inventario_codbar r
               join orvex_pcp.lote_entrada l on l.numero_caixa = r.codbar::numeric
              where r.id_inventario = 2 and r.numero_contagem = 1) r on r.id_lote_entrada = e.id_lote_entrada
  join orvex_pcp.lote_entrada l on l.id_lote_entrada = coalesce(e.id_lote_entrada, r.id_lote_entrada)
 where r.id_lote_entrada is null or l.cancelado = 1 or r.peso <> l.peso;
)SQL")
    + GravaAlvo;

// Bare counterpart of desfaz_finalizar_inventario.
std::string desfazReferencia(int inventario)
{
    const std::string i = std::to_string(inventario);
    return "begin;"
           "update orvex_pcp.lote_entrada l set codigo_empresa = m.codigo_empresa_antes,"
           " codigo_almoxarifado = m.codigo_almoxarifado_antes, id_endereco_almoxarifado = m.id_endereco_almoxarifado_antes,"
           " id_pallet = m.id_pallet_antes, peso = m.peso_antes, cancelado = m.cancelado_antes,"
           " expedido = m.expedido_antes, bloqueado = m.bloqueado_antes, data_cancelamento = m.data_cancelamento_antes,"
           " data_expedicao = m.data_expedicao_antes"
           " from orvex_pcp.movimento_estoque m where m.id_inventario = "
        + i
        + " and l.id_lote_entrada = m.id_lote_entrada;"
          "with m as (delete from orvex_pcp.movimento_estoque where id_inventario = "
        + i
        + " returning id_hist_bloqueio_lote_entrada)"
          " delete from orvex_pcp.hist_bloqueio_lote_entrada h using m"
          " where h.id_hist_bloqueio_lote_entrada = m.id_hist_bloqueio_lote_entrada;"
          "delete from orvex_pcp.lancamento_estoque where id_inventario = "
        + i
        + ";"
          "commit;";
}

// Bare counterpart of bloqueio_desbloqueio_endereco: the live boxes at the
// inventory's addresses change their flag, each with a history row.
std::string bloqueioReferencia(int operacao)
{
    const std::string op = std::to_string(operacao), antes = std::to_string(1 - operacao);
    return "with c as (update orvex_pcp.lote_entrada l set bloqueado = " + op
        + " from orvex_pcp.inventario_endereco ie where ie.id_inventario = 1"
          " and l.id_endereco_almoxarifado = ie.id_endereco_almoxarifado and l.codigo_almoxarifado = 1"
          " and l.cancelado = 0 and l.expedido = 0 and l.bloqueado = "
        + antes
        + " returning l.id_lote_entrada)"
          " insert into orvex_pcp.hist_bloqueio_lote_entrada (id_lote_entrada, id_setor_industria, id_motivo_bloqueio,"
          " bloqueado, data_operacao, usuario, id_inventario)"
          " select id_lote_entrada, 1, "
        + (operacao == 1 ? std::string("1") : std::string("2")) + ", " + op + ", now(), session_user, 1 from c";
}

// Row-by-row foreign keys in place of the statement-level reference checks
// (the installed form), or back.
void chavesPorLinha(bool sim)
{
    const std::string gatilhos =
        std::string(" for r in select distinct esquema, tabela from orvex.referencia_por_instrucao loop"
                    "  execute format('alter table %I.%I ")
        + (sim ? "disable" : "enable") + " trigger tg_referencias_inclusao, " + (sim ? "disable" : "enable")
        + " trigger tg_referencias_alteracao', r.esquema, r.tabela);"
          " end loop;";
    if (sim)
        exec(
            "do $$ declare r record; begin"
            " for r in select * from orvex.referencia_por_instrucao loop"
            "  execute format('alter table %I.%I add constraint %I foreign key (%I) references %I.%I (%I)%s not valid',"
            "   r.esquema, r.tabela, r.restricao, r.coluna, r.esquema_ref, r.tabela_ref, r.coluna_ref,"
            "   case r.ao_excluir when 'N' then ' on delete set null' when 'C' then ' on delete cascade' else '' end);"
            " end loop;"
            + gatilhos + " end $$");
    else
        exec("do $$ declare r record; begin"
             " for r in select * from orvex.referencia_por_instrucao loop"
             "  execute format('alter table %I.%I drop constraint if exists %I', r.esquema, r.tabela, r.restricao);"
             " end loop;"
             + gatilhos + " end $$");
}

struct Par {
    double ours = 1e100, reference = 1e100;
};

struct Medidas {
    std::vector<std::pair<std::string, Par>> pares;
    void guarda(const std::string& nome, const Par& p)
    {
        pares.emplace_back(nome, p);
        bench::report(nome.c_str(), p.ours, p.reference);
    }
};

int g_rodadas = 1;

// One measurement of a round: keeps the best time so far.
void melhor(double& atual, const std::function<void()>& passo)
{
    atual = std::min(atual, bench::seconds(passo));
}

// Ours and bare run next to each other, and which goes first alternates from
// round to round: the machine's speed drifts by a fifth over minutes here,
// and a pair measured minutes apart, always in the same order, carried that
// drift into the ratio.
void emPar(int round, const std::function<void()>& nossa, const std::function<void()>& nua)
{
    if (round % 2 == 0) {
        nossa();
        nua();
    } else {
        nua();
        nossa();
    }
}

// Two steps, the second taking back the first (a finish and its undo, a block
// and its release), ours and bare side by side in one round; each pair starts
// after preparar.
void medeDois(int round, const std::function<void()>& preparar, Par& primeiro, Par& segundo,
              const std::function<void()>& nosso1, const std::function<void()>& nosso2,
              const std::function<void()>& nu1, const std::function<void()>& nu2)
{
    emPar(
        round,
        [&] {
            preparar();
            melhor(primeiro.ours, nosso1);
            limpa();
            melhor(segundo.ours, nosso2);
        },
        [&] {
            preparar();
            melhor(primeiro.reference, nu1);
            limpa();
            melhor(segundo.reference, nu2);
        });
}

// Finalizing and undoing, ours and bare, each the best of the rounds.
void mede(const std::string& finalizar, const std::string& finalizarReferencia, int inventario, Par& fin, Par& des)
{
    const std::string i = std::to_string(inventario);
    for (int round = 0; round < g_rodadas; ++round)
        medeDois(
            round, limpa, fin, des, [&] { exec("select " + finalizar + "(" + i + ", 1)"); },
            [&] { exec("select pkg_inventario.desfaz_finalizar_inventario(" + i + ", 1)"); },
            [&] { exec(finalizarReferencia); }, [&] { exec(desfazReferencia(inventario)); });
}

// The comparison filled at a first opening (no rows of the inventory yet)
// against the bare insert of the same rows into the same table, and refilled
// at a reopening over an unchanged count against the bare replacement of
// every row. Every first opening, ours or bare, starts from the same table:
// the inventory's rows deleted, the indexes rebuilt (what ran before would
// otherwise leave each a different number of emptied index pages to fill).
std::pair<Par, Par> medeGera()
{
    Par primeira, reaberta;
    const auto gera = [] { exec("select pkg_inventario.gera_temp_contagem_endereco(1, 1)"); };
    const auto esvazia = [] {
        exec("delete from orvex_pcp.temp_contagem_endereco_pallet where id_inventario = 1");
        exec("reindex table orvex_pcp.temp_contagem_endereco_pallet");
        limpa();
    };
    const auto nua = [] { exec(bench::GeraTempReferencia); };
    bool nossas = false; // the table holds the rows of our own fill
    for (int round = 0; round < g_rodadas; ++round) {
        emPar(
            round,
            [&] {
                esvazia();
                melhor(primeira.ours, gera);
                nossas = true;
            },
            [&] {
                esvazia();
                melhor(primeira.reference, nua);
                nossas = false;
            });
        emPar(
            round,
            [&] {
                // a reopening over our own fill of the same count
                if (!nossas)
                    gera();
                limpa();
                melhor(reaberta.ours, gera);
                nossas = true;
            },
            [&] {
                limpa();
                melhor(reaberta.reference, nua);
                nossas = false;
            });
    }
    // Every line marked, as "Selecionar Todos" does, on the routine's own rows.
    if (!nossas)
        gera();
    exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1 where id_inventario = 1");
    return {primeira, reaberta};
}

// One state (no box blocked, or all blocked by inventory 1): comparison,
// both finalizations and their undos.
void medeEstado(const std::string& sufixo, Medidas& m)
{
    exec(abre(1));
    const auto [primeira, reaberta] = medeGera();
    m.guarda("gera_temp_contagem_endereco" + sufixo, primeira);
    m.guarda("gera_temp_contagem_endereco_reaberta" + sufixo, reaberta);
    Par fin, des;
    mede("pkg_inventario.finalizar_inventario", FinalizarReferencia, 1, fin, des);
    m.guarda("finalizar_inventario" + sufixo, fin);
    m.guarda("desfaz_finalizar_inventario" + sufixo, des);
    exec(abre(2));
    Par finCodbar, desCodbar;
    mede("pkg_inventario.finalizar_inventario_codbar", FinalizarCodbarReferencia, 2, finCodbar, desCodbar);
    m.guarda("finalizar_codbar" + sufixo, finCodbar);
    m.guarda("desfaz_finalizar_codbar" + sufixo, desCodbar);
}

void medeBloqueio(const std::string& sufixo, Medidas& m)
{
    exec(abre(1));
    Par bloq, desbloq;
    // Each pair starts with no history of the inventory, as a first block does.
    const auto semHistorico = [] {
        exec("delete from orvex_pcp.hist_bloqueio_lote_entrada where id_inventario = 1");
        limpa();
    };
    for (int round = 0; round < g_rodadas; ++round)
        medeDois(
            round, semHistorico, bloq, desbloq,
            [] { exec("select pkg_inventario.bloqueio_desbloqueio_endereco(1, 1)"); },
            [] { exec("select pkg_inventario.bloqueio_desbloqueio_endereco(1, 0)"); },
            [] { exec(bloqueioReferencia(1)); }, [] { exec(bloqueioReferencia(0)); });
    m.guarda("bloqueio_endereco" + sufixo, bloq);
    m.guarda("desbloqueio_endereco" + sufixo, desbloq);
    exec("delete from orvex_pcp.hist_bloqueio_lote_entrada where id_inventario = 1");
}

// Blocking, releasing and finalizing by counts (none and all blocked) with
// row-by-row foreign keys, against the same routines as installed, measured
// above in this run (m): statement-level checks / keys.
void medeChaves(const std::string& k, Medidas& m)
{
    const auto instalado = [&](const std::string& nome) {
        for (const auto& [n, p] : m.pares)
            if (n == nome)
                return p.ours;
        return 0.0;
    };
    chavesPorLinha(true);
    const auto uma = [](const std::string& sql) {
        limpa();
        return bench::seconds([&] { exec(sql); });
    };
    exec(abre(1));
    const double fin = uma("select pkg_inventario.finalizar_inventario(1, 1)");
    uma("select pkg_inventario.desfaz_finalizar_inventario(1, 1)");
    const double bloq = uma("select pkg_inventario.bloqueio_desbloqueio_endereco(1, 1)");
    const double finBloq = uma("select pkg_inventario.finalizar_inventario(1, 1)");
    uma("select pkg_inventario.desfaz_finalizar_inventario(1, 1)");
    const double desbloq = uma("select pkg_inventario.bloqueio_desbloqueio_endereco(1, 0)");
    exec("delete from orvex_pcp.hist_bloqueio_lote_entrada where id_inventario = 1");
    chavesPorLinha(false);
    const auto par = [&](const char* nome, const std::string& medida, double chaves) {
        bench::report(("integrity " + std::string(nome) + k + " (statement checks / foreign keys)").c_str(),
                      instalado(medida), chaves);
    };
    par("bloqueio_endereco", "bloqueio_endereco" + k, bloq);
    par("desbloqueio_endereco", "desbloqueio_endereco" + k, desbloq);
    par("finalizar_inventario", "finalizar_inventario" + k, fin);
    par("finalizar_inventario_bloqueado", "finalizar_inventario" + k + "_bloqueado", finBloq);
}

// Builds (or finds) the data set of one size; returns how long building took
// (0 when reused).
double preparaBase(const std::string& base, const std::string& admin, long caixas, long semente)
{
    const std::string parametros = "caixas=" + std::to_string(caixas) + ";semente=" + std::to_string(semente);
    const std::string conninfo = admin + " dbname=" + base;
    {
        PGconn* a = conecta(admin);
        PGresult* r = PQexec(a, ("select 1 from pg_database where datname = '" + base + "'").c_str());
        const bool existe = PQntuples(r) > 0;
        PQclear(r);
        PQfinish(a);
        if (existe) {
            g_conn = conecta(conninfo);
            if (scalar("select parametros from public.bench_gerador where not sujo") == parametros) {
                instalador("upgrade", conninfo);
                return 0;
            }
            PQfinish(g_conn);
            g_conn = nullptr;
        }
    }
    return bench::seconds([&] {
        g_conn = conecta(admin);
        exec("drop database if exists " + base + " with (force)");
        exec("create database " + base);
        PQfinish(g_conn);
        instalador("install", conninfo);
        g_conn = conecta(conninfo);
        exec("set client_min_messages = warning");
        exec(com(Estoque, caixas, semente));
        exec(com(Inventarios, caixas, semente));
        exec("create table public.bench_gerador (parametros text not null, sujo boolean not null default false)");
        exec("insert into public.bench_gerador (parametros) values ('" + parametros + "')");
        exec("vacuum analyze");
    });
}

} // namespace

int main()
{
    const char* tamanhos = std::getenv("INV_BENCH_CAIXAS");
    std::vector<long> caixas;
    std::istringstream in(tamanhos && *tamanhos ? tamanhos : "100000,1000000");
    for (std::string t; std::getline(in, t, ',');)
        caixas.push_back(std::stol(t));
    const char* rodadas = std::getenv("INV_BENCH_RODADAS");
    const long semente = 20261215;

    // The cluster of INV_BENCH_CONNINFO, another database per size.
    const std::string admin = bench::conninfo() + " dbname=postgres";
    std::map<long, Medidas> todas;
    try {
        for (long n : caixas) {
            const std::string base = "bench_estoque_" + std::to_string(n);
            const double construcao = preparaBase(base, admin, n, semente);
            // A small size is measured in fractions of a second, where the
            // machine's drift weighs most: more rounds there, which cost little.
            g_rodadas = rodadas ? std::atoi(rodadas) : (n <= 200000 ? 4 : 2);
            exec("set client_min_messages = warning");
            if (construcao > 0)
                std::printf("  %ld boxes: data set built in %.1f s\n", n, construcao);
            else
                std::printf("  %ld boxes: data set reused\n", n);
            std::fflush(stdout);
            // A run that stops half-way leaves the data set to be rebuilt.
            exec("update public.bench_gerador set sujo = true");
            semAutovacuum();

            Medidas& m = todas[n];
            const std::string k = std::string("_") + std::to_string(n / 1000) + "k";
            medeEstado(k, m);
            medeBloqueio(k, m);
            exec(abre(1));
            exec("select pkg_inventario.bloqueio_desbloqueio_endereco(1, 1)");
            medeEstado(k + "_bloqueado", m);
            exec(abre(1));
            exec("select pkg_inventario.bloqueio_desbloqueio_endereco(1, 0)");
            exec("delete from orvex_pcp.hist_bloqueio_lote_entrada where id_inventario = 1");
            if (std::getenv("INV_BENCH_CHAVES"))
                medeChaves(k, m);
            exec("update public.bench_gerador set sujo = false");
            limpa();

            std::printf("  %ld boxes: %s MB on disk\n", n,
                        scalar("select pg_database_size(current_database()) / 1048576").c_str());
            PQfinish(g_conn);
            g_conn = nullptr;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench escala_estoque: %s\n", e.what());
        if (g_conn)
            PQfinish(g_conn);
        return 1;
    }

    // Per size: every routine, ours and bare, their ratio and our time per
    // box (microseconds); then the growth of the time per box from the
    // smallest size to the largest.
    if (todas.empty())
        return 0;
    const auto nomeBase = [](std::string nome, long n) {
        const std::string k = std::string("_").append(std::to_string(n / 1000)).append("k");
        if (const auto corte = nome.find(k); corte != std::string::npos)
            nome.erase(corte, k.size());
        return nome;
    };
    for (const auto& [n, m] : todas) {
        std::printf("  %ld boxes %27s  ours s  bare s  ratio  us/box\n", n, "");
        for (const auto& [nome, p] : m.pares)
            std::printf("  %-40s %7.2f %7.2f %5.2f%s %7.2f\n", nomeBase(nome, n).c_str(), p.ours, p.reference,
                        p.ours / p.reference, p.ours / p.reference > 1.5 ? "!" : " ", p.ours / double(n) * 1e6);
    }
    const Medidas& menor = todas.begin()->second;
    std::printf("  time per box (us), ours:");
    for (const auto& [n, m] : todas)
        std::printf(" %ldk", n / 1000);
    std::printf("  growth\n");
    for (std::size_t i = 0; i < menor.pares.size(); ++i) {
        std::printf("  %-36s", nomeBase(menor.pares[i].first, todas.begin()->first).c_str());
        double primeiro = 0, ultimo = 0;
        for (const auto& [n, m] : todas) {
            const double us = m.pares[i].second.ours / static_cast<double>(n) * 1e6;
            std::printf(" %7.2f", us);
            if (primeiro == 0)
                primeiro = us;
            ultimo = us;
        }
        std::printf("  %.2f%s\n", ultimo / primeiro, ultimo / primeiro > 1.3 ? "!" : "");
    }
    return 0;
}
