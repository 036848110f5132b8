/*
 * Checks that the texts of a window follow a language number: 1 Portuguese, 2 Spanish, 3 English.
 * The fixture registers the texts of a small form with a component linked to a dispatcher. The
 * tests then set a number on the dispatcher and read the widgets back, without calling the
 * component in between. Further tests register a target twice, delete targets, exchange or remove
 * the dispatcher, look up dialog texts from a widget, and fill a component from a table keyed by
 * the Portuguese text. Wherever a translation is empty or the number has no column, the Portuguese
 * text is expected.
 */
#include "QtPrinters.h"

#include "core/LanguageDispatcher.h"
#include "ui/DataGrid.h"
#include "ui/Interaction.h"
#include "ui/LanguageComponent.h"
#include "ui/ToolButton.h"
#include "ui/WindowTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// A browse form's texts: buttons and menu items sharing captions, a hint,
// a label, a group box, the window title and the numbered strings.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        B_Novo = ui::ToolButton::create(form.get(), "B_Novo", "&Novo", "Cria um novo registro", "new");
        B_Localiza = ui::ToolButton::create(form.get(), "B_Localiza", "&Localiza", "Localiza um registro", "find");
        B_Grava = ui::ToolButton::create(form.get(), "B_Grava", "&Grava", "Gravar e fechar a tela", "save");
        menu = new QMenu(form.get());
        Novo1 = menu->addAction("&Novo");
        label = new QLabel("Empresa", form.get());
        box = new QGroupBox("Situação", form.get());

        texts = new ui::LanguageComponent(form.get(), &dispatcher);
        // The button and the menu item share one registration. The casts are needed because a
        // braced list of a QToolButton* and a QAction* has no common type for the loop to deduce.
        for (QObject* target : {static_cast<QObject*>(B_Novo), static_cast<QObject*>(Novo1)})
            texts->addCaption(target, "&Novo", "&Nuevo", "&New");
        texts->addCaption(B_Localiza, "&Localiza", "En&contra", "&Find");
        texts->addCaption(B_Grava, "&Grava"); // no translation given
        // The empty Spanish cell is deliberate input: under language 2 the tooltip has to read as
        // the Portuguese one, not go blank.
        texts->addHint(B_Novo, "Cria um novo registro", "", "Creates a new record");
        texts->addCaption(label, "Empresa", "Empresa", "Company");
        texts->addCaption(box, "Situação", "Situación", "Status");
        texts->addCaption(form.get(), "Inventário", "Inventario", "Inventory");
        // Strings get their keys by position, counted from 0, so the order of the addString calls
        // decides both the key and the index that string() takes.
        EXPECT_EQ(texts->addString("Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"),
                  "IDS_0");
        EXPECT_EQ(texts->addString("Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                                   "Do you save record?"),
                  "IDS_1");
        // Index 2. The Portuguese text ends in a space and the Spanish one does not, so the
        // comparison also notices trimming. The empty English cell makes language 3 fall back to
        // "Listagem ", space included.
        texts->addString("Listagem ", "Listado", "");
    }

    // Reads the texts from the live widgets in a fixed order, which the expected lists of the
    // switching test must repeat entry by entry. It dereferences B_Localiza and Novo1, so it must
    // not be called once a test has deleted either of them.
    QStringList shown() const
    {
        return {B_Novo->text(), Novo1->text(), B_Localiza->text(),  B_Grava->text(),  B_Novo->toolTip(),
                label->text(),  box->title(),  form->windowTitle(), texts->string(0), texts->string(2)};
    }

    // Members are destroyed in reverse order of declaration, so the form goes first and the
    // dispatcher is still there while it does.
    core::LanguageDispatcher dispatcher;
    std::unique_ptr<QWidget> form;
    QToolButton* B_Novo;
    QToolButton* B_Localiza;
    QToolButton* B_Grava;
    QMenu* menu;
    QAction* Novo1;
    QLabel* label;
    QGroupBox* box;
    ui::LanguageComponent* texts;
};

