/*
 * Formats a double by a pattern of placeholders. formatFloat splits the pattern into sections and
 * picks one by the sign, parse turns that section into a list of items with placeholder counts,
 * and render rounds the magnitude and walks the items to build the text. render sees no sign; it
 * reports whether the value rounded to zero. That report can send the value to another section, so
 * the choice is final only after the first rendering.
 */
#include "core/FormatFloat.h"

#include "core/Convert.h"
#include "core/Decimal.h"
#include "core/FormatSettings.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace core {

namespace {

using Internal::Decimal;

struct Item {
    enum Kind { Literal, Digit, Point, Exponent };
    Kind kind;
    QString text;           // Literal: the text; Exponent: the letter as written
    bool zero = false;      // Digit: '0' rather than '#'; Exponent: '+' (sign always shown)
    int exponentDigits = 0; // Exponent: minimum digits
};

struct Section {
    std::vector<Item> items;
    int intPlaces = 0; // placeholders before the point
    int decPlaces = 0; // placeholders after it
    int minInt = 0;    // integer digits always shown (from the first '0' on)
    int minDec = 0;    // decimals always shown (up to the last '0')
    bool grouping = false;
    bool hasPoint = false;
    bool scientific = false;
};

// Quotes stay in the section text because parse needs them; they are tracked here so that a ';'
// inside them does not split. A third unquoted ';' ends the reading. The list holds at least one
// section, possibly empty, so at(0) is valid for an empty pattern too.
QStringList splitSections(const QString& pattern)
{
    QStringList sections(1);
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            if (sections.size() == 3)
                break;
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// Literal characters gather in a buffer that becomes an item as soon as a placeholder, point or
// exponent follows, which keeps them in their place among the digits.
Section parse(const QString& s)
{
    Section sec;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            sec.items.push_back({Item::Literal, literal});
            literal.clear();
        }
    };
    int firstIntZero = -1;
    int lastDecZero = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype end = s.indexOf(c, i + 1);
            if (end < 0)
                end = s.size();
            literal += s.mid(i + 1, end - i - 1);
            i = end;
        } else if ((c == u'0' || c == u'#') && !sec.scientific) {
            flush();
            const bool zero = c == u'0';
            if (!sec.hasPoint) {
                if (zero && firstIntZero < 0)
                    firstIntZero = sec.intPlaces;
                ++sec.intPlaces;
            } else {
                if (zero)
                    lastDecZero = sec.decPlaces;
                ++sec.decPlaces;
            }
            sec.items.push_back({Item::Digit, {}, zero});
        } else if (c == u'.') {
            // Only the first point counts; later ones are dropped.
            if (!sec.hasPoint && !sec.scientific) {
                flush();
                sec.hasPoint = true;
                sec.items.push_back({Item::Point, {}});
            }
        } else if (c == u',') {
            // No item is stored, so the position of the comma has no effect.
            sec.grouping = true;
        } else if ((c == u'E' || c == u'e') && !sec.scientific && i + 1 < s.size()
                   && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-')) {
            flush();
            sec.scientific = true;
            Item exp{Item::Exponent, QString(c), s.at(i + 1) == u'+'};
            i += 2;
            while (i < s.size() && s.at(i) == u'0') {
                exp.exponentDigits = std::min(exp.exponentDigits + 1, 4);
                ++i;
            }
            // Steps back onto the last character read, as the for loop advances once more.
            --i;
            sec.items.push_back(exp);
        } else {
            literal += c;
        }
    }
    flush();
    // Places from the first '0' up to the point are filled even with leading zeros: "#,##0" has 4
    // places and its first '0' at index 3, which gives 1, while "0##" gives 3.
    sec.minInt = firstIntZero < 0 ? 0 : sec.intPlaces - firstIntZero;
    // "0.0#" has its last '0' at index 0, so one decimal is kept; with no '0' the starting -1
    // gives none.
    sec.minDec = lastDecZero + 1;
    return sec;
}

struct Rendered {
    QString text;
    bool zero = false; // the value rounded to zero
};

