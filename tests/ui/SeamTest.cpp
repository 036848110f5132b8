/*
 * Checks both ways in which prompts, modal windows, file choices, beeps and the clipboard are
 * served behind one replaceable interface. The scripted seam installs itself while it lives,
 * answers from expectations queued beforehand, records what was shown, and reports deviations as
 * test failures. The production seam opens real boxes that block in their own event loop, so a
 * test starts a timer first and lets its callback inspect and close the box. Captions and button
 * texts come from the active language or from the language component of the calling form. The last
 * test covers the wait cursor, which is restored by scope.
 */
#include "QtPrinters.h"
#include "ScriptedInteraction.h"

#include "core/LanguageDispatcher.h"
#include "ui/Interaction.h"
#include "ui/LanguageComponent.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using testsupport::ScriptedInteraction;
using testsupport::ShownMessage;

namespace {

// Restores the language dispatcher of the seam after a test changed it.
struct DispatcherScope {
    core::LanguageDispatcher dispatcher;
    DispatcherScope() { ui::setLanguageDispatcher(&dispatcher); }
    // Clears the default instead of putting an earlier one back, so these scopes must not be
    // nested. Clearing is needed because the dispatcher dies with this object.
    ~DispatcherScope() { ui::setLanguageDispatcher(nullptr); }
};

TEST(ScriptedSeam, AnswersExpectedPromptsInOrderAndRecordsWhatWasShown)
{
    ScriptedInteraction seam;
    // Only a part of the message shown below: an expectation matches when its text occurs anywhere
    // in the prompt.
    seam.expectMessage("excluir", ui::mrYes);
    seam.expectMessage("Operação não cadastrada no Sistema!", ui::mrOk);

    EXPECT_EQ(ui::interaction().messageBox("Deseja excluir registro?", ".:: Confirmação ::.", ui::MsgIcon::Question,
                                           ui::MsgButtons::YesNo),
              ui::mrYes);
    EXPECT_EQ(ui::interaction().messageBox("Operação não cadastrada no Sistema!", ".:: Informação ::.",
                                           ui::MsgIcon::Information, ui::MsgButtons::Ok),
              ui::mrOk);

    // Fatal, because the lines below index the list.
    ASSERT_EQ(seam.shown().size(), 2u);
    const ShownMessage& first = seam.shown()[0];
    EXPECT_EQ(first.caption, ".:: Confirmação ::.");
    EXPECT_EQ(first.icon, ui::MsgIcon::Question);
    EXPECT_EQ(first.text, "Deseja excluir registro?");
    // The button choice is recorded as a set of flags, the form that messageDlg takes directly.
    EXPECT_EQ(first.buttons, ui::mbYes | ui::mbNo);
    // The caller passed no button texts. They come from the language, which is Portuguese as no
    // dispatcher is installed.
    EXPECT_EQ(first.buttonTexts, QStringList({"&Sim", "&Não"}));
    EXPECT_EQ(seam.shownTexts(), QStringList({"Deseja excluir registro?", "Operação não cadastrada no Sistema!"}));
    EXPECT_TRUE(seam.allConsumed());
}

TEST(ScriptedSeam, KeepsTextsByteExact)
{
    ScriptedInteraction seam;
    // Holds accents, a space before the line break and "\r\n". The record must keep all of it,
    // whereas a real box shows the break as "\n".
    const QString text = "Exportação concluída! \r\nDeseja visualizar a planilha?";
    seam.expectMessage(text, ui::mrNo);
    EXPECT_EQ(ui::interaction().messageBox(text, ".:: Processo Concluído ::.", ui::MsgIcon::Question,
                                           ui::MsgButtons::YesNo),
              ui::mrNo);
    EXPECT_EQ(seam.shown().at(0).text, text);
}

TEST(ScriptedSeam, FailsOnUnexpectedMismatchedOrUnofferedPrompts)
{
    // The macro passes only if its block raises exactly one non-fatal failure containing the given
    // text. The seam lives inside the block, so failures raised by its destructor are counted too.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction seam;
            ui::interaction().messageBox("Surpresa", "c", ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        },
        "Unexpected message [c | warning | OK] \"Surpresa\"; expected nothing");
    // A mismatch leaves the expectation in the queue. The second call then uses it up; without
    // that call the destructor would report "Primeira" as never shown, and the two failures would
    // break the count of one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction seam;
            seam.expectMessage("Primeira", ui::mrOk);
            ui::interaction().messageBox("Segunda", "c", ui::MsgIcon::None, ui::MsgButtons::Ok);
            ui::interaction().messageBox("Primeira", "c", ui::MsgIcon::None, ui::MsgButtons::Ok);
        },
        "\"Segunda\"; expected message \"Primeira\" answered 1");
    // The text matches, so the failure is about the answer alone: Yes, printed as 6, is not
    // offered by a box with OK and Cancel.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction seam;
            seam.expectMessage("Salvar?", ui::mrYes);
            ui::interaction().messageBox("Salvar?", "c", ui::MsgIcon::Question, ui::MsgButtons::OkCancel);
        },
        "Answer 6 is not a button of");
    // Nobody could close this window, so showModal has to report it and return instead of waiting.
    // The object name lets the message say which window it was.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction seam;
            QDialog window;
            window.setObjectName("TF_Surpresa");
            ui::interaction().showModal(&window);
        },
        "Unexpected modal window QDialog \"TF_Surpresa\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction seam;
            ui::interaction().saveFileName("Salvar", "x", "*.xlsx", "xlsx");
        },
        "Unexpected save-file choice \"Salvar\"");
}

