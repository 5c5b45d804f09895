#include "QVNoticesPopover.h"

#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVNoticesList.h"
#include "QVWindowContentFactory.h"

#include <QEvent>
#include <QWidget>

QVNoticesPopover::QVNoticesPopover(QObject *parent)
    : QObject(parent)
    , m_content(QVWindowContentFactory::current().makeNoticesList())
{
    if (!m_content) {
        m_content = std::make_shared<KWViewController>();
        m_content->view()->resize(emptyWidth, emptyHeight);
    }
    m_content->view()->setObjectName(QStringLiteral("noticesPopoverContent"));
}

QVNoticesPopover::~QVNoticesPopover()
{
    close();
    // The popup manager forgets a content that goes.
    if (QWidget *view = m_content ? m_content->view() : nullptr; view && m_window && m_window->isAncestorOf(view))
        view->setParent(nullptr);
}

QVNoticesList *QVNoticesPopover::list() const
{
    return dynamic_cast<QVNoticesList *>(m_content.get());
}

bool QVNoticesPopover::isShown() const
{
    return m_window && m_window->isVisible()
           && QVDropWindowManager::sharedInstance().currentViewController() == m_content.get();
}

QWidget *QVNoticesPopover::window() const
{
    return isShown() ? m_window.data() : nullptr;
}

QPoint QVNoticesPopover::originBelow(const QRect &anchor, int width, int offset)
{
    const int centre = anchor.x() + anchor.width() / 2;
    return QPoint(centre - width / 2 - offset, anchor.y() + anchor.height());
}

void QVNoticesPopover::showRelativeToView(QWidget *anchor, QWidget *clearOf)
{
    if (!anchor)
        return;
    if (m_anchor != anchor) {
        if (m_anchor)
            m_anchor->removeEventFilter(this);
        m_anchor = anchor;
        anchor->installEventFilter(this);
    }
    KXMoveableWindow *window = QVDropWindowManager::sharedInstance().popupViewController(
        m_content.get(), anchor, QVDropWindowManager::AlignCenter);
    if (!window)
        return;
    m_window = window;
    window->setObjectName(QStringLiteral("noticesPopover"));
    window->installEventFilter(this);
    QPoint origin = originBelow(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), window->width(), m_offset);
    if (clearOf)
        origin.setY(qMax(origin.y(), clearOf->mapToGlobal(QPoint(0, clearOf->height())).y()));
    window->move(origin);
}

void QVNoticesPopover::close()
{
    if (isShown())
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
}

bool QVNoticesPopover::takeClosedByAnchorPress()
{
    const bool closed = m_closedByAnchorPress;
    m_closedByAnchorPress = false;
    return closed;
}

// The popup manager closes the popup on a press outside it, before the press reaches the widget
// under the pointer. When that widget is the anchor, its click that follows would open the popup
// again at once: the press is remembered until the anchor's button is released.
bool QVNoticesPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Hide) {
        m_hiddenDuringEvent = true;
        // Forgotten once the event that closed it has been handled.
        QMetaObject::invokeMethod(this, [this] { m_hiddenDuringEvent = false; }, Qt::QueuedConnection);
        Q_EMIT closed();
    } else if (watched == m_anchor) {
        if (event->type() == QEvent::MouseButtonPress && m_hiddenDuringEvent)
            m_closedByAnchorPress = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            QMetaObject::invokeMethod(this, [this] { m_closedByAnchorPress = false; }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
