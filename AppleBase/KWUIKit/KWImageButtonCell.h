#pragma once

#include "KWBackgroundButtonCell.h"

// The cell of a KWImageButton: the image and the title go where the button laid them out
// (imageFrame and titleFrame) when the cell draws for a KWImageButton; for any other button, in
// the frame given.
class KWImageButtonCell : public KWBackgroundButtonCell
{
public:
    void setImageFrame(const QRectF &frame) { m_imageFrame = frame; }
    QRectF imageFrame() const { return m_imageFrame; }
    void setTitleFrame(const QRectF &frame) { m_titleFrame = frame; }
    QRectF titleFrame() const { return m_titleFrame; }

    void drawImage(QPainter &painter, const QPixmap &image, const QRectF &frame, QWidget *controlView) override;
    QRectF drawTitle(QPainter &painter, const QString &title, const KWTextAttributes &attributes, const QRectF &frame,
                     QWidget *controlView) override;

private:
    QRectF m_imageFrame;
    QRectF m_titleFrame;
};
