/*
 * Draws the small notification windows and keeps them in one stack on the screen. A new panel
 * first makes room in the list, is appended as its newest entry and gets its place from the common
 * layout step, which places the whole stack from the list order alone. A press on a panel comes
 * back to the manager through the delegate: the panel leaves the list at once, slides out and then
 * closes. While panels are up, an application-wide event filter watches the other windows and
 * queues a new layout when one changes. Panels delete themselves on closing, so the list holds
 * guarded pointers and drops the null ones before using them.
 */
#include "QVNotificationPanel.h"

#include "KWFlip.h"
#include "KWFont.h"
#include "KWImage.h"
#include "QVDisplayText.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// On a 1920 x 1080 screen a new panel gets x = 1920 - 350 = 1570, so its right edge at 1870 leaves
// 50 free. Its y counts up from the bottom: 1080 - 100 = 980, which puts its top edge at 980 + 65
// = 1045, 35 below the screen's top.
constexpr int kRightInset = 350;   // a new panel's x: the screen's width minus this
constexpr int kTopInset = 100;     // a new panel's y (up): the screen's height minus this

QLabel *makeLine(QWidget *parent, const QString &text, const QRect &frame)
{
    auto *label = new QLabel(parent);
    // Titles and messages may hold angle brackets; as plain text they show as typed instead of
    // being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(KWFont12());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x4D, 0x4D, 0x4D));
    label->setPalette(palette);
    label->setGeometry(frame);
    // The press has to reach the panel underneath, which reports it to the delegate.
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
    // Lets the desktop show through outside the rounded corners, which paintEvent leaves
    // unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    // A panel appearing while the user types must not take the keyboard focus from the active
    // window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing is what frees a panel, since it has no parent. The deletion is deferred to the event
    // loop, so a pointer to a closed panel turns null only some time after close() returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(frame);
    // Content frames of the design, with y up inside the panel.
    auto *icon = new QLabel(this);
    // With y up in a height of 65, the icon's y of 27 and height of 30 leave 65 - 27 - 30 = 8
    // above it, equal to its left margin.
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
    // Any mouse button counts as a click. Without a delegate the press is still swallowed, as
    // happens while a clicked panel slides out.
    event->accept();
    if (m_delegate)
        m_delegate->didClickNotificationWindow(this);
}

// ---- The stack ----

namespace {
QRect primaryScreenRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a fixed size stands in, so that the stack still has coordinates to
    // work with.
    return screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
}
} // namespace

QVNotificationPanelManager::QVNotificationPanelManager(QObject *parent)
    : QVNotificationPanelManager(primaryScreenRect(), parent)
{
}

// The origin is relative to the screen's own corner; toScreen adds the corner's position, so a
// screen that doesn't start at 0,0 works too.
QVNotificationPanelManager::QVNotificationPanelManager(const QRect &screen, QObject *parent)
    : QObject(parent), m_screen(screen), m_originX(screen.width() - kRightInset), m_originY(screen.height() - kTopInset)
{
}

QVNotificationPanelManager::~QVNotificationPanelManager()
{
    removeAll();
    followWindows(false);
}

QRect QVNotificationPanelManager::toScreen(const QRect &upFrame) const
{
    // The flip uses the screen's height alone and the shift comes after it. For a 1920 x 1080
    // screen starting at x = 1920, the up frame (1570, 980) becomes (1570, 35) and then (3490,
    // 35).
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
    // Room is made before the new panel joins the list, so the list never exceeds MaxPanels. The
    // layout then runs before show(), so the panel appears in its final place.
    moveDownExistWindow();
    auto *panel = new QVNotificationPanel(title, message, toScreen(newPanelUpFrame()));
    panel->setPanelDelegate(this);
    m_windowItems.append(panel);
    layoutPanels();
    panel->show();
    panel->raise();
    followWindows(true);
    return panel;
}

void QVNotificationPanelManager::moveDownExistWindow()
{
    m_windowItems.removeAll(nullptr);
    if (m_windowItems.size() >= MaxPanels) {
        // Taken off the list before it closes, so the layout below no longer counts it. With five
        // panels listed, four remain and the new one makes five again.
        QPointer<QVNotificationPanel> oldest = m_windowItems.takeFirst();
        if (oldest)
            oldest->close();
    }
    // The others go down a slot each when the new panel takes the top (layoutPanels).
    layoutPanels();
}

void QVNotificationPanelManager::moveUpWindowUnderIndex(qsizetype index)
{
    // The panels older than the one at `index` go up a slot each once it has left the list.
    if (index >= 0 && index < m_windowItems.size())
        m_windowItems.removeAt(index);
    layoutPanels();
}

