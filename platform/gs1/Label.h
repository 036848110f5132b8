#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace gs1 {

// ASCII 29, the separator after a variable-length field (FNC1 in the data).
inline constexpr QChar GroupSeparator{0x1d};

// One element string of a label: the application identifier and its data.
struct Element {
    QString ai;
    QString data;
};

// A GS1 label as read: the raw scan kept byte for byte, the symbology
// identifier it began with (empty when the scanner sends none), its element
// strings in order, and the values a cold store reads off a box or pallet.
struct Label {
    QString raw;
    QString symbology;
    std::vector<Element> elements;

    std::optional<QString> sscc;         // 00, 18 digits
    std::optional<QString> gtin;         // 01, 14 digits
    std::optional<QString> contentGtin;  // 02, 14 digits
    std::optional<QString> lot;          // 10
    std::optional<QString> serial;       // 21 (the box number)
    std::optional<QDate> production;     // 11
    std::optional<QDate> packaging;      // 13
    std::optional<QDate> bestBefore;     // 15
    std::optional<QDate> expiry;         // 17
    std::optional<double> netKg;         // 310n
    std::optional<double> netLb;         // 320n
    std::optional<double> grossKg;       // 330n
    std::optional<qint64> variableCount; // 30
    std::optional<qint64> count;         // 37

    // The data of the first element with this AI, or an empty string.
    QString value(const QString& ai) const;
};

// What a scan turned into: a label, or the reason it was refused (Portuguese,
// for the operator), never both.
struct ParseResult {
    std::optional<Label> label;
    QString error;

    bool ok() const { return label.has_value(); }
};

} // namespace gs1
