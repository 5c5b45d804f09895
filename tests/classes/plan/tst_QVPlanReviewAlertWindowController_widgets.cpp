// The plan and review prompt panel: what each choice writes to the settings store (key texts as
// stored), which prompt it schedules next, what it closes and opens; a "no more today" that holds
// on its own day only; no next prompt once the prompt was switched off meanwhile.
#include "QuorvaTest.h"
#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "KWButton.h"
#include "KWNotificationCenter.h"
#include "QVKeys.h"
#include "QVPlanReviewAlertWindowController.h"
#include "QVPropertyList.h"
#include "QVScheduledPrompts.h"
#include "QVWindowContentFactory.h"

#include <QDateTime>
#include <QLabel>

namespace {

// The offset in the text fixes the instant by itself, whatever the local zone is. Dates from 29
// March 2026 on carry +02:00 because Berlin changes to summer time that day.
QVDate at(const QString &isoWithOffset)
{
    return QVDate::fromDateTime(QDateTime::fromString(isoWithOffset, Qt::ISODate));
}

// Stands between the scheduler and the windows: the two prompt kinds yield real panels, while the
// windows a panel opens become empty widgets whose kinds are noted.
class WindowFactory : public QVWindowContentFactory
{
public:
    QWidget *makePlanWindow(PlanWindow kind, QWidget *parent) override
    {
        if (kind == PlanWindow::DailyPlanPrompt || kind == PlanWindow::DailyReviewPrompt)
            return new QVPlanReviewAlertWindowController(kind == PlanWindow::DailyPlanPrompt ? 0 : 1, prompts, parent);
        // Prompt panels return earlier and are not noted, so an empty list means that no answer
        // has opened a plan or review window.
        made.append(kind);
        return new QWidget(parent);
    }
    QList<PlanWindow> made;
    // Not owned. init() points it at the current scheduler, which has to happen before a panel is
    // requested, since the panel receives this pointer.
    QVScheduledPrompts *prompts = nullptr;
};

using Prompt = QVScheduledPrompts::Prompt;

} // namespace

