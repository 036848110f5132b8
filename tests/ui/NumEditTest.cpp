/*
 * Checks a numeric edit field with a decimal comma: how any text reads as a number, which keys it
 * accepts, and what happens when the focus enters or leaves it. Texts are set directly, while
 * keys, clicks and focus changes go through Qt's event handling in a shown window. Beeps are
 * counted by a scripted seam instead of being sounded. Leaving the field is tested against a
 * minimum and maximum, with a second edit as the place to go.
 */
#include "QtPrinters.h"
#include "ScriptedInteraction.h"

#include "ui/NumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::TNumEdit;

// A window with the numeric edit and a plain edit to leave it for.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&janela);
        num = new TNumEdit(&janela);
        num->setObjectName("NumEdit1");
        outro = new QLineEdit(&janela);
        layout->addWidget(num);
        layout->addWidget(outro);
        janela.show();
        // Keyboard focus needs an active window. The tests start with the numeric field focused,
        // and those about entering or leaving it move the focus themselves.
        QApplication::setActiveWindow(&janela);
        num->setFocus();
    }

    // Declared first, so it is in place before the widgets are built and outlasts them.
    testsupport::ScriptedInteraction seam;
    QWidget janela;
    TNumEdit* num = nullptr;
    QLineEdit* outro = nullptr;
};

TEST_F(NumEditTest, TextReadsAsItsDigitsAndFirstSeparator)
{
    struct Caso {
        const char* texto;
        double valor;
    };
    // "12a3,4,5" loses the letter, takes the first comma as the decimal separator and drops the
    // second, giving 123,45. In "1.234,5" the dot is skipped, giving 1234,5. A minus counts only
    // in front, so "5-" is 5. "NumEdit1" is the object name set above and reads as 0 in spite of
    // its digit.
    const Caso casos[] = {{"12a3,4,5", 123.45}, {"-", 0}, {"abc", 0}, {"-1,5", -1.5},
                          {"1.234,5", 1234.5},  {"", 0},  {"5-", 5},  {"NumEdit1", 0}};
    for (const Caso& c : casos) {
        num->setText(QString::fromUtf8(c.texto));
        EXPECT_DOUBLE_EQ(num->Value(), c.valor) << c.texto;
        // -0.0 compares equal to 0, so the check above would accept it. Only the sign bit tells
        // them apart, for instance for a lone "-".
        if (c.valor == 0) {
            EXPECT_FALSE(std::signbit(num->Value())) << c.texto << " reads as 0, not negative";
        }
    }
}

TEST_F(NumEditTest, KeysAreFilteredAsTyped)
{
    struct Caso {
        const char* texto;
        int caret; // -1: all selected
        int decimais;
        char tecla;
        const char* esperado;
        int beeps;
        int caretDepois; // -1: not checked
    };
    // Two rows traced: '7' at caret 3 of "1,25" makes "1,275", which is cut to two decimals,
    // "1,27", with the caret at 4. A comma at caret 1 of "12345" makes "1,2345" and then "1,23".
    // At the very end of "1,25" a digit would itself be cut off, so it is refused with a beep.
    const Caso casos[] = {
        {"1,25", 4, 2, '7', "1,25", 1, -1}, // decimals complete at the end
        {"1,25", 3, 2, '7', "1,27", 0, 4},  // the new digit pushes the last one out
        {"12", 2, 0, ',', "12", 1, -1},     // no decimals, no separator
        {"12", 2, 2, '.', "12,", 0, 3},     // "." is the decimal separator
        {"12,5", 0, 2, ',', "12,5", 0, 3},  // a second separator moves the caret behind the first
        {"12345", 1, 2, ',', "1,23", 0, 2}, // what lies past the decimals is cut off
        {"5", 1, 2, '-', "-5", 0, 2},       // "-" toggles the sign
        {"-5", 2, 2, '-', "5", 0, 1},       {"0", 1, 2, '-', "0", 0, -1}, // zero has no sign
        {"5", -1, 2, '-', "-", 0, -1},                                    // all selected: "-" replaces it
        {"-5", 0, 2, '3', "-5", 1, -1},                                   // nothing before the minus sign
        {"12", 2, 2, 'a', "12", 1, -1},     {"12", 2, 2, ' ', "12", 1, -1}, {"12", 2, 2, '3', "123", 0, 3},
    };
    for (const Caso& c : casos) {
        // The decimals come before the text, because changing them rewrites the number already in
        // the field.
        num->setDecimals(c.decimais);
        num->setText(QString::fromUtf8(c.texto));
        if (c.caret < 0)
            num->selectAll();
        else
            num->setCursorPosition(c.caret);
        // The seam counts over the whole test, so each row compares against the count before its
        // key.
        const int antes = seam.beeps();
        QTest::keyClick(num, c.tecla);
        const std::string nome = std::string(c.texto) + " + '" + c.tecla + "'";
        EXPECT_EQ(num->text(), QString::fromUtf8(c.esperado)) << nome;
        EXPECT_EQ(seam.beeps() - antes, c.beeps) << nome;
        if (c.caretDepois >= 0) {
            EXPECT_EQ(num->cursorPosition(), c.caretDepois) << nome;
        }
    }
    // Backspace at the end of complete decimals still deletes.
    num->setDecimals(2);
    num->setText("1,25");
    // The same caret position at which '7' was refused above: the limit on decimals must not block
    // deleting.
    num->setCursorPosition(4);
    QTest::keyClick(num, Qt::Key_Backspace);
    EXPECT_EQ(num->text(), "1,2");
}

