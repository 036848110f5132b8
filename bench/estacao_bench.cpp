// The counting station: scan-to-feedback time of 10,000 scans online (the
// journal written, the scan sent, the answer read), median and 99th
// percentile, and the sending of 10,000 scans journaled while the database
// was out of reach; each against the bare INSERT of the same row, one
// statement per scan as the station commits them, by the same login.
#include "BenchCommon.h"

#include "Diario.h"
#include "Estacao.h"
#include "Servidor.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// The script in prepara() creates its boxes with a literal generate_series(1, 10000), so raising
// this number alone would make the loops scan boxes that have no row.
constexpr int Caixas = 10000;
// prepara() repeats this name and the password below as literals in its DO block. The role is
// created only when absent, so a new password here would not reach a role left by an earlier run.
const char* const Login = "bench_estacao";
const char* const Senha = "bench-estacao";

// Runs one statement and hands the result to the caller, who must free it with PQclear. Any status
// other than a finished command or a returned row set throws, with the first 80 characters of the
// statement ahead of the server's message, so a failed insert can't pass for a fast one.
PGresult* roda(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(sql.substr(0, 80) + ": " + PQresultErrorMessage(r));
    return r;
}

// For statements whose rows nobody reads: the result is freed at once, and errors still throw from
// roda().
void faz(PGconn* c, const std::string& sql)
{
    PQclear(roda(c, sql));
}

// One storeroom with one address holding the boxes, an inventory of it
// started with counts 1 to 3 released, and a station's login.
struct Cenario {
    // These ids repeat the literals in the script and in contagem(), so they have to change
    // together.
    long long inventario = 990001;
    long long item = 990001;
    // Matches g = 1 in the script's 880000000 + g; adding i from 0 to 9999 gives 880000001 to
    // 880010000, exactly the boxes inserted.
    long long primeiraCaixa = 880000001;
};

// Deletes what an earlier run left and inserts it afresh, so every run starts from the same rows.
// Shared rows such as the company, the unit and the product are kept when present, through ON
// CONFLICT DO NOTHING.
Cenario prepara(PGconn* c)
{
    Cenario k;
    faz(c,
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'bench_estacao') THEN"
        " CREATE ROLE bench_estacao LOGIN PASSWORD 'bench-estacao'; GRANT orvex_coletor TO bench_estacao; END IF; END $$");
    // The deletes go from the counts back to the inventory, boxes and address that they name, and
    // the inserts go the other way. The address gets 990001 both as its id and as its busca.
    const char* script = R"(
DELETE FROM orvex_pcp.inventario_contagem WHERE id_inventario_produto = 990001;
DELETE FROM orvex_pcp.controle_contagem_inventario WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario_endereco WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario_produto WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.inventario WHERE id_inventario = 990001;
DELETE FROM orvex_pcp.lote_entrada WHERE codigo_almoxarifado = 9901;
DELETE FROM orvex_mat.endereco_almoxarifado WHERE codigo_almoxarifado = 9901;
INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (99, 'Bench') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) VALUES (9901, 'Bench', 99) ON CONFLICT DO NOTHING;
INSERT INTO orvex.permissao_empresa_usuario (usuario, codigo_empresa) VALUES ('bench_estacao', 99) ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('CX', 'Caixa') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.material (codigo_material, descricao, aplicacao_direta) VALUES (9901, 'Bench', 0) ON CONFLICT DO NOTHING;
INSERT INTO orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, codigo_material)
VALUES (990001, 'B1', 'Bench', 'CX', 9901) ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.camara (id_camara, codigo_camara, descricao) VALUES (9901, 9901, 'Bench') ON CONFLICT DO NOTHING;
INSERT INTO orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca, descricao, id_camara)
VALUES (990001, 9901, 990001, 'B-01', 9901);
INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, codigo_empresa, codigo_almoxarifado,
                                    id_endereco_almoxarifado, peso, quantidade, data_producao, data_validade, data_etiqueta)
SELECT 880000000 + g, 880000000 + g, 990001, 99, 9901, 990001, 20, 1, current_date - 5, current_date + 300, now()
  FROM generate_series(1, 10000) g;
INSERT INTO orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao, realizar_contagem_pallet,
                                           realizar_contagem_endereco, numero_contagem)
VALUES (9901, 'Bench', 'C', 0, 1, 3) ON CONFLICT DO NOTHING;
INSERT INTO orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem, codigo_operacao,
                                  tipo_operacao, data_base_estoque)
VALUES (990001, current_date, 9901, 1, current_date, 9901, 'C', current_date);
INSERT INTO orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado, id_endereco_almoxarifado)
VALUES (990001, 990001, 9901, 990001);
INSERT INTO orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto)
VALUES (990001, 990001, 990001);
INSERT INTO orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada) VALUES (990001, 1), (990001, 2), (990001, 3);
ANALYZE orvex_pcp.lote_entrada)";
    // One transaction around the whole script: a statement that throws leaves it uncommitted, and
    // the previous rows stay as they were.
    faz(c, "BEGIN");
    // Statements are cut at a semicolon followed by a line break, so none may contain that pair
    // inside a literal or a body. That is why the DO block above is sent separately.
    for (const QString& sql : QString::fromUtf8(script).split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
        faz(c, sql.toStdString());
    faz(c, "COMMIT");
    return k;
}

double percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// Describes the open count to the station as the script created it; n must be one of the released
// counts, 1 to 3.
coleta::ContagemAberta contagem(int n)
{
    coleta::ContagemAberta c;
    c.inventario = 990001;
    c.contagem = n;
    c.almoxarifado = 9901;
    c.porEndereco = true;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string admin = bench::conninfo();
    PGconn* a = PQconnectdb(admin.c_str());
    const Cenario k = prepara(a);
    // Drops the administrator's user from the connection string, so that "host=x user=y dbname=z"
    // keeps only host and dbname, and the station's own login can be supplied instead, both to
    // Servidor and to the bare connection.
    const QString servidor = QString::fromStdString(admin).remove(QRegularExpression(QStringLiteral("user=\\S+")));
    const std::string estacaoLibpq = servidor.toStdString() + " user=" + Login + " password=" + Senha;

    // Declared ahead of both journals, so the directory is removed only after the blocks below
    // have closed their SQLite files.
    QTemporaryDir pasta;
    // Online: every scan journaled, sent and answered before the next.
    std::vector<double> nossas, diretas;
    {
        coleta::Diario diario(pasta.filePath(QStringLiteral("online.sqlite")));
        coleta::Servidor s(servidor, QString::fromLatin1(Login), QString::fromLatin1(Senha));
        coleta::Estacao e(s, diario, QStringLiteral("BENCH"));
        // Count and address are chosen before the clock starts; the address label joins storeroom
        // 9901 and busca 990001.
        e.escolhe(contagem(1));
        e.le(QStringLiteral("END9901-990001"));
        for (int i = 0; i < Caixas; ++i) {
            const QString numero = QString::number(k.primeiraCaixa + i);
            nossas.push_back(bench::seconds([&] {
                // Requiring this title keeps a refused scan from being timed as if it had been
                // counted.
                if (e.le(numero).titulo != QLatin1String("CONTADA"))
                    throw std::runtime_error("scan not counted: " + numero.toStdString());
            }));
        }
    }
    // One connection, opened outside the timings, serves both bare series. With no BEGIN on it,
    // each INSERT commits by itself.
    PGconn* direto = PQconnectdb(estacaoLibpq.c_str());
    for (int i = 0; i < Caixas; ++i) {
        // The bare rows go to count 3, while the station uses 1 online and 2 from the journal, so
        // the series don't write the same box in the same count.
        const std::string sql =
            "INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada,"
            " numero_contagem, id_endereco_almoxarifado, maquina_criacao, leitura, id_leitura_estacao)"
            " VALUES (990001, "
            + std::to_string(k.primeiraCaixa + i) + ", 3, 990001, 'BENCH', '" + std::to_string(k.primeiraCaixa + i)
            + "', gen_random_uuid())";
        diretas.push_back(bench::seconds([&] { faz(direto, sql); }));
    }
    bench::report("estacao_leitura_mediana", percentil(nossas, 0.5), percentil(diretas, 0.5));
    bench::report("estacao_leitura_p99", percentil(nossas, 0.99), percentil(diretas, 0.99));

    // Offline, then sent: 10,000 scans waiting in the journal.
    faz(a, "DELETE FROM orvex_pcp.inventario_contagem WHERE id_inventario_produto = 990001 AND numero_contagem = 3");
    // Lives outside the block so that the total survives the journal and the server object. The
    // DELETE just before it empties count 3 for the second bare series.
    double envio = 0;
    {
        // What a station journals while the network is down: one waiting
        // entry per scan, in order.
        coleta::Diario diario(pasta.filePath(QStringLiteral("offline.sqlite")));
        for (int i = 0; i < Caixas; ++i) {
            coleta::Registro r;
            // Each entry gets its own id, just as each bare INSERT calls gen_random_uuid().
            r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            r.acao = QLatin1Char('C');
            r.inventario = k.inventario;
            r.contagem = 2;
            r.idInventarioEndereco = 990001;
            r.numeroCaixa = k.primeiraCaixa + i;
            r.bruta = QString::number(r.numeroCaixa);
            r.lidaEm = QDateTime::currentDateTime();
            r.caixas = 1;
            diario.acrescenta(r);
        }
        coleta::Servidor s(servidor, QString::fromLatin1(Login), QString::fromLatin1(Senha));
        coleta::Estacao e(s, diario, QStringLiteral("BENCH"));
        // Filling the journal is not timed, only sending it. Both conditions are needed: the call
        // must succeed and no entry may still be waiting.
        envio = bench::seconds([&] {
            if (!e.sincroniza() || e.aguardando() != 0)
                throw std::runtime_error("journal not sent");
        });
    }
    // Sends the same 10,000 inserts as the first bare series, but under one clock, since the
    // journal is also measured as a whole.
    const double insercoes = bench::seconds([&] {
        for (int i = 0; i < Caixas; ++i)
            faz(direto,
                "INSERT INTO orvex_pcp.inventario_contagem (id_inventario_produto, id_lote_entrada,"
                " numero_contagem, id_endereco_almoxarifado, maquina_criacao, leitura, id_leitura_estacao)"
                " VALUES (990001, "
                    + std::to_string(k.primeiraCaixa + i) + ", 3, 990001, 'BENCH', '"
                    + std::to_string(k.primeiraCaixa + i) + "', gen_random_uuid())");
    });
    // These two figures are totals for 10,000 scans, unlike the per-scan figures reported above.
    bench::report("estacao_envio_10000", envio, insercoes);
    PQfinish(direto);
    PQfinish(a);
    return 0;
}
