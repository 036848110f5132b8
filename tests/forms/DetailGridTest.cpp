/*
 * Tests the record form TF_DetailGrid5 through the sample class Detalhe, which edits the current
 * row of the table held by Navegacao. Records are opened with NovoRegistro, AlteraRegistro or
 * ConsultaRegistro while a queued script acts as the user, or removed with ExcluiRegistro. Two
 * places are compared after most actions: the item table in the database, through nomes(), and the
 * cached rows in main(), which must end with nothing pending. Saves and deletes run in a
 * transaction that includes the OnCommit step. Errors raised by a button click are collected in
 * errors, while those from direct calls reach the test.
 */
#include "FormsFixture.h"
#include "SampleForms.h"

#include "core/LanguageDispatcher.h"
#include "ui/LanguageComponent.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace {

class DetailGridTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        nav = std::make_unique<Navegacao>();
        // The table is opened first, since the detail form is built on its data source and the
        // tests expect a current row at once.
        nav->MainTable->open();
        det = std::make_unique<Detalhe>(nav->DS_MainTable);
    }

    void TearDown() override
    {
        // Reverse order of creation: the detail form refers to the data source owned by nav.
        det.reset();
        nav.reset();
        FormsFixture::TearDown();
    }

    db::Query& main() { return *nav->MainTable; }
    QString campo(const char* name) { return main().fieldByName(name).asString(); }

    // What a user does: focus the edit, replace its text.
    static void digita(ui::DbEdit* edit, const QString& text)
    {
        // Typing by key events takes the same path as a user's edit, so the record becomes
        // changed; selecting the text first makes the keys replace it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void esc()
    {
        // Escape goes to the focused control, as it would from the keyboard, and to the form
        // itself if nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : det.get(), Qt::Key_Escape);
    }

    // Keys of new rows, as a derived form's after-insert handler sets them.
    void novasChaves(int primeira)
    {
        // The counter lives inside the handler, hence mutable: started at 4, the first new row
        // gets id 4 and the next one 5. The seeded rows use 1 to 3.
        main().afterInsert = [this, primeira]() mutable { main().fieldByName("id").setAsInteger(primeira++); };
    }

    std::unique_ptr<Navegacao> nav;
    std::unique_ptr<Detalhe> det;
};

