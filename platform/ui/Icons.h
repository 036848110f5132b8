#pragma once

#include <QIcon>
#include <QStringList>

namespace ui {

// Our small icon set, drawn with QPainter at any size on a 24 x 24 design
// grid (navy outlines, one accent colour each); the disabled mode is a faded
// grey. Names: see iconNames(). An unknown name gives a null icon.
QIcon icon(const QString& name);
QStringList iconNames();

} // namespace ui
