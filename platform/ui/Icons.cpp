/*
 * Draws the icons in code as vector glyphs, so each requested size is rendered afresh instead of
 * being scaled from a bitmap. A static table maps a name to a function that paints on a grid of 24
 * by 24 units. icon() checks the name and wraps it in a GlyphEngine, which scales a painter to the
 * wanted size, runs the glyph, fades it for the disabled mode and puts the pixmap in QPixmapCache.
 * Most drawing helpers leave their pen and brush set on the painter, so a glyph has to set its own
 * before the next shape.
 */
#include "ui/Icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <functional>
#include <map>

namespace ui {

namespace {

// Palette shared by every glyph.
const QColor Navy(0x1d, 0x3f, 0x8c);
const QColor Blue(0x4a, 0x78, 0xc8);
const QColor Green(0x2e, 0x8b, 0x3d);
const QColor Red(0xc0, 0x39, 0x2b);
const QColor Amber(0xe0, 0xa1, 0x00);
const QColor Grey(0x6b, 0x72, 0x80);
// Also the colour of badge outlines and of the marks drawn on badges.
const QColor Paper(0xff, 0xff, 0xff);
const QColor PaperShade(0xe8, 0xee, 0xf8);

using Glyph = std::function<void(QPainter&)>;

// The width is in grid units and grows with the icon: 1.6 becomes 3.2 pixels at 48 by 48. Round
// caps add half the width beyond each end of a line.
QPen stroke(const QColor& c, qreal width = 1.6)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet with a folded corner, x 4..18, y 2..22.
void page(QPainter& p, qreal right = 18)
{
    // Only the right edge follows the parameter; the fold keeps its 5 units. With right = 18 the
    // outline cuts the corner from (13, 2) to (18, 7).
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(right - 5, 2);
    path.lineTo(right, 7);
    path.lineTo(right, 22);
    path.lineTo(4, 22);
    path.closeSubpath();
    p.setPen(stroke(Navy, 1.3));
    p.setBrush(Paper);
    p.drawPath(path);
    p.setBrush(PaperShade);
    // The flap fills the inner side of the cut, still with the navy pen set for the sheet.
    p.drawPolygon(QPolygonF({QPointF(right - 5, 2), QPointF(right - 5, 7), QPointF(right, 7)}));
}

// The paper-coloured outline sets the disc off from what lies under it. It straddles the edge, so
// a radius of 5.5 shows colour up to 4.9 and reaches 6.1 in all.
void badge(QPainter& p, const QColor& c, const QPointF& centre, qreal radius = 5.5)
{
    p.setPen(stroke(Paper, 1.2));
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
}

// half is the arm length without the round cap: 5 with a width of 2.4 reaches 6.2 from the centre.
void plus(QPainter& p, const QPointF& c, qreal half, const QColor& color, qreal width)
{
    p.setPen(stroke(color, width));
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

// a starts the short arm, b is the corner and d ends the long arm. One polyline, not two lines,
// gives the corner its round join.
void check(QPainter& p, const QColor& c, qreal width, const QPointF& a, const QPointF& b, const QPointF& d)
{
    p.setPen(stroke(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({a, b, d}));
}

// The head is defined pointing right with its tip at the origin, then moved and turned. Angles run
// clockwise because y points down: 0 is right, 95 nearly straight down, 180 left. save and restore
// keep the transform, pen and brush from leaking into the rest of the glyph.
void arrowHead(QPainter& p, const QPointF& tip, qreal angleDegrees, const QColor& c, qreal size = 4.5)
{
    p.save();
    p.translate(tip);
    p.rotate(angleDegrees);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(-size, -size * 0.8), QPointF(-size, size * 0.8)}));
    p.restore();
}

// Both ends are included, in steps of 3: from 9 to 15 gives lines at 9, 12 and 15.
void textLines(QPainter& p, qreal from, qreal to, qreal x1, qreal x2)
{
    p.setPen(stroke(Blue, 1.1));
    for (qreal y = from; y <= to; y += 3)
        p.drawLine(QPointF(x1, y), QPointF(x2, y));
}

// Built on the first call and not changed afterwards. The map is sorted by name, which also fixes
// the order of iconNames().
const std::map<QString, Glyph>& glyphs()
{
    static const std::map<QString, Glyph> table{
        {QStringLiteral("new"),
         [](QPainter& p) {
             page(p);
             textLines(p, 9, 15, 7, 14);
             // Painted after the page so that the disc covers its lower right corner. With the
             // outline it ends at 23.6, just inside the grid.
             badge(p, Green, QPointF(17.5, 17.5));
             plus(p, QPointF(17.5, 17.5), 3, Paper, 1.8);
         }},
        {QStringLiteral("add"),
         [](QPainter& p) {
             badge(p, Green, QPointF(12, 12), 9);
             plus(p, QPointF(12, 12), 5, Paper, 2.4);
         }},
        {QStringLiteral("edit"),
         [](QPainter& p) {
             page(p);
             textLines(p, 9, 12, 7, 12);
             // The pencil is laid out upright around the origin and then turned by 45 degrees
             // about (15, 13). Its point at (0, 8) lands near (9.3, 18.7), at the lower left, and
             // the red end goes to the upper right.
             p.save();
             p.translate(15, 13);
             p.rotate(45);
             p.setPen(stroke(Navy, 1.1));
             p.setBrush(Amber);
             p.drawRect(QRectF(-2.2, -9, 4.4, 13));
             p.setBrush(Red);
             p.drawRect(QRectF(-2.2, -11, 4.4, 2.4));
             p.setBrush(QColor(0xf3, 0xd9, 0xa4));
             p.drawPolygon(QPolygonF({QPointF(-2.2, 4), QPointF(2.2, 4), QPointF(0, 8)}));
             p.restore();
         }},
        {QStringLiteral("delete"),
         [](QPainter& p) {
             p.setPen(stroke(Red.darker(130), 1.3));
             p.setBrush(QColor(0xf6, 0xd5, 0xd1));
             // The bin tapers from 12 units wide at the top to 10 at the bottom; the lid drawn
             // next covers its upper edge.
             p.drawPolygon(QPolygonF({QPointF(6, 7), QPointF(18, 7), QPointF(17, 22), QPointF(7, 22)}));
             p.setBrush(Red);
             p.drawRoundedRect(QRectF(4, 4, 16, 3), 1, 1);
             p.drawRect(QRectF(9.5, 2, 5, 2));
             p.setPen(stroke(Red.darker(130), 1.2));
             for (qreal x : {9.5, 12.0, 14.5})
                 p.drawLine(QPointF(x, 10), QPointF(x, 19));
         }},
        {QStringLiteral("find"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 2.2));
             p.setBrush(QColor(0xd6, 0xe6, 0xfa));
             p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
             p.setPen(stroke(Navy, 3.2));
             // The handle starts 7.07 units from the lens centre, inside the rim, which spans 5.4
             // to 7.6. Its round cap reaches back to 5.47, so there is no gap and the glass stays
             // clear.
             p.drawLine(QPointF(15, 15), QPointF(21, 21));
             p.setPen(stroke(Paper, 1.3));
             // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. This
             // glint runs from 100 to 170 degrees, the upper left of the lens.
             p.drawArc(QRectF(6, 6, 8, 8), 100 * 16, 70 * 16);
         }},
        {QStringLiteral("filter"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Blue);
             p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(14, 12), QPointF(14, 20), QPointF(10, 22),
                                      QPointF(10, 12)}));
             p.setPen(stroke(Paper, 1.1));
             // At y 6 the funnel's sides are at 4.75 and 19.25, so this highlight stays inside the
             // blue.
             p.drawLine(QPointF(6, 6), QPointF(18, 6));
         }},
        {QStringLiteral("print"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.2));
             p.setBrush(Paper);
             // Painted back to front: the body, from y 8, hides the end of this sheet, and the
             // printed sheet is then laid over the body from y 13.
             p.drawRect(QRectF(7, 2, 10, 7));
             p.setBrush(Grey);
             p.drawRoundedRect(QRectF(2.5, 8, 19, 9), 2, 2);
             p.setBrush(Paper);
             p.drawRect(QRectF(7, 13, 10, 9));
             textLines(p, 16, 19, 9, 15);
             p.setPen(Qt::NoPen);
             p.setBrush(Green);
             p.drawEllipse(QPointF(18.5, 11), 1.1, 1.1);
         }},
        {QStringLiteral("exit"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(QColor(0xb8, 0x86, 0x4b));
             p.drawRect(QRectF(3, 2, 11, 20));
             p.setBrush(QColor(0x8a, 0x5a, 0x2b));
             // The leaf shares the frame's left edge, while its free edge runs from 5 to 23
             // instead of 2 to 22, so the door looks swung open.
             p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(10, 5), QPointF(10, 23), QPointF(3, 22)}));
             p.setPen(Qt::NoPen);
             p.setBrush(Amber);
             p.drawEllipse(QPointF(8.5, 13), 0.9, 0.9);
             p.setPen(stroke(Red, 2.4));
             p.drawLine(QPointF(13, 12), QPointF(19, 12));
             // The base of the head is at 22.5 - 4.2 = 18.3, left of the shaft's end at 19. The
             // overlap closes the joint and hides the round cap.
             arrowHead(p, QPointF(22.5, 12), 0, Red, 4.2);
         }},
        {QStringLiteral("save"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Navy);
             p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(18, 3), QPointF(21, 6), QPointF(21, 21), QPointF(3, 21)}));
             p.setPen(Qt::NoPen);
             p.setBrush(Paper);
             p.drawRect(QRectF(6, 3.5, 10, 6));
             p.setBrush(Navy);
             p.drawRect(QRectF(12.5, 4.5, 2, 4));
             p.setBrush(PaperShade);
             p.drawRoundedRect(QRectF(6, 13, 12, 8), 1, 1);
             textLines(p, 15.5, 18.5, 8, 16);
         }},
        {QStringLiteral("cancel"),
         [](QPainter& p) {
             badge(p, Red, QPointF(12, 12), 9.5);
             p.setPen(stroke(Paper, 2.6));
             p.drawLine(QPointF(8, 8), QPointF(16, 16));
             p.drawLine(QPointF(16, 8), QPointF(8, 16));
         }},
        {QStringLiteral("ok"),
         [](QPainter& p) {
             badge(p, Green, QPointF(12, 12), 9.5);
             check(p, Paper, 2.6, QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5));
         }},
        {QStringLiteral("start"),
         [](QPainter& p) {
             badge(p, Green, QPointF(12, 12), 9.5);
             p.setPen(Qt::NoPen);
             p.setBrush(Paper);
             // The corners average to (12, 12), the centre of the disc, so the triangle looks
             // centred although its bounding box lies further right.
             p.drawPolygon(QPolygonF({QPointF(9.5, 7), QPointF(17, 12), QPointF(9.5, 17)}));
         }},
        {QStringLiteral("finish"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.8));
             p.drawLine(QPointF(5, 3), QPointF(5, 22));
             p.setPen(stroke(Navy, 1.0));
             p.setBrush(Paper);
             const QRectF flag(5.5, 3.5, 15, 10);
             p.drawRect(flag);
             p.setPen(Qt::NoPen);
             p.setBrush(Navy);
             // Cells are 15 / 5 = 3 wide and 10 / 3 high. Filling those with an even row + col
             // colours 8 of the 15, the four corners among them.
             const qreal cell = flag.width() / 5;
             for (int row = 0; row < 3; ++row)
                 for (int col = 0; col < 5; ++col)
                     if ((row + col) % 2 == 0)
                         p.drawRect(QRectF(flag.left() + col * cell, flag.top() + row * flag.height() / 3, cell,
                                           flag.height() / 3));
         }},
        {QStringLiteral("undo"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 2.6));
             p.setBrush(Qt::NoBrush);
             QPainterPath path;
             path.moveTo(7, 9);
             path.lineTo(14, 9);
             // Both control points are at x 22, but the curve itself only gets to x 20, at y 14.5.
             path.cubicTo(QPointF(22, 9), QPointF(22, 20), QPointF(14, 20));
             path.lineTo(8, 20);
             p.drawPath(path);
             // Turned by 180 degrees the head points left, with its base at x 8, over the start of
             // the line at x 7.
             arrowHead(p, QPointF(3, 9), 180, Navy, 5);
         }},
        {QStringLiteral("refresh"),
         [](QPainter& p) {
             p.setPen(stroke(Green, 2.4));
             p.setBrush(Qt::NoBrush);
             // Two arcs of 150 degrees leave gaps at 0 to 30 and at 180 to 210 degrees. The heads
             // sit in these gaps, pointing down on the right and up on the left, so both arcs read
             // as turning clockwise. Moving one head means moving the other by the same half turn.
             p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
             p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
             arrowHead(p, QPointF(19.6, 9.5), 95, Green, 4);
             arrowHead(p, QPointF(4.4, 14.5), -85, Green, 4);
         }},
        {QStringLiteral("view"),
         [](QPainter& p) {
             QPainterPath eye;
             eye.moveTo(2, 12);
             // A quadratic curve rises only half way to its control point: the lids peak at y 7
             // and 17, not 2 and 22. That leaves 5 units around the centre for the iris, which
             // takes 4.95 with its outline.
             eye.quadTo(12, 2, 22, 12);
             eye.quadTo(12, 22, 2, 12);
             p.setPen(stroke(Navy, 1.5));
             p.setBrush(Paper);
             p.drawPath(eye);
             p.setBrush(Blue);
             p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
             p.setPen(Qt::NoPen);
             p.setBrush(Navy);
             p.drawEllipse(QPointF(12, 12), 1.9, 1.9);
         }},
        {QStringLiteral("export"),
         [](QPainter& p) {
             // A sheet 2 units narrower than the default leaves room for the arrow, whose tip is
             // at x 23.
             page(p, 16);
             textLines(p, 9, 18, 7, 12);
             p.setPen(stroke(Green, 2.6));
             p.drawLine(QPointF(12, 15), QPointF(19, 15));
             arrowHead(p, QPointF(23, 15), 0, Green, 4.6);
         }},
        {QStringLiteral("pdf"),
         [](QPainter& p) {
             page(p, 20);
             p.setPen(Qt::NoPen);
             p.setBrush(Red);
             p.drawRect(QRectF(2, 12, 17, 8));
             QFont f(QStringLiteral("DejaVu Sans"));
             f.setBold(true);
             // The painter is scaled, so this is 7 grid units rather than 7 pixels: 14 pixels at a
             // size of 48.
             f.setPixelSize(7);
             p.setFont(f);
             p.setPen(Paper);
             p.drawText(QRectF(2, 12, 17, 8), Qt::AlignCenter, QStringLiteral("PDF"));
         }},
        {QStringLiteral("excel"),
         [](QPainter& p) {
             p.setPen(stroke(Green.darker(120), 1.3));
             p.setBrush(Paper);
             p.drawRect(QRectF(3, 3, 18, 18));
             p.setPen(stroke(Green, 1.0));
             for (qreal y : {8.0, 12.5, 17.0})
                 p.drawLine(QPointF(3, y), QPointF(21, y));
             for (qreal x : {9.0, 15.0})
                 p.drawLine(QPointF(x, 3), QPointF(x, 21));
             p.setPen(Qt::NoPen);
             p.setBrush(Green);
             // Painted last so that the header row covers the column lines between y 3 and 8.
             p.drawRect(QRectF(3, 3, 18, 5));
         }},
        {QStringLiteral("detail"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Paper);
             p.drawRect(QRectF(3, 3, 18, 18));
             for (qreal y : {7.0, 12.0, 17.0}) {
                 // Reset on each pass, since the line below leaves a navy pen that would outline
                 // the next square.
                 p.setPen(Qt::NoPen);
                 p.setBrush(Blue);
                 p.drawRect(QRectF(5.5, y - 1.2, 2.4, 2.4));
                 p.setPen(stroke(Navy, 1.2));
                 p.drawLine(QPointF(10, y), QPointF(18.5, y));
             }
         }},
        {QStringLiteral("chart"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.4));
             p.drawLine(QPointF(3, 3), QPointF(3, 21));
             p.drawLine(QPointF(3, 21), QPointF(21, 21));
             p.setPen(stroke(Navy, 1.0));
             const QColor colours[] = {Blue, Green, Amber, Red};
             const qreal heights[] = {8, 14, 6, 11};
             for (int i = 0; i < 4; ++i) {
                 p.setBrush(colours[i]);
                 // Bars are 3 wide with a gap of 1, at x 5, 9, 13 and 17. y points down, so the
                 // top is 21 minus the height: 14 starts at y 7 and stands on the axis.
                 p.drawRect(QRectF(5 + i * 4, 21 - heights[i], 3, heights[i]));
             }
         }},
        {QStringLiteral("calendar"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Paper);
             p.drawRoundedRect(QRectF(3, 5, 18, 16), 1.5, 1.5);
             p.setBrush(Red);
             p.drawRect(QRectF(3, 5, 18, 5));
             p.setPen(stroke(Navy, 1.8));
             p.drawLine(QPointF(8, 3), QPointF(8, 7));
             p.drawLine(QPointF(16, 3), QPointF(16, 7));
             p.setPen(Qt::NoPen);
             p.setBrush(Navy);
             // Days repeat every 3.7 units. The last one ends at x 18.8 and y 18.4, within the
             // sheet.
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 4; ++col)
                     p.drawRect(QRectF(5.5 + col * 3.7, 12.5 + row * 3.7, 2.2, 2.2));
         }},
        {QStringLiteral("email"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Paper);
             p.drawRect(QRectF(2.5, 5.5, 19, 13));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF({QPointF(2.5, 5.5), QPointF(12, 13), QPointF(21.5, 5.5)}));
         }},
        {QStringLiteral("next"),
         [](QPainter& p) {
             badge(p, Navy, QPointF(12, 12), 9.5);
             p.setPen(stroke(Paper, 2.4));
             p.drawLine(QPointF(7, 12), QPointF(14, 12));
             arrowHead(p, QPointF(18, 12), 0, Paper, 4.6);
         }},
        {QStringLiteral("checkall"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Paper);
             // The same box as in "uncheckall", so the two icons differ only by the tick.
             p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
             check(p, Green, 2.6, QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8));
         }},
        {QStringLiteral("uncheckall"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Paper);
             p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
         }},
        {QStringLiteral("invert"),
         [](QPainter& p) {
             p.setPen(stroke(Navy, 1.3));
             p.setBrush(Paper);
             p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
             // The opaque second box hides the corner of the first between 10 and 14. The tick
             // belongs to the first box, giving one checked and one unchecked.
             p.drawRoundedRect(QRectF(10, 10, 12, 12), 1.5, 1.5);
             check(p, Green, 2.0, QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5));
         }},
    };
    return table;
}

