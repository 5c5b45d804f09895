/*
 * Cuts an image into nine slices around its caps and paints them so that the corners keep their
 * size. Both drawing methods go through drawSlices, which gets its slices from sliceImages; that
 * cuts them on first use and keeps them. drawCachedInRect adds a second cache, the finished
 * picture, keyed by the destination size.
 */
#include "KWStretchableImage.h"

#include <QMutexLocker>
#include <QPainter>

KWStretchableImage::KWStretchableImage(const QPixmap &image, const KWEdgeInsets &insets)
    : m_image(image)
    , m_insets(insets)
{
}

// Written out because a mutex cannot be copied. The copy gets its own lock and empty caches, so it
// cuts its slices again from the image and insets.
KWStretchableImage::KWStretchableImage(const KWStretchableImage &other)
    : m_image(other.m_image)
    , m_insets(other.m_insets)
{
}

KWStretchableImage KWStretchableImage::stretchableImageWithLeftCapWidth(const QPixmap &image, qreal leftCapWidth,
                                                                        qreal topCapHeight)
{
    return KWStretchableImage(image, KWEdgeInsets{topCapHeight, leftCapWidth, topCapHeight, leftCapWidth});
}

KWStretchableImage KWStretchableImage::stretchableImageWithEdgeInsets(const QPixmap &image,
                                                                      const KWEdgeInsets &insets)
{
    return KWStretchableImage(image, insets);
}

QPixmap KWStretchableImage::sliceFromRect(const QRectF &rect) const
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return {};
    // The rectangle is in points but copy() works in device pixels. At a ratio of 2, a part 10 x 6
    // at x = 4 is copied as 20 x 12 pixels from x = 8; setting the ratio on the slice makes it
    // measure 10 x 6 points again.
    const qreal ratio = m_image.devicePixelRatio();
    const QRect source(qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
                       qRound(rect.height() * ratio));
    QPixmap slice = m_image.copy(source);
    slice.setDevicePixelRatio(ratio);
    return slice;
}

QList<QPixmap> KWStretchableImage::sliceImages()
{
    const QMutexLocker locker(&m_lock);
    if (!m_slices.isEmpty())
        return m_slices;
    const QSizeF size = m_image.deviceIndependentSize();
    const qreal W = size.width(), H = size.height();
    const qreal L = m_insets.left, T = m_insets.top, R = m_insets.right, B = m_insets.bottom;
    // An image of 30 x 20 with caps of 10 at the sides and 5 at top and bottom leaves a centre of
    // 10 x 10.
    const qreal CW = W - L - R, CH = H - T - B;
    // Rows from the top of the picture: the top caps, the middle, the bottom caps.
    const qreal rows[3][2] = {{0, T}, {T, CH}, {H - B, B}};
    const qreal columns[3][2] = {{0, L}, {L, CW}, {W - R, R}};
    QList<QPixmap> slices;
    for (const auto &row : rows) {
        for (const auto &column : columns)
            slices.append(sliceFromRect(QRectF(column[0], row[0], column[1], row[1])));
    }
    m_slices = slices;
    return m_slices;
}

void KWStretchableImage::setSliceImages(const QList<QPixmap> &slices)
{
    const QMutexLocker locker(&m_lock);
    // An empty list makes the next sliceImages call cut the image again; a list with any other
    // count than nine makes drawSlices draw nothing.
    m_slices = slices;
}

void KWStretchableImage::drawSlices(QPainter &painter, const QRectF &rect)
{
    // This is a copy of the list, so drawing needs no lock even if setSliceImages replaces the
    // member meanwhile.
    const QList<QPixmap> slices = sliceImages();
    if (slices.size() != 9)
        return;
    const auto sizeOf = [&](int i) { return slices.at(i).deviceIndependentSize(); };
    // Cap sizes are read from the slices, not the insets, because the slices can be replaced. A
    // corner is empty when either of its caps is 0, so the edge slice stands in: with a top cap of
    // 0 and a left cap of 10, slice 0 has no width and slice 3 gives 10.
    const qreal left = sizeOf(0).width() > 0 ? sizeOf(0).width() : sizeOf(3).width();
    const qreal right = sizeOf(2).width() > 0 ? sizeOf(2).width() : sizeOf(5).width();
    const qreal top = sizeOf(0).height() > 0 ? sizeOf(0).height() : sizeOf(1).height();
    const qreal bottom = sizeOf(6).height() > 0 ? sizeOf(6).height() : sizeOf(7).height();
    // For a target 100 wide at x = 0 with side caps of 10, the columns start at 0, 10 and 90 and
    // the middle is 80 wide. A target narrower than both caps makes the middle negative, and the
    // loop skips it.
    const qreal xs[3][2] = {{rect.left(), left}, {rect.left() + left, rect.width() - left - right},
                            {rect.right() - right, right}};
    const qreal ys[3][2] = {{rect.top(), top}, {rect.top() + top, rect.height() - top - bottom},
                            {rect.bottom() - bottom, bottom}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QPixmap &slice = slices.at(row * 3 + column);
            const QRectF target(xs[column][0], ys[row][0], xs[column][1], ys[row][1]);
            // The source rectangle is in the slice's device pixels, hence size() here and not the
            // device-independent size.
            if (!slice.isNull() && target.width() > 0 && target.height() > 0)
                painter.drawPixmap(target, slice, QRectF(QPointF(0, 0), slice.size()));
        }
    }
}

void KWStretchableImage::drawInRect(QPainter &painter, const QRectF &rect)
{
    drawSlices(painter, rect);
}

void KWStretchableImage::drawCachedInRect(QPainter &painter, const QRectF &rect)
{
    if (m_cachedImageSize != rect.size() || m_cachedImage.isNull()) {
        m_cachedImageSize = rect.size();
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The picture is made in device pixels to stay sharp: 50 x 20 points at a ratio of 2 need
        // 100 x 40 pixels.
        QPixmap picture((rect.size() * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter into(&picture);
        drawSlices(into, QRectF(QPointF(0, 0), rect.size()));
        // Painting ends before the pixmap is shared with the member, as a pixmap should not be
        // copied while a painter is active on it.
        into.end();
        m_cachedImage = picture;
    }
    painter.drawPixmap(rect.topLeft(), m_cachedImage);
}
