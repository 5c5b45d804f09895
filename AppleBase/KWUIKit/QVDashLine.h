#pragma once

#include <QColor>
#include <QWidget>

// A one-point dotted line (1 on, 1 off) along the top or the left edge of its frame; horizontal
// unless made vertical. Without a colour it draws in 0xA8B1BB.
class QVDashLine : public QWidget
{
    Q_OBJECT
public:
    explicit QVDashLine(QWidget *parent = nullptr);

    static QVDashLine *horizonLineWithFrame(const QRect &frame, QWidget *parent = nullptr);
    static QVDashLine *horizonLineWithFrame(const QRect &frame, const QColor &color, QWidget *parent = nullptr);
    static QVDashLine *verticalLineWithFrame(const QRect &frame, QWidget *parent = nullptr);

    bool isHorizontal() const { return m_horizontal; }
    void setIsHorizontal(bool horizontal) { m_horizontal = horizontal; }
    // An invalid colour is "none": the default colour.
    void setColor(const QColor &color) { m_color = color; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_horizontal = true;
    QColor m_color;
};
