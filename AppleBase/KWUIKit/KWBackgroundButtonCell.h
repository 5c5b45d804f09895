#pragma once

#include "KWButtonCell.h"
#include "KWThreePartBackground.h"

#include <QColor>

// A button cell over a three-part image background (left cap, centre fill, right cap; a second
// set for the pressed or selected state), or, without images, over a rounded colour background
// with an optional border. The images are looked up by name each time the cell draws.
//
// Selected: while pressed, or for a switch-type button while it is on.
class KWBackgroundButtonCell : public KWButtonCell
{
public:
    void setThreePartBackgroundImages(const QString &leftCap, const QString &centerFill, const QString &rightCap);
    void setHighlightedThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                 const QString &rightCap);
    bool drawsBackgroundImages() const { return m_images.isOn(); }
    QStringList imageNames() const { return m_images.normalNames(); }
    QStringList highlightedImageNames() const { return m_images.selectedNames(); }

    void setCornerRadius(float radius) { m_cornerRadius = radius; }
    float cornerRadius() const { return m_cornerRadius; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    void setSelectedBorderColor(const QColor &color) { m_selectedBorderColor = color; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void setSelectedBackgroundColor(const QColor &color) { m_selectedBackgroundColor = color; }
    QColor borderColor() const { return m_borderColor; }
    QColor selectedBorderColor() const { return m_selectedBorderColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor selectedBackgroundColor() const { return m_selectedBackgroundColor; }

    bool isSelected() const;
    void drawWithFrame(QPainter &painter, const QRectF &frame, QWidget *controlView) override;

protected:
    // The background alone (images or colours), before the standard drawing.
    void drawBackground(QPainter &painter, const QRectF &frame);

private:
    KWThreePartBackground m_images;
    float m_cornerRadius = 0;
    QColor m_borderColor, m_selectedBorderColor, m_backgroundColor, m_selectedBackgroundColor;
};
