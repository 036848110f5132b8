/*
 * Drives the TF_PesquisaGlobal5 search dialog through its own controls, against a small product
 * table, and checks both what it lists and what Open returns. Except for the caption check, a test
 * queues a script with seam.expectModal and then calls Open; the script runs while the dialog is
 * up, so it has to be queued first. The script leaves by OK, Cancel, a key or a search that finds
 * a single row, and Open turns that into a value or null. Lists are read inside the script because
 * the query is closed again once Open returns.
 */
#include "SearchFixture.h"

#include "forms/dialogs/SearchDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

namespace {

// One dialog is created per test and reused by the Open calls inside it. That matters because the
// dialog keeps some state between calls, such as the typed text, which must not reach the next
// test.
class PesquisaGlobal5 : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal5>();
    }
    void TearDown() override
    {
        // The dialog owns a Query, so it is destroyed before the base fixture takes the session
        // down.
        dialog.reset();
        SearchFixture::TearDown();
    }

    // Types the text and presses the search button.
    void search(const QString& text, const QString& op, const QString& columnName = "Descrição")
    {
        dialog->ComboBox1->setCurrentText(columnName);
        dialog->ComboBox2->setCurrentText(op);
        // The text has to be set before the click: the search button is disabled while nothing is
        // typed, and click() on a disabled button does nothing.
        dialog->Word_Search->setText(text);
        dialog->B_Localiza->click();
    }

    std::unique_ptr<TF_PesquisaGlobal5> dialog;
};

TEST_F(PesquisaGlobal5, ReturnsTheResultColumnOfTheChosenRow)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        EXPECT_EQ(dialog->windowTitle(), "Pesquisa ");
        // The text order goes by character code, so capitals precede small letters: FRANGO PEITO
        // (100) comes before Frango inteiro (10), and frango coxa (9) lands last, behind Pão
        // (2001).
        EXPECT_EQ(listed(*dialog), QStringList({"1002", "100", "10", "1001", "2001", "9"}))
            << "ordered by the order column";
        // Open received 2 and 3 after the result column: the boxes start on the second column,
        // Descrição, and on the third operator, Contendo.
        EXPECT_EQ(dialog->ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(dialog->ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        // Records count from 0 while result columns count from 1. Record 2 of the list above is
        // code 10, and its column 2 is the text expected from Open.
        dialog->DBGrid1->setFocusedRecord(2);
        dialog->B_OK->click();
    });
    const QVariant chosen = dialog->Open(Produtos, 2, 2, 3, dialogs::pgWordSearch, "Descrição");
    EXPECT_EQ(chosen, QVariant("Frango inteiro congelado"));
    EXPECT_FALSE(dialog->Query->isActive()) << "closed between calls";
}

TEST_F(PesquisaGlobal5, ASearchFindingOneRowPicksItAtOnce)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog& d) {
        search("frango", "Contendo");
        // No order column is passed here, so the three hits come in the order the fixture inserted
        // them: 10, 9, 100.
        EXPECT_EQ(listed(*dialog), QStringList({"10", "9", "100"})) << "several rows: the dialog stays";
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialog->Query->row(), 0);
        // Picanha bovino resfriado is the one description starting with this text, so the search
        // itself accepts row 1001 and no OK click follows.
        search("picanha", "Iniciado");
        EXPECT_FALSE(d.isVisible()) << "a single row closes the dialog";
    });
    // The codigo column is numeric and arrives as a double, hence 1001.0 rather than an integer or
    // a text.
    EXPECT_EQ(dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, {}), QVariant(1001.0));
    EXPECT_EQ(seam.windows().at(0).result, ui::mrOk);
}

TEST_F(PesquisaGlobal5, NoRowFoundLeavesAnEmptyListOpen)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog& d) {
        search("salmão", "Contendo");
        // listed() gives an empty list for a closed query too, so the test checks separately that
        // the query is open and has no rows.
        EXPECT_TRUE(dialog->Query->isActive());
        EXPECT_TRUE(dialog->Query->isEmpty());
        EXPECT_TRUE(d.isVisible());
        dialog->B_OK->click();
    });
    // OK on an empty list is not an error: Open hands back null, as it does after a cancel, so a
    // caller cannot tell the two apart by the value.
    EXPECT_TRUE(dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, {}).isNull()) << "no row, no value";
}

