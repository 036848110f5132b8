// inventario-estacao: the counting station for scanners.
#include "Diario.h"
#include "TF_Estacao.h"

#include "db/ConnInfo.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstdio>
#include <memory>

// Reads the options, opens the journal and runs the window. Returns 2 when an argument can't be
// used, 1 when an exception ends the program, and otherwise the event loop's own code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Must come before the journal's default path is worked out, since AppDataLocation includes
    // the application name.
    QApplication::setApplicationName(QStringLiteral("inventario-estacao"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Estação de contagem do inventário físico: leitura de etiquetas de caixas, pallets e endereços."));
    p.addHelpOption();
    const QCommandLineOption conninfo(QStringLiteral("conninfo"),
                                      QStringLiteral("Servidor (palavras-chave libpq); padrão INVENTARIO_CONNINFO."),
                                      QStringLiteral("CONNINFO"));
    const QCommandLineOption diario(QStringLiteral("diario"), QStringLiteral("Arquivo do diário local (SQLite)."),
                                    QStringLiteral("ARQUIVO"));
    const QCommandLineOption maquina(QStringLiteral("maquina"), QStringLiteral("Nome desta estação."),
                                     QStringLiteral("NOME"));
    const QCommandLineOption tolerancia(QStringLiteral("tolerancia-peso"),
                                        QStringLiteral("Diferença de peso aceita entre etiqueta e estoque, kg (0,1)."),
                                        QStringLiteral("KG"), QStringLiteral("0.1"));
    const QCommandLineOption telaCheia(QStringLiteral("tela-cheia"), QStringLiteral("Abre em tela cheia."));
    p.addOptions({conninfo, diario, maquina, tolerancia, telaCheia});
    // Ends the program by itself on --help or on an unknown option.
    p.process(app);

    // The command line wins; the environment variable is read only when the option is missing or
    // empty.
    QString alvo = p.value(conninfo);
    if (alvo.isEmpty())
        alvo = qEnvironmentVariable("INVENTARIO_CONNINFO");
    if (alvo.isEmpty()) {
        std::fprintf(stderr, "inventario-estacao: informe o servidor (--conninfo ou INVENTARIO_CONNINFO)\n");
        return 2;
    }
    bool ok = false;
    const double kg = p.value(tolerancia).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || kg < 0) {
        std::fprintf(stderr, "inventario-estacao: tolerância de peso inválida\n");
        return 2;
    }
    const QString nome = p.value(maquina).isEmpty() ? QSysInfo::machineHostName() : p.value(maquina);
    QString arquivo = p.value(diario);
    if (arquivo.isEmpty())
        arquivo = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                      .filePath(QStringLiteral("diario.sqlite"));

    try {
        // Declared before the window, which keeps a reference to it, so it is destroyed after the
        // window.
        coleta::Diario journal(arquivo);
        // The login is typed at the station; one given in the connection
        // string (the demo) is taken from there and logs in at once.
        std::optional<db::ConnKeywords> chaves = db::parseConnInfo(alvo);
        if (!chaves) {
            std::fprintf(stderr, "inventario-estacao: a cadeia de conexão não pôde ser lida\n");
            return 2;
        }
        // Taking the user and password out of the keywords leaves them out of the string rebuilt
        // below, which is the one the window keeps.
        const QString usuario = chaves->take(QStringLiteral("user"));
        const QString senha = chaves->take(QStringLiteral("password"));
        // Values are quoted again because the parsed ones are plain, and a space in one would
        // otherwise split it in two.
        QStringList partes;
        for (auto it = chaves->cbegin(); it != chaves->cend(); ++it)
            partes << it.key() + QLatin1Char('=') + db::quoteConnValue(it.value());
        coleta::TF_Estacao janela(partes.join(QLatin1Char(' ')), journal, nome, kg);
        janela.E_Usuario->setText(usuario);
        if (p.isSet(telaCheia))
            janela.showFullScreen();
        else
            janela.show();
        // Both are needed to log in at once; a user alone is just filled in. The window is already
        // shown, so a refusal appears on its login page and the operator can retry.
        if (!usuario.isEmpty() && !senha.isEmpty()) {
            janela.E_Senha->setText(senha);
            // Called directly rather than from a signal, so it needs its own guard.
            ui::guard([&] { janela.entra(); });
        }
        return app.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "inventario-estacao: %s\n", e.what());
        return 1;
    }
}