// Renders one glyph on demand. An engine holds only the name, while the table and the pixmaps are
// shared, so a clone is cheap and finds the same cache entries.
class GlyphEngine final : public QIconEngine {
public:
    explicit GlyphEngine(QString name)
        : m_name(std::move(name))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is made for exactly this size, and repeated paints take it from the cache.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // The key must hold everything that changes the picture. The state is left out because it
        // has no effect here. "save" at 24 by 24 in normal mode gives "inv-icon:save:24x24:0".
        const QString key =
            QStringLiteral("inv-icon:%1:%2x%3:%4").arg(m_name).arg(size.width()).arg(size.height()).arg(int(mode));
        QPixmap cached;
        if (QPixmapCache::find(key, &cached))
            return cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and the glyphs leave much of the area unpainted.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before fade() replaces the image's data and before
            // the image is turned into a pixmap.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // Maps the grid to the image: at 16 by 16 one unit is two thirds of a pixel. The axes
            // scale separately, so a size that is not square stretches the glyph.
            p.scale(size.width() / 24.0, size.height() / 24.0);
            const auto it = glyphs().find(m_name);
            if (it != glyphs().end())
                it->second(p);
        }
        if (mode == QIcon::Disabled)
            fade(image);
        const QPixmap result = QPixmap::fromImage(image);
        // The cache may refuse or later evict the pixmap; the result is returned either way, and
        // the cost is only a redraw.
        QPixmapCache::insert(key, result);
        return result;
    }

    // Glyphs can be drawn at whatever size is asked for, so there is no nearest available size to
    // report.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new GlyphEngine(m_name); }
    QString key() const override { return QStringLiteral("inv-glyph"); }
    QString iconName() override { return m_name; }

private:
    static void fade(QImage& image)
    {
        // Premultiplied colours may not exceed their alpha, which the greys below would break once
        // the alpha is lowered. Straight alpha lets both be set independently.
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Squeezes brightness into 96 to 223, so black becomes a mid grey and white a
                // light one. Alpha drops to 45 percent, 255 to 114, which keeps smooth edges
                // smooth and clear pixels clear.
                const int grey = 96 + qGray(line[x]) / 2;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 45 / 100);
            }
        }
    }

    QString m_name;
};

} // namespace

// The name must match a table entry exactly, including case; an unknown one gives a null icon
// instead of a blank picture. The QIcon takes ownership of the engine.
QIcon icon(const QString& name)
{
    if (glyphs().find(name) == glyphs().end())
        return {};
    return QIcon(new GlyphEngine(name));
}

// Names come in the map's sorted order, starting with add, calendar, cancel.
QStringList iconNames()
{
    QStringList names;
    for (const auto& entry : glyphs())
        names << entry.first;
    return names;
}

} // namespace ui
