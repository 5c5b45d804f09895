// The tray popup's Today list in a frameless window on an X server: a completion shrinks the
// window keeping its top edge when it hangs under a top panel and its bottom edge when it stands
// over a bottom panel; and pictures of the popup full and empty for a look (QUORVA_SHELL_PNG_DIR).

#include "StatusListTestSupport.h"

#include "QVAlertPresenter.h"

#include <QScreen>

using namespace RuleTest;
using namespace StatusListTest;

class TestStatusTaskListPopup : public QObject
{
    Q_OBJECT

    QuorvaTest::RecordingAlertPresenter m_alerts;

private Q_SLOTS:
    void init()
    {
        QVERIFY(!openRuleStore().isEmpty());
        QVERIFY(ShellTest::storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeCompleted}));
        QVGlobalData::sharedInstance().reloadData();
        QVAlertPresenter::install(&m_alerts);
    }
    void cleanup()
    {
        QVAlertPresenter::install(nullptr);
        closeRuleStore();
    }

    void edgeKeptOnScreen_data()
    {
        QTest::addColumn<bool>("bottomPanel");
        QTest::newRow("under a top panel") << false;
        QTest::newRow("over a bottom panel") << true;
    }
    void edgeKeptOnScreen()
    {
        QFETCH(bool, bottomPanel);
        const TaskPtr morning = storedTodayTask("M1 Water the plants");
        QVERIFY(morning && storedTodayTask("A1 Pick up the parcel"));
        Popup popup;
        const QRect screen = popup.owner.screen()->availableGeometry();
        popup.show(bottomPanel ? screen.bottom() + 1 - 30 - popup.owner.height() : screen.top() + 30);
        QTRY_COMPARE(popup.owner.geometry().top(),
                     bottomPanel ? screen.bottom() + 1 - 30 - popup.owner.height() : screen.top() + 30);
        const QRect before = popup.owner.geometry();
        popup.click(popup.checkBox(1));
        QVERIFY(reread(morning)->completed().isValid());
        QTRY_COMPARE(popup.owner.geometry().height(), before.height() - 60);
        if (bottomPanel)
            QTRY_COMPARE(popup.owner.geometry().bottom(), before.bottom());
        else
            QTRY_COMPARE(popup.owner.geometry().top(), before.top());
        QVERIFY(screen.contains(popup.owner.geometry()));
    }

    // The popup with tasks in three groups, and empty.
    void pictures()
    {
        const QStringList names{"E1 Call the bank", "M1 Water the plants", "M2 Review the budget",
                                "A1 Pick up the parcel", "A2 Answer Tom"};
        for (const QString &name : names)
            QVERIFY(storedTodayTask(name));
        Popup full;
        full.show(40);
        QCOMPARE(full.owner.height(), 3 * 22 + 5 * 38 + 10);
        QVERIFY(ShellTest::grabToPng(&full.owner, "status-list-tasks"));
        TodaySource none;
        Popup empty(&none);
        empty.show(40);
        QCOMPARE(empty.owner.height(), 80);
        QVERIFY(ShellTest::grabToPng(&empty.owner, "status-list-empty"));
    }
};

QUORVA_TEST_MAIN(TestStatusTaskListPopup)
#include "tst_StatusTaskListPopup_x11.moc"
