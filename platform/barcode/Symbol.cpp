/*
 * Turns text into a linear barcode through libzint and paints it with QPainter. encode does all
 * the libzint work and copies the text, size and bars into the Symbol, so draw needs nothing but
 * those copies and can run again at other sizes. After a failed encode, draw paints nothing.
 */
#include "barcode/Symbol.h"

#include <QPainter>

#include <memory>

#include <zint.h>

namespace barcode {

Symbol Symbol::encode(Kind kind, const QString& data)
{
    Symbol s;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> z(ZBarcode_Create(), &ZBarcode_Delete);
    if (!z) {
        s.m_error = QStringLiteral("libzint: sem memória");
        return s;
    }
    z->symbology = kind == Kind::Gs1_128 ? BARCODE_GS1_128 : BARCODE_CODE128;
    z->input_mode = kind == Kind::Gs1_128 ? GS1_MODE : DATA_MODE;
    z->output_options |= BARCODE_QUIET_ZONES;
    z->show_hrt = 0; // the label draws its own text
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   static_cast<int>(bytes.size()));
    // Codes below ZINT_ERROR are success or warnings, and a symbol with a warning is still usable.
    if (rc >= ZINT_ERROR) {
        s.m_error = QString::fromUtf8(z->errtxt);
        return s;
    }
    if (ZBarcode_Buffer_Vector(z.get(), 0) >= ZINT_ERROR || !z->vector) {
        s.m_error = QString::fromUtf8(z->errtxt);
        return s;
    }
    s.m_text = QString::fromUtf8(reinterpret_cast<const char*>(z->text));
    s.m_size = QSizeF(z->vector->width, z->vector->height);
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            s.m_bars.emplace_back(r->x, r->y, r->width, r->height);
    return s;
}

void Symbol::draw(QPainter& painter, const QRectF& target) const
{
    if (!ok() || m_size.isEmpty())
        return;
    // The axes scale separately: a symbol 100 modules wide in a target 50 wide gives 0.5, so a bar
    // 2 modules wide is drawn 1 wide.
    const double sx = target.width() / m_size.width();
    const double sy = target.height() / m_size.height();
    painter.save();
    // A pen would stroke an outline around the bars and thicken them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : m_bars)
        painter.drawRect(QRectF(target.x() + bar.x() * sx, target.y() + bar.y() * sy, bar.width() * sx,
                                bar.height() * sy));
    painter.restore();
}

} // namespace barcode
