// inventario-etiquetas: a printable sheet of labels for a storeroom's boxes
// (GS1-128), pallets (SSCC) and addresses (Code 128), as a PDF.
#include "Etiquetas.h"

#include "db/Database.h"
#include "db/DbError.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <iostream>

// Exit status tells the callers apart: 0 when the PDF was written, 2 when the arguments are
// unusable, 1 when the database, the label reading or the PDF writing throws.
int main(int argc, char** argv)
{
    // Fonts and the PDF writer need a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The platform variable must be set before this constructor, which loads the platform plugin;
    // a value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Folha de etiquetas de caixas, pallets e endereços de um almoxarifado (PDF)."));
    cli.addHelpOption();
    const QCommandLineOption almox(QStringLiteral("almoxarifado"), QStringLiteral("Código do almoxarifado."),
                                   QStringLiteral("N"));
    const QCommandLineOption tipos(QStringLiteral("tipos"), QStringLiteral("caixas,pallets,enderecos (padrão: todos)."),
                                   QStringLiteral("LISTA"), QStringLiteral("caixas,pallets,enderecos"));
    const QCommandLineOption saida(QStringLiteral("saida"), QStringLiteral("Arquivo PDF a gravar."),
                                   QStringLiteral("ARQUIVO"));
    const QCommandLineOption conninfo(QStringLiteral("conninfo"),
                                      QStringLiteral("Conexão (padrão: a variável INVENTARIO_CONNINFO)."),
                                      QStringLiteral("CONNINFO"));
    cli.addOptions({almox, tipos, saida, conninfo});
    // Ends the process by itself on --help or on an unknown option, so the checks below see only
    // known options.
    cli.process(app);

    bool ok = false;
    etiquetas::Pedido pedido;
    // A missing --almoxarifado gives an empty string, which fails to convert and leaves ok false,
    // just like text that is not a number.
    pedido.almoxarifado = cli.value(almox).toLongLong(&ok);
    // Empty parts are dropped, so "caixas,,pallets" gives two kinds. Matching is exact: "Caixas"
    // or " pallets" with a space clears ok in the loop below.
    const QStringList lista = cli.value(tipos).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& t : lista)
        if (t != QLatin1String("caixas") && t != QLatin1String("pallets") && t != QLatin1String("enderecos"))
            ok = false;
    const QString destino = cli.value(saida);
    // The option wins over the environment variable even when its value is empty; that case then
    // ends in the usage error.
    const QString conexao = cli.isSet(conninfo) ? cli.value(conninfo) : qEnvironmentVariable("INVENTARIO_CONNINFO");
    if (!ok || destino.isEmpty() || conexao.isEmpty()) {
        std::cerr << "inventario-etiquetas: informe --almoxarifado N, --saida ARQUIVO.pdf e a conexão"
                     " (--conninfo ou INVENTARIO_CONNINFO); --tipos aceita caixas, pallets e enderecos.\n";
        return 2;
    }
    // Pedido starts with all three kinds switched on, so each flag is overwritten here, also with
    // false.
    pedido.caixas = lista.contains(QLatin1String("caixas"));
    pedido.pallets = lista.contains(QLatin1String("pallets"));
    pedido.enderecos = lista.contains(QLatin1String("enderecos"));

    try {
        db::Database banco(QStringLiteral("Etiquetas"));
        banco.setParams({QStringLiteral("SERVER NAME=") + conexao});
        banco.open();
        QStringList avisos;
        const std::vector<etiquetas::Etiqueta> lidas = etiquetas::le(banco, pedido, avisos);
        // Warnings do not change the exit status. They go to stderr before the PDF is written, so
        // they still appear when gravaPdf throws, and stdout carries just the summary line.
        for (const QString& a : avisos)
            std::cerr << "inventario-etiquetas: " << a.toStdString() << "\n";
        const int paginas = etiquetas::gravaPdf(lidas, destino);
        std::cout << lidas.size() << " etiquetas em " << paginas << " página(s): " << destino.toStdString()
                  << std::endl;
        return 0;
    } catch (const db::DbError& e) {
        // The server's text only: the connection string is never printed.
        std::cerr << "inventario-etiquetas: erro do banco de dados: " << e.message().toStdString() << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "inventario-etiquetas: " << e.what() << std::endl;
        return 1;
    }
}
