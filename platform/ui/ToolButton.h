#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QToolButton;
class QWidget;

namespace ui {

// The tool-bar button of every form: flat (raised only under the mouse), a
// 16 px glyph above the caption, bold navy sans 8 pt, the hint as tool tip and
// the caption's "&" letter as Alt shortcut. 65 x 40: the classic 26 px height
// leaves no room for a glyph above a caption at 8 pt, so the button is taller;
// a caption wider than 65 px widens its button instead of being clipped.
class ToolButton {
public:
    static constexpr int Width = 65;
    static constexpr int Height = 40;
    static constexpr int IconSize = 16;

    static QToolButton* create(QWidget* parent, const QString& objectName, const QString& caption, const QString& hint,
                               const QString& iconName = {});
    // Gives an existing button the style (and sizes it for its caption).
    static void apply(QToolButton* button);
    static QFont font();
    static QColor textColor(); // navy
};

} // namespace ui
