// A store of a version whose task and project tables lacked the "zmedias" column (and whose
// operation log lacked its token), against the local sync service: the opening adds the column,
// empty in the rows already stored, while the service holds media links for them. The shell's
// answer to that notice (the change broadcast queues the find operations) brings the links into
// the store, and an edit of such a row, queued before the opening, before the first pass after it
// or after that pass, uploads them again instead of removing them from the service; a link the
// user adds before they arrive joins them.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "Project.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVChangeBroadcast.h"
#include "QVEntityListConversion.h"
#include "QVPropertyList.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "Task.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace LocalServiceTest;
using nlohmann::json;

namespace {

json link(const char *uuid)
{
    return {{"uuid", uuid}, {"title", "Minutes"}, {"type", "evernote"}, {"url", std::string("https://notes.example.org/") + uuid}};
}
const json kMedias = json::array({link("m-1")});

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
    // The store as a version without the column leaves it: the column gone from both tables and
    // the token from the operation log, the rows (and the cursor) kept. Then the opening, as the
    // program makes it: the change broadcast hears the column added.
    void reopenAsAnOlderStore()
    {
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        for (const QString &table : {kTask.table, kProject.table}) {
            execPlain(m_path, QStringLiteral("alter table %1 drop column zmedias").arg(table));
            execPlain(m_path, QStringLiteral("alter table %1 drop column zmedias_unreceived").arg(table));
        }
        execPlain(m_path, QStringLiteral("alter table ZOperationLogs drop column ZTOKEN"));
        QVChangeBroadcast broadcast;
        QVERIFY(InitDB());
        QVERIFY(SQLiteManager::sharedInstance().db());
        QVPropertyList::sharedInstanceReset();
    }
    // The user's edit of the stored object: a new title, and the link `added` when given.
    void edit(bool isTask, const QString &uuid, const QString &title, const json &added)
    {
        const auto db = QVDatabase::current();
        const auto withLink = [&added](QList<MediaPtr> medias) {
            if (!added.is_null())
                medias << mediasFromJsonString(QString::fromStdString(json::array({added}).dump()));
            return medias;
        };
        if (isTask) {
            const TaskPtr task = db->dbTask().findById(uuid, QString());
            QVERIFY(task);
            task->setTitle(title);
            task->setMedias(withLink(task->medias()));
            QVERIFY(QVBizTask::sharedInstance().save(task));
        } else {
            const ProjectPtr project = db->dbProject().findById(uuid);
            QVERIFY(project);
            project->setTitle(title);
            project->setMedias(withLink(project->medias()));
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
        QTest::addColumn<QString>("when");   // the edit: "offline" (queued before the opening), "first" or
                                             // "after" (before or after the first pass after the opening)
        QTest::addColumn<bool>("addsLink");  // the edit adds the link "m-2" instead of a new title
        for (const bool isTask : {true, false}) {
            const char *kind = isTask ? "task" : "project";
            QTest::addRow("%s, edit queued before the opening", kind) << isTask << QStringLiteral("offline") << false;
            QTest::addRow("%s, edit then pass", kind) << isTask << QStringLiteral("first") << false;
            QTest::addRow("%s, pass then edit", kind) << isTask << QStringLiteral("after") << false;
        }
        QTest::newRow("task, link added then pass") << true << QStringLiteral("first") << true;
    }

    void editOfARowStoredWithoutTheColumn()
    {
        QFETCH(bool, isTask);
        QFETCH(QString, when);
        QFETCH(bool, addsLink);
        const Kind &kind = isTask ? kTask : kProject;
        const QString uuid = QStringLiteral("linked-1");
        m_service.store().addObjects(m_accountId, kind.served,
                                     {json{{"uuid", uuid.toStdString()}, {kind.name, "Budget"}, {"medias", kMedias}}});
        QVSynchronizer sync;
        sync.setUploader(std::make_shared<QVSyncOperationUploader>());
        QCOMPARE(runPass(sync), 200);
        const QString title = addsLink ? QStringLiteral("Budget") : QStringLiteral("Budget 2027");
        const json added = addsLink ? link("m-2") : json();
        if (when == QLatin1String("offline"))
            edit(isTask, uuid, title, added);
        reopenAsAnOlderStore();
        QCOMPARE(storedMedias(kind, uuid), QStringLiteral("null"));

        if (when == QLatin1String("first"))
            edit(isTask, uuid, title, added);
        QCOMPARE(runPass(sync), 200);
        if (when == QLatin1String("after")) {
            QCOMPARE(storedMedias(kind, uuid), QString::fromStdString(kMedias.dump()));
            edit(isTask, uuid, title, added);
            QCOMPARE(runPass(sync), 200);
        }

        json medias = kMedias;
        if (addsLink)
            medias.push_back(added);
        QCOMPARE(rows(QStringLiteral("select zitemtype, zoptype from ZOperationLogs")), QStringList());
        QCOMPARE(served(kind, uuid, kind.name), QString::fromStdString(json(title.toStdString()).dump()));
        QCOMPARE(served(kind, uuid, "medias"), QString::fromStdString(medias.dump()));
        QCOMPARE(storedMedias(kind, uuid), QString::fromStdString(medias.dump()));
    }
};

QUORVA_TEST_MAIN(TestQVAddedColumnSync)
#include "tst_QVAddedColumnSync.moc"
