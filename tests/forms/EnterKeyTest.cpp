/*
 * Sends Enter to an edit, a memo and a data grid in three kinds of form and checks where the focus
 * and the text end up. SetUp turns the parameter's name into a live form and points the shared
 * widget pointers at its parts, so each test body runs unchanged for the three families. TearDown
 * frees the form before the data it may have been built on.
 */
#include "FormsFixture.h"
#include "SampleForms.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <functional>

namespace {

// Enter in the three form families: the edit moves on (and never sees the
// key), the memo keeps it only in single and detail forms, and a data grid on
// its last column goes back to the first.
struct Familia {
    // Also selects the form in SetUp: anything other than "single" or "browse" falls into the
    // detail branch.
    const char* nome;
    bool memoKeepsEnter;
};

void PrintTo(const Familia& c, std::ostream* os)
{
    *os << c.nome;
}

class EnterKeyTest : public FormsFixture, public ::testing::WithParamInterface<Familia> {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        query.setDatabaseName("Data_Base");
        query.setSql(itemSql());
        query.open();
        const std::string familia = GetParam().nome;
        if (familia == "single") {
            auto* f = new Consulta(&query);
            form.reset(f);
            edit = f->edit;
            next = f->memo;
            memo = f->memo;
            grid = f->grade;
        } else if (familia == "browse") {
            auto* f = new Navegacao;
            form.reset(f);
            edit = f->edit;
            next = f->memo;
            memo = f->memo;
            grid = f->grade;
        } else {
            navegacao = std::make_unique<Navegacao>();
            navegacao->MainTable->open();
            auto* f = new Detalhe(navegacao->DS_MainTable);
            form.reset(f);
            edit = f->dbNome;
            next = f->dbValor;
            memo = f->memo;
            grid = f->grade;
            grid->setEditing(false);
        }
        form->show();
        // focusWidget() reports a widget of the active window, so the focus checks need the form
        // active and not just shown.
        QApplication::setActiveWindow(form.get());
    }

    void TearDown() override
    {
        // The detail form was built on navegacao's DS_MainTable, so it has to go first.
        form.reset();
        navegacao.reset();
        FormsFixture::TearDown();
    }

    db::Query query;
    std::unique_ptr<Navegacao> navegacao;
    std::unique_ptr<QDialog> form;
    // Borrowed from form, like the three pointers below; they dangle once form is reset.
    QLineEdit* edit = nullptr;
    QWidget* next = nullptr;
    QPlainTextEdit* memo = nullptr;
    ui::DataGrid* grid = nullptr;
};

TEST_P(EnterKeyTest, EditMovesOnWithoutSeeingTheKey)
{
    QSignalSpy returnPressed(edit, &QLineEdit::returnPressed);
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // The first pass left the focus on next, so it has to come back before the Shift pass.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return, modifiers);
        EXPECT_EQ(QApplication::focusWidget(), next) << "modifiers " << modifiers.toInt();
    }
    EXPECT_EQ(returnPressed.size(), 0);
}

TEST_P(EnterKeyTest, MemoKeepsEnterOnlyWhereTheFamilySaysSo)
{
    memo->setPlainText("a");
    // setPlainText leaves the cursor at the start, where Enter would give "\na" instead of "a\n".
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    if (GetParam().memoKeepsEnter) {
        EXPECT_EQ(memo->toPlainText(), "a\n");
        EXPECT_EQ(QApplication::focusWidget(), memo);
    } else {
        EXPECT_EQ(memo->toPlainText(), "a");
        EXPECT_NE(QApplication::focusWidget(), memo);
    }
}

TEST_P(EnterKeyTest, GridOnItsLastColumnGoesBackToTheFirst)
{
    ASSERT_GT(query.recordCount() + (navegacao ? navegacao->MainTable->recordCount() : 0), 0);
    grid->view()->setFocus();
    grid->setFocusedRecord(0);
    // With n columns the two keys go from n-1 to 0 and then to 1, so the grid needs at least two.
    grid->setFocusedColumn(grid->columnCount() - 1);
    QTest::keyClick(grid->view(), Qt::Key_Return);
    EXPECT_EQ(grid->focusedColumn(), 0);
    QTest::keyClick(grid->view(), Qt::Key_Return);
    EXPECT_EQ(grid->focusedColumn(), 1);
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << "the focus stays in the grid";
}

INSTANTIATE_TEST_SUITE_P(Familias, EnterKeyTest,
                         ::testing::Values(Familia{"single", true}, Familia{"browse", false}, Familia{"detail", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
