/*
 * Converts numbers, dates and times to display text and back, using the separators and patterns in
 * formatSettings(). These are read during the call, so a changed setting affects the next
 * conversion. Numbers go out through Internal::toDecimal and come back through std::from_chars;
 * dates go out through toQtDateFormat and QLocale, and come back in the field order that dateOrder
 * derives from the same short date pattern. varToStr picks among the output functions by the
 * value's type. Bad input yields false, nullopt, an empty text or the default, while strToFloat
 * throws.
 */
#include "core/Convert.h"

#include "core/Decimal.h"
#include "core/FormatSettings.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace core {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allAsciiDigits(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isAsciiDigit);
}

// Month and day names of dates follow the pt-BR texts.
const QLocale& nameLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

struct DateOrder {
    QString fields; // "dmy" or any order of the three
    QChar separator = u'/';
};

// Takes the order of day, month and year from the first appearance of each letter, and the
// separator from the first unquoted non-letter after a field: "dd/mm/yyyy" gives "dmy" and '/'.
// Repeated letters and quoted text add nothing.
DateOrder dateOrder(const QString& pattern)
{
    DateOrder order;
    order.fields.clear();
    bool separatorSeen = false;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        const QChar lower = c.toLower();
        if (lower == u'd' || lower == u'm' || lower == u'y') {
            if (!order.fields.contains(lower))
                order.fields += lower;
        } else if (!c.isLetter() && !separatorSeen && !order.fields.isEmpty()) {
            order.separator = c;
            separatorSeen = true;
        }
    }
    // parseDate and completeTypedDate count on exactly three fields, so a pattern that lacks one
    // falls back to day, month, year.
    if (order.fields.size() != 3)
        order.fields = QStringLiteral("dmy");
    return order;
}

int fullYear(int twoDigits)
{
    // Two-digit years fall within 50 years of the current one.
    const int windowStart = QDate::currentDate().year() - 50;
    // With 2026 as the current year the window starts at 1976: 76 gives 1976, while 75 first gives
    // 1975, falls before the window and becomes 2075.
    int year = twoDigits + windowStart / 100 * 100;
    if (year < windowStart)
        year += 100;
    return year;
}

std::optional<QDate> parseDate(QStringView text)
{
    const DateOrder order = dateOrder(formatSettings().shortDateFormat);
    const QList<QStringView> parts = text.split(order.separator);
    if (parts.size() != 3)
        return std::nullopt;
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts.at(i);
        if (!allAsciiDigits(part))
            return std::nullopt;
        const int n = part.toInt();
        switch (order.fields.at(i).unicode()) {
        case u'd':
            if (part.size() > 2)
                return std::nullopt;
            day = n;
            break;
        case u'm':
            if (part.size() > 2)
                return std::nullopt;
            month = n;
            break;
        // What is neither day nor month is the year, since dateOrder yields just these three
        // letters. A year of one or three digits is refused, not guessed at.
        default:
            if (part.size() == 2)
                year = fullYear(n);
            else if (part.size() == 4)
                year = n;
            else
                return std::nullopt;
        }
    }
    // QDate knows month lengths and leap years, so 31/2 is refused here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(QStringView text)
{
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // Seconds left out stay 0. QTime checks the ranges below, so 24:00 is refused.
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!allAsciiDigits(parts.at(i)) || parts.at(i).size() > 2)
            return std::nullopt;
        values[i] = parts.at(i).toInt();
    }
    const QTime time(values[0], values[1], values[2]);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString floatToStr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Internal::Decimal d = Internal::toDecimal(v, 15);
    if (d.isZero())
        return QStringLiteral("0");

    const QChar sep = formatSettings().decimalSeparator;
    const QString digits = QString::fromLatin1(d.digits);
    QString out;
    if (d.negative)
        out += u'-';
    // The digits stand for 0.d1d2... x 10^exponent, so 1E15 has exponent 16 and is already
    // scientific, while 0.0001 has exponent -3 and is still written out.
    if (d.exponent > 15 || d.exponent < -3) {
        out += digits.at(0);
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        // One less than the stored exponent, because one digit moves in front of the separator:
        // 1.5E20 is held as "15" with exponent 21.
        out += u'E' + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += u'0' + QString(sep) + QString(-d.exponent, u'0') + digits;
    } else {
        // Trailing zeros are not stored, so 1200 is "12" with exponent 4 and has to be padded back
        // to four digits.
        out += digits.left(d.exponent).leftJustified(d.exponent, u'0');
        if (digits.size() > d.exponent)
            out += sep + digits.mid(d.exponent);
    }
    return out;
}

