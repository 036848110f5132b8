// The inventory routines of the host database on a generated cold store:
// 200,000 live boxes at 5,000 addresses (one pallet each), an inventory by
// pallet and address counting all of them with 2% divergence (1% missing,
// 0.5% found at another address, 0.5% cancelled boxes found), and a
// label-read inventory of the same stock (1% not read, 0.5% cancelled boxes
// read, 0.5% read with another weight). Every line is marked to follow the
// count, as "Selecionar Todos" does.
//
// Each routine is measured against bare SQL doing the same row work in the
// same run: reading the same stock and count rows once and writing the same
// rows (comparison rows; movement, box and posting rows), without the
// routine's checks, scope rules and helpers.
#include "BenchCommon.h"
#include "ReferenciaComparacao.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace {

// Opened by main and used by exec and scalar for their statements. Staying on one session matters:
// the temporary tables achado and alvo and the client_min_messages setting exist only in the
// session that made them. Nothing here locks the connection, so calls must not overlap.
PGconn* g_conn = nullptr;

// Runs one statement or a whole script separated by semicolons. PQexec stops at the first failure
// and hands back one result, that of the failed or of the last statement, so a single status check
// covers the script. A failure becomes an exception, which ends the run in main's catch block.
void exec(const std::string& sql)
{
    // A script without its own begin runs as one implicit transaction, so a load such as Estoque
    // goes in whole or not at all. The bare scripts bring their own begin and commit.
    PGresult* r = PQexec(g_conn, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    // Two statuses mean success: PGRES_COMMAND_OK for statements that return no rows, such as an
    // insert, and PGRES_TUPLES_OK for a select that calls a routine.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // Copied into a string first, because the text belongs to r and goes away with PQclear.
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(message + "while running: " + sql.substr(0, 300));
    }
    PQclear(r);
}

// Returns the first column of the first row as text. A failed query, an empty result and a null
// value all come back as an empty string, unlike exec, which throws. It therefore suits the
// figures printed at the end, not steps that later work depends on.
std::string scalar(const std::string& sql)
{
    PGresult* r = PQexec(g_conn, sql.c_str());
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

// Dead rows of one round must not slow the next one, ours or the reference.
void limpa()
{
    // PostgreSQL refuses VACUUM inside a transaction block, so this has to be sent as a single
    // statement while no transaction is open. The bare scripts end in commit, which keeps that
    // true between rounds. The analyze half refreshes the planner's statistics after thousands of
    // boxes changed.
    exec("vacuum analyze orvex_pcp.lote_entrada, orvex_pcp.movimento_estoque, orvex_pcp.lancamento_estoque,"
         " orvex_pcp.temp_contagem_endereco_pallet, orvex_pcp.ajuste_estoque_inventario");
}

// Cascade also empties the tables that refer to these six through foreign keys, directly or
// through others, so a repeat run can insert the same fixed ids again. Whatever those tables held
// is lost, so the connection must point at a database whose contents may go.
const char* const Limpa = R"SQL(
truncate orvex_fis.empresa, orvex_mat.unidade_medida, orvex_mat.camara, orvex_pcp.setor_industria,
         orvex_pcp.motivo_bloqueio, orvex_pcp.motivo_inventario cascade;
)SQL";

// Ids are plain numbers, so later scripts can work out which box lies where. Box i has product i %
// 200 + 1 and, when live, address and pallet (i - 1) / 40 + 1: box 50 lies at address 2 with
// product 51. Cancelled boxes go to every fifth address, 200001 to 1 and 200002 to 6. Address
// names fit the positions stored with the chamber: 1234 gives C1-R05-C24-N3-A1, with the two
// digits after R starting at position 5. Each product gets one cost row; a second would double the
// bare postings, which join to it.
const char* const Estoque = R"SQL(
insert into orvex_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico');
insert into orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'Câmaras', 1);
insert into orvex_mat.unidade_medida values ('KG', 'Quilograma');
insert into orvex_mat.material (codigo_material, descricao, codigo_unidade_medida) values (1, 'Carnes', 'KG');
insert into orvex_mat.camara (id_camara, codigo_camara, descricao, posicao_camara, tamanho_camara, posicao_rua, tamanho_rua,
                              posicao_coluna, tamanho_coluna, posicao_nivel, tamanho_nivel, posicao_apto, tamanho_apto)