// Each test shows a panel through the scheduler, clicks one of its buttons and then looks at three
// places: the notifications in the centre, the settings store and the factory's list of opened
// windows. The clock is fixed, so expected dates can be written out exactly.
class TestQVPlanReviewAlertWindowController : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<KWNotificationCenter> m_center;
    // Built on *m_center, so it is created after the centre and released before it.
    std::unique_ptr<QVScheduledPrompts> m_prompts;
    WindowFactory m_factory;
    // The schedule's source reads this member whenever it is called, so a test can change a
    // setting while a panel is open and the next scheduling sees it.
    QVPromptSchedule::Settings m_settings;

    // Fetched anew on each use, because init() resets the shared instance between tests.
    std::shared_ptr<QVPropertyList> store() const
    {
        return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    }
    // Delivery dates of one prompt kind, in the order the centre lists them. Tests expecting
    // several dates therefore ask with contains() instead of comparing lists.
    QList<QVDate> scheduled(Prompt prompt) const
    {
        const qint32 type = prompt == Prompt::DailyPlan ? KWNotification::TypeDailyPlanPrompt : KWNotification::TypeDailyReviewPrompt;
        QList<QVDate> dates;
        for (const KWNotificationPtr &n : m_center->scheduledNotifications())
            if (n->notificationType() == type)
                dates.append(n->deliveryDate());
        return dates;
    }
    // The panel the scheduler shows for `prompt`.
    QPointer<QVPlanReviewAlertWindowController> showPanel(Prompt prompt)
    {
        // The panel comes from the scheduler and the installed factory, as the tests also check
        // that the scheduler lets go of it. The QPointer turns null once the panel is deleted,
        // which is how its closing is observed.
        m_prompts->showAlertWindow(prompt);
        return qobject_cast<QVPlanReviewAlertWindowController *>(m_prompts->alertWindow(prompt));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        QVPropertyList::sharedInstanceReset();
        // The prompt times are plain clock times, so the zone decides which instants they mean;
        // without a fixed zone the expected dates would depend on the machine.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVDate::setFixedNow(at(QStringLiteral("2026-03-25T09:05:00+01:00")));   // a Wednesday
        // Reminders on, one time for each weekday from Monday to Sunday, weekends off. All seven
        // times differ, so a wrong day shows up as a wrong time: Wednesday is 09:20, Thursday
        // 09:30.
        m_settings = {true, {"09:00", "09:10", "09:20", "09:30", "09:40", "10:00", "10:30"}, false};
        m_center = std::make_unique<KWNotificationCenter>();
        m_prompts = std::make_unique<QVScheduledPrompts>(*m_center);
        // Only the settings are replaced by the test's own. The second half still comes from
        // storedInputs(), so what a panel writes to the store affects the next scheduling.
        m_prompts->setSource([this](Prompt prompt) {
            return std::make_pair(m_settings, QVScheduledPrompts::storedInputs(prompt).second);
        });
        m_factory.made.clear();
        m_factory.prompts = m_prompts.get();
        // The panels are the program's; the windows they open are stand-ins.
        QVWindowContentFactory::install(&m_factory);
    }
    void cleanup()
    {
        // The factory is withdrawn first, while the scheduler it points to still exists; then the
        // scheduler goes before its centre, and the store is closed last.
        QVWindowContentFactory::install(nullptr);
        m_prompts.reset();
        m_center.reset();
        RuleTest::closeRuleStore();
    }

    void startNow_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("weekends");
        QTest::addColumn<QString>("next");
        // At 09:05 Wednesday's own 09:20 is still ahead, yet Thursday is expected: starting now
        // also settles the rest of the day.
        QTest::newRow("plan on a Wednesday: Thursday's time") << 0 << "2026-03-25T09:05:00+01:00" << false << "2026-03-26T09:30:00+01:00";
        QTest::newRow("review, one time for all days") << 1 << "2026-03-25T09:05:00+01:00" << false << "2026-03-26T09:00:00+01:00";
        // Saturday and Sunday are passed over. The clocks change on that Sunday, so 09:00 on
        // Monday has the offset +02:00; adding multiples of 24 hours to a Friday time would miss
        // it by an hour.
        QTest::newRow("Friday without weekends: Monday") << 0 << "2026-03-27T09:45:00+01:00" << false << "2026-03-30T09:00:00+02:00";
        QTest::newRow("Friday with weekends: Saturday") << 0 << "2026-03-27T09:45:00+01:00" << true << "2026-03-28T10:00:00+01:00";
        QTest::newRow("Saturday with weekends: Sunday") << 0 << "2026-03-28T10:05:00+01:00" << true << "2026-03-29T10:30:00+02:00";
        QTest::newRow("Sunday: Monday") << 0 << "2026-03-29T10:35:00+02:00" << true << "2026-03-30T09:00:00+02:00";
    }
    void startNow()
    {
        QFETCH(int, userType);
        QFETCH(QString, now);
        QFETCH(bool, weekends);
        QFETCH(QString, next);
        // Replaces the time set by init() and has to come before the panel is shown and answered,
        // as scheduling and the stored dates both use it.
        QVDate::setFixedNow(at(now));
        m_settings.onWeekends = weekends;
        if (userType == 1)
            m_settings.times = QStringList(7, QStringLiteral("09:00"));
        const Prompt prompt = userType == 0 ? Prompt::DailyPlan : Prompt::DailyReview;
        QPointer<QVPlanReviewAlertWindowController> panel = showPanel(prompt);
        QVERIFY(panel);
        QCOMPARE(panel->userType(), userType);

        QTest::mouseClick(panel->startNowButton(), Qt::LeftButton);
        QCOMPARE(scheduled(prompt), QList<QVDate>{at(next)});
        // Answering one kind of prompt must not schedule the other.
        QCOMPARE(scheduled(prompt == Prompt::DailyPlan ? Prompt::DailyReview : Prompt::DailyPlan), QList<QVDate>());
        QCOMPARE(m_factory.made, QList<QVWindowContentFactory::PlanWindow>{userType == 0 ? QVWindowContentFactory::PlanWindow::DailyPlan
                                                                                          : QVWindowContentFactory::PlanWindow::DailyReview});
        // The scheduler gives up the panel during the click, but the widget itself goes later, so
        // the next check has to let the event loop run.
        QVERIFY(!m_prompts->alertWindow(prompt));
        QTRY_VERIFY(panel.isNull());
        const bool plan = userType == 0;
        // Starting writes three values under the keys of its own kind: the time of the start, the
        // flag for no more prompts, and the day that flag belongs to.
        QCOMPARE(store()->dateForKey(plan ? QVKeyDailyPlanLastAlertTime : QVKeyDailyReviewLastAlertTime), at(now));
        QVERIFY(store()->boolForKey(plan ? QVKeyDailyPlanNoMorePromptToday : QVKeyDailyReviewNoMorePromptToday));
        QCOMPARE(store()->dateForKey(plan ? QVKeyDailyPlanNoMorePromptDay : QVKeyDailyReviewNoMorePromptDay), at(now));
        // An invalid variant means the key is absent, which is stricter than reading a default
        // value.
        QVERIFY(!store()->objectForKey(plan ? QVKeyDailyReviewLastAlertTime : QVKeyDailyPlanLastAlertTime).isValid());
    }

    // The keys as the file holds them, the plan's flag with its old spelling.
    void keysAsStored()
    {
        // The two answers differ on purpose: starting the plan writes its last alert time, while
        // refusing the review writes only flag and day. Both must have reached the file before it
        // is read below.
        QTest::mouseClick(showPanel(Prompt::DailyPlan)->startNowButton(), Qt::LeftButton);
        QTest::mouseClick(showPanel(Prompt::DailyReview)->noMorePromptButton(), Qt::LeftButton);
        QFile file(store()->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The names are spelled out instead of using the constants, so a changed constant fails
        // here before it orphans values in existing files. The surrounding tags make the whole
        // name match.
        for (const char *key : {"QVKeyDailyPlanLastAlertTime", "QVKEyDailyPlanNoMorePromptToday", "QVKeyDailyPlanNoMorePromptDay",
                                "QVKeyDailyReviewNoMorePromptToday", "QVKeyDailyReviewNoMorePromptDay"})
            QVERIFY2(text.contains(QByteArray("<key>") + key + "</key>"), key);
        QVERIFY(!text.contains("QVKeyDailyReviewLastAlertTime"));
    }

    void fiveMinutesLaterAddsOnePromptAndWritesNothing()
    {
        m_prompts->registerDailyPlanNotification();   // tomorrow's, as 09:05 is past today's start
        // Taken before the panel is answered, to show later that the regular prompt is still there
        // beside the new one.
        const QList<QVDate> before = scheduled(Prompt::DailyPlan);
        QCOMPARE(before.size(), 1);
        const QByteArray stored = [this] { QFile f(store()->filePath()); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
        QPointer<QVPlanReviewAlertWindowController> panel = showPanel(Prompt::DailyPlan);
        QTest::mouseClick(panel->fiveMinutesLaterButton(), Qt::LeftButton);
        QList<QVDate> after = scheduled(Prompt::DailyPlan);
        QCOMPARE(after.size(), 2);
        QVERIFY(after.contains(before.first()));
        // The fixed time of 09:05 plus five minutes.
        QVERIFY(after.contains(at(QStringLiteral("2026-03-25T09:10:00+01:00"))));
        QVERIFY(!store()->objectForKey(QVKeyDailyPlanNoMorePromptToday).isValid());
        QVERIFY(!store()->objectForKey(QVKeyDailyPlanLastAlertTime).isValid());
        QVERIFY(m_factory.made.isEmpty());
        QTRY_VERIFY(panel.isNull());
        // Again from the next panel: one more.
        QTest::mouseClick(showPanel(Prompt::DailyPlan)->fiveMinutesLaterButton(), Qt::LeftButton);
        // The clock stands still, so this prompt also falls on 09:10. The count still rises to
        // three: equal dates are not merged.
        QCOMPARE(scheduled(Prompt::DailyPlan).size(), 3);
    }

    // A prompt asked for "five minutes later" is kept when a later panel's Start now or No more
    // today schedules the prompt of the day again; only that one is replaced.
    void laterPromptOutlivesTheAnswers_data() { switchedOffMeanwhileSchedulesNothing_data(); }
    void laterPromptOutlivesTheAnswers()
    {
        QFETCH(bool, start);
        m_prompts->registerDailyPlanNotification();
        const QList<QVDate> daily = scheduled(Prompt::DailyPlan);
        QCOMPARE(daily.size(), 1);
        // Now two prompts wait, the regular one and the one for 09:10.
        QTest::mouseClick(showPanel(Prompt::DailyPlan)->fiveMinutesLaterButton(), Qt::LeftButton);
        const QVDate later = at(QStringLiteral("2026-03-25T09:10:00+01:00"));
        QPointer<QVPlanReviewAlertWindowController> panel = showPanel(Prompt::DailyPlan);
        QTest::mouseClick(start ? panel->startNowButton() : panel->noMorePromptButton(), Qt::LeftButton);
        const QList<QVDate> after = scheduled(Prompt::DailyPlan);
        // Still two, since the answer replaces the regular prompt. Adding without replacing would
        // give three, and clearing all prompts of the kind would leave one.
        QCOMPARE(after.size(), 2);
        QVERIFY(after.contains(later));
        QVERIFY(after.contains(at(QStringLiteral("2026-03-26T09:30:00+01:00"))));
    }

    // "No more today" holds today and is forgotten tomorrow; the last start stays as it was.
    void noMoreTodayCountsOnItsDayOnly()
    {
        // Set back before 09:20, so that the first registration picks the same day and the answer
        // visibly moves it to Thursday.
        QVDate::setFixedNow(at(QStringLiteral("2026-03-25T08:00:00+01:00")));
        m_prompts->registerDailyReviewNotification();
        QCOMPARE(scheduled(Prompt::DailyReview), QList<QVDate>{at(QStringLiteral("2026-03-25T09:20:00+01:00"))});
        QTest::mouseClick(showPanel(Prompt::DailyReview)->noMorePromptButton(), Qt::LeftButton);
        QCOMPARE(scheduled(Prompt::DailyReview), QList<QVDate>{at(QStringLiteral("2026-03-26T09:30:00+01:00"))});
        QVERIFY(!store()->objectForKey(QVKeyDailyReviewLastAlertTime).isValid());
        QVERIFY(m_factory.made.isEmpty());
        // The next morning, before its time: today's prompt, not tomorrow's.
        QVDate::setFixedNow(at(QStringLiteral("2026-03-26T07:00:00+01:00")));
        m_prompts->registerDailyReviewNotification();
        // If yesterday's flag still counted, this would be Friday at 09:40. The single entry also
        // shows that registering again replaces the earlier prompt.
        QCOMPARE(scheduled(Prompt::DailyReview), QList<QVDate>{at(QStringLiteral("2026-03-26T09:30:00+01:00"))});
    }

    // These rows also serve laterPromptOutlivesTheAnswers, so a row added here runs in both tests.
    void switchedOffMeanwhileSchedulesNothing_data()
    {
        QTest::addColumn<bool>("start");
        QTest::newRow("start now") << true;
        QTest::newRow("no more today") << false;
    }
    void switchedOffMeanwhileSchedulesNothing()
    {
        QFETCH(bool, start);
        // With a prompt already waiting, the empty list at the end shows that the answer removes
        // it as well as scheduling no new one.
        m_prompts->registerDailyPlanNotification();
        QPointer<QVPlanReviewAlertWindowController> panel = showPanel(Prompt::DailyPlan);
        // Switched off after the panel is up, so the answer has to ask for the settings again
        // instead of relying on those from when it was shown.
        m_settings.remind = false;
        QTest::mouseClick(start ? panel->startNowButton() : panel->noMorePromptButton(), Qt::LeftButton);
        QCOMPARE(scheduled(Prompt::DailyPlan), QList<QVDate>());
        QTRY_VERIFY(panel.isNull());
    }

    // A time text that does not read as hours and minutes schedules no next prompt.
    void unreadableTimeSchedulesNothing()
    {
        // Index 3 is Thursday, the day the answer on Wednesday looks for. The other times stay
        // readable, so the empty result also shows that the search does not move on to Friday's
        // 09:40.
        m_settings.times[3] = QStringLiteral("9h");
        QTest::mouseClick(showPanel(Prompt::DailyPlan)->noMorePromptButton(), Qt::LeftButton);
        QCOMPARE(scheduled(Prompt::DailyPlan), QList<QVDate>());
    }

    void looksLikeAPanel_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("title");
        QTest::newRow("plan") << 0 << "It's time to plan your day.";
        QTest::newRow("review") << 1 << "It's time to review your day.";
    }
    void looksLikeAPanel()
    {
        QFETCH(int, userType);
        QFETCH(QString, title);
        // Built directly on the stack, without scheduler display or factory, because only its
        // looks are examined and no button is clicked.
        QVPlanReviewAlertWindowController panel(userType, m_prompts.get());
        QCOMPARE(panel.title(), title);
        QCOMPARE(panel.startNowButton()->shownTitle(), QStringLiteral("Start Now"));
        QCOMPARE(panel.fiveMinutesLaterButton()->shownTitle(), QStringLiteral("Remind Me in 5 Minutes"));
        QCOMPARE(panel.noMorePromptButton()->shownTitle(), QStringLiteral("Don't Remind Me Again Today"));
        QVERIFY(panel.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(panel.windowFlags() & Qt::FramelessWindowHint);
        // The arrow right of the centred title, inside the button.
        const QRect arrow = panel.arrowButton()->geometry();
        QVERIFY(arrow.left() > panel.startNowButton()->width() / 2);
        QVERIFY(panel.startNowButton()->rect().contains(arrow));
        panel.show();
        // The user type in the name keeps the pictures of the two rows apart.
        QVERIFY(ShellTest::grabToPng(&panel, QStringLiteral("prompt-panel-%1").arg(userType)));
    }
};

QUORVA_TEST_MAIN(TestQVPlanReviewAlertWindowController)
#include "tst_QVPlanReviewAlertWindowController_widgets.moc"
