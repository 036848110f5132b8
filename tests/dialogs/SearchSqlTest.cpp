/*
 * Checks the text functions behind the two search dialogs without a database: how a statement is
 * wrapped, how a condition and an order are put in, and how a typed value becomes a bound one.
 * searchLayout builds a list of lines with two marker comments; withCondition and withOrder then
 * find their place by those markers, so they can be applied repeatedly and in turn. The last test
 * covers orderedStatement, which edits plain SQL text instead.
 */
#include "QtPrinters.h"

#include "forms/dialogs/SearchSql.h"
#include "forms/dialogs/TF_PesquisaGlobal.h"
#include "forms/dialogs/TF_PesquisaGlobal5.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using dialogs::CaseMode;

// These must match the marker lines of the layout exactly, as they are compared as whole lines.
const QString Where = QStringLiteral("/* Clausula WHERE */");
const QString OrderBy = QStringLiteral("/* Clausula ORDER BY */");

TEST(SearchSql, LayoutWrapsTheStatementBetweenMarkers)
{
    const QString sql = "select codigo \"Código\" from t";
    EXPECT_EQ(dialogs::searchLayout(sql), QStringList({"SELECT * FROM (", sql, ") T", Where, OrderBy}));
    // Outer blanks of the order column are trimmed but inner ones and the dot stay, which is why
    // the name has to be quoted.
    EXPECT_EQ(dialogs::searchLayout(sql, "  Descrição End. "),
              QStringList({"SELECT * FROM (", sql, ") T", Where, OrderBy, "ORDER BY \"Descrição End.\""}));
}

TEST(SearchSql, PredicateKeepsTheValueOutOfTheStatement)
{
    struct Case {
        const char* op;
        const char* value;
        const char* sql;
        const char* bound;
    };
    // The operator ends up in the SQL and the typed text in the bound value. Like operators add
    // the percent signs to the value: "10" becomes 10% for Iniciado and %10 for Finalizado. Quotes
    // pass through unchanged because they are never part of the statement.
    const Case cases[] = {
        {"Contendo", " d'água ", "LIKE :WORD_SEARCH", "%d'água%"},
        {"Iniciado", "10", "LIKE :WORD_SEARCH", "10%"},
        {"Finalizado", "10", "LIKE :WORD_SEARCH", "%10"},
        {"=", "x' or '1'='1", "= :WORD_SEARCH", "x' or '1'='1"},
        {"<", "10", "< :WORD_SEARCH", "10"},
        {"<=", "10", "<= :WORD_SEARCH", "10"},
        {">", "10", "> :WORD_SEARCH", "10"},
        {">=", "10", ">= :WORD_SEARCH", "10"},
        {"<>", " 10 ", "<> :WORD_SEARCH", "10"},
    };
    for (const Case& c : cases) {
        const dialogs::SearchPredicate p = TF_PesquisaGlobal5::Predicado(c.op, c.value);
        EXPECT_EQ(p.sql, c.sql) << c.op;
        EXPECT_EQ(p.value, c.bound) << c.op;
    }
    // An operator cannot be bound as a parameter, so one outside the known list is refused instead
    // of being copied into the SQL.
    EXPECT_THROW(dialogs::searchPredicate("; drop table t --", "1"), std::invalid_argument);
    EXPECT_THROW(dialogs::searchPredicate("", "1"), std::invalid_argument);
}

