/*
 * Drives a browse form and its filter dialog with clicks and keys and checks which rows the query
 * then lists. The dialog is modal, so each step first hands the scripted seam a function to run
 * inside it, then clicks the filter button; the row names are compared once the dialog has closed.
 * The showings build on each other (accept, cancel, sort, extend, reopen the form), so their order
 * matters.
 */
#include "FormsFixture.h"
#include "SampleForms.h"

#include "forms/dialogs/TF_FiltroGlobal2.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

// The browse form's "&Filtro" with the real filter builder, driven by clicks
// and keys.
class FiltroTest : public FormsFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it creates the session and the item table whose rows the test
        // lists.
        FormsFixture::SetUp();
        TF_FiltroGlobal2::Registra();
    }
    void TearDown() override
    {
        // The factory is a static member and would outlive this test, so it is emptied here.
        TF_EntryGrid5::CriaFiltroGlobal2 = nullptr;
        FormsFixture::TearDown();
    }

    static QStringList nomesListados(db::Query& q)
    {
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, q.fieldByName("nome").index()).toString();
        return out;
    }

    static void escolhe(QComboBox* combo, const QString& item)
    {
        const int alvo = combo->findText(item);
        // A failed ASSERT leaves only this helper; the calling test goes on with the combo as it
        // is.
        ASSERT_GE(alvo, 0) << item.toStdString();
        combo->setFocus();
        // The limit of 50 steps ends the loop if the combo does not react to the key.
        for (int n = 0; combo->currentIndex() < alvo && n < 50; ++n)
            QTest::keyClick(combo, Qt::Key_Down);
        for (int n = 0; combo->currentIndex() > alvo && n < 50; ++n)
            QTest::keyClick(combo, Qt::Key_Up);
        ASSERT_EQ(combo->currentText(), item);
    }

    // Runs "&Filtro" from its button; `action` works in the dialog.
    void filtro(Navegacao& nav, const std::function<void(TF_FiltroGlobal2&)>& action)
    {
        // Queued before the click, because the dialog runs inside the click. The cast to a
        // reference throws if the dialog is of another type.
        seam.expectModal("F_FiltroGlobal2", [&](QDialog& d) { action(dynamic_cast<TF_FiltroGlobal2&>(d)); });
        QTest::mouseClick(nav.B_Filtro, Qt::LeftButton);
    }

    static QStringList criterios(TF_FiltroGlobal2& f)
    {
        QStringList out;
        for (int r = 0; r < f.Q_Criterio().recordCount(); ++r)
            out << f.DBGrid1->displayText(r, 1) + " " + f.DBGrid1->displayText(r, 2) + " "
                    + f.DBGrid1->displayText(r, 3);
        return out;
    }
};

TEST_F(FiltroTest, TheAcceptedFilterComesBackAndSurvivesCancelAndSorting)
{
    Navegacao nav;
    nav.LigaCliqueTitulo(nav.grade);
    nav.show();

    filtro(nav, [&](TF_FiltroGlobal2& f) {
        EXPECT_TRUE(criterios(f).isEmpty());
        QTest::mouseClick(f.B_Novo, Qt::LeftButton);
        EXPECT_EQ(f.CB_Campo->currentText(), "id") << "the first field when none is chosen";
        escolhe(f.CB_Campo, "valor");
        escolhe(f.CB_Operador, "MAIOR IGUAL");
        f.E_Valor1->setFocus();
        QTest::keyClicks(f.E_Valor1, "20");
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    // Of the values 30, 10 and 20, Pallet's 10 falls below the limit.
    EXPECT_EQ(nomesListados(*nav.MainTable), QStringList({"Caixa", "Alça"}));

    // Reopened: the same rows; cancelled: the same filter.
    filtro(nav, [&](TF_FiltroGlobal2& f) {
        EXPECT_EQ(criterios(f), QStringList({"valor MAIOR IGUAL 20"}));
        // The row is deleted only in the dialog: cancelling has to bring it back on the next
        // showing.
        QTest::mouseClick(f.B_Exclui, Qt::LeftButton);
        QTest::mouseClick(f.B_Cancela, Qt::LeftButton);
    });
    EXPECT_EQ(nomesListados(*nav.MainTable), QStringList({"Caixa", "Alça"}));

    // Sorting by a title keeps the filter and its bound value.
    QHeaderView* header = nav.grade->view()->header();
    // The header is a scroll area, so the click goes to its viewport, 4 pixels inside section 1.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 4, header->height() / 2));
    EXPECT_EQ(nomesListados(*nav.MainTable), QStringList({"Alça", "Caixa"}));

    filtro(nav, [&](TF_FiltroGlobal2& f) {
        EXPECT_EQ(criterios(f), QStringList({"valor MAIOR IGUAL 20"})) << "cancel kept the accepted rows";
        QTest::mouseClick(f.B_Novo, Qt::LeftButton);
        // No operator is picked, so the preset one has to match "pl", Pallet's Apelido; OU adds
        // that row to the two already kept.
        escolhe(f.CB_Conector, "OU");
        escolhe(f.CB_Campo, "Apelido");
        f.E_Valor1->setFocus();
        QTest::keyClicks(f.E_Valor1, "pl");
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(nomesListados(*nav.MainTable), QStringList({"Alça", "Caixa", "Pallet"})) << "ordered by the title";

    // A new showing of the window starts without criteria, with the filter still on the query.
    nav.close();
    nav.show();
    filtro(nav, [&](TF_FiltroGlobal2& f) {
        EXPECT_TRUE(criterios(f).isEmpty());
        QTest::mouseClick(f.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(nav.MainTable->recordCount(), 3) << "no rows: no filter";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
