#pragma once

#include <QList>
#include <QPixmap>
#include <QRecursiveMutex>
#include <QSizeF>

class QPainter;

// Cap insets of a stretchable image, in points of the source image.
struct KWEdgeInsets
{
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    bool operator==(const KWEdgeInsets &other) const = default;
};

// An image that stretches as nine parts around fixed caps: the corners keep their size, the
// edges stretch along one axis and the centre along both. The nine slices are cut once, on the
// first stretched drawing; the last stretched picture is kept and drawn again as long as the
// destination size stays the same.
//
// Slices are kept in the order top left, top edge, top right, left edge, centre, right edge,
// bottom left, bottom edge, bottom right. A side with a cap of 0, or a centre made negative by
// caps wider than the image, gives empty slices: nothing is drawn there.
class KWStretchableImage
{
public:
    KWStretchableImage(const QPixmap &image, const KWEdgeInsets &insets);

    // Symmetric caps: top = bottom = topCapHeight, left = right = leftCapWidth.
    static KWStretchableImage stretchableImageWithLeftCapWidth(const QPixmap &image, qreal leftCapWidth,
                                                               qreal topCapHeight);
    static KWStretchableImage stretchableImageWithEdgeInsets(const QPixmap &image, const KWEdgeInsets &insets);

    KWStretchableImage(const KWStretchableImage &other);
    KWStretchableImage &operator=(const KWStretchableImage &other) = delete;

    QPixmap image() const { return m_image; }
    KWEdgeInsets stretchInsets() const { return m_insets; }
    // A later change of the insets does not cut the slices again.
    void setStretchInsets(const KWEdgeInsets &insets) { m_insets = insets; }

    // One part of the image, from a rectangle in the image's own coordinates (origin at the
    // upper left); an empty pixmap for a rectangle without width or height.
    QPixmap sliceFromRect(const QRectF &rect) const;
    QList<QPixmap> sliceImages();
    void setSliceImages(const QList<QPixmap> &slices);

    // Draws stretched into `rect`, without the cache.
    void drawInRect(QPainter &painter, const QRectF &rect);
    // Draws stretched into `rect` through the cache.
    void drawCachedInRect(QPainter &painter, const QRectF &rect);

    QPixmap cachedImage() const { return m_cachedImage; }
    QSizeF cachedImageSize() const { return m_cachedImageSize; }

private:
    void drawSlices(QPainter &painter, const QRectF &rect);

    QPixmap m_image;
    KWEdgeInsets m_insets;
    QList<QPixmap> m_slices;   // empty until first needed
    QPixmap m_cachedImage;
    QSizeF m_cachedImageSize;
    QRecursiveMutex m_lock;   // guards the slices
};
