#pragma once

#include "KWNotificationCenterDelegate.h"
#include "QVPromptSchedule.h"
#include "QVWindowContentFactory.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class KWNotificationCenter;

// The settings store's day beside each "no more today" flag (written with the flag by the prompt
// panel): the flag counts on that day only.
inline const QString QVKeyDailyPlanNoMorePromptDay = QStringLiteral("QVKeyDailyPlanNoMorePromptDay");
inline const QString QVKeyDailyReviewNoMorePromptDay = QStringLiteral("QVKeyDailyReviewNoMorePromptDay");

// The program's own timed events while a user is signed in: the daily plan and review prompts at
// the account's times of day, and the noon and midnight refreshes. They wait in a
// KWNotificationCenter (at most one of each kind: every registration first removes its kind), which
// hands them back here on the main thread when due:
// - a prompt due today shows its prompt panel (showing it schedules nothing: the panel's buttons
//   do); one delivered on a later day (the computer slept through it) is scheduled again;
// - noon refreshes the main window, midnight the main window and the badge; each then schedules its
//   next one.
// The panels and the plan, review and performance windows come from the installed
// QVWindowContentFactory (makePlanWindow); when it makes nothing, nothing is shown. Dates come from
// QVDate::now(), the clock the centre compares with.
class QVScheduledPrompts : public QObject, public KWNotificationCenterDelegate
{
    Q_OBJECT
public:
    enum class Prompt { DailyPlan, DailyReview };

    // Makes itself the centre's delegate until it goes.
    explicit QVScheduledPrompts(KWNotificationCenter &center, QObject *parent = nullptr);
    ~QVScheduledPrompts() override;

    // Where a prompt's settings come from; by default the signed-in account and the settings store.
    using Source = std::function<std::pair<QVPromptSchedule::Settings, QVPromptSchedule::State>(Prompt)>;
    void setSource(Source source) { m_source = std::move(source); }
    static std::pair<QVPromptSchedule::Settings, QVPromptSchedule::State> storedInputs(Prompt prompt);

    // The refreshes at noon (midnight false) and midnight (true).
    void setRefreshHandler(std::function<void(bool midnight)> handler) { m_refresh = std::move(handler); }
    // The plan window's Done shows the Today box in the main window.
    void setShowTodayHandler(std::function<void()> handler) { m_showToday = std::move(handler); }

    // ---- Scheduling ----
    void registerDailyPlanNotification();
    void registerDailyReviewNotification();
    void registerNoonNotification();
    void registerMidnightNotification();
    // One more prompt of the kind at `deliveryDate`, beside any already scheduled (a prompt
    // panel's "five minutes later"), marked with laterMark() as its user data: scheduling the
    // prompt of the day again leaves it.
    void addPrompt(Prompt prompt, const QVDate &deliveryDate);
    static QVariant laterMark() { return QStringLiteral("later"); }
    // Start of the signed-in state: plan, review, midnight and noon, in that order.
    void registerAll();
    // Sign-out: nothing stays scheduled, and the panels and windows are closed.
    void removeAll();

    // ---- Windows ----
    void showAlertWindow(Prompt prompt);
    void closeAlertWindow(Prompt prompt);
    void showDailyPlanWindow();
    void showDailyReviewWindow();
    void showDailyPerformanceWindow();
    void closeDailyPlanWindow();
    QWidget *alertWindow(Prompt prompt) const;
    QWidget *planWindow() const { return m_planWindow; }
    QWidget *reviewWindow() const { return m_reviewWindow; }
    QWidget *performanceWindow() const { return m_performanceWindow; }

    // KWNotificationCenterDelegate
    void notificationCenterDeliverNotification(KWNotificationCenter *center, const KWNotificationPtr &notification) override;

private:
    void registerPrompt(Prompt prompt);
    QWidget *showPlanWindow(QVWindowContentFactory::PlanWindow kind, QPointer<QWidget> &field);

    KWNotificationCenter &m_center;
    Source m_source;
    std::function<void(bool)> m_refresh;
    std::function<void()> m_showToday;
    QPointer<QWidget> m_planAlert;
    QPointer<QWidget> m_reviewAlert;
    QPointer<QWidget> m_planWindow;
    QPointer<QWidget> m_reviewWindow;
    QPointer<QWidget> m_performanceWindow;
};