values (1, 1, 'Câmara 01', 2, 1, 5, 2, 9, 2, 13, 1, 16, 1);
insert into orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
select a, 1, a, format('C1-R%s-C%s-N%s-A%s', lpad((a / 250 + 1)::text, 2, '0'), lpad((a / 10 % 25 + 1)::text, 2, '0'),
                     a / 2 % 5 + 1, a % 2 + 1), 1
  from generate_series(1, 5000) a;
insert into orvex_pcp.pallet (id_pallet, codigo_almoxarifado, id_endereco_almoxarifado)
select a, 1, a from generate_series(1, 5000) a;
insert into orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, codigo_material,
                               peso_liquido_padrao)
select p, p::text, 'Produto ' || p, 'KG', 1, 20 from generate_series(1, 200) p;
insert into orvex_pcp.custo_produto select 1, p, current_date - 90, 10 + p / 10.0 from generate_series(1, 200) p;
-- boxes 1..200000 live, 40 on the pallet of each address; 200001..201000 cancelled
insert into orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado,
                                    id_endereco_almoxarifado, id_pallet, data_producao, data_validade, data_etiqueta, peso,
                                    quantidade, cancelado, data_cancelamento)
select i, 100000000 + i, i % 200 + 1, 1, 1, e, e, current_date - 20, current_date + 300,
       current_date - 20 + time '08:00', 18 + (i % 40) / 10.0, 1,
       case when i > 200000 then 1 else 0 end, case when i > 200000 then current_date - 10 + time '09:00' end
  from generate_series(1, 201000) i
 cross join lateral (select case when i > 200000 then (i - 200001) * 5 % 5000 + 1 else (i - 1) / 40 + 1 end as e) x;
insert into orvex_pcp.setor_industria values (1, 'Câmaras frias');
insert into orvex_pcp.motivo_bloqueio values (1, 'Bloqueio para inventário', 'B'), (2, 'Liberação após inventário', 'D');
insert into orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao, realizar_contagem_pallet,
        realizar_contagem_endereco, numero_contagem, id_setor_industria, id_motivo_bloqueio, id_motivo_desbloqueio)
values (1, 'Inventário por pallet e endereço', 'C', 1, 1, 1, 1, 1, 2),
       (2, 'Contagem por leitura de etiquetas', 'C', 0, 0, 1, null, null, null);
)SQL";

// The divergences follow from the box id. Live boxes with id % 100 = 0 are left out of achado
// (2,000 boxes), live ones with id % 200 = 50 are counted one address further on (1,000), and the
// 1,000 cancelled boxes are counted where they lie. Box 50, stocked at address 2, is found at 3.
// In total 199,000 boxes are counted. The address number doubles as id of the inventory address,
// the pallet and the pallet count, so the inserts link rows without lookups.
const char* const InventarioEndereco = R"SQL(
insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem, codigo_operacao)
values (1, current_date, 1, 1, current_date, 1);
insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
select a, 1, 1, a from generate_series(1, 5000) a;
insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
select p, 1, p from generate_series(1, 200) p;
insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada) values (1, 1);
create temporary table achado as
select l.id_lote_entrada, l.sequencial_produto,
       case when l.id_lote_entrada <= 200000 and l.id_lote_entrada % 200 = 50
            then l.id_endereco_almoxarifado % 5000 + 1 else l.id_endereco_almoxarifado end as endereco
  from orvex_pcp.lote_entrada l
 where not (l.id_lote_entrada <= 200000 and l.id_lote_entrada % 100 = 0);
insert into orvex_pcp.inventario_contagem_pallet (id_inventario_contagem_pallet, id_inventario_endereco, numero_contagem,
                                                  id_pallet, volume, peso)
select a.endereco, a.endereco, 1, a.endereco, count(*), sum(l.peso)
  from achado a join orvex_pcp.lote_entrada l using (id_lote_entrada) group by a.endereco;
insert into orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada, numero_contagem, id_endereco_almoxarifado,
                                           id_pallet, id_inventario_contagem_pallet)
select a.sequencial_produto, a.id_lote_entrada, 1, a.endereco, a.endereco, a.endereco from achado a order by a.id_lote_entrada;
drop table achado;
)SQL";