TEST(ScriptedSeam, ExpectationsNeverShownFailAtTheEnd)
{
    // Nothing is shown in the block, so the failure can only come from the seam's destructor at
    // its end.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction seam;
            seam.expectMessage("Nunca mostrada", ui::mrOk);
        },
        "Expected but never shown: message \"Nunca mostrada\"");
}

TEST(ScriptedSeam, AnUnexpectedPromptIsAnsweredAsClosingIt)
{
    struct Case {
        ui::MsgButtons buttons;
        int answer;
    };
    // Closing means Cancel where there is such a button, No for a plain Yes/No box, and OK where
    // nothing else is offered.
    for (const Case& c : {Case{ui::MsgButtons::Ok, ui::mrOk}, Case{ui::MsgButtons::OkCancel, ui::mrCancel},
                          Case{ui::MsgButtons::YesNo, ui::mrNo}, Case{ui::MsgButtons::YesNoCancel, ui::mrCancel}}) {
        // Starts at a value that none of the cases expects, so a call that never assigned it would
        // be noticed.
        int answer = -1;
        EXPECT_NONFATAL_FAILURE(
            {
                ScriptedInteraction seam;
                answer = ui::interaction().messageBox("?", "c", ui::MsgIcon::Question, c.buttons);
            },
            "Unexpected message");
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(ScriptedSeam, InstallsItselfAndRestoresThePreviousSeam)
{
    // Taken before a scripted seam exists. The test compares addresses, since it matters which
    // object is installed, not how it behaves.
    ui::Interaction* production = &ui::interaction();
    {
        ScriptedInteraction outer;
        EXPECT_EQ(&ui::interaction(), &outer);
        {
            ScriptedInteraction inner;
            EXPECT_EQ(&ui::interaction(), &inner);
        }
        // The inner seam must put back the one it found, not the production one, for nesting to
        // work.
        EXPECT_EQ(&ui::interaction(), &outer);
    }
    EXPECT_EQ(&ui::interaction(), production);
}

TEST(ScriptedSeam, ClipboardBeepsAndFileChoices)
{
    ScriptedInteraction seam;
    ui::interaction().setClipboardText("****** Mensagem Exibida ******");
    EXPECT_EQ(ui::interaction().clipboardText(), "****** Mensagem Exibida ******");
    ui::interaction().beep();
    ui::interaction().beep();
    EXPECT_EQ(seam.beeps(), 2);

    // Save answers are used in the order given. "/tmp/relatorio" has no extension and gets the
    // default ".xlsx"; "/tmp/relatorio.pdf" keeps its own although the default is xlsx. The empty
    // answer stands for a cancelled choice and must stay empty instead of turning into ".xlsx".
    seam.expectSaveFile("/tmp/relatorio");
    seam.expectSaveFile("/tmp/relatorio.pdf");
    seam.expectSaveFile("");
    seam.expectOpenFile("/tmp/entrada.txt");
    EXPECT_EQ(ui::interaction().saveFileName("Salvar", "", "*.xlsx", "xlsx"), "/tmp/relatorio.xlsx");
    EXPECT_EQ(ui::interaction().saveFileName("Salvar", "", "*.pdf", "xlsx"), "/tmp/relatorio.pdf");
    EXPECT_EQ(ui::interaction().saveFileName("Salvar", "", "*.xlsx", "xlsx"), "");
    EXPECT_EQ(ui::interaction().openFileName("Abrir", "*.txt"), "/tmp/entrada.txt");
}

// A small modal window: an edit, OK (accepts) and a button that asks a question.
class AskingDialog : public QDialog {
public:
    AskingDialog()
    {
        setObjectName("TF_Pergunta");
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        ask = new QPushButton("Perguntar", this);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(ask);
        // QDialog::accept closes the window with the accepted result, which showModal returns as
        // mrOk.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(ask, &QPushButton::clicked, this, [this] {
            // Blocks until the question is answered, so the answer is stored by the time a click
            // on the button returns. The dialog passes itself as the window the question belongs
            // to.
            answer = ui::interaction().messageDlg("Confirma?", ui::DlgType::Confirmation, ui::mbYes | ui::mbNo, this);
        });
    }
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* ask;
    int answer = 0;
};

