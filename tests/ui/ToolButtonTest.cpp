/*
 * Tests the icon set and the tool bar buttons that show its icons. The first test draws the glyphs
 * named by ui::iconNames() and counts their opaque pixels, so a blank or solid drawing fails
 * without any reference picture. The second builds buttons through ui::ToolButton::create and
 * reads the result back from the Qt widget.
 */
#include "QtPrinters.h"

#include "ui/Icons.h"
#include "ui/ToolButton.h"

#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Opaque pixels of an icon drawn at a size.
int inkOf(const QIcon& icon, int size, QIcon::Mode mode = QIcon::Normal)
{
    // Only pixels with an alpha above 128 count as ink, so the faint edges left by antialiasing do
    // not add to the total.
    const QImage image = icon.pixmap(size, size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 128;
    return ink;
}

TEST(Icons, EveryGlyphDrawsAtToolBarAndLargeSizesAndFadesWhenDisabled)
{
    const QStringList names = ui::iconNames();
    for (const char* required : {"new", "edit", "delete", "find", "filter", "print", "exit", "save", "cancel", "ok",
                                 "start", "finish", "undo", "view", "export", "pdf", "calendar"})
        EXPECT_TRUE(names.contains(required)) << required;
    for (const QString& name : names) {
        const QIcon icon = ui::icon(name);
        // ASSERT ends the whole test at the first null icon, since the pixel counts below would
        // mean nothing for it.
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        for (int size : {16, 32}) {
            // The limits use integer division: at 16 the ink must be 26 to 229 of 256 pixels, at
            // 32 it must be 103 to 920 of 1024.
            const int ink = inkOf(icon, size);
            // Neither empty nor a filled square.
            EXPECT_GT(ink, size * size / 10) << name.toStdString() << " at " << size;
            EXPECT_LT(ink, size * size * 9 / 10) << name.toStdString() << " at " << size;
        }
        const QImage normal = icon.pixmap(16, 16).toImage();
        const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
        EXPECT_NE(normal, disabled) << name.toStdString();
    }
    EXPECT_TRUE(ui::icon("no-such-glyph").isNull());
}

TEST(ToolButtons, HaveTheFormStyleAndWidenForLongCaptions)
{
    QWidget bar;
    QToolButton* sair = ui::ToolButton::create(&bar, "B_Sair", "&Sair", "Fechar a janela", "exit");
    EXPECT_EQ(sair->objectName(), "B_Sair");
    EXPECT_EQ(sair->text(), "&Sair");
    EXPECT_EQ(sair->toolTip(), "Fechar a janela");
    EXPECT_EQ(sair->size(), QSize(ui::ToolButton::Width, ui::ToolButton::Height));
    EXPECT_TRUE(sair->autoRaise());
    EXPECT_EQ(sair->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(sair->font().bold());
    EXPECT_EQ(sair->font().pointSize(), 8);
    EXPECT_EQ(sair->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_EQ(sair->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(sair->icon().isNull());

    QToolButton* libera =
        ui::ToolButton::create(&bar, "SpB_LiberaProximaContagem", "&Liberar Próxima Contagem", "", "next");
    EXPECT_GT(libera->width(), ui::ToolButton::Width);
    // The ampersand in the caption marks the shortcut letter and is not drawn, so the width is
    // measured on the text without it.
    const QString plain = "Liberar Próxima Contagem";
    EXPECT_GE(libera->width(), QFontMetrics(libera->font()).horizontalAdvance(plain));
}

} // namespace
