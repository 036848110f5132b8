// Stand-in ERP host: opens its database connection, loads the inventory
// module and offers it from a menu.
//   inventario-host "host=... port=... dbname=... user=... password=..."
// or the connection string in INVENTARIO_CONNINFO.
#include "HostTarget.h"
#include "HostWindow.h"
#include "db/ConnInfo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

namespace {

// Development aid: INV_SCREENSHOT=file.png saves the whole screen shortly
// after start and quits; INV_SCREENSHOT_ACTION names a menu action to trigger
// first (e.g. "Inventário físico (janela &livre)").
void scheduleScreenshot(HostWindow& window)
{
    const QString file = qEnvironmentVariable("INV_SCREENSHOT");
    if (file.isEmpty())
        return;
    const QString action = qEnvironmentVariable("INV_SCREENSHOT_ACTION");
    QTimer::singleShot(300, &window, [&window, action] {
        for (QAction* a : window.findChildren<QAction*>())
            if (!action.isEmpty() && a->text() == action)
                a->trigger();
    });
    QTimer::singleShot(1500, &window, [file] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        QApplication::quit();
    });
}

// Start-up check for the run command's test: INVENTARIO_HOST_CHECK=1 opens the
// free-standing register once the main window is up, prints what it saw and
// quits with 0 only when both windows are visible.
void scheduleStartupCheck(HostWindow& window)
{
    if (qEnvironmentVariable("INVENTARIO_HOST_CHECK") != QLatin1String("1"))
        return;
    QTimer::singleShot(0, &window, [&window] {
        const bool mainShown = window.isVisible();
        for (QAction* a : window.findChildren<QAction*>())
            if (a->text() == QStringLiteral("Inventário físico (janela &livre)"))
                a->trigger();
        QWidget* registerWindow = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != &window && w->objectName() == QLatin1String("F_Inventario") && w->isVisible())
                registerWindow = w;
            else if (w->isVisible() && w != &window)
                std::printf("inventario-host check: other window %s \"%s\"\n", w->metaObject()->className(),
                            qPrintable(w->windowTitle()));
        }
        std::printf("inventario-host check: main window %s, register %s\n", mainShown ? "shown" : "missing",
                    registerWindow ? qPrintable(registerWindow->windowTitle()) : "missing");
        std::fflush(stdout);
        QApplication::exit(mainShown && registerWindow ? 0 : 3);
    });
}

// The module beside the program (the build folder), else where the packages
// install it relative to the program (INV_MODULE_DIR, from bin/ to the
// module's folder under lib/), so an installed tree can be moved whole.
QString moduleLibrary()
{
    const QDir bin(QApplication::applicationDirPath());
    const QString beside = bin.filePath(QStringLiteral("libinventario.so"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(bin.filePath(QStringLiteral(INV_MODULE_DIR "/libinventario.so")));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("inventario-host"));
    QByteArray conninfo = argc > 1 ? QByteArray(argv[1]) : qgetenv("INVENTARIO_CONNINFO");
    // libpq's text for a malformed string quotes pieces of it (a password's).
    std::optional<HostTarget> split = splitConnInfo(conninfo);
    if (!split) {
        QMessageBox::critical(
            nullptr, QStringLiteral("ERP Frigorífico"),
            QStringLiteral("Não foi possível conectar ao banco de dados:\nparâmetros de conexão inválidos."));
        return 1;
    }
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(conninfo.constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        QMessageBox::critical(nullptr, QStringLiteral("ERP Frigorífico"),
                              QStringLiteral("Não foi possível conectar ao banco de dados:\n%1")
                                  .arg(QString::fromUtf8(PQerrorMessage(conn.get()))));
        return 1;
    }
    HostTarget target = *split;
    if (target.user.isEmpty()) {
        target.user = QString::fromUtf8(PQuser(conn.get()));
        target.description += QStringLiteral(" user=") + db::quoteConnValue(target.user);
    }
    const QString library = qEnvironmentVariable("INVENTARIO_LIB", moduleLibrary());
    if (qEnvironmentVariable("INVENTARIO_HOST_CHECK") == QLatin1String("1"))
        std::printf("inventario-host check: module %s\n", qPrintable(library));
    int rc = 0;
    {
        HostWindow window(conn.get(), target, library);
        if (!window.start())
            return 1;
        window.show();
        scheduleScreenshot(window);
        scheduleStartupCheck(window);
        rc = QApplication::exec();
    } // LibExit and unload before the connection closes
    return rc;
}
