/*
 * Draws small notification windows and keeps them as a stack at the right of the screen. A new
 * panel takes the top place after the older ones have moved one step down; a click slides its
 * panel off the right edge and moves the ones below it up. The list runs from oldest to newest, so
 * a lower index stands lower on screen. Panels delete themselves on close and the list holds them
 * by QPointer, so an entry can turn null and is checked before use.
 */
#include "QVNotificationPanel.h"

#include "KWFlip.h"
#include "KWFont.h"
#include "KWImage.h"
#include "QVDisplayText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>

namespace {

constexpr int kRightInset = 350;   // a new panel's x: the screen's width minus this
constexpr int kTopInset = 100;     // a new panel's y (up): the screen's height minus this

QLabel *makeLine(QWidget *parent, const QString &text, const QRect &frame)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(KWFont12());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x4D, 0x4D, 0x4D));
    label->setPalette(palette);
    label->setGeometry(frame);
    // Presses go through the label to the panel, whose mousePressEvent reports them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Cut at the tail to the line's width.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, frame.width()));
    label->setToolTip(plainTextToolTip(text));
    return label;
}

} // namespace

QVNotificationPanel::QVNotificationPanel(const QString &title, const QString &message, const QRect &frame)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_title(title), m_message(message)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Together with WindowDoesNotAcceptFocus this leaves the keyboard focus in the window the user
    // is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing frees the panel, so whoever keeps a pointer to it needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(frame);
    // Content frames of the design, with y up inside the panel.
    auto *icon = new QLabel(this);
    icon->setGeometry(KWFlip::rect(QRectF(8, 27, 30, 30), Height).toRect());
    icon->setPixmap(KWImage::imageNamed(QStringLiteral("icon-notificationwindow"), devicePixelRatioF()));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel = makeLine(this, m_title, KWFlip::rect(QRectF(48, 38, 230, 22), Height).toRect());
    m_messageLabel = makeLine(this, m_message, KWFlip::rect(QRectF(48, 18, 230, 22), Height).toRect());
}

void QVNotificationPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    QLinearGradient gradient(0, 0, width(), 0);
    QColor from(0xF2, 0xF2, 0xF2), to(0xFA, 0xFA, 0xFA);
    from.setAlphaF(0.95);
    to.setAlphaF(0.95);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillPath(path, gradient);
    // An edge in place of the shadow a compositor may not draw.
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawPath(path);
}

void QVNotificationPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_delegate)
        m_delegate->didClickNotificationWindow(this);
}

// ---- The stack ----

namespace {
QRect primaryScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
}
} // namespace

QVNotificationPanelManager::QVNotificationPanelManager(QObject *parent)
    : QVNotificationPanelManager(primaryScreenRect(), parent)
{
}

// On a 1920 by 1080 screen the origin is x 1570 and y 980, counted up from the bottom. The
// screen's own offset is left out here and added by toScreen.
QVNotificationPanelManager::QVNotificationPanelManager(const QRect &screen, QObject *parent)
    : QObject(parent), m_screen(screen), m_originX(screen.width() - kRightInset), m_originY(screen.height() - kTopInset)
{
}

QVNotificationPanelManager::~QVNotificationPanelManager()
{
    // The panels have no parent, so without this they would outlive the manager and keep it as
    // their delegate.
    removeAll();
}

QRect QVNotificationPanelManager::toScreen(const QRect &upFrame) const
{
    // The flip works within the screen, so the offset comes last: on a screen that starts at x
    // 1920, a panel at x 1570 lands at 3490.
    return KWFlip::rect(QRectF(upFrame), m_screen.height()).toRect().translated(m_screen.topLeft());
}

QList<QVNotificationPanel *> QVNotificationPanelManager::panels() const
{
    QList<QVNotificationPanel *> list;
    for (const QPointer<QVNotificationPanel> &panel : m_windowItems) {
        if (panel)
            list.append(panel.data());
    }
    return list;
}

QVNotificationPanel *QVNotificationPanelManager::createAndShowNotificationWithTitle(const QString &title,
                                                                                   const QString &message)
{
    // The older panels move before the new one is appended; otherwise it would be moved along with
    // them.
    moveDownExistWindow();
    auto *panel = new QVNotificationPanel(title, message, toScreen(newPanelUpFrame()));
    panel->setPanelDelegate(this);
    m_windowItems.append(panel);
    panel->show();
    panel->raise();
    return panel;
}

void QVNotificationPanelManager::moveDownExistWindow()
{
    // Entries of deleted panels go first, so that they do not count towards MaxPanels.
    m_windowItems.removeAll(nullptr);
    if (m_windowItems.isEmpty())
        return;
    // Makes room for the panel about to come: the oldest one, lowest on screen, closes at once
    // without a slide.
    if (m_windowItems.size() >= MaxPanels) {
        QPointer<QVNotificationPanel> oldest = m_windowItems.takeFirst();
        if (oldest)
            oldest->close();
    }
    // Down on screen: the design's y minus the step.
    for (const QPointer<QVNotificationPanel> &panel : std::as_const(m_windowItems)) {
        if (panel)
            panel->move(panel->x(), panel->y() + Step);
    }
}

void QVNotificationPanelManager::moveUpWindowUnderIndex(qsizetype index)
{
    // Entries before the index are older and stand below it, so they move up to fill the gap;
    // newer ones stay where they are.
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (QVNotificationPanel *panel = m_windowItems[i].data())
            panel->move(panel->x(), panel->y() - Step);
    }
}

void QVNotificationPanelManager::didClickNotificationWindow(QVNotificationPanel *panel)
{
    const qsizetype index = m_windowItems.indexOf(panel);
    if (index < 0)
        return;
    // A second press during the slide finds no delegate and does nothing.
    panel->setPanelDelegate(nullptr);
    moveUpWindowUnderIndex(index);
    m_windowItems.removeAt(index);
    auto *slide = new QPropertyAnimation(panel, "pos", panel);
    slide->setDuration(SlideMilliseconds);
    // The end point puts the panel's left edge on the screen's right edge, at an unchanged height.
    slide->setEndValue(QPoint(m_screen.x() + m_screen.width(), panel->y()));
    // The signal comes when the slide has ended, long after the panel left the list. Panels closed
    // as the oldest or by removeAll do not emit it.
    connect(slide, &QPropertyAnimation::finished, this, [this, target = QPointer<QVNotificationPanel>(panel)] {
        if (target)
            target->close();
        Q_EMIT panelClosed();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVNotificationPanelManager::removeAll()
{
    for (const QPointer<QVNotificationPanel> &panel : std::as_const(m_windowItems)) {
        if (panel)
            panel->close();
    }
    m_windowItems.clear();
}