TEST_F(LanguageTest, SwitchingTheDispatcherSwitchesEveryTextOfTheForm)
{
    const QStringList portuguese{"&Novo",
                                 "&Novo",
                                 "&Localiza",
                                 "&Grava",
                                 "Cria um novo registro",
                                 "Empresa",
                                 "Situação",
                                 "Inventário",
                                 "Deseja excluir registro?",
                                 "Listagem "};
    // Two entries stay Portuguese: B_Grava was registered without translations and the hint has an
    // empty Spanish cell.
    const QStringList spanish{"&Nuevo",
                              "&Nuevo",
                              "En&contra",
                              "&Grava",
                              "Cria um novo registro",
                              "Empresa",
                              "Situación",
                              "Inventario",
                              "Desea borrar el registro?",
                              "Listado"};
    const QStringList english{"&New",
                              "&New",
                              "&Find",
                              "&Grava",
                              "Creates a new record",
                              "Company",
                              "Status",
                              "Inventory",
                              "Do you delete record?",
                              "Listagem "};
    // No language has been set yet, so a new dispatcher has to stand for Portuguese.
    EXPECT_EQ(shown(), portuguese);
    // 0 and 4 have no column and show Portuguese. The step back to 3 after them shows that the
    // fallback only changes what is displayed and that the registered English texts are still
    // held.
    const std::pair<int, QStringList> steps[] = {{2, spanish},    {3, english},    {1, portuguese},
                                                 {0, portuguese}, {4, portuguese}, {3, english}};
    for (const auto& [language, expected] : steps) {
        dispatcher.setActiveLanguage(language);
        EXPECT_EQ(shown(), expected) << "language " << language;
        // The component reports the number as it was set: after 4 it answers 4, although the texts
        // shown are those of language 1.
        EXPECT_EQ(texts->language(), language);
    }
}

TEST_F(LanguageTest, AFormCreatedWhileAnotherLanguageIsActiveStartsInIt)
{
    // Set before the component exists. No switch follows, so the caption can only turn English if
    // addCaption applies the current language itself.
    dispatcher.setActiveLanguage(3);
    QWidget other;
    auto* button = ui::ToolButton::create(&other, "B_Sair", "&Sair", "Fechar a janela", "exit");
    ui::LanguageComponent late(&other, &dispatcher);
    late.addCaption(button, "&Sair", "&Salir", "E&xit");
    EXPECT_EQ(button->text(), "E&xit");
    // Nothing was registered as a string here, so the lookup has to answer an empty text.
    EXPECT_EQ(late.text("IDS_9"), "") << "unknown key";
}

TEST_F(LanguageTest, RegisteringAgainReplacesTheTextsAndDestroyedTargetsAreSkipped)
{
    // SetUp registered this button with Portuguese only. If the first entry still counted,
    // language 2 would show "&Grava" instead of "&Graba".
    texts->addCaption(B_Grava, "&Grava", "&Graba", "&Save");
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(B_Grava->text(), "&Graba");

    // Created after the switch to 2, so it records only the switch to 3 below.
    QSignalSpy applied(texts, &ui::LanguageComponent::languageApplied);
    // Two registered targets disappear before the next switch: this button, and Novo1, which the
    // menu owns. The component still has entries for both and must pass over them while it updates
    // the rest.
    delete B_Localiza;
    delete menu; // and its action
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(B_Grava->text(), "&Save");
    // One signal for a whole switch, not one for each target. The check is fatal because the next
    // line indexes the first record.
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].toInt(), 3);
}

TEST_F(LanguageTest, ComponentFollowsTheDispatcherItIsLinkedTo)
{
    core::LanguageDispatcher other;
    other.setActiveLanguage(2);
    // Linking has to apply the current language of the new dispatcher at once: it was set to 2
    // before the link, so no change signal will come.
    texts->setDispatcher(&other);
    EXPECT_EQ(B_Novo->text(), "&Nuevo");
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(B_Novo->text(), "&Nuevo") << "no longer linked";
    texts->setDispatcher(nullptr);
    EXPECT_EQ(B_Novo->text(), "&Novo") << "without a dispatcher: Portuguese";

    // The default dispatcher is a global setting that here refers to a member of the fixture. It
    // has to be cleared again before the test ends, or later tests would reach a destroyed object.
    ui::setLanguageDispatcher(&dispatcher);
    ui::LanguageComponent byDefault(form.get());
    EXPECT_EQ(byDefault.dispatcher(), &dispatcher);
    EXPECT_EQ(ui::activeLanguage(), 3);
    ui::setLanguageDispatcher(nullptr);
    // The dispatcher itself still holds 3, but with none installed the answer is 1.
    EXPECT_EQ(ui::activeLanguage(), 1);
}

