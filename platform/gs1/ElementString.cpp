/*
 * Collects pairs of application identifier and data, then renders them in the order they were
 * added. The add methods return the object so that calls can be chained; the three renderings
 * leave the list unchanged.
 */
#include "gs1/ElementString.h"

#include <cmath>

namespace gs1 {

ElementString& ElementString::add(const QString& ai, const QString& data)
{
    m_elements.push_back({ai, data});
    return *this;
}

ElementString& ElementString::addDate(const QString& ai, const QDate& date)
{
    return add(ai, date.toString(QStringLiteral("yyMMdd")));
}

ElementString& ElementString::addNetKg(double kg)
{
    // Takes the most decimals that still fit six digits: 12.5 becomes 3103 with 012500, while
    // 1234.5 overflows at three decimals and becomes 3102 with 123450. A weight that fits at no
    // scale, such as 1000000, adds nothing.
    for (int decimals = 3; decimals >= 0; --decimals) {
        const double scaled = std::round(kg * std::pow(10.0, decimals));
        if (scaled < 1e6 && scaled >= 0)
            return add(QStringLiteral("310%1").arg(decimals),
                       QString::number(static_cast<qint64>(scaled)).rightJustified(6, QLatin1Char('0')));
    }
    return *this;
}

bool ElementString::predefinedLength(const QString& ai)
{
    static const char* const prefixes[] = {"00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
                                           "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};
    for (const char* p : prefixes)
        if (ai.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QString ElementString::bracketed() const
{
    QString out;
    for (const Element& e : m_elements)
        out += QLatin1Char('[') + e.ai + QLatin1Char(']') + e.data;
    return out;
}

QString ElementString::scanned() const
{
    QString out;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        out += m_elements[i].ai + m_elements[i].data;
        // A reader can't tell where a variable-length element ends, so a separator follows it
        // unless it is the last one.
        if (i + 1 < m_elements.size() && !predefinedLength(m_elements[i].ai))
            out += GroupSeparator;
    }
    return out;
}

QString ElementString::humanReadable() const
{
    QString out;
    for (const Element& e : m_elements)
        out += QLatin1Char('(') + e.ai + QLatin1Char(')') + e.data;
    return out;
}

} // namespace gs1
