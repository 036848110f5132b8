#pragma once

// Independent readers of the files the module writes: poppler's pdftotext and
// pdfinfo for PDF, python3-openpyxl for .xlsx. Header-only; a reader that
// cannot run fails the test with its error output.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

inline QString runReader(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF laid out as on the page; pages are separated by form feeds.
inline QString pdfText(const QString& file)
{
    return runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

inline QStringList pdfPages(const QString& file)
{
    QStringList pages = pdfText(file).split(QChar(0x0c));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct PdfInfo {
    int pages = 0;
    double width = 0; // points
    double height = 0;
    QString title;
};

inline PdfInfo pdfInfo(const QString& file)
{
    PdfInfo info;
    const QString out = runReader(QStringLiteral("pdfinfo"), {file});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
    info.width = size.captured(1).toDouble();
    info.height = size.captured(2).toDouble();
    info.title = QRegularExpression(QStringLiteral("Title:\\s+(.*)\\n")).match(out).captured(1).trimmed();
    return info;
}

// Debian's own interpreter: the one python3-openpyxl is installed for.
// Every sheet of a workbook: {"sheets": [names], "rows": [[{"t": type, "v": text}, ...], ...]}
// for the first sheet; empty cells are {"t": "NoneType"}. Dates come as ISO text.
inline QJsonObject xlsxContents(const QString& file)
{
    static const char* script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        t = type(v).__name__
        cells.append({"t": t, "v": v.isoformat() if hasattr(v, "isoformat") else v})
    rows.append(cells)
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}))
)";
    const QString out =
        runReader(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

} // namespace testsupport
