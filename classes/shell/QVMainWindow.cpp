/*
 * Draws the title strip and its spinner, and turns events of the main window into signals. The
 * spinner's timer advances a step counter and asks for a repaint, and paintEvent derives each
 * spoke's shade from that counter. The window runs the base class's handling in each override, and
 * reports its first showing through the event queue.
 */
#include "QVMainWindow.h"

#include "KWColor.h"
#include "QVNumberInputView.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int spinnerSpokes = 12;
constexpr int spinnerStepMilliseconds = 80;
} // namespace

QVSpinner::QVSpinner(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(spinnerStepMilliseconds);
    // The step stays within 0 to 11, and a full turn takes 12 * 80 = 960 ms. Stopping keeps the
    // step, so a restart goes on from the same spoke.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spinnerSpokes;
        update();
    });
}

void QVSpinner::startAnimation()
{
    m_timer->start();
}

void QVSpinner::stopAnimation()
{
    m_timer->stop();
}

bool QVSpinner::isAnimating() const
{
    return m_timer->isActive();
}

void QVSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = qMin(width(), height()) / 2.0 - 1;
    for (int i = 0; i < spinnerSpokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (m_step - i + spinnerSpokes) % spinnerSpokes;
        QColor color = KWColor::colorFromRGB(0x555555);
        // At step 2, spoke 2 has age 0 and is opaque, while spoke 3 has age (2 - 3 + 12) % 12 =
        // 11. Dividing by 14 instead of 12 leaves that oldest spoke an alpha of about 0.21, so it
        // stays visible.
        color.setAlphaF(1.0 - age / qreal(spinnerSpokes + 2));
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Each spoke is turned from the upright position; without save and restore the angles
        // would add up.
        painter.save();
        painter.rotate(i * 360.0 / spinnerSpokes);
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer));
        painter.restore();
    }
}

QVTitleBar::QVTitleBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
}

void QVTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // Widget coordinates grow downwards: the top edge is y = 0.
    QPainterPath background;
    // The plain rectangle squares off the lower corners and overlaps the rounded one. Winding fill
    // keeps the overlap painted, where the odd-even rule would leave it empty.
    background.setFillRule(Qt::WindingFill);
    background.addRoundedRect(QRectF(0, 0, w, h), 4, 4);
    background.addRect(QRectF(0, h / 2, w, h / 2));
    painter.fillPath(background, KWColor::colorFromRGB(0xCCCCCC));
    // Smoothing is switched off for the one-pixel lines, so that they stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(2, 0, w - 4, 1), KWColor::whiteColorWithAlpha(0.4f));
    painter.fillRect(QRectF(0, h - 1, w, 1), KWColor::colorFromRGB(0x969696));
}

QVMainWindow::QVMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
}

void QVMainWindow::closeEvent(QCloseEvent *event)
{
    // Listeners hear of the close before the base class handles the event.
    Q_EMIT windowWillClose();
    QMainWindow::closeEvent(event);
}

void QVMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, and do not count as presenting it. The flag is set before the call is queued, so
    // firstShown goes out once.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        // After the show has been handled, as a caller that presents the window expects.
        QMetaObject::invokeMethod(this, &QVMainWindow::firstShown, Qt::QueuedConnection);
    }
}

void QVMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT windowDidResize();
}

void QVMainWindow::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken away only from a number field; another kind of focused widget keeps it.
    if (QWidget *focus = focusWidget(); dynamic_cast<QVNumberInputView *>(focus))
        focus->clearFocus();
    QMainWindow::mousePressEvent(event);
}
