#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QAction;
class QActionGroup;
class QParallelAnimationGroup;
class QToolBar;
class QWidget;

// A preferences window: a tool bar of exclusive, checkable items (one per pane) over a content
// area that shows one pane view at a time. Choosing an item cross-fades to its pane while the
// window is re-fitted to it with its top edge kept in place. It knows nothing of the program's
// settings: a subclass adds its panes in setupToolbar().
//
// One instance per process, in a slot shared with subclasses (sharedInstance). Closing the window
// (its frame's button, Escape or Ctrl+W) only hides it; the next show reuses window and panes.
// Main thread only.
class GXPrefsWindowController : public QObject
{
    Q_OBJECT
public:
    GXPrefsWindowController();
    ~GXPrefsWindowController() override;

    // The process-wide instance (null when none); made by a subclass's own shared maker.
    static GXPrefsWindowController *sharedInstance();
    // Forgets and releases the shared instance, closing its window; the next maker makes a new one.
    static void resetSharedPrefsWindowController();

    // The window, made on first use.
    QWidget *window();
    bool isWindowMade() const { return m_window; }

    // Registers one pane; its identifier is a copy of the label (labels must be distinct). The
    // image is looked up as ":/images/<imageName>.svg"; a missing one leaves the item text only.
    void addView(QWidget *view, const QString &label, const QString &imageName);

    // Opens the window at the first pane, or at the given one (which must have been added).
    virtual void showWindow(const QString &identifier = QString());
    // Shows a pane (an identifier of an added pane); the shown pane again does nothing.
    void displayViewForIdentifier(const QString &identifier, bool animate);
    // Re-fits the window to the shown pane, animated (a pane that changed its own size).
    void refresh();

    // The window frame (client area, top edge kept) that fits a pane view.
    QRect frameForView(QWidget *view) const;

    bool crossFade() const { return m_crossFade; }
    void setCrossFade(bool on) { m_crossFade = on; }
    bool shiftSlowsAnimation() const { return m_shiftSlowsAnimation; }
    void setShiftSlowsAnimation(bool on) { m_shiftSlowsAnimation = on; }

    QStringList toolbarIdentifiers() const { return m_toolbarIdentifiers; }
    QAction *toolbarItem(const QString &identifier) const { return m_toolbarItems.value(identifier); }
    QToolBar *toolbar() const { return m_toolbar; }
    // The pane view that is shown (the last added to the content area).
    QWidget *shownView() const { return m_shownView; }
    QParallelAnimationGroup *viewAnimation() const { return m_viewAnimation; }

Q_SIGNALS:
    // The window was closed by the user or the program (it stays alive, hidden).
    void windowClosed();

protected:
    // The hook in which a subclass adds its panes; runs at every show.
    virtual void setupToolbar() {}
    // The action of every pane item.
    virtual void toggleActivePreferenceView(const QString &identifier);
    // A cross-fade or re-fit came to its end.
    virtual void animationDidEnd();
    virtual void windowWillClose() {}

    bool eventFilter(QObject *watched, QEvent *event) override;

    static void setSharedInstance(GXPrefsWindowController *instance);

private:
    void makeWindow();
    void crossFadeView(QWidget *oldView, QWidget *newView);
    // Adds the window's move from its frame now to `frame` to the transition.
    void addWindowResize(const QRect &frame, int duration);
    void finishTransition();

    QStringList m_toolbarIdentifiers;
    QHash<QString, QWidget *> m_toolbarViews;
    QHash<QString, QAction *> m_toolbarItems;
    bool m_crossFade = true;
    bool m_shiftSlowsAnimation = true;
    QPointer<QWidget> m_window;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_itemGroup = nullptr;
    QWidget *m_contentSubview = nullptr;
    QPointer<QWidget> m_shownView;
    QPointer<QWidget> m_fadingView;
    QParallelAnimationGroup *m_viewAnimation = nullptr;
};
