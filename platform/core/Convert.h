#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace core {

// A text that is not the number or date it should be.
class ConvertError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// All conversions read formatSettings().

// 15 significant digits, trailing zeros dropped, the decimal separator only when
// needed: 2.5 -> "2,5", 12 -> "12", 0.1 + 0.2 -> "0,3". Scientific form ("1E20",
// "1,5E-7") from 1E15 on and below 0.0001.
QString floatToStr(double v);

// Sign, digits, one decimal separator, optional exponent ("1,5E3"); blanks around
// are ignored. No thousands separators. Throws ConvertError
// "'<s>' não é um número válido".
double strToFloat(const QString& s);
bool tryStrToFloat(const QString& s, double& out);

// A trimmed decimal integer that fits an int, else def.
int strToIntDef(const QString& s, int def);

// Short date format; "" for an invalid date.
QString dateToStr(const QDate& d);
// Short date, plus " " and the long time unless the time is exactly midnight.
QString dateTimeToStr(const QDateTime& dt);
// Long time format.
QString timeToStr(const QTime& t);

// A date in the short date format's order and separator ("31/1/2026", two-digit
// years within 50 years of today), optionally followed by a time "hh:nn" or
// "hh:nn:ss". Local time; nullopt for anything that is not a real date and time.
std::optional<QDateTime> strToDateTime(const QString& s);

// A date as people type it, in the short date format's order: digits only
// ("01012020", "010120") get the separators, "." and "-" become the format's
// separator; a time after a blank is kept. Anything else comes back trimmed,
// for strToDateTime to accept or refuse.
QString completeTypedDate(const QString& s);

// Text of a value: null (or invalid) -> ""; floating point -> floatToStr;
// integers -> decimal; QDate -> dateToStr; QDateTime -> dateTimeToStr;
// QTime -> timeToStr; bool -> "True"/"False"; QByteArray -> its bytes as Latin-1;
// text as it is; anything else -> QVariant::toString().
QString varToStr(const QVariant& v);

} // namespace core
