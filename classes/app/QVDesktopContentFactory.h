#pragma once

#include "QVWindowContentFactory.h"

// The program's factory of window content: so far the list pages of the boxes (the Inbox page
// for the Inbox), the task and project edit windows and the sheets of contexts and saved filters;
// the pages of contexts, saved filters and searches. Everything else it leaves to the base
// (nothing made) until those parts exist.
class QVDesktopContentFactory final : public QVWindowContentFactory
{
public:
    // A box gets its box page (the Inbox its Inbox page), a project its project page, a goal its
    // goal page, a context, saved filter or search box its page, each passing its edits up to
    // `parent`; any other item nothing yet. The project and goal pages load once their opener has
    // set them up, when they first appear.
    KWViewControllerPtr makeListPage(const QVObjectPtr &item, const QRect &frame, bool focusInputView,
                                     QVItemEditDelegate *parent) override;
    // A task gets the task edit window, a project the project edit window and a goal the goal
    // edit window (each telling `delegates.window`, which owns it), a context the context sheet, a
    // filter the filter sheet, a contact the contact sheet, each sheet telling its delegate of
    // `delegates` and deleted once closed; any other item nothing.
    QWidget *makeEditor(const QVObjectPtr &item, QWidget *parent, const QVEditorDelegates &delegates) override;
    // The task pane (QVTaskViewController) showing `task` as a member of `owner`, passing its
    // edits up to `parentPage`; the Inbox page then sets it to process the Inbox.
    KWViewControllerPtr makeTaskPane(const std::shared_ptr<Task> &task, const QRect &frame,
                                     KWViewController *parentPage, const QVObjectPtr &owner) override;
    // The tray popup's list of Today's tasks (StatusTaskListViewController), loaded from the store.
    KWViewControllerPtr makeStatusTaskList() override;
    // The notices list of the title bar's notices popover (QVNoticeViewController).
    KWViewControllerPtr makeNoticesList() override;
    // The prompt panels of the daily plan and review prompts (driven by the application's
    // scheduled prompts), the plan and review setup window, and the daily plan, review and
    // performance windows (QVPlanReviewWindowController), not shown, placed over `parent` or else
    // the main window.
    QWidget *makePlanWindow(PlanWindow kind, QWidget *parent) override;

private:
    // The page of a context (its input taking the keyboard when `focusInputView`), of a saved
    // filter or of a search; null for anything else.
    static KWViewControllerPtr makeContextFilterOrSearchPage(const QVObjectPtr &item, const QRect &frame,
                                                             bool focusInputView, QVItemEditDelegate *parent);
};
