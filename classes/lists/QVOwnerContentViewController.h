#pragma once

#include "QVContentViewController.h"
#include "QVTaskInputView.h"
#include "QVTaskListBackgroundView.h"
#include "Task.h"

#include <QPointer>

#include <functional>

class QVListItemSource;
class QVTaskListBackgroundView;

// What the project and goal pages share: top to bottom a label line (a band 48 high), the
// owner's header, the one-line task input and the list on a background panel that frames both,
// and the empty-list board. A typed line becomes a task of the owner while it is open. The page
// leaves its stack through a queued call when its owner leaves the page's parent object or is no
// longer stored; a page with nothing under it then shows an empty list and no header.
//
// Creators set the page's settings (edit parent, parent object, the subclass's own) and then
// call loadView(); a page pushed before that loads itself when it first appears. Main thread only.
class QVOwnerContentViewController : public QVContentViewController, public QVTaskInputViewDelegate
{
    Q_OBJECT
public:
    static constexpr int labelBand = 48;
    static constexpr int inputHeight = 37;

    // Builds the page's content once; later calls do nothing.
    void loadView();
    bool isViewLoaded() const { return m_loaded; }

    bool focusInputView() const { return m_focusInputView; }
    void setFocusInputView(bool focus) { m_focusInputView = focus; }

    QWidget *headerView() const { return m_header; }
    QVTaskInputView *taskInputField() const { return m_input; }
    QVTaskListBackgroundView *tasklistBackgroundView() const { return m_panel; }
    // Whether the owner is gone from the store and the page shows nothing.
    bool isOwnerGone() const { return m_gone; }

    // The header's bottom edge (H).
    int headerBottom() const;
    void refreshTaskListBackground();
    void updatedView(QWidget *view);
    void adjustContentSize() override;
    void makeInputFieldToFirstResponder();

    // Leaves the stack without animation through a queued call (the page below this one becomes
    // the top), then runs `after`; nothing when the page is on no stack or may not leave.
    void popPage(std::function<void()> after = {});

    // ---- QuorvaTableViewDelegate ----
    void quorvaTableDidChangeHeight(QuorvaTableViewController *table, double from, double to) override;

    // ---- Pages ----
    void viewWillAppear(bool animated) override;
    void windowDidResize() override;

    // ---- QVTaskInputViewDelegate ----
    // A line becomes a task of the owner while it is open; a line that makes no task is put back
    // into the input and the user is told.
    void taskInputViewDidInputString(QVTaskInputView *view, const QString &text) override;

protected:
    QVOwnerContentViewController(const QRect &frame, const QVListItemSource *source);

    const QVListItemSource &source() const { return *m_source; }
    // The owner is completed or trashed.
    virtual bool isClosed() const = 0;
    // Processing, daily plan or review: the list stands 20 further down.
    virtual bool listGap() const { return false; }
    // Whether the page leaves its stack at all.
    virtual bool mayLeave() const { return true; }
    virtual QString inputPlaceholder() const = 0;
    // Makes the header (added to the document) and the label line; loads the list.
    virtual QWidget *makeHeader() = 0;
    virtual void buildLabelLine() = 0;
    virtual bool hasLabelLine() const = 0;
    virtual void resetHeader() = 0;
    virtual void refreshHeader() = 0;
    virtual void loadList() = 0;
    // Gives the new task its owner (the owner being open) and stores it.
    virtual void giveOwner(const TaskPtr &task) = 0;
    // The header reported a new height.
    void headerDidChangeHeight(int from, int to);
    // Places the header under the label line.
    void placeHeader();
    void fitWidth(bool refreshHeaderAlways);
    // The owner is no longer stored: leave, or with nothing to leave to show nothing.
    void ownerGone();
    // A styled one-line text of the label line at x, centred in the band; its right edge.
    QWidget *addLabel(const QVAttributedString &text, int x, int maxWidth = -1);

private:
    const QVListItemSource *m_source;
    bool m_loaded = false;
    bool m_focusInputView = false;
    bool m_gone = false;
    QWidget *m_header = nullptr;
    QPointer<QVTaskInputView> m_input;
    QPointer<QVTaskListBackgroundView> m_panel;
};