TEST_F(PesquisaGlobal5, CancelReturnsNull)
{
    struct Case {
        const char* name;
        // The action takes the dialog as an argument, which lets the table hold plain lambdas
        // without captures. Escape must work from the grid as well as from the edit, since either
        // can hold the focus.
        std::function<void(TF_PesquisaGlobal5&)> leave;
    };
    const Case cases[] = {
        {"B_Cancela", [](TF_PesquisaGlobal5& d) { d.B_Cancela->click(); }},
        {"Esc in the grid", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape); }},
        {"Esc in the search text", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) { c.leave(*dialog); });
        EXPECT_TRUE(dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, {}).isNull()) << c.name;
        // The seam adds a window per Open, so back() is the one from this round of the loop.
        EXPECT_EQ(seam.windows().back().result, ui::mrCancel) << c.name;
    }
}

TEST_F(PesquisaGlobal5, AQuoteInTheSearchTextFindsTheRow)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        search("d'água", "Contendo");
        // One hit has already closed the dialog at this point, but the query stays open until Open
        // returns, so the list can still be read.
        EXPECT_EQ(listed(*dialog), QStringList({"2001"}));
        EXPECT_FALSE(dialog->Query->sqlText().contains("água", Qt::CaseInsensitive))
            << "the typed value is bound, not written into the statement";
    });
    EXPECT_EQ(dialog->Open(Produtos, 2, 2, 3, dialogs::pgWordSearch, {}), QVariant("Pão d'Água"));
}

TEST_F(PesquisaGlobal5, OperatorsAndCaseModes)
{
    struct Case {
        const char* op;
        // A pointer to member names the radio button without needing a dialog object; it is
        // applied to the fixture's dialog inside the loop.
        QRadioButton* TF_PesquisaGlobal5::*mode;
        const char* column;
        const char* text;
        QStringList codes;
    };
    // Values are compared as text, even for the numeric Código. With "<" and "2", the codes 10,
    // 100, 1001 and 1002 match because they start with 1, while 9 and 2001 do not. The two folding
    // modes change both sides, so "FRANGO" in small-letter mode still finds three rows, whereas
    // the identical mode tells Frango (10) from frango (9).
    const Case cases[] = {
        {"<>", &TF_PesquisaGlobal5::RadioMaiuscula, "Código", "10", {"9", "100", "1001", "1002", "2001"}},
        {"=", &TF_PesquisaGlobal5::RadioMaiuscula, "Código", " 10 ", {"10"}},
        {"<", &TF_PesquisaGlobal5::RadioIdentico, "Código", "2", {"10", "100", "1001", "1002"}}, // as text
        {">=", &TF_PesquisaGlobal5::RadioIdentico, "Unidade", "KG", {"10", "1001", "1002", "2001"}},
        {"<=", &TF_PesquisaGlobal5::RadioIdentico, "Unidade", "CX", {"9", "100"}},
        {">", &TF_PesquisaGlobal5::RadioIdentico, "Unidade", "KG", {"2001"}},
        {"Iniciado", &TF_PesquisaGlobal5::RadioMaiuscula, "Descrição", "frango", {"9", "10", "100"}},
        {"Iniciado", &TF_PesquisaGlobal5::RadioMinuscula, "Descrição", "FRANGO", {"9", "10", "100"}},
        {"Iniciado", &TF_PesquisaGlobal5::RadioIdentico, "Descrição", "Frango", {"10"}},
        {"Iniciado", &TF_PesquisaGlobal5::RadioIdentico, "Descrição", "frango", {"9"}},
        {"Finalizado", &TF_PesquisaGlobal5::RadioMaiuscula, "Descrição", "resfriado", {"1001", "1002"}},
        {"Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "Descrição", "ÃO D'", {"2001"}},
        {"Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, "Código", "00", {"100", "1001", "1002", "2001"}},
    };
    for (const Case& c : cases) {
        seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
            ((*dialog).*(c.mode))->setChecked(true);
            search(c.text, c.op, c.column);
            EXPECT_EQ(listed(*dialog), c.codes) << c.op << " " << c.column << " " << c.text;
            // Cases with a single hit have already closed the dialog in search(); the click ends
            // the others. Open's result is therefore not checked in this test.
            dialog->B_Cancela->click();
        });
        // Ordering by Código stays numeric although the comparison is textual, which is why 9
        // leads the expected lists instead of trailing them.
        dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, "Código");
    }
}

TEST_F(PesquisaGlobal5, DatesAreSearchedAsTheGridShowsThem)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        // The date is matched in its day/month/year form: 2024-03-05 reads 05/03/2024 and so ends
        // with 03/2024. Rows without a date never match.
        search("03/2024", "Finalizado", "Cadastro");
        dialog->B_Cancela->click();
        // Reading the list after the cancel works because Open has not yet returned and closed the
        // query.
        EXPECT_EQ(listed(*dialog), QStringList({"1001", "1002"}));
    });
    dialog->Open("select codigo \"Código\", cadastro \"Cadastro\" from t_produto", 1, 1, 3, dialogs::pgWordSearch, {});
}

