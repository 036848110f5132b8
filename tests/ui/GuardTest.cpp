/*
 * Checks what happens to exceptions thrown inside ui::guard and inside slots connected with
 * ui::connectGuarded. The fixture installs an exception handler that collects messages in handled,
 * while the scripted seam records the message boxes, so a test can tell which of the two routes an
 * error took. Some tests replace or remove the handler to reach the fallback box.
 */
#include "QtPrinters.h"
#include "ScriptedInteraction.h"

#include "core/Abort.h"
#include "db/DbError.h"
#include "ui/Guard.h"

#include <QGuiApplication>
#include <QObject>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

using testsupport::ScriptedInteraction;

namespace {

// Emits a signal with two arguments, as many Qt signals do.
class Source : public QObject {
    Q_OBJECT
signals:
    void happened(int number, const QString& text);
};

// Connecting by member function pointer needs no slot declaration, so this class does without
// Q_OBJECT.
class Receiver : public QObject {
public:
    void onHappened(int number) { received = number; }
    void fail() { throw std::runtime_error("falha no método"); }
    int received = 0;
};

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::setExceptionHandler([this](const std::exception& e) { handled << QString::fromUtf8(e.what()); });
    }
    // The handler captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { ui::setExceptionHandler({}); }

    QStringList handled;
    ScriptedInteraction seam;
};

TEST_F(GuardTest, SendsUncaughtExceptionsToTheHandlerAndDropsTheSilentAbort)
{
    ui::guard([] { throw db::DbError("ORA-00001: unique constraint violated", "23505"); });
    ui::guard([] { core::abort(); });
    ui::guard([] { throw 42; });
    ui::guard([] {});
    // Four calls leave two entries: the abort and the empty call add nothing, and 42, which is not
    // a std::exception, arrives under a fixed text.
    EXPECT_EQ(handled, QStringList({"ORA-00001: unique constraint violated", "Unknown exception"}));
    EXPECT_TRUE(seam.shown().empty());
}

TEST_F(GuardTest, WithoutAHandlerShowsThePlainErrorBox)
{
    ui::setExceptionHandler({});
    seam.expectMessage("Tabela inexistente", ui::mrOk);
    ui::guard([] { throw std::runtime_error("Tabela inexistente"); });
    ui::guard([] { core::abort(); });
    // Two guards ran but only one box appeared, since the abort shows none. ASSERT stops the test
    // before element 0 is read from an empty list.
    ASSERT_EQ(seam.shown().size(), 1u);
    EXPECT_EQ(seam.shown()[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(seam.shown()[0].buttons, ui::mbOk);
    EXPECT_EQ(seam.shown()[0].caption, QGuiApplication::applicationDisplayName());
}

TEST_F(GuardTest, AFailingHandlerIsReportedByThePlainBoxAndAnAbortingOneStaysSilent)
{
    ui::setExceptionHandler([](const std::exception&) { throw std::runtime_error("o diálogo de erro falhou"); });
    // The box carries the handler's own failure; the text "original" is not shown.
    seam.expectMessage("o diálogo de erro falhou", ui::mrOk);
    ui::guard([] { throw std::runtime_error("original"); });

    ui::setExceptionHandler([](const std::exception&) { core::abort(); });
    ui::guard([] { throw std::runtime_error("original"); });
    // Still the one box from the first half: an abort thrown by the handler adds none.
    EXPECT_EQ(seam.shown().size(), 1u);
}

TEST_F(GuardTest, GuardedConnectionsTakeTheArgumentsTheyWantAndNeverThrowThroughEmit)
{
    Source source;
    Receiver receiver;
    QString lastText;
    ui::connectGuarded(&source, &Source::happened, &receiver, [&](int n, const QString& text) {
        lastText = text;
        if (n < 0)
            throw std::runtime_error("número negativo");
    });
    // The three slots take two, zero and one of the signal's two arguments. Qt calls them in
    // connection order, so this abort and the throw above both happen before onHappened.
    ui::connectGuarded(&source, &Source::happened, &receiver, [] { core::abort(); });
    ui::connectGuarded(&source, &Source::happened, &receiver, &Receiver::onHappened);

    emit source.happened(5, "cinco");
    EXPECT_EQ(lastText, "cinco");
    EXPECT_EQ(receiver.received, 5);
    EXPECT_NO_THROW(emit source.happened(-1, "menos um"));
    EXPECT_EQ(receiver.received, -1); // later slots still ran
    EXPECT_EQ(handled, QStringList({"número negativo"}));

    QPushButton button;
    ui::connectGuarded(&button, &QPushButton::clicked, &receiver, &Receiver::fail);
    EXPECT_NO_THROW(button.click());
    EXPECT_EQ(handled.last(), "falha no método");
}

TEST_F(GuardTest, AGuardedConnectionEndsWithItsContext)
{
    Source source;
    int calls = 0;
    {
        QObject context;
        ui::connectGuarded(&source, &Source::happened, &context, [&] { ++calls; });
        emit source.happened(1, {});
    }
    // Destroying context at the end of the block broke the connection, so this emission must not
    // touch calls.
    emit source.happened(2, {});
    EXPECT_EQ(calls, 1);
}

} // namespace

#include "GuardTest.moc"
