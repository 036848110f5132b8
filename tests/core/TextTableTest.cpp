/*
 * Checks a table that maps a key to Portuguese, Spanish and English texts, numbered 1 to 3. Most
 * tests start from the same three sample rows, which include an empty cell and a row with its
 * translations omitted, to exercise the fallback to Portuguese.
 */
#include "core/TextTable.h"

#include <gtest/gtest.h>

namespace {

core::TextTable sampleTable()
{
    core::TextTable table;
    table.add(QStringLiteral("B_Grava"), QStringLiteral("Gravar"), QStringLiteral("Grabar"), QStringLiteral("Save"));
    table.add(QStringLiteral("B_Sair"), QStringLiteral("Sair"), QString(), QStringLiteral("Exit"));
    // Leaving out the Spanish and English arguments has the same effect on lookup as passing empty
    // strings.
    table.add(QStringLiteral("L_Filial"), QStringLiteral("Filial"));
    return table;
}

TEST(TextTable, GivesTheTextOfTheLanguage)
{
    const core::TextTable table = sampleTable();
    EXPECT_EQ(table.text(QStringLiteral("B_Grava"), 1), QStringLiteral("Gravar"));
    EXPECT_EQ(table.text(QStringLiteral("B_Grava"), 2), QStringLiteral("Grabar"));
    EXPECT_EQ(table.text(QStringLiteral("B_Grava"), 3), QStringLiteral("Save"));
}

TEST(TextTable, FallsBackToPortuguese)
{
    const core::TextTable table = sampleTable();
    // empty cell
    EXPECT_EQ(table.text(QStringLiteral("B_Sair"), 2), QStringLiteral("Sair"));
    EXPECT_EQ(table.text(QStringLiteral("B_Sair"), 3), QStringLiteral("Exit"));
    EXPECT_EQ(table.text(QStringLiteral("L_Filial"), 3), QStringLiteral("Filial"));
    // language outside 2..3
    for (int language : {0, -1, 4, 7})
        EXPECT_EQ(table.text(QStringLiteral("B_Grava"), language), QStringLiteral("Gravar")) << language;
}

TEST(TextTable, UnknownKeyGivesEmptyText)
{
    const core::TextTable table = sampleTable();
    EXPECT_FALSE(table.contains(QStringLiteral("B_Novo")));
    // An unknown key has no Portuguese text to fall back to, so the result is empty and nothing is
    // thrown.
    EXPECT_EQ(table.text(QStringLiteral("B_Novo"), 1), QString());
}

TEST(TextTable, AddingAKeyAgainReplacesItInPlace)
{
    core::TextTable table = sampleTable();
    // The new entry replaces all three texts: "Save" is gone, so language 3 now falls back to
    // "Salvar". The key keeps its first position.
    table.add(QStringLiteral("B_Grava"), QStringLiteral("Salvar"));
    EXPECT_EQ(table.text(QStringLiteral("B_Grava"), 3), QStringLiteral("Salvar"));
    EXPECT_EQ(table.keys(),
              QStringList({QStringLiteral("B_Grava"), QStringLiteral("B_Sair"), QStringLiteral("L_Filial")}));
}

} // namespace
