#pragma once

#include <QColor>
#include <QWidget>

// A view (always flipped: origin at the upper left) with a background clipped to a rounded
// rectangle and an optional border, solid or dashed (3 on, 2 off), one point wide.
class KWFlippedView : public QWidget
{
    Q_OBJECT
public:
    explicit KWFlippedView(QWidget *parent = nullptr);

    bool isFlipped() const { return true; }
    void clearSubviews();

    void setBordered(bool on) { m_bordered = on; }
    void setBorderedWithDashline(bool on) { m_borderedWithDashline = on; }
    void setCornerRadius(float radius) { m_cornerRadius = radius; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    bool isBordered() const { return m_bordered; }
    bool isBorderedWithDashline() const { return m_borderedWithDashline; }
    float cornerRadius() const { return m_cornerRadius; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bordered = false;
    bool m_borderedWithDashline = false;
    float m_cornerRadius = 0;
    QColor m_backgroundColor;
    QColor m_borderColor;
};
