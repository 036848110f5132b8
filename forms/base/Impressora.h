#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace forms {

// Chooses and sets up a printer (the print dialog with page numbers); false
// = cancelled. Tests replace it to print into a file.
using PrinterChoice = std::function<bool(QPrinter& printer, QWidget* parent)>;
PrinterChoice& escolheImpressora();

} // namespace forms
