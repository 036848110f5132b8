/*
 * Turns an HTTP reply into short text for a message. TextoDaResposta decodes the bytes,
 * TextoLegivel reduces a page to its words and shortens it, and TextoDeStatus puts the status
 * number in front. A page is recognised by how its text begins, not by its Content-Type.
 */
#include "integration/TextoResposta.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

bool pareceHtml(const QString& texto)
{
    // Only blanks may come before the tag, and a blank or ">" must follow its name, so "<header>"
    // or a fragment starting with "<p>" stays plain text.
    static const QRegularExpression inicio(QStringLiteral(R"(^\s*<(!doctype\s+html|html|head|body)[\s>])"),
                                           QRegularExpression::CaseInsensitiveOption);
    return inicio.match(texto).hasMatch();
}

QString decodificaEntidades(QString texto)
{
    static const QRegularExpression numerica(QStringLiteral(R"(&#(x[0-9a-f]{1,6}|[0-9]{1,7});)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString saida;
    qsizetype de = 0;
    for (auto it = numerica.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString numero = m.captured(1);
        bool ok = false;
        // "&#x41;" captures "x41", which is read as hexadecimal 41 and gives "A". The digit limits
        // in the pattern keep the number within a uint.
        const uint codigo = numero.startsWith(u'x', Qt::CaseInsensitive) ? numero.mid(1).toUInt(&ok, 16)
                                                                         : numero.toUInt(&ok, 10);
        saida += texto.mid(de, m.capturedStart() - de);
        // Zero and numbers above 0x10FFFF become the replacement character, as "&#1234567;" does.
        const char32_t ponto = ok && codigo > 0 && codigo <= 0x10FFFF ? codigo : 0xFFFD;
        saida += QString::fromUcs4(&ponto, 1);
        de = m.capturedEnd();
    }
    saida += texto.mid(de);
    // &amp; last, so "&amp;lt;" stays "&lt;".
    saida.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    saida.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    saida.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    saida.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
    saida.replace(QLatin1String("&apos;"), QLatin1String("'"), Qt::CaseInsensitive);
    saida.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    return saida;
}

QString textoDoHtml(const QString& html)
{
    using Re = QRegularExpression;
    const auto opcoes = Re::CaseInsensitiveOption | Re::DotMatchesEverythingOption;
    static const Re comentario(QStringLiteral("<!--.*?-->"), opcoes);
    static const Re oculto(QStringLiteral(R"(<(head|script|style)\b[^>]*>.*?</\1\s*>)"), opcoes);
    static const Re titulo(QStringLiteral(R"(<title\b[^>]*>(.*?)</title\s*>)"), opcoes);
    static const Re marca(QStringLiteral("<[^>]*>"), opcoes);
    static const Re brancos(QStringLiteral(R"(\s+)"));

    auto limpa = [&](QString texto) {
        // A blank replaces each tag so that "<p>a</p><p>b</p>" gives "a b". Tags go before
        // entities are decoded, otherwise an escaped "&lt;b&gt;" would be dropped as a tag.
        texto.replace(marca, QStringLiteral(" "));
        return decodificaEntidades(texto).replace(brancos, QStringLiteral(" ")).trimmed();
    };
    QString semComentarios = html;
    semComentarios.remove(comentario);
    const QString corpo = limpa(QString(semComentarios).remove(oculto));
    if (!corpo.isEmpty())
        return corpo;
    // A page whose only words are its title.
    return limpa(titulo.match(semComentarios).captured(1));
}

} // namespace

QString TextoDaResposta(const http::Response& resposta)
{
    const QByteArray bytes = QByteArray::fromStdString(resposta.body);
    if (const std::optional<std::string> charset = resposta.charset()) {
        QStringDecoder decodificador(charset->c_str());
        if (decodificador.isValid())
            return decodificador.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString TextoLegivel(const QString& texto)
{
    QString legivel = pareceHtml(texto) ? textoDoHtml(texto) : texto;
    if (legivel.size() <= LimiteTextoLegivel)
        return legivel;
    qsizetype corte = LimiteTextoLegivel;
    // A cut between the two halves of a surrogate pair would leave a broken character, so the cut
    // moves from 300 to 299.
    if (legivel.at(corte - 1).isHighSurrogate())
        --corte;
    legivel.truncate(corte);
    return legivel.trimmed() + QStringLiteral("…");
}

QString TextoDeStatus(int status, const QString& corpo)
{
    const QString legivel = TextoLegivel(corpo).trimmed();
    // The body is inserted last, so a "%1" inside it stays as it is.
    return legivel.isEmpty() ? QString::number(status) : QStringLiteral("%1 : %2").arg(status).arg(legivel);
}
