/*
 * Turns a scanned GS1 string into a Label in one pass from left to right. parse() skips the
 * symbology identifier and leading separators; then, for each field, findAi() picks the rule, the
 * rule decides where the data ends, and apply() checks the value and stores it. The first problem
 * ends the pass with a message, and the partly filled label is dropped.
 */
#include "gs1/Parser.h"

#include "gs1/CheckDigit.h"

#include <QStringList>

#include <cmath>

namespace gs1 {
namespace {

// Selects the branch of apply(). Date serves four AIs, told apart there by their second digit;
// Text fields have no member of their own in Label and are kept only in its elements.
enum class Kind { Sscc, Gtin, ContentGtin, Lot, Serial, Date, NetKg, NetLb, GrossKg, VariableCount, Count, Text };

// For a fixed rule parse() reads only maxLength and demands digits, whatever numeric says;
// minLength and numeric count only for fields that end at a separator.
struct AiRule {
    const char* ai;
    int minLength;
    int maxLength;
    bool numeric;
    // Predefined length: no separator follows.
    bool fixed;
    Kind kind;
};

// Keyed by the AI's digits; a "n" AI (310n ...) is matched on its first three.
const AiRule Rules[] = {
    {"00", 18, 18, true, true, Kind::Sscc},         {"01", 14, 14, true, true, Kind::Gtin},
    {"02", 14, 14, true, true, Kind::ContentGtin},  {"10", 1, 20, false, false, Kind::Lot},
    {"11", 6, 6, true, true, Kind::Date},           {"13", 6, 6, true, true, Kind::Date},
    {"15", 6, 6, true, true, Kind::Date},           {"17", 6, 6, true, true, Kind::Date},
    {"21", 1, 20, false, false, Kind::Serial},      {"251", 1, 30, false, false, Kind::Text},
    {"30", 1, 8, true, false, Kind::VariableCount}, {"310", 6, 6, true, true, Kind::NetKg},
    {"320", 6, 6, true, true, Kind::NetLb},         {"330", 6, 6, true, true, Kind::GrossKg},
    {"37", 1, 8, true, false, Kind::Count},         {"422", 3, 3, true, false, Kind::Text},
    {"7030", 4, 30, false, false, Kind::Text},
};

const QStringList Symbologies{QStringLiteral("]C1"), QStringLiteral("]e0"), QStringLiteral("]d2"),
                              QStringLiteral("]Q3")};

// Accepts ASCII digits only, whereas QChar::isDigit() would also pass the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The rule of the AI at pos, and the AI's own text (with n for 310n ...).
const AiRule* findAi(const QString& s, qsizetype pos, QString& ai)
{
    // No key in the table is a prefix of another, so the first match is the only one. A new key
    // that breaks this would make the order of the table matter.
    for (const AiRule& rule : Rules) {
        const QLatin1StringView key(rule.ai);
        if (QStringView(s).mid(pos).startsWith(key)) {
            const bool decimals = key == QLatin1String("310") || key == QLatin1String("320")
                || key == QLatin1String("330");
            // The fourth digit belongs to the AI, so "3103" comes back whole and the data starts
            // after it. Without that digit the AI counts as unknown.
            if (decimals) {
                if (pos + 3 >= s.size() || !isDigit(s[pos + 3]))
                    return nullptr;
                ai = s.mid(pos, 4);
            } else {
                ai = key;
            }
            return &rule;
        }
    }
    return nullptr;
}

// YYMMDD with the century within 49 years back and 50 forward of today; day
// 00 is the month's last day.
std::optional<QDate> date(const QString& yymmdd, const QDate& today)
{
    const int yy = yymmdd.left(2).toInt();
    const int month = yymmdd.mid(2, 2).toInt();
    const int day = yymmdd.mid(4, 2).toInt();
    // With today in 2025, 75 gives 2075, 50 years ahead, and stays; 76 gives 2076, 51 ahead, and
    // becomes 1976.
    int year = today.year() / 100 * 100 + yy;
    if (year - today.year() > 50)
        year -= 100;
    else if (year - today.year() < -49)
        year += 100;
    if (month < 1 || month > 12)
        return std::nullopt;
    // Stepping back from the first of the next month copes with leap years: 240200 gives 29
    // February 2024. The month was checked above, so the starting date is valid.
    if (day == 0)
        return QDate(year, month, 1).addMonths(1).addDays(-1);
    const QDate d(year, month, day);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString refuse(const QString& ai, const QString& why)
{
    return QStringLiteral("AI (%1): %2").arg(ai, why);
}

// Puts one element's value into the label; an error text when it is not valid.
QString apply(Label& label, const AiRule& rule, const QString& ai, const QString& data, const QDate& today)
{
    switch (rule.kind) {
    case Kind::Sscc:
    case Kind::Gtin:
    case Kind::ContentGtin:
        if (!hasValidCheckDigit(data))
            return refuse(ai,
                          QStringLiteral("dígito verificador inválido (esperado %1).")
                              .arg(checkDigit(QStringView(data).first(data.size() - 1))));
        (rule.kind == Kind::Sscc ? label.sscc : rule.kind == Kind::Gtin ? label.gtin : label.contentGtin) = data;
        return {};
    case Kind::Lot:
        label.lot = data;
        return {};
    case Kind::Serial:
        label.serial = data;
        return {};
    case Kind::Date: {
        const std::optional<QDate> d = date(data, today);
        if (!d)
            return refuse(ai, QStringLiteral("data inválida \"%1\" (AAMMDD).").arg(data));
        // The AIs are 11, 13, 15 and 17, so the second digit picks the field. Any other digit
        // would land in expiry, so a further date AI needs its own branch here.
        const QChar k = ai[1];
        (k == QLatin1Char('1')       ? label.production
             : k == QLatin1Char('3') ? label.packaging
             : k == QLatin1Char('5') ? label.bestBefore
                                     : label.expiry) = d;
        return {};
    }
    case Kind::NetKg:
    case Kind::NetLb:
    case Kind::GrossKg: {
        // The last digit of the AI is the number of decimals: 3103 with 013600 gives 13600 / 1000
        // = 13.6.
        const int decimals = ai[3].unicode() - '0';
        if (decimals > 5)
            return refuse(ai, QStringLiteral("número de casas decimais inválido."));
        const double value = data.toLongLong() / std::pow(10.0, decimals);
        (rule.kind == Kind::NetKg ? label.netKg : rule.kind == Kind::NetLb ? label.netLb : label.grossKg) = value;
        return {};
    }
    case Kind::VariableCount:
        label.variableCount = data.toLongLong();
        return {};
    case Kind::Count:
        label.count = data.toLongLong();
        return {};
    case Kind::Text:
        // Indexing the first three characters relies on the rule's minimum length of 4, which
        // parse() has already enforced.
        if (ai == QLatin1String("7030") && !(isDigit(data[0]) && isDigit(data[1]) && isDigit(data[2])))
            return refuse(ai, QStringLiteral("o número de aprovação começa pelo código do país (3 dígitos)."));
        return {};
    }
    return {};
}

} // namespace

QString Label::value(const QString& ai) const
{
    for (const Element& e : elements)
        if (e.ai == ai)
            return e.data;
    // This is a null string, which parse() takes to mean that the AI has not occurred yet.
    return {};
}

bool isPlainNumber(const QString& scan)
{
    if (scan.isEmpty() || scan.size() > 18)
        return false;
    for (const QChar c : scan)
        if (!isDigit(c))
            return false;
    return true;
}

ParseResult parse(const QString& scan, const QDate& today)
{
    ParseResult result;
    Label label;
    label.raw = scan;
    qsizetype pos = 0;
    if (scan.startsWith(QLatin1Char(']'))) {
        label.symbology = scan.left(3);
        if (!Symbologies.contains(label.symbology)) {
            result.error = QStringLiteral("Identificador de simbologia não suportado: \"%1\".").arg(label.symbology);
            return result;
        }
        pos = 3;
    }
    // An FNC1 in first position sent as GS is no separator of anything.
    while (pos < scan.size() && scan[pos] == GroupSeparator)
        ++pos;
    if (pos >= scan.size()) {
        result.error = QStringLiteral("Leitura vazia.");
        return result;
    }

    while (pos < scan.size()) {
        // A variable field leaves pos on the separator that ended it, and it is consumed here.
        // Doubled separators, or one after a fixed field, are skipped in the same way.
        if (scan[pos] == GroupSeparator) {
            ++pos;
            continue;
        }
        QString ai;
        const AiRule* rule = findAi(scan, pos, ai);
        if (!rule) {
            result.error = QStringLiteral("Identificador de aplicação desconhecido na posição %1: \"%2\".")
                               .arg(pos + 1)
                               .arg(scan.mid(pos, 4));
            return result;
        }
        const qsizetype start = pos + ai.size();
        QString data;
        if (rule->fixed) {
            data = scan.mid(start, rule->maxLength);
            // Counting the leading digits catches both a scan that is cut short and a foreign
            // character: a 01 field with a separator after 12 digits is refused as 12 read of 14.
            qsizetype digits = 0;
            while (digits < data.size() && isDigit(data[digits]))
                ++digits;
            if (digits < rule->maxLength) {
                result.error =
                    refuse(ai, QStringLiteral("esperados %1 dígitos, lidos %2.").arg(rule->maxLength).arg(digits));
                return result;
            }
            pos = start + rule->maxLength;
        } else {
            // Only a separator or the end of the scan closes this field, so a missing separator
            // makes the following AI part of the data.
            qsizetype end = scan.indexOf(GroupSeparator, start);
            if (end < 0)
                end = scan.size();
            data = scan.mid(start, end - start);
            pos = end;
            if (data.isEmpty()) {
                result.error = refuse(ai, QStringLiteral("sem dados."));
                return result;
            }
            if (data.size() > rule->maxLength || data.size() < rule->minLength) {
                result.error = rule->minLength == rule->maxLength
                    ? refuse(ai,
                             QStringLiteral("esperados %1 dígitos, lidos %2.").arg(rule->maxLength).arg(data.size()))
                    : refuse(
                        ai, QStringLiteral("no máximo %1 caracteres, lidos %2.").arg(rule->maxLength).arg(data.size()));
                return result;
            }
            for (const QChar c : data) {
                const bool ok = rule->numeric ? isDigit(c) : (c.unicode() >= 33 && c.unicode() <= 126);
                if (!ok) {
                    result.error = refuse(ai, QStringLiteral("caractere inválido \"%1\".").arg(c));
                    return result;
                }
            }
        }
        // This has to come before push_back(), or the field would find itself. Stored data is
        // never empty, so a null result can only mean that the AI is new.
        if (!label.value(ai).isNull()) {
            result.error = QStringLiteral("AI (%1) repetido na etiqueta.").arg(ai);
            return result;
        }
        label.elements.push_back({ai, data});
        if (const QString erro = apply(label, *rule, ai, data, today); !erro.isEmpty()) {
            result.error = erro;
            return result;
        }
    }
    // The label is handed over only after every field has passed, which keeps label and error from
    // both being set.
    result.label = std::move(label);
    return result;
}

} // namespace gs1