TEST(ScriptedSeam, RunsTheTestsActionInsideEachModalWindow)
{
    ScriptedInteraction seam;
    AskingDialog window;
    bool wasVisible = false;
    // The action runs within showModal, while the window is shown and active. It can therefore use
    // the controls as a user would, and it has to finish the window itself, here through the OK
    // button.
    seam.expectModal("TF_Pergunta", [&](QDialog& w) {
        wasVisible = w.isVisible();
        EXPECT_EQ(QApplication::activeWindow(), &w);
        window.edit->setText("digitado");
        window.ask->click();
        window.ok->click();
    });
    // Queued after the modal window although it is answered while that window is still open: the
    // order is that in which prompts appear, not that in which they end.
    seam.expectMessage("Confirma?", ui::mrNo);

    EXPECT_EQ(ui::interaction().showModal(&window), ui::mrOk);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.answer, ui::mrNo);
    EXPECT_EQ(window.edit->text(), "digitado");
    // The list is filled by the time showModal has returned and holds the result of each window,
    // so the one above must be there before it is indexed.
    ASSERT_EQ(seam.windows().size(), 1u);
    EXPECT_EQ(seam.windows()[0].result, ui::mrOk);
    // messageDlg was given no caption. It follows from the dialog type and the language.
    EXPECT_EQ(seam.shown().at(0).caption, "Confirmação");
}

TEST(ScriptedSeam, ModalResultIsTheExpectedOneOrTheWindowsOwn)
{
    struct Case {
        const char* name;
        std::function<void(QDialog&)> action;
        int result;
        int expected;
    };
    // WindowResult asks for the window's own result, and any other value replaces it. An empty
    // action does not close the window, so the seam has to, which counts as Cancel. In the last
    // row the window sets nothing and No comes from the script alone.
    const Case cases[] = {
        {"accepts", [](QDialog& w) { w.accept(); }, ScriptedInteraction::WindowResult, ui::mrOk},
        {"sets Yes", [](QDialog& w) { w.done(ui::mrYes); }, ScriptedInteraction::WindowResult, ui::mrYes},
        {"closes", [](QDialog& w) { w.close(); }, ScriptedInteraction::WindowResult, ui::mrCancel},
        {"does nothing", {}, ScriptedInteraction::WindowResult, ui::mrCancel},
        {"told No", {}, ui::mrNo, ui::mrNo},
    };
    for (const Case& c : cases) {
        ScriptedInteraction seam;
        QDialog window;
        // This window has no object name, so the expectation matches its class name. The
        // AskingDialog test matches by object name.
        seam.expectModal("QDialog", c.action, c.result);
        EXPECT_EQ(ui::interaction().showModal(&window), c.expected) << c.name;
        EXPECT_FALSE(window.isVisible()) << c.name;
    }
}

