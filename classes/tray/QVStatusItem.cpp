/*
 * Runs the tray icon and the popup that opens under it. A click goes to
 * showStatusItemPopupWindow(), which flips the highlight and, for a signed-in user, has
 * toggleAttachedWindowUnderStatusItem() open or close the popup. A press outside or a lost
 * activation goes to popupDidResign(), which clears the open flag at once but removes the popup
 * only after a delay. m_isShowStatusItemWindow, not the popup's existence, says whether it is
 * open, so during that delay a popup can exist while counted as closed.
 */
#include "QVStatusItem.h"

#include "QVStatusItemPopup.h"
#include "QVStatusTaskList.h"
#include "QVWindowContentFactory.h"
#include "QVXcbWindow.h"

#include "KWImage.h"
#include "QVLog.h"

#include <QCursor>
#include <QIcon>
#include <QTimer>

const QString QVStatusItem::imageName = QStringLiteral("icon-statusitem-ori");
const QString QVStatusItem::alternateImageName = QStringLiteral("icon-statusitem-sel");

namespace {

QIcon iconNamed(const QString &name)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap pixmap = KWImage::imageNamed(name, ratio);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QVStatusItem::QVStatusItem(QObject *parent) : QObject(parent)
{
    m_tray.setIcon(iconNamed(imageName));
    setBadgeLabel(QString());
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Left and right clicks alike; no menu. The click is handled after its own delivery ends.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            QMetaObject::invokeMethod(this, &QVStatusItem::showStatusItemPopupWindow, Qt::QueuedConnection);
    });
    m_monitor.setHandlers(
        [this](const QPoint &globalPosition) {
            return m_popup && m_popup->isVisible() && !m_popup->frameGeometry().contains(globalPosition);
        },
        [this] { popupDidResign(); });
    // Only logged: show() is still called, and Qt adds the icon when a tray host turns up later.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QVLogInfo(QStringLiteral("No system tray host: the tray item is not shown"));
    m_tray.show();
}

QVStatusItem::~QVStatusItem()
{
    removeStatusViewWindow();
    m_monitor.remove();
}

void QVStatusItem::setBadgeLabel(const QString &label)
{
    m_tray.setToolTip(label.isEmpty() ? QStringLiteral("Quorva") : QStringLiteral("Quorva (%1)").arg(label));
}

void QVStatusItem::setHighlight(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    m_tray.setIcon(iconNamed(highlighted ? alternateImageName : imageName));
}

QRect QVStatusItem::iconRect() const
{
    const QRect geometry = m_tray.geometry();
    if (geometry.isValid() && !geometry.isEmpty())
        return geometry;
    return QRect(QCursor::pos(), QSize(0, 0));
}

void QVStatusItem::showStatusItemPopupWindow()
{
    // The click that made the popup resign is swallowed once; clearing the flag lets the next
    // click open the popup, even before the delay has passed.
    if (!m_isShowStatusItemWindow && m_resignedPopup) {
        m_resignedPopup = false;
        return;
    }
    setHighlight(!m_highlighted);
    if (!m_signedIn || !m_signedIn())
        return;
    toggleAttachedWindowUnderStatusItem(iconRect());
}

void QVStatusItem::toggleAttachedWindowUnderStatusItem(const QRect &icon)
{
    if (m_isShowStatusItemWindow) {
        m_isShowStatusItemWindow = false;
        setHighlight(false);
        removeStatusViewWindow();
        return;
    }
    // A resigned popup may still be waiting for its delayed removal.
    removeStatusViewWindow();
    m_list = QVWindowContentFactory::current().makeStatusTaskList();
    auto *popup = new QVStatusItemPopup(m_list ? m_list->view() : nullptr, icon);
    m_popup = popup;
    if (auto *list = dynamic_cast<QVStatusTaskList *>(m_list.get()))
        list->setOwnerWindow(popup);
    // A signal from a replaced popup, or one that arrives before the open flag is set, is ignored.
    connect(popup, &QVStatusItemPopup::deactivated, this, [this, popup] {
        if (popup == m_popup && m_isShowStatusItemWindow)
            popupDidResign();
    });
    m_isShowStatusItemWindow = true;
    setHighlight(true);
    m_monitor.install();
    // Creates the native window; until then windowHandle() is null and present() would get no
    // window.
    popup->winId();
    QVXcbWindow::present(popup->windowHandle(), QVXcbWindow::Desktops::All);
    Q_EMIT popupOpened();
}

void QVStatusItem::popupDidResign()
{
    if (!m_isShowStatusItemWindow)
        return;
    m_isShowStatusItemWindow = false;
    setHighlight(false);
    // A click on the icon while the popup still fades out is the click that took the activation
    // from it (the tray host's or our icon's window): it closed the popup and opens nothing.
    m_resignedPopup = true;
    QPointer<QVStatusItemPopup> popup = m_popup;
    QTimer::singleShot(removeDelayMilliseconds, this, [this, popup] {
        m_resignedPopup = false;
        // Only the popup that resigned: a new one opened meanwhile stays.
        if (popup && popup == m_popup && !m_isShowStatusItemWindow)
            removeStatusViewWindow();
    });
}

void QVStatusItem::removeStatusViewWindow()
{
    m_monitor.remove();
    // Taken out of the member first, so listController() is already null when popupRemoved() is
    // emitted, while the controller lives on until the popup has given up its content.
    KWViewControllerPtr list = std::move(m_list);
    m_list.reset();
    if (auto *owned = dynamic_cast<QVStatusTaskList *>(list.get()))
        owned->setOwnerWindow(nullptr);
    if (QVStatusItemPopup *popup = m_popup.data()) {
        // Cleared before hide(): a deactivated() signal raised by hiding then fails the popup ==
        // m_popup check in its handler.
        m_popup = nullptr;
        popup->takeContent();
        popup->hide();
        popup->deleteLater();
        Q_EMIT popupRemoved();
    }
    list.reset();   // the list's view goes with it
}

void QVStatusItem::signOut()
{
    removeStatusViewWindow();
    // removeStatusViewWindow() leaves the open flag alone; left set, the first click after the
    // next sign-in would only close.
    m_isShowStatusItemWindow = false;
    setHighlight(false);
    setBadgeLabel(QString());
}
