/*
 * Checks how a statement's lines are rewritten when a new ordering field is chosen, comparing
 * whole line lists without touching a database. Each table entry is run through two functions, one
 * for the browse form and one for the other forms, which agree except on a WHERE marker that is
 * already present. A separate test covers the sort direction.
 */
#include "QtPrinters.h"

#include "forms/base/FormRoutines.h"

#include <gtest/gtest.h>

namespace {

// Both markers stand before the table because objects of one source file are initialized in the
// order they are written, and the table copies these strings at startup.
const QString W = QStringLiteral("/* Clausula WHERE */");
const QString O = QStringLiteral("/* Clausula ORDER BY */");

struct Caso {
    const char* nome;
    QStringList sql;
    QString campo;
    QStringList single;    // rule of the single, consult and detail forms
    QStringList navegacao; // rule of the browse form
};

// gtest finds this through the namespace of Caso, so it has to stay beside the type; failures then
// show the case name instead of raw bytes.
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

// No fixture is needed here: the functions take and return plain lists.
class OrdenacaoTest : public ::testing::TestWithParam<Caso> {};

TEST_P(OrdenacaoTest, RewritesTheOrdering)
{
    const Caso& c = GetParam();
    EXPECT_EQ(forms::OrdenaSqlPorCampo(c.sql, c.campo), c.single);
    EXPECT_EQ(forms::OrdenaSqlNavegacao(c.sql, c.campo), c.navegacao);
}

// The ordering is cut from the last ORDER BY marker on, so with two markers the first one and its
// lines stay. A marker on line one counts as none, since cutting there would leave no statement.
// Without a marker, a trailing "order by" of the statement is cut, whatever its case or spacing,
// but not one inside parentheses, quotes or comments. The two results differ only in
// BrowseKeepsAnExistingWhereMarker: the browse rule does not write a second WHERE marker.
const Caso casos[] = {
    {"NoMarkersGetsAllThreeLines",
     {"select * from item"},
     "NOME",
     {"select * from item", W, O, "ORDER BY \"NOME\""},
     {"select * from item", W, O, "ORDER BY \"NOME\""}},
    {"SecondClickReplacesOnlyTheLastTwoLines",
     {"select * from item", W, O, "ORDER BY \"NOME\""},
     "valor",
     {"select * from item", W, O, "ORDER BY \"valor\""},
     {"select * from item", W, O, "ORDER BY \"valor\""}},
    {"EverythingFromTheLastMarkerGoes",
     {"select * from item", "where 1 = 1", W, O, "order by id,", "  nome", O, "order by valor desc"},
     "Apelido",
     {"select * from item", "where 1 = 1", W, O, "order by id,", "  nome", O, "ORDER BY \"Apelido\""},
     {"select * from item", "where 1 = 1", W, O, "order by id,", "  nome", O, "ORDER BY \"Apelido\""}},
    {"MarkerOnTheFirstLineCountsAsNotFound",
     {O + " select * from item", "where id > 0"},
     "id",
     {O + " select * from item", "where id > 0", W, O, "ORDER BY \"id\""},
     {O + " select * from item", "where id > 0", W, O, "ORDER BY \"id\""}},
    {"BrowseKeepsAnExistingWhereMarker",
     {"select * from item", "  " + W},
     "id",
     {"select * from item", "  " + W, W, O, "ORDER BY \"id\""},
     {"select * from item", "  " + W, O, "ORDER BY \"id\""}},
    {"OwnOrderByWithoutMarkersIsReplaced",
     {O + " select * from item", "where nome <> 'order by x' -- order by y", "Order  By id desc,", "  nome"},
     "valor",
     {O + " select * from item", "where nome <> 'order by x' -- order by y", W, O, "ORDER BY \"valor\""},
     {O + " select * from item", "where nome <> 'order by x' -- order by y", W, O, "ORDER BY \"valor\""}},
    {"OwnOrderByOnTheStatementsLine",
     {"select * from item order by id"},
     "nome",
     {"select * from item", W, O, "ORDER BY \"nome\""},
     {"select * from item", W, O, "ORDER BY \"nome\""}},
    {"OrderByInsideParenthesesQuotesOrCommentsStays",
     {"select row_number() over (order by id) n, $$order by$$ t, \"order by\" from item", "/* order by id */"},
     "n",
     {"select row_number() over (order by id) n, $$order by$$ t, \"order by\" from item", "/* order by id */", W, O,
      "ORDER BY \"n\""},
     {"select row_number() over (order by id) n, $$order by$$ t, \"order by\" from item", "/* order by id */", W, O,
      "ORDER BY \"n\""}},
    {"WhereMarkerInsideTheCutOrderingStillCounts",
     {"select * from item", O, "order by id", W},
     "id",
     {"select * from item", O, "ORDER BY \"id\""},
     {"select * from item", O, "ORDER BY \"id\""}},
    {"QuotesInTheNameAreDoubled",
     {"select 1 as \"a\"\"b\""},
     "a\"b",
     {"select 1 as \"a\"\"b\"", W, O, "ORDER BY \"a\"\"b\""},
     {"select 1 as \"a\"\"b\"", W, O, "ORDER BY \"a\"\"b\""}},
};

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Casos, OrdenacaoTest, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nome); });

// The old line's ASC goes with it, and the new direction stands outside the quotes, where it is
// not read as part of the name.
TEST(OrdenacaoNavegacao, DirectionFollowsTheQuotedName)
{
    EXPECT_EQ(forms::OrdenaSqlNavegacao({"select * from item", W, O, "ORDER BY \"id\" ASC"}, "nome", "DESC"),
              QStringList({"select * from item", W, O, "ORDER BY \"nome\" DESC"}));
}

} // namespace
