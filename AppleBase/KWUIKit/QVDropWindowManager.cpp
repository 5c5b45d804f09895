#include "QVDropWindowManager.h"

#include "KWColor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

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
    if (m_popupWindow->frameGeometry().contains(globalPosition))
        return false;
    if (m_childPopWindow && m_childPopWindow->isVisible() && m_childPopWindow->frameGeometry().contains(globalPosition))
        return false;
    return true;
}

// The content goes back to its caller before the old window goes.
void QVDropWindowManager::release(QPointer<QWidget> &window, QPointer<QWidget> &content)
{
    if (content && window && window->isAncestorOf(content)) {
        content->hide();
        content->setParent(nullptr);
    }
    delete window.data();
    window.clear();
}

QWidget *QVDropWindowManager::makeWindow(QWidget *view, QWidget *parentWindow)
{
    auto *window = new QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->resize(view->size());
    view->setParent(window);
    view->move(0, 0);
    view->show();
    return window;
}

QWidget *QVDropWindowManager::popupViewController(QWidget *view, QWidget *target, qint32 position)
{
    return popupViewController(view, target, position, KWColorWhite(), 3, false);
}

QWidget *QVDropWindowManager::popupViewController(QWidget *view, QWidget *target, qint32 position,
                                                  const QColor &backgroundColor, float windowCornerRadius, bool movable)
{
    Q_UNUSED(backgroundColor);
    Q_UNUSED(windowCornerRadius);
    Q_UNUSED(movable);
    if (!view || !target)
        return nullptr;
    if (m_popupWindow) {
        dismissPopupWindow();
        release(m_popupWindow, m_currentViewController);
    }
    registerTransientEventMonitor();
    m_currentViewController = view;
    QWidget *window = makeWindow(view, target->window());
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

QWidget *QVDropWindowManager::popupChildViewController(QWidget *view, QWidget *target)
{
    if (!view || !target || !m_popupWindow)
        return nullptr;
    if (m_childPopWindow) {
        dismissChildPopupWindow();
        release(m_childPopWindow, m_currentChildViewController);
    }
    m_currentChildViewController = view;
    QWidget *window = makeWindow(view, m_popupWindow);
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
    window->hide();
    if (QWidget *parent = window->parentWidget())
        parent->window()->activateWindow();
}

void QVDropWindowManager::dismissPopupWindow()
{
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
