#pragma once

#include <QString>

#include <functional>

namespace ui {

// The data grid's own texts (menus, messages). Each has a key and a built-in
// Portuguese text; a source installed by the session (the grid-texts file of
// the host) may replace them per language. Keys:
//   NoDataInfoText  shown in an empty grid
//   ExpandAll, CollapseAll, BestFit, BestFitAll  header menu items
enum class GridText { NoDataInfoText, ExpandAll, CollapseAll, BestFit, BestFitAll };

QString gridTextKey(GridText text);
QString gridText(GridText text);

// source(key, builtIn) returns the text to show; an empty function restores
// the built-in texts.
using GridTextSource = std::function<QString(const QString& key, const QString& builtIn)>;
void setGridTextSource(GridTextSource source);

} // namespace ui
