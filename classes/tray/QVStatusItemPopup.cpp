/*
 * Places a frameless window with an arrow next to a tray icon and keeps the window and the hosted
 * view at matching sizes. place() does the arithmetic alone; updatePlacement() applies it when the
 * popup is made and again when the hosted view changes its own size. In the other direction
 * resizeEvent() fits the view to the window. m_placing and the size comparisons stop the two from
 * answering each other without end. takeContent() must come before the destructor if the view is
 * to survive.
 */
#include "QVStatusItemPopup.h"

#include "KWColor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>

QVStatusItemPopup::Placement QVStatusItemPopup::place(const QRect &icon, const QSize &contentSize, const QRect &screen)
{
    const int width = contentSize.width() + 2 * margin;
    const int height = contentSize.height() + 2 * margin + arrowHeight;
    const int centreX = icon.x() + std::max(0, icon.width()) / 2;
    // A point icon counts as having no height, so the popup hangs from the point itself.
    const int iconBottom = icon.isEmpty() ? icon.y() : icon.y() + icon.height();
    const int below = iconBottom + distance;
    const int above = icon.y() - distance - height;
    bool arrowUp = below + height <= screen.y() + screen.height();
    // Neither fits: the side with more room.
    if (!arrowUp && above < screen.y())
        arrowUp = screen.y() + screen.height() - below >= icon.y() - screen.y();
    int y = arrowUp ? below : above;
    // The inner max keeps clamp's upper bound from falling below its lower one; a popup taller
    // than the screen starts at the top.
    y = std::clamp(y, screen.y(), std::max(screen.y(), screen.y() + screen.height() - height));
    int x = centreX - width / 2;
    // For an icon at x 1240, 24 wide, and a 364 popup on a 1280 screen, the centre 1252 asks for x
    // 1070, which becomes 916; the arrow then sits at 1252 - 916 = 336.
    x = std::clamp(x, screen.x(), std::max(screen.x(), screen.x() + screen.width() - width));
    const int inset = cornerRadius + arrowBaseWidth / 2;
    const int arrowX = std::clamp(centreX - x, inset, std::max(inset, width - inset));
    return {QRect(x, y, width, height), arrowUp, arrowX};
}

QVStatusItemPopup::QVStatusItemPopup(QWidget *content, const QRect &icon)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint),
      m_content(content), m_icon(icon)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Quorva Today"));
    if (m_content) {
        m_content->setParent(this);
        m_content->installEventFilter(this);
        m_content->show();
    }
    updatePlacement();
    setWindowOpacity(0.0);
}

void QVStatusItemPopup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_faded)
        return;
    // Set on the first show, so hiding and showing again does not replay the fade.
    m_faded = true;
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QVStatusItemPopup::~QVStatusItemPopup()
{
    if (m_content)
        m_content->removeEventFilter(this);
}

// The caller takes over the view; a second call, or one after the view was destroyed, gives null.
QWidget *QVStatusItemPopup::takeContent()
{
    QWidget *content = m_content;
    if (content) {
        content->removeEventFilter(this);
        content->hide();
        content->setParent(nullptr);
        m_content = nullptr;
    }
    return content;
}

QSize QVStatusItemPopup::contentSize() const
{
    return m_content ? m_content->size() : emptySize;
}

void QVStatusItemPopup::updatePlacement()
{
    QScreen *screen = QGuiApplication::screenAt(m_icon.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    m_placement = place(m_icon, contentSize(), area);
    // A resize event arriving inside setGeometry() must not move the view yet; that is done once
    // below, with the frame settled.
    m_placing = true;
    setGeometry(m_placement.frame);
    m_placing = false;
    if (m_content && m_content->geometry() != bodyRect())
        m_content->setGeometry(bodyRect());
    update();
}

QRect QVStatusItemPopup::bodyRect() const
{
    const int top = m_placement.arrowUp ? arrowHeight : 0;
    // Undoes the sums of place(): a 364 by 94 window leaves 360 by 80 for the view.
    return QRect(margin, top + margin, width() - 2 * margin, height() - arrowHeight - 2 * margin);
}

void QVStatusItemPopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The hosted list may resize the window itself: the view follows.
    if (!m_placing && m_content && m_content->geometry() != bodyRect())
        m_content->setGeometry(bodyRect());
}

bool QVStatusItemPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize && !m_placing && m_content->size() != bodyRect().size())
        updatePlacement();
    return QWidget::eventFilter(watched, event);
}

bool QVStatusItemPopup::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        Q_EMIT deactivated();
    return QWidget::event(event);
}

void QVStatusItemPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool up = m_placement.arrowUp;
    const QRectF body(0, up ? arrowHeight : 0, width(), height() - arrowHeight);
    QPainterPath path;
    path.addRoundedRect(body, cornerRadius, cornerRadius);
    const double tipX = m_placement.arrowX;
    const double baseY = up ? body.top() : body.bottom();
    const double tipY = up ? 0 : height();
    QPainterPath arrow;
    // Half a pixel of overlap with the body lets united() join both shapes without a seam.
    arrow.moveTo(tipX - arrowBaseWidth / 2.0, baseY + (up ? 0.5 : -0.5));
    arrow.lineTo(tipX, tipY);
    arrow.lineTo(tipX + arrowBaseWidth / 2.0, baseY + (up ? 0.5 : -0.5));
    arrow.closeSubpath();
    path = path.united(arrow);
    painter.fillPath(path, KWColorWhite());
}
