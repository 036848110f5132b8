/*
 * Runs real PostgreSQL queries through TConverter::DataSet and checks the JSON that comes out. The
 * queries find the fixture's user connection by the name Data_Base, so it must be open before
 * them. Results are mostly compared as dumped text, which also fixes key order and number format.
 * Further tests cover the failures and the state in which the dataset is left.
 */
#include "IntegrationFixture.h"

#include "integration/TDataSetConverter.h"

#include <clocale>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// Adds query helpers to the fixture; the caller owns the query and must keep it alive while a
// converter works on it.
class DataSetConverterTest : public IntegrationFixture {
protected:
    // Connection name and SQL have to be set before open(), which runs the statement.
    std::unique_ptr<db::Query> open(const QString& sql)
    {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setSql(sql);
        q->open();
        return q;
    }

    // Five rows: id 1..5.
    std::unique_ptr<db::Query> fiveRows()
    {
        return open(QStringLiteral("SELECT g::numeric AS id FROM generate_series(1, 5) g ORDER BY g"));
    }
};

// Switches the C library's number format for one test.
class ScopedNumericLocale {
public:
    // A null name only asks for the current locale. The answer is copied into a string, since
    // later setlocale calls may overwrite it. The setting belongs to the whole process, not to one
    // thread.
    explicit ScopedNumericLocale(const char* name)
        : m_old(std::setlocale(LC_NUMERIC, nullptr))
    {
        // setlocale returns null and changes nothing when the locale is not installed; ok() tells
        // the test which case it got.
        m_ok = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

// A SQL expression and the JSON value its column must give; the expression is pasted into the
// statement, so it carries its own cast.
struct KindCase {
    const char* name;
    const char* expression; // one column "v"
    json expected;
};

// Null has no single form: numbers give 0, text "", booleans false and bytes an empty array, while
// dates, times and money give JSON null. Money is text with a decimal comma, unlike numeric, which
// becomes a number.
TEST_F(DataSetConverterTest, EachColumnKindAndItsNullGiveTheirJsonForm)
{
    const std::vector<KindCase> cases = {
        {"whole numeric", "12::numeric", json(12)},
        {"fractional numeric", "2.5::numeric", json(2.5)},
        {"negative numeric", "-0.125::numeric", json(-0.125)},
        {"null numeric", "NULL::numeric", json(0)},
        {"integer", "7::int4", json(7)},
        {"null integer", "NULL::int8", json(0)},
        {"text", "'Picanha ção'::varchar", json("Picanha ção")},
        {"null text", "NULL::varchar", json("")},
        {"timestamp", "TIMESTAMP '2026-03-14 07:05:09'", json("2026-03-14 07:05:09")},
        {"midnight timestamp", "TIMESTAMP '2026-03-14 00:00:00'", json("2026-03-14 00:00:00")},
        {"null timestamp", "NULL::timestamp", json(nullptr)},
        {"date", "DATE '2026-01-02'", json("2026-01-02")},
        {"null date", "NULL::date", json(nullptr)},
        {"time", "TIME '23:59:58'", json("23:59:58")},
        {"null time", "NULL::time", json(nullptr)},
        {"true", "true", json(true)},
        {"null boolean", "NULL::boolean", json(false)},
        {"bytes", "'\\x00ff10'::bytea", json::array({0, 255, 16})},
        {"null bytes", "NULL::bytea", json::array()},
        {"fixed char", "'ab'::char(4)", json("ab  ")},
        {"name", "'estoque'::name", json("estoque")},
        {"json as its text", "'{\"a\": [1, 2]}'::json", json("{\"a\": [1, 2]}")},
        {"jsonb as its text", "'{\"a\": 1}'::jsonb", json("{\"a\": 1}")},
        {"money", "1234.5::money", json("1234,50")},
        {"negative money", "(-0.99)::money", json("-0,99")},
        {"null money", "NULL::money", json(nullptr)},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The quoted alias keeps its capital in PostgreSQL, so a lower-case key can only come from
        // the conversion.
        auto q = open(QStringLiteral("SELECT %1 AS \"V\"").arg(QString::fromUtf8(c.expression)));
        const std::optional<json> row = TConverter::DataSet(q.get())->DataSetToJSONObject();
        ASSERT_TRUE(row.has_value());
        // Keys are the field names in lower case.
        EXPECT_EQ(row->dump(), json({{"v", c.expected}}).dump());
    }
}

// One unsupported column fails the whole conversion, even after a column that converts; it is
// neither skipped nor written as null.
TEST_F(DataSetConverterTest, ColumnTypesTheTableDoesNotListStopTheConversion)
{
    for (const char* expression : {"gen_random_uuid()", "interval '1 day'", "'pg_class'::regclass::oid", "ARRAY[1, 2]",
                                   "point(1, 2)", "TIME WITH TIME ZONE '10:00+03'"}) {
        SCOPED_TRACE(expression);
        auto q = open(QStringLiteral("SELECT 1 AS ok, %1 AS \"V\"").arg(QString::fromUtf8(expression)));
        // Object and array conversion must refuse the column with the same message, which names
        // the field in lower case.
        for (const bool asArray : {false, true}) {
            try {
                asArray ? TConverter::DataSet(q.get())->DataSetToJSONArray()
                        : TConverter::DataSet(q.get())->DataSetToJSONObject();
                FAIL() << "no exception";
            } catch (const EDataSetConverterException& e) {
                EXPECT_STREQ(e.what(), "Cannot find type for field \"v\"");
            }
        }
    }
}

// A whole numeric prints as 12, not 12.0, and 2.5 keeps its point even where the C library would
// write a comma.
TEST_F(DataSetConverterTest, NumbersUseAPointAndNoFractionWhateverTheLocale)
{
    // Where this locale is missing the test still runs, under the number format already in force;
    // the failure text says which it was.
    ScopedNumericLocale locale("pt_BR.UTF-8");
    auto q = open(
        QStringLiteral("SELECT 12::numeric AS a, 2.5::numeric AS b, 33.5::numeric AS c, 1234567.125::numeric AS d"));

    const std::optional<json> row = TConverter::DataSet(q.get())->DataSetToJSONObject();

    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->dump(), R"({"a":12,"b":2.5,"c":33.5,"d":1234567.125})") << "C locale switched: " << locale.ok();
}

TEST_F(DataSetConverterTest, ArrayKeepsFieldOrderAndRowOrder)
{
    // One alias is quoted and keeps its capitals, the other is folded to lower case by PostgreSQL;
    // both must end as lower-case keys. In row 2 the weight is 2 * 0.5 = 1.0, expected as 1.
    auto q = open(QStringLiteral("SELECT 'P' || g AS \"Codigo_Produto\", g AS Quantidade, g * 0.5 AS peso"
                                 " FROM generate_series(1, 3) g ORDER BY g"));

    const std::optional<json> rows = TConverter::DataSet(q.get())->DataSetToJSONArray();

    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->dump(),
              R"([{"codigo_produto":"P1","quantidade":1,"peso":0.5},)"
              R"({"codigo_produto":"P2","quantidade":2,"peso":1},)"
              R"({"codigo_produto":"P3","quantidade":3,"peso":1.5}])");
}

