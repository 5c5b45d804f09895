// The timed prompts and refreshes through the scheduler, with the clock fixed and moved by the
// test: what is scheduled at sign-in, what each delivery does (a prompt panel from the factory, or
// none when it makes nothing; a late prompt scheduled again; noon and midnight refreshing and
// scheduling their next), and sign-out leaving nothing behind.
#include "QuorvaTest.h"

#include "KWNotificationCenter.h"
#include "QVScheduledPrompts.h"
#include "QVWindowContentFactory.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QWidget>

namespace {

// Runs QVScheduledPrompts against a real KWNotificationCenter while the test decides what time it
// is. Each test starts from a new pair built by init() on a Wednesday at 08:00, registers
// notifications, lets moveClockTo() bring deliveries about, and then reads scheduled(), the
// refresh list, the windows or the factory's record. The clock must be fixed before anything is
// registered, because due dates are worked out from it.
QVDate at(const char *isoWithOffset)
{
    return QVDate::fromDateTime(QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODate));
}

// Stands in for the program's real windows: it notes each kind asked for and returns a plain
// widget, so tests can count requests as well as look at the result.
class PanelFactory : public QVWindowContentFactory
{
public:
    QWidget *makePlanWindow(PlanWindow kind, QWidget *parent) override
    {
        made.append(kind);
        auto *window = new QWidget(parent);
        window->resize(300, 120);
        return window;
    }
    QList<PlanWindow> made;
};

} // namespace

class TestQVScheduledPrompts : public QObject
{
    Q_OBJECT
private:
    // The prompts are built on the center, so the center is declared first and, in cleanup(),
    // released last.
    std::unique_ptr<KWNotificationCenter> m_center;
    std::unique_ptr<QVScheduledPrompts> m_prompts;
    // One entry for each refresh, in the order they came: false for noon, true for midnight.
    QList<bool> m_refreshes;
    PanelFactory m_factory;

    // Moves the clock and waits for the scheduler to look at its list.
    void moveClockTo(const QVDate &date)
    {
        QVDate::setFixedNow(date);
        // The spy exists before the center is told of the change, and wait() counts only signals
        // that arrive while it runs the event loop. A timeout fails the test, but QVERIFY leaves
        // only this helper, so the caller's next lines still run.
        QSignalSpy checked(m_center.get(), &KWNotificationCenter::listChecked);
        m_center->clockDidChange();
        QVERIFY(checked.wait(5000));
    }
    // Null means none of that type or more than one. A comparison with a real date therefore also
    // proves that there is no duplicate.
    QVDate scheduled(qint32 type) const
    {
        QVDate date;
        int count = 0;
        for (const KWNotificationPtr &n : m_center->scheduledNotifications())
            if (n->notificationType() == type) {
                date = n->deliveryDate();
                ++count;
            }
        return count <= 1 ? date : QVDate();
    }

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    void init()
    {
        // At 08:00 the whole day's schedule is still ahead: the plan at 09:20, noon, and the
        // review at 18:00.
        QVDate::setFixedNow(at("2026-03-25T08:00:00+01:00"));   // a Wednesday
        m_center = std::make_unique<KWNotificationCenter>();
        m_prompts = std::make_unique<QVScheduledPrompts>(*m_center);
        const QStringList times = {"09:00", "09:10", "09:20", "09:30", "09:40", "10:00", "10:30"};
        // The list is captured by value because the source is called after init() has returned.
        // The empty State stands for no earlier alert and no request to stop for the day.
        m_prompts->setSource([times](QVScheduledPrompts::Prompt prompt) {
            QVPromptSchedule::Settings settings{true, times, false};
            // The review gets one time for all seven days, different from each plan time, so the
            // two prompts cannot be mistaken for each other.
            if (prompt == QVScheduledPrompts::Prompt::DailyReview)
                settings.times = QStringList(7, QStringLiteral("18:00"));
            return std::make_pair(settings, QVPromptSchedule::State{});
        });
        m_refreshes.clear();
        m_prompts->setRefreshHandler([this](bool midnight) { m_refreshes.append(midnight); });
        m_factory.made.clear();
        QVWindowContentFactory::install(&m_factory);
    }
    void cleanup()
    {
        QVWindowContentFactory::install(nullptr);
        m_prompts.reset();
        m_center.reset();
        QVDate::setFixedNow(QVDate());
    }

    void registerAllSchedulesOneOfEach()
    {
        m_prompts->registerAll();
        // Registering again must replace what is there: a second set would make the count 8 and
        // turn the dates below null.
        m_prompts->registerAll();
        QCOMPARE(m_center->scheduledNotifications().size(), 4);
        QCOMPARE(scheduled(KWNotification::TypeDailyPlanPrompt), at("2026-03-25T09:20:00+01:00"));
        QCOMPARE(scheduled(KWNotification::TypeDailyReviewPrompt), at("2026-03-25T18:00:00+01:00"));
        QCOMPARE(scheduled(KWNotification::TypeNoonRefresh), at("2026-03-25T12:00:00+01:00"));
        QCOMPARE(scheduled(KWNotification::TypeMidnightRefresh), at("2026-03-26T00:00:00+01:00"));
    }

