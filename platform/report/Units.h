#pragma once

namespace report {

// Report geometry is in millimetres. Screen-designed sizes (grid column
// widths, the classic report units) are pixels at 96 per inch.
constexpr double mmPerInch = 25.4;
constexpr double designDpi = 96.0;

constexpr double pxToMm(double px)
{
    return px * mmPerInch / designDpi;
}

constexpr double mmToPx(double mm, double dpi)
{
    return mm * dpi / mmPerInch;
}

} // namespace report
