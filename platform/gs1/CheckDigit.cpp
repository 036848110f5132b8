/*
 * Computes and verifies GS1 check digits, and builds SSCC codes or takes them apart. checkDigit is
 * the base of the rest: its -1 also serves them as the test for empty or non-digit text.
 */
#include "gs1/CheckDigit.h"

namespace gs1 {

int checkDigit(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int sum = 0;
    int weight = 3;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        sum += (c.unicode() - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // For "629" the sum is 9*3 + 2*1 + 6*3 = 47, giving 3. The outer % 10 turns 10 into 0 when the
    // sum is already a multiple of 10.
    return (10 - sum % 10) % 10;
}

bool hasValidCheckDigit(QStringView digitsWithCheck)
{
    if (digitsWithCheck.size() < 2)
        return false;
    const int expected = checkDigit(digitsWithCheck.first(digitsWithCheck.size() - 1));
    const QChar last = digitsWithCheck.back();
    return expected >= 0 && last.unicode() - '0' == expected;
}

QString sscc(const QString& companyPrefix, qint64 serialReference, int extensionDigit)
{
    if (extensionDigit < 0 || extensionDigit > 9 || serialReference < 0 || checkDigit(companyPrefix) < 0)
        return {};
    const qsizetype width = 16 - companyPrefix.size();
    const QString reference = QString::number(serialReference).rightJustified(width, QLatin1Char('0'));
    // rightJustified pads but doesn't truncate, so a reference too long for the width shows up as
    // a size mismatch.
    if (width < 1 || reference.size() != width)
        return {};
    const QString body = QString::number(extensionDigit) + companyPrefix + reference;
    return body + QString::number(checkDigit(body));
}

qint64 ssccSerialReference(const QString& code, const QString& companyPrefix)
{
    if (code.size() != 18 || companyPrefix.isEmpty() || !hasValidCheckDigit(code)
        || QStringView(code).mid(1, companyPrefix.size()) != companyPrefix)
        return -1;
    bool ok = false;
    // Skips the extension digit and prefix and stops before the check digit; the padding zeros
    // vanish in the conversion.
    const qint64 reference = QStringView(code).mid(1 + companyPrefix.size(), 16 - companyPrefix.size()).toLongLong(&ok);
    return ok ? reference : -1;
}

} // namespace gs1