    void promptOnTimeShowsThePanel()
    {
        m_prompts->registerAll();
        moveClockTo(at("2026-03-25T09:20:00+01:00"));
        QCOMPARE(m_factory.made.size(), 1);
        QVERIFY(m_factory.made.first() == QVWindowContentFactory::PlanWindow::DailyPlanPrompt);
        QWidget *panel = m_prompts->alertWindow(QVScheduledPrompts::Prompt::DailyPlan);
        QVERIFY(panel && panel->isVisible());
        // The panel's buttons schedule the next one, not its showing.
        QVERIFY(scheduled(KWNotification::TypeDailyPlanPrompt).isNull());
        m_prompts->closeAlertWindow(QVScheduledPrompts::Prompt::DailyPlan);
        QVERIFY(!m_prompts->alertWindow(QVScheduledPrompts::Prompt::DailyPlan));
    }

    void promptWithoutPanelShowsNothing()
    {
        // Undoes the installation made by init(), so there is nothing to build a panel from.
        QVWindowContentFactory::install(nullptr);
        m_prompts->registerAll();
        // Five minutes late is still delivered as today's prompt. It leaves the list though no
        // panel came of it, and the review, noon and midnight make up the three that remain.
        moveClockTo(at("2026-03-25T09:25:00+01:00"));
        QVERIFY(!m_prompts->alertWindow(QVScheduledPrompts::Prompt::DailyPlan));
        QVERIFY(scheduled(KWNotification::TypeDailyPlanPrompt).isNull());
        QCOMPARE(m_center->scheduledNotifications().size(), 3);
    }

    // The computer slept from Wednesday morning to Thursday: no prompt, Thursday's is scheduled.
    void latePromptIsScheduledAgain()
    {
        // Registered alone, so that the jump to Thursday does not also deliver the review and the
        // refreshes.
        m_prompts->registerDailyPlanNotification();
        // Wednesday's 09:20 is delivered almost 23 hours late, on another day. Thursday's own
        // time, 09:30, is still ahead at 08:00 and becomes the new date.
        moveClockTo(at("2026-03-26T08:00:00+01:00"));
        QVERIFY(m_factory.made.isEmpty());
        QCOMPARE(scheduled(KWNotification::TypeDailyPlanPrompt), at("2026-03-26T09:30:00+01:00"));
    }

    void noonAndMidnightRefreshAndScheduleTheirNext()
    {
        // Replaces the time set by init() before anything is registered, so the center has no list
        // to look at again yet.
        QVDate::setFixedNow(at("2026-03-28T11:00:00+01:00"));   // the Saturday before summer time
        m_prompts->registerNoonNotification();
        m_prompts->registerMidnightNotification();
        // Two seconds past, since at exactly 12:00:00 the next noon would be that same noon. The
        // next one is only 23 hours after it, the night between being an hour short.
        moveClockTo(at("2026-03-28T12:00:02+01:00"));
        QCOMPARE(m_refreshes, QList<bool>{false});
        QCOMPARE(scheduled(KWNotification::TypeNoonRefresh), at("2026-03-29T12:00:00+02:00"));
        // Still winter time, as the clocks change two hours later; the midnight that follows is
        // already at +02:00. Sunday's noon is not due yet, so only the midnight refresh is added.
        moveClockTo(at("2026-03-29T00:00:01+01:00"));
        QCOMPARE(m_refreshes, (QList<bool>{false, true}));
        QCOMPARE(scheduled(KWNotification::TypeMidnightRefresh), at("2026-03-30T00:00:00+02:00"));
    }

    void removeAllLeavesNothing()
    {
        m_prompts->registerAll();
        // Opened directly, without a delivery, so a prompt panel and a plan window are both open
        // while all four notifications are still scheduled.
        m_prompts->showAlertWindow(QVScheduledPrompts::Prompt::DailyReview);
        m_prompts->showDailyPlanWindow();
        QPointer<QWidget> panel = m_prompts->alertWindow(QVScheduledPrompts::Prompt::DailyReview);
        QPointer<QWidget> plan = m_prompts->planWindow();
        QVERIFY(panel && plan);
        m_prompts->removeAll();
        QVERIFY(m_center->scheduledNotifications().isEmpty());
        // QPointer turns null when its widget is destroyed. QTRY_VERIFY keeps the event loop
        // running while it repeats the check, so a deletion that is put off until then counts too.
        QTRY_VERIFY(!panel && !plan);
    }

    // A review window shown again replaces the open one, which is closed rather than left behind
    // with nobody keeping it.
    void reviewShownAgainReplacesTheOpenOne()
    {
        m_prompts->showDailyReviewWindow();
        QPointer<QWidget> first = m_prompts->reviewWindow();
        QVERIFY(first && first->isVisible());
        m_prompts->showDailyReviewWindow();
        QCOMPARE(m_factory.made.size(), 2);
        // The first check rules out a null window, which would otherwise also differ from the
        // first one.
        QVERIFY(m_prompts->reviewWindow() && m_prompts->reviewWindow() != first);
        QTRY_VERIFY(!first);
    }

    void planDoneShowsToday()
    {
        bool today = false;
        m_prompts->setShowTodayHandler([&today] { today = true; });
        m_prompts->showDailyPlanWindow();
        QPointer<QWidget> plan = m_prompts->planWindow();
        QVERIFY(plan && plan->isVisible());
        // The flag is read right after this call with no event loop between, so the handler has to
        // run within it; only the window's deletion may come later.
        m_prompts->closeDailyPlanWindow();
        QVERIFY(today);
        QTRY_VERIFY(!plan);
    }
};

QUORVA_TEST_MAIN(TestQVScheduledPrompts)
#include "tst_QVScheduledPrompts_widgets.moc"
