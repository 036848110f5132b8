#pragma once

#include "gs1/Label.h"

#include <vector>

namespace gs1 {

// Element strings to print on a label: built in order, written either in
// the bracketed form barcode encoders take ("[01]178...[3103]013600") or as a
// scanner types the encoded symbol (no symbology identifier, GS after every
// field whose length is not predefined, except the last).
class ElementString {
public:
    ElementString& add(const QString& ai, const QString& data);
    // A date as YYMMDD.
    ElementString& addDate(const QString& ai, const QDate& date);
    // A net weight in kg as 310n with as many decimals (up to 3) as fit in six digits.
    ElementString& addNetKg(double kg);

    const std::vector<Element>& elements() const { return m_elements; }
    QString bracketed() const;
    QString scanned() const;
    // The human-readable line: "(01)17891234567892(3103)013600...".
    QString humanReadable() const;

    // Whether a field of this AI has a length predefined by its first two
    // digits, so that no separator follows it.
    static bool predefinedLength(const QString& ai);

private:
    std::vector<Element> m_elements;
};

} // namespace gs1
