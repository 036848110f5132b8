/*
 * Tests how a webhook's reply becomes text a user can read. TextoDaResposta turns the bytes into a
 * string by the charset of the Content-Type header, TextoLegivel strips markup and limits the
 * length, and TextoDeStatus puts the HTTP status before the readable text.
 */
#include "integration/TextoResposta.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

namespace {

TEST(TextoResposta, ReplyIsDecodedByItsDeclaredCharset)
{
    struct Case {
        const char* contentType; // nullptr: none
        std::string body;
        QString text;
    };
    const QString recusado = QStringLiteral("situação inválida");
    // The windows-1252 case has its charset in quotes and uses bytes 0x93 and 0x94, which are
    // curly quotes there but control characters in ISO-8859-1. With no header, no charset or an
    // unknown one, the bytes are read as UTF-8.
    const std::vector<Case> cases = {
        {"application/json; charset=ISO-8859-1", "situa\xe7\xe3o inv\xe1lida", recusado},
        {"text/plain; charset=\"windows-1252\"", "\x93ok\x94", QStringLiteral("“ok”")},
        {"application/json", recusado.toStdString(), recusado},
        {nullptr, recusado.toStdString(), recusado},
        {"application/json; charset=x-desconhecido", recusado.toStdString(), recusado},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType ? c.contentType : "<none>");
        http::Response response{200, c.body, {}};
        if (c.contentType)
            response.headers.push_back({"Content-Type", c.contentType});
        EXPECT_EQ(TextoDaResposta(response), c.text);
    }
}

TEST(TextoResposta, ReadableTextIsShortAndWithoutMarkup)
{
    const QString longo = QString(LimiteTextoLegivel, u'a');
    // This character takes two UTF-16 units. After LimiteTextoLegivel - 1 letters the text is one
    // unit too long, and a plain cut would keep half of the pair, so the whole character goes.
    const QString emoji = QStringLiteral("😀");
    struct Case {
        const char* name;
        QString text;
        QString readable;
    };
    // The title is used only when the page has no other text. Entities are decoded without being
    // taken for tags, so "&lt;" survives as "<". The ellipsis comes on top of the limit.
    const std::vector<Case> cases = {
        {"HTML page",
         QStringLiteral("<!DOCTYPE html>\n<html><head><title>T</title><style>p{}</style></head>"
                        "<body><script>x()</script><!-- c --><h1>Erro &amp; falha</h1>\n\n"
                        "<p>Tente&nbsp;de novo &#8212; &#x41;&lt;</p></body></html>"),
         QStringLiteral("Erro & falha Tente de novo — A<")},
        {"page with only a title", QStringLiteral("<html><head><title>504 Gateway Time-out</title></head></html>"),
         QStringLiteral("504 Gateway Time-out")},
        {"JSON is left as it is", QStringLiteral(R"({"message":"<b>x</b>"})"),
         QStringLiteral(R"({"message":"<b>x</b>"})")},
        {"at the limit", longo, longo},
        {"over the limit", longo + u'b', longo + QStringLiteral("…")},
        {"cut before half a character", QString(LimiteTextoLegivel - 1, u'a') + emoji,
         QString(LimiteTextoLegivel - 1, u'a') + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextoLegivel(c.text), c.readable);
    }
    // An empty body leaves the bare code, without the " : " separator.
    EXPECT_EQ(TextoDeStatus(500, QString()), QStringLiteral("500"));
    EXPECT_EQ(TextoDeStatus(502, QStringLiteral("<html><body> Bad Gateway </body></html>")),
              QStringLiteral("502 : Bad Gateway"));
}

} // namespace