// X11 gives Delete the text "\x7f"; other platforms none. Either way the
// character at the caret goes, without a beep.
TEST_F(NumEditTest, DeleteRemovesTheCharacterAtTheCaret)
{
    for (const QString& texto : {QStringLiteral("\x7f"), QString()}) {
        num->setDecimals(2);
        num->setText("1,25");
        num->setCursorPosition(2);
        const int antes = seam.beeps();
        // Built by hand so that the test chooses the text the key carries. Caret 2 is just behind
        // the comma, so the first decimal goes and "1,25" becomes "1,5".
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, texto);
        QApplication::sendEvent(num, &press);
        EXPECT_EQ(num->text(), "1,5") << texto.size();
        EXPECT_EQ(num->cursorPosition(), 2);
        EXPECT_EQ(seam.beeps(), antes);
    }
}

TEST_F(NumEditTest, PressingMinusTwiceGivesTheNumberBack)
{
    num->setValue(5);
    // With the caret at the end, the minus still acts on the sign of the whole number instead of
    // being inserted there.
    num->setCursorPosition(num->text().size());
    QTest::keyClick(num, '-');
    EXPECT_DOUBLE_EQ(num->Value(), -5);
    QTest::keyClick(num, '-');
    EXPECT_DOUBLE_EQ(num->Value(), 5);
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus)
{
    num->setMinValue(1);
    num->setMaxValue(10);
    num->setValue(11);
    outro->setFocus();
    // Pending events run before the checks, so a return of the focus that is posted rather than
    // immediate has happened by then.
    QApplication::processEvents();
    EXPECT_EQ(seam.beeps(), 1);
    EXPECT_TRUE(num->hasFocus()) << "the exit does not complete";
    EXPECT_EQ(num->selectedText(), num->text());

    int chamadas = 0;
    // A handler replaces the beep but not the refusal: even one that only counts leaves the focus
    // in the field.
    num->OnOutOfRange = [&] { ++chamadas; };
    outro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(seam.beeps(), 1) << "the handler instead of the beep";
    EXPECT_TRUE(num->hasFocus());

    // Equal to the maximum, so the bounds themselves are allowed.
    num->setValue(10);
    outro->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(outro->hasFocus());

    // Both bounds at 0 switch the check off. Otherwise 0 would be the only value accepted and -1e9
    // would hold the focus.
    num->setMinValue(0);
    num->setMaxValue(0);
    num->setFocus();
    num->setValue(-1e9);
    outro->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(outro->hasFocus()) << "both bounds 0: any value";
    EXPECT_EQ(chamadas, 1);
}

TEST_F(NumEditTest, FocusShowsThePlainNumberAndTheDisplayHasSeparators)
{
    num->setValue(1234.5);
    EXPECT_EQ(num->displayText(num->Value()), "1.234,50");
    num->setShowSeparator(false);
    EXPECT_EQ(num->displayText(num->Value()), "1234,50");
    num->setShowSeparator(true);
    // The focus leaves first, so the text is set on an unfocused field and the rewriting on entry
    // can be seen: "1.234,5" loses its dot and gains a second decimal.
    outro->setFocus();
    num->setText("1.234,5");
    num->setFocus();
    EXPECT_EQ(num->text(), "1234,50") << "entering drops the thousands separators";
    EXPECT_EQ(num->selectedText(), num->text());
    // 1234,50 lies exactly halfway. 1235 means rounding up, where rounding to the even neighbour
    // would give 1234.
    num->setDecimals(0);
    EXPECT_EQ(num->text(), "1235") << "rewritten with the new decimals";

    // A first click on the unfocused control selects all.
    outro->setFocus();
    // In a plain QLineEdit the press would place the caret and leave nothing selected, so the
    // selection made on entering has to survive the click.
    QTest::mouseClick(num, Qt::LeftButton, {}, QPoint(5, num->height() / 2));
    EXPECT_TRUE(num->hasFocus());
    EXPECT_EQ(num->selectedText(), num->text());
}

} // namespace
