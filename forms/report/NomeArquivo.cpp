/*
 * Swaps or adds a file suffix, ignoring case.
 */
#include "forms/report/NomeArquivo.h"

#include <QFileInfo>

QString comExtensao(const QString& path, const QString& ext)
{
    const QString sufixo = QFileInfo(path).suffix();
    if (sufixo.compare(ext, Qt::CaseInsensitive) == 0)
        return path;
    for (const QString& outro : {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("pdf")})
        if (sufixo.compare(outro, Qt::CaseInsensitive) == 0)
            return path.left(path.size() - sufixo.size()) + ext;
    // Unknown suffixes stay: "vendas.2024" with "pdf" becomes "vendas.2024.pdf", while
    // "vendas.XLS" becomes "vendas.pdf".
    return path + QLatin1Char('.') + ext;
}
