#include "QVDropWindowManager.h"

#include "KWColor.h"
#include "KWViewController.h"
#include "KXMoveableWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The window of a popup. It shows a controller's view but never destroys it: however the window
// goes (replaced by the next popup, or deleted with the window it hangs from, the second level
// with the first), the view goes back to its controller first, hidden and without a parent.
// Controllers keep their views, and pointers to the controls inside them, for the next showing.
// A popup that grows is kept inside the available area of its screen.
// The thin grey edge of a popup, drawn over its content: a white popup over a white window
// would otherwise have no visible bounds (there is no shadow without a compositor).
class PopupEdge final : public QWidget
{
public:
    explicit PopupEdge(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("popupEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    qreal radius = 3;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(KWColor::blackColorWithAlpha(0.22f), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

class PopupWindow final : public KXMoveableWindow
{
public:
    PopupWindow(QWidget *parent, QWidget *content)
        : KXMoveableWindow(parent, Qt::Tool | Qt::FramelessWindowHint)
        , m_content(content)
        , m_edge(new PopupEdge(this))
    {
    }
    // Keeps the edge above the content shown since.
    void raiseEdge()
    {
        m_edge->radius = qMax<qreal>(cornerRadius(), 3);
        m_edge->setGeometry(rect());
        m_edge->raise();
        m_edge->show();
    }
    ~PopupWindow() override
    {
        if (m_content && m_content->parentWidget() == this) {
            m_content->hide();
            m_content->setParent(nullptr);
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        KXMoveableWindow::resizeEvent(event);
        m_edge->setGeometry(rect());
        if (isVisible()) {
            const QRect frame(pos(), size());
            const QPoint inside = QVDropWindowManager::keptInside(frame, QVDropWindowManager::availableAreaAt(frame.center()));
            if (inside != frame.topLeft())
                move(inside);
        }
    }

private:
    QPointer<QWidget> m_content;
    PopupEdge *m_edge;
};

} // namespace

bool QVTransientEventMonitor::install()
{
    if (m_installed || !qApp)
        return false;
    qApp->installEventFilter(this);
    m_installed = true;
    return true;
}

void QVTransientEventMonitor::remove()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
    m_installed = false;
}

bool QVTransientEventMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                m_escapeTakenByQtPopup = QApplication::activePopupWidget() != nullptr;
            } else if (m_escapeTakenByQtPopup) {
                // The press closed a menu or list; the release seen by its former owner is not a
                // second Escape. (A release travels up the widgets: each one sees it.)
                if (!QApplication::activePopupWidget())
                    return QObject::eventFilter(watched, event);
            }
        }
    }
    if (m_close) {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if ((mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                && (!m_pressCloses || m_pressCloses(mouse->globalPosition().toPoint())))
                m_close();
        } else if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                m_close();
        }
        return QObject::eventFilter(watched, event);
    }
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    if (!manager.hasPopup())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press travels up the widgets that ignore it; the first one seen decides.
        if ((mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            && manager.pressClosesPopup(mouse->globalPosition().toPoint())) {
            manager.dismissPopupWindow();
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            manager.dismissPopupWindow();
    }
    return QObject::eventFilter(watched, event);
}

QVDropWindowManager &QVDropWindowManager::sharedInstance()
{
    static QVDropWindowManager manager;
    return manager;
}

QVDropWindowManager::~QVDropWindowManager()
{
    m_monitor.remove();
}

QPoint QVDropWindowManager::popupOrigin(const QRect &target, int popupWidth, qint32 position)
{
    int x = target.x();
    if (position == AlignCenter)
        x = target.x() - (popupWidth - target.width()) / 2;
    else if (position != AlignLeft)
        x = target.x() - (popupWidth - target.width());
    return QPoint(x, target.y() + target.height());
}

QPoint QVDropWindowManager::childPopupOrigin(const QRect &target)
{
    return QPoint(target.x() + target.width() + ChildGap, target.y());
}

