#pragma once

#include "KWNavigationController.h"
#include "QVEstimatedTimeView.h"
#include "QVItemEditDelegate.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVItemUpdateDelegate.h"
#include "QVPlanReviewSteps.h"
#include "QVTaskPaneHost.h"
#include "QVToolbarDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class KWImageButton;
#include "KWMaskView.h"
class KWView;
class QLabel;
class QKeyEvent;
class QShortcut;
class QVStyledLabel;

// The window in which the user plans the day, reviews it or looks at its performance (content
// type plan, review or performance). It has a native frame with a 36-point bar drawn inside at
// its top (the title bar: title and subtitle, Done, Back and two arrows) and a bottom bar (Trash,
// Send, two arrows, the estimated and spent time inputs), and between them a page stack whose
// first page is the step of its content type (QVPlanReviewSteps). The page on top drives both
// bars through QVToolbarDelegate, as pages drive the main window's bars.
//
// The window owns this controller (its first child); the shell holds the window and closes it.
// Closing through the frame asks every page of the stack (windowShouldClose), all of them even
// after a refusal, and the window stays while any refuses. Once it is going (closed, hidden by
// the shell, or the program quitting), every page hears windowWillClose exactly once, so steps
// save what waits (typed estimates, notes) even when the shell only hides the window.
//
// Escape closes the window as its frame does (a page opened from a step goes back first), and so
// does Ctrl+W. The review window steps through the review with Ctrl+Shift+Left and Right while it is the
// active window: window shortcuts, so a text field that has the focus keeps these keys for word
// selection; the time inputs are not text fields and let them through. While the performance page
// is on top of a review window, the arrows and keys do nothing. Main thread only.
class QVPlanReviewWindowController : public QObject,
                                     public QVPlanReviewHost,
                                     public KWNavigationControllerDelegate,
                                     public QVEstimatedTimeViewDelegate,
                                     public QVItemEditorWindowDelegate,
                                     public QVItemEditDelegate,
                                     public QVItemUpdateDelegate,
                                     public QVTaskPaneHost
{
    Q_OBJECT
public:
    static constexpr int titleBarHeight = 36;
    static constexpr int bottomBarHeight = 48;
    static constexpr int reviewBottomBarHeight = 58;

    // Makes the window (not shown) and its first page; placed over `mainWindow` (its origin and
    // size, so it covers the whole of it) when one is given. Returns the controller; its window is
    // planWindow().
    static QVPlanReviewWindowController *create(ContentType type, QWidget *mainWindow);
    ~QVPlanReviewWindowController() override;

    // The shell's Done: by default the program's closeDailyPlanWindow, later in the event loop.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // QVPlanReviewHost
    ContentType contentType() const override { return m_contentType; }
    QWidget *planWindow() const override { return m_window; }
    KWNavigationController *navigationController() const override { return m_navigationController.get(); }
    void refreshToolbarButtons(KWViewController *page) override;
    void showEditorForItem(const QVObjectPtr &item) override;
    void showEditorForItemFrom(const QVObjectPtr &item, QVItemEditorWindowDelegate *opener) override;
    QVItemEditDelegate *editTarget() override { return this; }
    void closeWindow() override;
    // QVTaskPaneHost: a task pane on this window's stack drives its bars and opens the editor.
    void refreshToobarButtonsForViewController(KWViewController *page) override { refreshToolbarButtons(page); }

    // The controls' actions (public for the tests and the hot keys).
    void doneButtonClicked();
    void backButtonClicked();
    void trashButtonClicked();
    void sendTaskBtnClicked();
    void prevButtonClicked();
    void nextButtonClicked();

    // The bars' items by identifier; the title bar and bottom bar themselves.
    QWidget *toolbarItem(const QString &identifier) const { return m_toolbarItemDict.value(identifier); }
    QWidget *titleBar() const { return m_titleBar; }
    KWView *bottomBar() const { return m_bottomBar; }
    QWidget *contentPanel() const { return m_contentPanel; }
    QVEstimatedTimeView *estimatedTimeView() const { return m_estimatedTimeView; }
    QVEstimatedTimeView *spentTimeView() const { return m_spentTimeView; }
    QVEstimatedTimeView *disabledEstimatedView() const { return m_disabledEstimatedView; }
    KWMaskView *maskView() const { return m_maskView; }
    QWidget *taskEditor() const { return m_taskEditor; }
    // Whether the review keys are live (a review window that is active).
    bool hotKeysRegistered() const { return m_hotKeysOn; }

    // KWNavigationControllerDelegate
    void navigationControllerWillShowViewController(KWNavigationController *, KWViewController *page, bool) override;
    void navigationControllerDidShowViewController(KWNavigationController *, KWViewController *page, bool) override;
    // QVEstimatedTimeViewDelegate
    void estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64 hour, qint64 minute) override;
    void estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view) override;
    // QVItemEditorWindowDelegate
    void editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType) override;
    void editorWindowDidResign(QWidget *editor) override;
    // QVItemEditDelegate
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    // QVItemUpdateDelegate
    void didUpdateItem(const QVObjectPtr &item) override;
    // A sync brought changes made elsewhere: every page of the stack reads its content again
    // (QVItemUpdateDelegate::refresh), as the main window's pages do, and the bars follow.
    void refreshAfterSync() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape that no control of the window took: back from a page opened from a step, else the
    // window closes as through its frame; Ctrl+W closes it. False for any other key, and for
    // Escape while a popup is open (its release closes that).
    bool closeKeyPressed(const QKeyEvent &key);