Rendered render(const Section& sec, double magnitude)
{
    const FormatSettings& fs = formatSettings();
    Decimal d = Internal::toDecimal(magnitude);
    int exponent10 = 0;
    if (sec.scientific) {
        const int mantissaInt = std::max(sec.intPlaces, 1);
        Internal::roundToSignificant(d, mantissaInt + sec.decPlaces);
        if (!d.isZero()) {
            // Taken after rounding, which can raise the exponent. 12345 under "0.00E+00" is now
            // "123" with exponent 5, so 4 is printed as the exponent and the mantissa becomes
            // 1.23; 9.999 rounds to 10 and prints exponent 1.
            exponent10 = d.exponent - mantissaInt;
            d.exponent = mantissaInt;
        }
    } else {
        Internal::roundToDecimals(d, sec.decPlaces);
    }

    QString intDigits;
    // Index -1 is the units digit. A value below 1 gives no digits here, so "#.00" shows 0.5
    // without a leading zero.
    for (int i = -d.exponent; i < 0; ++i)
        intDigits += QLatin1Char(d.digitAt(i));
    if (intDigits.size() < sec.minInt)
        intDigits.prepend(QString(sec.minInt - intDigits.size(), u'0'));
    QString decDigits;
    for (int i = 0; i < sec.decPlaces; ++i)
        decDigits += QLatin1Char(d.digitAt(i));
    qsizetype decShown = decDigits.size();
    // Drops zeros down to the last '0' placeholder: 1.5 under "0.0##" has the decimals "500" and
    // shows one of them.
    while (decShown > sec.minDec && decDigits.at(decShown - 1) == u'0')
        --decShown;

    const qsizetype width = intDigits.size();
    const bool grouping = sec.grouping && !sec.scientific && !fs.thousandSeparator.isNull();
    QString out;
    auto putIntDigit = [&](qsizetype pos) { // pos counted from the units digit
        out += intDigits.at(width - 1 - pos);
        if (grouping && pos > 0 && pos % 3 == 0)
            out += fs.thousandSeparator;
    };
    auto putAllIntDigits = [&] {
        for (qsizetype pos = width - 1; pos >= 0; --pos)
            putIntDigit(pos);
    };

    int intIndex = 0;
    int decIndex = 0;
    bool afterPoint = false;
    for (const Item& item : sec.items) {
        switch (item.kind) {
        case Item::Literal:
            out += item.text;
            break;
        case Item::Digit:
            if (!afterPoint) {
                // This placeholder's place counted from the units digit. Under "00-00", 12345
                // starts at place 3, puts the surplus 1 there first and comes out as "123-45".
                const qsizetype pos = sec.intPlaces - 1 - intIndex;
                if (intIndex == 0) {
                    // Digits beyond the placeholders go where the first one stands.
                    for (qsizetype extra = width - 1; extra > pos; --extra)
                        putIntDigit(extra);
                }
                if (pos < width)
                    putIntDigit(pos);
                ++intIndex;
            } else {
                if (decIndex < decShown)
                    out += decDigits.at(decIndex);
                ++decIndex;
            }
            break;
        case Item::Point:
            // Without integer placeholders the integer digits still have to appear, so 12.5 under
            // ".00" prints its 12 here, in front of the separator.
            if (sec.intPlaces == 0)
                putAllIntDigits();
            // With no decimals left the separator goes too: 3 under "#.##" is "3".
            if (decShown > 0)
                out += fs.decimalSeparator;
            afterPoint = true;
            break;
        case Item::Exponent: {
            if (sec.intPlaces == 0 && !sec.hasPoint)
                putAllIntDigits();
            out += item.text;
            if (exponent10 < 0)
                out += u'-';
            else if (item.zero)
                out += u'+';
            out += QString::number(std::abs(exponent10)).rightJustified(item.exponentDigits, u'0');
            break;
        }
        }
    }
    return {out, d.isZero()};
}

} // namespace

QString formatFloat(const QString& pattern, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    const QStringList sections = splitSections(pattern);
    const bool negative = value < 0;
    const int chosen = negative && sections.size() > 1 && !sections.at(1).isEmpty() ? 1 : 0;
    if (sections.at(chosen).isEmpty())
        return floatToStr(value);
    const Section sec = parse(sections.at(chosen));
    if (!sec.scientific && std::fabs(value) >= 1e18)
        return floatToStr(value);

    const Rendered r = render(sec, std::fabs(value));
    if (r.zero) {
        // A value that rounds to zero is neither negative nor printed as "-0".
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            return render(parse(sections.at(2)), 0.0).text;
        // -0.004 under "0.00;(0.00)" rounds to zero and is rendered again with the first section,
        // so no brackets appear.
        if (chosen == 1)
            return sections.at(0).isEmpty() ? floatToStr(0.0) : render(parse(sections.at(0)), 0.0).text;
        return r.text;
    }
    // The minus is added when the first section stands in for the negative one: -2.5 gives a minus
    // under "0.00" but just brackets under "0.00;(0.00)".
    return negative && chosen == 0 ? u'-' + r.text : r.text;
}

} // namespace core