QRect QVDropWindowManager::availableAreaAt(const QPoint &globalPosition)
{
    QScreen *screen = QGuiApplication::screenAt(globalPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint QVDropWindowManager::keptInside(const QRect &frame, const QRect &available)
{
    if (!available.isValid())
        return frame.topLeft();
    // Pushed back over the right and bottom edges first, so that a popup larger than the area
    // keeps its top left corner (and its title, its first rows) on the screen.
    int x = qMin(frame.x(), available.x() + available.width() - frame.width());
    int y = qMin(frame.y(), available.y() + available.height() - frame.height());
    return QPoint(qMax(x, available.x()), qMax(y, available.y()));
}

namespace {

bool coversAny(const QRect &frame, const QList<QRect> &areas)
{
    for (const QRect &area : areas)
        if (frame.intersects(area))
            return true;
    return false;
}

} // namespace

QPoint QVDropWindowManager::popupOriginOnScreen(const QRect &target, const QSize &size, qint32 position,
                                                const QRect &available, const QList<QRect> &keepClear)
{
    QRect frame(popupOrigin(target, size.width(), position), size);
    QRect above = frame;
    above.moveBottom(target.top() - 1);
    const bool roomAbove = !available.isValid() || above.top() >= available.top();
    // No room below the target: above it, when there is room there.
    if (available.isValid() && frame.bottom() > available.bottom() && roomAbove)
        frame = above;
    // Covering a button of the owner below: above, when that covers none.
    else if (roomAbove && coversAny(frame, keepClear) && !coversAny(above, keepClear))
        frame = above;
    return keptInside(frame, available);
}

QPoint QVDropWindowManager::childPopupOriginOnScreen(const QRect &target, const QRect &parentPopup, const QSize &size,
                                                     const QRect &available, const QList<QRect> &keepClear)
{
    QRect frame(childPopupOrigin(target), size);
    // No room right of the popup: left of it, when there is room there.
    if (available.isValid() && frame.right() > available.right()
        && parentPopup.left() - ChildGap - size.width() >= available.left())
        frame.moveLeft(parentPopup.left() - ChildGap - size.width());
    // Covering a button of the owner: up until the buttons it covered are below it.
    int bottom = frame.bottom();
    for (const QRect &area : keepClear)
        if (frame.intersects(area))
            bottom = qMin(bottom, area.top() - 1 - ChildGap / 2);
    if (bottom < frame.bottom() && (!available.isValid() || bottom - frame.height() + 1 >= available.top()))
        frame.moveBottom(bottom);
    return keptInside(frame, available);
}

bool QVDropWindowManager::isPopupOpen() const
{
    return m_popupWindow && m_popupWindow->isVisible();
}

bool QVDropWindowManager::escapeClosesPopup() const
{
    return isPopupOpen() || QApplication::activePopupWidget();
}

QList<QRect> QVDropWindowManager::buttonsToKeepClear(const QWidget *window)
{
    QList<QRect> areas;
    if (!window)
        return areas;
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->window() != window || !button->isVisible() || button->isFlat())
            continue;
        areas.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    }
    return areas;
}

bool QVDropWindowManager::pressClosesPopup(const QPoint &globalPosition) const
{
    if (!m_popupWindow || !m_popupWindow->isVisible())
        return false;
    // A menu or a pop-up list open from a popup takes the press itself (and closes on it).
    if (QApplication::activePopupWidget())
        return false;
    if (m_popupWindow->frameGeometry().contains(globalPosition))
        return false;
    if (m_childPopWindow && m_childPopWindow->isVisible() && m_childPopWindow->frameGeometry().contains(globalPosition))
        return false;
    return true;
}

// The old window goes; its content goes back to its controller first (PopupWindow).
void QVDropWindowManager::release(QPointer<QWidget> &window)
{
    delete window.data();
    window.clear();
}

namespace {

// Keeps a popup from being dragged by its background: its moves are dropped.
class PinnedWindow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove && watched == parent())
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

KXMoveableWindow *QVDropWindowManager::popupWindow() const
{
    return qobject_cast<KXMoveableWindow *>(m_popupWindow.data());
}

KXMoveableWindow *QVDropWindowManager::childPopWindow() const
{
    return qobject_cast<KXMoveableWindow *>(m_childPopWindow.data());
}

