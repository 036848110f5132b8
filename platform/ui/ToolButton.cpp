/*
 * Builds tool buttons with one common look: create() fills in the texts and icon, then apply()
 * sets style, font and colours and fixes the size to fit the caption. The caption must therefore
 * be set before apply(), and a button whose text changes later needs another call to be measured
 * again.
 */
#include "ui/ToolButton.h"

#include "ui/Icons.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>

namespace ui {

QFont ToolButton::font()
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"),
                   QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    f.setBold(true);
    return f;
}

QColor ToolButton::textColor()
{
    return QColor(0, 0, 128);
}

void ToolButton::apply(QToolButton* button)
{
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(IconSize, IconSize));
    button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    button->setFont(font());
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, textColor());
    palette.setColor(QPalette::WindowText, textColor());
    button->setPalette(palette);
    QString plain = button->text();
    // Drops the mnemonic mark but keeps a doubled one as a single character, as it is drawn:
    // "&Sair" measures as "Sair", "A && B" as "A & B".
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    const int textWidth = QFontMetrics(button->font()).horizontalAdvance(plain) + 10;
    // A 50 px caption needs 60 with its margin and gets 65; one of 80 px gets 90.
    button->setFixedSize(std::max(Width, textWidth), Height);
}

QToolButton* ToolButton::create(QWidget* parent, const QString& objectName, const QString& caption, const QString& hint,
                                const QString& iconName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    if (!iconName.isEmpty())
        button->setIcon(icon(iconName));
    apply(button);
    return button;
}

} // namespace ui
