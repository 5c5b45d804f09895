// The change broadcast between window controllers: who hears a change from each sender, in
// which order, and the operations queued when a schema upgrade adds a column.

#include "../AppleBase/Biz/RuleTestFixture.h"

#include "QVChangeBroadcast.h"
#include "QVEditMessagePost.h"
#include "QVItemUpdateDelegate.h"
#include "QVNotificationCenter.h"
#include "SQLiteManager.h"

namespace {
QStringList g_heard;

class RecordingController : public QObject, public QVItemUpdateDelegate
{
    Q_OBJECT
public:
    explicit RecordingController(const QString &name) { setObjectName(name); }
    void didUpdateItem(const QVObjectPtr &item) override
    {
        const auto task = std::dynamic_pointer_cast<Task>(item);
        g_heard << objectName() + QStringLiteral(" ") + (task ? task->title() : QStringLiteral("?"));
    }
};

// A window controller that does not take item updates.
class DeafController : public QObject
{
    Q_OBJECT
};
} // namespace

class TestQVChangeBroadcast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { g_heard.clear(); }

    void recipients_data()
    {
        QTest::addColumn<int>("sender");   // a slot, or -1 for none and -2 for a stranger
        QTest::addColumn<QStringList>("heard");
        const QString t = QStringLiteral(" t");
        QTest::newRow("main") << int(QVChangeBroadcast::MainWindow)
                              << QStringList{"plan t", "review t", "performance t"};
        QTest::newRow("plan") << int(QVChangeBroadcast::PlanWindow)
                              << QStringList{"main t", "review t", "performance t"};
        QTest::newRow("review") << int(QVChangeBroadcast::ReviewWindow)
                                << QStringList{"main t", "plan t", "performance t"};
        QTest::newRow("performance") << int(QVChangeBroadcast::PerformanceWindow)
                                     << QStringList{"main t", "plan t", "review t"};
        QTest::newRow("none") << -1 << QStringList{"main t", "plan t", "review t", "performance t"};
        QTest::newRow("stranger") << -2 << QStringList{"main t", "plan t", "review t", "performance t"};
    }

    void recipients()
    {
        QFETCH(int, sender);
        QFETCH(QStringList, heard);
        QVChangeBroadcast broadcast;
        RecordingController main(QStringLiteral("main")), plan(QStringLiteral("plan")),
            review(QStringLiteral("review")), performance(QStringLiteral("performance"));
        RecordingController stranger(QStringLiteral("stranger"));
        // Registered out of order: the order heard is the slots' order.
        broadcast.setWindowController(QVChangeBroadcast::PerformanceWindow, &performance);
        broadcast.setWindowController(QVChangeBroadcast::ReviewWindow, &review);
        broadcast.setWindowController(QVChangeBroadcast::MainWindow, &main);
        broadcast.setWindowController(QVChangeBroadcast::PlanWindow, &plan);
        const QObject *from = sender == -1 ? nullptr : sender == -2 ? &stranger : broadcast.windowController(
                                  QVChangeBroadcast::Slot(sender));
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("t"));
        broadcast.itemChangedInWindowController(task, from);
        QCOMPARE(g_heard, heard);
    }

    // Missing windows, a destroyed one and one that takes no updates are skipped; quick add and
    // an edit announced by the rule services reach every window.
    void absentAndDeafControllers()
    {
        QVChangeBroadcast broadcast;
        RecordingController main(QStringLiteral("main"));
        DeafController plan;
        broadcast.setWindowController(QVChangeBroadcast::MainWindow, &main);
        broadcast.setWindowController(QVChangeBroadcast::PlanWindow, &plan);
        {
            RecordingController review(QStringLiteral("review"));
            broadcast.setWindowController(QVChangeBroadcast::ReviewWindow, &review);
        }
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("added"));
        broadcast.smartAddDidAddTask(task);
        QCOMPARE(g_heard, QStringList{QStringLiteral("main added")});

        g_heard.clear();
        task->setTitle(QStringLiteral("edited"));
        QVEditMessagePost::broadcastDidEditObjectNotification(task, EditType(2));
        QCOMPARE(g_heard, QStringList{QStringLiteral("main edited")});
    }

    // A column added to a table that holds rows asks the server again: media of tasks or projects
    // for "zmedias", the account's information always.
    void addedColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("queued");   // item type and operation of each row
        QTest::newRow("task media") << "ZTask" << "zmedias" << QStringList{"50|1000", "90|800"};
        QTest::newRow("project media") << "ZProject" << "zmedias" << QStringList{"40|1000", "90|800"};
        QTest::newRow("other task column") << "ZTask" << "zother" << QStringList{"90|800"};
        QTest::newRow("other table") << "ZContext" << "zmedias" << QStringList{"90|800"};
    }

    void addedColumn()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QStringList, queued);
        const QString path = RuleTest::openFreshDatabase();
        QVERIFY(!path.isEmpty());
        QVChangeBroadcast broadcast;
        QVNotificationCenter::defaultCenter().post(QVDatabaseColumnDidChangedNotification,
                                                   {{QVDatabaseKeyTable, table}, {QVDatabaseKeyColumn, column}});
        QCOMPARE(RuleTest::queryPlain(path, QStringLiteral("select zitemtype, zoptype from ZOperationLogs order by z_pk")),
                 queued);
        QVDatabase::replaceCurrent(nullptr);
    }
};

QUORVA_TEST_MAIN(TestQVChangeBroadcast)
#include "tst_QVChangeBroadcast.moc"
