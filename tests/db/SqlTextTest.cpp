/*
 * Checks helpers that work on SQL text, with plain strings and no database: finding a marker
 * comment among the lines and cutting or inserting there, quoting literals and identifiers, and
 * telling a dotted name from other text.
 */
#include "db/SqlText.h"

#include <gtest/gtest.h>

TEST(SqlText, MarkersFindTheLastLineAndCutOrInsertThere)
{
    const QStringList sql{"select *",
                          "from t",
                          "/* Clausula WHERE */",
                          "where 1=1",
                          "/* Clausula ORDER BY */",
                          "order by a",
                          "/* Clausula ORDER BY */",
                          "order by b"};
    EXPECT_EQ(db::lastMarkerLine(sql, db::OrderByMarker), 6);
    EXPECT_EQ(db::lastMarkerLine({"select 1"}, db::OrderByMarker), -1);
    EXPECT_EQ(db::cutAtMarker(sql, db::OrderByMarker), sql.mid(0, 6));
    EXPECT_EQ(db::cutAtMarker({"a", "b"}, db::OrderByMarker), QStringList({"a", "b"}));
    // The new line takes the marker's index 2 and pushes the marker down; without a marker it goes
    // to the end.
    EXPECT_EQ(db::insertBeforeMarker(sql, db::WhereMarker, {"and x = 1"}).at(2), "and x = 1");
    EXPECT_EQ(db::insertBeforeMarker({"a"}, db::WhereMarker, {"b"}), QStringList({"a", "b"}));
}

TEST(SqlText, QuotingDoublesInnerQuotes)
{
    EXPECT_EQ(db::quoteLiteral("d'água"), "'d''água'");
    EXPECT_EQ(db::quoteLiteral(""), "''");
    EXPECT_EQ(db::quoteIdentifier("Codigo"), "\"Codigo\"");
    EXPECT_EQ(db::quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST(SqlText, PlainQualifiedNames)
{
    EXPECT_TRUE(db::isPlainQualifiedName("orvex_pcp.pkg_inventario.proc"));
    EXPECT_TRUE(db::isPlainQualifiedName("proc_1"));
    EXPECT_FALSE(db::isPlainQualifiedName("proc; drop table x"));
    EXPECT_FALSE(db::isPlainQualifiedName("a.b.c.d"));
    EXPECT_FALSE(db::isPlainQualifiedName("1abc"));
    EXPECT_FALSE(db::isPlainQualifiedName(""));
}
