#pragma once

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace barcode {

enum class Kind {
    Gs1_128, // data in bracketed AI form: "[01]17891234567892[21]123"
    Code128, // plain text
};

// A linear barcode encoded by libzint, kept as its bars (in module units,
// quiet zones included) so that it draws at any size on any QPainter (PDF,
// printer, image). Encoding failures are kept as libzint's text, not thrown.
class Symbol {
public:
    static Symbol encode(Kind kind, const QString& data);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Width and height in modules (X-dimensions).
    QSizeF size() const { return m_size; }
    // The human-readable text libzint gives ("(01)178...").
    QString text() const { return m_text; }

    // Draws the bars stretched into `target`, black on what is there.
    void draw(QPainter& painter, const QRectF& target) const;

private:
    QString m_error;
    QString m_text;
    QSizeF m_size;
    std::vector<QRectF> m_bars;
};

} // namespace barcode
