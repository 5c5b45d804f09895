#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "ReminderTestFixture.h"

#include "QuorvaFakeNotifications.h"

#include "LegacyRepeater.h"
#include "QVDBTask.h"
#include "QVDesktopNotifications.h"
#include "QVReminderDelivery.h"
#include "QVRemindersManager.h"
#include "QVRepeatMode.h"
#include "QVStringHelpers.h"
#include "Reminder.h"
#include "Task.h"

#include <QLabel>
#include <QSignalSpy>

#include <algorithm>

using namespace DatabaseTest;
using QuorvaTest::FakeNotificationService;

namespace {

using ReminderTest::reminderAt;
QVDate utc(int month, int day, int hour, int minute, int second = 0)
{
    return ReminderTest::at(month, day, hour, minute, second);
}

// The texts of a panel's two lines.
QStringList panelLines(QVNotificationPanel *panel)
{
    QStringList lines;
    QList<QLabel *> labels = panel->findChildren<QLabel *>();
    std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    for (QLabel *label : labels) {
        if (label->pixmap().isNull())
            lines << label->text();
    }
    return lines;
}

} // namespace

// Reminders and notices reach the desktop's notification service when one owns the name on the
// (private) session bus, and the program's own panels when none does; each case runs both ways.
class TestQVReminderDelivery : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeNotificationService> m_service;

    bool desktop() const
    {
        QFETCH_GLOBAL(bool, desktop);
        return desktop;
    }

    // What was shown last, as "title|body", from the service or the newest panel.
    QString lastShown(QVReminderDelivery &delivery)
    {
        if (desktop()) {
            const auto list = m_service->notifications();
            return list.isEmpty() ? QString() : list.constLast().summary + "|" + list.constLast().body;
        }
        const auto panels = delivery.panels().panels();
        return panels.isEmpty() ? QString() : panels.constLast()->title() + "|" + panels.constLast()->message();
    }

    static QString lastPanel(QVReminderDelivery &delivery)
    {
        const auto panels = delivery.panels().panels();
        return panels.isEmpty() ? QString() : panels.constLast()->title() + "|" + panels.constLast()->message();
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::newRow("notification service") << true;
        QTest::newRow("own panels") << false;
    }

    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs inside dbus-run-session");
        // The fake is the only notification service: the bus starts none installed on the machine.
        QCOMPARE(QuorvaTest::activatableBusServices(), QStringList());
        m_service = std::make_unique<FakeNotificationService>();
        restartLog();
    }

    void cleanupTestCase()
    {
        m_service.reset();
        QVDesktopNotifications::setInstance(nullptr);
        QVDate::setFixedNow({});
        UnInitQuorvaLog();
    }

    void init()
    {
        QVDate::setFixedNow(utc(3, 10, 10, 0));
        QVERIFY(!openFreshDatabase().isEmpty());
        m_service->clear();
        if (desktop())
            QVERIFY(m_service->start());
        else
            m_service->stop();
        QVDesktopNotifications::setInstance(std::make_unique<QVDBusDesktopNotifications>());
        QCOMPARE(QVDesktopNotifications::instance().isAvailable(), desktop());
    }

    void cleanup()
    {
        m_service->stop();
        QVDesktopNotifications::setInstance(nullptr);
        QVDatabase::replaceCurrent(nullptr);
    }

    void bodyTexts_data()
    {
        QTest::addColumn<bool>("hasStart");
        QTest::addColumn<bool>("hasDue");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<QString>("body");
        QTest::newRow("timed start and due") << true << true << false
                                             << "Starts at: 03/10/2026 11:00 Due at: 03/12/2026 18:00";
        QTest::newRow("timed start") << true << false << false << "Starts at: 03/10/2026 11:00";
        QTest::newRow("all-day start and due") << true << true << true << "Starts on: 03/10/2026 Due on: 03/12/2026";
        QTest::newRow("all-day due only") << false << true << true << "Due on: 03/12/2026";
        QTest::newRow("timed due only") << false << true << false << "Due at: 03/12/2026 18:00";
        QTest::newRow("neither") << false << false << false << "";
    }

    // The title and body come from the stored task when the reminder fires (not from the plan),
    // on one line, beginning with the start line (or the due line without a start).
    void bodyTexts()
    {
        QFETCH(bool, hasStart);
        QFETCH(bool, hasDue);
        QFETCH(bool, allday);
        QFETCH(QString, body);
        auto task = std::make_shared<Task>();
        task->setUuid(createUUID());
        task->setTitle("Call the plumber");
        task->setAllday(allday);
        if (hasStart)
            task->setStartAt(allday ? utc(3, 10, 0, 0) : utc(3, 10, 11, 0));
        if (hasDue)
            task->setEndAt(allday ? utc(3, 12, 0, 0) : utc(3, 12, 18, 0));
        task->setReminders({reminderAt(utc(3, 10, 10, 30))});
        QVERIFY(QVDatabase::current()->dbTask().save(task));

        QVReminderScheduleInfo plan;
        plan.setTaskId(task->uuid());
        plan.setTitle("an older title");
        plan.setFireDate(utc(3, 10, 10, 30));
        QVReminderDelivery delivery;
        delivery.didFireReminder(plan);
        QTRY_COMPARE(lastShown(delivery), "Call the plumber|" + body);
        if (desktop()) {
            const auto sent = m_service->notifications().constLast();
            QCOMPARE(sent.hints.value("QVTaskId").toString(), task->uuid());
            QCOMPARE(sent.hints.value("QVRepeatNo").toString(), QString());
            QVERIFY(sent.actions.contains("default"));
        }
    }

    // A body reaches the notification service with its markup characters escaped, so that a
    // server reading markup shows the text as it stands; the own panels show it as given.
    void bodyMarkupEscaped()
    {
        const QString body = QStringLiteral("<b>Due</b> & <img src=\"https://example.org/t.png\"> &amp;");
        QVReminderDelivery delivery;
        delivery.raiseNotificationImmediately(QStringLiteral("Title"), body);
        const QString sent = desktop()
                                 ? QStringLiteral("&lt;b&gt;Due&lt;/b&gt; &amp; &lt;img src=\"https://example.org/t.png\"&gt; &amp;amp;")
                                 : body;
        QTRY_COMPARE(lastShown(delivery), "Title|" + sent);
    }

    // The reminder of a repeating task's day whose instance row is not stored shows the task's
    // title with the instance's dates.
    void repeatingTaskWithoutInstanceRow()
    {
        auto daily = std::make_shared<Task>();
        daily->setUuid(createUUID());
        daily->setTitle("Water the plants");
        daily->setAllday(false);
        daily->setStartAt(utc(3, 1, 9, 0));
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        daily->setLegacyRepeater(rule);
        daily->setReminders({reminderAt(utc(3, 1, 8, 45), Reminder::ViewRelative)});
        QVERIFY(QVDatabase::current()->dbTask().save(daily));

        QVReminderScheduleInfo plan;
        plan.setTaskId(daily->uuid());
        plan.setTaskRepNo(Task::getRepeatNo(utc(3, 13, 0, 0)));
        plan.setStartAt(utc(3, 13, 9, 0));
        plan.setFireDate(utc(3, 13, 8, 45));
        QVReminderDelivery delivery;
        delivery.didFireReminder(plan);
        QTRY_COMPARE(lastShown(delivery), QString("Water the plants|Starts at: 03/13/2026 09:00"));
        if (desktop())
            QCOMPARE(m_service->notifications().constLast().hints.value("QVRepeatNo").toString(), QString("20260313"));
    }

    // A reminder set a minute ahead is shown once when its minute comes, through the manager.
    void firedReminderIsShownOnce()
    {
        auto task = std::make_shared<Task>();
        task->setUuid(createUUID());
        task->setTitle("Leave for the train");
        task->setReminders({reminderAt(utc(3, 10, 10, 1))});
        QVERIFY(QVDatabase::current()->dbTask().save(task));
        QVReminderDelivery delivery;
        QVRemindersManager manager;
        manager.setDelegate(&delivery);
        manager.start();
        manager.scheduleSingle(task);
        QVDate::setFixedNow(utc(3, 10, 10, 0).addingSeconds(59));
        manager.checkReminders();
        QVDate::setFixedNow(utc(3, 10, 10, 1));
        manager.checkReminders();
        manager.checkReminders();
        QTRY_COMPARE(lastShown(delivery), QString("Leave for the train|"));
        if (desktop())
            QCOMPARE(m_service->notifications().size(), 1);
        else
            QCOMPARE(delivery.panels().panels().size(), 1);
    }

    // A notification the service refuses is not lost: it is shown in our own panel.
    void refusedNotificationShowsAPanel()
    {
        m_service->setRefusing(true);
        QVReminderDelivery delivery;
        delivery.raiseNotificationImmediately("3 new notices", "Read them in Quorva");
        QTRY_COMPARE(delivery.panels().panels().size(), 1);
        QCOMPARE(lastPanel(delivery), QString("3 new notices|Read them in Quorva"));
        m_service->setRefusing(false);
    }

    // A click on a notification removes it and brings the main window forward; a notification the
    // desktop closed is not closed again.
    void clickRemovesTheNotification()
    {
        int activations = 0;
        QVReminderDelivery delivery;
        delivery.setActivationHandler([&activations] { ++activations; });
        delivery.raiseNotificationImmediately("Notice", "First");
        delivery.raiseNotificationImmediately("Notice", "Second");
        if (!desktop()) {
            QCOMPARE(delivery.panels().panels().size(), 2);
            QTest::mouseClick(delivery.panels().panels().constFirst(), Qt::LeftButton);
            QTRY_COMPARE(delivery.panels().panels().size(), 1);
            QCOMPARE(panelLines(delivery.panels().panels().constFirst()), QStringList({"Notice", "Second"}));
            return;
        }
        QTRY_COMPARE(m_service->notifications().size(), 2);
        const quint32 first = m_service->notifications()[0].id, second = m_service->notifications()[1].id;
        QVDesktopNotifications &source = QVDesktopNotifications::instance();
        QSignalSpy activatedHeard(&source, &QVDesktopNotifications::activated);
        QSignalSpy closedHeard(&source, &QVDesktopNotifications::closed);
        m_service->invokeAction(first);
        QTRY_COMPARE(activations, 1);
        QTRY_COMPARE(m_service->closed(), QList<quint32>({first}));
        // The program's tokens follow each other: the second's is the one after the clicked first's.
        QCOMPARE(activatedHeard.size(), 1);
        const quint32 secondToken = activatedHeard.constFirst().constFirst().toUInt() + 1;
        m_service->sendClosed(second, 1);
        // The service's word that it closed the second reaches the program as a signal: removeAll()
        // waits for it, as it would otherwise still close the second.
        QTRY_VERIFY(std::any_of(closedHeard.cbegin(), closedHeard.cend(),
                                [secondToken](const QList<QVariant> &heard) { return heard.constFirst().toUInt() == secondToken; }));
        // Another program's notification with an id we never had is none of ours.
        m_service->invokeAction(999);
        delivery.raiseNotificationImmediately("Notice", "Third");
        QTRY_COMPARE(m_service->notifications().size(), 3);
        const quint32 third = m_service->notifications()[2].id;
        delivery.removeAll();
        QTRY_COMPARE(m_service->closed(), QList<quint32>({first, third}));
        QCOMPARE(activations, 1);
    }
};

QUORVA_TEST_MAIN(TestQVReminderDelivery)
#include "tst_QVReminderDelivery_dbus.moc"