TEST_F(PesquisaGlobal5, ARowIdColumnIsNeitherShownNorOffered)
{
    const QString sql = "select ctid::text \"ROWID\", codigo \"Código\", descricao \"Descrição\" from t_produto";
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        // The column still exists in the grid and is merely hidden, so code that looks it up by
        // field name keeps working.
        const ui::GridColumn* rowid = dialog->DBGrid1->columnByField("ROWID");
        ASSERT_NE(rowid, nullptr);
        EXPECT_FALSE(rowid->isVisible());
        EXPECT_TRUE(dialog->DBGrid1->columnByField("Descrição")->isVisible());
        QStringList offered;
        for (int i = 0; i < dialog->ComboBox1->count(); ++i)
            offered << dialog->ComboBox1->itemText(i);
        EXPECT_EQ(offered, QStringList({"Código", "Descrição"}));
        // Positions count the hidden column: 3 means Descrição in the statement, although it is
        // the second entry offered in the box.
        EXPECT_EQ(dialog->ComboBox1->currentText(), "Descrição") << "the column at position 3 stays chosen";
        dialog->B_Cancela->click();
    });
    // Position 2 is Código for the same reason; the callers' column numbers refer to the select
    // list, not to what is visible.
    dialog->Open(sql, 2, 3, 1, dialogs::pgWordSearch, {});
}

TEST_F(PesquisaGlobal5, TitleClickOrdersAscendingAndTheSearchKeepsTheOrder)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        clickTitle(*dialog->DBGrid1, 0);
        EXPECT_EQ(listed(*dialog), QStringList({"9", "10", "100", "1001", "1002", "2001"}));
        // This dialog does not toggle: a repeated click sorts ascending again, unlike
        // TF_PesquisaGlobal, where it reverses the order.
        clickTitle(*dialog->DBGrid1, 0);
        EXPECT_EQ(listed(*dialog), QStringList({"9", "10", "100", "1001", "1002", "2001"}))
            << "a second click gives the same order";
        EXPECT_EQ(dialog->DBGrid1->sortOrder(0), ui::SortOrder::Ascending);
        // The new condition is put in without touching the order chosen by the click, so the hits
        // come as 9, 10, 100 and not by Descrição, the order given to Open.
        search("frango", "Contendo");
        EXPECT_EQ(listed(*dialog), QStringList({"9", "10", "100"}));
        clickTitle(*dialog->DBGrid1, 1);
        EXPECT_EQ(listed(*dialog), QStringList({"100", "10", "9"})) << "the search condition stays";
        // The first three lines wrap the caller's statement; what follows is rewritten by searches
        // and title clicks. The condition holds a parameter, so a reorder has to keep its bound
        // value too.
        EXPECT_EQ(dialog->Query->sql().mid(3),
                  QStringList({"/* Clausula WHERE */", "WHERE Upper(\"Descrição\") LIKE :WORD_SEARCH",
                               "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
        dialog->B_Cancela->click();
    });
    dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, "Descrição");
}

TEST_F(PesquisaGlobal5, KeysSearchPickAndMoveTheFocus)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog& d) {
        EXPECT_FALSE(dialog->B_Localiza->isEnabled()) << "nothing typed yet";
        QTest::keyClicks(dialog->Word_Search, "bovino");
        EXPECT_TRUE(dialog->B_Localiza->isEnabled());
        // Enter in the edit acts as the search button. The focus then moves to the grid so that
        // the next Enter accepts a row instead of searching again.
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        EXPECT_EQ(listed(*dialog), QStringList({"1001", "1002"}));
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1->view()) << "Enter searches, then the grid";
        EXPECT_TRUE(d.isVisible());
        // The list is 1001, 1002 with the first row current, so one step down makes 1002 the
        // returned row.
        QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_Return);
        EXPECT_FALSE(d.isVisible()) << "Enter in the grid is OK";
    });
    EXPECT_EQ(dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, {}), QVariant(1002.0));

    // Second call on the same dialog: the text survives and is selected, so typing replaces it,
    // but the list starts unfiltered with the six rows.
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        EXPECT_EQ(dialog->Word_Search->text(), "bovino") << "the typed text stays between calls";
        EXPECT_EQ(dialog->Word_Search->selectedText(), "bovino");
        EXPECT_EQ(listed(*dialog).size(), 6) << "the previous condition does not";
        dialog->ComboBox2->setCurrentText("Finalizado");
        dialog->Word_Search->setText("coxa");
        // The key is sent to the grid to show that F3 searches from there too. One description
        // ends with coxa, so the search also closes the dialog with code 9.
        QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_F3);
    });
    EXPECT_EQ(dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, {}), QVariant(9.0)) << "F3 searches";
}

