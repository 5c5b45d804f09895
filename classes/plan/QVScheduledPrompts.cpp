/*
 * Keeps the daily plan and review prompts and the two refreshes scheduled, and puts their windows
 * on screen. Registering a prompt reads its settings through m_source, lets QVPromptSchedule work
 * out a date and hands a notification to the centre. When it falls due the centre calls back, and
 * the delivery either shows a panel or runs the refresh handler and registers the next refresh.
 * Guarded pointers hold the windows, which this object owns and closes through dispose().
 * registerAll() starts the cycle and removeAll() ends it; the constructor schedules nothing.
 */
#include "QVScheduledPrompts.h"

#include "KWNotificationCenter.h"
#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyList.h"
#include "QVUserAccount.h"
#include "QVXcbWindow.h"

#include <QWindow>

namespace {

qint32 typeOf(QVScheduledPrompts::Prompt prompt)
{
    return prompt == QVScheduledPrompts::Prompt::DailyPlan ? KWNotification::TypeDailyPlanPrompt
                                                           : KWNotification::TypeDailyReviewPrompt;
}

// Brings a window the program opened by itself (a timed prompt) where the user is.
void present(QWidget *window)
{
    if (!window)
        return;
    // A widget that came with a parent would show inside it, so it is made a top-level window
    // first.
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    // Asking for the id creates the native window; before that windowHandle() is null for a widget
    // that was never shown.
    window->winId();
    QVXcbWindow::present(window->windowHandle(), QVXcbWindow::Desktops::Current, 0,
                         [window](bool visible) { window->setVisible(visible); });
}

void dispose(QPointer<QWidget> &field)
{
    // The field is emptied before the window hides, so code that runs on hiding already finds no
    // window there. Deletion waits for the event loop because the call may come from a button of
    // that same window.
    if (QWidget *window = field.data()) {
        field = nullptr;
        window->hide();
        window->deleteLater();
    }
}

} // namespace

QVScheduledPrompts::QVScheduledPrompts(KWNotificationCenter &center, QObject *parent)
    : QObject(parent), m_center(center), m_source(&QVScheduledPrompts::storedInputs)
{
    m_center.setDelegate(this);
}

QVScheduledPrompts::~QVScheduledPrompts()
{
    // Another object may have become the delegate since; only our own entry is taken back.
    if (m_center.delegate() == this)
        m_center.setDelegate(nullptr);
    // Deleted at once, not with deleteLater(), as the event loop may no longer run. A window that
    // is already gone reads as null, and deleting null does nothing.
    for (QPointer<QWidget> *field : {&m_planAlert, &m_reviewAlert, &m_planWindow, &m_reviewWindow, &m_performanceWindow})
        delete field->data();
}

std::pair<QVPromptSchedule::Settings, QVPromptSchedule::State> QVScheduledPrompts::storedInputs(Prompt prompt)
{
    const bool plan = prompt == Prompt::DailyPlan;
    const QVUserAccount &account = QVUserAccount::currentAccount();
    QVPromptSchedule::Settings settings;
    settings.remind = plan ? account.remindDailyPlan() : account.remindDailyReview();
    // An account without times gives an empty list, which is not seven entries, so
    // nextPromptDate() yields no date.
    settings.times = (plan ? account.dailyPlanningTimes() : account.dailyReviewTimes()).value_or(QStringList());
    settings.onWeekends = account.planreviewRemindOnWeekends();
    QVPromptSchedule::State state;
    // Without a store the state keeps its defaults: no last alert and no "no more today" flag.
    if (const std::shared_ptr<QVPropertyList> store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)) {
        state.lastAlert = store->dateForKey(plan ? QVKeyDailyPlanLastAlertTime : QVKeyDailyReviewLastAlertTime);
        state.noMoreToday = store->boolForKey(plan ? QVKeyDailyPlanNoMorePromptToday : QVKeyDailyReviewNoMorePromptToday);
        state.noMoreDay = store->dateForKey(plan ? QVKeyDailyPlanNoMorePromptDay : QVKeyDailyReviewNoMorePromptDay);
    }
    return {settings, state};
}

// ---- Scheduling ----

void QVScheduledPrompts::registerPrompt(Prompt prompt)
{
    // The prompt of the day is replaced; a one-off prompt asked for "five minutes later" stays.
    m_center.removeScheduledNotificationsWithType(typeOf(prompt), QVariant());
    const auto [settings, state] = m_source(prompt);
    const QVDate date = QVPromptSchedule::nextPromptDate(QVDate::now(), settings, state);
    // The old prompt was removed before this test, so registering again after reminders are
    // switched off also cancels the one that was waiting.
    if (date.isNull())
        return;
    // The date can lie in the past: by the 30-minute rule a 09:00 prompt registered at 09:20 is
    // still handed over for 09:00 today.
    m_center.scheduleNotification(std::make_shared<KWNotification>(typeOf(prompt), date));
}

void QVScheduledPrompts::registerDailyPlanNotification()
{
    registerPrompt(Prompt::DailyPlan);
}

void QVScheduledPrompts::registerDailyReviewNotification()
{
    registerPrompt(Prompt::DailyReview);
}