void QVNotificationPanelManager::layoutPanels()
{
    m_windowItems.removeAll(nullptr);
    const qsizetype count = m_windowItems.size();
    if (count == 0)
        return;
    const QRect place = toScreen(newPanelUpFrame());
    const int down = clearanceBelow(windowTitleBars(), count);
    for (qsizetype i = 0; i < count; ++i) {
        // With three panels, index 2 gets slot 0, index 1 slot 1 and index 0 slot 2: their tops
        // lie at 35, 105 and 175 when no title bar is in the way.
        const qsizetype slot = count - 1 - i;   // the newest (last) at the top
        m_windowItems[i]->move(place.left(), place.top() + down + int(slot) * Step);
    }
}

int QVNotificationPanelManager::clearanceBelow(const QList<QRect> &titleBars, qsizetype count) const
{
    if (count <= 0)
        return 0;
    const QRect place = toScreen(newPanelUpFrame());
    // The stack is treated as one rectangle including the spaces between panels: three panels take
    // 65 + 2 * 70 = 205.
    const int height = QVNotificationPanel::Height + int(count - 1) * Step;
    // The stack's lowest place: its bottom on the screen's bottom edge.
    const int lowest = std::max(0, m_screen.bottom() + 1 - height - place.top());
    // Example: a title bar covering y 20 to 55 meets a stack whose top is at 35. The first round
    // gives 55 + 1 + 5 - 35 = 26, putting the top at 61; the second round finds nothing covered
    // and returns 26. Moving down can run into another window's bar, hence the repeated rounds.
    int down = 0;
    // Each round moves the stack below every title bar it covers; one more round than there are
    // title bars settles it.
    for (qsizetype round = 0; round <= titleBars.size(); ++round) {
        const QRect stack(place.left(), place.top() + down, QVNotificationPanel::Width, height);
        // Starting from the present shift means that a round can only move the stack further down,
        // never back up over a bar it has already cleared.
        int below = down;
        for (const QRect &bar : titleBars) {
            if (bar.intersects(stack))
                below = std::max(below, bar.bottom() + 1 + Gap - place.top());
        }
        if (below == down)
            return down;
        // Staying on the screen wins over keeping clear: at the lowest place the stack may still
        // cover a title bar.
        if (below >= lowest)
            return lowest;
        down = below;
    }
    return down;
}

QList<QRect> QVNotificationPanelManager::windowTitleBars()
{
    QList<QRect> bars;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The panels themselves are left out, or the stack would try to move clear of itself.
        if (!window->isVisible() || window->isMinimized() || qobject_cast<QVNotificationPanel *>(window))
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        // With a window manager's frame 28 high, the bar is 28 + 36 = 64 high; without a frame it
        // is just the 36 of the strip. Intersecting with the frame keeps it inside a window lower
        // than that.
        const QRect bar(frame.left(), frame.top(), frame.width(), client.top() - frame.top() + TitleStripHeight);
        bars.append(bar.intersected(frame));
    }
    return bars;
}

void QVNotificationPanelManager::followWindows(bool follow)
{
    // The flag keeps the filter installed once however many panels are created. At shutdown the
    // application object may already be gone, and then there is nothing to remove the filter from.
    if (follow == m_following || !qApp)
        return;
    m_following = follow;
    if (follow)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool QVNotificationPanelManager::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        break;
    default:
        return false;
    }
    const auto *window = qobject_cast<QWidget *>(watched);
    // Panels must be ignored here: layoutPanels moves them, and reacting to those moves would
    // queue one layout after another without end.
    if (!window || !window->isWindow() || qobject_cast<const QVNotificationPanel *>(window) || m_layoutPending)
        return false;
    // Once the window's change has settled (its frame too), in one pass for a burst of changes.
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        m_layoutPending = false;
        layoutPanels();
    });
    // The filter only observes; every event goes on to its receiver.
    return false;
}

void QVNotificationPanelManager::didClickNotificationWindow(QVNotificationPanel *panel)
{
    const qsizetype index = m_windowItems.indexOf(panel);
    if (index < 0)
        return;
    // Further presses during the slide are no longer reported, so one panel can't start two
    // slides.
    panel->setPanelDelegate(nullptr);
    // Leaving the list before the slide starts lets the older panels close the gap at once, and
    // keeps a layout during the slide from pulling this panel back.
    moveUpWindowUnderIndex(index);
    auto *slide = new QPropertyAnimation(panel, "pos", panel);
    slide->setDuration(SlideMilliseconds);
    slide->setEndValue(QPoint(m_screen.x() + m_screen.width(), panel->y()));
    connect(slide, &QPropertyAnimation::finished, this, [this, target = QPointer<QVNotificationPanel>(panel)] {
        if (target)
            target->close();
        // Only when no live panel is left does the watching of other windows stop; a panel added
        // during the slide keeps it going.
        m_windowItems.removeAll(nullptr);
        if (m_windowItems.isEmpty())
            followWindows(false);
        Q_EMIT panelClosed();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVNotificationPanelManager::removeAll()
{
    // A panel already sliding out is not in the list and finishes on its own. The panels closed
    // here don't cause panelClosed.
    for (const QPointer<QVNotificationPanel> &panel : std::as_const(m_windowItems)) {
        if (panel)
            panel->close();
    }
    m_windowItems.clear();
    followWindows(false);
}
