/*
 * Checks the base forms one window at a time: fixed texts and sizes, closing by Esc, ordering by a
 * click on a column title, and where the focus goes. The consult form gets a null query when rows
 * do not matter and an open one when the order is under test. Where a modal loop is needed,
 * seam.expectModal registers what to do inside it before showModal starts it, so that order must
 * be kept.
 */
#include "FormsFixture.h"
#include "SampleForms.h"

#include "forms/base/TF_Global_Form5.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

class SingleFormTest : public FormsFixture {};

// The tool bar's widgets from left to right, hidden ones included.
QStringList toolBarItems(QWidget* toolBar)
{
    // The layout is walked because it holds the order on screen. Spacers and nested layouts have
    // no widget and are skipped. isHidden() tells a widget hidden by itself from one whose window
    // has merely not been shown yet, which isVisible() would not.
    QStringList names;
    auto* row = toolBar->layout();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget())
            names << w->objectName() + (w->isHidden() ? QStringLiteral("(hidden)") : QString());
    return names;
}

TEST_F(SingleFormTest, FrameButtonsAndTexts)
{
    TF_Global_Form5 global;
    EXPECT_EQ(global.windowTitle(), "<Inserir um Título>");
    EXPECT_EQ(global.Panel_ToolBar->height(), forms::ToolBarFrame::height());
    EXPECT_EQ(global.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(global.Bevel_Panel->height(), 3);
    EXPECT_EQ(global.Panel_Separator_1->width(), 1);
    EXPECT_FALSE(global.isSizeable());

    TF_Single_Form5 single;
    EXPECT_EQ(single.B_Sair->text(), "&Sair");
    EXPECT_EQ(single.B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(single.Sair1->text(), "&Sair");
    EXPECT_EQ(single.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(single.PopupMenu3->actions(), QList<QAction*>{single.Sair1});
    EXPECT_TRUE(single.isSizeable());

    Consulta consult(nullptr);
    EXPECT_EQ(consult.B_Sair->toolTip(), "Fechar a janela");
    // The whole row is compared, so a button that is added, moved or shown changes the result.
    // b_grafico keeps its place while hidden.
    EXPECT_EQ(toolBarItems(consult.ToolBar1),
              QStringList({"Panel_Separator_1", "B_Localiza", "b_detalhe", "b_imprime", "b_grafico(hidden)",
                           "ToolButton1", "B_Sair"}));
    const std::pair<QToolButton*, std::pair<const char*, const char*>> buttons[] = {
        {consult.B_Localiza, {"&Localizar", "Localiza um registro"}},
        {consult.b_detalhe, {"&Detalhes", "Exibir detalhes do item selecionado"}},
        {consult.b_imprime, {"&Imprime", "Imprimir os dados da consulta"}},
        {consult.b_grafico, {"&Gráfico", "Exibir o gráfico da consulta"}},
    };
    // fromUtf8 matters for texts such as "&Gráfico", where Latin-1 decoding would turn the
    // accented letter into two characters.
    for (const auto& [button, texts] : buttons) {
        EXPECT_EQ(button->text(), QString::fromUtf8(texts.first));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(texts.second));
    }
    EXPECT_EQ(consult.ToolButton1->width(), 8);
}

TEST_F(SingleFormTest, EscClosesThroughTheExitButton)
{
    Consulta consult(nullptr);
    // The spy shows which way the form closed: a dialog closed by Qt's own handling of Esc would
    // leave it empty.
    QSignalSpy sair(consult.B_Sair, &QToolButton::clicked);
    bool closed = false;
    // closed is read inside the loop, right after the key, because once showModal has returned the
    // dialog is gone from the screen in any case.
    seam.expectModal("F_Consult_Form5", [&](QDialog& d) {
        consult.edit->setFocus();
        QTest::keyClick(consult.edit, Qt::Key_Escape);
        closed = !d.isVisible();
    });
    ui::interaction().showModal(&consult);
    EXPECT_TRUE(closed);
    EXPECT_EQ(sair.size(), 1);
}

TEST_F(SingleFormTest, TitleClickOrdersTheQueryByTheQuotedFieldName)
{
    db::Query query;
    query.setDatabaseName("Data_Base");
    query.setSql(QStringList{"select id, nome, \"Apelido\" from item"});
    query.open();
    Consulta consult(&query);
    consult.show();

    // Bound as "nome" in the grid and "Apelido" with a capital: both quoted
    // as the query spells them.
    emit consult.grade->view()->header()->sectionClicked(2);
    // The statement had no markers at first. The click added both and wrote the order after the
    // second; section 2 is the third column, Apelido.
    EXPECT_EQ(query.sql(),
              QStringList({"select id, nome, \"Apelido\" from item", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                           "ORDER BY \"Apelido\""}));
    ASSERT_TRUE(query.isActive());
    QStringList order;
    for (query.first(); !query.eof(); query.next())
        order << query.fieldByName("nome").asString();
    EXPECT_EQ(order, QStringList({"Alça", "Caixa", "Pallet"}));

    emit consult.grade->view()->header()->sectionClicked(1);
    emit consult.grade->view()->header()->sectionClicked(1);
    QCoreApplication::processEvents();
    // mid(1) drops the select line, leaving the part that a click rewrites.
    EXPECT_EQ(query.sql().mid(1), QStringList({"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"nome\""}))
        << "a second click re-runs the same ascending order";
    EXPECT_EQ(consult.grade->sortOrder(1), ui::SortOrder::Ascending);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SingleFormTest, TitleClickReplacesTheStatementsOwnOrderBy)
{
    db::Query query;
    query.setDatabaseName("Data_Base");
    query.setSql(QStringList{"select id, nome, \"Apelido\" from item", "order by id desc"});
    query.open();
    Consulta consult(&query);
    consult.show();

    QHeaderView* header = consult.grade->view()->header();
    // The middle of section 1 in viewport coordinates: a section starting at 60 and 160 wide gives
    // x = 60 + 80 = 140. A real mouse click passes through the header's own handling, which
    // emitting sectionClicked would bypass.
    const QPoint titulo(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titulo);

    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The old "order by id desc" must be gone, since a second ORDER BY in the statement could not
    // run.
    EXPECT_EQ(query.sql(),
              QStringList({"select id, nome, \"Apelido\" from item", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                           "ORDER BY \"nome\""}));
    ASSERT_TRUE(query.isActive()) << "the grid shows the rows again";
    QStringList order;
    for (query.first(); !query.eof(); query.next())
        order << query.fieldByName("nome").asString();
    EXPECT_EQ(order, QStringList({"Alça", "Caixa", "Pallet"}));
}

TEST_F(SingleFormTest, LocalizaTakesTheFocusFromEveryControl)
{
    Consulta consult(nullptr);
    seam.expectModal("F_Consult_Form5", [&](QDialog&) {
        consult.edit->setFocus();
        // Without this starting point the check after the click would also pass if the edit had
        // never held the focus.
        ASSERT_EQ(consult.focusWidget(), consult.edit);
        consult.B_Localiza->click();
        EXPECT_FALSE(consult.edit->hasFocus());
    });
    ui::interaction().showModal(&consult);
}

} // namespace