TEST(ScriptedSeam, TypedDialogsTakeCaptionsAndButtonsFromTheActiveLanguage)
{
    DispatcherScope scope;
    struct Case {
        int language;
        const char* caption;
        QStringList buttons;
    };
    // 7 has no texts of its own and gets the Portuguese ones. The buttons are listed as Yes, No,
    // Cancel whatever the language.
    const Case cases[] = {
        {1, "Advertência", {"&Sim", "&Não", "Cancelar"}},
        {2, "Advertencia", {"&Sí", "&No", "Cancelar"}},
        {3, "Warning", {"&Yes", "&No", "Cancel"}},
        {7, "Advertência", {"&Sim", "&Não", "Cancelar"}},
    };
    for (const Case& c : cases) {
        // The scope outlives the loop while the seam is new in each round, so the language changes
        // but shown() holds only the current message.
        scope.dispatcher.setActiveLanguage(c.language);
        ScriptedInteraction seam;
        seam.expectMessage("Gravar?", ui::mrCancel);
        EXPECT_EQ(ui::interaction().messageDlg("Gravar?", ui::DlgType::Warning, ui::mbYes | ui::mbNo | ui::mbCancel),
                  ui::mrCancel);
        ASSERT_EQ(seam.shown().size(), 1u);
        EXPECT_EQ(seam.shown()[0].caption, c.caption) << c.language;
        EXPECT_EQ(seam.shown()[0].icon, ui::MsgIcon::Warning);
        EXPECT_EQ(seam.shown()[0].buttonTexts, c.buttons) << c.language;
        // The record tells a typed dialog from a plain messageBox call.
        EXPECT_EQ(seam.shown()[0].kind, ShownMessage::Kind::Dialog);
    }

    // The icon follows from the dialog type. Warning is missing because the loop above has checked
    // it, and Confirmation is the one whose icon has another name.
    const std::pair<ui::DlgType, ui::MsgIcon> icons[] = {{ui::DlgType::Error, ui::MsgIcon::Error},
                                                         {ui::DlgType::Information, ui::MsgIcon::Information},
                                                         {ui::DlgType::Confirmation, ui::MsgIcon::Question}};
    scope.dispatcher.setActiveLanguage(1);
    for (const auto& [type, icon] : icons) {
        ScriptedInteraction seam;
        seam.expectMessage("x", ui::mrOk);
        ui::interaction().messageDlg("x", type, ui::mbOk);
        EXPECT_EQ(seam.shown().at(0).icon, icon);
    }
}

TEST(ScriptedSeam, TypedDialogsOfAFormUseItsLanguageComponent)
{
    DispatcherScope scope;
    QWidget form;
    auto* field = new QLineEdit(&form);
    // Created without a dispatcher, so it takes the default one. The scope above must therefore
    // come first.
    auto* texts = new ui::LanguageComponent(&form);
    ui::DialogTexts pt;
    pt.confirmation = "Confirmação";
    pt.warning = "Advertência";
    pt.cancel = "Cancela";
    ui::DialogTexts en;
    en.confirmation = "Confirm";
    en.yes = "&Yes";
    // The Spanish set is left empty, and pt has no text for Yes.
    texts->setDialogTexts(pt, {}, en);

    struct Case {
        int language;
        QString caption;
        QStringList buttons;
    };
    // Each text is looked for in the set of the language and then in the form's Portuguese set.
    // Under 3, Cancel is missing in the English set and becomes "Cancela". Under 2, Yes ends as
    // "&Sim" and not as the general Spanish "&Sí", so the form's Portuguese side takes precedence
    // over the general texts of the language.
    const Case cases[] = {
        {1, "Confirmação", {"&Sim", "Cancela"}},
        {2, "Confirmação", {"&Sim", "Cancela"}}, // empty cells keep the Portuguese text
        {3, "Confirm", {"&Yes", "Cancela"}},
    };
    for (const Case& c : cases) {
        scope.dispatcher.setActiveLanguage(c.language);
        ScriptedInteraction seam;
        seam.expectMessage("Sair?", ui::mrYes);
        // The field is passed as the origin, not the form, so the component has to be found
        // through its parent.
        ui::interaction().messageDlg("Sair?", ui::DlgType::Confirmation, ui::mbYes | ui::mbCancel, field);
        EXPECT_EQ(seam.shown().at(0).caption, c.caption) << c.language;
        EXPECT_EQ(seam.shown().at(0).buttonTexts, c.buttons) << c.language;
    }
}

TEST(ScriptedSeam, AWindowOpenedOverAFormDoesNotBorrowItsDialogTexts)
{
    DispatcherScope scope;
    QWidget form;
    auto* texts = new ui::LanguageComponent(&form);
    ui::DialogTexts english;
    english.information = "Information";
    texts->setDialogTexts(english, english, english);
    // The form is its parent, yet as a dialog it is a window of its own. The search for a
    // component must stop there instead of climbing on to the form.
    auto* report = new QDialog(&form);
    auto* field = new QLineEdit(report);

    ScriptedInteraction seam;
    // No answer is given here, since both dialogs offer only OK and the test looks at the
    // captions.
    seam.expectMessage("Exportado");
    seam.expectMessage("Gravado");
    // Both calls use the same type and language and differ only in the origin: the field lies in
    // the report and gets the general Portuguese caption, while the form gets the English one from
    // its component.
    ui::interaction().messageDlg("Exportado", ui::DlgType::Information, ui::mbOk, field);
    ui::interaction().messageDlg("Gravado", ui::DlgType::Information, ui::mbOk, &form);
    EXPECT_EQ(seam.shown().at(0).caption, "Informação");
    EXPECT_EQ(seam.shown().at(1).caption, "Information");
}

