// Opening a 100,000 x 10 query through db::Query against libpq alone
// fetching the same rows, and the memory each keeps.
#include "BenchBanco.h"

#include "db/Database.h"
#include "db/Query.h"

#include <libpq-fe.h>

#include <malloc.h>

namespace {

// Both sides run this same text. The columns mix numeric, text, integer, date, timestamp and
// boolean values, all derived from g: row 1001 has peso 1 / 8 = 0.125.
const char* const Sql =
    "select g::numeric as id, 'Produto ' || g as nome, (g % 1000)::numeric / 8 as peso, g % 17 as qtd,"
    " date '2026-01-01' + (g % 365) as dia, timestamp '2026-01-01 08:00' + g * interval '1 minute' as quando,"
    " 'CX' as unidade, (g * 7 % 100000)::numeric as lote, g % 3 = 0 as bloqueado, md5(g::text) as codbar"
    " from generate_series(1, 100000) g";

// Glibc serves large blocks by mmap, outside uordblks, so hblkhd is added or they would go
// uncounted.
size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

} // namespace

int main()
{
    const std::string conn = bench::conninfo();
    db::Database database("Data_Base");
    bench::abreBanco(database);

    db::Query q(&database);
    q.setSql(QString::fromLatin1(Sql));
    double touched = 0;
    PGconn* raw = PQconnectdb(conn.c_str());
    // Alternate the two so that both see the same state of the machine.
    double ours = 1e100, reference = 1e100;
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, bench::seconds([&] {
                            // Closing is timed with the opening, as PQclear is in the reference;
                            // without it the query would still be open from the round before.
                            q.close();
                            q.open();
                        }));
        reference = std::min(reference, bench::seconds([&] {
                                 PGresult* res = PQexec(raw, Sql);
                                 touched += PQntuples(res);
                                 PQclear(res);
                             }));
    }
    bench::report("dataset_open_100k", ours, reference);

    // Memory: the query's rows against the size of the result's text.
    q.close();
    // Taken with the query closed, so that the difference after open() is what the open query
    // keeps.
    const size_t before = heapInUse();
    q.open();
    const size_t held = heapInUse() - before;
    // Fetched only after held is computed, so libpq's own copy stays out of that figure.
    PGresult* res = PQexec(raw, Sql);
    size_t text = 0;
    for (int r = 0; r < PQntuples(res); ++r)
        for (int c = 0; c < PQnfields(res); ++c)
            text += static_cast<size_t>(PQgetlength(res, r, c));
    PQclear(res);
    // Dividing by 1e6 turns bytes into MB: 40,000,000 bytes print as 40.0000. The ratio is bytes
    // held per byte of text.
    std::printf("bench dataset_memory_100k: ours %.4f s, reference %.4f s, ratio %.2f\n",
                static_cast<double>(held) / 1e6, static_cast<double>(text) / 1e6,
                static_cast<double>(held) / static_cast<double>(text));
    std::printf(
        "  (memory line in MB, not seconds: %zu bytes held, %zu bytes of text; %g rows fetched by the reference)\n",
        held, text, touched);
    PQfinish(raw);
    return 0;
}
