#pragma once

#include "KWViewController.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class DailyReview;
class KWNavigationController;
class QVItemEditDelegate;
class QVItemEditorWindowDelegate;
class QVObject;
class QWidget;

// What a step of the plan and review window (QVPlanReviewWindowController) sees of its window.
// A step gets it when it is made and may keep it as a plain pointer: the window outlives the
// pages of its stack. Main thread only.
class QVPlanReviewHost
{
public:
    enum class ContentType { DailyPlan = 0, DailyReview = 1, DailyPerformance = 2 };

    virtual ~QVPlanReviewHost() = default;

    virtual ContentType contentType() const = 0;
    // The top-level window.
    virtual QWidget *planWindow() const = 0;
    // The page stack; steps push their detail pages (task pane, project page, the performance
    // page after the review) on it.
    virtual KWNavigationController *navigationController() const = 0;
    // Lays both bars out again for `page` (a step passes the top page of its stack) whenever what
    // the page shows in them changed. A page that is not a QVToolbarDelegate leaves them as they are.
    virtual void refreshToolbarButtons(KWViewController *page) = 0;
    // Opens the task editor for a task over the window's dimming mask; anything else is ignored.
    virtual void showEditorForItem(const std::shared_ptr<QVObject> &item) = 0;
    // The same editor over the same mask, with its save and its closing told to `opener` (a step
    // that re-places the task itself and reports the edit through editTarget(); not owned,
    // forgotten once gone) instead of the window. By default the window hears them.
    virtual void showEditorForItemFrom(const std::shared_ptr<QVObject> &item, QVItemEditorWindowDelegate *opener)
    {
        Q_UNUSED(opener);
        showEditorForItem(item);
    }
    // Where a step reports its edits (the target of QVEditMessagePost): the window passes them on
    // to the other open windows.
    virtual QVItemEditDelegate *editTarget() = 0;
    // The plan's Done: the shell closes the window (later, never inside the caller) and shows
    // the Today box.
    virtual void closeWindow() = 0;
};

// Where the plan and review window gets its steps. Each step has one maker, installed at
// start-up (or by a test); a step without a maker shows an empty page. A maker returns a new
// KWViewController that is also a QVToolbarDelegate (it drives the window's bars while on top)
// and usually a QVItemUpdateDelegate (changes made in other windows). Main thread only.
class QVPlanReviewSteps
{
public:
    enum class Step { DailyPlan, DailyReview, DailyPerformance };

    struct Args
    {
        QVPlanReviewHost *host = nullptr;   // never null when the window makes a step
        QRect frame;                        // the page's frame in the window's content panel
        // The performance step's record: the day's review, stored. The performance window
        // passes today's (computing and storing it first when there is none); the review step
        // passes the record it has just saved. Null for the other steps.
        std::shared_ptr<DailyReview> record;
    };
    using Maker = std::function<KWViewControllerPtr(const Args &args)>;

    QVPlanReviewSteps() = delete;

    // An empty maker puts "no step" back.
    static void setMaker(Step step, Maker maker);
    // Installs a maker of T: made with the host and frame, then loaded (loadView()).
    template <class T>
    static void setLoadingMaker(Step step)
    {
        setMaker(step, [](const Args &args) {
            auto page = std::make_shared<T>(args.host, args.frame);
            page->loadView();
            return KWViewControllerPtr(page);
        });
    }
    static bool hasMaker(Step step);
    // The maker's page; a plain empty page when no maker is installed or it made nothing. The
    // page is marked with its step: the window lets itself be closed only while a step is on top,
    // and arranges its bars by the step on top.
    static KWViewControllerPtr make(Step step, const Args &args);
    // The step a page was made as; none for any other page (a detail page).
    static std::optional<Step> stepOf(const KWViewController *page);
};