private:
    QVPlanReviewWindowController(ContentType type, QWidget *window);
    void load(QWidget *mainWindow);
    void makeTitleBarItems();
    void makeBottomBarItems();
    void makeTimeViews();
    KWViewControllerPtr makeFirstPage();
    void applyItems(const QStringList &identifiers, QVToolbarDelegate *page);
    void arrangeTitleBar(KWViewController *page);
    void arrangeBottomBar(KWViewController *page);
    void fitContentPanel(KWViewController *page);
    void layoutBars();
    bool performanceOnTopOfReview() const;
    QVItemEditorWindowDelegate *editorOpener(QWidget *editor) const;
    void forwardClick(QVToolbarAction action, void (QVToolbarDelegate::*operation)(QWidget *), QWidget *sender);
    QVToolbarDelegate *topPage() const;
    bool pagesShouldClose();
    void pagesWillClose();
    void setHotKeys(bool on);

    ContentType m_contentType;
    QPointer<QWidget> m_window;
    QWidget *m_titleBar = nullptr;
    KWView *m_bottomBar = nullptr;
    QWidget *m_contentPanel = nullptr;
    std::shared_ptr<KWNavigationController> m_navigationController;
    QHash<QString, QWidget *> m_toolbarItemDict;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subTitleLabel = nullptr;
    KWImageButton *m_doneButton = nullptr;
    KWImageButton *m_backButton = nullptr;
    KWImageButton *m_trashButton = nullptr;
    KWImageButton *m_sendButton = nullptr;
    QWidget *m_topPrevButton = nullptr;
    QWidget *m_topNextButton = nullptr;
    QWidget *m_bottomPrevButton = nullptr;
    QWidget *m_bottomNextButton = nullptr;
    QWidget *m_estimatedView = nullptr;
    QWidget *m_spentView = nullptr;
    QVEstimatedTimeView *m_estimatedTimeView = nullptr;
    QVEstimatedTimeView *m_spentTimeView = nullptr;
    QVEstimatedTimeView *m_disabledEstimatedView = nullptr;
    QPointer<QWidget> m_taskEditor;
    // The step that opened the editor and hears it instead of the window (none: the window).
    QVItemEditorWindowDelegate *m_editorOpener = nullptr;
    QPointer<QObject> m_editorOpenerObject;
    QPointer<KWMaskView> m_maskView;
    QShortcut *m_prevShortcut = nullptr;
    QShortcut *m_nextShortcut = nullptr;
    bool m_hotKeysOn = false;
    bool m_closed = false;
    std::function<void()> m_closeHandler;
};
