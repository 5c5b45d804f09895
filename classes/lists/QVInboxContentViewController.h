#pragma once

#include "QVBoxContentViewController.h"
#include "QVDate.h"
#include "QVSmartAddTextView.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QPointer>

#include <functional>

class KXWrapTextField;

// The Inbox page: the box page of the Inbox with a quick-add line above the list, a guide that
// steps through the user's collection triggers (with a tip shown until the user closes it for
// good), an empty-list board that depends on the hour, and Process, which works through the
// Inbox in the task pane, oldest task first.
//
// The guide slides the list down and fades its texts in (and the reverse) in steps of 0.2 s.
// The animations hold the page weakly: a page gone meanwhile ends them without effect.
class QVInboxContentViewController : public QVBoxContentViewController, public QVSmartAddTextViewDelegate
{
    Q_OBJECT
public:
    static constexpr int quickAddHeight = 37;
    static constexpr int stepMilliseconds = 200;
    using Clock = std::function<QVDate()>;

    QVInboxContentViewController(const QRect &frame, const BoxPtr &box, const QVListItemSource *source = nullptr);
    ~QVInboxContentViewController() override;

    // The time the empty board reads (the real clock unless set); the board is built again.
    void setClock(Clock clock);
    QVDate now() const;

    QVSmartAddTextView *smartAddTextView() const { return m_smartAddTextView.data(); }
    KXWrapTextField *guideLabel() const { return m_guideLabel; }
    KXWrapTextField *guideTipLabel() const { return m_guideTipLabel; }
    QAbstractButton *settingsButton() const { return m_settingsButton; }
    QAbstractButton *closeTipButton() const { return m_closeTipButton; }
    QStringList guides() const { return m_guides; }
    qsizetype currentGuideIndex() const { return m_currentGuideIndex; }
    // The running guide animation, if any (deleted once it has run).
    QAbstractAnimation *runningAnimation() const { return m_animation.data(); }

    // The ids Process works through: the loaded items oldest first, each its uuid, or
    // "uuid_repeatNo" for a repeating instance.
    QStringList processingTaskIds() const;

    // ---- The guide ----
    void showNextGuide();
    void showGuide();
    void hideGuide();
    void hideTips();
    void closeTipClicked();
    void settingsClicked();

    // ---- Page ----
    void adjustContentSize() override;
    void windowDidResize() override;
    QPoint originOfWhiteboardView() const override { return QPoint(0, 56); }
    double topOfWhiteboardViewFirstRow() const override { return 184.0; }
    void quorvaTableDidBecomeEmpty(QuorvaTableViewController *table) override;
    void quorvaTableFilled(QuorvaTableViewController *table) override;

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<int> toolbarStateOfButton(const QString &itemIdentifier) override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    void toolbarDidClickProcessButton(QWidget *sender) override;

    // ---- QVSmartAddTextViewDelegate ----
    // A line stores a task (through the task rules, this page observing); an empty line steps
    // through the guide while it is shown.
    void smartAddTextViewDidEndEditing(const QString &text) override;
    void smartAddTextViewDidClickImageButton() override;

Q_SIGNALS:
    // The preferences' collection-trigger pane was asked for.
    void preferencesRequested(int pane);
    // A guide animation ran to its end.
    void guideAnimationFinished();

private:
    void loadGuideViews();
    void placeGuideViews();
    int quickAddBottom() const;
    int headerWidth() const;
    // Where the list's top goes for the guide views now visible.
    int listTopForGuide() const;
    int listTop() const override { return listTopForGuide(); }
    bool tipOn() const;
    // Runs `group` (taking it), then `done` when it finished and the page is still there.
    void runAnimation(QAbstractAnimation *group, std::function<void(QVInboxContentViewController &)> done);
    QAbstractAnimation *moveListAnimation(int y);
    QAbstractAnimation *fadeAnimation(QWidget *view, double to);

    QAbstractButton *m_settingsButton = nullptr;
    QAbstractButton *m_closeTipButton = nullptr;
    KXWrapTextField *m_guideTipLabel = nullptr;
    KXWrapTextField *m_guideLabel = nullptr;
    QPointer<QVSmartAddTextView> m_smartAddTextView;
    QStringList m_guides;
    qsizetype m_currentGuideIndex = -1;
    Clock m_clock;
    QPointer<QAbstractAnimation> m_animation;
};
