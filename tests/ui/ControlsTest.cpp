/*
 * Drives the data-bound controls as a user would, by keys, clicks and focus moves, and checks both
 * directions of the binding: what a control shows for the current record and what reaches the
 * field of the query. A data source stands between the query and the controls, and the fixtures
 * fill the temporary tables behind it. Text typed into an edit, date, spin or memo control waits
 * there until the focus leaves, while combos, lookups, check boxes and a calendar pick write at
 * once. Conversion errors on leaving are collected in errors, and refused input is counted by
 * seam.beeps().
 */
#include "ControlsFixture.h"

#include "core/Abort.h"
#include "core/Convert.h"
#include "db/Field.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbLabel.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbMemo.h"
#include "ui/DbSpinEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>

#include <map>

using db::Query;

namespace {

// The three records are chosen for stepping through with next(): the first is filled, the second
// is null but for id and name, and the third holds values that match nothing, such as tipo 5 and
// ativo 'X'. Changing one of them touches many tests.
class DataControlsTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // A temporary table is visible only to the session that created it, so exec and query have
        // to work on the same connection.
        exec("create temp table produto (id numeric primary key, nome varchar(40), peso numeric(12,3), dia date,"
             " quando timestamp(0), tipo numeric, empresa numeric, ativo varchar(1), qtd int4, obs text)");
        exec("insert into produto values"
             " (1, 'Picanha', 1234.5, '2026-01-31', '2026-01-31 10:20:30', 1, 2, '1', 3, 'primeira linha'),"
             " (2, 'Alcatra', null, null, null, null, null, null, null, null),"
             " (3, 'Cupim', 7, '2026-02-01', null, 5, 1, 'X', 40, null)");
        main = query("select id, nome, peso, dia, quando, tipo, empresa, ativo, qtd, obs from produto order by id");
        main->setObjectName("MainTable");
        main->open();
        // The form owns the data source, so the raw pointer must not be deleted here and is
        // dangling once the form is gone.
        source = new ui::DataSource(main.get(), form.get());
    }

    // The base teardown destroys the form first, and with it the controls and the data source.
    // Only then does the query go, so nothing bound to it outlives it.
    void TearDown() override
    {
        ControlsFixture::TearDown();
        main.reset();
    }

    db::Field& field(const char* name) { return main->fieldByName(name); }

    // The form is the parent and frees the control. Each call makes a new one, so a test can bind
    // several controls to one field and watch them follow each other.
    template <class Control> Control* bound(const char* fieldName)
    {
        auto* control = add(new Control(form.get()));
        control->setDataSource(source);
        control->setDataField(fieldName);
        return control;
    }

    // Focuses the control and replaces its text by typing.
    void typeInto(QWidget* control, const QString& text)
    {
        control->setFocus(Qt::TabFocusReason);
        // Ctrl+A selects the old text so that the first accepted key replaces it. An empty text
        // has no key to send, so Backspace deletes the selection instead.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(control, Qt::Key_Backspace);
        else
            QTest::keyClicks(control, text);
    }

    std::unique_ptr<Query> main;
    ui::DataSource* source = nullptr;
};

