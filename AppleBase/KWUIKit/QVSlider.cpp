/*
 * Maps the slider's range to horizontal pixels and back, paints the track, the played part and the
 * knob, and turns drags with the left button into slider positions. Painting goes from the
 * position through fraction() to knobRect(), while the mouse handlers go the other way through
 * valueAt(). The pressed flag links press, move and release and also selects the knob's image.
 */
#include "QVSlider.h"

#include "KWImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The track's pieces: the left end, the middle and the right end, and the played part.
constexpr int EndWidth = 4;
} // namespace

QVSlider::QVSlider(QWidget *parent)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

double QVSlider::fraction() const
{
    // Uses the slider position, which follows a drag, and answers 0 for an empty range instead of
    // dividing by zero.
    const int span = maximum() - minimum();
    return span > 0 ? double(sliderPosition() - minimum()) / span : 0.0;
}

QRect QVSlider::knobRect() const
{
    // The knob travels the width less its own 20 pixels: at width 220 and fraction 0.5, x is 3 +
    // 100 = 103, and the image, drawn 3 pixels further left, covers 100 to 120.
    const int x = 3 + int(std::lround(fraction() * std::max(width() - KnobSize, 0)));
    return QRect(x, (height() - KnobSize) / 2 - 1, KnobSize - 6, KnobSize);
}

int QVSlider::valueAt(int x) const
{
    // The inverse of knobRect, with the pointer at the knob's centre: at width 220, x 110 gives
    // (110 - 10) / 200 = 0.5. Positions beyond the travel are clamped to the range's ends, and a
    // travel of at least 1 keeps the division valid in a narrow widget.
    const int travel = std::max(width() - KnobSize, 1);
    const double at = std::clamp(double(x - KnobSize / 2) / travel, 0.0, 1.0);
    return minimum() + int(std::lround(at * (maximum() - minimum())));
}

void QVSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QPixmap left = KWImage::imageNamed(QStringLiteral("bar-audio-precessbar-left"), ratio);
    const QPixmap middle = KWImage::imageNamed(QStringLiteral("bar-audio-precessbarpath"), ratio);
    const QPixmap right = KWImage::imageNamed(QStringLiteral("bar-audio-precessbarpath-right"), ratio);
    const QPixmap fill = KWImage::imageNamed(QStringLiteral("bar-audio-precessbar"), ratio);
    const int f = fill.isNull() ? 6 : int(fill.height() / fill.devicePixelRatio());
    const QRect track(1, int(std::lround((height() - f) / 2.0)), width() - 9, f);
    painter.drawPixmap(QRect(track.x(), track.y(), EndWidth, f), left);
    painter.drawPixmap(QRect(track.x() + EndWidth, track.y(), track.width() - 2 * EndWidth, f), middle);
    painter.drawPixmap(QRect(track.right() - EndWidth + 1, track.y(), EndWidth, f), right);
    const QRect knob = knobRect();
    // The played part in the fill image's colour with round ends of its own height: the image,
    // stretched, would stretch its ends too.
    if (!fill.isNull()) {
        const QImage fillImage = fill.toImage();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillImage.pixelColor(fillImage.width() / 2, fillImage.height() / 2));
        // Ends 8 pixels past knob.x(), so its round right end lies under the knob image drawn
        // afterwards.
        painter.drawRoundedRect(QRectF(3, track.y(), knob.x() + 5, f), f / 2.0, f / 2.0);
        painter.restore();
    }
    const QPixmap knobImage = KWImage::imageNamed(
        m_pressed ? QStringLiteral("btn-audiobar-processpoint-clicked") : QStringLiteral("btn-audiobar-processpoint-ori"), ratio);
    painter.drawPixmap(QRect(knob.x() - 3, knob.y() + 1, KnobSize, KnobSize), knobImage);
}

void QVSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Must come before the position is set: QAbstractSlider emits sliderMoved only while the
    // slider is down.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().toPoint().x()));
    update();
}

void QVSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position().toPoint().x()));
}

void QVSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    setSliderDown(false);
    update();
}
