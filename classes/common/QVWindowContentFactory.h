#pragma once

#include "KWViewController.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVObject.h"

#include <QRect>
#include <QtGlobal>

#include <memory>

class QVItemEditDelegate;
class QWidget;
class Task;

// Where the shell gets the pages, editors and plan windows that other parts of the interface
// provide: the list page of a sidebar item, the task pane pushed above it, the edit window of an
// item, and the daily plan, review and performance windows. Start-up installs one; until the
// pages and windows exist, every call makes nothing (an empty pointer), and the shell then shows
// its blank page or opens no window. Main thread only.
class QVWindowContentFactory
{
public:
    virtual ~QVWindowContentFactory() = default;

    // The list page of a sidebar item (a box, project, context, goal, filter), sized to `frame`.
    // The page passes its edit messages up to `parent` (not owned). `focusInputView` asks a page
    // with a task input line (project, context, goal) to give it the keyboard; the other pages
    // ignore it.
    virtual KWViewControllerPtr makeListPage(const QVObjectPtr &item, const QRect &frame, bool focusInputView,
                                             QVItemEditDelegate *parent);
    // The detail pane of a task, pushed above `parentPage`, showing it inside `owner`.
    virtual KWViewControllerPtr makeTaskPane(const std::shared_ptr<Task> &task, const QRect &frame,
                                             KWViewController *parentPage, const QVObjectPtr &owner);
    // The editor of an item, a window owned by `parent` and not yet shown: the edit window of a
    // task, project or goal, which tells `delegates.window`, or the sheet of a context, filter or
    // contact, which tells its own delegate of `delegates`.
    virtual QWidget *makeEditor(const QVObjectPtr &item, QWidget *parent, const QVEditorDelegates &delegates);
    // The daily plan, review and performance windows, the setup window, and the prompt panels
    // (start now, five minutes later, no more today) of the timed plan and review prompts.
    enum class PlanWindow { DailyPlan, DailyReview, DailyPerformance, PlanReviewSetup, DailyPlanPrompt, DailyReviewPrompt };
    virtual QWidget *makePlanWindow(PlanWindow kind, QWidget *parent);
    // The list of Today's tasks in the tray item's popup; the controller also derives from
    // QVStatusTaskList. Nothing made leaves the popup empty.
    virtual KWViewControllerPtr makeStatusTaskList();
    // The notices list of the main window's notices popover; the controller also derives from
    // QVNoticesList. Nothing made leaves the popover empty.
    virtual KWViewControllerPtr makeNoticesList();

    // Not owned; nullptr puts the factory that makes nothing back.
    static void install(QVWindowContentFactory *factory);
    static QVWindowContentFactory &current();
};