KXMoveableWindow *QVDropWindowManager::makeWindow(QWidget *view, QWidget *parentWindow,
                                                  KXMoveableWindowDelegate *delegate)
{
    auto *window = new PopupWindow(parentWindow, view);
    window->setDelegate(delegate);
    window->resize(view->size());
    view->setParent(window);
    view->move(0, 0);
    view->show();
    window->raiseEdge();
    return window;
}

KXMoveableWindow *QVDropWindowManager::popupViewController(KWViewController *vc, QWidget *target, qint32 position,
                                                           KXMoveableWindowDelegate *delegate)
{
    KXMoveableWindow *window = popupViewController(vc, target, position, KWColorWhite(), 3, true, delegate);
    if (window)
        window->enableStyle();
    return window;
}

KXMoveableWindow *QVDropWindowManager::popupViewController(KWViewController *vc, QWidget *target, qint32 position,
                                                           const QColor &backgroundColor, float windowCornerRadius,
                                                           bool movable, KXMoveableWindowDelegate *delegate)
{
    if (!vc || !vc->view() || !target)
        return nullptr;
    if (m_popupWindow) {
        dismissPopupWindow();
        // The second level goes with the first.
        release(m_childPopWindow);
        m_currentChildViewController.clear();
        release(m_popupWindow);
    }
    // Read only now: the view may have come back from the popups just released.
    QWidget *view = vc->view();
    if (!view)
        return nullptr;
    registerTransientEventMonitor();
    m_currentViewController = vc;
    KXMoveableWindow *window = makeWindow(view, target->window(), delegate);
    window->setBackgroundColor(backgroundColor, windowCornerRadius);
    if (!movable)
        window->installEventFilter(new PinnedWindow(window));
    m_popupWindow = window;
    // A popup that goes with its parent window takes its monitor along.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (m_popupWindow.isNull() || m_popupWindow == window)
            m_monitor.remove();
    });
    const QRect targetRect(target->mapToGlobal(QPoint(0, 0)), target->size());
    window->move(popupOriginOnScreen(targetRect, window->size(), position, availableAreaAt(targetRect.center()),
                                     buttonsToKeepClear(target->window())));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

KXMoveableWindow *QVDropWindowManager::popupChildViewController(KWViewController *vc, QWidget *target,
                                                                KXMoveableWindowDelegate *delegate)
{
    // The view shown in the first level cannot be the second's as well.
    if (!vc || !vc->view() || !target || !m_popupWindow || m_popupWindow->isAncestorOf(vc->view()))
        return nullptr;
    if (m_childPopWindow) {
        dismissChildPopupWindow();
        release(m_childPopWindow);
    }
    QWidget *view = vc->view();
    m_currentChildViewController = vc;
    KXMoveableWindow *window = makeWindow(view, m_popupWindow, delegate);
    window->enableStyle();
    m_childPopWindow = window;
    const QRect targetRect(target->mapToGlobal(QPoint(0, 0)), target->size());
    window->move(childPopupOriginOnScreen(targetRect, m_popupWindow->frameGeometry(), window->size(),
                                          availableAreaAt(targetRect.center()),
                                          buttonsToKeepClear(m_popupWindow->parentWidget() ? m_popupWindow->parentWidget()->window()
                                                                                           : nullptr)));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void QVDropWindowManager::hideAndReturnKey(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    // A popup asked for so shortly before that the window manager has not yet put it up would be
    // put up all the same once hidden, taking the keyboard from the window under it: its native
    // window goes at once instead, before the manager gets to it (showing it again makes another).
    QWindow *native = window->windowHandle();
    const bool putUp = native && native->isExposed();
    window->hide();
    if (native && !putUp)
        native->destroy();
    if (QWidget *parent = window->parentWidget())
        parent->window()->activateWindow();
}

void QVDropWindowManager::dismissPopupWindow()
{
    // The second level goes with the first: hiding a window leaves its child windows up.
    if (m_childPopWindow)
        m_childPopWindow->hide();
    hideAndReturnKey(m_popupWindow);
    m_monitor.remove();
}

void QVDropWindowManager::dismissChildPopupWindow()
{
    hideAndReturnKey(m_childPopWindow);
}

void QVDropWindowManager::registerTransientEventMonitor()
{
    m_monitor.install();
}
