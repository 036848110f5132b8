/*
 * Measures and draws what a report prints: texts, shapes and pictures, placed in millimetres and
 * turned into device pixels by Canvas. prepare comes first and settles what stays fixed for a
 * generation, such as a field's index or a loaded picture. neededHeight then measures stretching
 * texts, and draw paints from a PrintContext. The text classes differ in the string that text
 * returns; TextElement measures and paints that string for them.
 */
#include "report/Element.h"

#include "report/Report.h"
#include "report/Units.h"
#include "report/ValueText.h"

#include "core/Convert.h"
#include "core/FormatSettings.h"
#include "db/Query.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace report {

QFont reportFont(double pointSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    // Same advances on screen, paper and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

Canvas::Canvas(QPainter& painter, double dpi)
    : m_painter(painter)
    , m_dpi(dpi)
    , m_scale(dpi / mmPerInch)
{
}

// The origin shifts the position but not the size: at 254 dpi (10 pixels per millimetre), x 5 on a
// band at x 10 becomes pixel 150.
QRectF Canvas::toDevice(const QRectF& mm) const
{
    return QRectF((mm.x() + m_origin.x()) * m_scale, (mm.y() + m_origin.y()) * m_scale, mm.width() * m_scale,
                  mm.height() * m_scale);
}

double Canvas::toDevice(double mm) const
{
    return mm * m_scale;
}

void Canvas::setFont(const QFont& font)
{
    if (m_hasFont && font == m_font)
        return;
    m_painter.setFont(font);
    m_font = font;
    m_hasFont = true;
}

// m_pen starts invalid, so the first valid colour reaches the painter. The cache holds only while
// no other code leaves a different pen behind, which is why Shape::draw saves and restores the
// painter.
void Canvas::setPenColor(const QColor& color)
{
    if (m_pen == color)
        return;
    m_painter.setPen(QPen(color));
    m_pen = color;
}

Element::Element(QString name_, QRectF rect_)
    : name(std::move(name_))
    , rect(rect_)
{
}

void Element::prepare(const Report&) {}

void TextElement::draw(Canvas& canvas, const PrintContext& context) const
{
    const QString s = text(context);
    // Extended by the band's growth, not by this text's own need, so short and long stretching
    // texts in a row are extended alike.
    const QRectF r = canvas.toDevice(stretches() ? rect.adjusted(0, 0, 0, context.grow) : rect);
    if (background.isValid())
        canvas.painter().fillRect(r, background);
    // The background is already painted, so an empty cell keeps its colour.
    if (s.isEmpty())
        return;
    canvas.setFont(font);
    canvas.setPenColor(color);
    const QRectF inner = padding > 0 ? r.adjusted(canvas.toDevice(padding), 0, -canvas.toDevice(padding), 0) : r;
    canvas.painter().drawText(inner, int(alignment) | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine), s);
}

double TextElement::neededHeight(const PrintContext& context) const
{
    if (!stretches())
        return rect.height();
    const QString s = text(context);
    if (s.isEmpty())
        return rect.height();
    // Measured at print resolution, a little narrower than drawn, so that the
    // lines measured are never fewer than the lines drawn on any device.
    static const QImage device = [] {
        // One pixel is enough: the image only carries the 600 dpi (23622 dots per metre) for which
        // the font metrics are computed.
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(600 / 0.0254));
        i.setDotsPerMeterY(qRound(600 / 0.0254));
        return i;
    }();
    const double scale = 600 / mmPerInch;
    // A 50 mm text with 1 mm padding is wrapped at about 1128 pixels instead of the 1134 it really
    // has.
    const double width = (rect.width() - 2 * padding) * scale * 0.995;
    const QFontMetricsF metrics(font, &device);
    // The height of 1e6 leaves the text unbounded downwards, so the width alone decides the
    // wrapping.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e6), int(alignment) | Qt::TextWordWrap, s);
    // Never less than the rectangle; a text measuring 8 mm in a 5 mm rectangle needs 8.3 mm.
    return std::max(rect.height(), needed.height() / scale + 0.3);
}

Label::Label(QString name, QRectF rect, QString caption_)
    : TextElement(std::move(name), rect)
    , caption(std::move(caption_))
{
}

