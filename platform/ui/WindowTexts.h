#pragma once

#include "core/TextTable.h"

class QWidget;

namespace ui {

class LanguageComponent;

// Puts the texts of a window under a language component, translated by a
// table keyed by their Portuguese text: the window's title, the captions of
// its labels, buttons, check boxes, group boxes and actions, tool tips, and
// the column and band titles of its data grids (the grids' own titles are
// set again each time the language is applied). Texts the table does not
// know, widgets of other windows and texts set later (values shown in
// labels) are left alone. The table is not owned and must outlive the
// component.
void translateWindow(LanguageComponent& component, QWidget* window, const core::TextTable& table);

} // namespace ui
