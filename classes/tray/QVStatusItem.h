#pragma once

#include "KWViewController.h"
#include "QVDropWindowManager.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "QVStatusItemPopup.h"

// The program's tray item (a StatusNotifierItem where the desktop hosts them, an XEmbed icon
// otherwise; without any tray host it is simply not seen) and its Today popup.
//
// A left or right click flips the icon's highlight and, while a user is signed in, toggles the
// popup: hanging under the icon (its geometry when the host tells it, else the pointer), with the
// Today list the installed factory makes (makeStatusTaskList; empty when it makes nothing), which
// gets the popup as its owner window. Another click closes it; so does a press outside it in our
// windows (the kit's transient event monitor) or losing the activation to another window or
// program, which clears the highlight and takes the popup down 0.2 s later. Signing out takes the
// popup down and forgets that it was open, so the next click after a sign-in opens it again.
// The tooltip carries the launcher badge's count. Main thread only.
class QVStatusItem : public QObject
{
    Q_OBJECT
public:
    static constexpr int removeDelayMilliseconds = 200;
    static const QString imageName;           // "icon-statusitem-ori"
    static const QString alternateImageName;  // "icon-statusitem-sel"

    explicit QVStatusItem(QObject *parent = nullptr);
    ~QVStatusItem() override;

    // Whether a user is signed in: a click while not does nothing but flip the highlight.
    void setSignedInCheck(std::function<bool()> check) { m_signedIn = std::move(check); }
    // The badge's label ("" for none), shown in the tooltip.
    void setBadgeLabel(const QString &label);

    QSystemTrayIcon &trayIcon() { return m_tray; }
    bool isShowStatusItemWindow() const { return m_isShowStatusItemWindow; }
    bool isHighlighted() const { return m_highlighted; }
    QVStatusItemPopup *popup() const { return m_popup; }
    KWViewController *listController() const { return m_list.get(); }

    // A left or right click on the icon.
    void showStatusItemPopupWindow();
    // Opens the popup under `icon` (screen coordinates; an empty rect is a point), or closes it.
    void toggleAttachedWindowUnderStatusItem(const QRect &icon);
    // Takes the popup and its list down at once; the open flag and the highlight stay.
    void removeStatusViewWindow();
    // Sign-out: the popup goes, and with it the open flag and the highlight.
    void signOut();
    // Where the popup hangs: the icon's geometry when the tray host tells it, else the pointer.
    QRect iconRect() const;

Q_SIGNALS:
    void popupOpened();
    void popupRemoved();

private:
    void setHighlight(bool highlighted);
    // Another window or program took the activation, or a press fell outside the popup.
    void popupDidResign();

    QSystemTrayIcon m_tray;
    std::function<bool()> m_signedIn;
    bool m_isShowStatusItemWindow = false;
    bool m_highlighted = false;
    QPointer<QVStatusItemPopup> m_popup;
    KWViewControllerPtr m_list;
    QVTransientEventMonitor m_monitor;
    bool m_resignedPopup = false;   // the popup resigned and is not yet taken down
};
