/*
 * Exercises TF_PesquisaGlobal, the dialog that searches through a :WordSearch parameter in the
 * caller's own statement instead of wrapping that statement. The caller sets the SQL, and where
 * needed ResultField and WordSearch, on the dialog before calling Open; a scripted seam then plays
 * the user. Open returns one field of the accepted row, and GetResults gives the row's other
 * fields afterwards, when the query is already closed. Title clicks rewrite the order clause in
 * the statement text, so the tests also check that text.
 */
#include "SearchFixture.h"

#include "forms/dialogs/TF_PesquisaGlobal.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

namespace {

class PesquisaGlobal : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal>();
    }
    void TearDown() override
    {
        // Destroyed ahead of the base teardown, as the dialog's Query works on the session's
        // connection.
        dialog.reset();
        SearchFixture::TearDown();
    }
    std::unique_ptr<TF_PesquisaGlobal> dialog;
};

TEST_F(PesquisaGlobal, TheCallersStatementIsSearchedThroughItsParameter)
{
    // The statement folds only the column, so the dialog has to fold the typed value to capitals
    // itself; "bovino" would match nothing otherwise.
    dialog->Query->setSql("select codigo, descricao from t_produto where upper(descricao) like :WordSearch");
    dialog->ResultField = 2;
    dialog->WordSearch = true;
    seam.expectModal("F_PesquisaGlobal", [&](QDialog&) {
        // The parameter needs a value even before a search, and it must be one that matches any
        // description for the six rows to appear.
        EXPECT_EQ(listed(*dialog).size(), 6) << "nothing typed lists every row";
        EXPECT_TRUE(dialog->Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        struct Case {
            QRadioButton* TF_PesquisaGlobal::*mode;
            const char* text;
            QStringList codes;
        };
        // The radio button decides where the text may stand: inside, at the start or at the end.
        // The blanks around " bovino " are dropped first, and the apostrophe in "d'água" needs no
        // escaping by the caller.
        const Case cases[] = {
            {&TF_PesquisaGlobal::RadioConteudo, " bovino ", {"1001", "1002"}},
            {&TF_PesquisaGlobal::RadioIniciado, "frango", {"10", "9", "100"}},
            {&TF_PesquisaGlobal::RadioFinalizado, "d'água", {"2001"}},
        };
        for (const Case& c : cases) {
            ((*dialog).*(c.mode))->setChecked(true);
            dialog->Word_Search->setText(c.text);
            QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
            EXPECT_EQ(listed(*dialog), c.codes) << c.text;
        }
        // The last case leaves the single row 2001 in the list, so that is the row OK accepts.
        dialog->B_OK->click();
    });
    EXPECT_EQ(dialog->Open(), QVariant("Pão d'Água"));
    // Fields count from 1 and come from a copy of the accepted row. Field 3 is past the two
    // selected columns and gives null rather than an error.
    EXPECT_EQ(dialog->GetResults(1), QVariant(2001.0));
    EXPECT_EQ(dialog->GetResults(2), QVariant("Pão d'Água"));
    EXPECT_TRUE(dialog->GetResults(3).isNull());
    EXPECT_FALSE(dialog->Query->isActive());

    seam.expectModal("F_PesquisaGlobal", [&](QDialog&) {
        EXPECT_TRUE(dialog->Word_Search->text().isEmpty()) << "emptied on show";
        dialog->B_Cancela->click();
    });
    // A cancel also clears what the previous OK had kept, so GetResults cannot return the row of
    // an earlier call.
    EXPECT_TRUE(dialog->Open().isNull());
    EXPECT_TRUE(dialog->GetResults(1).isNull()) << "a cancel keeps no row";
}

TEST_F(PesquisaGlobal, WithoutWordSearchThereIsOnlyTheList)
{
    dialog->Query->setSql("select codigo, descricao from t_produto order by codigo");
    seam.expectModal("F_PesquisaGlobal", [&](QDialog&) {
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
        // Ordered by code the list starts 9, 10, so record 1 is code 10.
        dialog->DBGrid1->setFocusedRecord(1);
        QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_Return);
    });
    // ResultField is left alone here, and the value comes from the first column.
    EXPECT_EQ(dialog->Open(), QVariant(10.0));
}

TEST_F(PesquisaGlobal, TitleClicksToggleTheOrderAndKeepTheParameter)
{
    dialog->Query->setSql("select codigo, descricao from t_produto where upper(descricao) like :WordSearch");
    dialog->WordSearch = true;
    seam.expectModal("F_PesquisaGlobal", [&](QDialog&) {
        dialog->Word_Search->setText("frango");
        dialog->B_Pesquisa->click();
        clickTitle(*dialog->DBGrid1, 0);
        EXPECT_EQ(listed(*dialog), QStringList({"9", "10", "100"}));
        EXPECT_EQ(dialog->DBGrid1->sortOrder(0), ui::SortOrder::Ascending);
        // The second click on the same column reverses the order, and the list still holds three
        // rows, so the bound value outlives the change of statement.
        clickTitle(*dialog->DBGrid1, 0);
        EXPECT_EQ(listed(*dialog), QStringList({"100", "10", "9"}));
        EXPECT_EQ(dialog->DBGrid1->sortOrder(0), ui::SortOrder::Descending);
        // The trailing comment records the direction in the statement itself; the next click reads
        // it to decide whether to go up or down.
        EXPECT_EQ(dialog->Query->sqlText(),
                  "select codigo, descricao from t_produto where upper(descricao) like "
                  ":WordSearch order by \"codigo\" DESC /* ORDER DESC */");
        dialog->B_Cancela->click();
    });
    dialog->Open();
}

TEST_F(PesquisaGlobal, AnOrderTheStatementCannotTakeIsUndone)
{
    // The first "where" belongs to the sub-select: cutting there breaks the statement.
    const QString sql = "select * from (select codigo, descricao from t_produto where codigo > 9 order by codigo"
                        " limit 3) x";
    dialog->Query->setSql(sql);
    seam.expectModal("F_PesquisaGlobal", [&](QDialog& d) {
        // Queued before the click because the warning appears while the click is being handled.
        seam.expectMessage("Erro no filtro!");
        clickTitle(*dialog->DBGrid1, 1);
        // After the failure the old statement is put back and opened again: the list shows the
        // first three codes above 9, namely 10, 100 and 1001.
        EXPECT_EQ(dialog->Query->sqlText(), sql);
        EXPECT_EQ(listed(*dialog), QStringList({"10", "100", "1001"}));
        EXPECT_TRUE(d.isVisible());
        dialog->B_Cancela->click();
    });
    dialog->Open();
    ASSERT_EQ(seam.shown().size(), 1u);
    EXPECT_EQ(seam.shown()[0].icon, ui::MsgIcon::Warning);
}

} // namespace