TEST_F(DataControlsTest, EditShowsTheEditTextWhileFocusedTheDisplayTextOtherwiseAndFollowsScroll)
{
    // The format groups thousands and pads to three decimals, so 1234.5 shows as 1.234,500. The
    // edit text has neither, 1234,5, which is what a user can type over.
    field("peso").displayFormat = ",0.000";
    // The field is named in capitals here and in small letters in the query: the binding finds it
    // regardless of case.
    auto* edit = bound<ui::DbEdit>("PESO");
    showForm();
    EXPECT_EQ(edit->text(), "1.234,500");
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1234,5");
    leaveTo();
    EXPECT_EQ(edit->text(), "1.234,500");

    main->next();
    EXPECT_EQ(edit->text(), "");
    main->last();
    EXPECT_EQ(edit->text(), "7,000");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DataControlsTest, TypingEditsTheQueryAndLeavingCommitsBeforeTheExitHandler)
{
    auto* edit = bound<ui::DbEdit>("nome");
    QStringList seenByExit;
    // The handler reads the field, not the edit, so it records Fraldinha only if the text was
    // committed before the handler ran.
    edit->onExit = [&] { seenByExit << field("nome").asString(); };
    showForm();

    typeInto(edit, "Fraldinha");
    // The first keystroke already puts the query into Edit, long before the field changes. Code
    // that looks at the state sees an edit in progress while the field still holds the old value.
    EXPECT_EQ(main->state(), Query::State::Edit);
    EXPECT_EQ(field("nome").asString(), "Picanha") << "written only on leaving";
    EXPECT_TRUE(seenByExit.isEmpty());

    leaveTo();
    EXPECT_EQ(field("nome").asString(), "Fraldinha");
    EXPECT_EQ(seenByExit, QStringList({"Fraldinha"}));

    // Leaving again without typing runs the handler without writing.
    edit->setFocus();
    leaveTo();
    EXPECT_EQ(seenByExit.size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DataControlsTest, PostingWritesTextStillBeingTypedAndAnInvalidOneStopsThePost)
{
    auto* nome = bound<ui::DbEdit>("nome");
    auto* dia = bound<ui::DbDateEdit>("dia");
    showForm();
    typeInto(nome, "Fraldinha");
    main->post(); // saved from a shortcut while the edit still has the focus
    EXPECT_EQ(field("nome").asString(), "Fraldinha");
    EXPECT_EQ(main->state(), Query::State::Browse);

    // The day has the right shape but does not exist, so the text passes while typed and fails
    // when post() collects it. The query stays in Edit, where the text can still be corrected.
    typeInto(dia, "31/02/2026");
    EXPECT_ANY_THROW(main->post());
    EXPECT_EQ(main->state(), Query::State::Edit) << "nothing typed is silently dropped";
}

TEST_F(DataControlsTest, TheExitHandlerCanBeTakenAwayForClearFocusAndGivenBack)
{
    // The save idiom: remember the handler, remove it, clear the focus (the
    // text is committed, no handler runs), run it once, give it back.
    auto* edit = bound<ui::DbEdit>("nome");
    int exits = 0;
    edit->onExit = [&] { ++exits; };
    showForm();
    typeInto(edit, "Maminha");

    // A copy has to be taken, since the next line empties the edit's own handler. The count shows
    // each step: 0 after clearFocus, 1 after the call by hand, 2 after leaving with the handler
    // back in place.
    auto saved = edit->onExit;
    edit->onExit = nullptr;
    ui::clearFocus(form.get());
    EXPECT_EQ(field("nome").asString(), "Maminha");
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(exits, 0);
    saved();
    edit->onExit = saved;
    EXPECT_EQ(exits, 1);

    edit->setFocus();
    leaveTo();
    EXPECT_EQ(exits, 2);
}

TEST_F(DataControlsTest, ClearFocusCommitsAlsoWhenTheWindowIsNotActive)
{
    auto* edit = bound<ui::DbEdit>("nome");
    int exits = 0;
    edit->onExit = [&] { ++exits; };
    edit->setFocus(); // the window is not shown: no focus events at all
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Acem");

    // No focus-out event will arrive to trigger the commit, so clearFocus has to do the work of
    // leaving itself: write the text, run the handler once and leave the form without a focus
    // widget.
    ui::clearFocus(form.get());
    EXPECT_EQ(field("nome").asString(), "Acem");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(form->focusWidget(), nullptr);
}

TEST_F(DataControlsTest, AControlThatCannotWriteItsFieldRefusesTypingWithABeep)
{
    // Three different reasons why the query cannot go into Edit. The control must answer each in
    // the same way: a beep for every key, the text unchanged and no error reported.
    struct Case {
        const char* name;
        std::function<void(ui::DbEdit&)> arrange;
    };
    const Case cases[] = {
        {"read-only field", [this](ui::DbEdit&) { field("nome").readOnly = true; }},
        {"auto edit off", [this](ui::DbEdit&) { source->setAutoEdit(false); }},
        {"edit aborted by the query", [this](ui::DbEdit&) { main->beforeEdit = [] { core::abort(); }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one query and one source, so whatever the previous case arranged is
        // undone before the new edit is bound.
        main->cancel();
        field("nome").readOnly = false;
        source->setAutoEdit(true);
        main->beforeEdit = nullptr;
        auto* edit = bound<ui::DbEdit>("nome");
        showForm();
        c.arrange(*edit);
        const int beeps = seam.beeps();

        edit->setFocus();
        QTest::keyClicks(edit, "xy");
        EXPECT_EQ(main->state(), Query::State::Browse);
        EXPECT_EQ(edit->text(), "Picanha");
        // One beep for x and one for y, counted from the value taken just before because the
        // counter runs on across the cases.
        EXPECT_EQ(seam.beeps(), beeps + 2);
        leaveTo();
        EXPECT_EQ(field("nome").asString(), "Picanha");
        // Removed so that the next case has a single edit bound to the field; the form would
        // otherwise keep it to the end of the test.
        delete edit;
    }
    // The abort raised in beforeEdit counts as a silent refusal, so it must not show up among the
    // reported errors.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DataControlsTest, ReadOnlyEditNeitherEditsTheQueryNorWrites)
{
    auto* edit = bound<ui::DbEdit>("nome");
    // Here the control itself is read-only while the field and the source would allow the change,
    // so typing must not even start an edit.
    edit->setReadOnly(true);
    showForm();
    typeInto(edit, "Nada");
    leaveTo();
    EXPECT_EQ(main->state(), Query::State::Browse);
    EXPECT_EQ(field("nome").asString(), "Picanha");
}

TEST_F(DataControlsTest, EscDropsThePendingChangeAndAnEmptiedEditWritesNull)
{
    auto* edit = bound<ui::DbEdit>("nome");
    showForm();
    typeInto(edit, "Errado");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Picanha");
    leaveTo();
    EXPECT_EQ(field("nome").asString(), "Picanha");

    // An emptied edit writes null, not an empty string, which the database would keep as a
    // different value.
    typeInto(edit, "");
    leaveTo();
    EXPECT_TRUE(field("nome").isNull());
}

TEST_F(DataControlsTest, ATextTheFieldRefusesReachesTheHandlerAndTheControlKeepsIt)
{
    auto* edit = bound<ui::DbEdit>("peso");
    int exits = 0;
    edit->onExit = [&] { ++exits; };
    showForm();
    // Digits and the minus sign are all characters a number may hold, so the keys are accepted one
    // by one and the text fails only as a whole, on leaving.
    typeInto(edit, "12-3");
    leaveTo();
    EXPECT_EQ(errors, QStringList({"'12-3' não é um número válido"}));
    // The exit handler runs only after a successful commit; a handler that reads the field would
    // otherwise work with the old 1234.5.
    EXPECT_EQ(exits, 0);
    EXPECT_DOUBLE_EQ(field("peso").asFloat(), 1234.5);
    EXPECT_EQ(edit->text(), "12-3");
    seam.processEvents(); // the focus comes back
    EXPECT_TRUE(edit->hasFocus());

    // Through clearFocus the failure reaches the caller (the save stops).
    EXPECT_THROW(ui::clearFocus(form.get()), std::exception);
    // The failed commit leaves the focus where it was, so the caller stops and the user is still
    // in the field that needs correcting.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(exits, 0);
}

TEST_F(DataControlsTest, ControlsFollowCancelReopenAndTheSourcesEnabledFlag)
{
    auto* edit = bound<ui::DbEdit>("nome");
    auto* label = bound<ui::DbLabel>("nome");
    showForm();
    typeInto(edit, "Costela");
    leaveTo();
    EXPECT_EQ(label->text(), "Costela");

    main->cancel();
    EXPECT_EQ(edit->text(), "Picanha");
    EXPECT_EQ(label->text(), "Picanha");

    source->setEnabled(false);
    EXPECT_EQ(edit->text(), "");
    source->setEnabled(true);
    EXPECT_EQ(edit->text(), "Picanha");

    main->close();
    EXPECT_EQ(label->text(), "");
    // The columns come back in another order and some are gone, so the controls have to find their
    // field again by name when the query reopens.
    main->setSql("select nome, id from produto where id = 2");
    main->open();
    EXPECT_EQ(edit->text(), "Alcatra");
    EXPECT_EQ(label->text(), "Alcatra");

    // This source is a local, destroyed at the end of the test while the form still holds the edit
    // bound to it. The control has to survive losing its source.
    ui::DataSource other(main.get());
    edit->setDataSource(nullptr);
    EXPECT_EQ(edit->text(), "");
    edit->setDataSource(&other);
    EXPECT_EQ(edit->text(), "Alcatra");
}

TEST_F(DataControlsTest, LabelShowsTheDisplayTextOfEachRecord)
{
    field("peso").displayFormat = ",0.000";
    field("dia").displayFormat = "dd/mm/yyyy";
    auto* peso = bound<ui::DbLabel>("peso");
    auto* dia = bound<ui::DbLabel>("dia");
    // In record order, one pair for each id. The null record gives empty texts, not a zero or a
    // default date.
    const std::pair<QString, QString> rows[] = {{"1.234,500", "31/01/2026"}, {"", ""}, {"7,000", "01/02/2026"}};
    for (const auto& [pesoText, diaText] : rows) {
        EXPECT_EQ(peso->text(), pesoText);
        EXPECT_EQ(dia->text(), diaText);
        main->next();
    }
}

TEST_F(DataControlsTest, DateEditReadsAndWritesShortDatesAndNull)
{
    auto* dia = bound<ui::DbDateEdit>("dia");
    auto* quando = bound<ui::DbDateEdit>("quando");
    showForm();
    EXPECT_EQ(dia->text(), "31/01/2026");
    // The field also holds 10:20:30, but a midnight-free timestamp is shown by its date alone. A
    // time can still be typed, as the 08:30 below shows.
    EXPECT_EQ(quando->text(), "31/01/2026");

    typeInto(dia, "05/02/2026");
    leaveTo();
    EXPECT_EQ(field("dia").value(), QVariant(QDate(2026, 2, 5)));

    typeInto(quando, "01/02/2026 08:30");
    leaveTo();
    EXPECT_EQ(field("quando").asDateTime(), QDateTime(QDate(2026, 2, 1), QTime(8, 30)));

    typeInto(dia, "");
    leaveTo();
    EXPECT_TRUE(field("dia").isNull());

    typeInto(dia, "32/13/2026");
    leaveTo();
    EXPECT_EQ(errors, QStringList({"'32/13/2026' não é uma data válida"}));
    EXPECT_TRUE(field("dia").isNull());

    EXPECT_ANY_THROW(main->next()) << "the invalid text is still pending: moving on must not drop it";
    // reset() drops the refused text and shows the field again. Without it no move would succeed,
    // because each one tries to commit the pending text first.
    dia->reset();
    EXPECT_FALSE(dia->hasPendingChange());
    main->next();
    EXPECT_EQ(dia->text(), "");
}

// Typed key by key into an edit of each field kind, then left.
TEST_F(DataControlsTest, EditsTakeTheCharactersTheirFieldKindCanHold)
{
    struct Caso {
        const char* campo;
        const char* digitado;
        const char* texto; // in the edit after typing
        int beeps;
        QVariant valor; // in the field after leaving
    };
    // The cases run on one record without a reset, so the order counts: abc must come first, as it
    // expects the original 1. Its three letters are refused without deleting the selected text. In
    // 12x,5 only the x beeps, which leaves 12,5.
    const Caso casos[] = {
        {"tipo", "abc", "1", 3, 1.0}, // a code: letters refused, the text kept
        {"tipo", "1a2", "12", 1, 12.0},
        {"peso", "12x,5", "12,5", 1, 12.5}, // decimals take the separator
        {"peso", "-3.5", "-35", 1, -35.0},  // "." is not the decimal separator here
        {"qtd", "4,5", "45", 1, 45LL},      // an integer takes no separator
        {"nome", "Cupim 2,5-x", "Cupim 2,5-x", 0, "Cupim 2,5-x"},
    };
    auto* tipo = bound<ui::DbEdit>("tipo");
    auto* peso = bound<ui::DbEdit>("peso");
    auto* qtd = bound<ui::DbEdit>("qtd");
    auto* nome = bound<ui::DbEdit>("nome");
    // Looked up with at(), so a misspelt field name in the table throws instead of giving a null
    // edit.
    const std::map<std::string, ui::DbEdit*> edits{{"tipo", tipo}, {"peso", peso}, {"qtd", qtd}, {"nome", nome}};
    showForm();
    for (const Caso& c : casos) {
        ui::DbEdit* edit = edits.at(c.campo);
        const int antes = seam.beeps();
        typeInto(edit, QString::fromUtf8(c.digitado));
        // This nome is the text for failure messages and hides the edit of the same name declared
        // above the loop.
        const std::string nome = std::string(c.campo) + " <- " + c.digitado;
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.texto)) << nome;
        EXPECT_EQ(seam.beeps() - antes, c.beeps) << nome;
        leaveTo();
        EXPECT_EQ(field(c.campo).value(), c.valor) << nome;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DataControlsTest, DatesAreReadAsPeopleTypeThemAndImpossibleOnesRefused)
{
    struct Caso {
        const char* digitado;
        QDate data;           // invalid: refused
        const char* mensagem; // when refused
    };
    // Day, month, year in that order: 311225 splits into 31, 12 and 25, and the short year becomes
    // 2025. The message quotes the text after splitting, so 31022020 appears as 31/02/2020, while
    // seven digits cannot be split and are quoted as typed. 1/13/2020 fails because 13 is read as
    // the month.
    const Caso casos[] = {
        {"01012020", QDate(2020, 1, 1), ""},
        {"311225", QDate(2025, 12, 31), ""},
        {"5/2/2026", QDate(2026, 2, 5), ""},
        {"05.02.2026", QDate(2026, 2, 5), ""},
        {"05-02-26", QDate(2026, 2, 5), ""},
        {"29022024", QDate(2024, 2, 29), ""},
        {"31022020", QDate(), "'31/02/2020' não é uma data válida"},
        {"29022023", QDate(), "'29/02/2023' não é uma data válida"},
        {"0101202", QDate(), "'0101202' não é uma data válida"},
        {"1/13/2020", QDate(), "'1/13/2020' não é uma data válida"},
    };
    auto* dia = bound<ui::DbDateEdit>("dia");
    showForm();
    for (const Caso& c : casos) {
        // The list only grows, so it is emptied for each case; the comparison below expects
        // exactly one message.
        errors.clear();
        typeInto(dia, QString::fromUtf8(c.digitado));
        leaveTo();
        if (c.data.isValid()) {
            EXPECT_TRUE(errors.isEmpty()) << c.digitado << ": " << errors.join('\n').toStdString();
            EXPECT_EQ(field("dia").value(), QVariant(c.data)) << c.digitado;
            // Whatever shape was typed, the edit ends up showing the date in one form.
            EXPECT_EQ(dia->text(), core::dateToStr(c.data)) << c.digitado;
        } else {
            EXPECT_EQ(errors, QStringList({QString::fromUtf8(c.mensagem)})) << c.digitado;
            // A refused text would stay pending and stop later steps, so it is dropped before the
            // next case.
            dia->reset();
        }
    }
}

TEST_F(DataControlsTest, DatePickedFromTheCalendarIsWrittenAtOnce)
{
    auto* dia = bound<ui::DbDateEdit>("dia");
    showForm();
    dia->showCalendar();
    ASSERT_NE(dia->calendar(), nullptr);
    EXPECT_TRUE(dia->calendar()->isVisible());
    EXPECT_EQ(dia->calendar()->selectedDate(), QDate(2026, 1, 31));

    // The signal is emitted directly in place of a mouse click on a day cell, whose position
    // depends on the style and the month shown.
    emit dia->calendar()->clicked(QDate(2026, 3, 10));
    EXPECT_EQ(field("dia").value(), QVariant(QDate(2026, 3, 10)));
    EXPECT_EQ(dia->text(), "10/03/2026");
    EXPECT_EQ(main->state(), Query::State::Edit);
    // The calendar goes away through the event loop, not inside the click, so events must run
    // before the pointer is null. Do not keep a copy of that pointer across this call.
    seam.processEvents();
    EXPECT_EQ(dia->calendar(), nullptr) << "the calendar closed";
}

TEST_F(DataControlsTest, ComboItemIndexIsTheNumberInTheField)
{
    auto* combo = bound<ui::DbComboBox>("tipo");
    combo->addItems({"Tabela Custo", "Custo Medio Anterior"});
    showForm();
    // tipo is 1 in the first record, which selects the second item, since items count from 0. Null
    // and a number past the last item both select nothing.
    EXPECT_EQ(combo->currentIndex(), 1);
    main->next();
    EXPECT_EQ(combo->currentIndex(), -1) << "null";
    main->next();
    EXPECT_EQ(combo->currentIndex(), -1) << "5 has no item";
    main->first();

    combo->setFocus();
    // Up moves from item 1 to item 0. The focus has not left the combo when the field is read, so
    // the write comes with the key itself.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(main->state(), Query::State::Edit);
    EXPECT_EQ(field("tipo").value(), QVariant(0.0)) << "written at once";
    EXPECT_EQ(combo->currentText(), "Tabela Custo");

    combo->setReadOnly(true);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(field("tipo").value(), QVariant(0.0));
}

// A read-only date offers no calendar button.
TEST_F(DataControlsTest, ReadOnlyDateShowsNoCalendarButton)
{
    auto* data = bound<ui::DbDateEdit>("dia");
    showForm();
    // Found by its object name, so renaming the action breaks this test. The assert guards the
    // dereferences that follow.
    QAction* botao = data->findChild<QAction*>("calendarButton");
    ASSERT_NE(botao, nullptr);
    EXPECT_TRUE(botao->isVisible());
    data->setReadOnly(true);
    EXPECT_FALSE(botao->isVisible());
    data->setReadOnly(false);
    EXPECT_TRUE(botao->isVisible());
}

// Adds a second query with the rows to choose from. The lookup then has two sources: one for the
// field it writes, the other for the list it shows.
class LookupTest : public DataControlsTest {
protected:
    void SetUp() override
    {
        DataControlsTest::SetUp();
        exec("create temp table empresa (codigo int4, razao varchar(40))");
        exec("insert into empresa values (1, 'Matriz'), (2, 'Filial Sul'), (3, 'Filial Norte')");
        // The shown text is built in SQL from the key, so codigo 2 becomes (02) Filial Sul. The
        // order by fixes the row positions on which the key presses and clicks rely.
        list = query(
            "select codigo, '(' || lpad(codigo::text, 2, '0') || ') ' || razao as nome from empresa order by codigo");
        list->open();
        listSource = new ui::DataSource(list.get(), form.get());
    }
    // As in the base class, the form and its combos go before the query they list.
    void TearDown() override
    {
        DataControlsTest::TearDown();
        list.reset();
    }

    // With a null fieldName the combo has its list but no field, and holds the chosen key itself.
    ui::DbLookupCombo* lookup(const char* fieldName)
    {
        auto* combo = add(new ui::DbLookupCombo(form.get()));
        combo->setListSource(listSource);
        combo->setKeyField("codigo");
        combo->setListField("nome");
        if (fieldName) {
            combo->setDataSource(source);
            combo->setDataField(fieldName);
        }
        return combo;
    }

    std::unique_ptr<Query> list;
    ui::DataSource* listSource = nullptr;
};

TEST_F(LookupTest, BoundLookupShowsTheRowOfTheKeyAndWritesTheChosenKeyAtOnce)
{
    auto* combo = lookup("empresa");
    QSignalSpy changed(combo, &ui::DbLookupCombo::keyValueChanged);
    showForm();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "(02) Filial Sul");
    main->next();
    EXPECT_EQ(combo->currentIndex(), -1);
    main->next();
    EXPECT_EQ(combo->currentText(), "(01) Matriz");
    main->first();

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(field("empresa").asInteger(), 3);
    EXPECT_EQ(combo->keyValue().toInt(), 3);
    // The spy was already listening during next() and first(), which changed the row shown. One
    // signal in all means that scrolling raises none and only the user's choice does.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
}

TEST_F(LookupTest, CloseUpIsRaisedEachTimeTheListCloses)
{
    auto* combo = lookup(nullptr);
    QSignalSpy closeUp(combo, &ui::DbLookupCombo::closeUp);
    showForm();
    combo->showPopup();
    EXPECT_EQ(closeUp.size(), 0);
    combo->hidePopup();
    // Pending events run before each count, so that a signal sent late is not missed and a second
    // one would be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(closeUp.size(), 1);
    combo->hidePopup(); // already closed
    QCoreApplication::processEvents();
    EXPECT_EQ(closeUp.size(), 1);
}

// The close-up handler refreshes from the key: it must see the key just chosen.
TEST_F(LookupTest, CloseUpSeesTheKeyChosenByMouseEnterOrAltDown)
{
    auto* combo = lookup(nullptr);
    // Starts from key 1, which no step below chooses, so a handler that ran too early would record
    // 1 and be caught.
    combo->setKeyValue(1.0);
    QList<int> keysAtCloseUp;
    QObject::connect(combo, &ui::DbLookupCombo::closeUp, combo, [&] { keysAtCloseUp << combo->keyValue().toInt(); });
    showForm();
    combo->setFocus();

    // Mouse: open the list and click the third row.
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(combo->view()->isVisible());
    QAbstractItemView* v = combo->view();
    const QRect r3 = v->visualRect(v->model()->index(2, 0));
    // Move over the row first, as a hand does: the list ignores a release
    // right under the click that opened it.
    QTest::mouseMove(v->viewport(), r3.center());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r3.center());
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(keysAtCloseUp, QList<int>{3});

    // Alt+Down opens it, Up moves to the second row, Enter chooses it.
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(v->isVisible());
    // Keys go to the list view, which takes the keyboard while it is open. It opens on the current
    // row, the third, so Up lands on key 2.
    QTest::keyClick(v, Qt::Key_Up);
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(keysAtCloseUp, (QList<int>{3, 2}));

    // Esc: closed without a choice, still one close-up with the key unchanged.
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(v->isVisible());
    QTest::keyClick(v, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(keysAtCloseUp, (QList<int>{3, 2, 2}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

TEST_F(LookupTest, UnboundLookupKeepsItsOwnKeyAndFollowsTheList)
{
    auto* combo = lookup(nullptr);
    combo->setKeyValue(2.0); // a numeric key matches an integer column
    EXPECT_EQ(combo->currentText(), "(02) Filial Sul");

    exec("insert into empresa values (4, 'Filial Oeste')");
    exec("delete from empresa where codigo = 1");
    list->refresh();
    EXPECT_EQ(combo->count(), 3);
    // The row moved from index 1 to index 0 when Matriz was deleted, and the count is 3 as before.
    // The combo must find its row by key, as the old index would now show Filial Norte.
    EXPECT_EQ(combo->currentText(), "(02) Filial Sul");
    EXPECT_EQ(combo->itemText(2), "(04) Filial Oeste");

    showForm();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(combo->keyValue().toInt(), 4);
    // An unbound lookup changes its own key only; the query on the same form is neither edited nor
    // written.
    EXPECT_EQ(main->state(), Query::State::Browse);
    EXPECT_EQ(field("empresa").asInteger(), 2);
}

TEST_F(DataControlsTest, CheckBoxWritesItsCheckedAndUncheckedValues)
{
    auto* ativo = bound<ui::DbCheckBox>("ativo");
    // The semicolon separates alternatives: the stored '1' matches the first of them, where a
    // comparison with the whole text would fail.
    ativo->setValueChecked("1;S");
    ativo->setValueUnchecked("0");
    auto* tipo = bound<ui::DbCheckBox>("tipo");
    tipo->setValueChecked("1");
    tipo->setValueUnchecked("0");
    showForm();

    EXPECT_TRUE(ativo->isChecked());
    EXPECT_TRUE(tipo->isChecked());
    ativo->click();
    EXPECT_EQ(field("ativo").value(), QVariant("0")) << "written at once";
    tipo->click();
    EXPECT_EQ(field("tipo").value(), QVariant(0.0));
    tipo->click();
    EXPECT_EQ(field("tipo").value(), QVariant(1.0));
    // The changes are posted before scrolling, so the checks on the next records start from a
    // query in Browse.
    main->post();

    main->next();
    EXPECT_FALSE(ativo->isChecked()) << "null";
    main->next();
    EXPECT_FALSE(ativo->isChecked()) << "a value that is neither";

    ativo->setReadOnly(true);
    const int beeps = seam.beeps();
    ativo->click();
    // A refused click must leave the box as it was, not just spare the field, and it beeps once
    // like a refused key.
    EXPECT_FALSE(ativo->isChecked());
    EXPECT_EQ(field("ativo").asString(), "X");
    EXPECT_EQ(seam.beeps(), beeps + 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(DataControlsTest, SpinEditClampsLimitsItsLengthAndCommitsOnLeaving)
{
    auto* spin = bound<ui::DbSpinEdit>("qtd");
    spin->setRange(1, 99);
    spin->setMaxLength(2);
    showForm();
    EXPECT_EQ(spin->value(), 3);

    typeInto(spin, "150");
    // Two characters at most, so the 0 of 150 is never taken. The result, 15, is within 1 to 99
    // and needs no clamping.
    EXPECT_EQ(spin->text(), "15");
    EXPECT_EQ(field("qtd").asInteger(), 3) << "written only on leaving";
    leaveTo();
    EXPECT_EQ(field("qtd").asInteger(), 15);

    typeInto(spin, "0");
    leaveTo();
    EXPECT_EQ(field("qtd").asInteger(), 1) << "clamped to the minimum";

    spin->setFocus();
    // Steps from the clamped 1 to 3. Like typed text, a step is checked in the field after the
    // focus has left.
    spin->stepBy(2);
    leaveTo();
    EXPECT_EQ(field("qtd").asInteger(), 3);

    // Without clamping, a value outside the range is not pulled to the nearest limit: 0 is dropped
    // and the 3 from before returns.
    spin->setClamp(false);
    typeInto(spin, "0");
    leaveTo();
    EXPECT_EQ(field("qtd").asInteger(), 3) << "the previous value comes back";
    main->post();

    main->next();
    EXPECT_EQ(spin->text(), "") << "null";
    // Passing through a null field must not write the minimum of 1 in its place, nor put the query
    // into Edit.
    spin->setFocus();
    leaveTo();
    EXPECT_TRUE(field("qtd").isNull());
    EXPECT_EQ(main->state(), Query::State::Browse);
}

TEST_F(DataControlsTest, MemoKeepsLineBreaksAndCommitsOnLeaving)
{
    auto* memo = bound<ui::DbMemo>("obs");
    showForm();
    EXPECT_EQ(memo->toPlainText(), "primeira linha");
    memo->setFocus();
    // Moves behind the existing text first; otherwise the new line would be typed in wherever the
    // cursor stood.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "segunda");
    EXPECT_EQ(main->state(), Query::State::Edit);
    leaveTo();
    EXPECT_EQ(field("obs").asString(), "primeira linha\nsegunda");
    main->next();
    EXPECT_EQ(memo->toPlainText(), "");
}

TEST_F(DataControlsTest, TypingIntoAnEmptyQueryInsertsARecord)
{
    main->close();
    // No id is negative, so the query opens without a record. There is nothing to edit, and the
    // first key has to insert instead.
    main->setSql("select id, nome from produto where id < 0");
    main->open();
    auto* edit = bound<ui::DbEdit>("nome");
    showForm();
    typeInto(edit, "Novo");
    EXPECT_EQ(main->state(), Query::State::Insert);
    leaveTo();
    EXPECT_EQ(field("nome").asString(), "Novo");
}

} // namespace

namespace {

TEST_F(DataControlsTest, UnboundControlsKeepTheirOwnValuesAndStillRunTheExitHandler)
{
    auto* edit = add(new ui::DbEdit(form.get()));
    auto* spin = add(new ui::DbSpinEdit(form.get()));
    spin->setRange(1, 99);
    spin->setMaxLength(2);
    int exits = 0;
    edit->onExit = [&] { ++exits; };
    spin->onExit = [&] { ++exits; };
    showForm();
    typeInto(edit, "livre");
    typeInto(spin, "0");
    // The second exit. The first came when typeInto moved the focus from the edit to the spin
    // control.
    leaveTo();
    EXPECT_EQ(edit->text(), "livre");
    EXPECT_EQ(spin->value(), 1) << "clamped";
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(main->state(), Query::State::Browse);

    edit->setDataSource(source);
    edit->setDataField("nome");
    EXPECT_EQ(edit->text(), "Picanha");
    // Unbinding does not bring back livre, the text from before the binding: a control does not
    // remember its unbound value.
    edit->setDataField("");
    EXPECT_EQ(edit->text(), "") << "unbinding blanks a text control";
}

} // namespace