TEST(SearchSql, ColumnIsQuotedAndComparedAsItsText)
{
    struct Case {
        const char* column;
        db::FieldKind kind;
        CaseMode mode;
        const char* expected;
    };
    // Numbers are cast to text and dates formatted as day/month/year, so the comparison sees what
    // the user sees. Case folding wraps the result, and a quote inside a name is doubled to keep
    // the name in one piece.
    const Case cases[] = {
        {"Descrição", db::FieldKind::Text, CaseMode::Maiusculas, "Upper(\"Descrição\")"},
        {"Descrição", db::FieldKind::Text, CaseMode::Minusculas, "Lower(\"Descrição\")"},
        {"Descrição", db::FieldKind::Text, CaseMode::Identico, "\"Descrição\""},
        {"Código", db::FieldKind::Float, CaseMode::Maiusculas, "Upper(\"Código\"::text)"},
        {"Data", db::FieldKind::Date, CaseMode::Identico, "to_char(\"Data\", 'DD/MM/YYYY')"},
        {"a\"b", db::FieldKind::Text, CaseMode::Identico, "\"a\"\"b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogs::searchColumn(c.column, c.kind, c.mode), c.expected) << c.column;
    // The value must be folded the same way as the column, or an upper-case column would never
    // equal a typed small letter.
    EXPECT_EQ(dialogs::searchValue("Pão d'Água", CaseMode::Maiusculas), "PÃO D'ÁGUA");
    EXPECT_EQ(dialogs::searchValue("Pão d'Água", CaseMode::Minusculas), "pão d'água");
    EXPECT_EQ(dialogs::searchValue("Pão d'Água", CaseMode::Identico), "Pão d'Água");
}

TEST(SearchSql, ANewConditionReplacesThePreviousOneAndKeepsTheOrder)
{
    const QStringList base = dialogs::searchLayout("select 1 a", "a");
    const QStringList first = dialogs::withCondition(base, "WHERE x LIKE :WORD_SEARCH");
    EXPECT_EQ(first,
              QStringList({"SELECT * FROM (", "select 1 a", ") T", Where, "WHERE x LIKE :WORD_SEARCH", OrderBy,
                           "ORDER BY \"a\""}));
    // Applied to the result of the first call: the line between the markers is replaced, not added
    // to, so repeated searches do not pile up conditions.
    const QStringList second = dialogs::withCondition(first, "WHERE y = :WORD_SEARCH");
    EXPECT_EQ(second,
              QStringList({"SELECT * FROM (", "select 1 a", ") T", Where, "WHERE y = :WORD_SEARCH", OrderBy,
                           "ORDER BY \"a\""}));
}

TEST(SearchSql, ANewOrderReplacesEverythingFromTheOrderMarker)
{
    const QStringList searched = dialogs::withCondition(dialogs::searchLayout("select 1 a", "a"), "WHERE c");
    EXPECT_EQ(dialogs::withOrder(searched, "Descrição"),
              QStringList({"SELECT * FROM (", "select 1 a", ") T", Where, "WHERE c", OrderBy,
                           "ORDER BY \"Descrição\""}));
    // The order marker stays in place after a change, which is what makes a second call possible.
    EXPECT_EQ(dialogs::withOrder(dialogs::withOrder(searched, "b"), "b"), dialogs::withOrder(searched, "b"))
        << "a second click gives the same order";
    EXPECT_EQ(dialogs::withOrder(searched, "x\"y").last(), "ORDER BY \"x\"\"y\"");
}

TEST(SearchSql, TogglingOrderOfTheOldDialog)
{
    struct Case {
        const char* statement;
        const char* field;
        const char* expected;
    };
    // A first click on a field gives ASC, and a repeated one flips the direction found in the
    // trailing comment; another field starts at ASC again. An existing order is cut off, and the
    // clause word where comes out in small letters. The field somewhere shows that the word must
    // stand alone to count as a clause.
    const Case cases[] = {
        {"select * from t", "codigo", "select * from t order by \"codigo\" ASC /* ORDER ASC */"},
        {"select * from t WHERE descricao like :WordSearch ORDER BY descricao", "codigo",
         "select * from t where descricao like :WordSearch order by \"codigo\" ASC /* ORDER ASC */"},
        {"select * from t where a = 1 order by \"codigo\" ASC /* ORDER ASC */", "codigo",
         "select * from t where a = 1 order by \"codigo\" DESC /* ORDER DESC */"},
        {"select * from t where a = 1 order by \"codigo\" DESC /* ORDER DESC */", "codigo",
         "select * from t where a = 1 order by \"codigo\" ASC /* ORDER ASC */"},
        {"select * from t where a = 1 order by \"codigo\" ASC /* ORDER ASC */", "descricao",
         "select * from t where a = 1 order by \"descricao\" ASC /* ORDER ASC */"},
        {"select somewhere from t", "somewhere", "select somewhere from t order by \"somewhere\" ASC /* ORDER ASC */"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TF_PesquisaGlobal::orderedStatement(c.statement, c.field), c.expected) << c.statement;
}

} // namespace