// Inventory 1 first leaves situacao 1, the value inventory 2 is created with. Product lines take
// ids from 1001, clear of the 1 to 200 already used. Live boxes with id % 100 = 0 are not read,
// and boxes with id % 200 = 50 are read 0.5 heavier: box 50 weighs 19.0 and is read as 19.5. The
// reads are computed from the weights in lote_entrada, so the first inventory must have been
// undone before this runs.
const char* const InventarioEtiquetas = R"SQL(
update orvex_pcp.inventario set situacao = 2 where id_inventario = 1;
insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem, codigo_operacao)
values (2, current_date, 1, 1, current_date, 2);
insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto, atualizar)
select 1000 + p, 2, p, 1 from generate_series(1, 200) p;
insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada) values (2, 1);
insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso, numero_contagem)
select 2, l.numero_caixa::text, l.sequencial_produto, 1,
       l.peso + case when l.id_lote_entrada % 200 = 50 then 0.5 else 0 end, 1
  from orvex_pcp.lote_entrada l
 where not (l.id_lote_entrada <= 200000 and l.id_lote_entrada % 100 = 0)
 order by l.id_lote_entrada;
)SQL";

// Writing a set of box changes (table alvo: the box, its new values, its kind)
// the bare way: movement rows, the boxes, the postings.
const char* const GravaAlvo = R"SQL(
insert into orvex_pcp.movimento_estoque
       (id_inventario, numero_contagem, origem, id_lote_entrada, tipo_movimento, codigo_empresa_antes,
        codigo_empresa_depois, codigo_almoxarifado_antes, codigo_almoxarifado_depois, id_endereco_almoxarifado_antes,
        id_endereco_almoxarifado_depois, id_pallet_antes, id_pallet_depois, peso_antes, peso_depois, cancelado_antes,
        cancelado_depois, expedido_antes, expedido_depois, bloqueado_antes, bloqueado_depois, data_cancelamento_antes,
        data_cancelamento_depois, data_movimento)
select a.inventario, 1, 'F', a.id_lote_entrada, a.tipo, a.codigo_empresa, a.codigo_empresa, a.codigo_almoxarifado, 1,
       a.id_endereco_almoxarifado, a.endereco_novo, a.id_pallet, a.pallet_novo, a.peso, a.peso_novo, a.cancelado,
       a.cancelado_novo, a.expedido, 0, a.bloqueado, a.bloqueado, a.data_cancelamento,
       case when a.tipo = 'B' then now()::timestamp end, now()
  from alvo a;
update orvex_pcp.lote_entrada l
   set id_endereco_almoxarifado = a.endereco_novo, id_pallet = a.pallet_novo, peso = a.peso_novo,
       cancelado = a.cancelado_novo, codigo_almoxarifado = 1,
       data_cancelamento = case when a.tipo = 'B' then now()::timestamp end
  from alvo a where l.id_lote_entrada = a.id_lote_entrada;
insert into orvex_pcp.lancamento_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto, id_lote_entrada,
       id_inventario, numero_contagem, data_lancamento, tipo_lancamento, quantidade, peso, custo_unitario)
select 1, 1, a.sequencial_produto, a.id_lote_entrada, a.inventario, 1, now(),
       case when a.tipo = 'R' or a.peso_novo > a.peso then 'E' else 'S' end, a.quantidade, a.peso_novo, c.custo_unitario
  from alvo a
  join orvex_pcp.custo_produto c on c.codigo_empresa = 1 and c.sequencial_produto = a.sequencial_produto
 where a.tipo <> 'M';
commit;
)SQL";

// Bare counterpart of finalizar_inventario: stock, count and marks read once.
const std::string FinalizarReferencia = std::string(R"SQL(
begin;
create temporary table alvo on commit drop as
select l.*, 1 as inventario,
       case when c.id_lote_entrada is null then 'B' when l.cancelado = 1 then 'R' else 'M' end as tipo,
       coalesce(c.id_endereco_almoxarifado, l.id_endereco_almoxarifado) as endereco_novo,
       coalesce(c.id_pallet, l.id_pallet) as pallet_novo, l.peso as peso_novo,
       case when c.id_lote_entrada is null then 1 else 0 end as cancelado_novo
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
 where c.id_lote_entrada is null or l.cancelado = 1
    or (c.id_endereco_almoxarifado, c.id_pallet) is distinct from (l.id_endereco_almoxarifado, l.id_pallet);
)SQL")
    + GravaAlvo;

