#pragma once

#include "QVMovablePanel.h"

#include <QPointer>

class KWButton;
class QLabel;
class QVScheduledPrompts;

// The small floating panel of a due daily plan (user type 0) or daily review (1) prompt: a title
// and three choices. Start now records the start and a "no more today" flag for today, schedules
// the next prompt, closes the panel and opens the plan (or review) window; five minutes later adds
// one prompt five minutes ahead and writes nothing; no more today records the flag for today and
// schedules the next prompt. The flag is stored with its day, so it counts on that day only, and
// the next prompt comes from the scheduler, which schedules none while the account's switch for
// that prompt is off. Frameless, translucent and above other windows; dragged by its background.
class QVPlanReviewAlertWindowController : public QVMovablePanel
{
    Q_OBJECT
public:
    enum UserType { DailyPlan = 0, DailyReview = 1 };

    static constexpr int panelWidth = 340;
    static constexpr int panelHeight = 186;

    // `prompts` schedules, closes the panel and opens the windows; a panel without it does nothing.
    explicit QVPlanReviewAlertWindowController(int userType, QVScheduledPrompts *prompts, QWidget *parent = nullptr);

    int userType() const { return m_userType; }
    QString title() const { return m_title; }
    KWButton *startNowButton() const { return m_startNowButton; }
    KWButton *fiveMinutesLaterButton() const { return m_fiveMinutesLaterButton; }
    KWButton *noMorePromptButton() const { return m_noMorePromptButton; }
    QLabel *arrowButton() const { return m_arrowButton; }

    void startNowClicked();
    void fiveMinutesLaterClicked();
    void noMorePromptTodayClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool knownType() const { return m_userType == DailyPlan || m_userType == DailyReview; }
    // Writes the "no more today" flag with today's date, and the start when `started`.
    void recordAnswer(bool started) const;
    // Start now (`started`) or no more today: records it, schedules the next prompt, closes.
    void answer(bool started);

    int m_userType;
    QPointer<QVScheduledPrompts> m_prompts;
    QString m_title;
    KWButton *m_startNowButton = nullptr;
    KWButton *m_fiveMinutesLaterButton = nullptr;
    KWButton *m_noMorePromptButton = nullptr;
    QLabel *m_arrowButton = nullptr;
};