// The production seam's boxes, answered by a click from the event loop they run.
// A box sits over the middle of the window that raised it: the caller's
// window, the nearest shown one when that is hidden, the modal window when
// the caller's lies under it.
TEST(ProductionSeam, BoxIsCentredOnTheShownWindowThatRaisedItNeverUnderAModalOne)
{
    QWidget form;
    form.setGeometry(100, 80, 560, 420); // inside the offscreen screen (800 x 600)
    auto* campo = new QLineEdit(&form);
    auto* escondida = new QDialog(&form); // a report form that runs its export hidden
    form.show();
    QDialog modal(&form);
    // Placed off the form's centre on purpose. The form is centred near (380, 290) and this window
    // near (400, 300), about 30 apart in Manhattan distance, so a tolerance of 4 cannot confuse
    // the two.
    modal.setGeometry(200, 150, 400, 300);

    // origem is the widget passed by the caller and dono the window expected as the parent of the
    // box. comModal puts the modal window up first.
    struct Caso {
        const char* nome;
        QWidget* origem;
        bool comModal;
        QWidget* dono;
    };
    const Caso casos[] = {
        {"a control of the window", campo, false, &form},
        {"a hidden window of it", escondida, false, &form},
        {"the window, under a modal one", campo, true, &modal},
        {"no window given, a modal one up", nullptr, true, &modal},
    };
    for (const Caso& c : casos) {
        // open() returns at once, unlike exec(), so the window stays up while the test raises the
        // box.
        if (c.comModal)
            modal.open();
        QWidget* pai = nullptr;
        QPoint centro;
        // Has to be started before messageBox, which does not return until the box is closed. The
        // timer fires in the event loop of the box. Capturing locals by reference is fine because
        // they outlive that call.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << c.nome;
            pai = box->parentWidget();
            centro = box->frameGeometry().center();
            // Ends the event loop of the box, so it comes after everything has been read from it.
            box->buttons().first()->click();
        });
        ui::interaction().messageBox("Exportação concluída!", "c", ui::MsgIcon::Information, ui::MsgButtons::Ok,
                                     c.origem);
        EXPECT_EQ(pai, c.dono) << c.nome;
        const QPoint esperado = c.dono->frameGeometry().center();
        // The few pixels allowed absorb the rounding of centres to whole pixels.
        EXPECT_LE((centro - esperado).manhattanLength(), 4)
            << c.nome << ": box at " << centro.x() << "," << centro.y() << ", window centre " << esperado.x() << ","
            << esperado.y();
        // Brings the next row back to a state without a modal window. It has no effect when none
        // was opened.
        modal.hide();
    }
}

TEST(ProductionSeam, TypedDialogShowsTheLanguagesCaptionAndButtonsAndAnswersTheClickedOne)
{
    DispatcherScope scope;
    scope.dispatcher.setActiveLanguage(2);
    QString title, text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        // The texts are collected in a loop of their own before the click, which closes the box.
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        // The button is found by its Spanish text, so the answer mrNo also shows that the
        // translated button still carries the right result.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "&No")
                b->click();
    });
    EXPECT_EQ(ui::interaction().messageDlg("Linha 1\r\nLinha 2", ui::DlgType::Confirmation, ui::mbYes | ui::mbNo),
              ui::mrNo);
    EXPECT_EQ(title, "Confirmación");
    // The "\r\n" of the message has become a single "\n" in the box.
    EXPECT_EQ(text, "Linha 1\nLinha 2");
    // The platform's layout decides the order of the buttons, so the texts are sorted before the
    // comparison.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"&No", "&Sí"}));
}

