/*
 * Holds the shared format settings and translates date and time patterns into Qt's format
 * language. toQtDateFormat starts translate, which reads the pattern from left to right, writes a
 * Qt field for each run of a known letter and gathers the rest in a LiteralBuffer that is flushed
 * before the next field. Letters that stand for a whole setting go back into translate through
 * expand, which limits the nesting.
 */
#include "core/FormatSettings.h"

#include <algorithm>

namespace core {

// The one instance is created at the first call and handed out by reference, so a change made
// through it reaches later conversions.
FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

namespace {

bool isQtSafeRaw(QChar c)
{
    return !c.isLetter() && c != u'\'';
}

// Literal text for a Qt pattern; kept raw when Qt would not read it as a field.
class LiteralBuffer {
public:
    void add(QChar c) { m_text += c; }
    void add(const QString& s) { m_text += s; }

    void flushInto(QString& out)
    {
        if (m_text.isEmpty())
            return;
        if (std::all_of(m_text.cbegin(), m_text.cend(), isQtSafeRaw)) {
            out += m_text;
        } else {
            QString quoted = m_text;
            // Qt reads a doubled apostrophe as one literal apostrophe. For the same reason
            // neighbouring literals are merged before quoting: 'a' directly followed by 'b' would
            // print an apostrophe between them.
            quoted.replace(u'\'', QStringLiteral("''"));
            out += u'\'' + quoted + u'\'';
        }
        m_text.clear();
    }

private:
    QString m_text;
};

bool startsWithCI(const QString& s, qsizetype at, QLatin1StringView word)
{
    return QStringView(s).mid(at).startsWith(word, Qt::CaseInsensitive);
}

// The whole pattern is searched beforehand because the marker usually follows the hours, which by
// then must already be written as 'h' or 'H'. Quoted text is skipped, so a quoted "am/pm" does not
// count.
bool usesTwelveHourClock(const QString& p)
{
    QChar quote;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (startsWithCI(p, i, QLatin1StringView("am/pm")) || startsWithCI(p, i, QLatin1StringView("a/p"))
                   || startsWithCI(p, i, QLatin1StringView("ampm"))) {
            return true;
        }
    }
    return false;
}

QString translate(const QString& p, int depth);

// The outer pattern has depth 0, so three nested levels are translated and a fourth yields empty
// text.
QString expand(const QString& pattern, int depth)
{
    // A pattern naming itself ("ddddd" inside the short date) must not loop.
    return depth < 3 ? translate(pattern, depth + 1) : QString();
}

QString translate(const QString& p, int depth)
{
    const FormatSettings& fs = formatSettings();
    const bool twelveHour = usesTwelveHourClock(p);
    QString out;
    LiteralBuffer literal;
    QChar lastToken;
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i);
        if (c == u'"' || c == u'\'') {
            qsizetype end = p.indexOf(c, i + 1);
            if (end < 0)
                end = p.size();
            literal.add(p.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (!c.isLetter()) {
            literal.add(c);
            ++i;
            continue;
        }
        const QChar lower = c.toLower();
        if (lower == u'a') {
            const bool upper = c.isUpper();
            if (startsWithCI(p, i, QLatin1StringView("am/pm"))) {
                literal.flushInto(out);
                out += upper ? QStringLiteral("AP") : QStringLiteral("ap");
                i += 5;
                continue;
            }
            if (startsWithCI(p, i, QLatin1StringView("a/p"))) {
                literal.flushInto(out);
                out += upper ? QStringLiteral("A") : QStringLiteral("a");
                i += 3;
                continue;
            }
            if (startsWithCI(p, i, QLatin1StringView("ampm"))) {
                literal.flushInto(out);
                out += QStringLiteral("AP");
                i += 4;
                continue;
            }
        }
        qsizetype count = 1;
        while (i + count < p.size() && p.at(i + count).toLower() == lower)
            ++count;
        QString token;
        switch (lower.unicode()) {
        case u'd':
            token = count >= 5 ? expand(fs.shortDateFormat, depth) : QString(count, u'd');
            break;
        case u'm':
            // An 'm' whose last field before it was the hours means minutes, otherwise the month:
            // "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy HH:mm". Literals leave lastToken alone, so
            // the ':' in between does not matter.
            if (lastToken == u'h') {
                token = count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
                lastToken = u'n';
            } else {
                token = QString(std::min<qsizetype>(count, 4), u'M');
                lastToken = u'm';
            }
            break;
        case u'n':
            // Qt has no 'n' field; its minutes are the lower-case 'm', and its months the
            // upper-case one.
            token = count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            break;
        case u'y':
            token = count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
            // In Qt 'H' counts from 0 to 23, while 'h' counts from 1 to 12 when the format has an
            // AM/PM field.
            token = QString(std::min<qsizetype>(count, 2), twelveHour ? u'h' : u'H');
            break;
        case u's':
            token = count == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            break;
        case u'z':
            token = count < 3 ? QStringLiteral("z") : QStringLiteral("zzz");
            break;
        case u'c':
            token = expand(fs.shortDateFormat, depth) + u' ' + expand(fs.longTimeFormat, depth);
            break;
        case u't':
            token = expand(count == 1 ? fs.shortTimeFormat : fs.longTimeFormat, depth);
            break;
        default:
            // A letter without a meaning here is plain text; the buffer will quote it so that Qt
            // does not take it for a field.
            literal.add(p.mid(i, count));
            i += count;
            continue;
        }
        if (lower != u'm')
            lastToken = lower;
        literal.flushInto(out);
        out += token;
        i += count;
    }
    literal.flushInto(out);
    return out;
}

} // namespace

QString toQtDateFormat(const QString& pattern)
{
    return translate(pattern, 0);
}

} // namespace core
