/*
 * Checks the rewriting of :name parameters into PostgreSQL's numbered $n form. A case holds the
 * input, the expected text and the expected names, where the position in the list matches the
 * number: names[0] belongs to $1.
 */
#include "db/ParamParser.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* sql;
    const char* compiled;
    QStringList names;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.sql;
}

class ParamParserTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParamParserTest, CompilesNamedParameters)
{
    const Case& c = GetParam();
    const db::CompiledSql out = db::compileNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(out.text.toStdString(), c.compiled);
    EXPECT_EQ(out.names, c.names);
}

// Repeated names share a number regardless of case, and the first spelling is kept: x, X, y, x
// gives $1, $1, $2, $1. Colons inside strings, quoted identifiers, comments, dollar quotes and ::
// casts are left alone, as is a $1 already in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamParserTest,
    ::testing::Values(
        Case{"select * from t where a = :a and b = :B", "select * from t where a = $1 and b = $2", {"a", "B"}},
        Case{"select :x, :X, :y, :x", "select $1, $1, $2, $1", {"x", "y"}},
        Case{"select ':a', 'it''s :b', :c", "select ':a', 'it''s :b', $1", {"c"}},
        Case{"select E'\\' :a', :b", "select E'\\' :a', $1", {"b"}},
        Case{"select \":odd\" from t where x = :p", "select \":odd\" from t where x = $1", {"p"}},
        Case{"select 1 -- :a\n, :b", "select 1 -- :a\n, $1", {"b"}},
        Case{"select /* :a */ :b", "select /* :a */ $1", {"b"}},
        Case{"select :a::numeric, x::text", "select $1::numeric, x::text", {"a"}},
        Case{"select $$ :a $$, $fn$ :b $fn$, :c", "select $$ :a $$, $fn$ :b $fn$, $1", {"c"}},
        Case{"x := :v; select $1", "x := $1; select $1", {"v"}},
        Case{"select orvex.f(:1)", "select orvex.f($1)", {"1"}},
        Case{"select 'a:' || :nome_produto", "select 'a:' || $1", {"nome_produto"}}));

} // namespace