// Not a check: with INV_GRAB_DIR set, saves a picture of every kind of box
// in each language, as the production seam shows it over a window (the
// caption, which the window system draws, goes into the file name).
TEST(ProductionSeam, Captura)
{
    const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "INV_GRAB_DIR not set";
    DispatcherScope scope;
    QWidget form;
    form.setGeometry(100, 80, 560, 420);
    form.show();
    struct Tipo {
        const char* nome;
        // Raises the box and returns only once it is closed, so each picture needs its timer
        // started before this is called.
        std::function<void()> mostra;
    };
    // The first two kinds pass their caption literally and keep it in each language. The
    // messageDlg ones take theirs from the language set in the loop.
    const Tipo tipos[] = {
        {"aviso",
         [&] {
             ui::interaction().messageBox("Processo de inventário ativado!", ".:: Advertência ::.",
                                          ui::MsgIcon::Information, ui::MsgButtons::Ok, &form);
         }},
        {"sim-nao",
         [&] {
             ui::interaction().messageBox("Deseja iniciar a contagem de Produtos?", ".:: Confirmação ::.",
                                          ui::MsgIcon::Information, ui::MsgButtons::YesNo, &form);
         }},
        {"erro",
         [&] {
             ui::interaction().messageDlg("Endereço inválido ou não cadastrado.", ui::DlgType::Error, ui::mbOk, &form);
         }},
        {"informacao",
         [&] {
             ui::interaction().messageDlg("Relatório exportado com sucesso", ui::DlgType::Information, ui::mbOk, &form);
         }},
        {"advertencia",
         [&] {
             ui::interaction().messageDlg("O Arquivo informado já existe.", ui::DlgType::Warning, ui::mbYes | ui::mbNo,
                                          &form);
         }},
        {"confirmacao",
         [&] {
             ui::interaction().messageDlg("Dados alterados. Deseja gravar o registro?", ui::DlgType::Confirmation,
                                          ui::mbYes | ui::mbNo | ui::mbCancel, &form);
         }},
    };
    // Three languages by six kinds give 18 pictures. Language and kind are both part of the file
    // name, so none overwrites another.
    for (int idioma : {1, 2, 3}) {
        scope.dispatcher.setActiveLanguage(idioma);
        for (const Tipo& t : tipos) {
            QTimer::singleShot(0, [&] {
                QWidget* box = QApplication::activeModalWidget();
                ASSERT_NE(box, nullptr);
                QString legenda = box->windowTitle();
                // Each run of characters other than unaccented letters, digits and the range À-ÿ
                // becomes one underscore: ".:: Advertência ::." turns into "_Advertência_", which
                // leaves no colons or spaces in the file name.
                legenda.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9À-ÿ]+")), QStringLiteral("_"));
                // For the first kind in language 1 this gives "caixa-1-aviso-_Advertência_.png".
                box->grab().save(QStringLiteral("%1/caixa-%2-%3-%4.png").arg(dir).arg(idioma).arg(t.nome, legenda));
                // The box has to be closed here, or mostra() would not return. Which button is
                // clicked does not matter, as the answer is dropped.
                if (auto* caixa = qobject_cast<QMessageBox*>(box))
                    caixa->buttons().last()->click();
            });
            t.mostra();
        }
    }
}

TEST(ProductionSeam, MessageBoxClosedWithEscAnswersCancelAndAModalClosedWithoutResultToo)
{
    // Sends Escape to the box once its event loop runs. With a Cancel button on offer, that has to
    // count as Cancel.
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(ui::interaction().messageBox("Gravar?", "c", ui::MsgIcon::Question, ui::MsgButtons::YesNoCancel),
              ui::mrCancel);

    QDialog window;
    // close() sets no result of its own, and showModal must turn that into mrCancel.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(ui::interaction().showModal(&window), ui::mrCancel);
    // The same window is shown a second time, so the cancelled first run must leave nothing
    // behind, and a result passed to done() must come back unchanged.
    QTimer::singleShot(0, &window, [&] { window.done(ui::mrYes); });
    EXPECT_EQ(ui::interaction().showModal(&window), ui::mrYes);
}

TEST(BusyCursor, IsRestoredAlsoWhenAnExceptionLeaves)
{
    // A cursor left over from an earlier test would make the checks below meaningless, so the test
    // stops here in that case.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        // Qt keeps override cursors on a stack. The end of the inner object must remove only its
        // own entry, so the wait cursor stays until the outer one goes.
        ui::BusyCursor outer;
        {
            ui::BusyCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        // Leaves the block without reaching its end, so only the destructor of the outer object
        // can take the cursor back.
        throw std::runtime_error("falhou");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
