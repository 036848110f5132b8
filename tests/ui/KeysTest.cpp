/*
 * Drives the keyboard helpers with simulated key presses: Enter acting as Tab inside a form, F3
 * starting a search, and menu commands reached by shortcut. The Enter tests share a dialog holding
 * one control for each case the filter treats differently, and judge the result by which widget
 * has focus, which grid column is current and which signals fired. Windows are made active before
 * focus is set, because focus and shortcuts depend on the active window.
 */
#include "QtPrinters.h"
#include "ScriptedInteraction.h"

#include "ui/Guard.h"
#include "ui/Keys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A dialog with a default push button and controls in tab order; Enter as Tab
// installed the way a single form does.
class EnterAsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(form.get());
        // Adding to the layout makes the widget a child of the form, and tab order follows that
        // order of adding, so the sequence of calls below is part of what the tests check.
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(name);
            layout->addWidget(w);
            return w;
        };
        first = static_cast<QLineEdit*>(add(new QLineEdit, "first"));
        disabled = static_cast<QLineEdit*>(add(new QLineEdit, "disabled"));
        hidden = static_cast<QLineEdit*>(add(new QLineEdit, "hidden"));
        tool = static_cast<QToolButton*>(add(new QToolButton, "tool"));
        spin = static_cast<QSpinBox*>(add(new QSpinBox, "spin"));
        memo = static_cast<QPlainTextEdit*>(add(new QPlainTextEdit, "memo"));
        combo = static_cast<QComboBox*>(add(new QComboBox, "combo"));
        grid = static_cast<QTreeView*>(add(new QTreeView, "grid"));
        last = static_cast<QCheckBox*>(add(new QCheckBox("Ativos"), "last"));
        okButton = static_cast<QPushButton*>(add(new QPushButton("OK"), "ok"));
        disabled->setEnabled(false);
        // An explicit hide survives the later form->show(), which shows only children not hidden
        // by hand.
        hidden->hide();
        tool->setFocusPolicy(Qt::NoFocus);
        combo->setEditable(true);
        // QDialog clicks its default button when an unhandled Enter reaches it, so defaultClicks
        // staying at 0 shows that the filter kept the key from the dialog.
        okButton->setDefault(true);
        QObject::connect(okButton, &QPushButton::clicked, [this] { ++defaultClicks; });

        model.setColumnCount(4);
        model.setRowCount(2);
        grid->setModel(&model);
        grid->setCurrentIndex(model.index(0, 0));

        filter = ui::EnterAsTab::install(form.get());
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QString("<none>"); }
    // Sends the key to whatever has focus now, so successive calls walk through the form.
    // Something must have focus first.
    void enter(Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
    }

    std::unique_ptr<QDialog> form;
    QLineEdit* first;
    QLineEdit* disabled;
    QLineEdit* hidden;
    QToolButton* tool;
    QSpinBox* spin;
    QPlainTextEdit* memo;
    QComboBox* combo;
    QTreeView* grid;
    QCheckBox* last;
    QPushButton* okButton;
    QStandardItemModel model;
    ui::EnterAsTab* filter;
    int defaultClicks = 0;
};

TEST_F(EnterAsTabTest, EnterMovesToTheNextControlThatTakesTabAndNeverReachesTheControl)
{
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    first->setFocus();
    enter();
    EXPECT_EQ(focusedName(), "spin") << "disabled, hidden and no-focus controls are skipped";
    EXPECT_EQ(returnPressed.size(), 0);
    enter(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focusedName(), "memo");
    first->setFocus();
    enter(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "spin") << "Shift+Enter is Enter";
    EXPECT_EQ(returnPressed.size(), 0);

    // Focus is set by hand past memo, and below past grid, because Enter inside those two does not
    // move to the next control.
    combo->setFocus();
    enter();
    EXPECT_EQ(focusedName(), "grid");
    last->setFocus();
    enter();
    EXPECT_EQ(focusedName(), "ok");
    // Focus is on the default button itself here, and Enter still moves on without clicking it.
    enter();
    EXPECT_EQ(focusedName(), "first") << "wraps like Tab";
    EXPECT_EQ(defaultClicks, 0) << "the default button never fires";
}

TEST_F(EnterAsTabTest, EnterInMultiLineTextInsertsALineBreakUnlessTheFormSaysOtherwise)
{
    memo->setFocus();
    QTest::keyClicks(memo, "a");
    enter();
    QTest::keyClicks(memo, "b");
    EXPECT_EQ(memo->toPlainText(), "a\nb");
    EXPECT_EQ(focusedName(), "memo");

    // With this off, memo is treated like a single-line control: the text stays "a\nb" and focus
    // goes to combo.
    filter->setMultiLinePasses(false); // browse forms
    enter();
    EXPECT_EQ(memo->toPlainText(), "a\nb");
    EXPECT_EQ(focusedName(), "combo");
}

