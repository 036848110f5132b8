/*
 * Tests the report search dialog, which takes its settings from parametrosPesquisa and returns a
 * list of values, or no value when it is cancelled or its statement fails. Each test sets the
 * parameters, registers a script for the modal dialog and then calls Open(), during which the
 * script clicks and types. The tests cover ticking several rows, the choice between active and
 * inactive rows, and single selection. Open() puts the parameters back to their defaults, so they
 * must be set again before every call.
 */
#include "SearchFixture.h"

#include "forms/dialogs/SearchDialogs.h"
#include "ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

class PesquisaGlobal5Report : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal5Report>();
    }
    // The dialog is destroyed before the fixture it was built on is torn down.
    void TearDown() override
    {
        dialog.reset();
        SearchFixture::TearDown();
    }

    // Three frozen products to tick, SEL first.
    static constexpr const char* Marcaveis =
        "select 0 SEL, codigo \"Código\", descricao \"Descrição\" from t_produto where unidade = 'KG'"
        " order by codigo";

    // Clicks the middle of a cell in the view's viewport. An empty rectangle means the cell is not
    // shown; the assertion then leaves this helper while the test itself goes on.
    void clickCell(int row, int column)
    {
        const QRect r = dialog->cxGrid1->cellRect(row, column);
        ASSERT_FALSE(r.isEmpty()) << "row " << row << " column " << column << " is not on screen";
        QTest::mouseClick(dialog->cxGrid1->view()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Sends click, double click and release, the order in which a real double click reaches a
    // widget.
    void doubleClickCell(int row, int column)
    {
        const QPoint at = dialog->cxGrid1->cellRect(row, column).center();
        QWidget* viewport = dialog->cxGrid1->view()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }

    // Types a search and presses Enter in the search text.
    void busca(const QString& texto)
    {
        dialog->Word_Search->setFocus();
        dialog->Word_Search->selectAll();
        QTest::keyClick(dialog->Word_Search, Qt::Key_Delete);
        QTest::keyClicks(dialog->Word_Search, texto);
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
    }

    // Takes the check state from the grid and the code from the query, with the same row index for
    // both. The list follows the rows and not the order of the clicks.
    QStringList ticked() const
    {
        QStringList out;
        for (int r = 0; r < dialog->Query->recordCount(); ++r)
            if (dialog->cxGrid1->isChecked(r, 0))
                out << dialog->Query->valueAt(r, 1).toString();
        return out;
    }

    std::unique_ptr<TF_PesquisaGlobal5Report> dialog;
};

TEST_F(PesquisaGlobal5Report, MultiSelectReturnsTheTickedRowsInTheGridsOrder)
{
    dialog->parametrosPesquisa.Sql = Marcaveis;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    seam.expectModal("F_PesquisaGlobal5Report", [&](QDialog&) {
        EXPECT_FALSE(dialog->pnlMultiplasSelecao->isHidden());
        EXPECT_TRUE(dialog->pnlAtivo->isHidden());
        // The first column is SEL, which the statement sets to 0, so this counts three unticked
        // rows.
        EXPECT_EQ(listed(*dialog), QStringList({"0", "0", "0"}));
        EXPECT_TRUE(dialog->cxGrid1->column(0).isCheckBox());
        EXPECT_EQ(dialog->cxGrid1->column(0).title(), "");
        QStringList lista;
        for (int i = 0; i < dialog->ComboBox1->count(); ++i)
            lista << dialog->ComboBox1->itemText(i);
        EXPECT_EQ(lista, QStringList({"Código", "Descrição"})) << "SEL is not offered";
        EXPECT_EQ(dialog->ComboBox1->currentText(), "Descrição");
        // Row 2 is ticked before row 0 on purpose: the result still has to list 10 before 1002.
        clickCell(2, 0);
        clickCell(0, 0);
        EXPECT_EQ(ticked(), QStringList({"10", "1002"}));
        QTest::mouseClick(dialog->btnInverterSelecao, Qt::LeftButton);
        EXPECT_EQ(ticked(), QStringList({"1001"}));
        QTest::mouseClick(dialog->btnSelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(ticked().size(), 3);
        QTest::mouseClick(dialog->btnDesmarcarTodos, Qt::LeftButton);
        EXPECT_TRUE(ticked().isEmpty());
        // With nothing ticked, the inversion ticks all three rows; the click on row 1 then takes
        // 1001 off again, which leaves 10 and 1002 for the result.
        dialog->cxGrid1->setFocusedRecord(1);
        QTest::mouseClick(dialog->btnInverterSelecao, Qt::LeftButton);
        EXPECT_EQ(dialog->Query->row(), 1) << "the current row comes back";
        clickCell(1, 0);
        EXPECT_EQ(ticked(), QStringList({"10", "1002"}));
        const QString dir = qEnvironmentVariable("INV_SCREENSHOTS");
        if (!dir.isEmpty()) {
            dialog->grab().save(QDir(dir).filePath("multiselecao.png"));
        }
        QTest::mouseClick(dialog->B_OK, Qt::LeftButton);
    });
    // ResultField is left at its default of 1, the first column after SEL, so the codes are
    // returned.
    const std::optional<QStringList> r = dialog->Open();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringList({"10", "1002"})) << "ResultField counts after SEL";
    EXPECT_EQ(scalar("select count(*) from t_produto where unidade = 'KG'").toString(), "3") << "nothing written";
}

TEST_F(PesquisaGlobal5Report, ASearchFindingOneRowReturnsItUnticked)
{
    dialog->parametrosPesquisa.Sql = Marcaveis;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // Counted after SEL, 2 is the description, the third column of the statement.
    dialog->parametrosPesquisa.ResultField = 2;
    seam.expectModal("F_PesquisaGlobal5Report", [&](QDialog& d) {
        clickCell(0, 0);
        // The script presses no button afterwards: a search with a single hit closes the dialog by
        // itself.
        busca("frango");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(dialog->Open(), QStringList({"Frango inteiro congelado"}));
}

TEST_F(PesquisaGlobal5Report, ADoubleClickTicksTheRowAndEndsTheDialog)
{
    dialog->parametrosPesquisa.Sql = Marcaveis;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    seam.expectModal("F_PesquisaGlobal5Report", [&](QDialog&) {
        clickCell(0, 0);
        // Column 2 is the description, outside the tick box. The double click ticks row 1 and
        // accepts, and the tick set before on row 0 is kept, so both codes come back.
        doubleClickCell(1, 2);
    });
    EXPECT_EQ(dialog->Open(), QStringList({"10", "1001"}));
}

TEST_F(PesquisaGlobal5Report, AnAtivoColumnOffersActiveAndInactiveRows)
{
    exec("create temp table t_cliente (codigo int, nome text, ativo int)");
    exec("insert into t_cliente values (1, 'Açougue Central', 1), (2, 'Mercado Bom Preço', 0),"
         " (3, 'Churrascaria Gaúcha', 1)");
    // The statement merely has a column called ativo; no parameter tells the dialog to look for
    // it.
    dialog->parametrosPesquisa.Sql = "select codigo, nome, ativo from t_cliente order by codigo";
    dialog->parametrosPesquisa.ResultField = 2;
    seam.expectModal("F_PesquisaGlobal5Report", [&](QDialog&) {
        EXPECT_FALSE(dialog->pnlAtivo->isHidden()) << "found without being named";
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->isHidden());
        EXPECT_TRUE(dialog->chkAtivos->isChecked());
        EXPECT_FALSE(dialog->chkInativos->isChecked());
        EXPECT_EQ(listed(*dialog), QStringList({"1", "3"})) << "active rows at first";
        EXPECT_EQ(dialog->ComboBox1->findText("ativo"), -1);
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        EXPECT_EQ(listed(*dialog), QStringList({"1", "2", "3"}));
        // The styler is called directly with a row, a flag and the colours to fill. Row 1 is the
        // inactive customer and gets red text; with the flag set, the highlight colours win over
        // the red. The same cores goes through the three calls, so black for row 0 shows that red
        // does not linger from the call before.
        ui::RowColors cores;
        dialog->cxGrid1->rowStyler()(1, false, cores);
        EXPECT_EQ(cores.text, QColor(Qt::red));
        dialog->cxGrid1->rowStyler()(0, false, cores);
        EXPECT_EQ(cores.text, QColor(Qt::black));
        dialog->cxGrid1->rowStyler()(1, true, cores);
        EXPECT_EQ(cores.background, QColor(10, 36, 106));
        EXPECT_EQ(cores.text, QColor(Qt::white));
        QTest::mouseClick(dialog->chkAtivos, Qt::LeftButton);
        EXPECT_EQ(listed(*dialog), QStringList({"2"}));
        // Unticking the last box would leave no situation to list, so a message comes instead and
        // the rows stay. The message must be expected before the click that raises it.
        seam.expectMessage("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        EXPECT_EQ(listed(*dialog), QStringList({"2"})) << "nothing else happens";
        QTest::keyClick(dialog->cxGrid1->view(), Qt::Key_Escape);
    });
    // A cancel gives no value at all, which callers can tell from a list.
    EXPECT_FALSE(dialog->Open().has_value()) << "cancelled";
}

TEST_F(PesquisaGlobal5Report, EveryCallStartsFromTheDefaults)
{
    dialog->parametrosPesquisa.Sql = Marcaveis;
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    seam.expectModal("F_PesquisaGlobal5Report",
                     [&](QDialog&) { QTest::mouseClick(dialog->B_Cancela, Qt::LeftButton); });
    EXPECT_FALSE(dialog->Open().has_value());
    // The reset happens after a cancelled call too, so multiple selection does not carry over to
    // the next search.
    EXPECT_FALSE(dialog->parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.isEmpty());
    EXPECT_EQ(dialog->parametrosPesquisa.ResultField, QVariant(1));

    dialog->parametrosPesquisa.Sql = Produtos;
    seam.expectModal("F_PesquisaGlobal5Report", [&](QDialog&) {
        EXPECT_TRUE(dialog->pnlMultiplasSelecao->isHidden()) << "single mode unless asked again";
        EXPECT_FALSE(dialog->cxGrid1->column(0).isCheckBox());
        // In single mode the focused row is the choice, and Return gives a list with one value.
        dialog->cxGrid1->setFocusedRecord(1);
        dialog->cxGrid1->view()->setFocus();
        QTest::keyClick(dialog->cxGrid1->view(), Qt::Key_Return);
    });
    const std::optional<QStringList> r = dialog->Open();
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->size(), 1);

    // A failing statement: no list, the error goes to the error dialog.
    QStringList erros;
    // Collects the error here in place of the error dialog. The handler refers to the local erros,
    // so it has to be removed before the test ends.
    ui::setExceptionHandler([&](const std::exception& e) { erros << QString::fromUtf8(e.what()); });
    dialog->parametrosPesquisa.Sql = "select nada from lugar_nenhum";
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // No modal dialog is expected for this call: the statement fails before one is shown.
    EXPECT_FALSE(dialog->Open().has_value());
    ui::setExceptionHandler({});
    EXPECT_EQ(erros.size(), 1);
    // The defaults return after a failure as well.
    EXPECT_FALSE(dialog->parametrosPesquisa.utilizaMultiplasSelecao);
}

} // namespace
