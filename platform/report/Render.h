#pragma once

#include "report/Report.h"

#include <QImage>
#include <QString>

#include <stdexcept>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

// An output that could not be written (file not writable, printer refused).
class RenderError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// Draws one page (from 0) of a generated report with the painter, whose
// origin is the paper's top-left corner, on a device of dpi pixels per inch.
void renderPage(const Report& report, const Document& document, int page, QPainter& painter, double dpi);

// One page as a picture on white paper, dpi pixels per inch (96 = 100%).
QImage pageImage(const Report& report, const Document& document, int page, double dpi);

// Pages first..last (from 0, inclusive) on a paged device: the device's page
// layout follows the report's paper and orientation, with no margins of its
// own. Throws RenderError when the device cannot be painted on.
void paintPages(const Report& report, const Document& document, QPagedPaintDevice& device, double dpi, int first,
                int last);

// Generates the report and writes every page to a PDF file (text kept as
// text, fonts embedded). Throws RenderError when the file cannot be written.
void writePdf(Report& report, const QString& fileName);
void writePdf(const Report& report, const Document& document, const QString& fileName);

// Prints a generated report on a set-up printer, honouring the page range
// chosen in its dialog.
void print(const Report& report, const Document& document, QPrinter& printer);

} // namespace report
