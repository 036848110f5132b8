#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace db {
class Query;
}

namespace report {

class Report;
struct Placement;

// Fonts the project installs, so a report looks the same on every machine.
QFont reportFont(double pointSize = 8, bool bold = false, bool italic = false);

// What an element knows while it prints: the page, the data row of its band
// (-1 outside detail, group and summary bands), the first row of the group or
// report a footer closes, and the moment the report was generated.
struct PrintContext {
    const Report* report = nullptr; // not owned
    int page = 0;                   // from 1
    int pageCount = 0;
    int row = -1;
    int firstRow = -1;
    bool firstOnPage = false; // first detail line of its page
    bool newGroup = false;    // a group started at this row
    bool reprinted = false;   // a group header repeated at the top of a page
    double grow = 0;          // millimetres the band grew for this row (stretching texts)
    QDateTime printedAt;
};

// Where an element draws: a painter on a device of the given resolution and
// the band's top-left corner on the page, in millimetres.
class Canvas {
public:
    Canvas(QPainter& painter, double dpi);
    QPainter& painter() { return m_painter; }
    double dpi() const { return m_dpi; }
    void setOrigin(QPointF mm) { m_origin = mm; }
    // A rectangle of a band, in millimetres, as device pixels.
    QRectF toDevice(const QRectF& mm) const;
    double toDevice(double mm) const;
    void setFont(const QFont& font); // skips a font already set
    void setPenColor(const QColor& color);

private:
    QPainter& m_painter;
    double m_dpi;
    double m_scale;
    QPointF m_origin;
    QFont m_font;
    bool m_hasFont = false;
    QColor m_pen;
};

// Something printed on a band, placed in millimetres relative to the band.
// Owned by its band.
class Element {
public:
    explicit Element(QString name = {}, QRectF rect = {});
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    QString name;
    QRectF rect;
    bool visible = true;

    // Once per generation, before the pages are laid out.
    virtual void prepare(const Report& report);
    virtual void draw(Canvas& canvas, const PrintContext& context) const = 0;
    // Height it needs at that row, in millimetres (its rectangle's unless it stretches).
    virtual double neededHeight(const PrintContext&) const { return rect.height(); }
    virtual bool stretches() const { return false; }

    double right() const { return rect.right(); }
};

// A single-line (or word-wrapped) text in its rectangle, with a font, an
// alignment, a colour and an optional background; text that does not fit is
// cut at the rectangle. A stretching text (word-wrapped) grows downwards to
// hold all its lines, and its band grows with it.
class TextElement : public Element {
public:
    using Element::Element;
    QFont font = reportFont();
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    QColor background; // invalid = transparent
    bool wordWrap = false;
    double padding = 0; // millimetres kept free at the left and right
    bool stretch = false;

    virtual QString text(const PrintContext& context) const = 0;
    void draw(Canvas& canvas, const PrintContext& context) const override;
    double neededHeight(const PrintContext& context) const override;
    bool stretches() const override { return stretch && wordWrap; }
};

class Label : public TextElement {
public:
    Label(QString name, QRectF rect, QString caption);
    QString caption;
    QString text(const PrintContext&) const override { return caption; }
};

// A field of a dataset at the band's row, formatted with displayFormat (or
// the field's own). With repeat off it prints only on the first line of a
// group and on the first line of a page.
class DataText : public TextElement {
public:
    DataText(QString name, QRectF rect, db::Query* dataSet, QString fieldName);
    db::Query* dataSet; // not owned
    QString fieldName;
    QString displayFormat;
    bool repeat = true;

    void prepare(const Report& report) override;
    QString text(const PrintContext& context) const override;

private:
    int m_field = -1;
    QString m_format;
};

// System data: date, time, both, page numbers, the report's title; prefix is
// printed before it.
class SystemData : public TextElement {
public:
    enum class Kind { Date, Time, DateTime, PageNumber, PageCount, PageOfPages, ReportTitle };
    SystemData(QString name, QRectF rect, Kind kind);
    Kind kind;
    QString prefix;
    QString format; // date-time pattern; empty = the short date (and long time)
    QString text(const PrintContext& context) const override;
};

// A text computed when it prints (totals, texts that depend on the row).
class ComputedText : public TextElement {
public:
    ComputedText(QString name, QRectF rect, std::function<QString(const PrintContext&)> compute);
    std::function<QString(const PrintContext&)> compute;
    QString text(const PrintContext& context) const override { return compute ? compute(context) : QString(); }
};

// Lines and shapes; the pen width is in millimetres.
class Shape : public Element {
public:
    enum class Kind { HorizontalLine, VerticalLine, Rectangle, Ellipse };
    Shape(QString name, QRectF rect, Kind kind);
    Kind kind;
    double penWidth = 0.2;
    QColor color = Qt::black;
    QColor fill; // invalid = none
    void draw(Canvas& canvas, const PrintContext& context) const override;
};

// A picture. The loader, when set, runs once per report (the first
// generation after it was set or reset); a failing loader leaves the image
// empty. Stretched to the rectangle, or scaled keeping its proportions.
class Image : public Element {
public:
    Image(QString name, QRectF rect);
    QImage image;
    std::function<QImage()> loader;
    bool stretch = true;
    void resetLoader() { m_loaded = false; }
    bool loaded() const { return m_loaded; }

    void prepare(const Report& report) override;
    void draw(Canvas& canvas, const PrintContext& context) const override;

private:
    bool m_loaded = false;
};

} // namespace report
