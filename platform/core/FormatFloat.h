#pragma once

#include <QString>

namespace core {

// Display formatting with a classic pattern, using formatSettings() separators.
//   0  a digit always shown          #  a digit shown only if significant
//   .  the decimal point (first one) ,  anywhere: group thousands
//   E+ E- e+ e-  scientific notation, the zeros after it giving the exponent's digits
//   '...' "..."  quoted text; any other character is printed as it is
// Up to three sections separated by ';': positive;negative;zero. The negative
// section prints no minus sign of its own; an empty or missing section falls back to
// the first. The zero section is chosen when the value rounds to zero. Values are
// taken with 15 significant digits and rounded half away from zero. An empty
// pattern, or a fixed pattern for a magnitude of 1E18 or more, gives floatToStr.
QString formatFloat(const QString& pattern, double value);

} // namespace core
