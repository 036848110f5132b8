// Converting a 100,000 x 3 query to a JSON array and serialising it, against
// building the same document with nlohmann/json from the same values.
#include "BenchBanco.h"

#include "db/Database.h"
#include "db/Query.h"
#include "integration/TDataSetConverter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

const char* const Sql = "select g::numeric as id, 'Produto ' || g as codigo_produto, (g % 1000)::numeric / 8 as peso"
                        " from generate_series(1, 100000) g order by g";

} // namespace

int main()
{
    db::Database database(QStringLiteral("Data_Base"));
    bench::abreBanco(database);
    db::Query q(&database);
    q.setSql(QString::fromLatin1(Sql));
    q.open();

    // The same values, read once, for the reference.
    std::vector<std::int64_t> ids;
    std::vector<std::string> codigos;
    std::vector<double> pesos;
    for (int r = 0; r < q.recordCount(); ++r) {
        ids.push_back(q.valueAt(r, 0).toLongLong());
        codigos.push_back(q.valueAt(r, 1).toString().toStdString());
        pesos.push_back(q.valueAt(r, 2).toDouble());
    }

    std::string oursText;
    auto ours = [&] { oursText = TConverter::DataSet(&q)->DataSetToJSONArray()->dump(); };

    std::string referenceText;
    auto reference = [&] {
        json rows = json::array();
        for (size_t i = 0; i < ids.size(); ++i) {
            json row = json::object();
            row.emplace("id", ids[i]);
            row.emplace("codigo_produto", codigos[i]);
            if (std::trunc(pesos[i]) == pesos[i])
                row.emplace("peso", static_cast<std::int64_t>(pesos[i]));
            else
                row.emplace("peso", pesos[i]);
            rows.push_back(std::move(row));
        }
        referenceText = rows.dump();
    };

    // One untimed round each first: whichever runs first would otherwise pay
    // for growing the heap.
    ours();
    reference();
    const double oursSeconds = bench::best(5, ours);
    const double referenceSeconds = bench::best(5, reference);

    bench::report("json_array_100k", oursSeconds, referenceSeconds);
    if (oursText != referenceText)
        std::printf("  (documents differ: %zu and %zu bytes)\n", oursText.size(), referenceText.size());
    return 0;
}
