#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <functional>

class KWViewController;
class KXMoveableWindow;
class KXMoveableWindowDelegate;
class QWidget;

// Closes the popup of QVDropWindowManager on a left or right press outside it (and outside its
// second-level popup) and on the release of Escape. One application event filter, installed
// while a popup is open and removed when it closes; events always go on unchanged.
class QVTransientEventMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Serves a popup of its owner's instead (the tray item's popup): `pressCloses` decides for a
    // left or right press at a global position, `close` closes the popup. Set before installing.
    void setHandlers(std::function<bool(const QPoint &)> pressCloses, std::function<void()> close)
    {
        m_pressCloses = std::move(pressCloses);
        m_close = std::move(close);
    }

    // Installs the filter on the application; answers false (and does nothing) when it is
    // installed already.
    bool install();
    void remove();
    bool isInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_installed = false;
    // The last Escape was pressed in a Qt menu or pop-up list: its release closes nothing more.
    bool m_escapeTakenByQtPopup = false;
    std::function<bool(const QPoint &)> m_pressCloses;
    std::function<void()> m_close;
};

// The one manager of the pickers' popups: at most one top-level popup hanging under the control
// that opened it, plus one second-level popup to the right of a view inside it. A popup is a
// frameless, movable tool window (KXMoveableWindow) above the target's window, with a white
// rounded background unless told otherwise; it closes on a click elsewhere or on Escape.
// Popups stay inside the available area of their target's screen: one with no room below its
// target goes above it, a second level with no room to the right goes to the left of the first.
// The controllers stay their callers' (and own their views): a popup window never destroys the
// view it shows. Whenever it goes (replaced, or with the window it hangs from) the view goes back
// (hidden, unparented) to its controller, to be shown again.
class QVDropWindowManager : public QObject
{
    Q_OBJECT
public:
    // Horizontal placement of a popup under its target.
    enum Position : qint32 { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    // Between a second-level popup and its target (or its first-level popup).
    static constexpr int ChildGap = 10;

    static QVDropWindowManager &sharedInstance();

    // Shows the view of `vc` in a new top-level popup under `target` (replacing any recorded popup):
    // position 0 aligns the left edges, 1 centres it, any other value aligns the right edges.
    // `delegate` hears the popup window's key presses.
    KXMoveableWindow *popupViewController(KWViewController *vc, QWidget *target, qint32 position,
                                          KXMoveableWindowDelegate *delegate = nullptr);
    // The same with the popup's rounded background in `color` and `radius`, movable by its
    // background when `movable` is set.
    KXMoveableWindow *popupViewController(KWViewController *vc, QWidget *target, qint32 position,
                                          const QColor &backgroundColor,
                                          float windowCornerRadius, bool movable,
                                          KXMoveableWindowDelegate *delegate = nullptr);
    // Shows the view of `vc` in a second-level popup 10 points to the right of `target` (a view inside the
    // current popup), top edges level.
    KXMoveableWindow *popupChildViewController(KWViewController *vc, QWidget *target,
                                               KXMoveableWindowDelegate *delegate = nullptr);

    void dismissPopupWindow();
    void dismissChildPopupWindow();

    // Whether a top-level popup is recorded (also after it was dismissed, until the next one
    // replaces it or the window it hangs from goes).
    bool hasPopup() const { return !m_popupWindow.isNull(); }
    // Whether a top-level popup is on the screen now.
    bool isPopupOpen() const;
    // Whether Escape belongs to a popup now rather than to the window under it: one of this
    // manager's is open (the key's release closes it), or a menu or pop-up list of Qt's own.
    // Windows that close on Escape ask this first.
    bool escapeClosesPopup() const;
    KXMoveableWindow *popupWindow() const;
    KXMoveableWindow *childPopWindow() const;
    KWViewController *currentViewController() const { return m_currentViewController; }
    KWViewController *currentChildViewController() const { return m_currentChildViewController; }
    const QVTransientEventMonitor &transientEventMonitor() const { return m_monitor; }

    // Where a popup of `popupWidth` goes under a target at `target` (screen coordinates): its top
    // left corner.
    static QPoint popupOrigin(const QRect &target, int popupWidth, qint32 position);
    // Where a second-level popup goes beside a target at `target` (screen coordinates).
    static QPoint childPopupOrigin(const QRect &target);
    // The same, kept inside `available` (a screen's available area; an invalid one keeps
    // nothing): a popup of `size` that would pass the bottom edge goes above the target when it
    // fits there; a second-level popup that would pass the right edge goes to the left of its
    // first-level popup at `parentPopup` when it fits there; whatever still sticks out is pushed
    // in.
    // `keepClear` are the owner window's buttons (screen coordinates), which a popup leaves
    // uncovered where it can: one that would cover a button below its target goes above it when
    // it covers none there; a second-level popup moves up until its bottom is above them.
    static QPoint popupOriginOnScreen(const QRect &target, const QSize &size, qint32 position, const QRect &available,
                                      const QList<QRect> &keepClear = {});
    static QPoint childPopupOriginOnScreen(const QRect &target, const QRect &parentPopup, const QSize &size,
                                           const QRect &available, const QList<QRect> &keepClear = {});
    // The buttons of `window` that a popup over it keeps clear of, in screen coordinates: its
    // visible push buttons with a bezel (Save, Cancel and their kind; flat icon buttons are not
    // counted), not those of the popups hanging from it.
    static QList<QRect> buttonsToKeepClear(const QWidget *window);
    // `frame` moved inside `available`, its top left corner winning when it is larger.
    static QPoint keptInside(const QRect &frame, const QRect &available);
    // The available area (without panels and docks) of the screen at a global position, else of
    // the primary screen.
    static QRect availableAreaAt(const QPoint &globalPosition);

    // The monitor's test: a press at `globalPosition` closes the popup (never while a menu or a
    // pop-up list of Qt's own is open: that press is the menu's).
    bool pressClosesPopup(const QPoint &globalPosition) const;

private:
    QVDropWindowManager() = default;
    ~QVDropWindowManager() override;
    KXMoveableWindow *makeWindow(QWidget *view, QWidget *parentWindow, KXMoveableWindowDelegate *delegate);
    void registerTransientEventMonitor();
    static void hideAndReturnKey(QWidget *window);
    static void release(QPointer<QWidget> &window);

    QPointer<QWidget> m_popupWindow;
    QPointer<QWidget> m_childPopWindow;
    QPointer<KWViewController> m_currentViewController;
    QPointer<KWViewController> m_currentChildViewController;
    QVTransientEventMonitor m_monitor;
};