TEST_F(PesquisaGlobal5, ListOnlyStyleHasNoSearch)
{
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        EXPECT_EQ(dialog->tag(), 0);
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->B_Localiza->isVisible());
        EXPECT_FALSE(dialog->Localizar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1->view());
        // With the search action disabled, F3 must leave the list as it was, at six rows.
        QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_F3);
        EXPECT_EQ(listed(*dialog).size(), 6);
        dialog->DBGrid1->setFocusedRecord(1);
        // The signal is emitted directly, so the row is focused beforehand: the value comes from
        // record 1, Alcatra bovino resfriado.
        dialog->DBGrid1->doubleClicked(1);
    });
    EXPECT_EQ(dialog->Open(Produtos, 2, 1, 1, dialogs::pgSingle, {}), QVariant("Alcatra bovino resfriado"));

    // The same dialog is opened again with the other style, which shows that the controls hidden
    // by pgSingle are brought back.
    seam.expectModal("F_PesquisaGlobal5", [&](QDialog&) {
        EXPECT_EQ(dialog->tag(), 1);
        EXPECT_TRUE(dialog->Panel1->isVisible());
        EXPECT_TRUE(dialog->B_Localiza->isVisible());
        dialog->B_Cancela->click();
    });
    dialog->Open(Produtos, 2, 1, 1, dialogs::pgWordSearch, {});
}

TEST_F(PesquisaGlobal5, AFailingStatementReachesTheCallerAndAFailingSearchTheUser)
{
    // The statement fails before a window exists, so the exception goes to the caller of Open. A
    // later failure, in a search inside the open dialog, is shown as a message instead.
    EXPECT_THROW(dialog->Open("select * from t_nao_existe", 1, 1, 1, dialogs::pgWordSearch, {}), std::exception);
    EXPECT_TRUE(seam.windows().empty()) << "nothing shown";
    EXPECT_FALSE(dialog->Query->isActive());

    seam.expectModal("F_PesquisaGlobal5", [&](QDialog& d) {
        // Renaming the table under the open dialog makes the next search fail while the first
        // listing has already succeeded.
        exec("alter table t_produto rename to t_sumiu");
        // The message has to be announced before the search that raises it; the text expected is
        // the name of the table that could not be found.
        seam.expectMessage("t_produto");
        search("frango", "Contendo");
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_FALSE(dialog->Query->isActive());
        // The old name is put back so that the same dialog, its query now closed, can prove it
        // recovers.
        exec("alter table t_sumiu rename to t_produto");
        search("frango", "Contendo");
        EXPECT_EQ(listed(*dialog).size(), 3) << "and searches again";
        dialog->B_Cancela->click();
    });
    EXPECT_TRUE(dialog->Open(Produtos, 1, 2, 3, dialogs::pgWordSearch, {}).isNull());
}

TEST_F(PesquisaGlobal5, ControlsCarryTheirCaptions)
{
    TF_PesquisaGlobal5 shared;
    EXPECT_EQ(shared.objectName(), "F_PesquisaGlobal5");
    EXPECT_EQ(shared.B_Localiza->text(), "&Localizar");
    EXPECT_EQ(shared.B_Localiza->toolTip(), "Localiza um registro");
    EXPECT_EQ(shared.B_OK->text(), "&OK");
    EXPECT_EQ(shared.B_Cancela->text(), "&Cancela");
    EXPECT_EQ(shared.RadioMaiuscula->text(), "&Maiúsculas");
    EXPECT_EQ(shared.RadioMinuscula->text(), "Mi&núsculas");
    EXPECT_EQ(shared.RadioIdentico->text(), "&Idêntico");
    // Upper case is the starting mode, which is why the searches above find frango, Frango and
    // FRANGO without choosing a mode.
    EXPECT_TRUE(shared.RadioMaiuscula->isChecked());
    QStringList ops;
    for (int i = 0; i < shared.ComboBox2->count(); ++i)
        ops << shared.ComboBox2->itemText(i);
    // The order of this list matters as well as its contents, because callers choose the initial
    // operator by its position.
    EXPECT_EQ(ops, QStringList({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
}

} // namespace