TEST_F(EnterAsTabTest, EnterInAGridMovesToTheNextVisibleColumnWrappingAndTheGridStillGetsIt)
{
    QSignalSpy activated(grid, &QTreeView::activated);
    grid->setColumnHidden(2, true);
    grid->setCurrentIndex(model.index(1, 0));
    grid->setFocus();

    // Starting at column 0: 1 is next, hidden 2 is skipped for 3, then the end wraps to 0 and on
    // to 1. The row stays 1 even across the wrap.
    const int expected[] = {1, 3, 0, 1};
    for (int column : expected) {
        enter();
        EXPECT_EQ(grid->currentIndex().column(), column);
        EXPECT_EQ(grid->currentIndex().row(), 1);
    }
    EXPECT_EQ(focusedName(), "grid");
    EXPECT_EQ(activated.size(), 4) << "the grid received every Enter";
    // An item view emits activated for Enter but ignores the event, which would otherwise travel
    // up to the dialog and click OK.
    EXPECT_EQ(defaultClicks, 0) << "and the key stopped there";
}

TEST_F(EnterAsTabTest, NextGridColumnFollowsTheVisualOrderOfMovedColumns)
{
    grid->header()->moveSection(3, 0); // visual order: 3, 0, 1, 2
    // Logical column 2 is now visually last, so the next step wraps to the visually first column,
    // logical 3, and then to 0. Going by logical numbers would also give 3 first, but the second
    // step would differ.
    grid->setCurrentIndex(model.index(0, 2));
    EXPECT_TRUE(ui::nextGridColumn(grid));
    EXPECT_EQ(grid->currentIndex().column(), 3);
    EXPECT_TRUE(ui::nextGridColumn(grid));
    EXPECT_EQ(grid->currentIndex().column(), 0);

    // With no current cell there is nothing to move from, and the function reports that by
    // returning false.
    grid->setCurrentIndex({});
    EXPECT_FALSE(ui::nextGridColumn(grid));
}

TEST_F(EnterAsTabTest, OtherKeysModifiedEnterAndOtherWindowsAreLeftAlone)
{
    QSignalSpy returnPressed(first, &QLineEdit::returnPressed);
    first->setFocus();
    for (const Qt::KeyboardModifier other : {Qt::ControlModifier, Qt::AltModifier}) {
        enter(Qt::Key_Return, other);
        EXPECT_EQ(focusedName(), "first");
    }
    EXPECT_EQ(returnPressed.size(), 2) << "Ctrl+Enter and Alt+Enter reached the edit";
    QTest::keyClick(first, Qt::Key_X);
    EXPECT_EQ(first->text(), "x");

    // A second dialog without a filter of its own: Enter in its edit has to arrive there, although
    // the first form's filter is still installed.
    QDialog other;
    auto* edit = new QLineEdit(&other);
    QSignalSpy otherReturn(edit, &QLineEdit::returnPressed);
    other.show();
    QApplication::setActiveWindow(&other);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(otherReturn.size(), 1);

    // Destroying a QObject also removes it as an event filter. The count below goes from 2 to 3
    // because plain Enter now reaches the edit.
    delete filter; // removing the filter gives Enter back to the controls
    QApplication::setActiveWindow(form.get());
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(returnPressed.size(), 3);
}

TEST(SearchKey, F3RunsTheSearchThroughTheGuardAndOtherKeysPass)
{
    testsupport::ScriptedInteraction seam;
    QStringList errors;
    ui::setExceptionHandler([&](const std::exception& e) { errors << e.what(); });
    QLineEdit field;
    int searches = 0;
    ui::installSearchKey(&field, [&] {
        // The counter is raised before the throw, so the failing second search still counts and
        // searches ends at 2.
        if (++searches == 2)
            throw std::runtime_error("pesquisa falhou");
    });

    QTest::keyClick(&field, Qt::Key_F3);
    QTest::keyClick(&field, Qt::Key_F3);
    // F3 with Shift must not start a search, which is why the count stays at 2 after three
    // presses.
    QTest::keyClick(&field, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClicks(&field, "12");
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(errors, QStringList({"pesquisa falhou"}));
    EXPECT_EQ(field.text(), "12");
    // The handler refers to the local errors list, so it must be gone before this function
    // returns.
    ui::setExceptionHandler({});
}

TEST(Commands, ShortcutsWorkAnywhereInTheWindowWithTheMenuClosed)
{
    testsupport::ScriptedInteraction seam;
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    // Declared after form and so destroyed before it. In the opposite order form would try to
    // delete its child, which lives on the stack.
    QMenu popup(&form);
    QStringList ran;
    QAction* sair = ui::addCommand(
        &form, "Sair1", "&Sair", Qt::Key_Escape, [&] { ran << "Sair1"; }, &popup);
    ui::addCommand(
        &form, "Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S), [&] { ran << "Grava1"; }, &popup);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();

    // The popup is never opened, so the shortcuts have to work through the window while the edit
    // has focus.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ran, QStringList({"Sair1", "Grava1"}));
    EXPECT_EQ(popup.actions().size(), 2);
    // The window owns the action, not the popup that lists it.
    EXPECT_EQ(sair->parent(), &form);
    EXPECT_EQ(sair->objectName(), "Sair1");

    // A disabled action ignores its shortcut, so the second Escape leaves ran at two entries.
    sair->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(ran.size(), 2);
}

} // namespace
