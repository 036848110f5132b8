#pragma once

#include "http/Response.h"

#include <QString>

// The reply's body as text, decoded by the charset its Content-Type declares;
// UTF-8 when it declares none or one that is not known.
QString TextoDaResposta(const http::Response& resposta);

// At most this many characters of a reply reach the user.
constexpr qsizetype LimiteTextoLegivel = 300;

// A reply text as the user can read it in a message: an HTML page reduced to
// its text (head, scripts, styles and tags dropped, entities decoded, blanks
// collapsed), cut to LimiteTextoLegivel characters with "…" when longer.
QString TextoLegivel(const QString& texto);

// "<status> : <readable body>", or the status alone when the body is empty.
QString TextoDeStatus(int status, const QString& corpo);
