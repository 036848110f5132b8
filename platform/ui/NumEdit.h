#pragma once

#include <QLineEdit>

#include <functional>

namespace ui {

// A single-line edit of one floating-point number with a fixed number of
// decimals. With the focus it shows the plain number ("-1234,5") and filters
// the keys typed; without it, it paints the number itself, with thousands
// separators when showSeparator is set. Both bounds 0 means no range; a value
// out of range keeps the focus when the user leaves (OnOutOfRange, or a
// beep, then all selected; the focus comes back once the event loop runs).
//
// Parsing takes the digits and the first decimal separator of the text and
// drops everything else; a text that begins with "-" is negative. "," and
// "." typed both mean the decimal separator; "-" toggles the sign; digits
// typed into complete decimals push the last one out. Every refused key beeps
// through the interaction seam.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);
    double Value() const;
    void setValue(double value);
    std::function<void()> OnOutOfRange;

    // The text parsed as above (the text equal to the control's name reads 0).
    static double parse(const QString& text);
    // The value with the decimals, without / with thousands separators.
    QString plainText(double value) const;
    QString displayText(double value) const;
    bool inRange(double value) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool filterChar(QChar ch, QKeyEvent* event);
    void refuse();

    Qt::Alignment m_alignment = Qt::AlignRight;
    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_enteredByClick = false;
};

} // namespace ui
