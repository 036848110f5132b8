// inventario-forms-gallery: the base forms (browse, detail, consult), the
// error dialog and the accounting inconsistency window over a database with
// the host schema (the demo database), to be looked at.
//
//   inventario-forms-gallery [--conninfo "host=... dbname=..."] [--language N]
//                            [--screenshot DIR]
//
// Without --conninfo, INV_PG_CONNINFO or libpq's own defaults are used.
// --screenshot shows each window in turn, saves it as DIR/<name>.png and
// quits; nothing is written to the database. Otherwise the browse form opens
// and drives the detail form (New, Alter, Delete) and, through Localiza, the
// consult form; its "Erro" button raises an error for the error dialog.
#include "SampleForms.h"

#include "core/LanguageDispatcher.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "forms/base/TF_ProcessarContabilizacaoInconsistencia.h"
#include "session/DataModuleLibrary.h"
#include "session/TF_Erro.h"
#include "ui/Guard.h"
#include "ui/Interaction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QToolButton>

#include <cstdio>

namespace {

// Shows every modal window long enough to paint it, saves it, and answers
// as the user would who looks and closes.
class Screenshots : public ui::Interaction {
public:
    explicit Screenshots(QString dir)
        : m_dir(std::move(dir))
    {
    }

    // Holds for one window: showModal clears it after use. When it is empty, the window's
    // objectName becomes the file name.
    QString next; // file name of the next window
    QStringList saved;

