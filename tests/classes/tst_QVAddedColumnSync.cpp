// A store of a version whose task and project tables lacked the "zmedias" column, against the local
// sync service: the opening adds the column, empty in the rows already stored, while the service
// holds media links for them. The shell's answer to that notice (the change broadcast queues the
// find operations) brings the links into the store, and an edit of such a row, before or after
// that pass, uploads them again instead of removing them from the service.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "Project.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVChangeBroadcast.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "Task.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace LocalServiceTest;
using nlohmann::json;

namespace {

const json kMedias = json::array({{{"uuid", "m-1"},
                                   {"title", "Minutes"},
                                   {"type", "evernote"},
                                   {"url", "https://notes.example.org/m-1"}}});

// Each kind as the service and the store name it.
struct Kind
{
    QString served;     // the service's kind
    QString table;      // the store's table
    const char *name;   // the wire key of its title
};
const Kind kTask{QStringLiteral("tasks"), QStringLiteral("ZTASK"), "title"};
const Kind kProject{QStringLiteral("projects"), QStringLiteral("ZPROJECT"), "name"};

} // namespace

class TestQVAddedColumnSync : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_path;
    QString m_accountId;

    QStringList rows(const QString &sql) const { return queryPlain(m_path, sql); }
    // The store's media links of the object as compact JSON text; "null" for a NULL column.
    QString storedMedias(const Kind &kind, const QString &uuid) const
    {
        const QStringList found = rows(QStringLiteral("select ifnull(zmedias, 'null') from %1 where zuuid = '%2'")
                                           .arg(kind.table, uuid));
        if (found.size() != 1)
            return QStringLiteral("%1 rows").arg(found.size());
        return QString::fromStdString(json::parse(found.first().toStdString(), nullptr, false).dump());
    }
    // A field of the service's object as compact JSON text.
    QString served(const Kind &kind, const QString &uuid, const char *field)
    {
        return QString::fromStdString(servedField(m_service, m_accountId, kind.served, uuid, field).dump());
    }
    // The store as a version without the column leaves it: the column gone from both tables, the
    // rows (and the cursor) kept. Then the opening, as the program makes it: the change broadcast
    // hears the column added.
    void reopenAsAnOlderStore()
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        execPlain(m_path, QStringLiteral("alter table ZTASK drop column zmedias"));
        execPlain(m_path, QStringLiteral("alter table ZPROJECT drop column zmedias"));
        QVChangeBroadcast broadcast;
        QVERIFY(InitDB());
        QVERIFY(SQLiteManager::sharedInstance().db());
        QVPropertyList::sharedInstanceReset();
    }
    // A new title for the stored object, saved as the user's edit.
    void retitle(bool isTask, const QString &uuid, const QString &title)
    {
        const auto db = QVDatabase::current();
        if (isTask) {
            const TaskPtr task = db->dbTask().findById(uuid, QString());
            QVERIFY(task);
            task->setTitle(title);
            QVERIFY(QVBizTask::sharedInstance().save(task));
        } else {
            const ProjectPtr project = db->dbProject().findById(uuid);
            QVERIFY(project);
            project->setTitle(title);
            QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        resetClientState();
        m_service.service().clearForced();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVPropertyList::sharedInstanceReset();
        m_accountId = signInNewAccount(m_service);
        QVERIFY(!m_accountId.isEmpty());
    }

    void cleanup() { QVDatabase::replaceCurrent(nullptr); }

    void editOfARowStoredWithoutTheColumn_data()
    {
        QTest::addColumn<bool>("isTask");
        QTest::addColumn<bool>("editFirst");   // the edit before the first pass after the opening
        QTest::newRow("task, edit then pass") << true << true;
        QTest::newRow("task, pass then edit") << true << false;
        QTest::newRow("project, edit then pass") << false << true;
        QTest::newRow("project, pass then edit") << false << false;
    }

    void editOfARowStoredWithoutTheColumn()
    {
        QFETCH(bool, isTask);
        QFETCH(bool, editFirst);
        const Kind &kind = isTask ? kTask : kProject;
        const QString uuid = QStringLiteral("linked-1");
        m_service.store().addObjects(m_accountId, kind.served,
                                     {json{{"uuid", uuid.toStdString()}, {kind.name, "Budget"}, {"medias", kMedias}}});
        QVSynchronizer sync;
        sync.setUploader(std::make_shared<QVSyncOperationUploader>());
        QCOMPARE(runPass(sync), 200);
        reopenAsAnOlderStore();
        const QString medias = QString::fromStdString(kMedias.dump());
        QCOMPARE(storedMedias(kind, uuid), QStringLiteral("null"));

        if (editFirst)
            retitle(isTask, uuid, QStringLiteral("Budget 2027"));
        QCOMPARE(runPass(sync), 200);
        if (!editFirst) {
            QCOMPARE(storedMedias(kind, uuid), medias);
            retitle(isTask, uuid, QStringLiteral("Budget 2027"));
            QCOMPARE(runPass(sync), 200);
        }

        QCOMPARE(rows(QStringLiteral("select zitemtype, zoptype from ZOperationLogs")), QStringList());
        QCOMPARE(served(kind, uuid, kind.name), QStringLiteral("\"Budget 2027\""));
        QCOMPARE(served(kind, uuid, "medias"), medias);
        QCOMPARE(storedMedias(kind, uuid), medias);
    }
};

QUORVA_TEST_MAIN(TestQVAddedColumnSync)
#include "tst_QVAddedColumnSync.moc"
