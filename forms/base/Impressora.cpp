/*
 * Holds the one replaceable function that asks for a printer, by default a print dialog that
 * offers a page range.
 */
#include "forms/base/Impressora.h"

#include <QPrintDialog>
#include <QPrinter>

namespace forms {

PrinterChoice& escolheImpressora()
{
    static PrinterChoice choice = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
    return choice;
}

} // namespace forms