// Bare counterpart of finalizar_inventario_codbar.
const std::string FinalizarCodbarReferencia = std::string(R"SQL(
begin;
create temporary table alvo on commit drop as
select l.*, 2 as inventario,
       case when r.id_lote_entrada is null then 'B' when l.cancelado = 1 then 'R' else 'P' end as tipo,
       l.id_endereco_almoxarifado as endereco_novo, l.id_pallet as pallet_novo, coalesce(r.peso, l.peso) as peso_novo,
       case when r.id_lote_entrada is null then 1 else 0 end as cancelado_novo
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
    // The order matters: the old values are in the movement rows, so the boxes are restored before
    // those rows are deleted. The bare finalization writes one movement row per changed box, which
    // keeps the update's join unambiguous. All three steps share one transaction.
    return "begin;"
           "update orvex_pcp.lote_entrada l set codigo_empresa = m.codigo_empresa_antes,"
           " codigo_almoxarifado = m.codigo_almoxarifado_antes, id_endereco_almoxarifado = m.id_endereco_almoxarifado_antes,"
           " id_pallet = m.id_pallet_antes, peso = m.peso_antes, cancelado = m.cancelado_antes,"
           " expedido = m.expedido_antes, bloqueado = m.bloqueado_antes, data_cancelamento = m.data_cancelamento_antes,"
           " data_expedicao = m.data_expedicao_antes"
           " from orvex_pcp.movimento_estoque m where m.id_inventario = "
        + i
        + " and l.id_lote_entrada = m.id_lote_entrada;"
          "delete from orvex_pcp.movimento_estoque where id_inventario = "
        + i
        + ";"
          "delete from orvex_pcp.lancamento_estoque where id_inventario = "
        + i
        + ";"
          "commit;";
}

struct Par {
    // Starts above any real duration, so the first round's time replaces it through std::min.
    double ours = 1e100, reference = 1e100;
};

// Finalizing and undoing, ours then bare, each the best of three rounds.
void mede(const char* finalizar, const std::string& finalizarReferencia, int inventario, Par& fin, Par& des)
{
    // Goes into the SQL as plain digits, while finalizar is pasted in unquoted as a function name;
    // callers pass literals for both. The inventory must not be finalized on entry.
    const std::string i = std::to_string(inventario);
    // Each round makes two trips from the loaded stock to the finalized one and back, first with
    // the routines, then with bare SQL. The undo closing each trip is what gives the next
    // finalization the same work again, so neither may be dropped or moved.
    for (int round = 0; round < 3; ++round) {
        limpa();
        // The second argument is the count number; the bare SQL has the same 1 written into it.
        fin.ours =
            std::min(fin.ours, bench::seconds([&] { exec(std::string("select ") + finalizar + "(" + i + ", 1)"); }));
        // No vacuum comes between finalizing and undoing on either side, so each undo faces the
        // dead rows of its own finalization.
        des.ours = std::min(des.ours, bench::seconds([&] {
                                exec("select pkg_inventario.desfaz_finalizar_inventario(" + i + ", 1)");
                            }));
        limpa();
        // With the lines of all divergent boxes marked, the bare script for inventory 1 gathers in
        // alvo 2,000 boxes not counted (B), 1,000 cancelled boxes found (R) and 1,000 moved ones
        // (M). That makes 4,000 movement rows but 3,000 postings, since M is left out of them. The
        // script's commit drops alvo, so the next round can create it again.
        fin.reference = std::min(fin.reference, bench::seconds([&] { exec(finalizarReferencia); }));
        des.reference = std::min(des.reference, bench::seconds([&] { exec(desfazReferencia(inventario)); }));
    }
}

} // namespace

