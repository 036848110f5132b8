/*
 * Turns the server's answer to a scan into what the operator gets: a title, detail lines, a colour
 * and a number of beeps. avisoDoRetorno chooses the wording from the result code, and corDe,
 * corDoTextoDe and bipesDe map the resulting Sinal to screen and sound. No state is kept between
 * calls. The result codes, and two phrases of the detail text, are also matched by the journal and
 * by Estacao, so a change here has to be made there too.
 */
#include "Aviso.h"

#include <QLocale>

#include <cmath>

namespace coleta {
namespace {

QString unidade(qint64 numeroCaixa, qint64 idPallet)
{
    return idPallet ? QStringLiteral("Pallet %1").arg(idPallet) : QStringLiteral("Caixa %1").arg(numeroCaixa);
}

} // namespace

QString kg(double v)
{
    // The locale is fixed, so 1234.5 gives "1.234,500 kg" whatever the language of the system.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 3) + QStringLiteral(" kg");
}

bool contou(const QString& resultado)
{
    // The journal's QueConta condition repeats these three codes in SQL. Both must list the same
    // ones, or the feedback and the box counters disagree about what was counted.
    return resultado == QLatin1String("CONTADA") || resultado == QLatin1String("OUTRO_ENDERECO")
        || resultado == QLatin1String("FORA_ESTOQUE");
}

// Results that wrote nothing return early. Past the contou check sinal starts at Contada and can
// only move to Atencao, so several warnings on one scan add their lines without cancelling each
// other.
Aviso avisoDoRetorno(const Retorno& r, qint64 numeroCaixa, qint64 idPallet, std::optional<double> pesoEtiqueta,
                     double toleranciaKg)
{
    const QString quem = unidade(numeroCaixa, idPallet);
    QString produto = r.codigoProduto.isEmpty() ? QString() : r.codigoProduto + QLatin1Char(' ') + r.produto;
    Aviso a;
    const QString& s = r.resultado;
    if (s == QLatin1String("DESCONHECIDA")) {
        a = {Sinal::Erro, QStringLiteral("ETIQUETA DESCONHECIDA"),
             QStringLiteral("%1 não existe. Nada foi gravado: separe a %2.")
                 .arg(quem, idPallet ? QStringLiteral("etiqueta do pallet") : QStringLiteral("caixa"))};
        return a;
    }
    if (s == QLatin1String("OUTRA_EMPRESA")) {
        a = {Sinal::Erro,
             idPallet ? QStringLiteral("PALLET DE OUTRA EMPRESA") : QStringLiteral("CAIXA DE OUTRA EMPRESA"),
             QStringLiteral("%1 é de outra empresa. Não contada.").arg(quem)};
        return a;
    }
    if (s == QLatin1String("PRODUTO_FORA")) {
        a = {Sinal::Erro, QStringLiteral("PRODUTO FORA DO INVENTÁRIO"),
             QStringLiteral("%1: %2 não é contado neste inventário. Não contada.").arg(quem, produto)};
        return a;
    }
    if (s == QLatin1String("PALLET_VAZIO")) {
        a = {Sinal::Erro, QStringLiteral("PALLET SEM CAIXAS"),
             QStringLiteral("%1 não tem caixas em estoque. Leia as caixas uma a uma.").arg(quem)};
        return a;
    }
    if (s == QLatin1String("JA_CONTADA")) {
        QString onde;
        // Without a machine name the pattern gives "( 10:32)"; the replace drops the blank after
        // the bracket.
        if (!r.maquina.isEmpty() || !r.quando.isEmpty())
            onde =
                QStringLiteral(" (%1 %2)").arg(r.maquina, r.quando).replace(QStringLiteral("( "), QStringLiteral("("));
        a = {Sinal::Atencao, QStringLiteral("JÁ CONTADA"),
             QStringLiteral("%1 já está nesta contagem%2. Nada foi gravado de novo.").arg(quem, onde)};
        return a;
    }
    // A code not handled above is shown raw as an error, so an unknown answer never passes for a
    // counted scan.
    if (!contou(s)) {
        a = {Sinal::Erro, QStringLiteral("NÃO CONTADA"), QStringLiteral("%1: %2").arg(quem, s)};
        return a;
    }

    QStringList linhas;
    if (idPallet)
        linhas << QStringLiteral("%1: %2 caixas, %3").arg(quem).arg(r.caixas).arg(r.peso ? kg(*r.peso) : QString());
    else
        linhas << QStringLiteral("%1 · %2%3")
                      .arg(quem, produto, r.pesoEstoque ? QStringLiteral(" · ") + kg(*r.pesoEstoque) : QString());
    a.sinal = Sinal::Contada;
    a.titulo = idPallet ? QStringLiteral("PALLET CONTADO") : QStringLiteral("CONTADA");
    if (s == QLatin1String("OUTRO_ENDERECO")) {
        a.sinal = Sinal::Atencao;
        a.titulo += QStringLiteral(" — OUTRO ENDEREÇO");
        linhas << QStringLiteral("Estava em %1; contada onde foi encontrada.").arg(r.enderecoEstoque);
    } else if (s == QLatin1String("FORA_ESTOQUE")) {
        a.sinal = Sinal::Atencao;
        a.titulo += QStringLiteral(" — FORA DO ESTOQUE");
        linhas << QStringLiteral("Não está no estoque deste inventário (outro almoxarifado ou endereço, expedida ou "
                                 "baixada); contada onde foi encontrada.");
    }
    // Estacao::sincroniza looks for the words "VALIDADE VENCIDA" in the detail to annotate the
    // list.
    if (r.vencida) {
        a.sinal = Sinal::Atencao;
        linhas
            << (r.validade
                    ? QStringLiteral("VALIDADE VENCIDA em %1.").arg(r.validade->toString(QStringLiteral("dd/MM/yyyy")))
                    : QStringLiteral("VALIDADE VENCIDA."));
    }
    // Needs both weights, and a box. In binary, 10.05 - 10.00 comes out slightly above 0.05; the
    // 1e-9 keeps a difference equal to the tolerance from being reported.
    if (!idPallet && pesoEtiqueta && r.pesoEstoque && std::fabs(*pesoEtiqueta - *r.pesoEstoque) > toleranciaKg + 1e-9) {
        a.sinal = Sinal::Atencao;
        linhas
            << QStringLiteral("PESO DIVERGENTE: etiqueta %1, estoque %2.").arg(kg(*pesoEtiqueta), kg(*r.pesoEstoque));
    }
    a.detalhe = linhas.join(QLatin1Char('\n'));
    return a;
}

QString corDe(Sinal s)
{
    switch (s) {
    case Sinal::Contada:
        return QStringLiteral("#1b7f37");
    case Sinal::Atencao:
        return QStringLiteral("#f2a900");
    case Sinal::Guardada:
        return QStringLiteral("#1558b0");
    case Sinal::Erro:
        return QStringLiteral("#c41c1c");
    }
    return QStringLiteral("#c41c1c");
}

QString corDoTextoDe(Sinal s)
{
    return s == Sinal::Atencao ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
}

int bipesDe(Sinal s)
{
    switch (s) {
    case Sinal::Contada:
        return 1;
    case Sinal::Guardada:
    case Sinal::Atencao:
        return 2;
    case Sinal::Erro:
        return 3;
    }
    return 3;
}

} // namespace coleta
