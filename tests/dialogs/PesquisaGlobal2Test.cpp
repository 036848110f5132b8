/*
 * Drives the search dialog through its controls on the fixture's products and checks what Open()
 * returns. A script registered with expectModal runs while Open() has the dialog on screen, so it
 * must be set before the call; the picked value comes back as a QVariant, which is null after a
 * cancel.
 */
#include "SearchFixture.h"

#include "forms/dialogs/TF_PesquisaGlobal2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace {

class PesquisaGlobal2 : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal2>();
    }
    void TearDown() override
    {
        dialog.reset();
        SearchFixture::TearDown();
    }
    std::unique_ptr<TF_PesquisaGlobal2> dialog;
};

TEST_F(PesquisaGlobal2, OperatorOneIsContendoAndASingleRowIsNotPickedByItself)
{
    seam.expectModal("F_PesquisaGlobal2", [&](QDialog& d) {
        EXPECT_EQ(dialog->ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(dialog->B_Pesquisa->text(), "&Pesquisar");
        EXPECT_TRUE(dialog->B_Pesquisa->isEnabled()) << "enabled without text";
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        dialog->Word_Search->setText("picanha");
        dialog->B_Pesquisa->click();
        EXPECT_EQ(listed(*dialog), QStringList({"1001"}));
        EXPECT_TRUE(d.isVisible()) << "the user still picks the row";
        // Return in the grid picks the focused row and ends the dialog; the search alone left it
        // open.
        dialog->DBGrid1->setFocus();
        QTest::keyClick(dialog->DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(Produtos, 2, 2, 1, dialogs::pgWordSearch), QVariant("Picanha bovino resfriado"));
}

TEST_F(PesquisaGlobal2, RowIdIsAnOrdinaryColumnAndTitlesOrder)
{
    seam.expectModal("F_PesquisaGlobal2", [&](QDialog&) {
        EXPECT_TRUE(dialog->DBGrid1->columnByField("rowid")->isVisible());
        EXPECT_EQ(dialog->ComboBox1->count(), 2);
        clickTitle(*dialog->DBGrid1, 1);
        // The codes sort as numbers: as text, "10" would come before "9".
        EXPECT_EQ(column(*dialog->Query, 1), QStringList({"9", "10", "100", "1001", "1002", "2001"}));
        EXPECT_EQ(dialog->Query->sql().last(), "ORDER BY \"codigo\"");
        dialog->B_Cancela->click();
    });
    // The alias makes an ordinary description column carry the name rowid, which must be neither
    // hidden nor left out of the field list.
    EXPECT_TRUE(dialog->Open("select descricao rowid, codigo from t_produto", 1, 1, 1, dialogs::pgWordSearch).isNull());
}

} // namespace
