#include "QVDropWindowManager.h"

#include "KWColor.h"
#include "KWViewController.h"
#include "KXMoveableWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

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
    return QPoint(target.x() + target.width() + 10, target.y());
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

// The content goes back to its caller before the old window goes.
void QVDropWindowManager::release(QPointer<QWidget> &window, KWViewController *content)
{
    QWidget *view = content ? content->view() : nullptr;
    if (view && window && window->isAncestorOf(view)) {
        view->hide();
        view->setParent(nullptr);
    }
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
    auto *window = new KXMoveableWindow(parentWindow, Qt::Tool | Qt::FramelessWindowHint);
    window->setDelegate(delegate);
    window->resize(view->size());
    view->setParent(window);
    view->move(0, 0);
    view->show();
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
    QWidget *view = vc ? vc->view() : nullptr;
    if (!view || !target)
        return nullptr;
    if (m_popupWindow) {
        dismissPopupWindow();
        release(m_popupWindow, m_currentViewController);
    }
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
    window->move(popupOrigin(targetRect, view->width(), position));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

KXMoveableWindow *QVDropWindowManager::popupChildViewController(KWViewController *vc, QWidget *target,
                                                                KXMoveableWindowDelegate *delegate)
{
    QWidget *view = vc ? vc->view() : nullptr;
    if (!view || !target || !m_popupWindow)
        return nullptr;
    if (m_childPopWindow) {
        dismissChildPopupWindow();
        release(m_childPopWindow, m_currentChildViewController);
    }
    m_currentChildViewController = vc;
    KXMoveableWindow *window = makeWindow(view, m_popupWindow, delegate);
    window->enableStyle();
    m_childPopWindow = window;
    window->move(childPopupOrigin(QRect(target->mapToGlobal(QPoint(0, 0)), target->size())));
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
