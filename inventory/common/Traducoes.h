#pragma once

#include "core/TextTable.h"

class QWidget;

namespace inventario {

// Spanish and English texts of the inventory windows (captions, labels,
// columns, hints) and of their fixed messages and box captions, keyed by the
// Portuguese text, which stays the source and the default.
const core::TextTable& traducoes();

// Links the window's texts to the session's language dispatcher through the
// table (a language component owned by the window), and the module's
// message boxes to the table. Call once the window's controls exist.
void traduzJanela(QWidget* janela);

} // namespace inventario