// The stages depend on each other: the stock and first inventory are loaded, the comparison table
// is built, its lines are marked and finalized, and the label reads are taken from the stock once
// that is undone. An SQL error in exec jumps to the catch block, so no later stage runs on a
// half-prepared database.
int main()
{
    g_conn = PQconnectdb(bench::conninfo().c_str());
    if (PQstatus(g_conn) != CONNECTION_OK) {
        // The libpq message already ends in a line break, so the format adds none.
        std::fprintf(stderr, "bench hostdb: %s", PQerrorMessage(g_conn));
        return 1;
    }
    try {
        // Truncate with cascade would otherwise raise a notice for each further table it reaches,
        // and libpq prints notices to stderr.
        exec("set client_min_messages = warning");
        exec(Limpa);
        exec(Estoque);
        exec(InventarioEndereco);
        // Gives the planner statistics on the freshly loaded tables before anything is timed.
        exec("vacuum analyze");

        // Comparison table.
        Par gera;
        // The two sides take turns, each after its own vacuum, so a slow spell of the machine does
        // not fall on one side alone.
        for (int round = 0; round < 3; ++round) {
            limpa();
            gera.ours = std::min(gera.ours, bench::seconds([] {
                                     exec("select pkg_inventario.gera_temp_contagem_endereco(1, 1)");
                                 }));
            limpa();
            gera.reference = std::min(gera.reference, bench::seconds([] { exec(bench::GeraTempReferencia); }));
        }
        const std::string linhas = scalar("select count(*) from orvex_pcp.temp_contagem_endereco_pallet");
        bench::report("gera_temp_contagem_endereco_200k", gera.ours, gera.reference);

        // Finalization by the counts, every line marked.
        exec("select pkg_inventario.gera_temp_contagem_endereco(1, 1)");
        // The bare finalization joins to lines with atualizar_conforme_contagem = 1 and would find
        // no box to change without this update. The routine has just run again because bare SQL
        // came last in the loop above.
        exec(
            "update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1 where id_inventario = 1");
        // An untimed finalization, run to collect the movement counts; the undo below prepares the
        // stock for mede.
        exec("select pkg_inventario.finalizar_inventario(1, 1)");
        // Gives one line of types and counts, 'B 2000, M 1000, R 1000' if the routine decides as
        // the bare SQL does. It is read before the undo, since undoing removes what was finalized.
        const std::string movimentos =
            scalar("select string_agg(tipo_movimento || ' ' || n, ', ' order by tipo_movimento)"
                   " from (select tipo_movimento, count(*) n from orvex_pcp.movimento_estoque"
                   " group by 1) x");
        exec("select pkg_inventario.desfaz_finalizar_inventario(1, 1)");
        Par fin, des;
        mede("pkg_inventario.finalizar_inventario", FinalizarReferencia, 1, fin, des);
        bench::report("finalizar_inventario_200k", fin.ours, fin.reference);
        bench::report("desfaz_finalizar_inventario_200k", des.ours, des.reference);

        // Finalization by label reads.
        exec(InventarioEtiquetas);
        // The label reads are new rows in inventario_codbar, a table that limpa does not cover, so
        // they get their statistics here.
        exec("vacuum analyze");
        exec("select pkg_inventario.finalizar_inventario_codbar(2, 1)");
        // This counts the whole movement table without naming an inventory. The figures belong to
        // inventory 2 alone because mede's last step deleted the movement rows of inventory 1.
        const std::string movimentosCodbar =
            scalar("select string_agg(tipo_movimento || ' ' || n, ', ' order by tipo_movimento)"
                   " from (select tipo_movimento, count(*) n from orvex_pcp.movimento_estoque group by 1) x");
        exec("select pkg_inventario.desfaz_finalizar_inventario(2, 1)");
        Par finCodbar, desCodbar;
        // In the bare script the test for R comes before P: box 200050 is cancelled and also read
        // at another weight, and counts as R. Live boxes read at another weight are P. No box is M
        // here, so all 4,000 changes get a posting.
        mede("pkg_inventario.finalizar_inventario_codbar", FinalizarCodbarReferencia, 2, finCodbar, desCodbar);
        bench::report("finalizar_codbar_200k", finCodbar.ours, finCodbar.reference);
        bench::report("desfaz_finalizar_codbar_200k", desCodbar.ours, desCodbar.reference);

        std::printf("  (comparison rows %s; box changes by the counts: %s; by the label reads: %s)\n", linhas.c_str(),
                    movimentos.c_str(), movimentosCodbar.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench hostdb: %s\n", e.what());
        // If a bare script failed halfway, its transaction is still open; closing the connection
        // makes the server roll it back.
        PQfinish(g_conn);
        return 1;
    }
    PQfinish(g_conn);
    return 0;
}