// Rows count from 0, so row 2 holds id 3. Five results show that the conversion begins at the
// first row and not at the current one.
TEST_F(DataSetConverterTest, ArrayReturnsToTheRowItStartedOn)
{
    auto q = fiveRows();
    q->setRow(2);

    const std::optional<json> rows = TConverter::DataSet(q.get())->DataSetToJSONArray();

    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 5u);
    EXPECT_EQ(q->row(), 2);
    EXPECT_EQ(q->fieldByName(QStringLiteral("id")).asInteger(), 3);
}

TEST_F(DataSetConverterTest, ArrayReturnsToTheRowAlsoWhenARowFails)
{
    auto q = fiveRows();
    q->setRow(2);
    // Throws on reaching row 3, one past the starting row, so the conversion breaks off midway.
    // Returning to row 2 also scrolls but does not meet the condition.
    q->afterScroll = [&q] {
        if (q->row() == 3)
            throw std::runtime_error("scroll failed");
    };

    EXPECT_THROW(TConverter::DataSet(q.get())->DataSetToJSONArray(), std::runtime_error);

    // The hook is removed before the checks; they then look for the old position and for controls
    // enabled again despite the exception.
    q->afterScroll = nullptr;
    EXPECT_EQ(q->row(), 2);
    EXPECT_FALSE(q->controlsDisabled());
}

// No rows means an empty optional from both conversions, not an empty object or array, so callers
// can tell the difference.
TEST_F(DataSetConverterTest, EmptyDatasetGivesNothing)
{
    auto q = open(QStringLiteral("SELECT 1 AS id WHERE false"));
    auto converter = TConverter::DataSet(q.get());

    EXPECT_FALSE(converter->DataSetToJSONObject().has_value());
    EXPECT_FALSE(converter->DataSetToJSONArray().has_value());
}

TEST_F(DataSetConverterTest, ConverterWithoutDatasetOrFieldOfUnknownKindFails)
{
    // Creating a converter without a dataset is allowed; the error comes only when a conversion is
    // asked for.
    auto noDataset = TConverter::DataSet(nullptr);
    try {
        noDataset->DataSetToJSONArray();
        FAIL() << "no exception";
    } catch (const EDataSetConverterException& e) {
        EXPECT_STREQ(e.what(), "DataSet Uninformed.");
    }

    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT 1 AS id"));
    // Added before open() so that the field is part of the dataset when it opens. Its kind, not a
    // SQL type, is what the converter can't handle here.
    q.addCalculatedField(QStringLiteral("Extra"), db::FieldKind::Unknown);
    q.open();
    for (const bool asArray : {false, true}) {
        SCOPED_TRACE(asArray ? "array" : "object");
        try {
            asArray ? TConverter::DataSet(&q)->DataSetToJSONArray() : TConverter::DataSet(&q)->DataSetToJSONObject();
            FAIL() << "no exception";
        } catch (const EDataSetConverterException& e) {
            EXPECT_STREQ(e.what(), "Cannot find type for field \"extra\"");
        }
    }
}

} // namespace
