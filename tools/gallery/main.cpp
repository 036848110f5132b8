// inventario-gallery: every data-aware control and the data grid over
// demo-like data, to be looked at.
//
//   inventario-gallery [--conninfo "host=... dbname=..."] [--page NAME]
//                      [--screenshot FILE.png] [--size WIDTHxHEIGHT]
//
// The data lives in temporary tables of the connection (any database will
// do); without --conninfo, INV_PG_CONNINFO or libpq's own defaults (PGHOST,
// PGDATABASE ...) are used. --screenshot shows the page, saves the window as
// a PNG and quits. Pages: controles, registro, enderecos, fechamento,
// contagem, inconsistencias, pesquisa.
#include "DemoData.h"
#include "Pages.h"

#include "db/Database.h"
#include "ui/ToolButton.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("inventario-gallery"));
    // The module's windows use an "MS Sans Serif" 8 pt look.
    QFont font = ui::ToolButton::font();
    font.setBold(false);
    QApplication::setFont(font);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Controls and data grid of the inventory module over demo data."));
    parser.addHelpOption();
    const QCommandLineOption conninfoOpt(QStringLiteral("conninfo"), QStringLiteral("libpq connection string."),
                                         QStringLiteral("conninfo"));
    const QCommandLineOption pageOpt(QStringLiteral("page"), QStringLiteral("Page shown first."),
                                     QStringLiteral("name"));
    const QCommandLineOption shotOpt(QStringLiteral("screenshot"),
                                     QStringLiteral("Save the window to this PNG and quit."), QStringLiteral("file"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT."),
                                     QStringLiteral("size"), QStringLiteral("1200x780"));
    parser.addOptions({conninfoOpt, pageOpt, shotOpt, sizeOpt});
    parser.process(app);

    QString conninfo = parser.value(conninfoOpt);
    if (conninfo.isEmpty())
        conninfo = qEnvironmentVariable("INV_PG_CONNINFO");

    db::Database database(QStringLiteral("Data_Base"));
    QTabWidget window;
    try {
        database.setParams({QStringLiteral("SERVER NAME=") + conninfo});
        database.open();
        gallery::createDemoData(database);
        for (const gallery::Page& page : gallery::buildPages()) {
            page.widget->setObjectName(page.name);
            window.addTab(page.widget, page.title);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "inventario-gallery: %s\n", e.what());
        return 1;
    }

    window.setWindowTitle(QStringLiteral("Galeria de controles e grade"));
    const QStringList size = parser.value(sizeOpt).split(QLatin1Char('x'));
    window.resize(size.value(0).toInt() > 0 ? size.value(0).toInt() : 1200,
                  size.value(1).toInt() > 0 ? size.value(1).toInt() : 780);
    if (parser.isSet(pageOpt)) {
        QWidget* page = window.findChild<QWidget*>(parser.value(pageOpt));
        if (!page || window.indexOf(page) < 0) {
            std::fprintf(stderr, "inventario-gallery: no page named %s\n", qPrintable(parser.value(pageOpt)));
            return 2;
        }
        window.setCurrentWidget(page);
    }
    window.show();

    if (parser.isSet(shotOpt)) {
        const QString file = parser.value(shotOpt);
        QTimer::singleShot(0, &window, [&window, file] {
            QApplication::processEvents();
            const bool saved = window.grab().save(file);
            if (!saved)
                std::fprintf(stderr, "inventario-gallery: could not write %s\n", qPrintable(file));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