DataText::DataText(QString name, QRectF rect, db::Query* dataSet_, QString fieldName_)
    : TextElement(std::move(name), rect)
    , dataSet(dataSet_)
    , fieldName(std::move(fieldName_))
{
}

// Finds the column once per generation, so text needs only an index for each row. Without an
// active dataset m_field stays -1 and text returns an empty string.
void DataText::prepare(const Report&)
{
    m_field = -1;
    m_format = displayFormat;
    if (!dataSet || !dataSet->isActive())
        return;
    db::Field& f = dataSet->fieldByName(fieldName);
    m_field = f.index();
    if (m_format.isEmpty())
        m_format = f.displayFormat;
}

QString DataText::text(const PrintContext& context) const
{
    // Bands without a data row, such as page headers, pass row -1 and get an empty text.
    if (m_field < 0 || context.row < 0 || context.row >= dataSet->recordCount())
        return {};
    if (!repeat && !context.firstOnPage && !context.newGroup)
        return {};
    return valueText(dataSet->valueAt(context.row, m_field), m_format);
}

SystemData::SystemData(QString name, QRectF rect, Kind kind_)
    : TextElement(std::move(name), rect)
    , kind(kind_)
{
}

QString SystemData::text(const PrintContext& context) const
{
    QString value;
    // A format, when set, replaces the fallback. The time comes from the context and not from the
    // clock, so drawing a page again later shows the same moment.
    const auto dateText = [&](const QString& fallback) {
        return format.isEmpty() ? fallback : context.printedAt.toString(core::toQtDateFormat(format));
    };
    switch (kind) {
    case Kind::Date:
        value = dateText(core::dateToStr(context.printedAt.date()));
        break;
    case Kind::Time:
        value = dateText(core::timeToStr(context.printedAt.time()));
        break;
    case Kind::DateTime:
        value = dateText(core::dateToStr(context.printedAt.date()) + QLatin1Char(' ')
                         + core::timeToStr(context.printedAt.time()));
        break;
    case Kind::PageNumber:
        value = QString::number(context.page);
        break;
    case Kind::PageCount:
        value = QString::number(context.pageCount);
        break;
    case Kind::PageOfPages:
        value = QStringLiteral("%1 de %2").arg(context.page).arg(context.pageCount);
        break;
    case Kind::ReportTitle:
        value = context.report ? context.report->title : QString();
        break;
    }
    return prefix + value;
}

ComputedText::ComputedText(QString name, QRectF rect, std::function<QString(const PrintContext&)> compute_)
    : TextElement(std::move(name), rect)
    , compute(std::move(compute_))
{
}

Shape::Shape(QString name, QRectF rect, Kind kind_)
    : Element(std::move(name), rect)
    , kind(kind_)
{
}

void Shape::draw(Canvas& canvas, const PrintContext&) const
{
    QPainter& p = canvas.painter();
    p.save();
    // At least one pixel wide: 0.2 mm is 0.76 pixels at 96 dpi and becomes 1, while at 600 dpi it
    // is 4.7.
    p.setPen(QPen(color, std::max(1.0, canvas.toDevice(penWidth))));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    const QRectF r = canvas.toDevice(rect);
    switch (kind) {
    case Kind::HorizontalLine:
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    case Kind::VerticalLine:
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    case Kind::Rectangle:
        p.drawRect(r);
        break;
    case Kind::Ellipse:
        p.drawEllipse(r);
        break;
    }
    p.restore();
}

Image::Image(QString name, QRectF rect)
    : Element(std::move(name), rect)
{
}

void Image::prepare(const Report&)
{
    if (!loader || m_loaded)
        return;
    // Set before the call, so a loader that throws is not tried again until resetLoader.
    m_loaded = true;
    try {
        image = loader();
    } catch (...) {
        image = QImage(); // a missing picture leaves the place empty
    }
}

void Image::draw(Canvas& canvas, const PrintContext&) const
{
    if (image.isNull())
        return;
    QRectF r = canvas.toDevice(rect);
    if (!stretch) {
        // Fits the picture from the top-left corner: 400 by 200 pixels in a 100 by 100 area are
        // drawn 100 by 50.
        const QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        r = QRectF(r.topLeft(), s);
    }
    canvas.painter().drawImage(r, image);
}

} // namespace report
