/*
 * Rewrites named parameters as positional ones in a single pass from left to right. At each
 * position the loop either copies a whole quoted run or comment, replaces a name, or copies one
 * character. The helpers find where such a run ends, and a run that is never closed extends to the
 * end of the text.
 */
#include "db/ParamParser.h"

namespace db {
namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Index just past a quoted run that starts at i (the opening quote).
qsizetype skipQuoted(const QString& s, qsizetype i, QChar quote, bool backslashEscapes)
{
    const qsizetype n = s.size();
    for (++i; i < n; ++i) {
        if (backslashEscapes && s[i] == u'\\') {
            ++i;
            continue;
        }
        if (s[i] == quote) {
            // In 'a''b' the two inner quotes are one literal quote, so the run goes on to the last
            // one.
            if (i + 1 < n && s[i + 1] == quote) {
                ++i; // doubled quote
                continue;
            }
            return i + 1;
        }
    }
    return n;
}

// "$tag$" at i, or an empty string when i does not open a dollar quote.
QString dollarTag(const QString& s, qsizetype i)
{
    qsizetype j = i + 1;
    if (j < s.size() && s[j].isDigit())
        return {}; // $1 is a positional parameter
    while (j < s.size() && isNameChar(s[j]))
        ++j;
    if (j < s.size() && s[j] == u'$')
        return s.mid(i, j - i + 1);
    return {};
}

} // namespace

CompiledSql compileNamedParams(const QString& sql)
{
    CompiledSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Staying equal to i means that no run starts here, and the character is copied alone.
        qsizetype end = i;
        if (c == u'\'') {
            // The E must stand alone to switch on backslash escapes: in type'x' the e follows a p,
            // so the backslash stays an ordinary character.
            const bool escapes = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                && (i < 2 || !isNameChar(sql[i - 2]));
            end = skipQuoted(sql, i, u'\'', escapes);
        } else if (c == u'"') {
            end = skipQuoted(sql, i, u'"', false);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            end = sql.indexOf(u'\n', i);
            if (end < 0)
                end = n;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == u'$') {
            const QString tag = dollarTag(sql, i);
            if (!tag.isEmpty()) {
                end = sql.indexOf(tag, i + tag.size());
                end = end < 0 ? n : end + tag.size();
            }
        } else if (c == u':') {
            // Both characters are consumed together; otherwise the second colon of "a::int" would
            // start a parameter called int.
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) {
                out.text += sql.mid(i, 2);
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            if (j > i + 1 && !(i > 0 && sql[i - 1] == u':')) {
                const QString name = sql.mid(i + 1, j - i - 1);
                qsizetype index = -1;
                for (qsizetype k = 0; k < out.names.size(); ++k) {
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    out.names.append(name);
                    index = out.names.size() - 1;
                }
                // With ":id, :x, :ID" the text becomes "$1, $2, $1" and names holds id and x. The
                // number is the position in names plus one.
                out.text += u'$' + QString::number(index + 1);
                i = j;
                continue;
            }
        }
        if (end > i) {
            out.text += sql.mid(i, end - i);
            i = end;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

} // namespace db
