#pragma once

#include <QChar>
#include <QString>

namespace core {

// Process-wide number and date settings (pt-BR). Date and time patterns use the
// Pattern letters: d day, m month, y year, h hour, n minute, s second, z msec;
// "m" right after "h"/"hh" means minutes.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString shortTimeFormat = QStringLiteral("hh:nn");
};

// The one process instance; every conversion without an explicit format reads it.
// Used on the user-interface thread only.
FormatSettings& formatSettings();

// Translates a classic date/time pattern into a QDate/QDateTime::toString pattern:
// "dd/mm/yyyy" -> "dd/MM/yyyy", "hh:nn:ss" -> "HH:mm:ss". Unknown letters and quoted
// text become quoted literals; "ddddd"/"c"/"t"/"tt" expand to the settings' patterns.
QString toQtDateFormat(const QString& pattern);

} // namespace core