void QVScheduledPrompts::addPrompt(Prompt prompt, const QVDate &deliveryDate)
{
    // Nothing is removed first, so calling this twice leaves two extra prompts waiting.
    m_center.scheduleNotification(std::make_shared<KWNotification>(typeOf(prompt), deliveryDate, laterMark()));
}

void QVScheduledPrompts::registerNoonNotification()
{
    m_center.removeScheduledNotificationsWithType(KWNotification::TypeNoonRefresh);
    m_center.scheduleNotification(
        std::make_shared<KWNotification>(KWNotification::TypeNoonRefresh, QVPromptSchedule::nextNoon(QVDate::now())));
}

void QVScheduledPrompts::registerMidnightNotification()
{
    m_center.removeScheduledNotificationsWithType(KWNotification::TypeMidnightRefresh);
    m_center.scheduleNotification(std::make_shared<KWNotification>(KWNotification::TypeMidnightRefresh,
                                                                   QVPromptSchedule::nextMidnight(QVDate::now())));
}

void QVScheduledPrompts::registerAll()
{
    registerDailyPlanNotification();
    registerDailyReviewNotification();
    registerMidnightNotification();
    registerNoonNotification();
}

void QVScheduledPrompts::removeAll()
{
    // The delegate, the source and the handlers stay set, so registerAll() can follow at the next
    // sign-in.
    m_center.removeAllScheduledNotifications();
    for (QPointer<QWidget> *field : {&m_planAlert, &m_reviewAlert, &m_planWindow, &m_reviewWindow, &m_performanceWindow})
        dispose(*field);
}

void QVScheduledPrompts::notificationCenterDeliverNotification(KWNotificationCenter *, const KWNotificationPtr &notification)
{
    if (!notification)
        return;
    switch (notification->notificationType()) {
    case KWNotification::TypeDailyPlanPrompt:
    case KWNotification::TypeDailyReviewPrompt: {
        const Prompt prompt = notification->notificationType() == KWNotification::TypeDailyPlanPrompt ? Prompt::DailyPlan
                                                                                                      : Prompt::DailyReview;
        // A prompt due Monday 09:00 but delivered Tuesday 08:00 is not shown; registerPrompt()
        // works out a new date from the settings as they are now. A late one-off prompt takes the
        // same path, and its own date is dropped.
        if (QVPromptSchedule::isDeliveredOnItsDay(notification->deliveryDate(), QVDate::now()))
            showAlertWindow(prompt);
        else
            registerPrompt(prompt);
        break;
    }
    case KWNotification::TypeNoonRefresh:
        // Calling an empty std::function throws, so the handler is tested; the next refresh is
        // registered whether or not one is set.
        if (m_refresh)
            m_refresh(false);
        registerNoonNotification();
        break;
    case KWNotification::TypeMidnightRefresh:
        if (m_refresh)
            m_refresh(true);
        registerMidnightNotification();
        break;
    default:
        break;
    }
}

// ---- Windows ----

QWidget *QVScheduledPrompts::alertWindow(Prompt prompt) const
{
    return prompt == Prompt::DailyPlan ? m_planAlert.data() : m_reviewAlert.data();
}

void QVScheduledPrompts::showAlertWindow(Prompt prompt)
{
    // A reference, so a newly made panel lands in the member. A panel that still exists is reused:
    // a second prompt brings the same one forward.
    QPointer<QWidget> &field = prompt == Prompt::DailyPlan ? m_planAlert : m_reviewAlert;
    if (!field) {
        field = QVWindowContentFactory::current().makePlanWindow(prompt == Prompt::DailyPlan
                                                                     ? QVWindowContentFactory::PlanWindow::DailyPlanPrompt
                                                                     : QVWindowContentFactory::PlanWindow::DailyReviewPrompt,
                                                                 nullptr);
        if (!field) {
            QVLogInfo(QStringLiteral("No prompt panel to show (%1)").arg(typeOf(prompt)));
            return;
        }
    }
    present(field);
}

void QVScheduledPrompts::closeAlertWindow(Prompt prompt)
{
    dispose(prompt == Prompt::DailyPlan ? m_planAlert : m_reviewAlert);
}

QWidget *QVScheduledPrompts::showPlanWindow(QVWindowContentFactory::PlanWindow kind, QPointer<QWidget> &field)
{
    // A new window on every show; the one it replaces is no longer ours to keep.
    QWidget *window = QVWindowContentFactory::current().makePlanWindow(kind, nullptr);
    if (!window)
        return nullptr;
    // The old window goes only after the factory has made a new one; when it makes nothing, the
    // old one stays as it is.
    dispose(field);
    field = window;
    present(window);
    return window;
}

void QVScheduledPrompts::showDailyPlanWindow()
{
    showPlanWindow(QVWindowContentFactory::PlanWindow::DailyPlan, m_planWindow);
}

void QVScheduledPrompts::showDailyReviewWindow()
{
    showPlanWindow(QVWindowContentFactory::PlanWindow::DailyReview, m_reviewWindow);
}

void QVScheduledPrompts::showDailyPerformanceWindow()
{
    showPlanWindow(QVWindowContentFactory::PlanWindow::DailyPerformance, m_performanceWindow);
}

void QVScheduledPrompts::closeDailyPlanWindow()
{
    // Closing does nothing when no plan window exists, but the handler runs in either case, after
    // the window has been hidden.
    dispose(m_planWindow);
    if (m_showToday)
        m_showToday();
}