// Checks the syntax itself while copying the number into plain, then lets from_chars compute the
// value. out is written on success alone, so a caller's preset survives a failure.
bool tryStrToFloat(const QString& s, double& out)
{
    const QString t = s.trimmed();
    const QChar sep = formatSettings().decimalSeparator;
    std::string plain; // the same number in the C form from_chars reads
    qsizetype i = 0;
    auto digitsInto = [&] {
        const qsizetype start = i;
        while (i < t.size() && isAsciiDigit(t.at(i)))
            plain += static_cast<char>(t.at(i++).unicode());
        return i - start;
    };
    // from_chars accepts a leading '-' but no '+', so a plus is skipped without being copied.
    if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) {
        if (t.at(i) == u'-')
            plain += '-';
        ++i;
    }
    qsizetype mantissaDigits = digitsInto();
    if (i < t.size() && t.at(i) == sep) {
        plain += '.';
        ++i;
        mantissaDigits += digitsInto();
    }
    // Digits on one side of the separator are enough: with a decimal comma, ",5" and "5," pass and
    // a lone "," does not.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t.at(i) == u'e' || t.at(i) == u'E')) {
        plain += 'e';
        ++i;
        if (i < t.size() && (t.at(i) == u'+' || t.at(i) == u'-')) {
            if (t.at(i) == u'-')
                plain += '-';
            ++i;
        }
        if (digitsInto() == 0)
            return false;
    }
    // Anything left over, such as a second decimal separator or a unit, makes the whole text
    // invalid.
    if (i != t.size())
        return false;
    double value = 0;
    const char* end = plain.data() + plain.size();
    const auto [ptr, ec] = std::from_chars(plain.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return false;
    out = value;
    return true;
}

double strToFloat(const QString& s)
{
    double value = 0;
    if (!tryStrToFloat(s, value))
        throw ConvertError(QStringLiteral("'%1' não é um número válido").arg(s).toStdString());
    return value;
}

int strToIntDef(const QString& s, int def)
{
    const QString t = s.trimmed();
    QStringView digits(t);
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
        digits = digits.mid(1);
    if (!allAsciiDigits(digits))
        return def;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // Parsing in 64 bits first lets a value such as 3000000000 be recognised as too large for an
    // int and answered with def.
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(n);
}

QString dateToStr(const QDate& d)
{
    if (!d.isValid())
        return {};
    return nameLocale().toString(d, toQtDateFormat(formatSettings().shortDateFormat));
}

QString timeToStr(const QTime& t)
{
    if (!t.isValid())
        return {};
    return nameLocale().toString(t, toQtDateFormat(formatSettings().longTimeFormat));
}

QString dateTimeToStr(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    QString out = dateToStr(dt.date());
    if (dt.time() != QTime(0, 0))
        out += u' ' + timeToStr(dt.time());
    return out;
}

QString completeTypedDate(const QString& s)
{
    const QString t = s.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    QString date = blank < 0 ? t : t.left(blank);
    const QString rest = blank < 0 ? QString() : t.mid(blank);
    const DateOrder order = dateOrder(formatSettings().shortDateFormat);
    // Eight digits hold a four-digit year, six a two-digit one. The fields are cut in the
    // pattern's order: "20200131" under "yyyy-mm-dd" becomes "2020-01-31". Whether the result is a
    // real date is left to strToDateTime.
    if (allAsciiDigits(date) && (date.size() == 8 || date.size() == 6)) {
        const int yearDigits = date.size() - 4;
        QStringList parts;
        qsizetype at = 0;
        for (const QChar f : order.fields) {
            const int width = f == u'y' ? yearDigits : 2;
            parts << date.mid(at, width);
            at += width;
        }
        date = parts.join(order.separator);
    } else {
        for (const QChar other : {u'.', u'-', u'/'})
            date.replace(other, order.separator);
    }
    return date + rest;
}

std::optional<QDateTime> strToDateTime(const QString& s)
{
    const QString t = s.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    const QStringView datePart = blank < 0 ? QStringView(t) : QStringView(t).left(blank);
    const QStringView timePart = blank < 0 ? QStringView() : QStringView(t).mid(blank + 1).trimmed();
    const std::optional<QDate> date = parseDate(datePart);
    if (!date)
        return std::nullopt;
    // A date without a time means midnight, which dateTimeToStr in turn prints as the date alone.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const std::optional<QTime> parsed = parseTime(timePart);
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    const QDateTime dt(*date, time);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

QString varToStr(const QVariant& v)
{
    // Nulls are sorted out first because a null of a number or bool type would otherwise print as
    // 0 or False.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatToStr(v.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    // Unsigned types have their own conversion, so values above the signed 64-bit range do not
    // turn negative.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QString::number(v.toULongLong());
    case QMetaType::QDate:
        return dateToStr(v.toDate());
    case QMetaType::QDateTime:
        return dateTimeToStr(v.toDateTime());
    case QMetaType::QTime:
        return timeToStr(v.toTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

} // namespace core