    // Both kinds of question are answered No, so an action that asks for confirmation during the
    // run is not confirmed.
    int messageBox(const QString&, const QString&, ui::MsgIcon, ui::MsgButtons, QWidget*) override { return ui::mrNo; }
    int messageDlg(const QString&, ui::DlgType, int, QWidget*) override { return ui::mrNo; }
    // Stands in for a modal loop without blocking: the window is shown, painted, grabbed and
    // hidden, and the caller gets mrOk at once. A file that cannot be written is left out of
    // saved, and the run goes on.
    int showModal(QDialog* window) override
    {
        window->show();
        QApplication::setActiveWindow(window);
        // Handling one batch of events can post more, such as layout and paint requests, so the
        // queue is run several times before the grab.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString file = QDir(m_dir).filePath((next.isEmpty() ? window->objectName() : next) + ".png");
        if (window->grab().save(file))
            saved << file;
        // Without this, a later window shown with no name of its own would overwrite this window's
        // file.
        next.clear();
        window->hide();
        return ui::mrOk;
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&, QWidget*) override
    {
        // An empty name is what Qt's own file dialogs return on cancel, so callers see a cancelled
        // dialog.
        return {};
    }
    QString openFileName(const QString&, const QString&, QWidget*) override { return {}; }
    void setClipboardText(const QString&) override {}
    QString clipboardText() override { return {}; }
    void beep() override {}
    void processEvents() override { QCoreApplication::processEvents(); }

private:
    QString m_dir;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("inventario-forms-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Base forms and the error dialog over the demo database."));
    parser.addHelpOption();
    const QCommandLineOption conninfoOpt(QStringLiteral("conninfo"), QStringLiteral("libpq connection string."),
                                         QStringLiteral("conninfo"));
    const QCommandLineOption languageOpt(QStringLiteral("language"),
                                         QStringLiteral("1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("n"),
                                         QStringLiteral("1"));
    const QCommandLineOption shotOpt(QStringLiteral("screenshot"), QStringLiteral("Save every window to DIR and quit."),
                                     QStringLiteral("dir"));
    parser.addOptions({conninfoOpt, languageOpt, shotOpt});
    // Shows the help or an option error and ends the process by itself; past this line the options
    // are known to be valid.
    parser.process(app);
    QString conninfo = parser.value(conninfoOpt);
    // An empty --conninfo value counts as not given and also falls back to the environment.
    if (conninfo.isEmpty())
        conninfo = qEnvironmentVariable("INV_PG_CONNINFO");

    // The globals point at objects on this stack frame. They are set before any form is built and
    // cleared at the end, while both objects still exist.
    TDataModule_Library dataModule;
    DataModule_Library = &dataModule;
    TF_Erro erro;
    F_Erro = &erro;
    InstalaInconsistenciaContabil(erro);
    // The handler captures nothing and reads F_Erro when it is called, so F_Erro must stay set for
    // as long as the handler is installed.
    ui::setExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
    int status = 0;
    try {
        dataModule.Database1->setParams({QStringLiteral("SERVER NAME=") + conninfo,
                                         QStringLiteral("DEFAULT COMPANY=1")});
        // Must come before any ConsultaProdutos is built, since that constructor opens its query.
        dataModule.Database1->open();
        // The default is 1; text that is not a number becomes 0.
        dataModule.siLangDispatcher_Main->setActiveLanguage(parser.value(languageOpt).toInt());

        // Declared inside the try block so that the form is destroyed before the data module it
        // works with, on the normal path and on an exception alike.
        gallery::Almoxarifados almoxarifados;
        QToolButton* erroButton = almoxarifados.addToolButton(QStringLiteral("B_Erro"), QStringLiteral("E&rro"),
                                                              QStringLiteral("Mostra o diálogo de erro"),
                                                              QStringLiteral("cancel"),
                                                              almoxarifados.Template_Separator3);
        // Qt does not support exceptions crossing its event loop, so a slot that throws has to be
        // connected through connectGuarded. 23505 is PostgreSQL's SQLSTATE for a unique violation,
        // matching the message.
        ui::connectGuarded(erroButton, &QToolButton::clicked, &almoxarifados, [] {
            throw db::DbError(
                QStringLiteral("duplicate key value violates unique constraint \"uk_inventario_aberto_almox\""),
                QStringLiteral("23505"));
        });
        // A new form for each click, so the product query is opened afresh every time and released
        // when the window closes.
        ui::connectGuarded(almoxarifados.B_Localiza, &QToolButton::clicked, &almoxarifados, [] {
            gallery::ConsultaProdutos consulta;
            ui::interaction().showModal(&consulta);
        });

        if (!parser.isSet(shotOpt)) {
            ui::interaction().showModal(&almoxarifados);
        } else {
            const QString dir = parser.value(shotOpt);
            QDir().mkpath(dir);
            Screenshots shots(dir);
            ui::setInteraction(&shots);
            // The name is set ahead of each window, because the picture is saved inside the call
            // that shows it. The detail form is opened within AlteraRegistro and the error windows
            // within Translate, so those calls need shots installed as the interaction first.
            shots.next = QStringLiteral("browse");
            shots.showModal(&almoxarifados);
            almoxarifados.MainTable->setRow(1);
            shots.next = QStringLiteral("detail");
            almoxarifados.F_Detalhe->AlteraRegistro(almoxarifados.MainTable);
            shots.next = QStringLiteral("consult");
            gallery::ConsultaProdutos consulta;
            shots.showModal(&consulta);
            shots.next = QStringLiteral("error");
            erro.Translate(nullptr,
                           db::DbError(QStringLiteral("duplicate key value violates unique constraint "
                                                      "\"uk_inventario_aberto_almox\"")));
            shots.next = QStringLiteral("inconsistencias");
            erro.Translate(nullptr, db::DbError(QStringLiteral("ORA-20100: CTB_ONLINE - lançamento rejeitado")));
            // shots is local to this block, so the pointer to it is dropped before the block ends.
            ui::setInteraction(nullptr);
            for (const QString& file : shots.saved)
                std::printf("%s\n", qPrintable(file));
        }
    } catch (const std::exception& e) {
        // Reached by errors raised outside the guarded slots, such as a failed connection at
        // start-up; these go to stderr and give exit status 1.
        std::fprintf(stderr, "inventario-forms-gallery: %s\n", e.what());
        status = 1;
    }
    // The handler goes first because it dereferences F_Erro, which the next line clears.
    ui::setExceptionHandler({});
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    return status;
}