TEST_F(LanguageTest, DialogTextsComeFromTheNearestComponentInItsLanguage)
{
    // The detail form keeps the English words in every language.
    ui::DialogTexts english{"Warning", "Error", "Information", "Confirm", "&Yes", "&No", "OK", "Cancel"};
    // The same set is given for all three languages, so the result cannot depend on the number set
    // in the loop.
    texts->setDialogTexts(english, english, english);
    // Two levels below the form: the search has to climb from the child through the group box to
    // the form that has the component.
    QWidget* child = new QWidget(box);
    for (int language : {1, 2, 3}) {
        dispatcher.setActiveLanguage(language);
        const ui::DialogTexts t = ui::dialogTexts(child);
        EXPECT_EQ(t.confirmation, "Confirm");
        EXPECT_EQ(t.cancel, "Cancel");
    }

    // No parent and no component, so the built-in texts apply, in Portuguese because no default
    // dispatcher is installed. A null widget is answered in the same way.
    QWidget stranger;
    EXPECT_EQ(ui::dialogTexts(&stranger).confirmation, "Confirmação");
    EXPECT_EQ(ui::dialogTexts(nullptr).yes, "&Sim");
}

// A window's texts under a table keyed by the Portuguese text: what the
// table knows follows the language, grid titles included; what it does not
// know, and the widgets of another window, stay as they are.
TEST(WindowTexts, WhatTheTableKnowsFollowsTheLanguage)
{
    core::TextTable table;
    for (const auto& [pt, es, en] :
         {std::tuple{"Inventário", "Inventario", "Inventory"}, std::tuple{"Empresa", "Empresa", "Company"},
          std::tuple{"Pendente", "Pendiente", "Pending"}, std::tuple{"Saldo", "Saldo", "Balance"},
          std::tuple{"Código", "", "Code"}})
        table.add(pt, pt, es, en);
    QWidget form;
    form.setWindowTitle("Inventário");
    auto* empresa = new QLabel("Empresa", &form);
    auto* valor = new QLabel("Frigorífico Serra Azul", &form);
    auto* pendente = new QCheckBox("Pendente", &form);
    auto* grid = new ui::DataGrid(&form);
    grid->master().addBand("Saldo");
    grid->master().addColumn("CODIGO", "Código", 60).setBand(0);
    // A dialog is a window of its own although the form is its parent. Its label holds "Empresa",
    // which the table knows, so only the window boundary keeps it from being translated.
    auto* outra = new QDialog(&form);
    auto* alheio = new QLabel("Empresa", outra);

    core::LanguageDispatcher dispatcher;
    auto* texts = new ui::LanguageComponent(&form, &dispatcher);
    // Called once, after the widgets and grid titles exist. The later switches reach them through
    // the component.
    ui::translateWindow(*texts, &form, table);
    struct Caso {
        int language;
        QStringList shown; // title, label, check box, band, column
    };
    // The order matters for the last column: going from English to Spanish, its title must change
    // from "Code" back to "Código", so an empty cell cannot simply leave the shown text untouched.
    const Caso casos[] = {
        {3, {"Inventory", "Company", "Pending", "Balance", "Code"}},
        {2, {"Inventario", "Empresa", "Pendiente", "Saldo", "Código"}}, // an empty cell keeps the Portuguese
        {1, {"Inventário", "Empresa", "Pendente", "Saldo", "Código"}},
    };
    for (const Caso& c : casos) {
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(QStringList({form.windowTitle(), empresa->text(), pendente->text(), grid->master().band(0).title(),
                               grid->master().column(0).title()}),
                  c.shown)
            << "language " << c.language;
        EXPECT_EQ(valor->text(), "Frigorífico Serra Azul");
        EXPECT_EQ(alheio->text(), "Empresa") << "another window's label is its own";
    }
}

} // namespace