TEST_F(DetailGridTest, ComponentsWithTheirTextsAndShortcuts)
{
    TF_DetailGrid5 form;
    EXPECT_EQ(form.windowTitle(), "F_DetailGrid5");
    EXPECT_EQ(form.size(), QSize(525, 347));
    // Equal minimum and maximum sizes are how a window that cannot be resized shows up in Qt.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "single border";
    EXPECT_EQ(form.B_Novo->text(), "&Novo");
    EXPECT_EQ(form.B_Novo->toolTip(), "Gravar e inserir um registro");
    EXPECT_EQ(form.B_Grava->text(), "&Grava");
    EXPECT_EQ(form.B_Grava->toolTip(), "Gravar e fechar a tela");
    EXPECT_EQ(form.B_Sair->text(), "&Sair");
    EXPECT_EQ(form.B_Sair->toolTip(), "Fechar a janela");
    EXPECT_EQ(form.Template_Separator1->width(), 5);
    EXPECT_EQ(form.Template_Separator2->width(), 8);
    EXPECT_EQ(form.PopupMenu1->actions(), (QList<QAction*>{form.Novo1, form.Grava1, form.N1, form.Sair1}));
    EXPECT_EQ(form.PopupMenu2->actions(), (QList<QAction*>{form.Adiciona1, form.Modifica1, form.Exclui1}));
    // Insert appears twice, for Novo1 and Adiciona1. Which one reacts depends on the focus, as the
    // last test of this suite checks.
    const std::pair<QAction*, QKeySequence> keys[] = {
        {form.Novo1, QKeySequence(Qt::Key_Insert)},     {form.Grava1, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form.Sair1, QKeySequence(Qt::Key_Escape)},     {form.Adiciona1, QKeySequence(Qt::Key_Insert)},
        {form.Modifica1, QKeySequence(Qt::Key_Return)}, {form.Exclui1, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
    };
    for (const auto& [item, key] : keys)
        EXPECT_EQ(item->shortcut(), key) << item->objectName().toStdString();
    // The form starts with a callable that does nothing, so a save works without the derived form
    // setting a handler.
    EXPECT_TRUE(form.OnCommit) << "an empty step at creation";
    EXPECT_EQ(form.SavedObjectsCount, 0);
}

// The dialog captions stay the English words in every language; their
// buttons speak the language.
TEST_F(DetailGridTest, LanguageSwitchChangesCaptionsQuestionsAndButtonsButNotDialogCaptions)
{
    struct Textos {
        int idioma;
        QStringList captions; // B_Novo, Novo1, B_Grava, Grava1, B_Sair, Sair1, Adiciona1, Modifica1, Exclui1
        QString ids0, ids1;
        QStringList botoes; // yes, no, ok, cancel
    };
    // Language 1 comes last; its texts are the ones the other tests expect. Some captions, such as
    // &Grava and &Modifica, are the same in the three languages, so their rows are not copying
    // mistakes.
    const Textos textos[] = {
        {2,
         {"&Nuevo", "&Nuevo", "&Grava", "&Grava", "&Salir", "&Salir", "&Añade", "&Modifica", "&Borra"},
         "Desea borrar el registro?",
         "Desea gravar el registro?",
         {"&Sí", "&No", "Aceptar", "Cancelar"}},
        {3,
         {"&New", "&New", "&Grava", "&Grava", "E&xit", "E&xit", "&Adds", "&Modifica", "&Delete"},
         "Do you delete record?",
         "Do you save record?",
         {"&Yes", "&No", "OK", "Cancel"}},
        {1,
         {"&Novo", "&Novo", "&Grava", "&Grava", "&Sair", "&Sair", "&Adiciona", "&Modifica", "&Exclui"},
         "Deseja excluir registro?",
         "Dados alterados. Deseja gravar o registro?",
         {"&Sim", "&Não", "OK", "Cancelar"}},
    };
    for (const Textos& t : textos) {
        dataModule->siLangDispatcher_Main->setActiveLanguage(t.idioma);
        const QStringList captions{det->B_Novo->text(),    det->Novo1->text(),     det->B_Grava->text(),
                                   det->Grava1->text(),    det->B_Sair->text(),    det->Sair1->text(),
                                   det->Adiciona1->text(), det->Modifica1->text(), det->Exclui1->text()};
        EXPECT_EQ(captions, t.captions) << "language " << t.idioma;
        // String 0 is the question before a delete and string 1 the one before closing with
        // changes.
        EXPECT_EQ(det->siLang_F_DetailGrid5->string(0), t.ids0);
        EXPECT_EQ(det->siLang_F_DetailGrid5->string(1), t.ids1);
        const ui::DialogTexts d = ui::dialogTexts(det.get());
        EXPECT_EQ(QStringList({d.warning, d.error, d.information, d.confirmation}),
                  QStringList({"Warning", "Error", "Information", "Confirm"}));
        EXPECT_EQ(QStringList({d.yes, d.no, d.ok, d.cancel}), t.botoes) << "language " << t.idioma;
    }
}

TEST_F(DetailGridTest, NewRecordIsSavedAndTheFormCloses)
{
    novasChaves(4);
    bool fechou = false;
    // The script only records whether the form closed; the stored data is checked after
    // NovoRegistro returns, when the save is complete.
    seam.expectModal("TF_DetailGrid5", [&](QDialog& d) {
        EXPECT_EQ(main().state(), db::Query::State::Insert);
        EXPECT_EQ(QApplication::focusWidget(), det->dbNome) << "the first tab field has the focus";
        digita(det->dbNome, "Bandeja");
        digita(det->dbValor, "15");
        det->B_Grava->click();
        fechou = !d.isVisible();
    });
    det->NovoRegistro(nav->MainTable);

    EXPECT_TRUE(fechou);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça", "Bandeja"}));
    EXPECT_EQ(main().state(), db::Query::State::Browse);
    EXPECT_FALSE(main().updatesPending());
    EXPECT_FALSE(database().inTransaction());
    // The list holds the sender of each show event: one entry, the form itself, means the handler
    // ran once for this record.
    EXPECT_EQ(det->shows, QList<QObject*>{det.get()});
}

TEST_F(DetailGridTest, SaveWhoseCommitStepFailsRollsBackEverythingAndReturnsToEdit)
{
    // The step receives true for a delete and false for a save. It runs inside the save's
    // transaction, so the row it inserts here must vanish together with the record when it throws.
    det->OnCommit = [this](bool deleting) {
        EXPECT_FALSE(deleting);
        exec("insert into item values (9, 'dependente', null, 0)");
        throw std::runtime_error("dependente falhou");
    };
    QString noCampo;
    db::Query::State estado{};
    bool aberto = false;
    seam.expectModal("TF_DetailGrid5", [&](QDialog& d) {
        digita(det->dbNome, "Caixote");
        det->B_Grava->click();
        aberto = d.isVisible();
        estado = main().state();
        noCampo = campo("nome");
        EXPECT_FALSE(database().inTransaction());
        // Read while the form is still open: the rollback has already happened by the time the
        // click returns.
        EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça"})) << "neither the record nor the dependent row";

        // Replacing the failing step lets the same open form save again, without typing the value
        // a second time.
        det->OnCommit = [](bool) {};
        det->B_Grava->click();
    });
    det->AlteraRegistro(nav->MainTable);

    // The exception was raised under a button click, so it lands in errors and does not leave
    // AlteraRegistro.
    EXPECT_EQ(errors, QStringList{"dependente falhou"});
    EXPECT_TRUE(aberto);
    EXPECT_EQ(estado, db::Query::State::Edit);
    EXPECT_EQ(noCampo, "Caixote") << "the user's value is kept";
    EXPECT_EQ(nomes(), QStringList({"Caixote", "Pallet", "Alça"})) << "the second try saves";
}

TEST_F(DetailGridTest, TransactionOpenedBeforeTheSaveEndsWithIt)
{
    struct Caso {
        bool falha;
        QStringList nomes;
    };
    // A transaction started by the caller is not nested but taken over. On success the earlier row
    // antes is committed along with Caixote; on failure both are lost and the original three names
    // remain.
    for (const Caso& c :
         {Caso{false, {"Caixote", "Pallet", "Alça", "antes"}}, Caso{true, {"Caixa", "Pallet", "Alça"}}}) {
        // Both rounds share one database, so the first round's committed rows are undone and the
        // cache is reloaded before the next.
        exec("delete from item where id > 3");
        exec("update item set nome = 'Caixa' where id = 1");
        main().close();
        main().open();
        // Set by hand because Grava is called directly here; the methods that open a record take
        // the table as an argument.
        det->MainTable = nav->MainTable;
        det->OnCommit = [&](bool) {
            if (c.falha)
                throw std::runtime_error("falhou");
        };
        database().startTransaction();
        exec("insert into item values (8, 'antes', null, 0)");
        main().edit();
        main().fieldByName("nome").setAsString("Caixote");
        // Called outside a click, Grava passes the exception on after its rollback.
        if (c.falha)
            EXPECT_THROW(det->Grava(), std::runtime_error);
        else
            det->Grava();
        EXPECT_FALSE(database().inTransaction()) << "committed or rolled back by the save";
        EXPECT_EQ(nomes(), c.nomes);
    }
}

// One way of calling ExcluiRegistro. With pergunta false, retorno stands in for the answer: 6
// deletes and 7 does not. With pergunta true, the user's answer decides.
struct CasoExclusao {
    const char* nome;
    bool pergunta;
    int retorno;
    int resposta; // answer to the question, 0 = not asked
    bool exclui;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the struct;
// without it a failure would print raw bytes.
void PrintTo(const CasoExclusao& c, std::ostream* os)
{
    *os << c.nome;
}

class ExclusaoTest : public DetailGridTest, public ::testing::WithParamInterface<CasoExclusao> {};

TEST_P(ExclusaoTest, DeletesOnlyOnYes)
{
    const CasoExclusao& c = GetParam();
    // A message is announced only where the question should appear, so the cases with resposta 0
    // also cover that no question comes.
    if (c.resposta)
        seam.expectMessage("Deseja excluir registro?", c.resposta);
    int commits = 0;
    det->OnCommit = [&](bool deleting) {
        EXPECT_TRUE(deleting);
        ++commits;
    };
    main().first();
    det->ExcluiRegistro(nav->MainTable, c.pergunta, c.retorno);

    // Deleting starts from the first row, so Caixa is the one that goes.
    const QStringList restantes = c.exclui ? QStringList{"Pallet", "Alça"} : QStringList{"Caixa", "Pallet", "Alça"};
    EXPECT_EQ(nomes(), restantes);
    EXPECT_EQ(main().recordCount(), restantes.size());
    // The commit step must not run for a refused delete; counting it catches a step that runs
    // early or twice.
    EXPECT_EQ(commits, c.exclui ? 1 : 0);
    EXPECT_FALSE(main().updatesPending());
    EXPECT_FALSE(database().inTransaction());
    if (c.resposta) {
        ASSERT_EQ(seam.shown().size(), 1u);
        EXPECT_EQ(seam.shown()[0].caption, "Confirm");
        EXPECT_EQ(seam.shown()[0].buttonTexts, QStringList({"&Sim", "&Não"}));
    }
}

// The asked cases carry a retorno that contradicts the answer: 6 with No keeps the row and 7 with
// Yes deletes it, which proves that the argument is ignored once the user is asked. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, ExclusaoTest,
                         ::testing::Values(CasoExclusao{"NotAskingWithYes", false, 6, 0, true},
                                           CasoExclusao{"NotAskingWithNo", false, 7, 0, false},
                                           CasoExclusao{"AskedAndNo", true, 6, ui::mrNo, false},
                                           CasoExclusao{"AskedAndYes", true, 7, ui::mrYes, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(DetailGridTest, DeleteWhoseCommitStepFailsBringsTheRecordBack)
{
    det->OnCommit = [](bool) { throw std::runtime_error("contagens existem"); };
    main().first();
    // No form is open during a delete, so the caller gets the exception. Before that the
    // transaction is rolled back and the cached row restored, with Caixa current again.
    EXPECT_THROW(det->ExcluiRegistro(nav->MainTable, false, 6), std::runtime_error);
    EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça"}));
    EXPECT_EQ(main().recordCount(), 3);
    EXPECT_EQ(campo("nome"), "Caixa");
    EXPECT_FALSE(main().updatesPending());
    EXPECT_FALSE(database().inTransaction());
}

TEST_F(DetailGridTest, ClosingWithChangesAsksCancelKeepsOpenNoDiscards)
{
    bool abertoAposCancela = false;
    bool fechadoAposNao = false;
    // Two Escapes in one session: the first question is answered with Cancel and the form stays,
    // the second with No and it closes without saving.
    seam.expectModal("TF_DetailGrid5", [&](QDialog& d) {
        digita(det->dbNome, "Caixote");
        esc();
        abertoAposCancela = d.isVisible();
        esc();
        fechadoAposNao = !d.isVisible();
    });
    // Answers are used in the order they are queued, and both must be in place before
    // AlteraRegistro opens the form.
    seam.expectMessage("Dados alterados. Deseja gravar o registro?", ui::mrCancel);
    seam.expectMessage("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    det->AlteraRegistro(nav->MainTable);

    EXPECT_TRUE(abertoAposCancela);
    EXPECT_TRUE(fechadoAposNao);
    EXPECT_EQ(campo("nome"), "Caixa");
    EXPECT_EQ(main().state(), db::Query::State::Browse);
    EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça"}));
    ASSERT_EQ(seam.shown().size(), 2u);
    // The close question offers a third button, Cancel, which the delete question does not have.
    EXPECT_EQ(seam.shown()[0].buttonTexts, QStringList({"&Sim", "&Não", "Cancelar"}));
}

TEST_F(DetailGridTest, ClosingWithChangesAndYesSaves)
{
    seam.expectModal("TF_DetailGrid5", [&](QDialog&) {
        digita(det->dbValor, "31");
        esc();
    });
    seam.expectMessage("Dados alterados. Deseja gravar o registro?", ui::mrYes);
    det->AlteraRegistro(nav->MainTable);
    // Read from the database instead of the form, to prove that the Yes answer saved and did not
    // merely close.
    EXPECT_EQ(scalar("select valor from item where id = 1").toString(), "31");
}

TEST_F(DetailGridTest, ClosingWithoutChangesDoesNotAsk)
{
    bool fechou = false;
    seam.expectModal("TF_DetailGrid5", [&](QDialog& d) {
        // Taking the focus alone must not count as a change, although the record is open for
        // editing.
        det->dbNome->setFocus();
        esc();
        fechou = !d.isVisible();
    });
    det->AlteraRegistro(nav->MainTable);
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(seam.shown().empty());
}

// Enabled states of the lockable controls, by name.
QMap<QString, bool> estados(Detalhe& d)
{
    QMap<QString, bool> s;
    for (QToolButton* b : {d.B_Novo, d.B_Grava, d.SpB_Extra, d.B_Sair})
        s[b->objectName()] = b->isEnabled();
    for (QAction* a : {d.Novo1, d.Grava1, d.Extra1, d.Sair1, d.Adiciona1, d.Modifica1, d.Exclui1})
        s[a->objectName()] = a->isEnabled();
    // The grid is locked by switching off its editing, not by disabling it, so its state gets a
    // key of its own.
    s["cxGrdItens.editing"] = d.grade->editing();
    return s;
}

TEST_F(DetailGridTest, NoUpdateLocksTheFormAndTheNextNewRecordRestoresIt)
{
    // Two controls are disabled beforehand so that a restore which simply enabled everything would
    // be noticed.
    det->SpB_Extra->setEnabled(false);
    det->Grava1->setEnabled(false);
    const QMap<QString, bool> antes = estados(*det);

    // The second flag is the one that blocks changes to existing records; it is switched off again
    // below to let the restore happen.
    permissoes(false, true, false);
    QMap<QString, bool> travado;
    bool fechou = false;
    seam.expectModal("TF_DetailGrid5", [&](QDialog& d) {
        travado = estados(*det);
        EXPECT_FALSE(det->OnShow) << "the show handler is set aside";
        // Typing into the locked form must leave the record alone, as the check of nome after the
        // call confirms.
        digita(det->dbNome, "Caixote");
        esc();
        fechou = !d.isVisible();
    });
    det->AlteraRegistro(nav->MainTable);

    // Expected while locked: the recorded controls are off, except the exit button and its menu
    // item, without which the user could not leave.
    QMap<QString, bool> esperado;
    for (auto it = antes.cbegin(); it != antes.cend(); ++it)
        esperado[it.key()] = false;
    esperado["B_Sair"] = true;
    esperado["Sair1"] = true;
    EXPECT_EQ(travado, esperado);
    EXPECT_TRUE(fechou) << "closing does not ask";
    EXPECT_TRUE(seam.shown().empty());
    EXPECT_EQ(campo("nome"), "Caixa");
    EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça"}));

    // Locked twice: the states saved are still those from before any lock.
    seam.expectModal("TF_DetailGrid5");
    det->AlteraRegistro(nav->MainTable);

    permissoes(false, false, false);
    QMap<QString, bool> novo;
    seam.expectModal("TF_DetailGrid5", [&](QDialog&) {
        novo = estados(*det);
        esc();
    });
    const int shows = det->shows.size();
    // The restore belongs to opening a new record. It gives back the earlier states and the show
    // handler, and empties the saved list.
    det->NovoRegistro(nav->MainTable);
    EXPECT_EQ(novo, antes);
    EXPECT_EQ(det->shows.size(), shows + 1) << "the show handler is back";
    EXPECT_EQ(det->SavedObjectsCount, 0);
    // The new record was left untouched, so Escape drops it and the three seeded rows remain.
    EXPECT_EQ(main().recordCount(), 3);
}

TEST_F(DetailGridTest, LockGrowsPastItsClassicSize)
{
    QList<QToolButton*> botoes;
    // A third of the buttons start disabled: numbers 0, 3, 6 and so on, 200 of the 600. Parented
    // to the client area, they are among the controls the lock has to reach, and Qt deletes them
    // with the form.
    for (int i = 0; i < 600; ++i) {
        auto* b = new QToolButton(det->clientArea());
        b->setObjectName(QStringLiteral("SpB_%1").arg(i));
        b->setEnabled(i % 3 != 0);
        botoes << b;
    }
    permissoes(false, true, false);
    int desabilitados = 0;
    seam.expectModal("TF_DetailGrid5", [&](QDialog&) {
        for (QToolButton* b : botoes)
            desabilitados += b->isEnabled() ? 0 : 1;
    });
    det->AlteraRegistro(nav->MainTable);
    EXPECT_EQ(desabilitados, 600);
    // Greater than 600 because the form's own controls are saved in the same list.
    EXPECT_GT(det->SavedObjectsCount, 600);

    permissoes(false, false, false);
    seam.expectModal("TF_DetailGrid5");
    det->NovoRegistro(nav->MainTable);
    // Comparing button by button shows that each saved state returns to its own control even in a
    // long list.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(botoes[i]->isEnabled(), i % 3 != 0) << i;
}

TEST_F(DetailGridTest, ConsultaRestoresItsFourControls)
{
    // One button and one menu item start disabled, so the restore must bring back a mix: B_Grava
    // and Novo1 on, B_Novo and Grava1 off.
    det->B_Novo->setEnabled(false);
    det->Grava1->setEnabled(false);
    QList<bool> durante;
    seam.expectModal("TF_DetailGrid5", [&](QDialog&) {
        durante = {det->B_Grava->isEnabled(), det->B_Novo->isEnabled(), det->Grava1->isEnabled(),
                   det->Novo1->isEnabled()};
        // Viewing does not start an edit; the table stays in browse state.
        EXPECT_EQ(main().state(), db::Query::State::Browse);
    });
    det->ConsultaRegistro(nav->MainTable);
    // Unlike the permission lock, these four states are given back as soon as ConsultaRegistro
    // returns.
    EXPECT_EQ(durante, QList<bool>({false, false, false, false}));
    EXPECT_EQ(QList<bool>({det->B_Grava->isEnabled(), det->B_Novo->isEnabled(), det->Grava1->isEnabled(),
                           det->Novo1->isEnabled()}),
              QList<bool>({true, false, false, true}));
}

TEST_F(DetailGridTest, NewButtonSavesAndPreparesTheNextRecord)
{
    novasChaves(4);
    seam.expectModal("TF_DetailGrid5", [&](QDialog&) {
        digita(det->dbNome, "Bandeja");
        // One click saves Bandeja under id 4 and begins the next record, whose key 5 comes from
        // the handler set by novasChaves.
        det->B_Novo->click();
        EXPECT_EQ(main().state(), db::Query::State::Insert);
        EXPECT_EQ(campo("id"), "5");
        esc();
    });
    seam.expectMessage("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    det->NovoRegistro(nav->MainTable);
    EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça", "Bandeja"}));
    // The show handler runs again for the second record, this time with the button as sender, so a
    // derived form can tell the two situations apart.
    EXPECT_EQ(det->shows, (QList<QObject*>{det.get(), det->B_Novo}));
    // Three seeded rows plus the saved one; the second new record was refused with No and leaves
    // the cache.
    EXPECT_EQ(main().recordCount(), 4);
}

TEST_F(DetailGridTest, ExitHandlerRunsOnceBeforeSavingAndItsRefusalStopsTheSave)
{
    int saidas = 0;
    bool recusa = true;
    // A refusal is made by throwing. It has to stop the save before anything is written and leave
    // the user in the same field.
    det->dbNome->onExit = [&] {
        ++saidas;
        if (recusa)
            throw std::runtime_error("Nome inválido");
    };
    bool aberto = false;
    seam.expectModal("TF_DetailGrid5", [&](QDialog& d) {
        digita(det->dbNome, "X");
        det->B_Grava->click();
        aberto = d.isVisible();
        EXPECT_EQ(QApplication::focusWidget(), det->dbNome) << "the edit has the focus back";
        recusa = false;
        // Called directly, it runs the exit handler of the focused edit and moves the typed text
        // into the record without leaving the field.
        det->ExecutaOnExit();
        EXPECT_EQ(campo("nome"), "X");
        det->B_Sair->click();
    });
    seam.expectMessage("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    det->AlteraRegistro(nav->MainTable);

    EXPECT_EQ(errors, QStringList{"Nome inválido"});
    EXPECT_TRUE(aberto);
    // The edit's handler is set aside while it runs, so the focus changes around a save do not run
    // it a second time.
    EXPECT_EQ(saidas, 3) << "once per ExecutaOnExit: save, direct call, close";
    EXPECT_TRUE(det->dbNome->onExit) << "given back";
    EXPECT_EQ(nomes(), QStringList({"Caixa", "Pallet", "Alça"}));
}

TEST_F(DetailGridTest, UnsavedRecordDoesNotStayInTheCache)
{
    // Closing never asks with the update flag; a failed save must not leave
    // its record to be written by a later save.
    permissoes(false, true, false);
    novasChaves(4);
    det->OnCommit = [](bool) { throw std::runtime_error("falhou"); };
    seam.expectModal("TF_DetailGrid5", [&](QDialog&) {
        digita(det->dbNome, "Bandeja");
        det->B_Grava->click();
        esc();
    });
    det->NovoRegistro(nav->MainTable);
    EXPECT_EQ(errors, QStringList{"falhou"});
    // The failed record must be gone from the cache as well as from the database, leaving the
    // three original rows and nothing pending.
    EXPECT_FALSE(main().updatesPending());
    EXPECT_EQ(main().recordCount(), 3);
}

TEST_F(DetailGridTest, GridMenuKeysWinWhileTheGridHasTheFocus)
{
    det->UsaPopupMenu2(det->grade);
    det->grade->setEditing(false);
    QSignalSpy adiciona(det->Adiciona1, &QAction::triggered);
    QSignalSpy novo(det->Novo1, &QAction::triggered);
    det->show();
    // Shortcuts react only in the active window, so the form is shown and activated before the
    // keys are sent.
    QApplication::setActiveWindow(det.get());

    det->grade->view()->setFocus();
    QTest::keyClick(det->grade->view(), Qt::Key_Insert);
    // Both menus claim Insert, and Qt fires neither action when a shortcut is ambiguous; exactly
    // one signal shows the conflict is resolved by focus.
    EXPECT_EQ(adiciona.size(), 1);
    EXPECT_EQ(novo.size(), 0);

    det->B_Novo->setEnabled(false);
    det->Novo1->setEnabled(true);
    // With the focus outside the grid the same key belongs to the form's menu again. The grid's
    // count stays at 1 and Novo1 gets its first trigger.
    det->dbValor->setFocus();
    QTest::keyClick(det->dbValor, Qt::Key_Insert);
    EXPECT_EQ(adiciona.size(), 1);
    EXPECT_EQ(novo.size(), 1);
    // Novo1 has its shortcut again afterwards, so whatever gives the grid priority is not
    // permanent.
    EXPECT_EQ(det->Novo1->shortcut(), QKeySequence(Qt::Key_Insert));
}

} // namespace
